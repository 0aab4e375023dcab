// Imports from the frame's menu: the Import Wizard driven page by page over
// real source files, the import stored into the databases, and the frame's
// browse of the default database again when the wizard has closed.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <set>

#include "runtime/ui/listview.h"
#include "runtime/ui/registry.h"
#include "tests/vellam32/frame/framed_fixture.h"
#include "tests/vmfil32/import/dialog_driver.h"
#include "tests/vmfil32/tasks/taskrows_fixture.h"
#include "vellam32/browse/browsemail.h"
#include "vellam32/frame/browsetopics.h"
#include "vellam32/frame/frameitems.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/mainframe.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/wizard_window.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

namespace fs = std::filesystem;
using frametest::FramedTest;
using frametest::pump;
using frametest::waitFor;
using vm::import::ImportMeny;

class ImportFromTheFrame : public FramedTest {
 protected:
  void SetUp() override {
    FramedTest::SetUp();
    start = InitProgram();
    ASSERT_NE(start, InitAbort);
    vm::registerSemaWindow(SemaImportWizard, [] { return new ImportMeny; });
    plentyOfSpace();
    src = home + "/src";
    fs::create_directories(src);
    int32_t v = 0;
    Konfig(KonfigSet1, CfgImportPath, v, src);
  }
  // A new mail database, the wizard's default one, and the frame open on
  // it with a source file copied from the fixtures.
  uint32_t openWithMailDatabase(const char* fixture, const char* sourceName) {
    const uint32_t id = addOwnerMailDatabase();
    int32_t v = static_cast<int32_t>(id);
    std::string t;
    Konfig(KonfigSet1, CfgMailDatabase, v, t);
    fs::copy_file(fs::path(VM_FIXTURES) / fixture, src + "/" + sourceName);
    openFrame(start);
    EXPECT_TRUE(waitFor([] { return mailBrowse() != nullptr; }));
    return id;
  }
  static ImportMeny* wizard() { return frametest::runningWindow<ImportMeny>("ImportMeny"); }
  static v32::BrowseMailWindow* mailBrowse() {
    return frametest::runningWindow<v32::BrowseMailWindow>("BrowseMail");
  }
  template <typename T>
  static T* child(const char* name) {
    T* c = wizard() ? wizard()->findChild<T*>(name) : nullptr;
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  static void click(const char* name) {
    if (auto* b = child<QPushButton>(name)) QTest::mouseClick(b, Qt::LeftButton);
  }
  // The wizard from the toolbar's Import button to its files page, with the type.
  void toFilesPage(const char* type, const std::function<void()>& kinds) {
    rt::ui::postToFrame(rt::ui::EvAccepted, v32::ButtonImport);
    ASSERT_TRUE(waitFor([] { return wizard() != nullptr; }));
    click("next0");
    auto* types = child<QListWidget>("types");
    ASSERT_TRUE(types);
    auto found = types->findItems(type, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    types->setCurrentItem(found[0]);
    click("next1");
    kinds();
    click("next2");
    QTest::mouseClick(child<QRadioButton>("method2"), Qt::LeftButton);
    click("next3");
  }
  // Marks every listed file in the directory dialog and selects them.
  void selectEveryFile() {
    importtest::whenDialogOpens([](QDialog* dlg) {
      dlg->findChild<QListWidget*>("files")->selectAll();
      QTest::mouseClick(dlg->findChild<QPushButton*>("select"), Qt::LeftButton);
    });
    click("select");
  }
  // Start, and the import to its end with the wizard gone and the browse back.
  void startAndWait() {
    click("next4");
    click("start");
    ASSERT_TRUE(waitFor([] { return wizard() == nullptr; }));
    ASSERT_TRUE(waitFor([] { return mailBrowse() != nullptr; }));
    pump();
  }
  // Runs `read` with the file of a database (by the database's name) open.
  template <class Read>
  static void inDatabase(const char* database, FileNumber number, Read read) {
    OP_CLOSE(OpOpenShared, FnForums);
    Forums.set();
    uint32_t dir = 0;
    while (Forums.next() == 0)
      if (FOR.DESCRIPTION.clip() == database) dir = FOR.DIRNUMBER;
    OP_CLOSE(OpCloseCounted, FnForums);
    ASSERT_NE(dir, 0u) << database;
    std::string saved = Mem.Dirnamn.clip();
    Mem.Dirnamn = "F" + std::to_string(dir);
    OP_CLOSE(OpOpenShared, number);
    read();
    OP_CLOSE(OpCloseCounted, number);
    Mem.Dirnamn = saved;
  }
  // The records of a database's file, by the database's name.
  int64_t records(const char* database, rt::RecordFile& file, FileNumber number) {
    int64_t n = -1;
    inDatabase(database, number, [&] { n = file.records(); });
    return n;
  }

  uint8_t start = 0;
  std::string src;
};

TEST_F(ImportFromTheFrame, AMailboxGoesIntoANewMailDatabaseAndTheMailBrowseShowsIt) {
  uint32_t mail = openWithMailDatabase("mbox/unix.mbx", "inbox.mbx");
  toFilesPage("Unix Mail", [] {
    EXPECT_EQ(child<QLineEdit>("mailEntry")->text(), "Owner Mail") << "the default mail database";
  });
  selectEveryFile();
  EXPECT_EQ(child<QLineEdit>("second")->text(), "inbox.mbx");
  EXPECT_FALSE(child<QLabel>("logo")->pixmap().isNull()) << "the wizard shows the program's logo";
  startAndWait();
  EXPECT_EQ(records("Owner Mail", Mail, FnMail), 5);  // the fixture's five mails
  v32::BrowseMailWindow* browse = mailBrowse();
  ASSERT_NE(browse, nullptr);
  EXPECT_TRUE(frame->logic().enabled(v32::ButtonCopy)) << "the browse holds messages";
  // The frame's record buttons walk the browse through every imported mail.
  EXPECT_EQ(mailsWalked(browse).size(), 5u);
  EXPECT_EQ(Mem.ForumNumber, mail) << "the default database is active again";
  EXPECT_TRUE(boxes.shown.empty());
}

// Twice in one program run, as a user imports a mailbox and then another:
// the wizard opens again from the toolbar, the second import stores only
// what is new, and the browse of the default database is back after each.
TEST_F(ImportFromTheFrame, ASecondImportInOneRunShowsTheBrowseAgain) {
  openWithMailDatabase("mbox/unix.mbx", "inbox.mbx");
  toFilesPage("Unix Mail", [] {});
  selectEveryFile();
  startAndWait();
  ASSERT_EQ(records("Owner Mail", Mail, FnMail), 5);

  std::ofstream(src + "/later.mbx", std::ios::binary)
      << "From alice@example.org Mon Jan  3 10:00:00 2005\n"
         "From: Alice <alice@example.org>\nTo: Owner <owner@example.com>\n"
         "Subject: Later one\nDate: Mon, 3 Jan 2005 10:00:00 +0000\n\nThe first later mail.\n\n"
         "From bob@example.org Tue Jan  4 11:00:00 2005\n"
         "From: Bob <bob@example.org>\nTo: Owner <owner@example.com>\n"
         "Subject: Later two\nDate: Tue, 4 Jan 2005 11:00:00 +0000\n\nThe second later mail.\n";
  toFilesPage("Unix Mail", [] {});
  selectEveryFile();
  startAndWait();
  EXPECT_EQ(records("Owner Mail", Mail, FnMail), 7);
  v32::BrowseMailWindow* browse = mailBrowse();
  ASSERT_NE(browse, nullptr);
  EXPECT_EQ(mailsWalked(browse).size(), 7u);
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().caption << ": " << boxes.shown.front().text;
}

// A topic typed on the options page and never looked up before Start: Start
// looks it up, the topic list it opens adds it under the typed name, and
// every imported mail is attached to it and counted, as the Topics window
// then shows.
TEST_F(ImportFromTheFrame, ATopicTypedInTheWizardIsAttachedToEveryImportedMail) {
  v32::registerProgramWindow("BrowseTopics", frametest::OwnWindows::get().program.at("BrowseTopics"));
  openWithMailDatabase("mbox/unix.mbx", "inbox.mbx");
  toFilesPage("Unix Mail", [] {});
  selectEveryFile();
  click("next4");
  QTest::mouseClick(child<QCheckBox>("topic"), Qt::LeftButton);
  QTest::keyClicks(child<QLineEdit>("topicEntry"), "Corpus");
  QString formName;
  frametest::withDialog(
      [&formName](QDialog* list) {
        frametest::withDialog(
            [&formName](QDialog* form) {
              formName = form->findChild<QLineEdit*>("name")->text();
              QTest::mouseClick(form->findChild<QPushButton*>("ok"), Qt::LeftButton);
            },
            [list] { QTest::mouseClick(list->findChild<QPushButton*>("insert"), Qt::LeftButton); });
        QTest::keyClick(list->findChild<rt::ui::ListView*>()->table(), Qt::Key_Return);
      },
      [] { click("start"); });
  EXPECT_EQ(formName, "Corpus") << "the topic form opens with the typed name";
  ASSERT_TRUE(waitFor([] { return wizard() == nullptr; }));
  ASSERT_TRUE(waitFor([] { return mailBrowse() != nullptr; }));
  pump();
  EXPECT_EQ(records("Owner Mail", Mail, FnMail), 5);

  uint32_t topic = 0;
  std::set<uint32_t> attached;
  inDatabase("Owner Mail", FnCodes, [&] {
    Codes.set(&COD_ClassKey);
    ASSERT_EQ(Codes.next(), 0);
    EXPECT_EQ(COD.INDEX.clip(), "Corpus");
    EXPECT_EQ(uint32_t{COD.COUNT}, 5u) << "counted by the import, before any window recounts";
    topic = COD.ID;
  });
  inDatabase("Owner Mail", FnSIndex, [&] {
    SIndex.set(&SIN_IdKey);
    while (SIndex.next() == 0)
      if (SIN.ID == topic) attached.insert(SIN.MSGNUMBER);
  });
  EXPECT_EQ(attached.size(), 5u) << "every imported mail";

  frame->itemAction(v32::ItemTopics)->trigger();
  ASSERT_TRUE(waitFor([] { return frametest::runningWindow<v32::BrowseTopicsWindow>("BrowseTopics"); }));
  auto* topics = frametest::runningWindow<v32::BrowseTopicsWindow>("BrowseTopics");
  pump();
  EXPECT_EQ(topics->windowTitle(), " Owner Mail Topics [1]");
  ASSERT_EQ(topics->logic().list().rows(), 1);
  EXPECT_EQ(topics->logic().list().row(0).cells,
            (std::vector<rt::ui::CellValue>{std::string("Corpus"), int64_t{5}}));
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().caption << ": " << boxes.shown.front().text;
  topics->closeWindow();
}

TEST_F(ImportFromTheFrame, AForumCaptureFillsTheTwoForumsItNames) {
  openWithMailDatabase("capture/ozwin2_forum.txt", "forum.msg");
  toFilesPage("OzWin II", [] {
    QTest::mouseClick(child<QCheckBox>("mail"), Qt::LeftButton);  // forum messages only
    EXPECT_FALSE(child<QCheckBox>("mail")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("forum")->isChecked());
  });
  selectEveryFile();
  startAndWait();
  EXPECT_EQ(records("WINAPP", MsgNmbr, FnMsgNmbr), 2);
  EXPECT_EQ(records("Hello Forum", MsgNmbr, FnMsgNmbr), 1);
  EXPECT_EQ(records("Owner Mail", Mail, FnMail), 0);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ImportFromTheFrame, AScheduledRunImportsItsSavedProcedureUnattended) {
  uint32_t mail = openWithMailDatabase("mbox/unix.mbx", "inbox.mbx");
  for (int f : {FnTasks, FnFileList, FnBatches, FnTaskImports, FnTaskLog, FnTaskLogItems})
    OP_CLOSE(OpOpenShared, f);
  // A saved procedure: the mailbox by name into the mail database.
  using Rows = tasktest::TaskRows;
  ASSERT_NO_FATAL_FAILURE(Rows::mailboxProcedure(400001, src, "inbox.mbx", mail));
  ASSERT_NO_FATAL_FAILURE(Rows::link(500001, 400001, 0));
  ASSERT_NO_FATAL_FAILURE(Rows::store(Rows::activeTask(500001)));

  ASSERT_NO_FATAL_FAILURE(Rows::startRun(500001));
  ASSERT_TRUE(waitFor([] { return Mem.DoTask == TaskIdle; })) << "the run ends by itself";
  ASSERT_TRUE(waitFor([] { return wizard() == nullptr && mailBrowse() != nullptr; }));
  pump();
  EXPECT_EQ(records("Owner Mail", Mail, FnMail), 5);
  EXPECT_EQ(Rows::itemResults(), (std::vector<std::pair<uint32_t, uint8_t>>{{TaskStepImport, ResultOK}}));
  EXPECT_EQ(Mem.ForumNumber, mail) << "the default database is active again";
  EXPECT_TRUE(boxes.shown.empty());
  for (int f : {FnTasks, FnFileList, FnBatches, FnTaskImports, FnTaskLog, FnTaskLogItems})
    OP_CLOSE(OpCloseCounted, f);
}

}  // namespace

// The first start of the program on an empty program directory: the frame
// opens without a database, the start-up wizard takes the user to a mail
// database of their own and into the Import Wizard, and the imported mails
// end up in the mail browse.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QPrinter>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <set>

#include "runtime/ui/listview.h"
#include "runtime/ui/registry.h"
#include "tests/vellam32/browse/pdf_printer.h"
#include "tests/vellam32/frame/framed_fixture.h"
#include "tests/vellam32/frame/taskmanager_fixture.h"
#include "tests/vmfil32/import/dialog_driver.h"
#include "vellam32/browse/browsemail.h"
#include "vellam32/browse/browsekind.h"
#include "vellam32/browse/messageset_window.h"
#include "vellam32/browse/printset.h"
#include "vellam32/frame/browsetopics.h"
#include "vellam32/maintenance/purgemess_window.h"
#include "vmfil32/export/setwalk.h"
#include "vmfil32/wordindex/autoindex.h"
#include "vmfil32/wordindex/indexwindow.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/mainframe.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/forms/startupwizard_window.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/import/wizard_window.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/settings.h"

namespace {

namespace fs = std::filesystem;
using frametest::FramedTest;
using frametest::pump;
using frametest::runningWindow;
using frametest::waitFor;

template <class T>
T* childOf(QWidget* w, const char* name) {
  T* c = w ? w->findChild<T*>(name) : nullptr;
  EXPECT_NE(c, nullptr) << name;
  return c;
}

void click(QWidget* w, const char* name) {
  if (auto* b = childOf<QPushButton>(w, name)) QTest::mouseClick(b, Qt::LeftButton);
}

void shoot(QWidget* w, const std::string& name) {
  pump();
  QImage shot = w->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  shot.save(QString(VM_TEST_BINARY_DIR) + "/" + QString::fromStdString(name) + ".png");
}

class FirstStart : public frametest::TaskManagerTest {
 protected:
  void SetUp() override {
    TaskManagerTest::SetUp();
    vm::registerSemaWindow(SemaStartUpWizard, [] { return new vm::StartUpWizardWindow; });
    vm::registerSemaWindow(SemaImportWizard, [] { return new vm::import::ImportMeny; });
    plentyOfSpace();
  }

  // The start-up wizard on the fresh program directory: the import type,
  // the directory of the source files, a mail database of Ann Owner; Start
  // opens the Import Wizard. Its screenshots are named `shots`_0 to _3. The
  // new mail database's ID.
  uint32_t throughTheStartUpWizard(const char* type, const std::string& src, const std::string& shots) {
    EXPECT_TRUE(waitFor([] { return runningWindow<vm::StartUpWizardWindow>("StartUpWizard"); }));
    EXPECT_EQ(frame->logic().statusText(), "[No Active Database]");
    auto* wizard = runningWindow<vm::StartUpWizardWindow>("StartUpWizard");
    if (!wizard) return 0;
    wizard->outerWidget()->resize(wizard->outerWidget()->sizeHint());
    shoot(wizard, shots + "_0");

    click(wizard, "next0");
    auto* typeBox = childOf<QComboBox>(wizard, "type");
    typeBox->setCurrentText(type);
    QTest::keyClick(typeBox->lineEdit(), Qt::Key_Return);
    // The path through the directory dialog, which opens on the typed one.
    auto* path = childOf<QLineEdit>(wizard, "path");
    path->clear();
    QTest::keyClicks(path, QString::fromStdString(src));
    importtest::whenDialogOpens([](QDialog* dialog) {
      QTest::mouseClick(dialog->findChild<QPushButton*>("select"), Qt::LeftButton);
    });
    click(wizard, "pathButton");
    EXPECT_EQ(path->text().toStdString(), src);
    shoot(wizard, shots + "_1");

    click(wizard, "next1");
    auto* name = childOf<QLineEdit>(wizard, "mailName");
    QTest::keyClicks(name, "Ann Owner");
    shoot(wizard, shots + "_2");
    // Enter in the entry acts as "&Next": the form opens with the typed name.
    importtest::whenDialogOpens([](QDialog* form) {
      EXPECT_EQ(form->findChild<QLineEdit*>("name")->text(), "Ann Owner");
      form->findChild<QLineEdit*>("address")->setText("ann@example.com");
      QTest::mouseClick(form->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(name->text(), "Ann Owner");
    const uint32_t mail = wizard->logic().mailDatabase();
    EXPECT_EQ(wizard->logic().page(), vm::StartUpStart);
    shoot(wizard, shots + "_3");
    click(wizard, "start");
    return mail;
  }

  // The Import Wizard the start-up wizard opened, on its defaults: every
  // file of the directory selected, the import started and ended.
  void throughTheImportWizard(const char* type, const std::string& file, const std::string& shots = "") {
    ASSERT_TRUE(waitFor([] { return runningWindow<vm::import::ImportMeny>("ImportMeny"); }));
    EXPECT_EQ(rt::ui::TmGetId("", "", "StartUpWizard"), 0);
    auto* import = runningWindow<vm::import::ImportMeny>("ImportMeny");
    click(import, "next0");
    ASSERT_NE(childOf<QListWidget>(import, "types")->currentItem(), nullptr);
    EXPECT_EQ(childOf<QListWidget>(import, "types")->currentItem()->text(), type);
    click(import, "next1");
    EXPECT_EQ(childOf<QLineEdit>(import, "mailEntry")->text(), "Ann Owner");
    click(import, "next2");
    QTest::mouseClick(childOf<QRadioButton>(import, "method2"), Qt::LeftButton);
    click(import, "next3");
    importtest::whenDialogOpens([](QDialog* dialog) {
      dialog->findChild<QListWidget*>("files")->selectAll();
      QTest::mouseClick(dialog->findChild<QPushButton*>("select"), Qt::LeftButton);
    });
    click(import, "select");
    EXPECT_EQ(childOf<QLineEdit>(import, "second")->text().toStdString(), file);
    click(import, "next4");
    if (!shots.empty()) shoot(import, shots);
    click(import, "start");
    ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "ImportMeny") == 0; }));
  }
};

TEST_F(FirstStart, TheStartUpWizardLeadsIntoTheImportWizardAndTheMailsIntoTheBrowse) {
  ASSERT_FALSE(fs::exists(home)) << "nothing is there before the first start";
  const uint8_t start = InitProgram();
  ASSERT_EQ(start, InitFirstRun);
  const std::string src = home + "/mail";
  fs::create_directories(src);
  fs::copy_file(fs::path(VM_FIXTURES) / "mbox/unix.mbx", src + "/inbox.mbx");

  openFrame(start);
  const uint32_t mail = throughTheStartUpWizard("Unix Mail", src, "startup_wizard");
  // The frame presses its Import button: the Import Wizard opens on the
  // defaults the start-up wizard stored.
  throughTheImportWizard("Unix Mail", "inbox.mbx");

  // The new mail database is the active one, its browse walks every mail.
  ASSERT_TRUE(waitFor([] { return runningWindow<v32::BrowseMailWindow>("BrowseMail"); }));
  pump();
  EXPECT_EQ(Mem.ForumNumber, mail);
  EXPECT_EQ(frame->logic().statusText(), "[Ann Owner]");
  v32::BrowseMailWindow* browse = runningWindow<v32::BrowseMailWindow>("BrowseMail");
  EXPECT_EQ(mailsWalked(browse).size(), 5u);  // the fixture's five mails
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().caption << ": " << boxes.shown.front().text;
}


// Modal dialogs driven in turn, each step on the dialog whose title it
// names, as the code that opens them waits in exec().
struct DialogStep {
  const char* title;  // nullptr: whichever comes up
  std::function<bool(QWidget*)> act;  // false: not ready yet, try again
};

class DialogScript {
 public:
  explicit DialogScript(std::vector<DialogStep> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || next_ >= steps_.size()) return;
      if (steps_[next_].title && modal->windowTitle() != steps_[next_].title) return;
      if (steps_[next_].act(modal)) ++next_;
    });
    timer_.start(10);
  }
  bool done() const { return next_ == steps_.size() && !QApplication::activeModalWidget(); }

 private:
  std::vector<DialogStep> steps_;
  size_t next_ = 0;
  QTimer timer_;
};

// The first start as a user meets it, with a screenshot of each step: the
// start-up wizard, a mail database, a real mailbox (29 mails of an old mail
// program) through the Import Wizard, the browse, word indexing, a
// professional search with hits, a mail marked delete, a topic made and
// attached to a message set, the set exported and printed to PDF, the
// purge, which takes the marked mail, the count, and a scheduled task that
// imports another mailbox and runs every clean-up step.
TEST_F(FirstStart, AScriptedFirstStartFromTheWizardsToThePurgeAndTheCount) {
  frametest::OwnWindows::get().registerAll();
  const uint8_t start = InitProgram();
  ASSERT_EQ(start, InitFirstRun);
  const std::string src = home + "/mail";
  fs::create_directories(src);
  fs::copy_file(fs::path(VM_FIXTURES) / "corpora/MimeKit/content-length.mbox.txt", src + "/netscape.mbx");
  openFrame(start);
  ASSERT_NE(throughTheStartUpWizard("Unix Mail", src, "first_start_01_startup"), 0u);
  throughTheImportWizard("Unix Mail", "netscape.mbx", "first_start_02_import");

  ASSERT_TRUE(waitFor([] { return runningWindow<v32::BrowseMailWindow>("BrowseMail"); }));
  auto browse = [] { return runningWindow<v32::BrowseMailWindow>("BrowseMail"); };
  EXPECT_EQ(mailsWalked(browse(), 40).size(), 29u);
  shoot(frame, "first_start_03_browse");

  // Word indexing, a full run from the Build Word Index window.
  frame->itemAction(v32::ItemBuildWordIndex)->trigger();
  ASSERT_TRUE(waitFor([] { return runningWindow<vm::words::AutoIndex>("AutoIndex"); }));
  auto* indexing = runningWindow<vm::words::AutoIndex>("AutoIndex");
  shoot(indexing, "first_start_04_indexing");
  indexing->fullButton()->click();
  vm::words::IndexProgress* indexed = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (auto* p : frame->findChildren<vm::words::IndexProgress*>())
      if (!p->closing() && p->breakButton()->text() == "&Close") indexed = p;
    return indexed != nullptr;
  }));
  EXPECT_EQ(indexed->statusText().toStdString(), "Indexing finished!");
  shoot(indexed, "first_start_04_indexed");
  QTest::mouseClick(indexed->breakButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "AutoIndex") == 0; }));
  ASSERT_TRUE(waitFor([&] { return browse() != nullptr; }));

  // A professional search: a word looked up, taken to the AND list, found.
  DialogScript search({{"Find one or more Indexed Words",
                        [](QWidget* d) {
                          d->findChild<QLineEdit*>("line")->setText("emissary");
                          d->findChild<QPushButton*>("ok")->click();
                          return true;
                        }},
                       {" Professional Search ", [](QWidget* d) {
                          if (d->findChild<QTreeWidget*>("words")->topLevelItemCount() != 1) return false;
                          shoot(d, "first_start_05_search");
                          for (const char* b : {"deleteAll", "toAnd", "getMsgs"}) d->findChild<QPushButton*>(b)->click();
                          return true;
                        }}});
  frame->itemAction(v32::ItemProfessionalSearch)->trigger();
  ASSERT_TRUE(waitFor([&] { return search.done(); }));
  pump();
  EXPECT_EQ(browse()->tabs()->currentIndex(), v32::TabSearch - 1);
  EXPECT_TRUE(browse()->hitCount()->isVisible());
  shoot(frame, "first_start_06_found");

  // The found mail marked delete by its key.
  QTest::keyClick(browse()->listView()->table(), Qt::Key_Delete);
  pump();
  shoot(frame, "first_start_07_marked");

  // A topic made in the Topics window and attached to the mails of the
  // current mail's partner through the message-set window.
  frame->itemAction(v32::ItemTopics)->trigger();
  ASSERT_TRUE(waitFor([] { return runningWindow<v32::BrowseTopicsWindow>("BrowseTopics"); }));
  auto* topics = runningWindow<v32::BrowseTopicsWindow>("BrowseTopics");
  DialogScript form({{nullptr, [](QWidget* d) {
                        auto* e = d->findChild<QLineEdit*>("name");
                        e->clear();
                        QTest::keyClicks(e, "Old mail");
                        QTest::mouseClick(d->findChild<QPushButton*>("ok"), Qt::LeftButton);
                        return true;
                      }}});
  QTest::mouseClick(topics->button(3), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return form.done(); }));
  ASSERT_TRUE(waitFor([&] { return topics->windowTitle().contains("[1]"); })) << topics->windowTitle().toStdString();
  shoot(topics, "first_start_08_topics");
  topics->closeWindow();
  pump();

  auto runSet = [&](v32::FrameItem item, const char* name, uint8_t scope, const char* result,
                    const std::function<void(v32::MessageSetWindow*)>& choose = {}) {
    frame->itemAction(item)->trigger();
    ASSERT_TRUE(waitFor([name] { return runningWindow<v32::MessageSetWindow>(name); })) << name;
    auto* w = runningWindow<v32::MessageSetWindow>(name);
    if (choose) choose(w);
    w->scopeButton(scope)->click();
    shoot(w, std::string("first_start_09_") + name);
    QTest::mouseClick(w->startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([w] { return !w->logic().running(); }));
    pump();
    EXPECT_EQ(w->statusText().toStdString(), result) << name;
    w->closeWindow();
    pump();
  };
  runSet(v32::ItemClassifySets, "ClassifyProc", ScopeThread, "Topics attached!", [](v32::MessageSetWindow* w) {
    w->topicEntry()->setText("Old mail");
    w->topicEntry()->setFocus();
    QTest::keyClick(w->topicEntry(), Qt::Key_Return);
    pump();
  });
  runSet(v32::ItemExportMessages, "ExportProc", ScopeMessage, "Messages exported!");
  const std::string pdf = home + "/set.pdf";
  browsetest::printToPdf(pdf);
  runSet(v32::ItemPrintMessages, "PrintProc", ScopeMessage, "Messages printed!");
  browsetest::printToPdf("");
  EXPECT_GT(fs::file_size(pdf), 0u);

  // The purge takes the mail marked delete; the count counts again.
  for (const auto& [item, shot] : {std::pair{v32::ItemPurgeMessages, "first_start_10_purge"},
                                   std::pair{v32::ItemCountMessages, "first_start_11_count"}}) {
    frame->itemAction(item)->trigger();
    ASSERT_TRUE(waitFor([] { return runningWindow<v32::PurgeMessWindow>("PurgeMess"); }));
    auto* w = runningWindow<v32::PurgeMessWindow>("PurgeMess");
    shoot(w, shot);
    QTest::mouseClick(w->startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([w] { return w->session().finished(); }));
    shoot(w, std::string(shot) + "_end");
    QTest::mouseClick(w->abortButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "PurgeMess") == 0; }));
    ASSERT_TRUE(waitFor([&] { return browse() != nullptr; }));
  }
  pump();
  EXPECT_EQ(mailsWalked(browse(), 40).size(), 28u);
  shoot(frame, "first_start_12_after_purge");

  // A scheduled task: a procedure that imports another mailbox of the
  // directory and a task with every clean-up step, defined in the Task
  // Manager; due at noon, it runs unattended once its countdown is over.
  fs::rename(src + "/netscape.mbx", home + "/netscape.mbx");
  fs::copy_file(fs::path(VM_FIXTURES) / "mbox/unix.mbx", src + "/inbox.mbx");
  defineProcedure("Ann Owner");
  defineTask();
  dueAndCountedDown();
  ASSERT_TRUE(runEnded());
  pump();
  EXPECT_EQ(mailsWalked(browse(), 40).size(), 33u) << "the five mails of the mailbox came in";
  shoot(frame, "first_start_13_after_the_task");
  for (const auto& box : boxes.shown) ADD_FAILURE() << "a box: " << box.caption << ": " << box.text;
}

}  // namespace

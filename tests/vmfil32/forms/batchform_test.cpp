// The import procedure form: the kinds and method each type allows, the
// mail types without a mail database, the files chosen with the directory
// lookup, a changed type clearing the definition, the procedure, its file
// list and its task links written or rolled back together, the topic
// looked up in the mail database, and the form on the screen.
#include "vmfil32/forms/batchform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "runtime/ui/message.h"
#include "tests/vmfil32/forms/forms_fixture.h"
#include "tests/vmfil32/store/topic_fixture.h"
#include "tests/vmfil32/tasks/taskrows_fixture.h"
#include "vmfil32/forms/batchform_window.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/task_files.h"

namespace {

using vm::BatchForm;

// Adds to the forms fixture the open tables of import procedures, their file lists, their task
// links and the forums, and a directory with two small files to import. The helpers share the
// global record buffers with the forms: a row read into BAT is what a form opened for change or
// deletion works on.
class BatchFormTest : public formstest::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    // The base set-up has to run first, as it provides the store that these tables are opened in.
    OP_CLOSE(OpOpenShared, FnBatches, FnFileList, FnTaskImports, FnForums);
    dir = root + "/in";
    std::filesystem::create_directories(dir);
    // Each file is 7 bytes long, "From x" and a line feed, which is the size the file list is
    // later expected to show.
    for (const char* f : {"a.mbx", "b.mbx"}) std::ofstream(dir + "/" + f) << "From x\n";
  }
  // The mail database, the default target of mail.
  void mailDatabase() {
    // Two things are needed: the row that makes 250001 a mail database, and the setting that names
    // it as the default. Without the row, a mail type is refused.
    storetest::addForumsRow(250001, "Office Mail", 1, KindMail);
    int32_t id = 250001;
    std::string t;
    Konfig(KonfigSet1, CfgMailDatabase, id, t);
  }
  // A dialog that picks `files` (method 2) or takes the masks, in `dir`.
  BatchForm::DirectoryDialog picks(std::string files, bool choose = true) {
    // The arguments are captured by value because the dialog function outlives this call; the
    // fixture is captured by pointer, so the function may not be used after the test. The choice
    // is handed over through the directory argument and the global ImportFileNames. A result of 0
    // stands for a cancelled dialog and changes neither.
    return [this, files, choose](uint8_t, rt::Str<254>& d, rt::Str<254>&, const std::string& caption) {
      lastCaption = caption;
      if (!choose) return uint8_t{0};
      d = dir + "/";
      ImportFileNames = files;
      return uint8_t{1};
    };
  }
  static std::vector<std::string> fileRows(uint32_t id) {
    std::vector<std::string> out;
    // Walks the whole table in key order and keeps the rows of one procedure, since a procedure
    // has one row for each file. The walk ends at the first non-zero result and leaves FLI
    // changed.
    FileList.set(&FLI_IDKEY);
    while (FileList.next() == 0)
      if (FLI.ID == id) out.push_back(FLI.FILESPEC.clip());
    return out;
  }
  // Leaves the row in BAT on success, and the tests rely on this: they call it right before
  // constructing a form with RequestChange or RequestDelete.
  static bool readBatch(uint32_t id) {
    Batches.clear();
    BAT.ID = id;
    return Batches.get(BAT_IDKEY) == 0;
  }
  // A stored mail procedure with its files and two tasks that run it.
  uint32_t storedProcedure() {
    // Saves through the form itself rather than writing rows, so the tests start from what a real
    // save leaves: one procedure, two file rows and, added afterwards, two task links. The links
    // come last because the procedure's ID is known only once the form is complete.
    mailDatabase();
    Batches.clear();
    BatchForm form(RequestInsert, picks("a.mbx;b.mbx"));
    form.setDescription("Office");
    EXPECT_TRUE(form.setType(TypeUnixMail));
    EXPECT_TRUE(form.directoryLookup());
    EXPECT_EQ(form.complete(), BatchForm::Outcome::Done);
    for (uint32_t task : {500001u, 500002u}) tasktest::TaskRows::link(task, form.batch().ID, 0);
    return form.batch().ID;
  }

  std::string dir;
  std::string lastCaption;
};

// One form goes through all the types in turn, so each row also shows that the ticks and the
// method of the type before it are gone. The forum can be chosen only for TAPCIS 5.x.
TEST_F(BatchFormTest, TheKindsAndTheMethodOfEachType) {
  mailDatabase();
  Batches.clear();
  BatchForm form(RequestInsert, picks(""));
  EXPECT_EQ(form.title(), " Add New Import definition");
  struct Case {
    uint8_t type;
    bool mail, forum, news;  // ticked
    uint8_t method;
    bool fixed, forumChoosable;
  } cases[] = {
      {TypeTapcis5, false, true, false, SelectFiles, true, true},
      {TypeWinCim, true, true, false, SelectTree, false, false},
      {TypeCompuServe3, true, true, false, SelectFiles, true, false},
      {TypeGravity, false, false, true, SelectFiles, false, false},
      {TypeVirtualAccess, true, true, true, SelectTree, false, false},
      {TypeOui, true, false, true, SelectFiles, true, false},
      {TypeEudora, true, false, false, SelectFiles, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.type});
    ASSERT_TRUE(form.setType(c.type));
    EXPECT_EQ(form.batch().MAILMSG, c.mail);
    EXPECT_EQ(form.batch().FORUMMSG, c.forum);
    EXPECT_EQ(form.batch().NEWSGROUPMSG, c.news);
    EXPECT_EQ(form.batch().SELMETHOD, c.method);
    EXPECT_EQ(form.methodFixed(), c.fixed);
    EXPECT_EQ(form.forumChoosable(), c.forumChoosable);
  }
  // TAPCIS 5.x: mail or forum, one of the two.
  ASSERT_TRUE(form.setType(TypeTapcis5));
  EXPECT_EQ(form.forumCaption(), " Forum message import to:");
  // Ticking one kind takes the tick off the other, in both directions.
  form.setMail(true);
  EXPECT_EQ(form.batch().MAILMSG, 1);
  EXPECT_EQ(form.batch().FORUMMSG, 0);
  form.setForum(true);
  EXPECT_EQ(form.batch().MAILMSG, 0);
  // With a fixed method the request is ignored without a message, as the empty list of boxes
  // shows.
  form.setMethod(SelectTree);
  EXPECT_EQ(form.batch().SELMETHOD, SelectFiles) << "fixed to chosen files";
  EXPECT_TRUE(boxes.shown.empty());
}

// A refused type leaves the form on the type it had, after exactly one message. Since the mail
// database is missing only for mail, the news type is still accepted by the same form.
TEST_F(BatchFormTest, AMailTypeNeedsAMailDatabase) {
  Batches.clear();
  BatchForm form(RequestInsert, picks(""));
  EXPECT_FALSE(form.anyMailDatabase());
  const uint8_t before = form.batch().FILETYPE;
  EXPECT_FALSE(form.setType(TypeEudora));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "No mail database available!");
  EXPECT_EQ(boxes.shown[0].text, "Set up mail database before import!");
  EXPECT_EQ(form.batch().FILETYPE, before);
  EXPECT_TRUE(form.setType(TypeUnixNews)) << "a news type needs none";
}

TEST_F(BatchFormTest, TheFilesMustBeChosenBeforeSaving) {
  mailDatabase();
  Batches.clear();
  BatchForm form(RequestInsert, picks("a.mbx"));
  ASSERT_TRUE(form.setType(TypeUnixMail));
  // Nothing has been looked up yet, so the form stays open with a message, and no row may have
  // been written by then.
  EXPECT_EQ(form.complete(), BatchForm::Outcome::NeedsFiles);
  EXPECT_EQ(boxes.shown.back().caption, " File specification error!");
  EXPECT_EQ(boxes.shown.back().text, "You must specify which files to import!");
  EXPECT_EQ(Batches.records(), 0);
  // A cancelled lookup clears what was chosen.
  ASSERT_TRUE(form.directoryLookup());
  EXPECT_EQ(lastCaption, "Unix Mail format file(s)");
  // The dialog returns the directory with a "/" at its end, which is taken off before the path is
  // kept.
  EXPECT_EQ(form.batch().IMPPATH.clip(), dir) << "without the trailing separator";
  ASSERT_EQ(form.files().size(), 1u);
  EXPECT_EQ(form.files()[0].SIZE, 7u);
  BatchForm other(RequestInsert, picks("", false));
  EXPECT_FALSE(other.directoryLookup());
  EXPECT_TRUE(other.batch().IMPPATH.blank());
  EXPECT_TRUE(other.files().empty());
}

// The lookup succeeds here but returns no names, which empties the list in the form. Saving is
// then refused, and the two stored rows survive because the table is not touched before the check.
TEST_F(BatchFormTest, AProcedureWithAnEmptiedFileListIsNotSaved) {
  const uint32_t id = storedProcedure();
  EXPECT_EQ(fileRows(id), (std::vector<std::string>{"a.mbx", "b.mbx"}));
  ASSERT_TRUE(readBatch(id));
  BatchForm form(RequestChange, picks(""));
  EXPECT_EQ(form.files().size(), 2u) << "the stored list";
  ASSERT_TRUE(form.directoryLookup());
  EXPECT_EQ(form.complete(), BatchForm::Outcome::NeedsFiles);
  EXPECT_EQ(boxes.shown.back().text,
            "When using the file selection method \r\nyou must select which file(s) to import!");
  EXPECT_EQ(fileRows(id).size(), 2u);
}

TEST_F(BatchFormTest, ChangingTheTypeClearsTheDefinition) {
  const uint32_t id = storedProcedure();
  ASSERT_TRUE(readBatch(id));
  BAT.ALLOWREIMP = 1;
  BAT.MAILTOPIC = 7;
  // The extra values are stored before the form is opened, so that there is something to clear: a
  // re-import flag and a topic besides the mail database and the files.
  ASSERT_EQ(Batches.put(), 0);
  BatchForm form(RequestChange, picks(""));
  EXPECT_EQ(form.mailName(), "Office Mail");
  ASSERT_TRUE(form.setType(TypeAgentNews));
  // Only the identity of the procedure, its ID and description, is carried over to the new type.
  // The mail target, the path and the files made sense for the old type only, and the news tick
  // comes from the new one.
  EXPECT_EQ(form.batch().ID, id);
  EXPECT_EQ(form.batch().DESCRIPTION.clip(), "Office");
  EXPECT_TRUE(form.batch().IMPPATH.blank());
  EXPECT_EQ(+form.batch().MAILBOX, 0u);
  EXPECT_EQ(+form.batch().MAILTOPIC, 0u);
  EXPECT_EQ(form.batch().ALLOWREIMP, 0);
  EXPECT_EQ(form.batch().NEWSGROUPMSG, 1);
  EXPECT_TRUE(form.files().empty());
  EXPECT_TRUE(form.mailName().empty());
}

// Both tasks link to the procedure, so removing only one link would leave the other task pointing
// to a row that no longer exists.
TEST_F(BatchFormTest, DeletingAProcedureRemovesItsFilesAndEveryTaskLink) {
  const uint32_t id = storedProcedure();
  EXPECT_EQ(TaskImports.records(), 2);
  ASSERT_TRUE(readBatch(id));
  {
    BatchForm form(RequestDelete, picks(""));
    EXPECT_EQ(form.okTip(), " Confirm deletion of Import definition");
    ASSERT_EQ(form.complete(), BatchForm::Outcome::Done);
  }
  EXPECT_FALSE(readBatch(id));
  EXPECT_TRUE(fileRows(id).empty());
  EXPECT_EQ(TaskImports.records(), 0);
}

TEST_F(BatchFormTest, AFailedWriteLeavesNothingOfANewProcedure) {
  mailDatabase();
  Batches.clear();
  // The second name, 120 characters of x, makes the write of the file list fail although a.mbx is
  // in order. Neither the procedure nor the row of the good file may remain, as a procedure with
  // half its files would import too little.
  BatchForm form(RequestInsert, picks("a.mbx;" + std::string(120, 'x')));
  ASSERT_TRUE(form.setType(TypeUnixMail));
  ASSERT_TRUE(form.directoryLookup());
  EXPECT_EQ(form.complete(), BatchForm::Outcome::Refused);
  EXPECT_EQ(boxes.shown.back().caption, "Import File List Error!");
  EXPECT_EQ(Batches.records(), 0) << "the procedure went with its files";
  EXPECT_EQ(FileList.records(), 0);
  // The ID is back at 0 because no stored row carries it any more.
  EXPECT_EQ(+form.batch().ID, 0u);
}

// The topics of a database lie in its own directory, so looking one up means switching Mem to the
// mail database for a while. The active forum here is a different one, 250002 in F8, and it has to
// be back in Mem after each lookup, or later work would go to the wrong directory.
TEST_F(BatchFormTest, TheTopicIsLookedUpInTheMailDatabaseAndTheActiveOneStays) {
  storetest::addForumsRow(250001, "Office Mail", 7, KindMail);
  storetest::addForumsRow(250002, "Forum", 8, KindForum);
  Mem.ForumNumber = 250002;
  Mem.Dirnamn = "F8";
  Mem.ForumType = KindForum;
  std::filesystem::create_directories(root + "/data/F7");
  // The directory must be F7 before the topic table is opened, so that the topic lands in the mail
  // database; the table is closed again before Mem returns to F8.
  Mem.Dirnamn = "F7";
  OP_CLOSE(OpOpenShared, FnCodes);
  const uint32_t topic = 260001;
  topictest::addTopic(topic, "Invoices");
  OP_CLOSE(OpCloseCounted, FnCodes);
  Mem.Dirnamn = "F8";
  Batches.clear();
  BatchForm form(RequestInsert, picks("a.mbx"));
  ASSERT_TRUE(form.setType(TypeUnixMail));
  // The name is matched without regard to case, and the lookup of the topic below is content with
  // its beginning, "Inv". The mail database has to be found first, as it decides where the topic
  // is searched.
  form.lookupMail("office mail");
  EXPECT_EQ(+form.batch().MAILBOX, 250001u);
  form.lookupTopic("Inv", 0);
  EXPECT_EQ(+form.batch().MAILTOPIC, topic);
  EXPECT_EQ(form.topicName(), "Invoices");
  EXPECT_EQ(Mem.ForumNumber, 250002u);
  EXPECT_EQ(Mem.Dirnamn.clip(), "F8");
  EXPECT_EQ(Mem.ForumType, KindForum);
  ASSERT_TRUE(form.directoryLookup());
  ASSERT_EQ(form.complete(), BatchForm::Outcome::Done);
  ASSERT_TRUE(readBatch(form.batch().ID));
  BatchForm again(RequestChange, picks(""));
  EXPECT_EQ(again.topicName(), "Invoices") << "a stored topic is shown by its name";
  EXPECT_EQ(Mem.Dirnamn.clip(), "F8");
}

TEST_F(BatchFormTest, AFilterStoredAsOneMeansAll) {
  const uint32_t id = storedProcedure();
  ASSERT_TRUE(readBatch(id));
  BAT.FILETYPE = TypeWinCim;
  for (uint8_t stored : {0, 1, 2}) {
    SCOPED_TRACE(int{stored});
    // The value is set only in BAT and not stored, which is enough because the form reads that
    // buffer when it is constructed. 0 and 1 both show as all; just 2 turns the filter on.
    BAT.MSGFILTER = stored;
    BatchForm form(RequestChange, picks(""));
    EXPECT_EQ(form.filterAll(), stored != 2);
  }
}


TEST_F(BatchFormTest, TheFormOnTheScreen) {
  const uint32_t id = storedProcedure();
  ASSERT_TRUE(readBatch(id));
  // UpdateBatch takes no arguments: the request goes in through GlobalRequest, the row through
  // BAT, and the outcome comes back in GlobalResponse.
  GlobalRequest = RequestChange;
  // The first function is queued before the second opens the dialog, since the modal call does not
  // return until the dialog is closed.
  formstest::withModal(
      [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), " Update Import definition");
        EXPECT_EQ(d->findChild<QComboBox*>("type")->currentText(), "Unix Mail");
        EXPECT_TRUE(d->findChild<QCheckBox*>("mail")->isChecked());
        auto* tabs = d->findChild<QTabWidget*>("tabs");
        for (int tab = 0; tab < tabs->count(); ++tab) {
          // Each page has to be brought to the front first, as a screenshot shows only the current
          // one. The OK button is clicked last because it closes the dialog.
          tabs->setCurrentIndex(tab);
          formstest::shoot(d, "batch_form_" + std::to_string(tab));
        }
        d->findChild<QPushButton*>("ok")->click();
      },
      [] { UpdateBatch(); });
  EXPECT_EQ(GlobalResponse, 1);
  EXPECT_EQ(BAT.ID, id);
}

}  // namespace

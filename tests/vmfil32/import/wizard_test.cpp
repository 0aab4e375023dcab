// The Import Wizard's logic without a screen: the pages with their
// defaults and refusals, the saved procedure and its reloading in a
// scheduled run, and the closing rules.
#include "vmfil32/forms/topic_list_window.h"
#include "vmfil32/import/wizard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/text/str.h"
#include "runtime/ui/event.h"
#include "tests/vmfil32/import/import_fixture.h"
#include "vmfil32/forms/topic_list.h"
#include "vmfil32/import/filelists.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/topic_lookup.h"
#include "vmfil32/store/userevents.h"

namespace {

using namespace vm::import;
using storetest::Box;

// Records what the wizard asks of its host and does none of it: startImport only counts, and
// posted events go into vectors without being delivered. A test therefore has to play the next
// step itself by calling deferred() or workerDone(), and reads the vectors to see what was
// requested and in which order.
struct FakeHost : ImportWizard::Host {
  // The request is recorded before the answer is decided, so a cancelled dialog counts in
  // `dialogs` too. With `choose` set, the callback writes the Import globals as the dialog would
  // and 1 is returned; without it the globals stay untouched and 0 means Cancel.
  uint8_t selectDir(uint8_t mode, uint8_t optional, const std::string& caption) override {
    dialogs.push_back({mode, optional, caption});
    if (!choose) return 0;
    choose();
    return 1;
  }
  bool startImport() override {
    ++starts;
    return true;
  }
  bool importRunning() override { return false; }
  void postToImport(int e) override { toImport.push_back(e); }
  void postToFrame(int e) override { toFrame.push_back(e); }
  void postToSelf(int e) override { toSelf.push_back(e); }
  // True means that the import group is still running. The wizard then must not leave yet, which
  // ClosingWaitsForTheImportGroupAndReselectsTheDatabase checks by switching `groupRunning`.
  bool closeImportGroup() override { return groupRunning; }
  void setShown(bool s) override { shown = s; }
  void refresh() override {}
  void leave() override { ++leaves; }

  struct Dialog {
    uint8_t mode, optional;
    std::string caption;
  };
  std::vector<Dialog> dialogs;
  std::function<void()> choose;  // what the user picks; none: Cancel
  int starts = 0, leaves = 0;
  bool shown = true, groupRunning = false;
  std::vector<int> toImport, toFrame, toSelf;
};

class WizardTest : public importtest::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    loadSettings();
    // Konfig takes a number and a text for any setting. The path is a text setting, so `v` is
    // passed just to fill the other place.
    int32_t v = 0;
    std::string path = dir("in");
    // This becomes the default import path that a cancelled file selection has to bring back, so
    // it must be stored before a test builds its wizard.
    Konfig(KonfigSet1, CfgImportPath, v, path);
    vm::setDatabaseList([](uint8_t, uint32_t& id, std::string&, uint8_t&, const std::string&) { return id ? 1 : 0; });
  }
  void TearDown() override {
    // Both lists are process-wide hooks, and some tests install lambdas that refer to their own
    // locals. Left in place, such a lambda would be called by a later test after those locals are
    // gone.
    vm::setDatabaseList({});
    vm::setTopicList([](uint32_t& id, std::string& name, uint32_t& count, uint8_t noInsert,
                        const std::string& typed) {
      return CodeList(id, CodeTopic, 40, name, noInsert, count, typed);
    });
    ImportTest::TearDown();
  }
  // The mail database "Mail Box" (F7) with the topic "Clients" (4242); its ID.
  uint32_t mailBoxWithClients() {
    dir("data/F7");
    const uint32_t mail = database("Mail Box", KindMail, 7);
    // Mem.Dirnamn decides which database's directory the open below reaches, so it is set first
    // and matches the directory number 7 of the row. It is cleared again at the end, since the
    // topic tests expect no database to be selected once a lookup is over.
    Mem.Dirnamn = "F7";
    OP_CLOSE(OpOpenShared, FnCodes);
    Codes.clear();
    COD.TYPE = CodeTopic;
    COD.INDEX = "Clients";
    COD.ID = 4242;
    EXPECT_EQ(Codes.add(), 0);
    OP_CLOSE(OpCloseCounted, FnCodes);
    Mem.Dirnamn.clear();
    return mail;
  }
  uint32_t database(const char* name, uint8_t kind, uint32_t dirNumber) {
    // The counter is static, so the IDs rise from 501 and are not reused by later tests of the
    // same run. Tests must work with the returned ID; numbers below 501, such as 77 and 78 in the
    // scheduled run cases, can never name a database made here.
    static uint32_t nextId = 500;
    Forums.clear();
    FOR.ID = ++nextId;
    FOR.DESCRIPTION = name;
    FOR.DIRNUMBER = dirNumber;
    FOR.TYPE = kind;
    EXPECT_EQ(Forums.add(), 0);
    return nextId;
  }
  // Picks the type on the type page by its name.
  void pickType(ImportWizard& w, const char* name) {
    // The type is found by its text because pickType wants a position in types(). FAIL leaves this
    // helper but not the calling test, which goes on with the type that was set before.
    for (std::size_t i = 0; i < w.types().size(); ++i)
      if (w.types()[i].TYPESTRING.clip() == name) return w.pickType(static_cast<int>(i));
    FAIL() << name;
  }
  // Welcome and type pages passed with the type.
  void toKinds(ImportWizard& w, const char* type) {
    // The order matters: the type is picked while its page is open, and typeNext then leads to the
    // kinds page. The kind flags already carry the type's defaults by then, so a test may change
    // them straight afterwards.
    w.welcomeNext();
    pickType(w, type);
    w.typeNext();
  }
  // A mail import of chosen files, saved as a procedure, up to its start.
  void saveAndStart(ImportWizard& w, std::function<void()> choose) {
    // The callback runs inside select(), so whatever it captures by reference must live until
    // then. A failed ASSERT ends only this helper; callers notice it because they check
    // host.starts afterwards.
    ImportSaveSession = 1;
    toKinds(w, "Unix Mail");
    w.lookupMail("Mail");
    ASSERT_TRUE(w.kindsNext());
    w.methodNext();  // files
    host.choose = std::move(choose);
    ASSERT_TRUE(w.select());
    ASSERT_TRUE(w.filesNext());
    ASSERT_TRUE(w.start());
  }
  std::vector<std::string> fileList(uint32_t id) {
    std::vector<std::string> out;
    OP_CLOSE(OpOpenShared, FnFileList);
    // Reads through a cursor of its own over the whole file in FLI_IDKEY order and keeps the rows
    // of the wanted procedure. The result is thus in key order, which is what the comparison with
    // a literal list relies on.
    rt::Cursor c(FileList, &FLI_IDKEY);
    c.toStart();
    rt::Row row;
    while (c.next(row) == rt::NoError) {
      FileListRecord r;
      // The row image is the record's own byte layout, so it is copied over the structure as a
      // whole. That holds as long as the image has at least sizeof r bytes.
      std::memcpy(static_cast<void*>(&r), row.image.data(), sizeof r);
      if (r.ID == id) out.push_back(r.FILESPEC.clip());
    }
    OP_CLOSE(OpCloseCounted, FnFileList);
    return out;
  }
  int batches() {
    // The file is opened just for the count and closed again, so that the check leaves the open
    // count as it found it.
    OP_CLOSE(OpOpenShared, FnBatches);
    int n = static_cast<int>(Batches.records());
    OP_CLOSE(OpCloseCounted, FnBatches);
    return n;
  }
  // One host serves every wizard that a test builds on it, and its vectors are not emptied in
  // between. Tests with several wizards therefore look at back() or compare before a second one
  // has added anything.
  FakeHost host;
};

// Picking a type overwrites the kinds, the method and the file masks together. The three types are
// picked on one wizard, so a flag left over from the type before would show.
TEST_F(WizardTest, TheTypeSetsTheKindsTheMethodAndTheFilter) {
  ImportWizard w(host);
  EXPECT_EQ(w.types().size(), 31u);
  EXPECT_EQ(w.type(), TypeWinCim) << "settings item 12's default";
  toKinds(w, "Eudora");
  EXPECT_EQ(ImportMailMsg, 1);
  EXPECT_FALSE(w.forumBox().available);
  EXPECT_FALSE(w.newsBox().available);
  // Eudora is imported from chosen files, so the filter cannot be edited, yet the masks are still
  // set to the type's own.
  EXPECT_EQ(ImportMethod, SelectFiles);
  EXPECT_FALSE(w.filterAvailable());
  EXPECT_EQ(ImportMasks.clip(), "*.MBX");
  EXPECT_EQ(w.instructions(), 21);
  EXPECT_EQ(w.instructionsCaption(), " Instructions for import from Eudora files ");

  // Back on the type page, a news type has to switch off the mail flag that Eudora set, not merely
  // add its own.
  w.kindsBack();
  pickType(w, "Agent News");
  EXPECT_EQ(ImportNewsgroupMsg, 1);
  EXPECT_EQ(ImportMailMsg, 0);
  EXPECT_EQ(ImportForumMsg, 0);
  EXPECT_FALSE(w.mailBox().shown);

  pickType(w, "TAPCIS 5.x");
  EXPECT_EQ(ImportForumMsg, 1);
  EXPECT_EQ(ImportMailMsg, 0);
  EXPECT_TRUE(w.forumNamed());
  EXPECT_STREQ(w.forumCaption(), " Forum message import to:");
  // For this type mail and forum exclude each other: switching one on clears the other, in both
  // directions. Otherwise one import could end up with two targets.
  w.setMail(true);
  EXPECT_EQ(ImportForumMsg, 0) << "mail instead of forum";
  w.setForum(true);
  EXPECT_EQ(ImportMailMsg, 0);
}

// The refusals on the kinds page come first, while no database exists at all; the mail database is
// added only afterwards, so that the same wizard steps can then get as far as the files page.
TEST_F(WizardTest, EveryPageRefusesWhatIsMissing) {
  const Box noKind{" Import definition error!",
                   "You must select at least one messagetype for import!"};
  const Box noMail{"No mail database available!", "You must set up a mail database to import to!"};
  const Box noForum{"Import setup error!", "You must select a database to import to!"};
  // `change` runs on the kinds page, after the type has set its defaults. With news switched off,
  // Agent News has no kind left at all; TAPCIS 5.x asks for a forum until mail is chosen, and then
  // for a mail database.
  struct Case {
    const char* type;
    std::function<void(ImportWizard&)> change;
    Box box;
  } cases[] = {
      {"Agent News", [](ImportWizard& w) { w.setNews(false); }, noKind},
      {"Unix Mail", [](ImportWizard&) {}, noMail},
      {"TAPCIS 5.x", [](ImportWizard&) {}, noForum},
      {"TAPCIS 5.x", [](ImportWizard& w) { w.setMail(true); }, noMail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    boxes.shown.clear();
    ImportWizard w(host);
    toKinds(w, c.type);
    c.change(w);
    EXPECT_FALSE(w.kindsNext());
    EXPECT_EQ(w.page(), PageKinds);
    // The whole list is compared, so a refusal must show exactly one box; a second message for the
    // same mistake would fail as well.
    EXPECT_EQ(shownBoxes(), std::vector<Box>{c.box});
  }

  // The files page goes on only after a selection; Cancel restores the defaults.
  database("Mail Box", KindMail, 7);
  ImportWizard w(host);
  toKinds(w, "Unix Mail");
  // "mail" is enough, because a name is matched by its start and without case, and just one mail
  // database begins so.
  w.lookupMail("mail");
  ASSERT_TRUE(w.kindsNext());
  EXPECT_EQ(w.page(), PageMethod);
  w.setMethod(SelectDirectory);
  w.methodNext();
  EXPECT_EQ(w.directoryPrompt(), "Directory for import files:");
  EXPECT_EQ(w.filePrompt(), " Import Unix Mail file(s) with extensions: ");
  // Both values differ from the defaults on purpose. The host has no `choose`, so select() is
  // cancelled, and only a real reset can turn them back into the stored import path and the masks
  // of Unix Mail.
  ImportDirectory = "/elsewhere";
  ImportMasks = "*.X";
  EXPECT_FALSE(w.select());
  EXPECT_EQ(ImportDirectory.clip(), root + "/in") << "the default import path again";
  EXPECT_EQ(ImportMasks.clip(), "*.*") << "the type's default masks again";
  EXPECT_FALSE(w.filesNextEnabled());
  // The step itself refuses too, not just the button: calling it while nothing is selected returns
  // false and stays on the page.
  EXPECT_FALSE(w.filesNext());
  EXPECT_EQ(w.page(), PageFiles);
  // A count of one also shows that none of the refused cases above got as far as a dialog.
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0].mode, SelectDirectory);
  EXPECT_EQ(host.dialogs[0].caption, "Unix Mail format file(s)");
}

// Types that are read from files alone have no method page, so Next on the kinds page leads to the
// files page and Back from there returns to the kinds page. The last part covers the change from a
// forum target to a mail target.
TEST_F(WizardTest, FileOnlyTypesGoStraightToTheFileDialog) {
  uint32_t forum = database("Travel Forum", KindForum, 8);
  ImportWizard w(host);
  toKinds(w, "OUI");
  // No mail database exists yet, and kindsNext refuses a mail import without one, so mail is
  // switched off before going on.
  w.setMail(false);
  ASSERT_TRUE(w.kindsNext());
  EXPECT_EQ(w.page(), PageFiles);
  EXPECT_EQ(w.instructions(), 4);
  EXPECT_EQ(w.filePrompt(), " Import messages from OUI file(s): ");
  host.choose = [] { ImportFileNames = "MESSAGE.DBF"; };
  ASSERT_TRUE(w.select());
  EXPECT_EQ(host.dialogs.back().mode, SelectFiles);
  EXPECT_EQ(host.dialogs.back().optional, 0);
  EXPECT_EQ(w.secondEntry(), "MESSAGE.DBF");
  w.filesBack();
  EXPECT_EQ(w.page(), PageKinds) << "no method page to go back to";

  ImportWizard t(host);
  toKinds(t, "TAPCIS 6.x");
  // The start of the name finds the forum, and the lookup already fills in the target's full name
  // and kind, before Next is pressed.
  t.lookupForum("trav");
  EXPECT_EQ(t.forumDatabase(), forum);
  EXPECT_EQ(ImportTargetName.clip(), "Travel Forum");
  EXPECT_EQ(ImportTargetKind, KindForum);
  EXPECT_TRUE(t.kindsNext());
  EXPECT_EQ(t.page(), PageFiles);

  // Mail instead of forum goes to the default mail database, its named target.
  uint32_t mail = database("Mail Box", KindMail, 7);
  // The setting holds a signed number, hence the cast of the ID. It must be stored before
  // setMail(true), which takes its database from here because nobody looks one up by name.
  int32_t v = static_cast<int32_t>(mail);
  std::string text;
  Konfig(KonfigSet1, CfgMailDatabase, v, text);
  ImportWizard m(host);
  toKinds(m, "TAPCIS 5.x");
  // A forum is chosen first so that the switch to mail has something to drop: the forum ID must
  // fall back to 0, and the target written at the start must be the mail database, not "Travel
  // Forum".
  m.lookupForum("trav");
  m.setMail(true);
  EXPECT_EQ(m.forumDatabase(), 0u);
  EXPECT_EQ(m.mailDatabase(), mail);
  ASSERT_TRUE(m.kindsNext());
  host.choose = [] { ImportFileNames = "a.msg"; };
  ASSERT_TRUE(m.select());
  ASSERT_TRUE(m.filesNext());
  ASSERT_TRUE(m.start());
  EXPECT_EQ(ImportTargetKind, KindMail);
  EXPECT_EQ(ImportTargetName.clip(), "Mail Box");
  EXPECT_EQ(ImportForumMsg, 0);
}

// The first half walks through the pages and saves the procedure, the second gives the stored
// record to a new wizard in a scheduled run. Both halves compare the same values, so what is saved
// and what is loaded must agree.
TEST_F(WizardTest, ASavedSessionIsReloadedWithItsFilesInAScheduledRun) {
  uint32_t mail = database("Mail Box", KindMail, 7);
  ImportSaveSession = 1;
  uint32_t saved = 0;
  {
    ImportWizard w(host);
    ImportSaveSession = 1;
    toKinds(w, "Unix Mail");
    w.lookupMail("Mail");
    ASSERT_EQ(w.mailDatabase(), mail);
    ASSERT_TRUE(w.kindsNext());
    w.setMethod(SelectDirectory);
    w.methodNext();
    host.choose = [this] {
      ImportDirectory = root + "/in";
      // The masks are one text with semicolons here but are stored as one file list row each,
      // "*.MBX" and "*.TXT". The scheduled run below has to join them into the same text again.
      ImportMasks = "*.MBX;*.TXT";
    };
    ASSERT_TRUE(w.select());
    ASSERT_TRUE(w.filesNext());
    w.setReimport(true);
    ASSERT_TRUE(w.start());
    EXPECT_EQ(host.starts, 1);
    EXPECT_FALSE(host.shown) << "hidden while the import runs";
    EXPECT_EQ(ImportTypeName.clip(), "Unix Mail");
    // Kept outside the block because the wizard is gone by the time the record is read; 0 would
    // mean that no procedure was saved.
    saved = static_cast<uint32_t>(ImportBatchId);
    ASSERT_NE(saved, 0u);
  }
  OP_CLOSE(OpOpenShared, FnBatches);
  // BAT is the shared record buffer, so it is emptied before its key is filled in, and the record
  // found is copied to `stored` before anything else can overwrite it.
  BAT = BatchesRecord{};
  BAT.ID = saved;
  ASSERT_EQ(Batches.get(BAT_IDKEY), 0);
  BatchesRecord stored = BAT;
  OP_CLOSE(OpCloseCounted, FnBatches);
  EXPECT_EQ(uint32_t{stored.TYPE}, 1u);
  // rfind with position 0 tests only the beginning of the text; whatever follows the fixed words
  // is left unchecked.
  EXPECT_EQ(stored.DESCRIPTION.clip().rfind("Saved from ImportWizard  ", 0), 0u);
  EXPECT_EQ(stored.FILETYPE, TypeUnixMail);
  EXPECT_EQ(stored.IMPPATH.clip(), root + "/in");
  EXPECT_EQ(stored.SELMETHOD, SelectDirectory);
  EXPECT_EQ(uint32_t{stored.MAILBOX}, mail);
  EXPECT_EQ(stored.MAILMSG, 1);
  EXPECT_EQ(stored.ALLOWREIMP, 1);
  EXPECT_EQ(fileList(saved), (std::vector<std::string>{"*.MBX", "*.TXT"}));

  // A scheduled run takes the procedure without a page.
  vm::import::clearImportRequest();
  // The first half left these globals filled with the very values expected below. Emptied, they
  // can only come from the procedure.
  ImportDirectory.clear();
  ImportMasks.clear();
  ImportTypeName.clear();
  // With the run mode at TaskRunning, opened() takes the held procedure and starts at once instead
  // of waiting on the welcome page.
  Mem.DoTask = TaskRunning;
  FakeHost runHost;
  ImportWizard run(runHost);
  // Only the procedure record comes from this callback. The masks are not part of it and are read
  // from the file list by the procedure's ID, so those rows must still be in the store.
  run.setHeldBatch([&](BatchesRecord& out) {
    out = stored;
    return true;
  });
  run.opened();
  EXPECT_EQ(runHost.starts, 1);
  EXPECT_FALSE(runHost.shown);
  EXPECT_EQ(ImportTypeName.clip(), "Unix Mail");
  EXPECT_EQ(ImportDirectory.clip(), root + "/in");
  EXPECT_EQ(ImportMasks.clip(), "*.MBX;*.TXT");
  EXPECT_EQ(ImportMethod, SelectDirectory);
  EXPECT_EQ(ImportReimport, 1);
  // A started import leaves the run mode alone. TaskEnding here would mean that the wizard had
  // given the step up, as it does for procedures it cannot use.
  EXPECT_EQ(Mem.DoTask, TaskRunning);
  EXPECT_TRUE(boxes.shown.empty());
}

// Saving is an extra: when it fails, the import itself goes on. What must not remain is a
// procedure with part of its files, since a scheduled run would then import less than the user
// chose.
TEST_F(WizardTest, AProcedureWhoseFilesCannotBeStoredIsRemovedAgain) {
  database("Mail Box", KindMail, 7);
  ImportWizard w(host);
  // The first of the two names has 120 characters, too long for a file list row. The short second
  // name would fit, but the procedure is withdrawn as a whole.
  saveAndStart(w, [] { ImportFileNames = std::string(120, 'n') + ";b.mbx"; });
  EXPECT_EQ(host.starts, 1) << "the import still starts";
  EXPECT_EQ(ImportBatchId, 0);
  EXPECT_EQ(ImportSaveSession, 0);
  EXPECT_EQ(batches(), 0) << "no procedure without files is left behind";
}

TEST_F(WizardTest, AProcedureWhoseDirectoryDoesNotFitIsNotSaved) {
  database("Mail Box", KindMail, 7);
  ImportWizard w(host);
  // The directory has more than 100 characters. ImportDirectory holds it in full, so the running
  // import can use it, while the procedure's path field cannot.
  const std::string deep = root + "/" + std::string(100, 'd');
  saveAndStart(w, [&] {
    ImportDirectory = deep;
    ImportFileNames = "a.mbx";
  });
  EXPECT_EQ(host.starts, 1) << "the import still starts";
  EXPECT_EQ(ImportDirectory.clip(), deep);
  EXPECT_EQ(ImportBatchId, 0);
  EXPECT_EQ(ImportSaveSession, 0);
  EXPECT_EQ(batches(), 0) << "no procedure that would import from a cut directory";
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Import Procedure Error!");
}

// Each case spoils the held procedure in one way. The wizard must not start an import, must set
// the run mode to TaskEnding and close, and must report the abort to the frame once, otherwise the
// task would wait for a step that never ends.
TEST_F(WizardTest, AScheduledRunEndsItsStepWhenTheProcedureCannotBeUsed) {
  uint32_t forum = database("Travel Forum", KindForum, 8);
  // Complete except for a kind and its target, which each case adds. No file list rows exist for
  // ID 900, so the last case, whose forum is valid, fails for want of files.
  BatchesRecord held{};
  held.ID = 900;
  held.TYPE = 1;
  held.FILETYPE = TypeTapcis5;
  held.SELMETHOD = SelectFiles;
  struct Case {
    const char* what;
    std::function<void(BatchesRecord&)> change;
    Box box;  // none: no box
  } cases[] = {
      {"mail database gone",
       [](BatchesRecord& b) {
         // Database IDs in these tests start above 500, so 77 here and 78 in the next case refer
         // to nothing.
         b.MAILMSG = 1;
         b.MAILBOX = 77;
       },
       {"Import procedure specification error", "Specified mail database no longer exists!"}},
      {"forum database gone",
       [](BatchesRecord& b) {
         b.FORUMMSG = 1;
         b.DATABASE = 78;
       },
       {"Import procedure specification error", "Specified Forum database does no longer exist!"}},
      {"no such type",
       [](BatchesRecord& b) {
         b.FILETYPE = 33;
         b.NEWSGROUPMSG = 1;
       },
       {}},
      {"no files", [forum](BatchesRecord& b) {
         b.FORUMMSG = 1;
         b.DATABASE = forum;
       }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.shown.clear();
    Mem.DoTask = TaskRunning;
    BatchesRecord b = held;
    c.change(b);
    FakeHost h;
    {
      // The wizard lives in a block of its own because the abort is reported only as it closes:
      // toFrame is still empty after opened() and holds EvTaskAborted after the block.
      ImportWizard w(h);
      w.setHeldBatch([&](BatchesRecord& out) {
        out = b;
        return true;
      });
      w.opened();
      EXPECT_EQ(h.starts, 0);
      EXPECT_EQ(Mem.DoTask, TaskEnding);
      EXPECT_EQ(h.toSelf, std::vector<int>{EvDeferredAction}) << "the wizard closes";
      EXPECT_TRUE(h.toFrame.empty());
      // The fake host only noted the posted event, so its handling is called by hand; it is this
      // step, not opened(), that leaves the window.
      w.deferred();
      EXPECT_EQ(h.leaves, 1);
      w.close();
    }
    EXPECT_EQ(h.toFrame, std::vector<int>{EvTaskAborted});
    if (c.box.first.empty()) {
      EXPECT_TRUE(boxes.shown.empty());
    } else {
      EXPECT_EQ(shownBoxes(), std::vector<Box>{c.box});
    }
  }
}

TEST_F(WizardTest, TheWizardClosesWhenItsWorkerReportsBackInAScheduledRun) {
  struct Case {
    // The mode decides both outcomes. A running task closes the wizard without a word to the
    // frame, an ending one closes it and reports the abort, and an idle one, where a user is
    // present, brings the window back on the welcome page.
    uint8_t mode;  // the run mode when the worker reports
    bool closes;
    std::vector<int> toFrame;  // after the close
  } cases[] = {
      {TaskRunning, true, {}},             // the import window told the task engine already
      {TaskEnding, true, {EvTaskAborted}},  // the import failed: the run is wound up
      {TaskIdle, false, {}},               // interactive: the wizard shows itself again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    FakeHost h;
    Mem.DoTask = c.mode;
    {
      ImportWizard w(h);
      // Hidden as it is during an import, so that being shown again is the wizard's doing.
      h.shown = false;
      w.workerDone();
      EXPECT_EQ(!h.toSelf.empty() && h.toSelf[0] == EvDeferredAction, c.closes);
      EXPECT_EQ(h.shown, !c.closes);
      if (!c.closes) {
        EXPECT_EQ(w.page(), PageWelcome);
        EXPECT_FALSE(w.promptsShown()) << "instructions and file prompt hidden";
        w.welcomeNext();
        EXPECT_TRUE(w.promptsShown()) << "and shown again on the next page";
      }
      if (c.closes) {
        w.deferred();
        EXPECT_EQ(h.leaves, 1);
      }
    }
    EXPECT_EQ(h.toFrame, c.toFrame);
    // The run mode is global; it is put back so that the last case does not leave a scheduled run
    // behind for whatever follows.
    Mem.DoTask = TaskIdle;
  }
}

TEST_F(WizardTest, ATopicIsLookedUpInTheMailDatabaseOnlyForTheMoment) {
  uint32_t mail = mailBoxWithClients();

  // The topic list that a text without a match opens is cancelled.
  vm::setTopicList([](uint32_t&, std::string&, uint32_t&, uint8_t, const std::string&) { return uint8_t{0}; });
  ImportWizard w(host);
  toKinds(w, "Unix Mail");
  EXPECT_FALSE(w.topicAvailable()) << "no mail database yet";
  w.lookupMail("Mail");
  ASSERT_EQ(w.mailDatabase(), mail);
  EXPECT_TRUE(w.topicAvailable());
  // "cli" is the start of a single topic, "Clients", and therefore decides without the list. For
  // that the wizard has to select the mail database and let go of it again, which the empty
  // directory name and the forum number 0 below confirm.
  w.lookupTopic("cli");
  EXPECT_TRUE(w.topicOn());
  EXPECT_EQ(w.topicName(), "Clients");
  EXPECT_EQ(ImportTopic, 4242);
  EXPECT_TRUE(Mem.Dirnamn.clip().empty()) << "the frame selects its database again later";
  EXPECT_EQ(Mem.ForumNumber, 0u);
  // No topic starts with "zz", so the list opens and is cancelled. The topic found before must
  // then go too, or the import would file messages under a topic the user no longer sees.
  w.lookupTopic("zz");
  EXPECT_FALSE(w.topicOn());
  EXPECT_EQ(ImportTopic, 0);
  // The topic is looked up again so that switching mail off has one to clear.
  w.lookupTopic("cli");
  w.setMail(false);
  EXPECT_EQ(ImportTopic, 0) << "no mail, no topic";
}

// Start with the topic option on: text not looked up yet is looked up
// first; no topic coming of it stops the import with a box.
TEST_F(WizardTest, StartLooksATypedTopicUpOrSaysWhyNot) {
  mailBoxWithClients();
  std::vector<std::string> listedWith;
  uint32_t choice = 0;  // the list's choice; 0: closed without one
  // Notes the text that the list is opened with and answers with `choice`, which is captured by
  // reference so that each case can set its own. Both returns spell out uint8_t because the
  // lambda's return type is deduced from them.
  vm::setTopicList([&](uint32_t& id, std::string& name, uint32_t&, uint8_t, const std::string& typed) {
    listedWith.push_back(typed);
    if (!choice) return uint8_t{0};
    id = choice;
    name = "Corpus";
    return uint8_t{1};
  });
  // With the option off, "Corpus" is ignored and the import starts with topic 0. With it on, "cli"
  // finds 4242 without the list, whereas "Corpus" opens the list: choice 777 becomes the topic,
  // and choice 0 stops the start.
  struct Case {
    bool on;
    const char* typed;
    uint32_t choice;
    std::vector<std::string> listed;
    bool starts;
    int32_t topic;
  } cases[] = {
      {false, "Corpus", 0, {}, true, 0},
      {true, "cli", 0, {}, true, 4242},
      {true, "Corpus", 777, {"Corpus"}, true, 777},
      {true, "Corpus", 0, {"Corpus"}, false, 0},
      {true, "", 0, {""}, false, 0},  // nothing typed: the list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.on ? " on" : " off"));
    boxes.shown.clear();
    listedWith.clear();
    choice = c.choice;
    ImportWizard w(host);
    toKinds(w, "Unix Mail");
    w.lookupMail("Mail Box");
    w.setTopicOn(c.on);
    // The result says whether the start may go on. An option that is switched off is no obstacle,
    // so it gives true although no topic is set.
    EXPECT_EQ(w.typedTopic(c.typed), c.starts);
    EXPECT_EQ(listedWith, c.listed);
    EXPECT_EQ(ImportTopic, c.topic);
    EXPECT_EQ(w.topicOn(), c.topic != 0);
    if (c.starts) {
      EXPECT_TRUE(boxes.shown.empty());
    } else {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].caption, " Import definition error!");
    }
  }
  // Another mail database: the topic of the first does not go with it.
  database("Mail Box Two", KindMail, 8);
  ImportWizard w(host);
  toKinds(w, "Unix Mail");
  // "Mail Box Two" begins with the same words by now, but a whole name decides for itself, so this
  // still takes the first database.
  w.lookupMail("Mail Box");
  w.setTopicOn(true);
  ASSERT_TRUE(w.typedTopic("cli"));
  // Topic IDs belong to one mail database. Kept across the change, 4242 would point into a
  // database that may not have it.
  w.lookupMail("Mail Box Two");
  EXPECT_EQ(ImportTopic, 0);
  EXPECT_FALSE(w.topicOn());
}

TEST_F(WizardTest, ClosingWaitsForTheImportGroupAndReselectsTheDatabase) {
  ImportWizard w(host);
  // A close request only posts events: one to the wizard itself for the actual leaving, and one
  // that has the frame reopen its database.
  w.closeRequest();
  EXPECT_EQ(host.toSelf, std::vector<int>{EvDeferredAction});
  EXPECT_EQ(host.toFrame, std::vector<int>{EvReopenDatabase});
  host.groupRunning = true;
  // While the import group runs, the wizard posts the close to itself again instead of leaving, so
  // the attempt repeats until the group is gone.
  w.deferred();
  EXPECT_EQ(host.toSelf.back(), rt::ui::EvCloseDown);
  EXPECT_EQ(host.leaves, 0);
  host.groupRunning = false;
  w.deferred();
  EXPECT_EQ(host.leaves, 1);
}

}  // namespace

// Next on the kinds page looks typed text up as Enter does: a whole name
// decides without the list, other text opens the list on it.
TEST_F(WizardTest, ATypedNameIsLookedUpAsTheUserGoesOn) {
  // The three names share their beginning but differ in kind, so the cases can tell a whole name
  // from a mere start, and a mail target from a forum.
  uint32_t mail = database("Mail Box", KindMail, 7);
  uint32_t two = database("Mail Box Two", KindMail, 8);
  uint32_t forum = database("Mail Box Forum", KindForum, 9);
  std::vector<std::string> listedWith;  // the text each list was opened with
  uint32_t choice = 0;                  // the list's choice; 0: closed without one
  vm::setDatabaseList([&](uint8_t, uint32_t& id, std::string& name, uint8_t&,
                          const std::string& typed) -> uint8_t {
    listedWith.push_back(typed);
    if (!choice) return 0;
    id = choice;
    name = "Mail Box Two";
    return 1;
  });
  // The first three rows name the database in full and need no list, whatever the case or trailing
  // blanks. "Mail Bo" fits two mail databases, so the list decides: closed without a choice it
  // leaves ID 0, with `two` chosen it gives "Mail Box Two".
  struct Case {
    const char* typed;
    uint32_t choice;
    bool listed;
    uint32_t id;
    const char* name;
  } cases[] = {
      {"Mail Box", 0, false, mail, "Mail Box"},
      {"mail box", 0, false, mail, "Mail Box"},
      {"MAIL BOX  ", 0, false, mail, "Mail Box"},
      {"Mail Box Forum", 0, true, 0, ""},  // a forum database is not a mail target
      {"Mail Bo", 0, true, 0, ""},
      {"Mail Bo", two, true, two, "Mail Box Two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes.shown.clear();
    listedWith.clear();
    choice = c.choice;
    ImportWizard w(host);
    toKinds(w, "Unix Mail");
    w.typedTargets(c.typed, "");
    // The list gets the typed text without trailing blanks, and it is opened once at most.
    EXPECT_EQ(listedWith, c.listed ? std::vector<std::string>{rt::clip(c.typed)}
                                   : std::vector<std::string>{});
    EXPECT_EQ(w.mailDatabase(), c.id);
    EXPECT_EQ(w.mailName(), c.name);
    // Without a database Next is refused with a box; with one it passes silently. Both checks hang
    // on the same ID so that neither can happen without the other.
    EXPECT_EQ(w.kindsNext(), c.id != 0);
    EXPECT_EQ(boxes.shown.empty(), c.id != 0);
  }
  listedWith.clear();
  ImportWizard w(host);
  toKinds(w, "Unix Mail");
  w.lookupMail("mail box two");
  EXPECT_EQ(w.mailName(), "Mail Box Two") << "Enter on a whole name takes it without the list";
  w.typedTargets("Mail Box Two", "");
  EXPECT_EQ(w.mailName(), "Mail Box Two");

  ImportWizard t(host);
  toKinds(t, "TAPCIS 5.x");
  // The second argument is the forum's text. A type with a forum target reads that one, and the
  // whole name again decides without the list, as the empty `listedWith` shows for everything
  // since it was cleared.
  t.typedTargets("", "mail box forum");
  EXPECT_EQ(t.forumDatabase(), forum);
  EXPECT_TRUE(listedWith.empty());
  // The lambda refers to locals of this test, so it is taken out before they go out of scope.
  vm::setDatabaseList({});
}

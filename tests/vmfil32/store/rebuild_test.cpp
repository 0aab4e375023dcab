// The rebuild of the database list from the data directory and the
// next-ID check, on directories laid out as other versions, other users
// and damaged disks leave them.
#include "vmfil32/store/rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/records/error.h"
#include "tests/runtime/records/held_work.h"
#include "tests/vmfil32/store/control_fixture.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/control_areas.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/store/topic_files.h"

namespace {

namespace fs = std::filesystem;
using storetest::Box;

// The files of each kind of database, as the program leaves them.
const std::initializer_list<int> kMailFiles = {FnMail, FnMsgText, FnPerson, FnIdentity};
const std::initializer_list<int> kForumFiles = {FnMsgNmbr, FnMsgText, FnSections, FnThreads,
                                                FnPerson,  FnIdentity};

// Lays out a data directory and the rows of the database list, runs the rebuild over them and
// gathers what it did. File numbers are resolved in the directory named by Mem.Dirnamn, which the
// helpers set and leave set; code that opens a database's file afterwards must set it again unless
// it wants the last one.
class Rebuild : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    fs::remove(root + "/data/F1");
    OP_CLOSE(OpOpenShared, FnForums, FnControl);
  }

  // Record files of directory `dir` under the data directory, created empty.
  void files(const std::string& dir, std::initializer_list<int> numbers) {
    fs::create_directories(root + "/data/" + dir);
    // The name used for the record files gets a capital F, so a call with "f7" makes a lower-case
    // directory and then opens its files under F7.
    Mem.Dirnamn = "F" + dir.substr(1);
    for (int f : numbers) {
      OP_CLOSE(OpOpenShared, f);
      OP_CLOSE(OpCloseCounted, f);
    }
  }
  void identity(uint32_t n, uint8_t kind, const char* name, int32_t owner = 0) {
    Mem.Dirnamn = "F" + std::to_string(n);
    OP_CLOSE(OpOpenShared, FnIdentity);
    Identity.clear();
    REF.TYPE = kind;
    REF.DESCRIPTION = name;
    REF.PERSONID = owner;
    REF.MAILADDRESS = owner ? "owner@example.com" : "";
    ASSERT_EQ(Identity.records() ? Identity.put() : Identity.add(), 0);
    OP_CLOSE(OpCloseCounted, FnIdentity);
  }
  void person(uint32_t n, uint32_t id) {
    Mem.Dirnamn = "F" + std::to_string(n);
    OP_CLOSE(OpOpenShared, FnPerson);
    Person.clear();
    PER.PERSONID = id;
    PER.PERSONSTRING = "PERSON " + std::to_string(id);
    ASSERT_EQ(Person.add(), 0);
    OP_CLOSE(OpCloseCounted, FnPerson);
  }
  void row(uint32_t id, const char* name, uint32_t dir, uint8_t kind, uint32_t owner = 0) {
    storetest::addForumsRow(id, name, dir, kind);
    if (owner) {
      // addForumsRow leaves the new row in the FOR buffer, so the owner can be set there and put
      // back.
      FOR.PERSONID = owner;
      ASSERT_EQ(Forums.put(), 0);
    }
  }
  // A file of another layout, holding a record, in place of file `number`.
  void foreignLayout(uint32_t n, int number) {
    Mem.Dirnamn = "F" + std::to_string(n);
    storetest::plantOtherLayout(number, 1);
  }

  void run(int32_t request) {
    vm::RebuildRun rebuild(request, [this](int line, const std::string& text) {
      status[line] = text;
    });
    while (rebuild.step() != vm::RebuildStepDone) {
      // The step is noted before it runs, so one that needs several calls is listed once for each.
      steps.push_back(rebuild.step());
      rebuild.runStep();
    }
  }
  std::vector<ForumsRecord> rows() {
    std::vector<ForumsRecord> out;
    // The key gives the rows in the order of their directory numbers, which the checks on
    // listed[0] and listed[1] rely on.
    rt::Cursor c(Forums, &FOR_DirKey);
    rt::Row r;
    while (c.next(r) == 0) out.push_back(vm::forumsRecordOf(r));
    return out;
  }
  const ForumsRecord* rowIn(uint32_t dir) {
    // The result points into listed, so it holds only until the next call of rowIn or the next
    // change of listed.
    listed = rows();
    for (const ForumsRecord& r : listed)
      if (r.DIRNUMBER == dir) return &r;
    return nullptr;
  }
  std::vector<std::string> logLines() {
    // Opened as binary so that no platform changes the two-character line ends searched for below.
    std::ifstream in(root + "/CFG/TestDB.Txt", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines;
    std::string text = all.str(), line;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find("\r\n", at);
      // A last line without an end is taken as well; at then passes the end of the text and the
      // loop stops.
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  bool logged(const std::string& line) {
    std::vector<std::string> lines = logLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    for (const auto& b : boxes.shown) out.push_back(b.caption);
    return out;
  }
  static std::string unrecognised(const std::string& name, const std::string& dir) {
    return "Database " + name + " in directory " + dir +
           " is not a recognizable current version Vellamor database.\r\n" +
           "The database definition will be removed from the database list but the database "
           "will be left as is.\r\nPlease check the log file testdb.txt in directory cfg for "
           "details.";
  }
  uint32_t counter() { return storetest::StoredControl(root).counter(); }
  // The mail database F1 (ID 250001), with a text and a header of each ID.
  void mailWithTexts(std::initializer_list<uint32_t> ids) {
    files("F1", kMailFiles);
    row(250001, "Mail", 1, KindMail);
    Mem.Dirnamn = "F1";
    OP_CLOSE(OpOpenShared, FnMsgText, FnMail);
    for (uint32_t id : ids) {
      MsgText.clear();
      TXT.MSGNUMBER = id;
      ASSERT_EQ(MsgText.add(), 0);
      Mail.clear();
      MAI.MAILID = id;
      ASSERT_EQ(Mail.add(), 0);
    }
    OP_CLOSE(OpCloseCounted, FnMsgText, FnMail);
  }

  std::map<int, std::string> status;
  std::vector<uint8_t> steps;
  std::vector<ForumsRecord> listed;
};

// Puts files in a directory and asks DetectDatabaseType what they make. Mail headers mean mail,
// and message headers with threads a forum, or a newsgroup when FnMsgString is there too; both
// sorts of header together are not recognised. With the persons file alone, one person counts as
// mail and two do not. Kind 0 stands for not recognised.
TEST_F(Rebuild, TheKindOfADirectoryIsToldByItsFiles) {
  struct Case {
    const char* what;
    std::initializer_list<int> files;
    int persons;
    uint8_t kind;
    const char* logLine;  // a line the log must hold
  } cases[] = {
      {"mail", {FnMail, FnPerson}, 0, KindMail, "OK .. testing mail header file "},
      {"forum", {FnMsgNmbr, FnThreads}, 0, KindForum, "OK .. testing Forum thread file "},
      {"newsgroup", {FnMsgNmbr, FnThreads, FnMsgString}, 0, KindNewsgroup,
       "OK .. testing newsgroup header file "},
      {"a mail database without mail", {FnPerson}, 1, KindMail,
       "OK .. testing single person file "},
      {"persons of no owner", {FnPerson}, 2, 0, "Faling test multi person file"},
      {"mail headers beside message headers", {FnMail, FnMsgNmbr}, 0, 0,
       "Error .. Database type not recognizable"},
      {"an identity record alone", {FnIdentity}, 0, 0, "Error .. Database type not recognizable"},
  };
  uint32_t n = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    files("F" + std::to_string(n), c.files);
    for (int p = 0; p < c.persons; ++p) person(n, 260000 + uint32_t(p));
    uint8_t kind;
    std::string physical = BuildFileName(c.files.begin()[0]);
    {
      // The inner block ends the log before logLines reads its file.
      vm::RebuildLog log;
      Mem.Dirnamn = "F" + std::to_string(n);
      kind = DetectDatabaseType(log);
    }
    EXPECT_EQ(kind, c.kind);
    std::vector<std::string> lines = logLines();
    bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind(c.logLine, 0) == 0;
    });
    EXPECT_TRUE(found) << c.logLine;
    // For such a directory the log tells which files exist. Of the two cases that get here, the
    // one with two files has mail headers, so IDX013.TPS exists; the identity record alone has
    // none.
    if (c.kind == 0 && c.persons == 0) {
      EXPECT_TRUE(std::find(lines.begin(), lines.end(),
                            ".. " + root + "/data/F" + std::to_string(n) +
                                "/IDX013.TPS " + (c.files.size() == 2 ? "exists" : "does not exist")) !=
                  lines.end());
    }
  }
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Rebuild, BrokenListedDatabasesLeaveTheListAndUnlistedOnesJoinIt) {
  // Listed: a forum whose directory holds nothing but its identity record,
  // and one whose section file has another layout.
  row(250001, "Old Forum", 1, KindForum);
  // An identity record says what a database was but is no proof that it is still there, so F1
  // counts as broken although the record names its row.
  files("F1", {FnIdentity});
  identity(1, KindForum, "Old Forum");
  row(250002, "Forum Two", 2, KindForum);
  files("F2", kForumFiles);
  foreignLayout(2, FnSections);
  // Taken while Mem.Dirnamn is still F2; the calls below move it.
  std::string sections = BuildFileName(FnSections);
  // Not listed: a mail database, a forum in a directory named in lower
  // case, and directories that are no database's.
  files("F12", kMailFiles);
  person(12, 250100);
  identity(12, KindMail, "Ann Mail", 250100);
  files("f7", kForumFiles);
  identity(7, KindForum, "Lower Forum");
  // None is F and a plain number from 1 up: a zero, a letter, a tail and a leading zero each rule
  // a directory out.
  for (const char* other : {"F0", "FX", "F7A", "F07"}) fs::create_directories(root + "/data/" + other);

  run(RequestRebuild);

  EXPECT_EQ(steps, (std::vector<uint8_t>{vm::RebuildStepList, vm::RebuildStepNextId}));
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(lastBox(), Box("Warning!", unrecognised("Forum Two", "F2")));
  EXPECT_EQ(boxes.shown[0].text, unrecognised("Old Forum", "F1"));
  listed = rows();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(uint32_t{listed[0].DIRNUMBER}, 7u);
  EXPECT_EQ(listed[0].DESCRIPTION.clip(), "Lower Forum");
  EXPECT_EQ(listed[0].TYPE, KindForum);
  EXPECT_EQ(uint32_t{listed[1].DIRNUMBER}, 12u);
  EXPECT_EQ(listed[1].DESCRIPTION.clip(), "Ann Mail");
  EXPECT_EQ(listed[1].TYPE, KindMail);
  EXPECT_EQ(uint32_t{listed[1].PERSONID}, 250100u);
  EXPECT_EQ(listed[1].MAILADDRESS.clip(), "owner@example.com");
  EXPECT_EQ(int32_t{listed[1].WORDLISTINDEXNEEDSUPDATE}, 1);
  EXPECT_NE(uint32_t{listed[0].ID}, uint32_t{listed[1].ID});
  EXPECT_GE(std::min(uint32_t{listed[0].ID}, uint32_t{listed[1].ID}), 250000u);

  EXPECT_TRUE(logged("Faling test Forum section file " + sections));
  EXPECT_TRUE(logged("Forum      F7 Lower Forum"));
  EXPECT_TRUE(logged("Mail       F12 Ann Mail"));
  EXPECT_TRUE(logged(" Databases not recorded in the IDX002.TPS file"));
  // The removed databases' files are left for the user.
  EXPECT_TRUE(rt::tableExists(sections));
  EXPECT_TRUE(fs::exists(root + "/data/F1"));
  EXPECT_EQ(status[3], "Attaching new database directories ... OK!");
  EXPECT_EQ(status[4], "Checking for highest existing ID ...OK!");
  // The new rows' own IDs count in the search for the highest, as does the person's 250100.
  EXPECT_EQ(counter(), std::max({uint32_t{listed[0].ID}, uint32_t{listed[1].ID}, 250100u}) + 1);
}

// The files decide the kind; the row and the identity record only compete for name and owner. When
// the kind changes, the record is believed if it is of the new kind, otherwise the name becomes
// Unknown:F and the directory number. A forum row whose name differs from the record's loses its
// name in the same way.
TEST_F(Rebuild, AListedRowIsSettledAgainstItsDirectoryAndItsIdentityRecord) {
  // For a mail row with another name than its record, the persons file decides. Row owner 250310
  // is there, so the row stays; 250320 is gone but the record's 250321 is there, so name and owner
  // come from the record; with neither there the name is lost and the row's 250330 stays.
  struct Case {
    const char* what;
    uint8_t rowKind;
    const char* rowName;
    uint32_t rowOwner;
    std::initializer_list<int> files;  // besides the identity record
    uint8_t refKind;                   // 0: no identity record
    const char* refName;
    int32_t refOwner;
    std::vector<uint32_t> persons;
    const char* name;  // the row afterwards
    uint8_t kind;
    uint32_t owner;
  } cases[] = {
      {"a forum turned mail, named by its identity", KindForum, "Was Forum A", 0,
       {FnMail, FnPerson}, KindMail, "Now Mail", 250300, {}, "Now Mail", KindMail, 250300},
      {"a forum turned mail without a mail identity", KindForum, "Was Forum B", 0,
       {FnMail, FnPerson}, KindForum, "Was Forum B", 0, {}, "Unknown:F", KindMail, 0},
      {"a forum whose identity tells another name", KindForum, "Listed", 0, kForumFiles,
       KindForum, "Stored", 0, {}, "Unknown:F", KindForum, 0},
      {"a mail owner still in the persons", KindMail, "Listed Mail A", 250310, {FnMail, FnPerson},
       KindMail, "Stored Mail", 250311, {250310, 250311}, "Listed Mail A", KindMail, 250310},
      {"a mail owner gone, the stored one there", KindMail, "Listed Mail B", 250320,
       {FnMail, FnPerson}, KindMail, "Stored Mail", 250321, {250321}, "Stored Mail", KindMail,
       250321},
      {"neither owner there", KindMail, "Listed Mail C", 250330, {FnMail, FnPerson}, KindMail,
       "Stored Mail", 250331, {}, "Unknown:F", KindMail, 250330},
      {"a forum whose identity says mail", KindForum, "Kept Forum", 0, kForumFiles, KindMail,
       "Kept Forum", 0, {}, "Kept Forum", KindForum, 0},
      {"a blank name", KindForum, "", 0, kForumFiles, 0, "", 0, {}, "Unknown:F", KindForum, 0},
  };
  // Row and directory numbers run from 31 on, one per case, so that a single run settles them all
  // without one touching another.
  uint32_t n = 30;
  for (const Case& c : cases) {
    ++n;
    row(250000 + n, c.rowName, n, c.rowKind, c.rowOwner);
    files("F" + std::to_string(n), c.files);
    if (c.refKind) identity(n, c.refKind, c.refName, c.refOwner);
    for (uint32_t p : c.persons) person(n, p);
  }
  run(RequestRebuild);
  n = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ForumsRecord* r = rowIn(++n);
    ASSERT_NE(r, nullptr);
    std::string name = c.name;
    if (name == "Unknown:F") name += std::to_string(n);
    EXPECT_EQ(r->DESCRIPTION.clip(), name);
    EXPECT_EQ(r->TYPE, c.kind);
    EXPECT_EQ(uint32_t{r->PERSONID}, c.owner);
    EXPECT_EQ(uint32_t{r->ID}, 250000 + n);
    // The identity record tells the row again.
    Mem.Dirnamn = "F" + std::to_string(n);
    // storedIdentity reads the record of the directory in Mem.Dirnamn into REF. The rebuild must
    // have written the settled row back there, also where no record was before; otherwise the next
    // run would find the two at odds.
    ASSERT_TRUE(vm::storedIdentity());
    EXPECT_EQ(REF.DESCRIPTION.clip(), name);
    EXPECT_EQ(REF.TYPE, c.kind);
  }
  // The text after << is only evaluated when the check fails, so shown[0] is there when it is
  // read.
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
}

// Here there is no row to weigh against the record. The record's owner is taken whenever there is
// a record, but its name only if it is not blank, is not in the list already and the record's kind
// agrees with the files.
TEST_F(Rebuild, AnUnlistedDirectoryIsNamedByItsIdentityRecordWhenItCan) {
  // Takes the name Alpha, so that alpha in F13 is refused: names are compared without regard to
  // case.
  row(250001, "Alpha", 1, KindMail);
  files("F1", kMailFiles);
  struct Case {
    uint32_t dir;
    std::initializer_list<int> files;
    uint8_t refKind;  // 0: no identity record
    const char* refName;
    int32_t refOwner;
    const char* name;
    uint8_t kind;
    uint32_t owner;
  } cases[] = {
      {12, {FnMail}, KindMail, "Ann Mail", 250100, "Ann Mail", KindMail, 250100},
      {13, {FnMail}, KindMail, "alpha", 250101, "Unknown:F13", KindMail, 250101},
      {14, {FnMail}, 0, "", 0, "Unknown:F14", KindMail, 0},
      {15, {FnMail}, KindMail, "", 250102, "Unknown:F15", KindMail, 250102},
      {16, {FnMsgNmbr, FnThreads}, KindMail, "Mail Said", 250103, "Unknown:F16", KindForum,
       250103},
  };
  for (const Case& c : cases) {
    files("F" + std::to_string(c.dir), c.files);
    if (c.refKind) identity(c.dir, c.refKind, c.refName, c.refOwner);
  }
  run(RequestRebuild);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    const ForumsRecord* r = rowIn(c.dir);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->DESCRIPTION.clip(), c.name);
    EXPECT_EQ(r->TYPE, c.kind);
    EXPECT_EQ(uint32_t{r->PERSONID}, c.owner);
  }
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Rebuild, AMissingDatabaseDirectoryCostsItsRowOrEndsTheProgram) {
  const std::string text = "Directory path " + root + "/data/F5 for database Gone does not exist! " +
                           "If you press OK this database definition will be removed. If you " +
                           "press Cancel Vellamor will be aborted.";
  row(250005, "Gone", 5, KindForum);
  files("F6", kForumFiles);
  row(250006, "Here", 6, KindForum);
  // Cancel comes first because it leaves the row in the list, and the round with OK needs it
  // there.
  for (int answer : {int(rt::ui::ButtonCancel), int(rt::ui::ButtonOk)}) {
    SCOPED_TRACE(answer);
    boxes.shown.clear();
    boxes.answers = {answer};
    // haltOf runs the check and returns the text the program would end with, or (no halt) when the
    // run came to its end.
    std::string halt = storetest::haltOf([&] { run(RequestNextId); });
    EXPECT_EQ(lastBox(), Box("Warning!", text));
    EXPECT_EQ(boxes.shown.back().buttons, rt::ui::ButtonOk | rt::ui::ButtonCancel);
    EXPECT_EQ(halt, answer == rt::ui::ButtonOk ? "(no halt)" : "Program aborted!");
    EXPECT_EQ(rowIn(5) != nullptr, answer != rt::ui::ButtonOk);
    EXPECT_NE(rowIn(6), nullptr);
    // After Cancel the program ends there, so the word-index directory can be expected only after
    // OK.
    if (answer == rt::ui::ButtonOk) {
      EXPECT_TRUE(fs::exists(root + "/words/F6")) << "the word-index directory of each database";
    }
  }
}

TEST_F(Rebuild, MissingTopDirectoriesEndTheRunBeforeTheIdCheck) {
  files("F1", kMailFiles);
  row(250001, "Mail", 1, KindMail);
  // Both are taken away at once to show that the first one missing does not keep the second from
  // being reported.
  fs::remove_all(root + "/TEMP");
  fs::remove_all(root + "/words");
  const uint32_t before = counter();
  run(RequestRebuild);
  // The run is done after the list step, so the counter and the row must be as before.
  EXPECT_EQ(steps, std::vector<uint8_t>{vm::RebuildStepList});
  EXPECT_EQ(captions(), (std::vector<std::string>{"Warning!", "Warning!"}));
  EXPECT_EQ(boxes.shown[0].text, "Lexiprobe index file directory path " + root +
                                     "/words does not exist!\r\nCheck the directory for "
                                     "Lexiprobe index files in Preferences.");
  EXPECT_EQ(boxes.shown[1].text, "The temporary file directory path " + root +
                                     "/TEMP does not exist!\r\nCheck the directory for temporary "
                                     "files in Preferences.");
  EXPECT_EQ(counter(), before);
  EXPECT_NE(rowIn(1), nullptr);
}

TEST_F(Rebuild, TheNextIdCheckReadsEveryIdOfEveryDatabase) {
  // Starts well above every ID stored below, so the check has to lower the counter and not just
  // raise it.
  storetest::StoredControl(root).write(CtlConfig1, std::string(200, '\0').data(), 900000);
  // A mail database with texts, and a forum without any: its threads and
  // topics hold IDs all the same.
  mailWithTexts({250500u, 250900u});
  files("F2", kForumFiles);
  row(250002, "Forum", 2, KindForum);
  Mem.Dirnamn = "F2";
  OP_CLOSE(OpOpenShared, FnThreads, FnCodes);
  Threads.clear();
  THR.THREADNUMBER = 300400;
  ASSERT_EQ(Threads.add(), 0);
  Codes.clear();
  COD.TYPE = 2;
  COD.INDEX = "Topic";
  COD.ID = 300500;
  ASSERT_EQ(Codes.add(), 0);
  OP_CLOSE(OpCloseCounted, FnThreads, FnCodes);

  run(RequestNextId);
  // The highest is the topic's 300500, above the thread's 300400 and the mail's 250900, so the
  // counter becomes 300501.
  EXPECT_EQ(counter(), 300501u) << "one above the highest, also when it stood higher";
  EXPECT_EQ(uint32_t{rowIn(1)->MSGCOUNT}, 2u);
  // Opening a record file creates it, so the check must not try the mail header file in a forum's
  // directory.
  EXPECT_FALSE(rt::tableExists(root + "/data/F2/IDX013.TPS")) << "no file of another kind made";

  OP_CLOSE(OpOpenShared, FnBatches);
  Batches.clear();
  BAT.ID = 400000;
  ASSERT_EQ(Batches.add(), 0);
  OP_CLOSE(OpCloseCounted, FnBatches);
  run(RequestNextId);
  EXPECT_EQ(counter(), 400001u);
  EXPECT_TRUE(logged(" Databases recorded in the IDX002.TPS file"));
  EXPECT_TRUE(boxes.shown.empty());
}

// The count of a database's messages runs on a thread of its own: the
// check returns while it runs and goes on at a later call; a run stopped
// meanwhile leaves the counter and the count as they were and the texts
// closed.
TEST_F(Rebuild, TheNextIdCheckWaitsForTheCountOfMessagesOverItsCalls) {
  storetest::StoredControl(root).write(CtlConfig1, std::string(200, '\0').data(), 100);
  mailWithTexts({250500u, 250900u, 251000u});
  // Must exist before the run starts, since it keeps the counting thread from getting on until
  // letGo.
  heldwork::HeldWork held;
  {
    vm::RebuildRun stopped(RequestNextId, nullptr);
    stopped.runStep();
    // The first call did the list; this one starts the count and returns before it is finished.
    stopped.runStep();
    ASSERT_EQ(stopped.step(), vm::RebuildStepNextId);
    // Let go before the stop, so the count may well be finished by then; its result must be
    // dropped all the same.
    held.letGo();
    stopped.stop();
  }
  EXPECT_EQ(counter(), 100u);
  EXPECT_EQ(uint32_t{rowIn(1)->MSGCOUNT}, 0u);
  EXPECT_FALSE(MsgText.isOpen());

  held.holdAgain();
  vm::RebuildRun rebuild(RequestNextId, nullptr);
  rebuild.runStep();
  // Each call must come back while the count is held, and must leave the step where it is.
  for (int call = 0; call < 3; ++call) {
    rebuild.runStep();
    ASSERT_EQ(rebuild.step(), vm::RebuildStepNextId) << "the count is held";
  }
  EXPECT_EQ(counter(), 100u);
  held.letGo();
  // A limit of ten seconds turns a count that never ends into a failed check in place of a test
  // that hangs.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (rebuild.step() != vm::RebuildStepDone && std::chrono::steady_clock::now() < until) rebuild.runStep();
  ASSERT_EQ(rebuild.step(), vm::RebuildStepDone);
  EXPECT_EQ(counter(), 251001u);
  EXPECT_EQ(uint32_t{rowIn(1)->MSGCOUNT}, 3u);
  EXPECT_FALSE(MsgText.isOpen());
}

}  // namespace

/*
 * Tests the registry of import targets, which decides the database each converted message goes to.
 * The calls follow the order of an import: load the list of databases into a queue, look up a name
 * for each message, drop the databases no message named, then select each remaining one for
 * storing. A lookup for a new name only reserves an id and a directory in the queue; the row, the
 * directory and the identity record are made at selection. The tests share the queue with the
 * Forums and Identity files and the Mem globals, so they check both the return values and what is
 * left in those.
 */
#include "vmfil32/import/targets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/import/import_fixture.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/tasks/cleanup.h"

namespace {

using vm::import::Target;
using vm::import::Targets;
namespace fs = std::filesystem;

class ImportTargets : public importtest::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    loadSettings();
    // Directory number 1 has to be free: one test expects the first new database to get it,
    // another that a failed selection leaves no F1 behind. Removing a path that does not exist is
    // not an error here.
    fs::remove(root + "/data/F1");
  }
  void TearDown() override {
    TargetReg(TargetEmpty, queue);
    ImportTest::TearDown();
  }
  // Adds one database to the stored list, not to the queue, so a row is seen only by a later
  // TargetLoad. A failed assertion here ends this helper but not the test that called it.
  void row(uint32_t id, const char* name, uint32_t dirNumber, uint8_t kind, uint8_t noImport = 0) {
    Forums.clear();
    FOR.ID = id;
    FOR.DESCRIPTION = name;
    FOR.DIRNUMBER = dirNumber;
    FOR.TYPE = kind;
    FOR.NOIMPORT = noImport;
    ASSERT_EQ(Forums.add(), 0);
  }
  // Mode 5 as a reader calls it.
  struct Found {
    uint8_t result;
    uint32_t id;
    uint8_t kind, active;
  };
  Found find(const std::string& name, uint8_t kind) {
    // The id and active start at 99 so that a value the call leaves unwritten shows up; a blank
    // name, for instance, must bring both back as 0. The kind goes in as the one the message asks
    // for and comes back as the one the database has.
    Found f{0, 99, kind, 99};
    f.result = TargetReg(TargetFind, queue, name, f.id, f.kind, f.active);
    return f;
  }
  // The id, kind and active passed here are only placeholders. What a selection did is read from
  // Mem, the Forums file and the data directory.
  uint8_t select(const std::string& name) {
    uint32_t id = 0;
    uint8_t kind = 0, active = 0;
    return TargetReg(TargetSelect, queue, name, id, kind, active);
  }
  // Fetches by id through the key and copies the shared record buffer, so later file calls cannot
  // change what the test holds.
  bool listed(uint32_t id, ForumsRecord& out) {
    Forums.clear();
    FOR.ID = id;
    if (Forums.get(FOR_ForumKey) != 0) return false;
    out = FOR;
    return true;
  }
  // The identity record of data directory F<n>, when there is one.
  bool identity(uint32_t n, IdentityRecord& out) {
    Identity.setName(root + "/data/F" + std::to_string(n) + "/IDX022.DAT");
    if (Identity.open() != 0) return false;
    bool read = Identity.set() == 0 && Identity.next() == 0;
    out = REF;
    Identity.close();
    return read;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Target& t : queue) out.push_back(t.DESCRIPTION.clip());
    return out;
  }
  Targets queue;
};

TEST_F(ImportTargets, TheQueueHoldsTheDatabaseListByUpperCaseName) {
  row(300001, "mail box", 4, KindMail);
  row(300002, "Forum B", 9, KindForum, 1);
  row(300003, "alpha news", 2, KindNewsgroup);
  ASSERT_EQ(TargetReg(TargetLoad, queue), 1);
  // A plain byte comparison would put "Forum B" first, since 'F' sorts before 'a'; the order comes
  // from the upper-case name while the spelling is kept.
  EXPECT_EQ(names(), (std::vector<std::string>{"alpha news", "Forum B", "mail box"}));
  EXPECT_EQ(queue[1].DESCUPR.clip(), "FORUM B");
  EXPECT_EQ(queue[1].ALLOWIMPORT, 0);
  EXPECT_EQ(queue[0].ALLOWIMPORT, 1);
  EXPECT_EQ(queue[0].FORUMTYPE, KindNewsgroup);
  EXPECT_EQ(queue[2].DIRNUMBER, 4u);
  for (const Target& t : queue) EXPECT_EQ(t.NEWITEM, 0);

  // Names are looked up in upper case; an existing database keeps its kind.
  Found f = find("ALPHA NEWS", KindForum);
  EXPECT_EQ(f.result, 1);
  EXPECT_EQ(f.id, 300003u);
  EXPECT_EQ(f.kind, KindNewsgroup);
  EXPECT_EQ(f.active, 1);
  f = find("forum b", KindForum);
  EXPECT_EQ(f.id, 300002u);
  EXPECT_EQ(f.active, 0);  // takes no imports, and is never touched
  EXPECT_EQ(TargetReg(TargetKnown, queue, "MAIL BOX", f.id, f.kind, f.active), 1);
  EXPECT_EQ(TargetReg(TargetKnown, queue, "Unknown", f.id, f.kind, f.active), 0);

  // Only "alpha news" remains: a TargetKnown query does not mark "MAIL BOX" as used, and neither
  // does finding a database that takes no imports.
  EXPECT_EQ(TargetReg(TargetKeepUsed, queue), 1);
  EXPECT_EQ(names(), std::vector<std::string>{"alpha news"});
}

TEST_F(ImportTargets, NewNamesBecomeNewForumsOrNewsgroupsWithTheNextFreeDirectories) {
  row(300001, "Old", 7, KindForum);
  row(300002, "Mail", 3, KindMail);
  fs::create_directories(root + "/data/F9");  // left behind by something else
  ASSERT_EQ(TargetReg(TargetLoad, queue), 1);
  // Numbers continue above the highest listed directory, 7, and do not fill the gaps below it: 8
  // is free, 9 exists on disk and is passed over for 10, then comes 11.
  struct Case {
    std::string name;
    uint8_t wanted, kind;
    uint32_t dir;
  } cases[] = {
      {"New Forum", KindForum, KindForum, 8},
      {"comp.lang.c", KindNewsgroup, KindNewsgroup, 10},  // F9 is not free
      {"Asked As Mail", KindMail, KindForum, 11},         // the import creates no mail database
  };
  std::vector<uint32_t> ids;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Found f = find(c.name, c.wanted);
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.active, 1);
    ids.push_back(f.id);
    // Searched by id because each new name is sorted into the queue, so positions shift between
    // the cases.
    auto it =
        std::find_if(queue.begin(), queue.end(), [&](const Target& t) { return t.ID == f.id; });
    ASSERT_NE(it, queue.end());
    EXPECT_EQ(it->DIRNUMBER, c.dir);
    EXPECT_EQ(it->NEWITEM, 1);
  }
  EXPECT_EQ(ids, (std::vector<uint32_t>{250000, 250001, 250002}));
  // The same name again, in another case, is the same database, spelt as first given.
  Found again = find("NEW FORUM", KindForum);
  EXPECT_EQ(again.id, 250000u);
  EXPECT_EQ(queue.size(), 5u);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"Asked As Mail", "comp.lang.c", "Mail", "New Forum", "Old"}));
  // A message without a name names no database.
  Found blank = find("   ", KindForum);
  EXPECT_EQ(blank.result, 0);
  EXPECT_EQ(blank.id, 0u);
  EXPECT_EQ(blank.active, 0);
  EXPECT_EQ(queue.size(), 5u);
}

TEST_F(ImportTargets, OnlyTouchedDatabasesStayAndAreNotedForAScheduledRun) {
  row(300001, "A", 1, KindForum);
  row(300002, "B", 2, KindForum);
  row(300003, "C", 3, KindForum);
  for (uint8_t task : {TaskIdle, TaskRunning}) {
    SCOPED_TRACE(int(task));
    Mem.DoTask = task;
    CleanUp(CleanUpOpBegin);  // a run begins with nothing noted
    ASSERT_EQ(TargetReg(TargetLoad, queue), 1);  // the touched list starts empty again
    // "c" is looked up before "A", and "A" twice, yet the noted ids are expected in ascending
    // order with no duplicate.
    find("c", KindForum);
    find("A", KindForum);
    find("a", KindForum);
    EXPECT_EQ(TargetReg(TargetKeepUsed, queue), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
    const std::vector<uint32_t> expected =
        task == TaskIdle ? std::vector<uint32_t>{} : std::vector<uint32_t>{300001, 300003};
    EXPECT_EQ(vm::tasks::notedDatabases(), expected);
  }
  // With no lookup after the load nothing counts as used, so the result is 0 and the queue ends up
  // empty.
  ASSERT_EQ(TargetReg(TargetLoad, queue), 1);
  EXPECT_EQ(TargetReg(TargetKeepUsed, queue), 0);
  EXPECT_TRUE(queue.empty());
}

TEST_F(ImportTargets, DatabaseCreationOnlyCreatesEachNamedDatabaseWithItsOwnId) {
  ImportFilter = FilterCreateOnly;
  ASSERT_EQ(TargetReg(TargetLoad, queue), 1);
  Found forum = find("Tech Forum", KindForum);
  Found news = find("alt.test", KindNewsgroup);
  ASSERT_NE(forum.id, news.id);
  ASSERT_EQ(TargetReg(TargetKeepUsed, queue), 1);
  struct Case {
    std::string name;
    Found found;
    uint32_t dir;
  } cases[] = {{"alt.test", news, 2}, {"Tech Forum", forum, 1}};
  // Selected in the opposite order to the lookups. "Tech Forum" still gets directory 1 and
  // "alt.test" 2, because the numbers were given at lookup.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(select(c.name), 1);
    ForumsRecord f;
    ASSERT_TRUE(listed(c.found.id, f));
    EXPECT_EQ(f.DESCRIPTION.clip(), c.name);
    EXPECT_EQ(uint32_t(f.DIRNUMBER), c.dir);
    EXPECT_EQ(f.TYPE, c.found.kind);
    EXPECT_EQ(int32_t(f.CREATED), rt::today());
    EXPECT_EQ(int32_t(f.WORDLISTINDEXNEEDSUPDATE), 1);
    EXPECT_EQ(f.INDEXTYPE, 0);
    IdentityRecord ref;
    ASSERT_TRUE(identity(c.dir, ref));
    EXPECT_EQ(ref.TYPE, c.found.kind);
    EXPECT_EQ(ref.DESCRIPTION.clip(), c.name);
    // The new database is the active one.
    EXPECT_EQ(Mem.ForumNumber, c.found.id);
    EXPECT_EQ(Mem.ForumType, c.found.kind);
    EXPECT_EQ(Mem.Description.clip(), c.name);
    EXPECT_EQ(Mem.Dirnamn.clip(), "F" + std::to_string(c.dir));
    EXPECT_EQ(ProgressTarget.clip(), c.name);
  }
  EXPECT_EQ(Forums.records(), 2);
  // Selected again, a created database is not added a second time.
  EXPECT_EQ(select("TECH FORUM"), 1);
  EXPECT_EQ(Forums.records(), 2);
  // An unknown name is refused without a message box, as the next check confirms.
  EXPECT_EQ(select("Not In The Queue"), 0);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ImportTargets, EveryNewRowOrNewDirectoryGetsItsIdentityRecord) {
  row(300001, "Listed", 5, KindForum);
  row(300002, "Listed With Directory", 6, KindForum);
  fs::create_directories(root + "/data/F6");
  ASSERT_EQ(TargetReg(TargetLoad, queue), 1);
  Found created = find("Created", KindForum);
  // "Created" sorts before both listed names; this is checked before the directory number is taken
  // from the first entry.
  ASSERT_EQ(queue[0].DESCRIPTION.clip(), "Created");
  const uint32_t createdDir = queue[0].DIRNUMBER;
  // Its directory appears between the conversion and the storing pass.
  fs::create_directories(root + "/data/F" + std::to_string(createdDir));
  struct Case {
    std::string name;
    uint32_t dir;
    bool identityWritten;
  } cases[] = {
      {"Created", createdDir, true},        // a new row in a directory that existed
      {"Listed", 5, true},                  // a listed database whose directory was missing
      {"Listed With Directory", 6, false},  // nothing new: nothing written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(select(c.name), 1);
    EXPECT_TRUE(fs::is_directory(root + "/data/F" + std::to_string(c.dir)));
    IdentityRecord ref;
    // F6 was made empty, so a false result for it shows that selecting the database wrote no
    // identity file.
    EXPECT_EQ(identity(c.dir, ref), c.identityWritten);
    if (c.identityWritten) {
      EXPECT_EQ(ref.DESCRIPTION.clip(), c.name);
    }
    EXPECT_EQ(Mem.Dirnamn.clip(), "F" + std::to_string(c.dir));
  }
  EXPECT_NE(created.id, 0u);
}

TEST_F(ImportTargets, ATargetThatCannotBeCreatedOrIsGoneIsNotSelected) {
  row(300001, "Going", 1, KindForum);
  ASSERT_EQ(TargetReg(TargetLoad, queue), 1);
  find("Going", KindForum);
  find("Clashing", KindForum);  // directory 2
  // Meanwhile another user adds a database in directory 2 and removes "Going".
  row(300002, "Other User's", 2, KindForum);
  Forums.clear();
  FOR.ID = 300001;
  ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
  ASSERT_EQ(Forums.erase(), 0);
  // A marker value, to show that neither failed selection switches the active database.
  Mem.ForumNumber = 42;

  // The ids differ; it is directory 2, reserved in the queue but since taken in the stored list,
  // that makes the add fail as a duplicate key.
  EXPECT_EQ(select("Clashing"), 0);
  EXPECT_EQ(lastBox(), storetest::Box(root + "/CFG/IDX002.TPS",
                                      "Record add error!\r\nA record with identical key already "
                                      "exists!"));
  EXPECT_FALSE(fs::exists(root + "/data/F2"));
  EXPECT_EQ(select("Going"), 0);
  EXPECT_EQ(lastBox(), storetest::Box("Import Target Error!",
                                      "The database Going has been removed from the database "
                                      "list.\r\nThe import will not proceed!"));
  EXPECT_FALSE(fs::exists(root + "/data/F1"));
  EXPECT_EQ(Mem.ForumNumber, 42u);  // the active database is as it was
}

TEST_F(ImportTargets, WasImportedLooksTheMessageUpInSaveFile) {
  OP_CLOSE(OpOpenShared, FnSaveFile);
  SaveFile.clear();
  IMP.FORUMNUMBER = 300001;
  IMP.MSGNUMBER = 17;
  ASSERT_EQ(SaveFile.add(), 0);
  // The two misses each change one half of the pair, so both the database and the message number
  // must match.
  EXPECT_TRUE(WasImported(300001, 17));
  EXPECT_FALSE(WasImported(300001, 18));
  EXPECT_FALSE(WasImported(300002, 17));
}

}  // namespace

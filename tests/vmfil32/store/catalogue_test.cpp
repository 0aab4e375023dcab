/*
 * Checks how databases are looked up, numbered, added and removed, using real stores and
 * directories below the fixture's root. The tests work through shared record buffers such as FOR,
 * REF and BAT, so a record needed later is copied out first. Mem.Dirnamn selects the database
 * whose files an open reaches and has to be set before OP_CLOSE opens them. Lookups also refresh
 * NextDirNumber, from which the add functions take their directory, so one must run before the
 * first add. The removal tests build two databases with import procedures and compare whole lists,
 * so that an unwanted change shows as clearly as a missing one.
 */
#include "vmfil32/store/catalogue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/records/store.h"
#include "runtime/records/transaction.h"
#include "runtime/text/datetime.h"
#include "runtime/text/str.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/store/wordindex_files.h"

namespace {

using storetest::Box;
namespace fs = std::filesystem;

class Catalogue : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    OP_CLOSE(OpOpenShared, FnForums, FnControl);
    // The arguments are noted before they are changed, since they are references and the tests
    // want to see what the list was opened with. Without `choice` it counts as closed and changes
    // nothing.
    vm::setDatabaseList([this](uint8_t kindOnly, uint32_t& id, std::string& name, uint8_t& kind,
                               const std::string& typed) {
      listed.push_back({kindOnly, id, name, kind, typed});
      if (!choice) return uint8_t(0);
      id = 77;
      name = "Chosen";
      kind = KindNewsgroup;
      return uint8_t(1);
    });
  }
  void TearDown() override {
    // The hook holds `this`, so it must be gone before the test object is.
    vm::setDatabaseList(nullptr);
    StoreTest::TearDown();
  }

  void row(uint32_t id, const char* name, uint32_t dir, uint8_t kind) {
    storetest::addForumsRow(id, name, dir, kind);
  }
  // A blank name makes ForumLup leave its arguments alone and open no list. What remains is its
  // side effect, a freshly worked out NextDirNumber.
  uint32_t nextDir() {
    uint32_t id = 0;
    uint8_t kind = 0;
    std::string name;
    ForumLup(id, name, 0, 0, kind);
    return NextDirNumber;
  }
  std::string data(const std::string& dir) const { return root + "/data/" + dir; }

  // What the selection list was shown with.
  struct Shown {
    uint8_t kindOnly;
    uint32_t id;
    std::string name;
    uint8_t kind;
    std::string typed;  // what a database added from the list is named first
  };
  std::vector<Shown> listed;
  bool choice = false;
};

TEST_F(Catalogue, NextDirNumberFollowsTheNewestRowAndStepsPastTakenNumbers) {
  // F1 is removed first so that the count can start at 1 with nothing in the way.
  fs::remove(data("F1"));
  EXPECT_EQ(nextDir(), 1u);
  fs::create_directories(data("f1"));  // directory names are matched without case
  EXPECT_EQ(nextDir(), 2u);
  // The newest row is the one with the highest ID. That is 20 with directory 3, so the search
  // starts at 4, although 7 is in use elsewhere.
  row(10, "Old", 7, KindForum);
  row(20, "New", 3, KindForum);
  EXPECT_EQ(nextDir(), 4u);  // the newest row's number, not the highest
  fs::create_directories(data("F4"));
  EXPECT_EQ(nextDir(), 5u);
  fs::create_directories(root + "/words/F5");  // a word index left behind
  EXPECT_EQ(nextDir(), 6u);
  // ID 5 does not make this the newest row, so the search still starts at 4. It passes the
  // directory F4, the word index F5, and then 6 and 7, which are taken by rows although neither
  // has a directory here.
  row(5, "Oldest", 6, KindMail);
  EXPECT_EQ(nextDir(), 8u);  // and 7 is Old's
}

TEST_F(Catalogue, ForumLupDecidesByTheStartOfANameOrOpensTheList) {
  row(1, "Alpha", 1, KindForum);
  row(2, "Alphabet", 2, KindForum);
  row(3, "Beta", 3, KindForum);
  row(4, "Mailbox", 4, KindMail);
  // `kindOnly` 1 limits the search to `kind`. A name decides alone only if a single database
  // starts with it: "be" gives Beta at once, while "alpha" opens the list because Alphabet fits
  // too. Without a match the list opens on the nearest name before it, so "gamma" stands on Beta.
  struct Case {
    std::string typed;
    uint8_t kindOnly, kind, alwaysList;
    bool list;          // the selection list opened
    std::string shown;  // the name the fields hold (when the list opened: meanwhile)
    uint32_t id;
    uint8_t kindAfter;
  } cases[] = {
      {"alp", 0, 0, 0, true, "Alpha", 1, KindForum},    // ambiguous
      {"alpha", 0, 0, 0, true, "Alpha", 1, KindForum},  // Alphabet starts with it too
      {"be", 0, 0, 0, false, "Beta", 3, KindForum},
      {"BETA", 0, 0, 1, true, "Beta", 3, KindForum},
      {"gamma", 0, 0, 0, true, "Beta", 3, KindForum},  // the name before it
      {"aa", 0, 0, 0, true, "", 0, 0},                 // nothing before it
      {"mail", 1, KindMail, 0, false, "Mailbox", 4, KindMail},
      {"alpha", 1, KindMail, 0, true, "", 0, KindMail},  // forums do not count
      {"b", 1, KindMail, 0, true, "", 0, KindMail},
      {"zulu", 1, KindForum, 0, true, "Beta", 3, KindForum},
      {"", 0, 0, 0, false, "", 99, 9},  // a blank name leaves the fields alone
      {"  ", 0, 0, 1, true, "  ", 99, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.typed + "\" " + std::to_string(c.kindOnly));
    listed.clear();
    std::string name = c.typed;
    // 99 and 9 are values that no row has, so a case that expects them shows that the fields were
    // left untouched.
    uint32_t id = 99;
    uint8_t kind = c.kindOnly == 1 ? c.kind : 9;
    uint8_t result = ForumLup(id, name, c.kindOnly, c.alwaysList, kind);
    if (c.list) {
      ASSERT_EQ(listed.size(), 1u);
      EXPECT_EQ(result, 0);  // closed without a choice
      EXPECT_EQ(listed[0].kindOnly, c.kindOnly);
      // These are the fields as they stood when the list opened, that is the entry it starts on,
      // not a result.
      EXPECT_EQ(listed[0].name, c.shown);
      EXPECT_EQ(listed[0].id, c.id);
      EXPECT_EQ(listed[0].kind, c.kindAfter);
      EXPECT_EQ(listed[0].typed, rt::clip(c.typed)) << "the typed text, for a new database";
    } else {
      EXPECT_TRUE(listed.empty());
      EXPECT_EQ(result, 1);
      EXPECT_EQ(name, c.shown);
      EXPECT_EQ(id, c.id);
      EXPECT_EQ(kind, c.kindAfter);
    }
  }

  // With a choice made, the list's answer replaces all three fields, even though "alp" had already
  // put Alpha there.
  choice = true;
  std::string name = "alp";
  uint32_t id = 0;
  uint8_t kind = 0;
  EXPECT_EQ(ForumLup(id, name, 0, 0, kind), 1);
  EXPECT_EQ(name, "Chosen");
  EXPECT_EQ(id, 77u);
  EXPECT_EQ(kind, KindNewsgroup);
  // Lookups open the file for themselves; a higher count would mean that one of them did not close
  // it again.
  EXPECT_EQ(vm::fileOpenCount(FnForums), 1);  // the fixture's open only
}

TEST_F(Catalogue, TheIdentityRecordRepeatsTheRowAndIsWrittenOnlyWhenItDiffers) {
  // The row is only filled in, not added: UpdREF copies from the FOR buffer and does not need it
  // in the list.
  Forums.clear();
  FOR.TYPE = KindMail;
  FOR.DESCRIPTION = "Anna Berg";
  FOR.PERSONID = 250007;
  FOR.MAILADDRESS = "anna@example.org";
  FOR.ALTADDRESS[0] = "a1@example.org";
  FOR.ALTADDRESS[1] = "a2@example.org";
  FOR.ALTADDRESS[3] = "a4@example.org";  // after a blank one: not copied
  ASSERT_EQ(UpdREF(UpdRelease), 1);
  OP_CLOSE(OpOpenShared, FnIdentity);
  ASSERT_EQ(Identity.records(), 1);
  Identity.set();
  ASSERT_EQ(Identity.next(), 0);
  EXPECT_EQ(REF.TYPE, KindMail);
  EXPECT_EQ(REF.DESCRIPTION.clip(), "Anna Berg");
  EXPECT_EQ(int32_t(REF.PERSONID), 250007);
  EXPECT_EQ(REF.MAILADDRESS.clip(), "anna@example.org");
  EXPECT_EQ(REF.ALTADDRESS[1].clip(), "a2@example.org");
  EXPECT_TRUE(REF.ALTADDRESS[2].blank());
  EXPECT_TRUE(REF.ALTADDRESS[3].blank());

  // The generation moves with every write to the store, so an equal value proves that the second
  // call, with an unchanged row, wrote nothing.
  auto generation = rt::writeGeneration();
  ASSERT_EQ(UpdREF(UpdRelease), 1);
  EXPECT_EQ(rt::writeGeneration(), generation);  // nothing to write

  // A forum database has no owner in its identity record.
  FOR.TYPE = KindForum;
  FOR.DESCRIPTION = "Forum";
  ASSERT_EQ(UpdREF(UpdRelease), 1);
  // Still one record: the identity is changed in place. FOR keeps Anna's person and addresses, and
  // the blank fields below show that they are dropped because of the kind.
  EXPECT_EQ(Identity.records(), 1);
  Identity.set();
  ASSERT_EQ(Identity.next(), 0);
  EXPECT_EQ(REF.DESCRIPTION.clip(), "Forum");
  EXPECT_EQ(int32_t(REF.PERSONID), 0);
  EXPECT_TRUE(REF.MAILADDRESS.blank());
  EXPECT_TRUE(REF.ALTADDRESS[0].blank());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Catalogue, AddedDatabasesTakeFreshDirectoriesPastLeftovers) {
  // F2 and the word index F4 are left over from databases that have no row. Reusing either number
  // would mix a new database with old files, so Alpha has to get 3 and the mail database 5.
  fs::create_directories(data("F2"));
  std::ofstream(data("F2") + "/old.txt") << "another database's leftovers";
  fs::create_directories(root + "/words/F4");
  EXPECT_EQ(nextDir(), 3u);  // F1 and F2 exist

  Forums.clear();
  FOR.DESCRIPTION = "Alpha";
  ASSERT_EQ(vm::addForumDatabase(), 1);
  uint32_t alpha = FOR.ID;
  EXPECT_EQ(uint32_t(FOR.DIRNUMBER), 3u);
  EXPECT_EQ(FOR.TYPE, KindForum);
  EXPECT_EQ(int32_t(FOR.CREATED), rt::today());
  EXPECT_EQ(int32_t(FOR.WORDLISTINDEXNEEDSUPDATE), 1);
  EXPECT_EQ(Mem.Dirnamn.clip(), "F3");
  // The number simply moves on by one here; that F4 is taken by a word index is found out only at
  // the next add.
  EXPECT_EQ(NextDirNumber, 4u);

  Forums.clear();
  FOR.DESCRIPTION = "Anna Berg";
  FOR.MAILADDRESS = "anna@example.org";
  FOR.ALTADDRESS[0] = "berg@example.org";
  // addMailDatabase counts on in the variable it is given, so a copy is used and checked: 4 goes
  // in, F5 is taken and 6 comes back.
  uint32_t next = NextDirNumber;
  ASSERT_EQ(vm::addMailDatabase(next), 1);
  EXPECT_EQ(uint32_t(FOR.DIRNUMBER), 5u);  // F4 holds a word index
  EXPECT_EQ(next, 6u);
  EXPECT_EQ(Mem.Dirnamn.clip(), "F5");
  // Adding a mail database also creates its owner. The ID is kept because FOR is overwritten
  // before the person is looked up.
  uint32_t owner = FOR.PERSONID;
  EXPECT_NE(uint32_t(FOR.ID), alpha);
  EXPECT_TRUE(boxes.shown.empty());

  // Each directory holds its own database and describes it.
  struct Expected {
    std::string dir, name;
    uint8_t kind;
    int32_t person;
  } expected[] = {{"F3", "Alpha", KindForum, 0}, {"F5", "Anna Berg", KindMail, int32_t(owner)}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.dir);
    // The identity file exists once per database, so the directory is switched before each open
    // and the file closed before the next switch.
    Mem.Dirnamn = e.dir;
    OP_CLOSE(OpOpenShared, FnIdentity);
    Identity.set();
    ASSERT_EQ(Identity.next(), 0);
    EXPECT_EQ(REF.DESCRIPTION.clip(), e.name);
    EXPECT_EQ(REF.TYPE, e.kind);
    EXPECT_EQ(int32_t(REF.PERSONID), e.person);
    OP_CLOSE(OpCloseCounted, FnIdentity);
  }
  // The loop left Mem.Dirnamn on F5, the mail database, where the owner is expected.
  OP_CLOSE(OpOpenShared, FnPerson);  // F5
  Person.clear();
  PER.PERSONID = owner;
  ASSERT_EQ(Person.get(PER_PersonKey), 0);
  // The search text is the name and the main address in capitals; the alternative address is not
  // part of it.
  EXPECT_EQ(PER.PERSONSTRING.clip(), "ANNA BERG ANNA@EXAMPLE.ORG");
  OP_CLOSE(OpCloseCounted, FnPerson);
  EXPECT_EQ(fs::directory_iterator(data("F2"))->path().filename(), "old.txt");
  EXPECT_EQ(Forums.records(), 2);
}

TEST_F(Catalogue, AFailedAddLeavesNoRowAndNoOwner) {
  const Box duplicate{Forums.name(),
                      "Record add error!\r\nA record with identical key already exists!"};
  row(1, "Alpha", 1, KindForum);
  EXPECT_EQ(nextDir(), 2u);

  Forums.clear();
  // Differs from the existing "Alpha" in case only, which the name key treats as equal. The
  // refusal comes before a directory is made, so F2 stays free and the next number is still 2.
  FOR.DESCRIPTION = "ALPHA";  // names differ by more than case
  EXPECT_EQ(vm::addForumDatabase(), 0);
  EXPECT_EQ(lastBox(), duplicate);
  EXPECT_FALSE(fs::exists(data("F2")));
  EXPECT_EQ(NextDirNumber, 2u);

  boxes.shown.clear();
  // The mail add has to switch to the new directory to write the owner there. F1 is set beforehand
  // to show that the old selection comes back after the failure.
  Mem.Dirnamn = "F1";
  Forums.clear();
  FOR.DESCRIPTION = "alpha";
  FOR.MAILADDRESS = "alpha@example.org";
  uint32_t next = 2;
  EXPECT_EQ(vm::addMailDatabase(next), 0);
  // Owner and row are written in one transaction, which is why the message has a further line here
  // and not for the forum above.
  EXPECT_EQ(lastBox(),
            Box(duplicate.first, duplicate.second + "\r\nThe last transaction is rolled back."));
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(Mem.Dirnamn.clip(), "F1");
  EXPECT_EQ(Forums.records(), 1);
  Mem.Dirnamn = "F2";  // the directory and its empty files stay
  OP_CLOSE(OpOpenShared, FnPerson);
  // The owner went in before the row was refused, and the rollback has taken it out again.
  EXPECT_EQ(Person.records(), 0);
  OP_CLOSE(OpCloseCounted, FnPerson);

  boxes.shown.clear();
  Forums.clear();
  // A mail database without an address and a forum without a name are refused by the result alone,
  // without a box.
  FOR.DESCRIPTION = "Blank address";
  EXPECT_EQ(vm::addMailDatabase(next), 0);
  Forums.clear();
  EXPECT_EQ(vm::addForumDatabase(), 0);  // a blank name
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(Forums.records(), 1);
}

// Two databases with files and import procedures that refer to them.
class DeleteDatabaseTest : public Catalogue {
 protected:
  void SetUp() override {
    Catalogue::SetUp();
    OP_CLOSE(OpOpenShared, FnFileList, FnBatches, FnTaskImports);
    // Needed for its side effect too: it sets NextDirNumber to 2, which the add below uses, so
    // that Alpha gets F2 and Bob F3.
    ASSERT_EQ(nextDir(), 2u);
    Forums.clear();
    FOR.DESCRIPTION = "Alpha";
    ASSERT_EQ(vm::addForumDatabase(), 1);  // F2
    // FOR is cleared for the next database, so both rows are copied; the tests need their IDs
    // later.
    alpha = FOR;
    Forums.clear();
    FOR.DESCRIPTION = "Bob";
    FOR.MAILADDRESS = "bob@example.org";
    ASSERT_EQ(vm::addMailDatabase(NextDirNumber), 1);  // F3
    bob = FOR;
    std::ofstream(data("F2") + "/notes.txt") << "the user's own file";
    Mem.Dirnamn = "F2";
    // Opening the word index creates its store and closing leaves it there, so the removal has
    // something to delete outside the data directory.
    OP_CLOSE(OpOpenShared, FnMasIdx);  // a word index in words/F2
    OP_CLOSE(OpCloseCounted, FnMasIdx);

    procedure(901, alpha.ID, 1, bob.ID, 1, 0);  // keeps its mail target
    procedure(902, alpha.ID, 1, 0, 0, 0);       // imported into Alpha only
    procedure(903, alpha.ID, 1, 0, 0, 1);       // also imports newsgroups
    procedure(904, 0, 0, 0, 0, 0);              // imports nothing, refers to no one
    procedure(905, 0, 0, bob.ID, 1, 0);
    // Procedure 902 is used by two tasks and has two file rows. When it goes, all four have to go
    // with it, while the links of 901 and 905 stay.
    const std::pair<uint32_t, uint32_t> taskLinks[] = {{1, 901}, {1, 902}, {2, 902}, {3, 905}};
    for (auto [task, batch] : taskLinks) {
      TaskImports.clear();
      TIM.TASKID = task;
      TIM.BATCHID = batch;
      ASSERT_EQ(TaskImports.add(), 0);
    }
    const std::pair<uint32_t, const char*> fileSpecs[] = {
        {901, "*.MBX"}, {902, "*.TXT"}, {902, "A.CAP"}};
    for (auto [batch, mask] : fileSpecs) {
      FileList.clear();
      FLI.ID = batch;
      FLI.FILESPEC = mask;
      ASSERT_EQ(FileList.add(), 0);
    }
    // Done last, because the adds above have moved the selection and the removal works on the
    // active database.
    vm::setActiveDatabase(alpha);
    boxes.shown.clear();
  }
  void procedure(uint32_t id, uint32_t forum, uint8_t forumMsg, uint32_t mailbox, uint8_t mailMsg,
                 uint8_t newsMsg) {
    Batches.clear();
    BAT.ID = id;
    BAT.TYPE = 1;
    BAT.DATABASE = forum;
    BAT.FORUMMSG = forumMsg;
    BAT.MAILBOX = mailbox;
    BAT.MAILMSG = mailMsg;
    BAT.NEWSGROUPMSG = newsMsg;
    ASSERT_EQ(Batches.add(), 0);
  }
  // A target as the procedures' pictures show it: 0 none, 1 Alpha, 2 Bob.
  int target(uint32_t id) const { return id == 0 ? 0 : id == alpha.ID ? 1 : id == bob.ID ? 2 : -1; }
  // Every procedure as "id:forum/forumMsg:mailbox/mailMsg:newsMsg".
  std::vector<std::string> procedures() {
    // Procedure 901 with Alpha as its forum and Bob as its mailbox reads "901:1/1:2/1:0". IDs
    // given out during the add are replaced by 1 and 2, so the expected texts can be constants.
    std::vector<std::string> out;
    Batches.set(&BAT_IDKEY);
    while (Batches.next() == 0)
      out.push_back(std::to_string(BAT.ID) + ":" + std::to_string(target(BAT.DATABASE)) + "/" +
                    std::to_string(BAT.FORUMMSG) + ":" + std::to_string(target(BAT.MAILBOX)) + "/" +
                    std::to_string(BAT.MAILMSG) + ":" + std::to_string(BAT.NEWSGROUPMSG));
    return out;
  }
  // Task links and file rows go into one list, links first, so a single comparison covers both.
  std::vector<std::string> links() {
    std::vector<std::string> out;
    TaskImports.set(&TIM_TASKKEY);
    while (TaskImports.next() == 0)
      out.push_back(std::to_string(TIM.TASKID) + "/" + std::to_string(TIM.BATCHID));
    FileList.set(&FLI_IDKEY);
    while (FileList.next() == 0) out.push_back(std::to_string(FLI.ID) + " " + FLI.FILESPEC.clip());
    return out;
  }
  std::vector<std::string> databases() {
    std::vector<std::string> out;
    Forums.set(&FOR_AlphaKey);
    while (Forums.next() == 0) out.push_back(FOR.DESCRIPTION.clip());
    return out;
  }
  bool hasStore(const std::string& dir) { return fs::exists(dir + "/vellamor.db"); }

  const std::vector<std::string> before{"901:1/1:2/1:0", "902:1/1:0/0:0", "903:1/1:0/0:1",
                                        "904:0/0:0/0:0", "905:0/0:2/1:0"};
  const std::vector<std::string> linksBefore{"1/901",     "1/902",     "2/902",    "3/905",
                                             "901 *.MBX", "902 *.TXT", "902 A.CAP"};
  ForumsRecord alpha, bob;
};

TEST_F(DeleteDatabaseTest, RemovesItsFilesAndReferencesAndNothingElse) {
  ASSERT_TRUE(hasStore(data("F2")));
  ASSERT_TRUE(hasStore(root + "/words/F2"));
  SemaFore(SemaDeleteDatabase);  // as the main program removes its active database
  EXPECT_TRUE(boxes.shown.empty());

  EXPECT_EQ(databases(), std::vector<std::string>{"Bob"});
  // A procedure loses its reference to Alpha and stays if it still imports something: 901 has
  // mail, 903 newsgroups. 902 has nothing left and is deleted. 904 imported nothing before either,
  // but it never referred to Alpha, so it stays.
  EXPECT_EQ(procedures(), (std::vector<std::string>{"901:0/0:2/1:0", "903:0/0:0/0:1",
                                                    "904:0/0:0/0:0", "905:0/0:2/1:0"}));
  EXPECT_EQ(links(), (std::vector<std::string>{"1/901", "3/905", "901 *.MBX"}));

  // The user's own file keeps the directory; the word index is gone whole.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(data("F2"))) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
  EXPECT_FALSE(fs::exists(root + "/words/F2"));
  EXPECT_TRUE(hasStore(data("F3")));
  // F1 belongs to neither database and must survive, as must Bob's store in F3.
  EXPECT_TRUE(fs::is_directory(data("F1")));
}

TEST_F(DeleteDatabaseTest, RefusesADirectoryThatIsNotTheDatabases) {
  // Alpha's directory number is 2, so only the exact text "F2" together with Alpha's ID may pass.
  // The cases cover other spellings of it such as "F02", paths that lead elsewhere, Bob's F3,
  // numbers that do not fit and, last, the right directory with no active database.
  struct Case {
    std::string dirnamn;
    bool active;  // Mem.ForumNumber names Alpha (else 0)
  } cases[] = {
      {"", true},    {"F", true},     {"F2x", true}, {"../F2", true},        {"G2", true},
      {"F02", true}, {"F2/..", true}, {"F3", true},  {"F99999999999", true}, {"F9", true},
      {"F2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dirnamn + (c.active ? "" : " without a database"));
    boxes.shown.clear();
    Mem.Dirnamn = c.dirnamn;
    Mem.ForumNumber = c.active ? uint32_t(alpha.ID) : 0;
    EXPECT_EQ(DeleteDatabase(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(lastBox().first, "Database Removal Error!");
    EXPECT_NE(lastBox().second.find("\r\nNothing has been removed."), std::string::npos);
    // Both stores are checked, because a wrong name could hit the other database as well as the
    // right one.
    EXPECT_TRUE(hasStore(data("F2")));
    EXPECT_TRUE(hasStore(data("F3")));
    EXPECT_EQ(databases(), (std::vector<std::string>{"Alpha", "Bob"}));
    EXPECT_EQ(procedures(), before);
  }
}

TEST_F(DeleteDatabaseTest, ChangesTheListAllOrNothing) {
  // Another user holds Alpha's row.
  Forums.clear();
  FOR.ID = alpha.ID;
  // Reading the row gives its position, from which the number of the lock slot is worked out.
  ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
  // A descriptor of its own on the lock file plays the second user, and the lock on the row's byte
  // is what the removal then meets.
  int fd = ::open((root + "/CFG/vellamor.lck").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  int64_t slot = rt::db::SlotRecords + Forums.position();
  ASSERT_TRUE(rt::db::lockByte(fd, rt::db::lockOffset("IDX002", slot), true, 0));
  EXPECT_EQ(DeleteDatabase(), 0);
  EXPECT_EQ(lastBox(), storetest::Box("The record is not accessible!",
                                      "The record is locked by another user!\r\n"
                                      "Update is cancelled, try again later!"));
  // The refused removal must not leave a transaction open, or later changes would be written into
  // it.
  EXPECT_FALSE(rt::inTransaction());
  EXPECT_EQ(databases(), (std::vector<std::string>{"Alpha", "Bob"}));
  EXPECT_EQ(procedures(), before);
  EXPECT_EQ(links(), linksBefore);

  // Once the hold is gone, deleting again completes the removal.
  ::close(fd);
  boxes.shown.clear();
  EXPECT_EQ(DeleteDatabase(), 1);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(databases(), std::vector<std::string>{"Bob"});
}

TEST_F(DeleteDatabaseTest, KeepsTheDatabaseWhileItsFilesAreInUse) {
  // The active database is Alpha, so this opens the file in F2 and keeps it in use during the
  // removal. The list and the procedures must then stay as they were, or the files would be left
  // without an entry.
  OP_CLOSE(OpOpenShared, FnIdentity);  // Alpha's identity record, still open
  EXPECT_EQ(DeleteDatabase(), 0);
  EXPECT_EQ(lastBox().first, "File Deletion Error!");
  EXPECT_EQ(databases(), (std::vector<std::string>{"Alpha", "Bob"}));
  EXPECT_EQ(procedures(), before);
}

}  // namespace

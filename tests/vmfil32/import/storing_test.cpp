#include "vmfil32/import/storing.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/records/keybuild.h"
#include "runtime/records/threadreads.h"
#include "tests/vmfil32/import/storing_fixture.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/persons.h"
#include "vmfil32/store/userevents.h"

namespace {

using importtest::article;
using importtest::forum;
using importtest::Msg;
using Problems = std::vector<std::string>;

class Storing : public importtest::StoringTest {
 protected:
  std::vector<MailRecord> mails() {
    std::vector<MailRecord> out;
    Mail.set();
    while (Mail.next() == 0) out.push_back(MAI);
    return out;
  }
  std::string threadHeading(uint32_t thread) {
    Threads.clear();
    THR.THREADNUMBER = thread;
    if (Threads.get(THR_ThreadKey) != 0) return "(none)";
    return std::string(rt::clipped(THR.HEADING()));
  }
  uint32_t personOf(const std::string& name, const std::string& address) {
    Person.clear();
    PER.PERSONSTRING = PersonString(name, address);
    EXPECT_EQ(Person.get(PER_StringKey), 0) << name;
    return PER.PERSONID;
  }
};

TEST_F(Storing, AMailWithThreeCarbonCopiesAndATopicWhoseCopyIsSkipped) {
  const uint32_t id = addMailDatabase("Owen Owner", "owen@home.org", "owen@work.org");
  const uint32_t owner = FOR.PERSONID;
  const uint32_t dirNumber = FOR.DIRNUMBER;
  {
    Open files(dirNumber);
    Codes.clear();
    COD.TYPE = CodeTopic;
    COD.ID = 777;
    COD.INDEX = "Plans";
    ASSERT_EQ(Codes.add(), 0);
  }
  ImportTopic = 777;
  Msg a;
  a.target = "Owen Owner";
  a.subject = "Plans for the week";
  a.from = "Ann Smith";
  a.fromAddr = "ann@x.org";
  a.to = "Owen Owner";
  a.toAddr = "owen@home.org";
  a.text = "Hello Owen\r\n";
  a.time = 3600000 + 4237;  // 01:00:42.37
  a.cc = {{"Bob", "bob@x.org"}, {"Cy", "cy@x.org"}, {"Di", "di@x.org"}, {"Owen", "owen@work.org"}};
  Msg copy = a;  // the same mail eleven seconds later, without its copies
  copy.time = 3600000 + 5337;
  copy.cc.clear();
  Msg b;
  b.target = "Owen Owner";
  b.subject = "Re: Plans for the week";
  b.from = "Owen Owner";
  b.fromAddr = "owen@home.org";
  b.to = "Bob";
  b.toAddr = "bob@x.org";
  b.mailType = 2;
  b.text = "Fine\r\n";
  import({a, copy, b});

  EXPECT_EQ(result, 1);
  EXPECT_EQ(host.status, "The import process has finished!");
  EXPECT_EQ(ProgressNew, 2u);
  EXPECT_EQ(ProgressSkipped, 1u);
  EXPECT_EQ(problems(), Problems{});
  EXPECT_TRUE(boxes.shown.empty());

  Open files(dirNumber);
  std::vector<MailRecord> stored = mails();
  ASSERT_EQ(stored.size(), 2u);
  const bool aFirst = stored[0].SUBJECT == a.subject;
  const MailRecord& ma = stored[aFirst ? 0 : 1];
  const MailRecord& mb = stored[aFirst ? 1 : 0];
  const uint32_t ann = personOf("Ann Smith", "ann@x.org"), bob = personOf("Bob", "bob@x.org");
  EXPECT_EQ(uint32_t{ma.FROMID}, ann);
  EXPECT_EQ(uint32_t{ma.TOID}, owner);
  EXPECT_EQ(uint32_t{ma.PAIRID}, ann);
  EXPECT_EQ(ma.PAIRALPHA.clip(), "Smith");
  EXPECT_EQ(ma.TOALPHA.clip(), "Owner");
  EXPECT_EQ(int32_t{ma.TIME}, 3600001);  // to the minute, plus one hundredth
  EXPECT_EQ(ma.CCR, 1);
  EXPECT_EQ(uint32_t{mb.FROMID}, owner);
  EXPECT_EQ(uint32_t{mb.TOID}, bob);
  EXPECT_EQ(uint32_t{mb.PAIRID}, bob);
  EXPECT_EQ(mb.CCR, 0);

  // Three recipients; the owner's other address is not one of them.
  std::vector<std::string> cc;
  CCRFile.set(&CCR_IdKey);
  while (CCRFile.next() == 0) {
    EXPECT_EQ(uint32_t{CCR.MAILID}, uint32_t{ma.MAILID});
    cc.push_back(CCR.R_CISADRESS.clip());
  }
  EXPECT_EQ(cc, (std::vector<std::string>{"bob@x.org", "cy@x.org", "di@x.org"}));

  std::set<uint32_t> topics;
  SIndex.set();
  while (SIndex.next() == 0) {
    EXPECT_EQ(uint32_t{SIN.ID}, 777u);
    topics.insert(SIN.MSGNUMBER);
  }
  EXPECT_EQ(topics, (std::set<uint32_t>{ma.MAILID, mb.MAILID}));
  (void)id;
}

TEST_F(Storing, TheBarOfAForumStoredAfterAMailsCarbonCopiesStaysWithinItsTotal) {
  addMailDatabase("Owen Owner", "owen@home.org");
  Msg m;
  m.target = "Owen Owner";
  m.subject = "Copies";
  m.from = "Ann";
  m.fromAddr = "ann@x.org";
  m.to = "Owen Owner";
  m.toAddr = "owen@home.org";
  m.cc = {{"Bob", "bob@x.org"}, {"Cy", "cy@x.org"}};
  std::vector<Msg> script{m};
  for (uint32_t n = 1; n <= 5; ++n) script.push_back(forum(n, "S" + std::to_string(n), "Ann"));
  import(script);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, 6u);
  ASSERT_FALSE(host.bar.empty());
  for (const auto& [at, total] : host.bar) EXPECT_LE(at, total);
}

TEST_F(Storing, MailDuplicatesFollowSubjectMinuteSendersAndText) {
  const uint32_t dirNumber = [&] {
    addMailDatabase("Owen Owner", "owen@home.org");
    return uint32_t{FOR.DIRNUMBER};
  }();
  const uint32_t owner = FOR.PERSONID;
  Msg m;
  m.target = "Owen Owner";
  m.subject = std::string(50, 's') + " and more";
  m.from = "Ann Smith";
  m.fromAddr = "ann@x.org";
  m.to = "Owen Owner";
  m.toAddr = "owen@home.org";
  m.text = "abc";
  m.time = 3600000 + 1234;  // 01:00:12.34
  std::vector<Msg> script(7, m);
  script[1].subject = std::string(50, 'S');  // the first 50, in other case: a duplicate
  script[1].time += 3000;                    // thirty seconds later
  script[2].text = "abc" + std::string(25, 'x');  // 20 or more characters longer
  script[3].text = "abd";                          // differs inside the shorter
  script[4].from = "";                             // a blank sender
  script[5].to = "Owen";                           // the owner by another name
  script[5].text = "for the owner";
  script[6].time += 6000;                          // another minute
  import(script);
  EXPECT_EQ(ProgressNew, 6u);
  EXPECT_EQ(ProgressSkipped, 1u);
  EXPECT_EQ(problems(), Problems{});
  Open files(dirNumber);
  EXPECT_EQ(Mail.records(), 6);
  const uint32_t unknown = personOf("Name Unknown", "ann@x.org");
  bool found = false;
  for (const MailRecord& r : mails()) {
    if (uint32_t{r.FROMID} == unknown) found = true;
    EXPECT_EQ(uint32_t{r.TOID}, owner);
    EXPECT_EQ(r.TOALPHA.clip(), "Owner");
  }
  EXPECT_TRUE(found);
}

TEST_F(Storing, ForumRepliesThreadsAndSectionsThenAReimport) {
  std::vector<Msg> script = {
      forum(1, "Welcome", "Ann"),
      forum(2, "Something else", "Bob", 1),  // a reply joins its parent's thread
      forum(3, "Welcome", "Cy"),             // the same subject shares the thread
      forum(4, "Welcome", "Ann", 0, 2, "Off topic"),  // another section, another thread
      forum(5, "Lost", "Bob", 99),           // its parent is not stored
      forum(6, "Self", "Cy", 6),             // its own number is no reply
      forum(7, "welcome", "Di"),             // case makes another heading
  };
  import(script);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, 7u);
  EXPECT_EQ(problems(), Problems{});
  const uint32_t dirNumber = database("Test Forum");
  {
    Open files(dirNumber);
    const uint32_t welcome = message(1).THREADNUMBER;
    EXPECT_EQ(uint32_t{message(2).THREADNUMBER}, welcome);
    EXPECT_EQ(uint32_t{message(3).THREADNUMBER}, welcome);
    EXPECT_NE(uint32_t{message(4).THREADNUMBER}, welcome);
    EXPECT_NE(uint32_t{message(7).THREADNUMBER}, welcome);
    EXPECT_EQ(threadHeading(message(5).THREADNUMBER), "Lost");
    EXPECT_EQ(uint32_t{message(5).REFNUMBER}, 99u);
    EXPECT_EQ(uint32_t{message(6).REFNUMBER}, 0u);
    EXPECT_NE(uint32_t{message(4).SECSYSID}, uint32_t{message(1).SECSYSID});
    EXPECT_EQ(Threads.records(), 5);
    EXPECT_EQ(Sections.records(), 2);
    MsgNmbr.clear();
    MSG.MSGNUMBER = 1;
    ASSERT_EQ(MsgNmbr.get(MSG_IdKey), 0);
    MSG.DUMMY = 2;  // marked delete
    ASSERT_EQ(MsgNmbr.put(), 0);
  }
  EXPECT_EQ(SaveFile.records(), 7);

  // Again: every message was imported before and is skipped by the reader.
  import(script);
  EXPECT_EQ(ProgressNew, 0u);
  EXPECT_EQ(ProgressSkipped, 7u);
  EXPECT_EQ(host.status, "No messages to import!");

  // With reimport every message is stored again, counted once.
  ImportReimport = 1;
  script[1].subject = "Something new";
  import(script);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, 7u);
  EXPECT_EQ(problems(), Problems{});
  EXPECT_EQ(SaveFile.records(), 7);
  Open files(dirNumber);
  EXPECT_EQ(MsgNmbr.records(), 7);
  EXPECT_EQ(message(1).DUMMY, 0);
  EXPECT_EQ(Threads.records(), 5);
}

// A forum whose last storing pass was interrupted (its mark left, its
// counts of persons, threads, sections and messages wrong): the next
// import counts the whole database again, and the mark goes.
TEST_F(Storing, ANextImportCountsAMarkedForumWhole) {
  std::vector<Msg> script = {forum(1, "Welcome", "Ann"), forum(2, "Re", "Bob", 1),
                             forum(3, "Other", "Cy", 0, 2, "Off topic")};
  import(script);
  ASSERT_EQ(problems(), Problems{});
  FOR.ID = 0;
  const uint32_t dirNumber = database("Test Forum");
  const uint32_t id = FOR.ID;
  {
    Open files(dirNumber);
    for (rt::RecordFile* f : {&Threads, &Sections, &Person}) {
      f->set();
      while (f->next() == 0) {
        THR.MSGCOUNT = 40;  // each buffer in turn; only the current file's matters
        SEC.MSGCOUNT = 40;
        PER.FROMCOUNT = 40;
        PER.TOCOUNT = 40;
        ASSERT_EQ(f->put(), 0);
      }
    }
  }
  ASSERT_TRUE(vm::setDatabaseMark(id, MarkCountsPending, true));
  ASSERT_NE(problems(), Problems{});
  script.push_back(forum(4, "Welcome", "Di"));
  import(script);
  EXPECT_EQ(ProgressNew, 1u);
  EXPECT_EQ(problems(), Problems{});
  EXPECT_EQ(vm::databaseMarks(id), 0);
}

// A reply stored before its parent joined the thread of its own subject;
// reimported with the parent it moves to the parent's thread, section and
// receiver, and its counts move with it.
TEST_F(Storing, AReimportThatMovesAMessageMovesItsCounts) {
  import({forum(5, "Reply subject", "Bob", 3)});
  ASSERT_EQ(problems(), Problems{});
  ImportReimport = 1;
  Msg moved = forum(5, "Reply subject", "Bob", 3, 2, "Elsewhere");
  moved.to = "Ann";
  import({forum(3, "Parent", "Ann"), moved});
  EXPECT_EQ(ProgressNew, 2u);
  EXPECT_EQ(problems(), Problems{});
  Open files(database("Test Forum"));
  EXPECT_EQ(uint32_t{message(5).THREADNUMBER}, uint32_t{message(3).THREADNUMBER});
}

TEST_F(Storing, ANewsgroupReplyBeforeItsParentIsLinkedWhenTheParentArrives) {
  import({article("<b@x>", "<a@x>", "Re: Start", "Bob")});
  ASSERT_EQ(result, 1);
  EXPECT_EQ(problems(), Problems{});
  const uint32_t dirNumber = database("comp.test");
  uint32_t reserved = 0, reply = 0;
  {
    Open files(dirNumber);
    ASSERT_EQ(MsgNmbr.records(), 1);
    MsgNmbr.set();
    ASSERT_EQ(MsgNmbr.next(), 0);
    reply = MSG.MSGNUMBER;
    reserved = MSG.REFNUMBER;
    EXPECT_NE(reserved, 0u);
    EXPECT_EQ(threadHeading(MSG.THREADNUMBER), "Re: Start");
    EXPECT_EQ(uint32_t{MSG.SECSYSID}, 1u);
  }

  // The parent, the reply once more, and a reply to the parent written
  // with its Message-ID in other letter case.
  import({article("<a@x>", "", "Start", "Ann"), article("<b@x>", "<a@x>", "Re: Start", "Bob"),
          article("<c@x>", "<A@X>", "Other subject", "Cy")});
  ASSERT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, 2u);
  EXPECT_EQ(ProgressSkipped, 1u);
  EXPECT_EQ(problems(), Problems{});
  Open files(dirNumber);
  EXPECT_EQ(MsgNmbr.records(), 3);
  const MsgNmbrRecord parent = message(reserved);
  EXPECT_EQ(threadHeading(parent.THREADNUMBER), "Start");
  EXPECT_EQ(uint32_t{message(reply).REFNUMBER}, reserved);
  EXPECT_NE(uint32_t{message(reply).THREADNUMBER}, uint32_t{parent.THREADNUMBER});
  MsgString.clear();
  MST.IDSTRING = "<c@x>";
  ASSERT_EQ(MsgString.get(MST_IDStringKey), 0);
  const MsgNmbrRecord c = message(MST.MSGNUMBER);
  EXPECT_EQ(uint32_t{c.THREADNUMBER}, uint32_t{parent.THREADNUMBER});
  EXPECT_EQ(uint32_t{c.REFNUMBER}, reserved);
  EXPECT_EQ(uint32_t{c.TOID}, uint32_t{parent.FROMID});
  EXPECT_EQ(Sections.records(), 1);
}

class StoringMany : public Storing {
 protected:
  std::vector<Msg> many(int n) {
    std::vector<Msg> script;
    for (int i = 1; i <= n; ++i) script.push_back(forum(i, "S" + std::to_string(i), "Ann"));
    return script;
  }
  // The forum the messages go to, made before the import.
  void testForum(uint32_t& dirNumber) {
    Forums.clear();
    FOR.DESCRIPTION = "Test Forum";
    ASSERT_EQ(vm::addForumDatabase(), 1);
    dirNumber = FOR.DIRNUMBER;
  }
  // A forum where a text without its header stands where message 440
  // will be written, so that storing it fails.
  void forumWithATextAt440(uint32_t& dirNumber) {
    ASSERT_NO_FATAL_FAILURE(testForum(dirNumber));
    Open files(dirNumber);
    MsgText.clear();
    TXT.MSGNUMBER = 440;
    ASSERT_EQ(MsgText.add(), 0);
  }
};

TEST_F(StoringMany, AFailedWriteRollsBackToTheLastCommit) {
  uint32_t dirNumber = 0;
  ASSERT_NO_FATAL_FAILURE(forumWithATextAt440(dirNumber));
  import(many(450));
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(host.closed);
  EXPECT_EQ(host.toWizard, std::vector<int>{EvWorkerDone});
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().text,
            "Record add error!\r\nA record with identical key already exists!\r\n"
            "The last transaction is rolled back.");
  // Eight ticks of 51 messages were committed after more than 400 changes.
  EXPECT_EQ(problems(false), Problems{"Test Forum: no header of text 440"});
  Open files(dirNumber);
  EXPECT_EQ(MsgNmbr.records(), 408);
  EXPECT_EQ(message(408).MSGNUMBER, 408u);
  EXPECT_EQ(MsgText.records(), 409);
}

TEST_F(StoringMany, ATickStoresBatchAfterBatchWhileItsBudgetLastsAndStillCommitsAfter400) {
  uint32_t dirNumber = 0;
  ASSERT_NO_FATAL_FAILURE(forumWithATextAt440(dirNumber));
  vm::setTickBudgetMilliseconds(1 << 30);  // never spent within a test
  uint32_t mostInATick = 0, before = 0;
  onTick = [&](vm::import::ImportEngine&) {
    mostInATick = std::max(mostInATick, ProgressNew - before);
    before = ProgressNew;
  };
  import(many(450));
  EXPECT_EQ(result, 2);
  EXPECT_EQ(mostInATick, 439u);  // the tick that failed at message 440
  EXPECT_EQ(problems(false), Problems{"Test Forum: no header of text 440"});
  Open files(dirNumber);
  EXPECT_EQ(MsgNmbr.records(), 408);
}

// The commit after more than 400 stored messages runs on a thread of its
// own: while it cannot end (another user reads the database) the ticks
// store nothing, and once it has ended the pass goes on to the end. Each
// look at the clock takes a millisecond, so a tick's budget of one, set
// once storing has begun (the ticks before wait for the temporary keys), is
// spent after its first batch.
TEST_F(StoringMany, TicksWhileTheCommitOfAnEarlierTickRunsLeaveTheStoresAlone) {
  useSteppingTickClock();
  uint32_t dirNumber = 0;
  ASSERT_NO_FATAL_FAILURE(testForum(dirNumber));
  std::string store;
  {
    Open files(dirNumber);
    store = MsgNmbr.name().substr(0, MsgNmbr.name().find_last_of('/')) + "/vellamor.db";
  }
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &reader), SQLITE_OK);
  std::vector<uint32_t> stored;  // ProgressNew after each tick that stored or waited
  onTick = [&](vm::import::ImportEngine& e) {
    if (e.state() != vm::import::StateStoring || ProgressNew == 0 || stored.size() >= 12) return;
    if (stored.empty()) vm::setTickBudgetMilliseconds(1);
    stored.push_back(ProgressNew);
    const char* sql = stored.size() == 1 ? "BEGIN; SELECT count(*) FROM IDX003;"
                      : stored.size() == 12 ? "COMMIT;"
                                            : nullptr;
    if (sql) {
      ASSERT_EQ(sqlite3_exec(reader, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // From here on one batch a tick, which waits for the commit.
    if (stored.size() == 12) vm::setTickBudgetMilliseconds(0);
  };
  import(many(450));
  sqlite3_close(reader);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(stored, (std::vector<uint32_t>{51, 102, 153, 204, 255, 306, 357, 408, 408, 408, 408, 408}));
  EXPECT_EQ(ProgressNew, 450u);
  EXPECT_EQ(problems(), Problems{});
  EXPECT_TRUE(boxes.shown.empty());
  Open files(dirNumber);
  EXPECT_EQ(MsgNmbr.records(), 450);
}

// The keys of the temporary files are built on a thread of their own:
// while the build is held at its start the ticks pass and store nothing,
// and the tick that finds it done goes on to the storing pass.
TEST_F(StoringMany, TicksPassWhileTheTemporaryKeysAreBuiltThenStoringGoesOn) {
  vm::setTickBudgetMilliseconds(1);
  useSteppingTickClock();
  static std::mutex gateMutex;
  static std::condition_variable gateChanged;
  static bool gateOpen = false;
  static std::atomic<int> builds{0};
  gateOpen = false;
  builds = 0;
  auto openGate = [] {
    std::lock_guard<std::mutex> lock(gateMutex);
    gateOpen = true;
    gateChanged.notify_all();
  };
  rt::setStoreWorkStartHook([] {
    ++builds;
    std::unique_lock<std::mutex> lock(gateMutex);
    gateChanged.wait(lock, [] { return gateOpen; });
  });
  struct Restore {
    ~Restore() {
      rt::setStoreWorkStartHook(nullptr);
      vm::setTickClock(nullptr);
    }
  } restore;
  uint32_t dirNumber = 0;
  ASSERT_NO_FATAL_FAILURE(testForum(dirNumber));
  int buildTicks = 0;
  onTick = [&](vm::import::ImportEngine& e) {
    if (e.state() != vm::import::StateBuildKeys) return;
    ++buildTicks;
    EXPECT_EQ(ProgressNew, 0u);
    if (buildTicks < 3) return;
    openGate();
    vm::setTickBudgetMilliseconds(0);  // the next tick waits for the builds
  };
  import(many(450));
  openGate();
  EXPECT_EQ(buildTicks, 3);
  EXPECT_EQ(builds.load(), 2);  // NewHR, then TempID
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, 450u);
  EXPECT_EQ(problems(), Problems{});
  EXPECT_TRUE(boxes.shown.empty());
  Open files(dirNumber);
  EXPECT_EQ(MsgNmbr.records(), 450);
}

// The counts of a large header file (every file here: the limit is 0) run
// on a thread of their own: the count of the messages a database held,
// which the window shows, and its message count at the end. While each is
// held at its start the ticks pass and the pass waits, storing nothing
// before the first and writing no count before the second; then it goes on
// as with a count made in the tick. A count at the end that fails writes no
// message count and leaves the database marked, as such a count does in
// the tick.
TEST_F(StoringMany, TicksPassWhileTheHeaderFileIsCountedThenStoringGoesOn) {
  struct Case {
    const char* forum;
    uint32_t firstNumber;
    bool endFails;
    uint32_t messageCount;  // FOR.MSGCOUNT after the second import
  } cases[] = {{"Test Forum", 1, false, 460}, {"Failing Forum", 1001, true, 450}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forum);
    Forums.clear();
    FOR.DESCRIPTION = c.forum;
    ASSERT_EQ(vm::addForumDatabase(), 1);
    const uint32_t dirNumber = FOR.DIRNUMBER;
    std::vector<Msg> first, more;
    for (uint32_t i = 0; i < 460; ++i) {
      Msg m = forum(c.firstNumber + i, "S" + std::to_string(i), "Ann");
      m.target = c.forum;
      (i < 450 ? first : more).push_back(m);
    }
    import(first);
    ASSERT_EQ(result, 1);
    static std::string store;
    {
      Open files(dirNumber);
      store = std::filesystem::path(MsgNmbr.name()).parent_path() / "vellamor.db";
    }
    vm::setTickBudgetMilliseconds(1);
    useSteppingTickClock();
    rt::setCountInPlaceLimit(0);
    // The key builds of the temporary files are the work's first two
    // starts; the counts are the third and the fourth, each held until it
    // is let go.
    static std::atomic<int> started{0}, letGo{0};
    static bool failEnd = false;
    started = 0;
    letGo = 0;
    failEnd = c.endFails;
    rt::setStoreWorkStartHook([] {
      const int n = ++started;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (n > 2 && letGo < n && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (n == 4 && failEnd) std::filesystem::rename(store, store + ".away");
    });
    struct Restore {
      ~Restore() {
        letGo = 100;
        rt::setStoreWorkStartHook(nullptr);
        rt::setCountInPlaceLimit(20000);
        vm::setTickClock(nullptr);
        vm::setTickBudgetMilliseconds(0);
      }
    } restore;
    int heldTicks[2] = {0, 0};
    onTick = [&](vm::import::ImportEngine& e) {
      // Read once: the second count may start on its thread meanwhile.
      const int now = started.load();
      const int held = now - 3;  // 0: the first count, 1: the second
      if (letGo >= now) vm::setTickBudgetMilliseconds(1);
      if (e.state() != vm::import::StateStoring || held < 0 || letGo >= now) return;
      if (++heldTicks[held] < 3) {
        EXPECT_EQ(ProgressNew, held == 0 ? 0u : 10u);
        EXPECT_EQ(ProgressExisting, held == 0 ? 0u : 450u);
        return;
      }
      letGo = now;
      vm::setTickBudgetMilliseconds(0);  // the next tick waits for the count
    };
    import(more, 5000000);  // ticks that find a commit running pass at once
    for (const auto& b : boxes.shown) ADD_FAILURE() << b.caption << ": " << b.text;
    if (c.endFails) std::filesystem::rename(store + ".away", store);
    EXPECT_EQ(started.load(), 4);
    EXPECT_EQ(heldTicks[0], 3);
    EXPECT_EQ(heldTicks[1], 3);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ProgressExisting, 450u);
    EXPECT_EQ(ProgressNew, 10u);
    EXPECT_TRUE(boxes.shown.empty());
    OP_CLOSE(OpOpenShared, FnForums);
    EXPECT_EQ(database(c.forum), dirNumber);
    EXPECT_EQ(uint32_t{FOR.MSGCOUNT}, c.messageCount);
    EXPECT_EQ((vm::databaseMarks(FOR.ID) & MarkCountsPending) != 0, c.endFails);
    OP_CLOSE(OpCloseCounted, FnForums);
    Open files(dirNumber);
    EXPECT_EQ(MsgNmbr.records(), 460);
  }
}

TEST_F(StoringMany, AbortWhileStoringKeepsWhatWasStored) {
  boxes.answers = {rt::ui::ButtonYes};
  onTick = [](vm::import::ImportEngine& e) {
    if (ProgressNew >= 102 && e.state() == vm::import::StateStoring) e.abort();
  };
  import(many(450));
  EXPECT_EQ(result, 2);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Import process interrupted");
  EXPECT_EQ(ProgressNew, 102u);
  EXPECT_EQ(problems(false), Problems{});
  Open files(database("Test Forum"));
  EXPECT_EQ(MsgNmbr.records(), 102);
}

TEST_F(StoringMany, LowSpaceWhileStoringStopsAfterTheBoxKeepingWhatWasStored) {
  boxes.answers = {rt::ui::ButtonAbort};
  // The drive fills up once storing has begun.
  onTick = [](vm::import::ImportEngine& e) {
    if (e.state() == vm::import::StateStoring)
      vm::import::setFreeSpaceSource([](const std::string&) {
        return std::optional<vm::import::RawSpace>(vm::import::RawSpace{1000, uint64_t{1} << 35});
      });
  };
  import(many(450));
  EXPECT_EQ(result, 2);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Warning");
  EXPECT_EQ(ProgressNew, 51u);
  EXPECT_EQ(host.status, "The import process has finished!");
  EXPECT_EQ(problems(false), Problems{});
  Open files(database("Test Forum"));
  EXPECT_EQ(MsgNmbr.records(), 51);
}

}  // namespace

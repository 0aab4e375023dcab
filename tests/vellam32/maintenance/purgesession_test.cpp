#include "vellam32/maintenance/purgesession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/records/keybuild.h"
#include "runtime/records/threadreads.h"
#include "tests/peer/peer_process.h"
#include "tests/vellam32/maintenance/purge_fixture.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/stopwatch.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/stephandover.h"

namespace {

using vm::maintenance::PurgeSession;
using Problems = std::vector<std::string>;

struct WindowHost : jobtest::Recording<vm::maintenance::PurgeWindowHost> {
  void showNumbers(int64_t a, int64_t b, int64_t c) override { numbers = {a, b, c}; }
  void enableAbort(bool) override {}
  void jobEnded() override { session->jobEnded(); }
  void showTexts(const Texts& t) override { texts = t; }
  void setTitle(const std::string& t) override { texts.title = t; }
  void showRunning() override { running = true; }
  void runTimer(bool on) override { timer = on; }
  void focusAbort() override { abortFocused = true; }
  void showFinished() override { finishShown = true; }
  void postToFrame(int event) override { frame.push_back(event); }
  void postToWindow(const std::string& name, int event) override {
    windows.push_back(name + " " + std::to_string(event));
  }
  void leave() override { left = true; }

  PurgeSession* session = nullptr;
  Texts texts;
  std::vector<int64_t> numbers;
  std::vector<int> frame;
  std::vector<std::string> windows;
  bool running = false, timer = false, abortFocused = false, left = false, finishShown = false;
};

class PurgeWindowLogic : public purgetest::PurgeTest {
 protected:
  // The run's events reach the frame through the task engine's poster.
  void SetUp() override {
    PurgeTest::SetUp();
    vm::tasks::setFramePoster([this](int e) { window.frame.push_back(e); });
  }
  void TearDown() override {
    vm::tasks::setStepReport({});
    vm::tasks::setFramePoster({});
    vm::setStopwatchClock({});
    NextTask(TaskOpClear);
    while (NextTask(TaskOpIsBusy)) NextTask(TaskOpBusyDown);
    Mem.DoTask = TaskIdle;
    PurgeTest::TearDown();
  }
  // A session opened with the request over the active database.
  std::unique_ptr<PurgeSession> open(int32_t request) {
    auto s = std::make_unique<PurgeSession>(window);
    window.session = s.get();
    GlobalRequest = request;
    s->open();
    return s;
  }
  // Ticks until the window has left, or shows the end of the job the user started.
  void drive(PurgeSession& s) {
    while (!window.left && !s.finished()) s.tick();
  }
  // Makes the held step of the run (the task engine's batch) this one.
  static void holdStep(uint8_t type, uint32_t database) {
    BatchesRecord b{};
    b.TYPE = type;
    b.DATABASE = database;
    NextTask(TaskOpSetBatch, static_cast<int32_t>(sizeof b), &b);
  }
  WindowHost window;
};

TEST_F(PurgeWindowLogic, TextsOfEachJobAndKind) {
  import({importtest::forum(1, "A", "Ann"), importtest::forum(2, "B", "Bob")});
  addMailDatabase("Owen Owner", "owen@home.org");
  activate("Test Forum");
  auto purge = open(RequestPurge);
  EXPECT_EQ(window.texts.title, " Message Purging ");
  EXPECT_EQ(window.texts.prompts[1], "Number of deleted messages:");
  EXPECT_TRUE(window.texts.agedOption);
  EXPECT_EQ(window.numbers, (std::vector<int64_t>{2, 0, 2}));
  purge.reset();
  activate("Owen Owner");
  auto count = open(RequestCount);
  EXPECT_EQ(window.texts.title, " Message Counting ");
  EXPECT_EQ(window.texts.prompts[1], "Number of mailpartners:");
  EXPECT_FALSE(window.texts.agedOption);
  EXPECT_EQ(window.numbers, (std::vector<int64_t>{0, 0, 1}));  // the owner alone
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1) << "no scheduled run while the window waits";
  int32_t now = 360000;  // five seconds a reading
  vm::setStopwatchClock([&now] { return std::pair<int32_t, int32_t>{1000, now += 500}; });
  EXPECT_EQ(count->start(0), PurgeSession::Started::Running);
  EXPECT_EQ(window.texts.title, " Counting Messages .. Please Wait!");
  drive(*count);
  // The end stays on screen, the job's title again, until the user closes it.
  EXPECT_TRUE(window.finishShown);
  EXPECT_FALSE(window.left);
  EXPECT_FALSE(window.timer);
  EXPECT_EQ(window.texts.title, " Message Counting ");
  EXPECT_EQ(window.status.back(), "The time for completion was: 5 seconds");
  EXPECT_EQ(window.numbers, (std::vector<int64_t>{0, 0, 1})) << "a count's numbers stay as they were read";
  EXPECT_EQ(window.windows, std::vector<std::string>{"BrowseMail " + std::to_string(EvRecount)});
  EXPECT_EQ(window.frame, std::vector<int>{}) << "the browse comes back when the window closes";
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1);
  count->abort();
  EXPECT_TRUE(window.left);
  EXPECT_EQ(window.numbers, (std::vector<int64_t>{0, 0, 1}));
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0) << "lowered by the window that raised it";
  EXPECT_EQ(window.frame, std::vector<int>{EvRecount});
}

// The counts that give the numbers at opening run on threads of their own
// for a large file (every file here: the limit is 0). While they are held
// the window's timer runs and its ticks show no numbers; then it shows the
// numbers of counts made at once, and the timer stops. Start pressed while
// they are held waits for them and shows them before the job begins.
TEST_F(PurgeWindowLogic, TheNumbersAtOpeningWaitForTheirCountsOnTheirThreads) {
  import({importtest::forum(1, "A", "Ann"), importtest::forum(2, "B", "Bob"),
          importtest::forum(3, "Re: A", "Bob", 1)});
  activate("Test Forum");
  static std::atomic<int> letGo{0};
  struct Restore {
    ~Restore() {
      letGo = 1;
      rt::setStoreWorkStartHook(nullptr);
      rt::setCountInPlaceLimit(20000);
    }
  } restore;
  for (int32_t request : {RequestPurge, RequestCount}) {
    SCOPED_TRACE(request);
    window = WindowHost{};
    auto inPlace = open(request);
    const std::vector<int64_t> counted = window.numbers;
    ASSERT_EQ(counted.size(), 3u);
    EXPECT_FALSE(window.timer);
    inPlace->close();
    inPlace.reset();
    for (bool pressStart : {false, true}) {
      SCOPED_TRACE(pressStart);
      window = WindowHost{};
      letGo = 0;
      rt::setCountInPlaceLimit(0);
      rt::setStoreWorkStartHook([] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!letGo && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
      auto s = open(request);
      for (int tick = 0; tick < 3; ++tick) {
        EXPECT_TRUE(window.numbers.empty());
        EXPECT_TRUE(window.timer);
        s->tick();
      }
      if (pressStart) {
        std::thread release([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          letGo = 1;
        });
        EXPECT_EQ(s->start(0), PurgeSession::Started::Running);
        release.join();
        EXPECT_EQ(window.numbers, counted);
        drive(*s);
        EXPECT_TRUE(s->finished());
      } else {
        letGo = 1;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (window.timer && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          s->tick();
        }
        EXPECT_FALSE(window.timer);
        EXPECT_EQ(window.numbers, counted);
      }
      s->close();
      rt::setStoreWorkStartHook(nullptr);
      rt::setCountInPlaceLimit(20000);
    }
  }
}

// A database marked delete is removed whole after the question, or left.
TEST_F(PurgeWindowLogic, ADatabaseMarkedDeleteIsRemovedWholeOrLeft) {
  import({importtest::forum(1, "A", "Ann")});
  database("Test Forum");
  OP_CLOSE(OpOpenShared, FnForums);
  FOR.DUMMY = PurgeMarkDelete;
  ASSERT_EQ(Forums.put(), 0);
  for (int answer : {rt::ui::ButtonCancel, rt::ui::ButtonOk}) {
    SCOPED_TRACE(answer);
    window = WindowHost{};
    boxes.shown.clear();
    boxes.answers = {answer};
    activate("Test Forum");
    auto s = open(RequestPurge);
    const auto started = s->start(0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, " Database marked for deletion!");
    EXPECT_EQ(boxes.shown[0].text,
              "Do you really want to delete all messages in this database? If you do, the entire "
              "database directory will be removed.");
    if (answer == rt::ui::ButtonCancel) {
      EXPECT_EQ(started, PurgeSession::Started::Cancelled);
      EXPECT_TRUE(window.abortFocused);
      EXPECT_FALSE(window.left);
      s->close();
    } else {
      EXPECT_EQ(started, PurgeSession::Started::DatabaseRemoved);
      EXPECT_EQ(window.frame, std::vector<int>{EvDeleteDatabase});
      EXPECT_TRUE(window.left);
    }
    EXPECT_EQ(storecheck::headers(row("Test Forum")).size(), 1u) << "nothing purged";
  }
  OP_CLOSE(OpCloseCounted, FnForums);
}

// Another program purges or counts a database: a purge or a count of it is
// refused at its start with a box that names what runs, and the window
// stays idle until it is started again once the other has ended; a job of
// another database runs beside it, and a scheduled one ends its step.
TEST_F(PurgeWindowLogic, AJobBesideAnotherProgramsPurgeOrCountOfTheDatabaseIsRefused) {
  import({importtest::forum(1, "A", "Ann"), importtest::forum(2, "B", "Bob")});
  import({importtest::article("<a@x>", "", "Start", "Ann")});
  const ForumsRecord forum = row("Test Forum");
  {
    importtest::StoringTest::Open files(forum.DIRNUMBER);
    MsgNmbr.set();
    ASSERT_EQ(MsgNmbr.next(), 0);
    MSG.DUMMY = PurgeMarkDelete;
    ASSERT_EQ(MsgNmbr.put(), 0);
  }
  const std::string again = "\r\nPlease start this ";
  const struct {
    int32_t request;
    const char* other;
    const char* caption;
    std::string text;
  } cases[] = {
      {RequestPurge, "purge", "Purge Busy",
       "A purge of the database Test Forum is running." + again + "purge again when it has ended."},
      {RequestPurge, "count", "Purge Busy",
       "A message count of the database Test Forum is running." + again +
           "purge again when it has ended."},
      {RequestCount, "purge", "Count Busy",
       "A purge of the database Test Forum is running." + again + "count again when it has ended."},
  };
  // Another program holding the job lock of database `name` for `job`.
  auto lockedBy = [this](const char* job, const std::string& name) {
    activate(name);
    auto other = std::make_unique<testpeer::PeerProcess>(
        VM_IDS_PEER, std::vector<std::string>{"lock", root, job, Mem.FileDir.clip(), Mem.Dirnamn.clip()});
    EXPECT_EQ(other->line(), "locked");
    return other;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    window = WindowHost{};
    boxes.shown.clear();
    auto other = lockedBy(c.other, "Test Forum");
    auto s = open(c.request);
    EXPECT_EQ(s->start(0), PurgeSession::Started::Cancelled);
    EXPECT_EQ(shownBoxes(), (std::vector<storetest::Box>{{c.caption, c.text}}));
    EXPECT_FALSE(window.running);
    EXPECT_FALSE(window.timer);
    EXPECT_FALSE(window.left);
    s->close();
    EXPECT_EQ(storecheck::headers(forum).size(), 2u) << "nothing purged";
  }
  {
    SCOPED_TRACE("a purge of another database");
    window = WindowHost{};
    boxes.shown.clear();
    auto other = lockedBy("purge", "comp.test");
    activate("Test Forum");
    auto s = open(RequestPurge);
    EXPECT_EQ(s->start(0), PurgeSession::Started::Running);
    drive(*s);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(storecheck::headers(forum), (std::set<uint32_t>{2}));
  }
  {
    SCOPED_TRACE("a scheduled count");
    window = WindowHost{};
    boxes.shown.clear();
    auto other = lockedBy("purge", "Test Forum");
    Mem.DoTask = TaskRunning;
    holdStep(TaskStepCount, forum.ID);
    auto s = open(RequestCount);
    EXPECT_TRUE(window.left);
    EXPECT_EQ(Mem.DoTask, TaskEnding);
    EXPECT_EQ(window.frame, std::vector<int>{EvTaskAborted});
    EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
    EXPECT_TRUE(boxes.shown.empty()) << "no box in a scheduled run";
  }
}

// Another program's indexing run holds the word list and the user goes on
// without it (Cancel): a purge or a count ends at its opening, not done,
// with nothing purged or recounted; a scheduled one ends its step unfinished.
TEST_F(PurgeWindowLogic, AJobWhoseOpensAreRefusedEndsAtItsOpeningNotDone) {
  const ForumsRecord forum = allMarkedDelete(3);
  const struct {
    int32_t request;
    bool scheduled;
  } cases[] = {{RequestPurge, false}, {RequestCount, false}, {RequestPurge, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.request) + (c.scheduled ? " scheduled" : ""));
    rt::ui::noteUserAction();  // each job is an action of its own
    window = WindowHost{};
    boxes.shown.clear();
    activate("Test Forum");
    testpeer::PeerProcess other(VM_IDS_PEER, {"exclusive", root, std::to_string(FnWordList), Mem.FileDir.clip(),
                                              MasIdxPath.clip(), Mem.Dirnamn.clip()});
    ASSERT_EQ(other.line(), "open");
    if (c.scheduled) {
      Mem.DoTask = TaskRunning;
      holdStep(TaskStepPurge, forum.ID);
    }
    auto s = open(c.request);
    if (!window.left && !c.scheduled) {
      s->start(0);
      drive(*s);
    }
    EXPECT_TRUE(window.left);
    EXPECT_FALSE(window.running);
    EXPECT_FALSE(window.finishShown);
    EXPECT_EQ(GlobalResponse, 2);
    if (c.scheduled) {
      EXPECT_EQ(Mem.DoTask, TaskEnding);
      EXPECT_EQ(window.frame, std::vector<int>{EvTaskAborted});
    } else {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].caption, "Database Busy");
    }
    EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
    s.reset();
    other.end();
    EXPECT_EQ(storecheck::headers(forum).size(), 3u) << "nothing purged";
    Mem.DoTask = TaskIdle;
  }
}

// A scheduled run over two databases and a third that is gone: each is
// purged once, the missing one is reported as an error, and the window
// hands the step after them to the frame.
TEST_F(PurgeWindowLogic, AScheduledRunOverTwoDatabasesAndAMissingOne) {
  import({importtest::forum(1, "A", "Ann")});
  import({importtest::article("<a@x>", "", "Start", "Ann")});
  const ForumsRecord forum = row("Test Forum"), news = row("comp.test");
  for (const ForumsRecord& db : {forum, news}) {
    importtest::StoringTest::Open files(db.DIRNUMBER);
    MsgNmbr.set();
    ASSERT_EQ(MsgNmbr.next(), 0);
    MSG.DUMMY = PurgeMarkDelete;
    ASSERT_EQ(MsgNmbr.put(), 0);
  }
  const uint32_t missing = news.ID + 100;
  // The run: purge the forum, the missing database, the newsgroup; then index.
  std::vector<std::pair<uint8_t, uint32_t>> steps = {
      {TaskStepPurge, missing}, {TaskStepPurge, news.ID}, {TaskStepIndex, forum.ID}};
  struct Report {
    uint8_t result, step;
    uint32_t database;
    bool operator==(const Report&) const = default;
  };
  std::vector<Report> reports;
  vm::tasks::setStepReport(
      [&](int32_t, uint8_t result, uint8_t step, uint32_t database) -> uint8_t {
        reports.push_back({result, step, database});
        if (steps.empty()) return TaskStepsDone;
        auto [type, db] = steps.front();
        steps.erase(steps.begin());
        holdStep(type, db);
        return type;
      });
  Mem.DoTask = TaskRunning;
  holdStep(TaskStepPurge, forum.ID);
  activate("Test Forum");
  auto s = open(RequestPurge);
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1);
  EXPECT_EQ(window.texts.title, " Scheduled Message Purging [Test Forum]");
  drive(*s);
  EXPECT_EQ(reports, (std::vector<Report>{{ResultOK, TaskStepPurge, forum.ID},
                                          {ResultError, TaskStepPurge, missing},
                                          {ResultOK, TaskStepPurge, news.ID}}));
  EXPECT_EQ(window.frame, std::vector<int>{EvTaskIndex});
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
  EXPECT_TRUE(storecheck::headers(forum).empty());
  EXPECT_TRUE(storecheck::headers(news).empty());
  EXPECT_EQ(storecheck::problems(), Problems{});
}

// Closed during a scheduled job: the run is wound up, also after a restart.
TEST_F(PurgeWindowLogic, ClosedDuringAScheduledJob) {
  import({importtest::forum(1, "A", "Ann")});
  const ForumsRecord forum = row("Test Forum");
  Mem.DoTask = TaskRunning;
  holdStep(TaskStepCount, forum.ID);
  activate("Test Forum");
  auto s = open(RequestCount);
  s->close();
  EXPECT_EQ(Mem.DoTask, TaskEnding);
  EXPECT_EQ(window.frame, std::vector<int>{EvTaskAborted});
  EXPECT_TRUE(window.left);
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
}

}  // namespace

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "runtime/ui/message.h"
#include "tests/vellam32/maintenance/duplicates_fixture.h"
#include "vellam32/maintenance/duplicatessession.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/cleanup.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/stephandover.h"

namespace {

using importtest::Msg;
using vm::maintenance::DuplicatesSession;

struct FakeView : jobtest::Recording<vm::maintenance::DuplicatesView> {
  void showNumbers(const vm::maintenance::DuplicateNumbers&) override {}
  void showTexts(const std::string& t, const vm::maintenance::DuplicateTexts& texts) override {
    title = t;
    heading = texts.heading;
  }
  void showStart(bool shown) override { startShown = shown; }
  void runTimer(bool on) override { timer = on; }
  void postDeferred() override { deferred = true; }
  void storePlace() override { ++placesStored; }
  void closeNow() override { closed = true; }
  std::string title, heading;
  bool startShown = true, timer = false, deferred = false, closed = false;
  int placesStored = 0;
};

class DuplicatesSessionTest : public duptest::DuplicatesTest {
 protected:
  void SetUp() override {
    DuplicatesTest::SetUp();
    while (NextTask(TaskOpIsBusy)) NextTask(TaskOpBusyDown);
    vm::tasks::setFramePoster([this](int e) { posted.push_back(e); });
    addMailDatabase("Owen Owner", "owen@home.org");
    std::vector<Msg> script;
    for (int i = 0; i < 40; ++i) {
      Msg m;
      m.target = "Owen Owner";
      m.subject = "S" + std::to_string(i);
      m.from = i % 2 ? "Ann Berg" : "Annie Berg";
      m.fromAddr = i % 2 ? "ann@x.org" : "ANN@x.org";
      m.to = "Owen Owner";
      m.toAddr = "owen@home.org";
      m.date = 80000 + i;
      m.text = "text\r\n";
      script.push_back(m);
    }
    import(script);
    ASSERT_EQ(result, 1);
    db = activate("Owen Owner");
  }
  void TearDown() override {
    vm::tasks::setFramePoster({});
    vm::tasks::setStepReport({});
    NextTask(TaskOpClear);
    Mem.DoTask = TaskIdle;
    while (NextTask(TaskOpIsBusy)) NextTask(TaskOpBusyDown);
    DuplicatesTest::TearDown();
  }
  // Ticks and deferred events until the session closes its window. Ticks
  // that find the job's commit still running (it ends on its own thread,
  // however long that takes) do not count against the limit.
  void drive(DuplicatesSession& s, int limit = 100000) {
    while (!view.closed && limit > 0) {
      if (view.deferred) {
        view.deferred = false;
        s.deferred();
      } else if (view.timer) {
        const bool waiting = s.job().committing();
        s.timer();
        if (waiting) std::this_thread::yield();
      } else {
        break;
      }
      if (!s.job().committing()) --limit;
    }
  }
  FakeView view;
  ForumsRecord db{};
  std::vector<int> posted;
};

// Abort asks before a stop that leaves counts to repair (No goes on), and
// stops at once in a step that changes nothing.
TEST_F(DuplicatesSessionTest, AbortAsksOnlyWhileRecordsChange) {
  rt::ui::MessageRecorder boxes;
  DuplicatesSession s(view);
  ASSERT_TRUE(s.open());
  EXPECT_EQ(view.title, " Duplicate Merging [Owen Owner]");
  EXPECT_EQ(view.heading, "Merge Duplicate Mail Partners");
  s.start();
  ASSERT_EQ(s.job().step(), vm::maintenance::CorrectAddresses);
  boxes.answers = {rt::ui::ButtonNo};
  s.abort();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Duplicate Person elimination interrupted");
  EXPECT_EQ(boxes.shown[0].defaultButton, rt::ui::ButtonNo);
  EXPECT_TRUE(s.job().running()) << "No goes on";
  while (s.job().step() != vm::maintenance::IdentifyDuplicatePersons && s.job().running()) s.timer();
  ASSERT_EQ(s.job().step(), vm::maintenance::IdentifyDuplicatePersons);
  s.abort();
  EXPECT_EQ(boxes.shown.size(), 1u) << "no question in step 2";
  EXPECT_FALSE(s.job().running());
  drive(s);
  EXPECT_TRUE(view.closed);
  EXPECT_EQ(view.placesStored, 1);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
}

// A window opened and closed without Start leaves the busy counter that
// another window raised as it was.
TEST_F(DuplicatesSessionTest, TheBusyCounterIsLoweredOnlyWhenRaised) {
  NextTask(TaskOpBusyUp);  // another window's
  {
    DuplicatesSession s(view);
    ASSERT_TRUE(s.open());
    s.closeRequest();
    drive(s);
    EXPECT_TRUE(view.closed);
  }
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1);
}

// In a scheduled run the session begins at once, reports its step and hands
// the next one (a count) to the frame.
TEST_F(DuplicatesSessionTest, AScheduledRunHandsOverToTheCount) {
  Mem.DoTask = TaskRunning;
  TasksRecord task{};
  task.DODUPELIM = 1;
  task.DOCOUNT = 1;
  CleanUp(CleanUpOpBegin, static_cast<int32_t>(sizeof task), &task);
  CleanUp(CleanUpOpAddDatabase, 0, nullptr, 0, 0, 0, static_cast<int32_t>(db.ID));
  CleanUp(CleanUpOpBuildSteps);
  posted.clear();
  DuplicatesSession s(view);
  ASSERT_TRUE(s.open());
  EXPECT_EQ(view.title, " Scheduled Duplicate Merging [Owen Owner]");
  EXPECT_TRUE(s.job().running());
  drive(s);
  EXPECT_TRUE(view.closed);
  EXPECT_EQ(s.job().result(), 1);
  EXPECT_EQ(s.nextStep(), TaskStepCount);
  EXPECT_EQ(posted, std::vector<int>{EvTaskCount});
  EXPECT_EQ(view.placesStored, 0);
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
  EXPECT_EQ(s.job().numbers().merged, 1);
  CleanUp(CleanUpOpAbort);
}

// The next step of the run merges a database that is gone: it is reported
// as failed and the run goes on with the step after it; the database merged
// before is not merged again in its place.
TEST_F(DuplicatesSessionTest, AScheduledStepOfAMissingDatabaseIsReportedFailed) {
  struct Report {
    uint8_t result, step;
    uint32_t database;
    bool operator==(const Report&) const = default;
  };
  const uint32_t missing = db.ID + 100;
  std::vector<Report> reports;
  vm::tasks::setStepReport([&](int32_t, uint8_t result, uint8_t step, uint32_t database) -> uint8_t {
    reports.push_back({result, step, database});
    if (reports.size() > 1) return TaskStepCount;
    BatchesRecord next{};
    next.TYPE = TaskStepDuplicates;
    next.DATABASE = missing;
    NextTask(TaskOpSetBatch, static_cast<int32_t>(sizeof next), &next);
    return TaskStepDuplicates;
  });
  Mem.DoTask = TaskRunning;
  {
    DuplicatesSession s(view);
    ASSERT_TRUE(s.open());
    drive(s);
    EXPECT_TRUE(view.closed);
    EXPECT_EQ(s.nextStep(), TaskStepCount);
  }
  EXPECT_EQ(reports, (std::vector<Report>{{ResultOK, TaskStepDuplicates, db.ID},
                                          {ResultError, TaskStepDuplicates, missing}}));
  EXPECT_EQ(posted, std::vector<int>{EvTaskCount});
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
}

}  // namespace

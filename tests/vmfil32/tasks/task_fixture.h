// The task engine's tests: the store fixture with a simulated clock, the
// engine's events caught instead of posted to a frame, and a driver that
// plays the main frame and the windows of a scheduled run (the import and
// the clean-up step windows) from a script.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "tests/vmfil32/tasks/taskrows_fixture.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/tasks/cleanup.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/schedule.h"
#include "vmfil32/tasks/taskclock.h"

namespace tasktest {

using namespace vm::tasks;

inline int32_t hhmm(int h, int m) { return rt::clockTime(h, m, 0); }

// What a scheduled import does in the script.
struct ImportScript {
  std::vector<uint32_t> databases;  // noted as having received messages
  uint8_t result = ResultOK;
  int32_t seconds = 10;
  bool closedEarly = false;  // the window is closed before the import finished
};

// A step window of the script: which step it ran, for which database.
struct StepRun {
  uint8_t type;
  uint32_t database;
  bool operator==(const StepRun&) const = default;
};

class TaskTest : public storetest::StoreTest, protected TaskRows {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    setAt(2026, 3, 10, hhmm(13, 0));
    setClock([this] { return clock; });
    setElapsedClock([this] { return elapsed; });
    setFramePoster([this](int e) { events.push_back(e), posted.push_back(e); });
    PostponedDate = PostponedTime = 0;
    NextTask(TaskOpClear);
    while (NextTask(TaskOpIsBusy)) NextTask(TaskOpBusyDown);
    Mem.DoTask = TaskIdle;
    for (int f : {FnTasks, FnBatches, FnTaskImports, FnTaskLog, FnTaskLogItems, FnForums})
      OP_CLOSE(OpOpenShared, f);
  }
  void TearDown() override {
    setClock({});
    setElapsedClock({});
    setFramePoster({});
    StoreTest::TearDown();
  }

  void setAt(int y, int m, int d, int32_t time) { clock = {rt::dayNumber(y, m, d), time}; }
  int32_t today() const { return clock.date; }
  // Moves the date and time and the monotonic clock alike.
  void advance(int32_t hundredths) {
    elapsed += hundredths;
    int64_t t = int64_t{clock.time} + hundredths;
    clock.date += static_cast<int32_t>(t / rt::kHundredthsPerDay);
    clock.time = static_cast<int32_t>(t % rt::kHundredthsPerDay);
  }

  void setting(uint8_t item, int32_t value) {
    std::string t;
    Konfig(KonfigSet2, item, value, t);
  }

  // Rows of the files the engine reads.
  void database(uint32_t id, uint8_t indexType = 0) {
    Forums.clear();
    FOR.ID = id;
    FOR.DESCRIPTION = "DB " + std::to_string(id);
    FOR.DIRNUMBER = id % 100;
    FOR.TYPE = 1;
    FOR.INDEXTYPE = indexType;
    ASSERT_EQ(Forums.add(), 0);
  }
  // A link whose result is left from an earlier run.
  static void link(uint32_t task, uint32_t batch) { TaskRows::link(task, batch, 2); }
  // An active task due today at `time` (stored), with the given steps.
  TasksRecord task(uint32_t id, int32_t nextTime, const std::string& steps = "") {
    TasksRecord t = activeTask(id, steps);
    t.DESCRIPTION = "Task " + std::to_string(id);
    t.RUNNEXTDATE = today();
    t.RUNNEXTTIME = storedTime(nextTime);
    return t;
  }

  // Plays the frame and the windows until the run is over (EvTasksDone) or
  // nothing is left to do; each event takes a minute. True when it ended.
  bool drive(int limit = 200) {
    while (!events.empty() && limit-- > 0) {
      int e = events.front();
      events.pop_front();
      advance(hhmm(0, 1));
      switch (e) {
        case EvNextTaskStep: RunNextBatch(); break;
        case EvTaskImport: runImport(); break;
        case EvImportsDone:
          CleanUp(CleanUpOpBuildSteps);
          EXPECT_EQ(CleanUp(CleanUpOpBuildSteps), 0) << "a second call builds nothing";
          break;
        case EvTaskPurge:
        case EvTaskIndex:
        case EvTaskCount:
        case EvTaskDuplicates: runStep(); break;
        case EvTaskAborted: CleanUp(CleanUpOpAbort); break;
        case EvTasksDone: Mem.DoTask = TaskIdle; return true;
        default: break;
      }
    }
    return false;
  }

  int postedCount(int event) const {
    int n = 0;
    for (int e : posted) n += e == event;
    return n;
  }

  Now clock;
  int64_t elapsed = 1000000;
  std::deque<int> events;
  std::vector<int> posted;
  std::map<uint32_t, ImportScript> imports;  // by procedure
  std::vector<uint32_t> imported;            // the procedures the wizard was opened for
  std::vector<StepRun> steps;                // the step windows, in order
  std::optional<StepRun> closeEarlyAt;       // the step window closed before its end

 private:
  void runImport() {
    BatchesRecord b{};
    NextTask(TaskOpGetBatch, static_cast<int32_t>(sizeof b), &b);
    imported.push_back(b.ID);
    const ImportScript& s = imports[b.ID];
    if (s.closedEarly) {
      Mem.DoTask = TaskEnding;
      StoreBatchResult(ResultError, 0);  // the import window's end stores nothing now
      events.push_back(EvTaskAborted);   // posted by the wizard as it closes
      return;
    }
    for (uint32_t db : s.databases) CleanUp(CleanUpOpAddDatabase, 0, nullptr, 0, 0, 0, int32_t(db));
    StoreBatchResult(s.result, s.seconds);
  }
  // The frame makes the step's database active; the window reports for the
  // active database and asks the frame for the step it is handed next.
  void runStep() {
    BatchesRecord b{};
    NextTask(TaskOpGetBatch, static_cast<int32_t>(sizeof b), &b);
    SelectBatchDatabase();
    StepRun run{static_cast<uint8_t>(b.TYPE), uint32_t{b.DATABASE}};
    steps.push_back(run);
    if (closeEarlyAt && *closeEarlyAt == run) {
      Mem.DoTask = TaskEnding;
      events.push_back(EvTaskAborted);
      return;
    }
    uint8_t next = CleanUp(CleanUpOpStepResult, 0, nullptr, 7, ResultOK, run.type,
                           static_cast<int32_t>(Mem.ForumNumber));
    events.push_back(next == TaskStepsDone ? int(EvTasksDone) : stepEvent(next));
  }
};

}  // namespace tasktest

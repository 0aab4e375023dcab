#include "vmfil32/tasks/cleanup.h"

#include <algorithm>
#include <cstring>

#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/schedule.h"
#include "vmfil32/tasks/tasklog.h"

namespace {

struct CleanUpState {
  TasksRecord task{};     // the copy of the running task
  bool running = false;   // between op 1 and the end of the run
  bool built = false;     // the steps of the run have been built
  BatchesRecord step{};   // the step handed out last
  std::vector<uint32_t> databases;              // DatabaseQueue, ascending, no duplicates
  std::vector<vm::tasks::CleanUpStep> steps;    // StepQueue, by SORTORDER then DBASEID
  int current = -1;                             // the entry handed out last
};

CleanUpState& state() {
  static CleanUpState s;
  return s;
}

uint8_t sortOrderOf(uint8_t step) {
  switch (step) {
    case TaskStepDuplicates: return 1;
    case TaskStepPurge: return 2;
    case TaskStepCount: return 3;
    case TaskStepIndex: return 4;
    default: return 0;
  }
}

void clearRun(CleanUpState& s) {
  s.task = TasksRecord{};
  s.step = BatchesRecord{};
  s.databases.clear();
  s.steps.clear();
  s.current = -1;
  s.built = false;
}

void addDatabase(CleanUpState& s, uint32_t id) {
  auto at = std::lower_bound(s.databases.begin(), s.databases.end(), id);
  if (at == s.databases.end() || *at != id) s.databases.insert(at, id);
}

// The index type of a database; 0 for one whose row is gone.
uint8_t indexTypeOf(uint32_t id) {
  OP_CLOSE(OpOpenShared, FnForums);
  Forums.clear();
  FOR.ID = id;
  uint8_t type = Forums.get(FOR_ForumKey) == rt::NoError ? FOR.INDEXTYPE : 0;
  OP_CLOSE(OpCloseCounted, FnForums);
  return type;
}

void buildSteps(CleanUpState& s) {
  const TasksRecord& t = s.task;
  for (uint32_t id : s.databases) {
    auto add = [&](uint8_t type) { s.steps.push_back({id, type, sortOrderOf(type), 0, 0}); };
    if (t.DODUPELIM) add(TaskStepDuplicates);
    if (t.DOPURGE) add(TaskStepPurge);
    if (t.DOCOUNT && !t.DOPURGE) add(TaskStepCount);  // a purge counts as well
    if (t.DOINDEX && indexTypeOf(id) != 0) add(TaskStepIndex);
  }
  std::stable_sort(s.steps.begin(), s.steps.end(), [](const auto& a, const auto& b) {
    return a.SORTORDER != b.SORTORDER ? a.SORTORDER < b.SORTORDER : a.DBASEID < b.DBASEID;
  });
  s.databases.clear();
}

// A run whose task ended early must be activated again in the task form.
void deactivateTask(uint32_t taskId) {
  vm::tasks::changeStoredTask(taskId, [](TasksRecord& t) {
    t.ACTIVE = 0;
    t.RUNNOWDATE = 0;
    t.RUNNOWTIME = 0;
  });
}

// FinishTaskRun: the run's log line is finished, a run that ended early
// deactivates its task, and the run's state is cleared.
uint8_t finishRun(CleanUpState& s, bool postDone) {
  bool early = Mem.DoTask == TaskEnding;
  vm::tasks::finishRunLine(vm::tasks::currentLogNumber(), early);
  if (early) deactivateTask(s.task.ID);
  clearRun(s);
  s.running = false;
  NextTask(TaskOpClear);
  if (postDone) vm::tasks::postToFrame(EvTasksDone);
  return TaskStepsDone;
}

// A report or request that comes when no run is going on: the frame is told
// that there is nothing left, so that it goes back to interactive use.
uint8_t noRun() {
  vm::tasks::postToFrame(EvTasksDone);
  return TaskStepsDone;
}

// StartCleanUpStep: the step's event (when the frame asked, op 3) and, for
// the first step of its type, the type's log line.
void startStep(uint8_t type, uint8_t op) {
  if (op == CleanUpOpBuildSteps) vm::tasks::postToFrame(vm::tasks::stepEvent(type));
  uint32_t log = vm::tasks::currentLogNumber();
  if (!vm::tasks::hasItemLine(log, type)) vm::tasks::addItemLine(log, type, 0);
}

// NextCleanUpStep: the first step that has not reported is handed out.
uint8_t nextStep(CleanUpState& s, uint8_t op) {
  auto it = std::find_if(s.steps.begin(), s.steps.end(),
                         [](const auto& e) { return e.RESULTCODE == ResultNotRun; });
  if (it == s.steps.end()) return finishRun(s, false);
  s.current = static_cast<int>(it - s.steps.begin());
  s.step = BatchesRecord{};
  s.step.TYPE = it->TYPE;
  s.step.DATABASE = it->DBASEID;
  NextTask(TaskOpSetBatch, static_cast<int32_t>(sizeof s.step), &s.step);
  startStep(it->TYPE, op);
  return op == CleanUpOpBuildSteps ? 0 : it->TYPE;
}

// StoreStepResult. A report of the type of the step handed out last settles
// that step, also when the window reports another database (one whose row
// was gone, so that the window could not switch to it); another report
// settles the step it names, or else the step handed out last. A report
// without a result counts as an error: a step that has reported is never
// handed out again.
void storeStepResult(CleanUpState& s, int32_t count, uint8_t result, uint8_t step,
                     uint32_t database) {
  uint8_t order = sortOrderOf(step);
  auto current = s.steps.end();
  if (s.current >= 0 && s.current < static_cast<int>(s.steps.size()))
    current = s.steps.begin() + s.current;
  auto it = current;
  if (it == s.steps.end() || it->SORTORDER != order) {
    it = std::find_if(s.steps.begin(), s.steps.end(), [&](const auto& e) {
      return e.DBASEID == database && e.SORTORDER == order;
    });
    if (it == s.steps.end()) it = current;
  }
  if (result == ResultNotRun) result = ResultError;
  uint8_t type = step;
  if (it != s.steps.end()) {
    it->RESULTCODE = result;
    it->EVENTTIME = count;
    type = it->TYPE;
  }
  vm::tasks::finishStepLine(vm::tasks::currentLogNumber(), type, result);
}

}  // namespace

uint8_t CleanUp(uint8_t op, int32_t size, const void* task, int32_t count, uint8_t result,
                uint8_t step, int32_t database) {
  if (Mem.DoTask == TaskIdle) return 0;
  CleanUpState& s = state();
  switch (op) {
    case CleanUpOpBegin:
      clearRun(s);
      if (task && size > 0)
        std::memcpy(&s.task, task, std::min<std::size_t>(static_cast<std::size_t>(size),
                                                         sizeof s.task));
      s.running = true;
      return 0;
    case CleanUpOpAddDatabase:
      addDatabase(s, static_cast<uint32_t>(database));
      return 0;
    case CleanUpOpBuildSteps:
      if (!s.running || s.built) return 0;
      s.built = true;
      buildSteps(s);
      if (s.steps.empty()) return finishRun(s, true);
      return nextStep(s, op);
    case CleanUpOpStepResult:
      if (!s.running) return TaskStepsDone;
      storeStepResult(s, count, result, step, static_cast<uint32_t>(database));
      return nextStep(s, op);
    case CleanUpOpNextStep:
      if (!s.running) return TaskStepsDone;
      return nextStep(s, op);
    case CleanUpOpAbort:
      if (!s.running) return noRun();
      return finishRun(s, true);
    default: return 0;
  }
}

namespace vm::tasks {

std::vector<uint32_t> notedDatabases() { return state().databases; }
std::vector<CleanUpStep> cleanUpSteps() { return state().steps; }

}  // namespace vm::tasks

/*
 * Holds the records of the one run in a process-wide state and moves the run on one event at a
 * time. NextTask copies records in and out of that state; its start op resets the task's
 * procedures and posts EvNextTaskStep. RunNextBatch then hands one procedure to the frame and
 * returns, and StoreBatchResult records the outcome and posts the event again. When no procedure
 * is left, the task is updated and EvImportsDone opens the way for the clean-up. Once Mem.DoTask
 * is TaskEnding, RunNextBatch and StoreBatchResult do nothing, so the chain stops.
 */
#include "vmfil32/tasks/nexttask.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "runtime/ui/event.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/tasks/cleanup.h"
#include "vmfil32/tasks/schedule.h"
#include "vmfil32/tasks/tasklog.h"

namespace {

constexpr int kLockSeconds = 5;

// The run's state, one set for the whole process.
struct RunState {
  int32_t busy = 0;          // the busy counter
  TasksRecord task{};        // the task of the run
  BatchesRecord batch{};     // the current import procedure or clean-up step
  TaskImportsRecord link{};  // the link row of the procedure being imported
  uint32_t logNumber = 0;    // TaskLog.TASKLOGID of the run
  // Keeps a late EvNextTaskStep from ending the import phase a second time; startRun sets it back.
  bool importsDone = false;  // the import phase of the run has ended
  // The procedures started in this run and the result their import window
  // reported (0 while it runs), so that a row whose result could not be
  // written is neither imported twice nor waited for.
  std::map<uint32_t, uint8_t> started;
};

RunState& state() {
  static RunState s;
  return s;
}

vm::tasks::FramePoster& poster() {
  static vm::tasks::FramePoster p;
  return p;
}

template <class R>
void copyIn(R& held, int32_t length, const void* buffer) {
  if (!buffer || length <= 0) return;
  // The held record is emptied first, so a short buffer leaves the remaining fields at their
  // defaults and not at values of the previous record. With no buffer or no length the held record
  // stays as it was.
  held = R{};
  std::memcpy(&held, buffer, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof held));
}

template <class R>
void copyOut(const R& held, int32_t length, void* buffer) {
  if (!buffer || length <= 0) return;
  std::memcpy(buffer, &held, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof held));
}

// Every procedure of the task starts the run as not run.
void resetProcedures(uint32_t taskId) {
  OP_CLOSE(OpOpenShared, FnTaskImports);
  TaskImports.lock(kLockSeconds);
  TaskImports.clear();
  TIM.TASKID = taskId;
  TaskImports.setFrom(TIM_TASKKEY);
  // The rows of a task follow one another in this key, so the first row of another task ends the
  // loop.
  while (TaskImports.next() == rt::NoError && TIM.TASKID == taskId) {
    TIM.RESULTCODE = ResultNotRun;
    TIM.EVENTTIME = 0;
    UppDat(TaskImports, UpdPut, UpdRelease);
  }
  TaskImports.unlock();
  OP_CLOSE(OpCloseCounted, FnTaskImports);
}

// Needs a run mode other than TaskIdle: CleanUp returns at once while idle, and the clean-up would
// then have neither its copy of the task nor its running flag. The event is posted last, when the
// whole state is ready for RunNextBatch.
void startRun(const TasksRecord& task) {
  RunState& s = state();
  s.task = task;
  s.batch = BatchesRecord{};
  s.link = TaskImportsRecord{};
  s.importsDone = false;
  s.started.clear();
  resetProcedures(task.ID);
  s.logNumber = vm::tasks::lastLogNumber() + 1;
  CleanUp(CleanUpOpBegin, static_cast<int32_t>(sizeof s.task), &s.task);
  vm::tasks::postToFrame(EvNextTaskStep);
}

// The import phase is over: the task is updated and the clean-up begins.
void endImportPhase(TasksRecord& task, uint8_t importResult) {
  RunState& s = state();
  task.RESULTCODE = importResult;
  vm::tasks::UpdateTaskAfterRun(task, s.logNumber);
  s.importsDone = true;
  // With the held task ID at 0, RunNextBatch treats later events as belonging to no run. The log
  // number is not cleared, because the clean-up steps still write their lines under it. The
  // caller's own copy of the task is not affected.
  NextTask(TaskOpClear);
  vm::tasks::postToFrame(EvImportsDone);
}

[[maybe_unused]] const bool registered =
    vm::registerSemaProcedure(SemaRunNextBatch, [] { return RunNextBatch(), uint8_t{0}; }) &&
    vm::registerSemaProcedure(SemaSelectBatchDatabase,
                              [] { return SelectBatchDatabase(), uint8_t{0}; });

}  // namespace

uint8_t NextTask(uint8_t op, int32_t length, void* buffer) {
  RunState& s = state();
  switch (op) {
    case TaskOpPostNext:
      if (Mem.DoTask != TaskEnding) vm::tasks::postToFrame(EvNextTaskStep);
      return 0;
    case TaskOpClear:
      s.task = TasksRecord{};
      s.batch = BatchesRecord{};
      s.link = TaskImportsRecord{};
      return 0;
    case TaskOpBusyUp: ++s.busy; return 0;
    case TaskOpIsBusy: return s.busy > 0 ? 1 : 0;
    case TaskOpBusyDown:
      // A surplus decrement is ignored; a negative count would swallow the next TaskOpBusyUp, and
      // an open window would go unnoticed.
      if (s.busy > 0) --s.busy;
      return 0;
    case TaskOpStart: {
      if (!buffer || length <= 0) return 0;
      TasksRecord task{};
      copyIn(task, length, buffer);
      startRun(task);
      return 0;
    }
    case TaskOpGetTask: copyOut(s.task, length, buffer); return 0;
    case TaskOpSetBatch: copyIn(s.batch, length, buffer); return 0;
    case TaskOpGetBatch: copyOut(s.batch, length, buffer); return 0;
    case TaskOpSetLink: copyIn(s.link, length, buffer); return 0;
    case TaskOpGetLink: copyOut(s.link, length, buffer); return 0;
    default: return 0;
  }
}

// Each call walks the task's rows from the start. With procedures A and B finished and C not
// started, the call combines the results of A and B, finishes their log lines, launches C and
// leaves. The call after C's report finds no row to start, so phaseOver stays true and the phase
// ends.
void RunNextBatch() {
  RunState& s = state();
  if (Mem.DoTask == TaskEnding) return;
  if (s.task.ID == 0 || s.importsDone) return;  // no run, or its imports are done
  TasksRecord task{};
  NextTask(TaskOpGetTask, static_cast<int32_t>(sizeof task), &task);
  OP_CLOSE(OpOpenShared, FnTasks, FnBatches, FnTaskLogItems, FnTaskLog, FnTaskImports);
  uint8_t importResult = ResultNotRun;
  bool phaseOver = true;
  int count = 0;
  TaskImports.clear();
  TIM.TASKID = task.ID;
  TaskImports.setFrom(TIM_TASKKEY);
  while (TaskImports.next() == rt::NoError && TIM.TASKID == task.ID) {
    ++count;
    // Copied out because TIM is the shared record buffer of the file, and other functions are
    // called before the row is last used.
    const TaskImportsRecord row = TIM;
    uint8_t result = row.RESULTCODE;
    if (auto it = s.started.find(row.BATCHID); result == ResultNotRun && it != s.started.end()) {
      if (it->second == ResultNotRun) {  // its import has not reported yet
        // A second event arrived while the import window is still at work. Leaving here neither
        // starts the procedure again nor ends the phase.
        phaseOver = false;
        break;
      }
      result = it->second;
    }
    if (result != ResultNotRun) {
      importResult = vm::tasks::combineResult(importResult, result);
      vm::tasks::finishImportLine(s.logNumber, row.BATCHID, result);
      continue;
    }
    // The first row gets this far only before it has been imported, so the run's own line is added
    // once, ahead of its item lines.
    if (count == 1) vm::tasks::addRunLine(s.logNumber, task.ID);
    vm::tasks::addItemLine(s.logNumber, TaskStepImport, row.BATCHID);
    Batches.clear();
    BAT.ID = row.BATCHID;
    if (Batches.get(BAT_IDKEY) != rt::NoError) break;  // the procedure is gone: the phase ends
    BatchesRecord batch = BAT;
    TaskImportsRecord link = row;
    NextTask(TaskOpSetBatch, static_cast<int32_t>(sizeof batch), &batch);
    NextTask(TaskOpSetLink, static_cast<int32_t>(sizeof link), &link);
    // Noted before the event goes out: a receiver set with setFramePoster is called directly and
    // could report back before postToFrame returns.
    s.started[row.BATCHID] = ResultNotRun;
    vm::tasks::postToFrame(EvTaskImport);
    phaseOver = false;
    break;
  }
  if (phaseOver) endImportPhase(task, importResult);
  OP_CLOSE(OpCloseCounted, FnTasks, FnBatches, FnTaskLogItems, FnTaskLog, FnTaskImports);
}

void StoreBatchResult(uint8_t result, int32_t elapsed) {
  RunState& s = state();
  if (Mem.DoTask == TaskEnding) return;
  TaskImportsRecord link{};
  NextTask(TaskOpGetLink, static_cast<int32_t>(sizeof link), &link);
  if (link.TASKID == 0 && link.BATCHID == 0) return;  // no procedure is being imported
  // Anything but ResultOK becomes an error, so a reported procedure can never look like one that
  // has not run.
  if (result != ResultOK) result = ResultError;
  // Stored in memory before the row is held. If the hold fails, RunNextBatch takes the result from
  // here, and the event below still moves the run on.
  s.started[link.BATCHID] = result;
  OP_CLOSE(OpOpenShared, FnTaskImports);
  TaskImports.clear();
  TIM.TASKID = link.TASKID;
  TIM.BATCHID = link.BATCHID;
  if (HoldRec(TaskImports, &TIM_TASKKEY, 1, 0, "") == 1) {
    TIM.RESULTCODE = result;
    TIM.EVENTTIME = result == ResultOK ? elapsed : 0;
    UppDat(TaskImports, UpdPut, UpdRelease);
  }
  OP_CLOSE(OpCloseCounted, FnTaskImports);
  NextTask(TaskOpPostNext);
}

void SelectBatchDatabase() {
  BatchesRecord step{};
  NextTask(TaskOpGetBatch, static_cast<int32_t>(sizeof step), &step);
  OP_CLOSE(OpOpenShared, FnForums);
  Forums.clear();
  FOR.ID = step.DATABASE;
  if (Forums.get(FOR_ForumKey) == rt::NoError) vm::setActiveDatabase(FOR);
  OP_CLOSE(OpCloseCounted, FnForums);
}

namespace vm::tasks {

int stepEvent(uint8_t step) {
  switch (step) {
    case TaskStepPurge: return EvTaskPurge;
    case TaskStepIndex: return EvTaskIndex;
    // Import has no case here, as RunNextBatch posts EvTaskImport itself.
    case TaskStepCount: return EvTaskCount;
    case TaskStepDuplicates: return EvTaskDuplicates;
    default: return 0;
  }
}

void setFramePoster(FramePoster p) { poster() = std::move(p); }

void postToFrame(int event) {
  if (poster())
    poster()(event);
  else
    rt::ui::postToFrame(event);
}

uint32_t currentLogNumber() { return state().logNumber; }

}  // namespace vm::tasks

/*
 * Keeps the log through the shared record buffers TLO and TLI: a function fills or finds a record
 * there, changes its fields and writes it with UppDat. Opened and Locked release files and locks
 * on every return path. Since the buffers are global, each call overwrites what an earlier one
 * left in them.
 */
#include "vmfil32/tasks/tasklog.h"

#include <limits>

#include "vmfil32/store/filetable.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/tasks/taskclock.h"
#include "vmfil32/tasks/taskcodes.h"

namespace vm::tasks {
namespace {

constexpr int kLockSeconds = 5;
constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();

// Opens a file of the log for the length of a scope.
struct Opened {
  explicit Opened(FileNumber n) : number(n) { OP_CLOSE(OpOpenShared, number); }
  ~Opened() { OP_CLOSE(OpCloseCounted, number); }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  FileNumber number;
};

// TaskLogItems locked for the length of a scope (waiting up to 5 seconds;
// the write goes ahead when another user keeps it locked longer).
struct Locked {
  Locked() { TaskLogItems.lock(kLockSeconds); }
  ~Locked() { TaskLogItems.unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// Reads the run's last line of a type into TLI: true when it is there.
bool readLastOfType(uint32_t logNumber, uint32_t type) {
  // Seeks past the last possible start of this run and type, then steps back one record. For run 7
  // and type 4, a run with only type 2 lines would land on one of those, so run and type are
  // compared again. After false, TLI may hold a foreign line and must not be written.
  TaskLogItems.clear();
  TLI.TASKLOGID = logNumber;
  TLI.TYPE = type;
  TLI.DATESTARTED = kHighest;
  TLI.TIMESTARTED = kHighest;
  TaskLogItems.setFrom(TLI_IDKEY);
  return TaskLogItems.previous() == 0 && TLI.TASKLOGID == logNumber && TLI.TYPE == type;
}

bool readRunLine(uint32_t logNumber) {
  TaskLog.clear();
  TLO.TASKLOGID = logNumber;
  return logNumber != 0 && TaskLog.get(TLO_IDKEY) == 0;
}

void stampFinish() {
  // One reading serves both fields, so date and time belong to the same moment.
  Now n = now();
  TLI.DATEFINISHED = n.date;
  TLI.TIMEFINISHED = storedTime(n.time);
}

}  // namespace

void addRunLine(uint32_t logNumber, uint32_t taskId) {
  Opened f(FnTaskLog);
  Now n = now();
  TaskLog.clear();
  TLO.TASKLOGID = logNumber;
  TLO.TASKID = taskId;
  TLO.DATESTARTED = n.date;
  TLO.TIMESTARTED = storedTime(n.time);
  UppDat(TaskLog, UpdAdd, UpdRelease);
}

bool runLineStart(uint32_t logNumber, int32_t& date, int32_t& time) {
  Opened f(FnTaskLog);
  date = time = 0;
  if (!readRunLine(logNumber)) return false;
  date = TLO.DATESTARTED;
  time = TLO.TIMESTARTED;
  return true;
}

void finishRunLine(uint32_t logNumber, bool endedEarly) {
  Opened f(FnTaskLog);
  Opened items(FnTaskLogItems);
  uint8_t result = ResultNotRun;
  // With the other key fields cleared, reading starts at the run's first line. Results 1, 2, 1
  // combine from 0 to 1, 2 and 2; a run without lines stays at 0.
  TaskLogItems.clear();
  TLI.TASKLOGID = logNumber;
  TaskLogItems.setFrom(TLI_IDKEY);
  while (TaskLogItems.next() == 0 && TLI.TASKLOGID == logNumber)
    result = combineResult(result, TLI.RESULTCODE);
  // After the loop, so that an early end counts as an error even when all lines are OK.
  if (endedEarly) result = ResultError;
  if (!readRunLine(logNumber)) return;
  Now n = now();
  TLO.DATEFINISHED = n.date;
  TLO.TIMEFINISHED = storedTime(n.time);
  TLO.RESULTCODE = result;
  UppDat(TaskLog, UpdPut, UpdRelease);
}

uint32_t lastLogNumber() {
  Opened f(FnTaskLog);
  TaskLog.set(&TLO_IDKEY);
  return TaskLog.previous() == 0 ? uint32_t{TLO.TASKLOGID} : 0;
}

void addItemLine(uint32_t logNumber, uint32_t type, uint32_t batchId) {
  Opened f(FnTaskLogItems);
  Now n = now();
  TaskLogItems.clear();
  TLI.TASKLOGID = logNumber;
  TLI.TYPE = type;
  TLI.BATCHID = batchId;
  TLI.DATESTARTED = n.date;
  TLI.TIMESTARTED = storedTime(n.time);
  UppDat(TaskLogItems, UpdAdd, UpdRelease);
}

bool hasItemLine(uint32_t logNumber, uint32_t type) {
  Opened f(FnTaskLogItems);
  return readLastOfType(logNumber, type);
}

void finishImportLine(uint32_t logNumber, uint32_t batchId, uint8_t result) {
  Opened f(FnTaskLogItems);
  // Declared after the file is opened, so it is released before the file closes; it covers both
  // the read and the write.
  Locked lock;
  if (!readLastOfType(logNumber, TaskStepImport)) return;
  // All procedures of a run share type 1, so this walks back to the latest line with the batch and
  // gives up where the run or type changes.
  while (TLI.BATCHID != batchId)
    if (TaskLogItems.previous() != 0 || TLI.TASKLOGID != logNumber ||
        TLI.TYPE != TaskStepImport)
      return;
  // A line already finished keeps its first time and result.
  if (TLI.DATEFINISHED != 0) return;
  stampFinish();
  TLI.RESULTCODE = result;
  UppDat(TaskLogItems, UpdPut, UpdRelease);
}

void finishStepLine(uint32_t logNumber, uint32_t type, uint8_t result) {
  Opened f(FnTaskLogItems);
  Locked lock;
  if (!readLastOfType(logNumber, type)) return;
  stampFinish();
  // Several reports can meet in one line: a 1 arriving after a 2 leaves the 2, while the finish
  // time moves on with each report.
  TLI.RESULTCODE = combineResult(TLI.RESULTCODE, result);
  UppDat(TaskLogItems, UpdPut, UpdRelease);
}

}  // namespace vm::tasks

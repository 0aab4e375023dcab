// The task engine: runs one scheduled task at a time, unattended. A run
// imports the task's procedures one after the other (the main frame opens
// the Import Wizard for each), then hands out its clean-up steps per
// database (CleanUp, cleanup.h), and writes the task log.
//
// NextTask holds the run's state: the task record of the run, the current
// import procedure or clean-up step (in the Batches layout), the link row of
// the procedure being imported, the busy counter and the run's log number.
// The busy counter is a process-wide count of the open windows that a
// scheduled run must not interrupt; the scheduler tick starts no task while
// it is above 0.
#pragma once

#include <cstdint>
#include <functional>

#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/taskcodes.h"

enum TaskOp : uint8_t {
  TaskOpPostNext = 10,  // EvNextTaskStep to the frame, unless the run is ending (mode 6)
  TaskOpClear = 11,     // clears the held task, procedure and link records
  TaskOpBusyUp = 12,    // the counter + 1
  TaskOpIsBusy = 13,    // 1 while the counter is above 0, else 0
  TaskOpBusyDown = 14,  // the counter - 1, never below 0
  TaskOpStart = 15,     // starts a run of the given Tasks record
  TaskOpGetTask = 16,   // copies the held task record out
  TaskOpSetBatch = 17,  // copies the given Batches record into the held one
  TaskOpGetBatch = 18,  // copies the held procedure or step out
  TaskOpSetLink = 19,   // copies the given TaskImports record into the held one
  TaskOpGetLink = 20,   // copies the held link record out
};

// The operation copies to or from the caller's record buffer (length bytes,
// at most the record's size). Only op 13 gives a meaningful result; every
// other op gives 0, and an op the engine does not hold does nothing.
uint8_t NextTask(uint8_t op, int32_t length = 0, void* buffer = nullptr);

// The import window's end in a run (run mode 2): result 1 when the import
// ran to its end (with its time in seconds), else 2. Stores the result in
// the held procedure's TaskImports row and posts the next step. Nothing in
// run mode 6.
void StoreBatchResult(uint8_t result, int32_t elapsed);

// One step of the import phase (SemaFore 208, on EvNextTaskStep): finishes
// the log lines of the procedures that have run, starts the next procedure
// (EvTaskImport), or, when none is left, updates the task and posts
// EvImportsDone.
void RunNextBatch();

// Makes the database of the held procedure or step the active one
// (SemaFore 221); nothing changes when its row of the database list is gone.
void SelectBatchDatabase();

namespace vm::tasks {

// The event that hands a clean-up step to the frame (0 for other codes).
int stepEvent(uint8_t step);

// Where the engine's events go: the main frame (window 1) unless a test
// sets another receiver; an empty function sets the frame again.
using FramePoster = std::function<void(int event)>;
void setFramePoster(FramePoster poster);
void postToFrame(int event);

// The log number (TaskLog.TASKLOGID) of the current run; 0 before the first.
uint32_t currentLogNumber();

}  // namespace vm::tasks

// The task engine's entry point for the rest of the program: NextTask, by
// operation. Here so far: the task busy counter, a process-wide count of
// the open windows that a scheduled run must not interrupt (the add-forum
// and add-mail windows, the preferences, the Import Wizard, the rebuild
// window at a start, the merge dialog at Start). The scheduler tick starts
// no task while it is above 0.
#pragma once

#include <cstdint>

enum TaskOp : uint8_t {
  TaskOpBusyUp = 12,    // the counter + 1; result 0
  TaskOpIsBusy = 13,    // 1 while the counter is above 0, else 0
  TaskOpBusyDown = 14,  // the counter - 1, never below 0; result 0
  TaskOpGetBatch = 18,  // copies out the import procedure of the running step (length, Batches buffer)
};

// Ops 12 to 14 take no further arguments. An op that the engine does not
// hold gives 0 and does nothing.
uint8_t NextTask(uint8_t op, int32_t length = 0, void* buffer = nullptr);

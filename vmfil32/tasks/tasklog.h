// The task log: one TaskLog line per run and, per run, one TaskLogItems line
// per import procedure (type 1) and per clean-up step type. Each helper opens
// and closes the files it uses; times are stored one-based (taskclock.h).
#pragma once

#include <cstdint>

namespace vm::tasks {

// The run's TaskLog line, started now; the rest 0.
void addRunLine(uint32_t logNumber, uint32_t taskId);
// The start of the run's TaskLog line into date and time; false (both 0)
// when the run has none.
bool runLineStart(uint32_t logNumber, int32_t& date, int32_t& time);
// Finishes the run's TaskLog line now, when it exists, with the combined
// result of its item lines (and an error for a run that ended early).
void finishRunLine(uint32_t logNumber, bool endedEarly);
// The number of the last run in the log; 0 when the log is empty.
uint32_t lastLogNumber();

// A TaskLogItems line of the run, started now; the rest 0.
void addItemLine(uint32_t logNumber, uint32_t type, uint32_t batchId);
// Whether the run's last line of a step type exists (read backwards from the
// run's highest key of that type).
bool hasItemLine(uint32_t logNumber, uint32_t type);
// Finishes the run's line of a procedure when it is not finished yet: now,
// with the result. TaskLogItems is locked meanwhile.
void finishImportLine(uint32_t logNumber, uint32_t batchId, uint8_t result);
// Finishes the run's last line of a step type now and combines the result
// into it. TaskLogItems is locked meanwhile.
void finishStepLine(uint32_t logNumber, uint32_t type, uint8_t result);

}  // namespace vm::tasks

// The codes of a scheduled run that its engine, its clean-up phase and its
// log share: the step codes, the results, and the rule by which results
// combine.
#pragma once

#include <cstdint>

// Step codes: TaskLogItems.TYPE, Batches.TYPE of a held step, what CleanUp
// hands out.
enum TaskStep : uint8_t {
  TaskStepImport = 1,      // "Import" + the procedure's description
  TaskStepPurge = 2,       // "Purging messages"
  TaskStepIndex = 4,       // "Word indexing"
  TaskStepCount = 5,       // "Counting messages"
  TaskStepDuplicates = 6,  // "Merging Duplicate Persons"
  TaskStepsDone = 14,      // no step left: the run is over
};

// Results of procedures, steps and runs ("Not run", "OK", "Error").
enum TaskResult : uint8_t {
  ResultNotRun = 0,
  ResultOK = 1,
  ResultError = 2,
};

namespace vm::tasks {

// The one rule by which results combine: a stored 0 takes the new value, a
// stored 1 becomes 2 when a 2 arrives, otherwise the stored value stays.
constexpr uint8_t combineResult(uint8_t stored, uint8_t arriving) {
  if (stored == ResultNotRun) return arriving;
  if (stored == ResultOK && arriving == ResultError) return ResultError;
  return stored;
}

}  // namespace vm::tasks

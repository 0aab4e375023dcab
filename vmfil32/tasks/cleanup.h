// The clean-up phase of a scheduled run. The import engine notes every
// database that received messages; once the imports are done, CleanUp builds
// the run's steps (duplicate merging, purging, counting, word indexing, in
// that order, each database by database) and hands them to the main frame
// one at a time. Each step window reports its result back with op 4 and
// learns which step comes next; code 14 ends the run.
#pragma once

#include <cstdint>
#include <vector>

enum CleanUpOp : uint8_t {
  CleanUpOpBegin = 1,        // a run starts: the queues are emptied, the task record copied
  CleanUpOpAddDatabase = 2,  // a database that received messages (once each)
  CleanUpOpBuildSteps = 3,   // the imports are done: build the steps, hand out the first
  CleanUpOpStepResult = 4,   // a step window reports (count, result, step, database)
  CleanUpOpNextStep = 5,     // hand out the next step without a result
  CleanUpOpAbort = 6,        // the run ended early: wind it up, EvTasksDone
};

// Returns the code of the step handed out (TaskStep; 14 when the run is
// over), or 0 when the op hands out nothing. Op 1 reads the task record
// (size bytes at task), op 2 the database, op 4 count, result, step and
// database; the others read nothing. While the run mode is 0 every op
// returns 0 at once and changes nothing.
uint8_t CleanUp(uint8_t op, int32_t size = 0, const void* task = nullptr, int32_t count = 0,
                uint8_t result = 0, uint8_t step = 0, int32_t database = 0);

namespace vm::tasks {

// One clean-up step of the run.
struct CleanUpStep {
  uint32_t DBASEID = 0;    // the database
  uint8_t TYPE = 0;        // TaskStep
  uint8_t SORTORDER = 0;   // 1 duplicate merging, 2 purge, 3 count, 4 word indexing
  uint8_t RESULTCODE = 0;  // 0 until the step has reported
  int32_t EVENTTIME = 0;   // the figure the step reported with its result
};

// The databases noted so far in the run (ascending), and the run's steps in
// the order they are handed out.
std::vector<uint32_t> notedDatabases();
std::vector<CleanUpStep> cleanUpSteps();

}  // namespace vm::tasks

// The end of a clean-up step of a scheduled run, as every step window hands
// it over: the step's result goes to the task engine (CleanUp op 4), which
// answers with the next step; a window that does the same step for the next
// database of the run makes that database the active one; otherwise the
// frame learns the next step by its event (EvTasksDone after the last). A
// run whose step ended early is wound up by the frame on EvTaskAborted.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace vm::tasks {

// Where the end of a step is reported (seconds, result, step code,
// database); it gives the code of the next step. The task engine's CleanUp
// unless a test sets another; an empty function sets CleanUp again.
using StepReport =
    std::function<uint8_t(int32_t seconds, uint8_t result, uint8_t step, uint32_t database)>;
void setStepReport(StepReport report);

// Reports the end of a step; the code of the next one.
uint8_t reportStep(int32_t seconds, uint8_t result, uint8_t step, uint32_t database);

// The frame's event for the next step: the step's event, EvTasksDone when
// the run has no step left (TaskStepsDone), else 0.
int nextStepEvent(uint8_t next);
// Posts that event to the frame (nothing for 0).
void postNextStep(uint8_t next);

// When `next` is one of `own` (steps the window goes on with itself), makes
// the database of the held step the active one (SemaFore 221) and gives
// true. A held step whose database is gone (no longer in the database list,
// or not made the active one) is reported as failed and the step after it
// is looked at, so that the database of the step before is never taken in
// its place. False when `next` is a step for the frame (or none).
bool selectNextDatabase(uint8_t& next, std::initializer_list<uint8_t> own);

// A step that ends before its work is done while the run goes on: the run
// is ending (TaskEnding) and the frame gets EvTaskAborted. Nothing outside a
// running task.
void abortRun();

}  // namespace vm::tasks

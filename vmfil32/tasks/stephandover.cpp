/*
 * Passes step results on through one replaceable function and turns the step code it returns into
 * a frame event or a change of database. selectNextDatabase() may report several steps in a row
 * and leaves in next the code that is finally valid, for the window or for postNextStep().
 */
#include "vmfil32/tasks/stephandover.h"

#include <algorithm>

#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/cleanup.h"
#include "vmfil32/tasks/nexttask.h"

namespace vm::tasks {

namespace {

// A local static exists from the first call on, whatever the order of static initialization.
StepReport& stepReport() {
  static StepReport r;
  return r;
}

// Whether the database list still holds the database.
bool databaseListed(uint32_t id) {
  OP_CLOSE(OpOpenShared, FnForums);
  Forums.clear();
  FOR.ID = id;
  const bool found = id != 0 && Forums.get(FOR_ForumKey) == 0;
  OP_CLOSE(OpCloseCounted, FnForums);
  return found;
}

}  // namespace

void setStepReport(StepReport report) { stepReport() = std::move(report); }

uint8_t reportStep(int32_t seconds, uint8_t result, uint8_t step, uint32_t database) {
  if (stepReport()) return stepReport()(seconds, result, step, database);
  return CleanUp(CleanUpOpStepResult, 0, nullptr, seconds, result, step,
                 static_cast<int32_t>(database));
}

int nextStepEvent(uint8_t next) { return next == TaskStepsDone ? int{EvTasksDone} : stepEvent(next); }

void postNextStep(uint8_t next) {
  if (const int event = nextStepEvent(next)) postToFrame(event);
}

bool selectNextDatabase(uint8_t& next, std::initializer_list<uint8_t> own) {
  while (std::find(own.begin(), own.end(), next) != own.end()) {
    BatchesRecord step{};
    NextTask(TaskOpGetBatch, static_cast<int32_t>(sizeof step), &step);
    SemaFore(SemaSelectBatchDatabase);
    // SemaFore's outcome is read from Mem.ForumNumber, since a failed switch could leave the
    // previous database active.
    if (Mem.ForumNumber == step.DATABASE && databaseListed(step.DATABASE)) return true;
    // The answer replaces next, so the loop ends at the first step outside own.
    next = reportStep(0, ResultError, next, step.DATABASE);
  }
  return false;
}

void abortRun() {
  // A second call finds TaskEnding and posts no second event.
  if (Mem.DoTask != TaskRunning) return;
  Mem.DoTask = TaskEnding;
  postToFrame(EvTaskAborted);
}

}  // namespace vm::tasks

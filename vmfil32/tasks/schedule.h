// Scheduling: when a task is due and, after a run or a skipped run, when it
// is due next. The scheduler tick TaskMonitor runs every 15 seconds on the
// main frame's thread (SemaFore 206); when it finds a due task it sets the
// run mode to 1 and posts EvRunDueTask to the frame, which opens the task
// processing window.
//
// Settings: CfgTaskBlockFrom and CfgTaskBlockTo (stored times of day,
// taskclock.h) bound the daily quiet period; CfgTasksOff not 0 starts no task.
#pragma once

#include <cstdint>
#include <functional>

#include "vmfil32/store/task_files.h"

// A postponement set by the task processing window: no task starts before
// this date and stored time of day. 0 or 1 in both: none.
extern int32_t PostponedDate;
extern int32_t PostponedTime;

// The scheduler tick. It does nothing while a task is due or running, while
// a window that excludes runs is open (the busy counter), while tasks are
// off, before the postponement, and strictly inside the quiet period (a
// period whose end is not after its start has no effect).
void TaskMonitor();

// Copies the first due task (in the order the tasks were added) into the
// buffer (size bytes) and returns true; false when no task is due. An
// inactive task and one without an import procedure are never due. A
// run-now request of today or yesterday makes a task due (one of earlier
// days is ignored); otherwise the task is due from its next date and time.
bool FindDueTask(int32_t size, void* buffer);

// Computes the next run of the given task copy from today (weekly on the
// flagged weekdays, else monthly on the given days, else none: the task is
// deactivated), writes it over the stored task with the run-now request
// cleared and the last run now, and leaves the result in the copy.
void ScheduleNextRun(int32_t size, void* task);

namespace vm::tasks {

// Reads and holds the stored task of that ID, lets `change` change it and
// writes it (the files opened and closed here). False, with nothing
// written, when the task cannot be held (the hold's report says why).
bool changeStoredTask(uint32_t id, const std::function<void(TasksRecord&)>& change);

// The next date of a task run or skipped on `today`; 0 when it does not
// repeat. Weekly: always after today. Monthly: a day beyond the end of its
// month carries into the next month.
int32_t nextRunDate(const TasksRecord& task, int32_t today);

// The update of a task after its run's import phase (the copy as it was at
// the start of the run, its RESULTCODE the combined import result): a
// run-now run ends as a one-off (EndOneOffTask), any other run is scheduled
// anew (ScheduleNextRun).
void UpdateTaskAfterRun(TasksRecord& task, uint32_t logNumber);
void EndOneOffTask(TasksRecord& task, uint32_t logNumber);

}  // namespace vm::tasks

/*
 * Decides when a task may run and what its next date is. TaskMonitor goes through its exclusions,
 * asks FindDueTask for a task, and on success sets the run mode to TaskDue and posts EvRunDueTask.
 * After the imports, UpdateTaskAfterRun chooses between ScheduleNextRun, which works out a new
 * date, and EndOneOffTask, which leaves the regular date alone. Both write the complete record
 * back through changeStoredTask, the one place here that holds and rewrites a task row.
 */
#include "vmfil32/tasks/schedule.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runtime/text/datetime.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/taskclock.h"
#include "vmfil32/tasks/tasklog.h"

int32_t PostponedDate = 0;
int32_t PostponedTime = 0;

namespace {

int32_t setting(uint8_t item) {
  int32_t value = 0;
  std::string text;
  Konfig(KonfigGet2, item, value, text);
  return value;
}

int32_t clampDate(int64_t date) {
  return static_cast<int32_t>(std::clamp<int64_t>(date, 0, std::numeric_limits<int32_t>::max()));
}

// A date formed from a year, a month (13 and more carry into later years)
// and a day, a day beyond the end of its month carrying into the next.
int32_t formDate(int year, int month, int day) {
  // Month 13 of 2023 gives year 2023 + 12 / 12 = 2024 and month 12 % 12 + 1 = 1, January.
  year += (month - 1) / 12;
  month = (month - 1) % 12 + 1;
  int32_t first = rt::dayNumber(year, month, 1);
  if (first == 0) return 0;
  // Counting on from the first of the month makes the carry work by itself: day 31 of April is
  // April 1 plus 30 days, which is May 1.
  return clampDate(int64_t{first} + day - 1);
}

bool hasProcedure(uint32_t taskId) {
  TaskImports.clear();
  TIM.TASKID = taskId;
  TaskImports.setFrom(TIM_TASKKEY);
  return TaskImports.next() == rt::NoError && TIM.TASKID == taskId;
}

bool isDue(const TasksRecord& t, vm::tasks::Now n) {
  // A run-now date of today or yesterday settles the matter alone, without a look at the regular
  // date. Accepting yesterday keeps a request made shortly before midnight alive.
  if (t.RUNNOWDATE == n.date || t.RUNNOWDATE == n.date - 1) return t.RUNNOWTIME != 0;
  return t.RUNNEXTDATE < n.date ||
         (t.RUNNEXTDATE == n.date && t.RUNNEXTTIME <= vm::tasks::storedTime(n.time));
}

// Writes the copy over the stored task, when it can be held.
void writeTask(const TasksRecord& copy) {
  vm::tasks::changeStoredTask(copy.ID, [&copy](TasksRecord& t) { t = copy; });
}

[[maybe_unused]] const bool registered =
    vm::registerSemaProcedure(SemaTaskMonitor, [] { return TaskMonitor(), uint8_t{0}; });

}  // namespace

void TaskMonitor() {
  if (Mem.DoTask != TaskIdle) return;
  if (NextTask(TaskOpIsBusy)) return;
  if (setting(CfgTasksOff) != 0) return;
  vm::tasks::Now n = vm::tasks::now();
  int32_t t = vm::tasks::storedTime(n.time);
  if (vm::tasks::moment(n.date, t) < vm::tasks::moment(PostponedDate, PostponedTime)) return;
  int32_t from = setting(CfgTaskBlockFrom);
  int32_t to = setting(CfgTaskBlockTo);
  if (from != 0 && to > from && from < t && t < to) return;
  TasksRecord due{};
  if (!FindDueTask(static_cast<int32_t>(sizeof due), &due)) return;
  // Checked again directly before the mode is set, so that a mode set during the search is not
  // overwritten.
  if (Mem.DoTask != TaskIdle) return;
  Mem.DoTask = TaskDue;
  vm::tasks::postToFrame(EvRunDueTask);
}

bool FindDueTask(int32_t size, void* buffer) {
  vm::tasks::Now n = vm::tasks::now();
  OP_CLOSE(OpOpenShared, FnTasks, FnTaskImports);
  bool found = false;
  Tasks.set(nullptr);
  while (!found && Tasks.next() == rt::NoError) {
    if (TAS.ACTIVE == 0) continue;
    // The copy keeps the task intact while hasProcedure and isDue work, whatever happens to the
    // shared buffer TAS.
    const TasksRecord task = TAS;
    if (!hasProcedure(task.ID) || !isDue(task, n)) continue;
    found = true;
    if (buffer && size > 0)
      std::memcpy(buffer, &task, std::min<std::size_t>(static_cast<std::size_t>(size), sizeof task));
  }
  OP_CLOSE(OpCloseCounted, FnTasks, FnTaskImports);
  return found;
}

void ScheduleNextRun(int32_t size, void* task) {
  if (!task || size <= 0) return;
  TasksRecord copy{};
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), sizeof copy);
  std::memcpy(&copy, task, n);
  vm::tasks::Now now = vm::tasks::now();
  copy.RUNNEXTDATE = vm::tasks::nextRunDate(copy, now.date);
  // No further date means the task does not repeat, so it is switched off; left active with date 0
  // it would count as overdue.
  if (copy.RUNNEXTDATE == 0) {
    copy.RUNNEXTTIME = 0;
    copy.ACTIVE = 0;
  }
  copy.RUNNOWDATE = 0;
  copy.RUNNOWTIME = 0;
  copy.LASTRUNDATE = now.date;
  copy.LASTRUNTIME = vm::tasks::storedTime(now.time);
  writeTask(copy);
  std::memcpy(task, &copy, n);
}

namespace vm::tasks {

bool changeStoredTask(uint32_t id, const std::function<void(TasksRecord&)>& change) {
  OP_CLOSE(OpOpenShared, FnTasks);
  Tasks.clear();
  TAS.ID = id;
  bool written = false;
  if (HoldRec(Tasks, &TAS_IDKEY, 1, 0, "") == 1) {
    // The callback gets the file's own record buffer, so it must change fields only and not move
    // to another row of Tasks.
    change(TAS);
    written = UppDat(Tasks, UpdPut, UpdRelease) == 1;
  }
  OP_CLOSE(OpCloseCounted, FnTasks);
  return written;
}

// Any flagged weekday takes precedence over the month days. The weekday number w counts from 0 and
// p from 1, hence w + 1. With w = 3, a flag at p = 4 gives offset 0, raised to 7, and a flag at p
// = 6 gives 2; the smallest offset wins.
int32_t nextRunDate(const TasksRecord& task, int32_t today) {
  int w = rt::weekday(today);
  int best = 0;
  for (int p = 1; p <= 7; ++p) {
    if (task.DAYS[p - 1] == 0) continue;
    int offset = p - (w + 1);
    if (offset <= 0) offset += 7;
    if (best == 0 || offset < best) best = offset;
  }
  if (best != 0) return clampDate(int64_t{today} + best);
  std::vector<int> days;
  for (uint8_t d : task.MONTHDAYS)
    if (d != 0) days.push_back(d);
  if (days.empty()) return 0;
  std::sort(days.begin(), days.end());
  rt::Ymd ymd = rt::calendarDate(today);
  // The comparison is strict, so today's own day never counts. With days 5 and 20, a run on the
  // 10th leads to the 20th, and one on the 20th to the 5th of the next month.
  for (int d : days)
    if (d > ymd.day) return formDate(ymd.year, ymd.month, d);
  return formDate(ymd.year, ymd.month + 1, days.front());
}

void UpdateTaskAfterRun(TasksRecord& task, uint32_t logNumber) {
  if (task.RUNNOWDATE != 0 && task.RUNNOWTIME != 0)
    EndOneOffTask(task, logNumber);
  else
    ScheduleNextRun(static_cast<int32_t>(sizeof task), &task);
}

void EndOneOffTask(TasksRecord& task, uint32_t logNumber) {
  // A task with a regular date keeps it and stays active; only one without a date is switched off.
  if (task.RUNNEXTDATE == 0) {
    task.RUNNEXTTIME = 0;
    task.ACTIVE = 0;
  }
  int32_t date = 0, time = 0;
  // The last run is taken from the start noted in the run's log line, not from the present time,
  // which is already after the imports.
  runLineStart(logNumber, date, time);
  task.LASTRUNDATE = date;
  task.LASTRUNTIME = time;
  task.RUNNOWDATE = 0;
  task.RUNNOWTIME = 0;
  writeTask(task);
}

}  // namespace vm::tasks

// When tasks are due and when they are due next, with a simulated clock.
#include <gtest/gtest.h>

#include "tests/vmfil32/tasks/task_fixture.h"

namespace {

using namespace tasktest;

// Checks how a task's next date is worked out, when a task counts as due, and what is written back
// for its next run, all against a simulated clock. The date calculation is a plain function of a
// record and a day number. The other tests put rows into the store first, then set the clock and
// the settings, and then call the scheduler. A tick reports in two places, Mem.DoTask and the list
// of posted events, and the two must agree.
int32_t day(int y, int m, int d) { return rt::dayNumber(y, m, d); }

// The result lies strictly after today, so a Thursday task asked on a Thursday gets the Thursday a
// week later. A day the month lacks runs over into the next month: 31 April becomes 1 May, 31
// February 2026 becomes 31 - 28 = 3 March, and 30 February in the leap year 2028 becomes 1 March.
TEST(NextRunDate, WeeklyAndMonthlyAcrossMonthAndYearEnds) {
  struct Case {
    const char* what;
    std::vector<int> weekdays;  // 1 Sunday ... 7 Saturday
    std::vector<int> monthDays;
    int32_t today, next;
  } cases[] = {
      // 2026-03-10 is a Tuesday, 2026-03-12 a Thursday.
      {"Mon+Thu on a Tuesday", {2, 5}, {}, day(2026, 3, 10), day(2026, 3, 12)},
      {"Mon+Thu on a Thursday", {2, 5}, {}, day(2026, 3, 12), day(2026, 3, 16)},
      {"only Thu on a Thursday", {5}, {}, day(2026, 3, 12), day(2026, 3, 19)},
      {"Monday from the last Friday of January", {2}, {}, day(2026, 1, 30), day(2026, 2, 2)},
      {"daily on New Year's Eve", {1, 2, 3, 4, 5, 6, 7}, {}, day(2025, 12, 31), day(2026, 1, 1)},
      {"weekdays win over month days", {7}, {1}, day(2026, 3, 10), day(2026, 3, 14)},
      {"5 and 20 on the 10th", {}, {20, 5}, day(2026, 3, 10), day(2026, 3, 20)},
      {"5 and 20 on the 25th", {}, {5, 20}, day(2026, 3, 25), day(2026, 4, 5)},
      {"5 and 20 on 25 December", {}, {5, 20, 5}, day(2026, 12, 25), day(2027, 1, 5)},
      {"31 on 15 April", {}, {31}, day(2026, 4, 15), day(2026, 5, 1)},
      {"31 on 31 January", {}, {31}, day(2026, 1, 31), day(2026, 3, 3)},
      {"30 on 31 January in a leap year", {}, {30}, day(2028, 1, 31), day(2028, 3, 1)},
      {"no repetition", {}, {}, day(2026, 3, 10), 0},
  };
  for (const Case& c : cases) {
    TasksRecord t{};
    // Weekday numbers start at 1 but DAYS at 0, so Thursday, 5, sets DAYS[4].
    for (int p : c.weekdays) t.DAYS[p - 1] = 1;
    // The days go in as listed, unsorted or with a repeat as in 5, 20, 5; the nearest one after
    // today must still be found.
    for (size_t i = 0; i < c.monthDays.size(); ++i) t.MONTHDAYS[i] = static_cast<uint8_t>(c.monthDays[i]);
    EXPECT_EQ(nextRunDate(t, c.today), c.next) << c.what;
  }
}

class Scheduling : public TaskTest {
 protected:
  // One tick at a time of day today; whether it found a due task.
  bool tickAt(int32_t time) {
    clock.time = time;
    // Without this the count below would include events of earlier ticks.
    posted.clear();
    TaskMonitor();
    bool due = Mem.DoTask == TaskDue;
    EXPECT_EQ(postedCount(EvRunDueTask), due ? 1 : 0);
    // A state left at TaskDue would make the next call report a due task even if its own tick
    // found none.
    Mem.DoTask = TaskIdle;
    return due;
  }
  // The procedure and its link are needed because a task without an import is not due, whatever
  // its time.
  void dueTask(uint32_t id, int32_t time) {
    procedure(id + 1000, "Import");
    link(id, id + 1000);
    store(task(id, time));
  }
};

TEST_F(Scheduling, ADailyTaskIsDueAtItsTimeButNotInsideTheQuietPeriod) {
  dueTask(500001, hhmm(13, 0));
  struct Case {
    int32_t from, to, now;
    bool due;
  } cases[] = {
      {0, 0, hhmm(12, 59), false},
      {0, 0, hhmm(13, 0), true},
      {hhmm(12, 0), hhmm(14, 0), hhmm(13, 0), false},
      {hhmm(12, 0), hhmm(14, 0), hhmm(13, 59), false},
      {hhmm(12, 0), hhmm(14, 0), hhmm(14, 0), true},  // both bounds excluded
      {hhmm(22, 0), hhmm(6, 0), hhmm(13, 0), true},   // a period across midnight has no effect
      {hhmm(0, 0), hhmm(14, 0), hhmm(13, 30), false}, // a period may start at midnight
  };
  for (const Case& c : cases) {
    // A stored 0 means no time at all, so a period that starts at midnight has to go through
    // storedTime. Only the cases with both bounds 0 store a plain 0 and so have no quiet period.
    setting(CfgTaskBlockFrom, c.from || c.to ? storedTime(c.from) : 0);
    setting(CfgTaskBlockTo, c.from || c.to ? storedTime(c.to) : 0);
    EXPECT_EQ(tickAt(c.now), c.due) << c.from << "-" << c.to << " at " << c.now;
  }
  setting(CfgTaskBlockFrom, 0);
  setting(CfgTaskBlockTo, 0);
  // Tasks off, a window that excludes runs, or a run going on: nothing.
  setting(CfgTasksOff, 1);
  EXPECT_FALSE(tickAt(hhmm(15, 0)));
  setting(CfgTasksOff, 0);
  NextTask(TaskOpBusyUp);
  EXPECT_FALSE(tickAt(hhmm(15, 0)));
  NextTask(TaskOpBusyDown);
  Mem.DoTask = TaskRunning;
  // Called directly because tickAt would set the state back to idle and hide whether the monitor
  // left it alone.
  TaskMonitor();
  EXPECT_EQ(Mem.DoTask, TaskRunning);
  EXPECT_TRUE(posted.empty());
  Mem.DoTask = TaskIdle;
  // The same time now finds the task, so the refusals above came from the blocks and not from the
  // task.
  EXPECT_TRUE(tickAt(hhmm(15, 0)));
}

TEST_F(Scheduling, WhichTasksAreDue) {
  struct Case {
    const char* what;
    // At midnight a request from yesterday still counts, while one from two days ago has lapsed.
    int32_t runNowDay;  // days before today; -1 none
    int32_t runNowTime, nextDay, nextTime;
    uint8_t active;
    bool withProcedure, due;
  } cases[] = {
      {"at midnight, now 00:00", -1, 0, 0, storedTime(0), 1, true, true},
      {"run-now of 23:59 yesterday", 1, storedTime(hhmm(23, 59)), 3, 1, 1, true, true},
      {"run-now made at midnight", 0, storedTime(0), 3, 1, 1, true, true},
      {"run-now two days ago", 2, storedTime(hhmm(10, 0)), 3, 1, 1, true, false},
      {"run-now without a time", 0, 0, -3, 1, 1, true, false},
      {"next date yesterday, any time", -1, 0, -1, storedTime(hhmm(23, 0)), 1, true, true},
      {"next date 0", -1, 0, -99999, 0, 1, true, true},
      {"later today", -1, 0, 0, storedTime(hhmm(0, 1)), 1, true, false},
      {"inactive", -1, 0, -1, 1, 0, true, false},
      {"no import procedure", -1, 0, -1, 1, 1, false, false},
  };
  clock.time = 0;  // midnight
  for (const Case& c : cases) {
    Tasks.empty();
    // The links must go too, or the case without a procedure would find the link of the case
    // before it.
    TaskImports.empty();
    TasksRecord t = task(500001, 0);
    t.RUNNOWDATE = c.runNowDay < 0 ? 0 : today() - c.runNowDay;
    t.RUNNOWTIME = c.runNowTime;
    // -99999 marks a stored date of 0, which 0 itself cannot do because it means today.
    t.RUNNEXTDATE = c.nextDay == -99999 ? 0 : today() + c.nextDay;
    t.RUNNEXTTIME = c.nextTime;
    t.ACTIVE = c.active;
    store(t);
    if (c.withProcedure) link(500001, 400001);
    TasksRecord found{};
    EXPECT_EQ(FindDueTask(static_cast<int32_t>(sizeof found), &found), c.due) << c.what;
  }
  // Two due tasks: the one added first, whatever its ID.
  Tasks.empty();
  // The higher ID goes in first, so a search in ID order would return the wrong task.
  store(task(500009, 0));
  store(task(500002, 0));
  link(500009, 400001);
  link(500002, 400001);
  TasksRecord found{};
  ASSERT_TRUE(FindDueTask(static_cast<int32_t>(sizeof found), &found));
  EXPECT_EQ(+found.ID, 500009u);
}

TEST_F(Scheduling, APostponementHoldsUntilItsMomentOnly) {
  dueTask(500001, hhmm(8, 0));
  // Postponed at 23:00 by three hours.
  PostponedDate = today() + 1;
  PostponedTime = storedTime(hhmm(2, 0));
  EXPECT_FALSE(tickAt(hhmm(23, 30)));
  clock.date += 1;
  EXPECT_FALSE(tickAt(hhmm(1, 59)));
  EXPECT_TRUE(tickAt(hhmm(2, 0)));
  // Five minutes past midnight is earlier in the day than 02:00, so this fails if the time is
  // compared without the date.
  clock.date += 5;
  EXPECT_TRUE(tickAt(hhmm(0, 5)));
  PostponedDate = PostponedTime = 1;  // none
  EXPECT_TRUE(tickAt(hhmm(0, 5)));
}

TEST_F(Scheduling, ANextRunIsWrittenAndATaskThatDoesNotRepeatIsDeactivated) {
  TasksRecord weekly = task(500001, hhmm(0, 0));
  weekly.DAYS[3] = 1;  // Wednesday; today is Tuesday 2026-03-10
  // A pending run-now request is included to show that scheduling the next run clears it.
  weekly.RUNNOWDATE = today();
  weekly.RUNNOWTIME = storedTime(hhmm(9, 0));
  store(weekly);
  TasksRecord once = task(500002, hhmm(6, 0));
  store(once);
  ScheduleNextRun(static_cast<int32_t>(sizeof weekly), &weekly);
  ScheduleNextRun(static_cast<int32_t>(sizeof once), &once);
  TasksRecord w = stored(500001), o = stored(500002);
  EXPECT_EQ(+w.RUNNEXTDATE, day(2026, 3, 11));
  EXPECT_EQ(+w.RUNNEXTTIME, storedTime(0)) << "midnight stays midnight";
  EXPECT_EQ(+w.ACTIVE, 1);
  EXPECT_EQ(+w.RUNNOWDATE, 0);
  EXPECT_EQ(+w.RUNNOWTIME, 0);
  EXPECT_EQ(+w.LASTRUNDATE, today());
  EXPECT_EQ(+w.LASTRUNTIME, storedTime(hhmm(13, 0)));
  EXPECT_EQ(+o.RUNNEXTDATE, 0);
  EXPECT_EQ(+o.RUNNEXTTIME, 0);
  // Deactivating matters as much as clearing the date: an active task whose next date is 0 counts
  // as due and would run again.
  EXPECT_EQ(+o.ACTIVE, 0);
  EXPECT_EQ(+once.ACTIVE, 0) << "the copy is updated as well";
}

}  // namespace

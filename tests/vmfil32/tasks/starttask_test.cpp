// The task processing window: the end of the countdown under each choice,
// OK on each of the five choices, the postponement and its title, a busy
// window at the end of the countdown, Abort, and the window itself through
// its start code, counting down on the simulated clock.
#include "vmfil32/tasks/starttask.h"

#include <QButtonGroup>
#include <cstring>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include "runtime/ui/message.h"
#include "runtime/ui/procedure.h"
#include "runtime/ui/registry.h"
#include "tests/runtime/ui/ui_driver.h"
#include "tests/vmfil32/forms/forms_fixture.h"
#include "tests/vmfil32/tasks/task_fixture.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/tasks/starttask_window.h"

namespace {

using namespace tasktest;

// Drives the logic of the start window, and in the last two tests the real window, from a due task
// to one of two ends. Either the run starts, with GlobalResponse 1, Mem.DoTask at TaskRunning and
// a step event posted, or control returns to the user, with response 2, the idle state and a
// databases-changed event. The logic is opened, given choices and ticks, and closed, and the
// outcome is checked after close. The tests share the task row, the simulated clocks, the
// postponement and the posted events, so a test that opens several windows resets what it checks
// in between.
class StartTaskTest : public TaskTest {
 protected:
  void SetUp() override {
    // The base goes first: it sets the clock that task() takes its date from, and it sets
    // Mem.DoTask to idle, which would undo the TaskDue below.
    TaskTest::SetUp();
    setting(CfgTasksOff, 0);
    procedure(400001, "Mail");
    link(500001, 400001);
    TasksRecord t = task(500001, hhmm(12, 0));
    t.DAYS[1] = t.DAYS[4] = 1;  // Monday and Thursday
    store(t);
    Mem.DoTask = TaskDue;  // as the scheduler tick left it
  }
  void TearDown() override {
    // OK on the last choice leaves tasks switched off, so the setting is put back while the store
    // is still up.
    setting(CfgTasksOff, 0);
    TaskTest::TearDown();
  }
  // The logic opened on the due task.
  void open(StartTaskLogic& w) { ASSERT_TRUE(w.open()); }
  // Ticks until the countdown has run out, a second at a time.
  void countDown(StartTaskLogic& w) {
    // The limit is one more than the 60 seconds of the countdown, so a logic that stays in
    // Counting fails the test instead of hanging it.
    for (int s = 0; s < 61 && w.state() == StartTaskLogic::State::Counting; ++s) {
      advance(100);
      w.tick();
    }
  }
  // Closes the logic itself, so callers must not close it first. The event counts run from the
  // last posted.clear(), which is why tests with a second window clear the list before it.
  void expectBackToUser(StartTaskLogic& w) {
    EXPECT_EQ(w.state(), StartTaskLogic::State::Closed);
    w.close();
    EXPECT_EQ(GlobalResponse, 2);
    EXPECT_EQ(Mem.DoTask, TaskIdle);
    EXPECT_EQ(postedCount(EvDatabasesChanged), 1);
    EXPECT_EQ(postedCount(EvNextTaskStep), 0) << "no run started";
  }

  rt::ui::MessageRecorder boxes;
};

TEST_F(StartTaskTest, NobodyTouchesTheWindowAndTheRunStartsAfterAMinute) {
  StartTaskLogic w;
  open(w);
  EXPECT_EQ(w.title(), " Task processing starts in 60 seconds");
  EXPECT_EQ(w.description(), "Task 500001");
  EXPECT_EQ(w.rowDate(), today());
  EXPECT_EQ(w.rowTime(), storedTime(hhmm(12, 0)));
  // 3700 hundredths are 37 seconds, and 60 - 37 = 23.
  advance(3700);  // 23 seconds left: the title waits for a multiple of five
  w.tick();
  EXPECT_EQ(w.title(), " Task processing starts in 60 seconds");
  advance(300);
  w.tick();
  EXPECT_EQ(w.title(), " Task processing starts in 20 seconds");
  // 37 + 3 + 19 = 59 seconds have now passed.
  advance(1900);
  w.tick();
  EXPECT_EQ(w.state(), StartTaskLogic::State::Counting) << "one second is left";
  countDown(w);
  EXPECT_EQ(w.state(), StartTaskLogic::State::Starting);
  EXPECT_EQ(w.title(), " Task processing starting up!");
  EXPECT_EQ(Mem.DoTask, TaskRunning);
  // Starting lasts until the next tick; that tick closes the window.
  w.tick();
  EXPECT_EQ(w.state(), StartTaskLogic::State::Closed);
  w.close();
  EXPECT_EQ(GlobalResponse, 1);
  // Unlike the other endings, close() must leave the state at running here, because the run now
  // belongs to the engine.
  EXPECT_EQ(Mem.DoTask, TaskRunning);
  EXPECT_EQ(postedCount(EvNextTaskStep), 1) << "the engine has the run";
  EXPECT_EQ(postedCount(EvDatabasesChanged), 0);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(StartTaskTest, AChoiceWithoutOkDoesNothingWhenTheCountdownEnds) {
  const TasksRecord before = stored(500001);
  for (uint8_t option : {OptionPostpone, OptionSkip, OptionDeactivateTask, OptionTasksOff}) {
    SCOPED_TRACE(int{option});
    posted.clear();
    Mem.DoTask = TaskDue;
    // Cleared so that the value 1 checked below must come from this pass's choice.
    PostponedDate = PostponedTime = 0;
    StartTaskLogic w;
    open(w);
    w.choose(option);
    countDown(w);
    expectBackToUser(w);
    const TasksRecord after = stored(500001);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the task is as it was";
    EXPECT_EQ(vm::configuredValue(CfgTasksOff), 0);
    // The first pass chooses at 13:00, so one hour gives 14:00. The moment is fixed when the
    // choice is made and does not move with the minute of countdown that follows. This option has
    // to stay first in the list, since later passes start with a later clock.
    if (option == OptionPostpone)
      EXPECT_EQ(PostponedTime, storedTime(hhmm(14, 0))) << "the postponement holds";
    else
      EXPECT_EQ(PostponedTime, 1) << "no postponement";
  }
}

TEST_F(StartTaskTest, OkOnEachChoice) {
  // Run now starts the run at the next tick.
  {
    StartTaskLogic w;
    open(w);
    w.ok();
    EXPECT_EQ(w.state(), StartTaskLogic::State::Starting);
    EXPECT_EQ(Mem.DoTask, TaskRunning);
    w.tick();
    w.close();
    EXPECT_EQ(GlobalResponse, 1);
    EXPECT_EQ(postedCount(EvNextTaskStep), 1);
  }
  struct Case {
    uint8_t option;
    // Skipping on Tuesday the 10th moves a Monday and Thursday task to the 12th, two days on.
    int32_t nextDate;  // of the stored task afterwards, from today
    uint8_t active;
    int32_t tasksOff;
  } cases[] = {
      {OptionPostpone, 0, 1, 0},
      {OptionSkip, 2, 1, 0},  // Tuesday: on to Thursday, before today's time too
      {OptionDeactivateTask, 0, 0, 0},
      {OptionTasksOff, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.option});
    Tasks.clear();
    TAS.ID = 500001;
    ASSERT_EQ(Tasks.get(TAS_IDKEY), 0);
    // Undoes the pass before: skipping moved the date and deactivating cleared ACTIVE, and an
    // inactive task would not open the window.
    TAS.RUNNEXTDATE = today();
    TAS.ACTIVE = 1;
    ASSERT_EQ(Tasks.put(), 0);
    posted.clear();
    Mem.DoTask = TaskDue;
    setting(CfgTasksOff, 0);
    StartTaskLogic w;
    open(w);
    w.choose(c.option);
    w.ok();
    expectBackToUser(w);
    const TasksRecord after = stored(500001);
    EXPECT_EQ(int32_t{after.RUNNEXTDATE}, today() + c.nextDate);
    EXPECT_EQ(after.ACTIVE, c.active);
    EXPECT_EQ(vm::configuredValue(CfgTasksOff), c.tasksOff);
  }
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(StartTaskTest, SkippingARunNowRequestKeepsTheSchedule) {
  // The date 0 comes last because that pass deactivates the task, and ACTIVE is not set again in
  // the loop.
  for (int32_t nextDate : {today() + 3, 0}) {
    SCOPED_TRACE(nextDate);
    Tasks.clear();
    TAS.ID = 500001;
    ASSERT_EQ(Tasks.get(TAS_IDKEY), 0);
    TAS.RUNNEXTDATE = nextDate;
    TAS.RUNNOWDATE = today();
    TAS.RUNNOWTIME = storedTime(hhmm(12, 59));
    ASSERT_EQ(Tasks.put(), 0);
    Mem.DoTask = TaskDue;
    StartTaskLogic w;
    open(w);
    EXPECT_EQ(w.rowDate(), today()) << "a run-now request shows today and now";
    EXPECT_EQ(w.rowTime(), storedTime(hhmm(13, 0)));
    w.choose(OptionSkip);
    w.ok();
    w.close();
    const TasksRecord after = stored(500001);
    EXPECT_EQ(int32_t{after.RUNNOWDATE}, 0);
    EXPECT_EQ(int32_t{after.RUNNOWTIME}, 0);
    // Three days on is a Friday, which is not one of the task's weekdays, so a date worked out
    // afresh would show up here as Thursday.
    EXPECT_EQ(int32_t{after.RUNNEXTDATE}, nextDate);
    EXPECT_EQ(int32_t{after.RUNNEXTTIME}, nextDate ? storedTime(hhmm(12, 0)) : 0);
    // With no date to go back to, the task is switched off; left active with date 0 it would be
    // due again at once.
    EXPECT_EQ(after.ACTIVE, nextDate ? 1 : 0);
    EXPECT_EQ(int32_t{after.LASTRUNDATE}, 0) << "a skipped request did not run";
  }
}

TEST_F(StartTaskTest, PostponingByHours) {
  Tasks.clear();
  TAS.ID = 500001;
  ASSERT_EQ(Tasks.get(TAS_IDKEY), 0);
  // The fixture's 12:00 would not yet be due in the cases that open at 10:00.
  TAS.RUNNEXTTIME = storedTime(0);  // due at any time of today
  ASSERT_EQ(Tasks.put(), 0);
  struct Case {
    int32_t at;
    int hours;
    int32_t date;  // from today
    int32_t time;
  } cases[] = {
      {hhmm(10, 0), 24, 1, hhmm(10, 0)},
      {hhmm(10, 0), 3, 0, hhmm(13, 0)},
      {hhmm(23, 0), 1, 1, hhmm(0, 0)},  // midnight is the next day
      {hhmm(22, 59), 1, 0, hhmm(23, 59)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    clock.time = c.at;
    StartTaskLogic w;
    open(w);
    w.choose(OptionPostpone);
    EXPECT_EQ(w.hours(), 1);
    EXPECT_TRUE(w.hoursEnabled());
    // The moment is worked out again from the clock: 10:00 plus 24 hours is 10:00 tomorrow, and
    // 23:00 plus 1 is 00:00 with the date one higher.
    w.setHours(c.hours);
    EXPECT_EQ(w.title(), " Task processing postponed " + std::to_string(c.hours) + " hour(s)");
    EXPECT_EQ(PostponedDate, today() + c.date);
    EXPECT_EQ(PostponedTime, storedTime(c.time));
    // Five seconds leave 55, a multiple of five, at which a running countdown would change the
    // title.
    advance(500);
    w.tick();
    EXPECT_EQ(w.title(), " Task processing postponed " + std::to_string(c.hours) + " hour(s)")
        << "no countdown while postponed";
    w.choose(OptionSkip);
    EXPECT_FALSE(w.hoursEnabled());
    EXPECT_EQ(w.hours(), 0);
    EXPECT_EQ(PostponedDate, 1);
    EXPECT_EQ(PostponedTime, 1);
    // Choosing Skip dropped the postponement, so it is made again for OK to keep.
    w.choose(OptionPostpone);
    w.ok();
    w.close();
  }
  // The scheduler waits for the last postponement: 23:00 + 1 hour.
  Mem.DoTask = TaskIdle;
  posted.clear();
  clock.time = hhmm(23, 59);
  TaskMonitor();
  EXPECT_EQ(postedCount(EvRunDueTask), 0);
  // Moves past midnight, so the date changes along with the time.
  advance(hhmm(0, 1));
  TaskMonitor();
  EXPECT_EQ(postedCount(EvRunDueTask), 1);
}

TEST_F(StartTaskTest, ABusyWindowKeepsTheRunFromStarting) {
  // Opened during the countdown: the window closes at its end.
  {
    StartTaskLogic w;
    open(w);
    // Raised after opening and left up for the second window, which still opens; the busy state
    // counts when the run is about to start.
    NextTask(TaskOpBusyUp);
    countDown(w);
    expectBackToUser(w);
  }
  // Run now pressed while it is open: the box, and the window closes.
  posted.clear();
  Mem.DoTask = TaskDue;
  StartTaskLogic w;
  open(w);
  w.ok();
  // Exactly one box also shows that the end of the countdown above closed its window without a
  // message.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, " Task Start Error ");
  EXPECT_EQ(boxes.shown[0].text, "Another Task is already active!");
  expectBackToUser(w);
  // Once it has closed, the task is offered again.
  NextTask(TaskOpBusyDown);
  posted.clear();
  TaskMonitor();
  EXPECT_EQ(postedCount(EvRunDueTask), 1);
}

TEST_F(StartTaskTest, AbortAndATaskNoLongerDue) {
  {
    StartTaskLogic w;
    open(w);
    w.choose(OptionPostpone);
    w.abort();
    EXPECT_EQ(PostponedDate, 1) << "Abort drops the postponement";
    EXPECT_EQ(PostponedTime, 1);
    expectBackToUser(w);
  }
  Tasks.clear();
  TAS.ID = 500001;
  ASSERT_EQ(Tasks.get(TAS_IDKEY), 0);
  TAS.ACTIVE = 0;
  ASSERT_EQ(Tasks.put(), 0);
  posted.clear();
  Mem.DoTask = TaskDue;
  StartTaskLogic w;
  EXPECT_FALSE(w.open());
  // Even after a failed open the logic has to be closed, and it ends like any other return to the
  // user.
  expectBackToUser(w);
}

// Returns null both when no such window is open and when the object is of another type, so the
// tests can wait for it to appear and to go. It is looked up anew on each call instead of being
// kept.
vm::tasks::StartTaskWindow* startTaskWindow() {
  int32_t id = rt::ui::TmGetId("", "", "StartTask");
  rt::ui::Procedure* p = id ? rt::ui::Procedure::find(id) : nullptr;
  return p ? qobject_cast<vm::tasks::StartTaskWindow*>(p->object()) : nullptr;
}

TEST_F(StartTaskTest, TheWindowCountsDownOnItsTimerAndStartsTheRun) {
  SemaFore(SemaStartTask);
  ASSERT_TRUE(uitest::waitFor([] { return startTaskWindow() != nullptr; }));
  StartTaskWindow* w = startTaskWindow();
  EXPECT_EQ(w->windowTitle(), " Task processing starts in 60 seconds");
  EXPECT_EQ(w->helpTopic(), "~Using_the_Task_Manager");
  ASSERT_EQ(w->taskList()->rowCount(), 1);
  EXPECT_EQ(w->taskList()->item(0, 0)->text(), "Task 500001");
  EXPECT_EQ(w->taskList()->item(0, 2)->text(), "12:00:00");
  EXPECT_FALSE(w->hours()->isEnabled());
  EXPECT_TRUE(w->options()->button(OptionRunNow)->isChecked());
  w->options()->button(OptionPostpone)->click();
  EXPECT_TRUE(w->hours()->isEnabled());
  EXPECT_EQ(w->hours()->value(), 1);
  EXPECT_EQ(w->windowTitle(), " Task processing postponed 1 hour(s)");
  w->hours()->setValue(2);
  // The simulated clock still stands at 13:00, so two hours give 15:00.
  EXPECT_EQ(PostponedTime, storedTime(hhmm(15, 0)));
  w->options()->button(OptionRunNow)->click();
  EXPECT_FALSE(w->hours()->isEnabled());
  formstest::shoot(w, "starttask");
  // The whole countdown passes at once on the simulated clock. The window notices at its own
  // timer's next ticks, which need the event loop that waitFor runs.
  advance(kCountdown);
  ASSERT_TRUE(uitest::waitFor([] { return startTaskWindow() == nullptr; }));
  EXPECT_EQ(GlobalResponse, 1);
  EXPECT_EQ(Mem.DoTask, TaskRunning);
  EXPECT_EQ(postedCount(EvNextTaskStep), 1);
}

TEST_F(StartTaskTest, TheWindowsOkButton) {
  SemaFore(SemaStartTask);
  ASSERT_TRUE(uitest::waitFor([] { return startTaskWindow() != nullptr; }));
  StartTaskWindow* w = startTaskWindow();
  w->options()->button(OptionDeactivateTask)->click();
  w->okButton()->click();
  ASSERT_TRUE(uitest::waitFor([] { return startTaskWindow() == nullptr; }));
  EXPECT_EQ(stored(500001).ACTIVE, 0);
  EXPECT_EQ(GlobalResponse, 2);
  EXPECT_EQ(Mem.DoTask, TaskIdle);
  // Exactly one event shows that the window closed its logic once.
  EXPECT_EQ(postedCount(EvDatabasesChanged), 1);
}

}  // namespace

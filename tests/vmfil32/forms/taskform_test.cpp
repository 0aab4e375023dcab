// The task form: a new task with and without run information, the activity
// rule, weekly against monthly repetition, the links brought in line by the
// difference of the lists, a task another user changed, a deletion that
// keeps the log, the dates and times typed, and the form on the screen.
#include "vmfil32/forms/taskform.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "runtime/text/datetime.h"
#include "runtime/ui/message.h"
#include "tests/vmfil32/forms/forms_fixture.h"
#include "tests/vmfil32/tasks/taskrows_fixture.h"
#include "vmfil32/forms/taskbrowse_window.h"
#include "vmfil32/forms/taskform_window.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/tasks/schedule.h"
#include "vmfil32/tasks/taskclock.h"

namespace {

using vm::TaskForm;
using vm::tasks::storedTime;

// Runs the task form against a clock the tests set themselves, with three stored procedures,
// 400001 to 400003, and the scheduler switched on.
class TaskFormTest : public formstest::FormsTest, protected tasktest::TaskRows {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    now = {rt::dayNumber(2026, 3, 10), rt::clockTime(13, 0, 0)};  // a Tuesday
    // The clock reads `now` at each call, so a test moves the time by assigning to it. It captures
    // this fixture and is therefore taken out again in TearDown.
    vm::tasks::setClock([this] { return now; });
    OP_CLOSE(OpOpenShared, FnTasks, FnTaskImports, FnBatches, FnTaskLog, FnTaskLogItems);
    for (uint32_t id : {400001u, 400002u, 400003u}) procedure(id, "Procedure " + std::to_string(id));
    // Reset here and in TearDown, because one test leaves the setting at 1.
    setTasksOff(0);
  }
  void TearDown() override {
    vm::tasks::setClock({});
    setTasksOff(0);
    FormsTest::TearDown();
  }
  // Konfig takes a string too; `t` only fills that place.
  static void setTasksOff(int32_t v) {
    std::string t;
    Konfig(KonfigSet2, CfgTasksOff, v, t);
  }
  // The task's links: procedure and row position.
  static std::vector<std::pair<uint32_t, int64_t>> links(uint32_t task) {
    // Walks all links in key order and filters by task. The row position is kept with the
    // procedure so that a test can tell a row left alone from one deleted and added again.
    std::vector<std::pair<uint32_t, int64_t>> out;
    TaskImports.set(&TIM_TASKKEY);
    while (TaskImports.next() == 0)
      if (TIM.TASKID == task) out.emplace_back(uint32_t{TIM.BATCHID}, TaskImports.position());
    return out;
  }
  // A stored task with its links, active, weekly on Tuesday at 14:00.
  uint32_t storedTask(std::vector<uint32_t> procedures) {
    // With the clock at 13:00 on this date the next run is one hour ahead. DAYS[2] is Tuesday, the
    // weekday of that date, and each link gets a result code of 1 that a later test looks for.
    TasksRecord t = activeTask(500001);
    t.DESCRIPTION = "Nightly";
    t.RUNNEXTDATE = now.date;
    t.RUNNEXTTIME = storedTime(rt::clockTime(14, 0, 0));
    t.DAYS[2] = 1;
    store(t);
    for (uint32_t p : procedures) link(500001, p, 1);
    return 500001;
  }
  // The form on the stored task, as the browse opens it.
  static TasksRecord readTask(uint32_t id) { return stored(id); }

  // The date and time the code under test sees.
  vm::tasks::Now now;
};

TEST_F(TaskFormTest, ANewTaskIsActiveOnlyWithRunInformation) {
  {
    // A new task starts from the shared record buffer, so it is emptied before the form is made.
    Tasks.clear();
    TaskForm form(RequestInsert);
    EXPECT_EQ(form.title(), " Add New Task");
    EXPECT_EQ(form.okTip(), " Accept new Task");
    EXPECT_TRUE(form.deactivated()) << "no next run yet";
    EXPECT_FALSE(form.repeatEnabled());
    form.setDescription("Only a name");
    // Being inactive, this task may be stored without a procedure and without a box; the end of
    // the test checks that none was shown.
    ASSERT_EQ(form.complete(), TaskForm::Outcome::Done);
  }
  // Only one task is stored so far, so the first record in ID order is the one just added.
  Tasks.set(&TAS_IDKEY);
  ASSERT_EQ(Tasks.next(), 0);
  EXPECT_EQ(TAS.DESCRIPTION.clip(), "Only a name");
  EXPECT_EQ(TAS.ACTIVE, 0);
  EXPECT_GE(TAS.ID, 250000u) << "an ID of the counter";
  {
    Tasks.clear();
    TaskForm form(RequestInsert);
    form.setDescription("Weekly");
    form.setNextDate(now.date);
    form.setNextTime(storedTime(rt::clockTime(14, 0, 0)));
    EXPECT_FALSE(form.deactivated()) << "run information activates the new task";
    EXPECT_TRUE(form.repeatEnabled());
    // Weekday 1 is Monday although the next date is a Tuesday. The task still falls due on that
    // Tuesday, as the due check goes by the stored next date and time.
    form.setWeekday(1, true);
    // Of three drops only the first is taken, which is why a single link is expected after the
    // form is completed.
    EXPECT_TRUE(form.dropProcedure(400002));
    EXPECT_FALSE(form.dropProcedure(400002)) << "listed already";
    EXPECT_FALSE(form.dropProcedure(499999)) << "no such procedure";
    form.setCleanUp(vm::CleanUpBox::Purge, true);
    ASSERT_EQ(form.complete(), TaskForm::Outcome::Done);
  }
  TasksRecord due{};
  // The limit is inclusive: nothing is due at 13:59, and at 14:00 sharp the task is. The inactive
  // task stored first is never returned.
  now.time = rt::clockTime(13, 59, 0);
  EXPECT_FALSE(FindDueTask(sizeof due, &due));
  now.time = rt::clockTime(14, 0, 0);
  ASSERT_TRUE(FindDueTask(sizeof due, &due));
  EXPECT_EQ(due.DESCRIPTION.clip(), "Weekly");
  EXPECT_EQ(due.DAYS[1], 1);
  EXPECT_EQ(due.DOPURGE, 1);
  EXPECT_EQ(links(due.ID).size(), 1u);
  EXPECT_TRUE(boxes.shown.empty());
}

// A task without a procedure would import nothing and clean nothing up.
TEST_F(TaskFormTest, ATaskWithoutAProcedureIsStoredInactiveAfterABox) {
  // `procedure` and `deactivated` are what the user does, `active` and `box` what must follow. The
  // box belongs only to a task that would have been active: one already deactivated is stored
  // without a word.
  struct Case {
    const char* what;
    bool procedure, deactivated;
    bool active, box;
  } cases[] = {
      {"with a procedure", true, false, true, false},
      {"without one", false, false, false, true},
      {"without one, deactivated", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so the number of boxes counted below is this case's own.
    boxes.shown.clear();
    {
      Tasks.clear();
      TaskForm form(RequestInsert);
      form.setDescription(c.what);
      // Each case gets full run information, so only the procedure and the deactivation decide the
      // outcome.
      form.setNextDate(now.date);
      form.setNextTime(storedTime(rt::clockTime(14, 0, 0)));
      form.setRunOnExit(true);
      if (c.procedure) {
        ASSERT_TRUE(form.dropProcedure(400001));
      }
      // Must come after setRunOnExit: deactivating drops the run on exit, while asking for a run
      // on exit would make the task active again.
      if (c.deactivated) form.setDeactivated(true);
      ASSERT_EQ(form.complete(), TaskForm::Outcome::Done);
    }
    // The new ID comes from the counter and the earlier cases' tasks are still in the file, so the
    // record is found by its description.
    Tasks.set(&TAS_IDKEY);
    bool found = false;
    while (!found && Tasks.next() == 0) found = TAS.DESCRIPTION.clip() == c.what;
    ASSERT_TRUE(found);
    EXPECT_EQ(TAS.ACTIVE, c.active ? 1 : 0);
    EXPECT_EQ(TAS.RUNNOWDATE != 0, c.active) << "no run when leaving the Task Manager either";
    EXPECT_EQ(boxes.shown.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(lastBox(), storetest::Box(" Warning! ", " A Task without import procedures cannot be active!|"
                                                        "The task is stored inactive."));
    }
  }
}

TEST_F(TaskFormTest, TheActivityRuleAndTheRunOnExit) {
  Tasks.clear();
  TaskForm form(RequestInsert);
  // Trying to activate a task without a next run or a run on exit is answered with a box, and the
  // task stays deactivated.
  form.setDeactivated(false);
  EXPECT_TRUE(form.deactivated());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, " Warning! ");
  EXPECT_EQ(boxes.shown[0].text, " A Task without run information cannot be active!");
  form.setRunOnExit(true);
  EXPECT_FALSE(form.deactivated()) << "a run on exit is run information";
  // The run on exit was the only run information, so losing it also deactivates the task.
  form.setAllOff(true);
  EXPECT_FALSE(form.runOnExit()) << "all tasks off drops the run on exit";
  EXPECT_TRUE(form.deactivated());
  // The scheduler has to be on again before a run on exit is asked for; deactivating by hand then
  // drops it just as switching all tasks off did.
  form.setAllOff(false);
  form.setRunOnExit(true);
  form.setDeactivated(true);
  EXPECT_FALSE(form.runOnExit());
  form.setRunOnExit(true);
  // A date alone is not enough. The form is not stored and stays usable, so the test can take the
  // date back and complete the same form afterwards.
  form.setNextDate(now.date);
  EXPECT_EQ(form.complete(), TaskForm::Outcome::NeedsTime) << "a next date needs a next time";
  form.setNextDate(0);
  form.setAllOff(false);
  ASSERT_TRUE(form.dropProcedure(400001));  // a task that runs something
  ASSERT_EQ(form.complete(), TaskForm::Outcome::Done);
  Tasks.set(&TAS_IDKEY);
  ASSERT_EQ(Tasks.next(), 0);
  EXPECT_EQ(TAS.ACTIVE, 1);
  // A run on exit is stored as a run at the moment of completion, here 13:00 on the test's date.
  // The unary plus makes a plain value of the field for the comparison.
  EXPECT_EQ(+TAS.RUNNOWDATE, now.date);
  EXPECT_EQ(+TAS.RUNNOWTIME, storedTime(now.time));
  EXPECT_EQ(vm::configuredValue(CfgTasksOff), 0);
  // Opened again with the scheduler off, the run on exit is not shown, and
  // is not stored again.
  setTasksOff(1);
  // Opens on the task still in the shared buffer, whose stored run on exit is set. Since the form
  // takes the scheduler's state from the setting, it hides that run, and completing it writes 0
  // over the date.
  TaskForm again(RequestChange);
  EXPECT_FALSE(again.runOnExit());
  EXPECT_TRUE(again.allOff());
  ASSERT_EQ(again.complete(), TaskForm::Outcome::Done);
  EXPECT_EQ(+stored(TAS.ID).RUNNOWDATE, 0);
  EXPECT_EQ(vm::configuredValue(CfgTasksOff), 1);
}

TEST_F(TaskFormTest, WeeklyOrMonthlyNeverBoth) {
  // Weekly on Tuesday and without procedures.
  storedTask({});
  // The result is dropped on purpose: what counts is that the task is now in the shared buffer,
  // from which the form takes it.
  readTask(500001);
  TaskForm form(RequestChange);
  // Setting a month day makes the repetition monthly, so the stored Tuesday has to go.
  EXPECT_TRUE(form.setMonthDay(0, 15));
  EXPECT_EQ(form.task().DAYS[2], 0) << "Tuesday is cleared";
  EXPECT_EQ(form.task().MONTHDAYS[0], 15);
  // A day of 0 empties an entry and is accepted, 31 is the highest day. 32 and -1 are refused for
  // their value, entry 5 for its index although its day is valid.
  struct Case {
    int entry, day;
    bool taken;
  } cases[] = {{1, 31, true}, {2, 0, true}, {3, 32, false}, {4, -1, false}, {5, 1, false}};
  for (const Case& c : cases) EXPECT_EQ(form.setMonthDay(c.entry, c.day), c.taken) << c.entry << " " << c.day;
  // The other direction: one weekday clears all the month days set above.
  form.setWeekday(4, true);
  EXPECT_EQ(form.task().DAYS[4], 1);
  for (uint8_t d : form.task().MONTHDAYS) EXPECT_EQ(d, 0) << "a weekday clears the month days";
  // With the weekday off and the month day 0 the task repeats neither way, and it can still be
  // stored.
  form.setWeekday(4, false);
  EXPECT_TRUE(form.setMonthDay(0, 0));
  ASSERT_EQ(form.complete(), TaskForm::Outcome::Done);
}

TEST_F(TaskFormTest, ChangingTheProceduresTouchesOnlyTheLinksThatChanged) {
  storedTask({400001, 400002});
  // Taken before the change, to compare row positions afterwards.
  const auto before = links(500001);
  readTask(500001);
  {
    TaskForm form(RequestChange);
    ASSERT_EQ(form.procedures().size(), 2u);
    EXPECT_EQ(form.procedures()[0].DESCRIPTION, "Procedure 400001");
    // The list goes from 400001, 400002 to 400002, 400003. Compared with the stored links that is
    // one row to delete and one to add; 400002 is in both and must not be written.
    form.removeProcedure(0);
    EXPECT_TRUE(form.dropProcedure(400003));
    form.setDescription("Renamed");
    ASSERT_EQ(form.complete(), TaskForm::Outcome::Done);
  }
  const auto after = links(500001);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], before[1]) << "400002 is the row it was";
  EXPECT_EQ(after[1].first, 400003u);
  // Reads the kept link by task and procedure. Its result code is still the 1 it was stored with;
  // a link deleted and added anew would have lost it.
  TaskImports.clear();
  TIM.TASKID = 500001;
  TIM.BATCHID = 400002;
  ASSERT_EQ(TaskImports.get(TIM_TASKKEY), 0);
  EXPECT_EQ(TIM.RESULTCODE, 1) << "untouched";
  EXPECT_EQ(stored(500001).DESCRIPTION.clip(), "Renamed");
  // A procedure whose record is gone is not listed.
  Batches.clear();
  // Deletes the procedure itself, not through the form. Opened again, the task lists one procedure
  // instead of two.
  BAT.ID = 400003;
  ASSERT_EQ(Batches.get(BAT_IDKEY), 0);
  ASSERT_EQ(Batches.erase(), 0);
  readTask(500001);
  TaskForm form(RequestChange);
  ASSERT_EQ(form.procedures().size(), 1u);
  EXPECT_EQ(form.procedures()[0].BATCHID, 400002u);
}

TEST_F(TaskFormTest, ATaskAnotherUserChangedIsNotSaved) {
  storedTask({400001});
  readTask(500001);
  // The form keeps its own copy of the task from here on, since the lines below change the record
  // through the same shared buffer.
  TaskForm form(RequestChange);
  // another user renames it meanwhile
  Tasks.clear();
  TAS.ID = 500001;
  ASSERT_EQ(Tasks.get(TAS_IDKEY), 0);
  TAS.DESCRIPTION = "Theirs";
  ASSERT_EQ(Tasks.put(), 0);
  // Both the task and its links are edited, so the refusal has to cover the two files together:
  // neither the name nor the removed link may reach the store.
  form.setDescription("Mine");
  form.removeProcedure(0);
  EXPECT_EQ(form.complete(), TaskForm::Outcome::Refused);
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().text, "The record has just been changed by another user!\r\nTry again!");
  // After the refusal the form has taken over the stored record, and the typed name is gone.
  EXPECT_EQ(form.task().DESCRIPTION.clip(), "Theirs") << "the form shows the stored task";
  EXPECT_EQ(stored(500001).DESCRIPTION.clip(), "Theirs");
  EXPECT_EQ(links(500001).size(), 1u) << "no link was removed";
}

TEST_F(TaskFormTest, DeletingATaskKeepsItsLog) {
  storedTask({400001, 400002});
  // The log hangs on the task in two steps: an entry holds the task's ID, an item holds the
  // entry's. One of each is stored, and both must outlive the task.
  TaskLog.clear();
  TLO.TASKLOGID = 1;
  TLO.TASKID = 500001;
  ASSERT_EQ(TaskLog.add(), 0);
  TaskLogItems.clear();
  TLI.TASKLOGID = 1;
  TLI.TYPE = 1;
  ASSERT_EQ(TaskLogItems.add(), 0);
  // The deletion, like a change, works on the task in the shared buffer.
  readTask(500001);
  {
    TaskForm form(RequestDelete);
    EXPECT_EQ(form.title(), " Delete Task");
    EXPECT_FALSE(form.editable());
    ASSERT_EQ(form.complete(), TaskForm::Outcome::Done);
  }
  Tasks.clear();
  TAS.ID = 500001;
  // Nonzero means no record was found under this ID. The two links have gone with the task.
  EXPECT_NE(Tasks.get(TAS_IDKEY), 0);
  EXPECT_TRUE(links(500001).empty());
  EXPECT_EQ(TaskLog.records(), 1);
  EXPECT_EQ(TaskLogItems.records(), 1);
}

// Both parsers return 0 for an empty text, meaning no date or time, and -1 for one they cannot
// read.
TEST(TaskFormTexts, DatesAndTimesTyped) {
  const int32_t d = rt::dayNumber(2026, 3, 10);
  // The picture decides which number is the month, so 03-10 and 10-03 give the same day under
  // their own pictures. Month 13 is refused, not read the other way round. An empty picture takes
  // the year first, and blanks alone count as empty.
  struct Case {
    const char* text;
    const char* picture;
    int32_t day;
  } dates[] = {{"03-10-2026", "mm-dd-yyyy", d}, {"10-03-2026", "dd-mm-yyyy", d},
               {"2026-03-10", "yyyy-mm-dd", d}, {"2026-03-10", "", d},
               {"", "mm-dd-yyyy", 0},           {"   ", "", 0},
               {"13-10-2026", "mm-dd-yyyy", -1}, {"yesterday", "", -1}};
  for (const Case& c : dates) EXPECT_EQ(vm::parseDateText(c.text, c.picture), c.day) << c.text;
  // Midnight is stored as 1, which leaves 0 free for no time. Hours may carry AM or PM, so 2:05 PM
  // equals 14:05, and seconds may be given; hour 25 is refused.
  struct Time {
    const char* text;
    int32_t stored;
  } times[] = {{"14:00", storedTime(rt::clockTime(14, 0, 0))},
               {"00:00", 1},
               {"2:05 PM", storedTime(rt::clockTime(14, 5, 0))},
               {"23:59:30", storedTime(rt::clockTime(23, 59, 30))},
               {"", 0},
               {"25:00", -1},
               {"noon", -1}};
  for (const Time& t : times) EXPECT_EQ(vm::parseTimeText(t.text), t.stored) << t.text;
}


TEST_F(TaskFormTest, TheFormOnTheScreenTakesADroppedProcedure) {
  storedTask({400001});
  readTask(500001);
  // UpdateTask takes no arguments: the request goes in through this global, the task through the
  // shared buffer, and the result comes back in GlobalResponse.
  GlobalRequest = RequestChange;
  // The first function acts on the window while UpdateTask, the second, is still running and
  // waiting for it to close.
  formstest::withModal(
      [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), " Update Task");
        auto* list = d->findChild<QTableWidget*>("procedures");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->rowCount(), 1);
        // The events only point to the data and do not own it, so it has to live until both have
        // been sent.
        std::unique_ptr<QMimeData> data(vm::batchMimeData(400002));
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // Sent before the drop, as a real drag would do. Both go to the viewport, which is where
        // an item view receives its drag events.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted()) << "a procedure may be dropped";
        QApplication::sendEvent(list->viewport(), &drop);
        EXPECT_EQ(list->rowCount(), 2);
        d->findChild<QLineEdit*>("nextTime")->setText("15:30");
        // One picture per tab, numbered 0 to 3; the time typed before must survive the switching.
        for (int tab = 0; tab < 4; ++tab) {
          d->findChild<QTabWidget*>("tabs")->setCurrentIndex(tab);
          formstest::shoot(d, "task_form_" + std::to_string(tab));
        }
        d->findChild<QPushButton*>("ok")->click();
      },
      [] { UpdateTask(); });
  // Completed with OK. The dropped procedure is stored as a second link and the typed 15:30
  // replaces 14:00.
  EXPECT_EQ(GlobalResponse, 1);
  EXPECT_EQ(links(500001).size(), 2u);
  EXPECT_EQ(+stored(500001).RUNNEXTTIME, storedTime(rt::clockTime(15, 30, 0)));
}

}  // namespace

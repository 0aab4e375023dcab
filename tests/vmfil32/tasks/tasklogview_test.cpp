// The task log window: runs of a task with their steps, durations across
// midnight, steps still running, results and the delete colour, the choice
// of a task, and the window opened through its start code.
#include "vmfil32/tasks/tasklogview.h"

#include <QComboBox>
#include <QGroupBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "runtime/ui/listview.h"
#include "runtime/ui/procedure.h"
#include "runtime/ui/registry.h"
#include "tests/runtime/ui/ui_driver.h"
#include "tests/vmfil32/tasks/task_fixture.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/tasks/tasklog.h"
#include "vmfil32/tasks/tasklog_window.h"

namespace {

using namespace tasktest;

constexpr int64_t kDay = 8640000;

TEST(TaskLogDuration, SameDayAcrossMidnightAndUnfinished) {
  const int32_t d = rt::dayNumber(2026, 3, 10);
  auto at = [](int h, int m, int s) { return storedTime(rt::clockTime(h, m, s)); };
  struct Case {
    int32_t startDate, startTime, finishDate, finishTime;
    const char* text;
  } cases[] = {
      {d, at(13, 0, 0), d, at(14, 2, 3), "01:02:03"},
      {d, at(23, 50, 0), d + 1, at(0, 20, 30), "00:30:30"},      // across midnight
      {d, at(0, 0, 0), d, at(0, 0, 1), "00:00:01"},              // from midnight (stored 1)
      {d, at(23, 59, 59), d + 2, at(0, 0, 0), "N.A."},           // more than a day
      {d, at(10, 0, 0), d + 1, at(10, 0, 0), "N.A."},            // exactly one day
      {d, at(10, 0, 0), 0, 0, "N.A."},                           // still running
      {d, at(10, 0, 0), d, at(10, 0, 0), "N.A."},                // no time at all
      {d, at(10, 0, 0), d - 1, at(11, 0, 0), "N.A."},            // finish before start
  };
  for (const auto& c : cases)
    EXPECT_EQ(durationText(logDuration(c.startDate, c.startTime, c.finishDate, c.finishTime)),
              c.text)
        << c.text;
  EXPECT_EQ(logDuration(d, 0, d + 1, 1), kDay + 1);
  EXPECT_EQ(storedTimeText(storedTime(0), "hh:mm"), "00:00");
  EXPECT_EQ(storedTimeText(0, "hh:mm"), "");
  EXPECT_EQ(logResultText(ResultNotRun), "Not run");
  EXPECT_EQ(logResultText(ResultOK), "OK");
  EXPECT_EQ(logResultText(ResultError), "Error");
}

class TaskLogTest : public TaskTest {
 protected:
  void SetUp() override {
    TaskTest::SetUp();
    for (auto [item, value] : {std::pair<uint8_t, int32_t>{CfgDateFormat, 10}, {CfgTimeFormat, 1}}) {
      std::string text;
      Konfig(KonfigSet1, item, value, text);
    }
    setting(CfgDeleteColor, 0x0000FF);
    TasksRecord t = task(1, hhmm(23, 0));
    t.DESCRIPTION = "nightly";
    store(t);
    t = task(2, hhmm(8, 0));
    t.DESCRIPTION = "Backup";
    store(t);
    t = task(3, hhmm(9, 0));
    t.DESCRIPTION = "Weekly";
    store(t);
    procedure(7, "Mail of the day");
    procedure(8, "News");
  }

  // Run 1 of task 1: starts 23:50, imports until after midnight, one failed
  // purge step over two databases, finished at 00:30.
  void finishedRunOverMidnight() {
    setAt(2026, 3, 10, hhmm(23, 50));
    addRunLine(1, 1);
    addItemLine(1, TaskStepImport, 7);
    advance(rt::clockTime(0, 5, 0));
    finishImportLine(1, 7, ResultOK);
    addItemLine(1, TaskStepImport, 99);  // a procedure deleted since
    advance(rt::clockTime(0, 10, 0));
    finishImportLine(1, 99, ResultOK);
    addItemLine(1, TaskStepPurge, 0);
    advance(rt::clockTime(0, 10, 0));
    finishStepLine(1, TaskStepPurge, ResultOK);  // the first database
    advance(rt::clockTime(0, 15, 0));
    finishStepLine(1, TaskStepPurge, ResultError);  // the second
    finishRunLine(1, false);
  }

  static std::vector<std::string> cells(const rt::ui::ListRow& row) {
    std::vector<std::string> out;
    for (const auto& c : row.cells) out.push_back(std::get<std::string>(c));
    return out;
  }
  static std::vector<std::vector<std::string>> lines(const TaskLogLogic& logic) {
    std::vector<std::vector<std::string>> out;
    for (const auto& l : logic.details()) out.push_back({l.typeDesc, l.description, l.duration, l.result});
    return out;
  }
};

TEST_F(TaskLogTest, RunsAndTheirStepsInOrderWithDurationsAndResults) {
  finishedRunOverMidnight();
  // Run 2 of task 1: imports done, the clean-up steps still at work.
  setAt(2026, 3, 12, hhmm(23, 0));
  addRunLine(2, 1);
  addItemLine(2, TaskStepImport, 8);
  advance(rt::clockTime(0, 1, 30));
  finishImportLine(2, 8, ResultOK);
  addItemLine(2, TaskStepIndex, 0);
  advance(rt::clockTime(0, 2, 0));
  finishStepLine(2, TaskStepIndex, ResultOK);
  addItemLine(2, TaskStepDuplicates, 0);
  finishStepLine(2, TaskStepDuplicates, ResultOK);
  addItemLine(2, TaskStepCount, 0);  // running
  // a run of another task stays out of the list
  addRunLine(3, 2);

  TaskLogLogic logic;
  logic.open();
  ASSERT_TRUE(logic.choose("nightly"));
  ASSERT_EQ(logic.runs().rows(), 2);
  EXPECT_TRUE(logic.groupsEnabled());
  EXPECT_EQ(cells(logic.runs().row(0)), (std::vector<std::string>{"2026-03-10", "23:50", "2026-03-11",
                                                                 "00:30", "00:40:00", "Error"}));
  EXPECT_EQ(cells(logic.runs().row(1)),
            (std::vector<std::string>{"2026-03-12", "23:00", "", "", "N.A.", "Not run"}));
  const rt::ui::CellColors red{0x0000FF, rt::ui::kDefaultColor, rt::ui::kDefaultColor, 0x0000FF};
  EXPECT_EQ(logic.runs().row(0).colors.front(), red);
  EXPECT_EQ(logic.runs().row(1).colors.back(), rt::ui::CellColors{});

  // The first run: the deleted procedure's line is blank; the purge over two
  // databases is one line from its first start to its last end.
  logic.runs().select(0);
  logic.runHighlighted();
  EXPECT_EQ(lines(logic), (std::vector<std::vector<std::string>>{
                              {"Import", "Mail of the day", "00:05:00", "OK"},
                              {"Import", "", "00:10:00", "OK"},
                              {"CleanUp", "Purging messages", "00:25:00", "Error"}}));
  EXPECT_EQ(logic.details().back().colors, red);
  EXPECT_EQ(logic.details().front().colors, rt::ui::CellColors{});

  // The second run: display order, the running count step N.A. and not run.
  logic.runs().select(1);
  logic.runHighlighted();
  EXPECT_EQ(lines(logic), (std::vector<std::vector<std::string>>{
                              {"Import", "News", "00:01:30", "OK"},
                              {"CleanUp", "Merging Duplicate Persons", "N.A.", "OK"},
                              {"CleanUp", "Counting messages", "N.A.", "Not run"},
                              {"CleanUp", "Word indexing", "00:02:00", "OK"}}));
  logic.close();
  EXPECT_EQ(vm::fileOpenCount(FnTaskLog), 1);  // the fixture's own
}

TEST_F(TaskLogTest, ChoosingATask) {
  finishedRunOverMidnight();
  TaskLogLogic logic;
  logic.open();
  std::vector<std::string> names;
  for (const auto& t : logic.tasks()) names.push_back(t.description);
  EXPECT_EQ(names, (std::vector<std::string>{"Backup", "nightly", "Weekly"}));
  // the first task in alphabetical order, which has no runs
  EXPECT_EQ(logic.chosenTask(), 2u);
  EXPECT_EQ(logic.runs().rows(), 0);
  EXPECT_FALSE(logic.groupsEnabled());
  EXPECT_TRUE(logic.details().empty());

  EXPECT_TRUE(logic.choose("NIGHTLY"));
  EXPECT_EQ(logic.chosenTask(), 1u);
  EXPECT_TRUE(logic.groupsEnabled());
  EXPECT_EQ(logic.details().size(), 3u);  // of the first run, highlighted

  EXPECT_FALSE(logic.choose("Monthly"));
  EXPECT_EQ(boxes.beeps, 1);
  EXPECT_EQ(logic.chosenTask(), 0u);
  EXPECT_EQ(logic.chosenDescription(), "");
  EXPECT_EQ(logic.runs().rows(), 0);
  EXPECT_FALSE(logic.groupsEnabled());
  EXPECT_TRUE(logic.details().empty());
}

TaskLogWindow* taskLogWindow() {
  const int id = rt::ui::TmGetId("NotToolsGroup", "", "ShowLog");
  rt::ui::Procedure* p = id ? rt::ui::Procedure::find(id) : nullptr;
  return p ? qobject_cast<TaskLogWindow*>(p->object()) : nullptr;
}

TEST_F(TaskLogTest, TheWindowShowsTheChosenTasksRuns) {
  finishedRunOverMidnight();
  SemaFore(SemaShowLog);
  ASSERT_TRUE(QTest::qWaitFor([] { return taskLogWindow() != nullptr; }, uitest::kWaitMs));
  TaskLogWindow* w = taskLogWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->taskList()->count() == 3; }, uitest::kWaitMs));
  EXPECT_EQ(w->windowTitle(), " Task Log");
  EXPECT_EQ(w->taskList()->currentText(), "Backup");
  EXPECT_FALSE(w->runGroup()->isEnabled());
  EXPECT_FALSE(w->detailGroup()->isEnabled());
  EXPECT_EQ(w->detailList()->rowCount(), 0);

  w->taskChosen(QStringLiteral("NIGHTLY"));
  EXPECT_EQ(w->taskList()->currentText(), "nightly");
  EXPECT_TRUE(w->runGroup()->isEnabled());
  EXPECT_EQ(w->runList()->engine()->rows(), 1);
  ASSERT_EQ(w->detailList()->rowCount(), 3);
  EXPECT_EQ(w->detailList()->item(2, 1)->text(), "Purging messages");
  EXPECT_EQ(w->detailList()->item(2, 3)->text(), "Error");
  EXPECT_EQ(w->detailList()->item(2, 3)->foreground().color(), QColor(255, 0, 0));

  w->taskChosen(QStringLiteral("Nothing like it"));
  EXPECT_EQ(boxes.beeps, 1);
  EXPECT_EQ(w->taskList()->currentText(), "");
  EXPECT_FALSE(w->detailGroup()->isEnabled());
  EXPECT_EQ(w->detailList()->rowCount(), 0);

  QTest::keyClick(w->runList()->table(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([] { return taskLogWindow() == nullptr; }, uitest::kWaitMs));
  EXPECT_EQ(vm::fileOpenCount(FnTaskLogItems), 1);  // the fixture's own
}

}  // namespace

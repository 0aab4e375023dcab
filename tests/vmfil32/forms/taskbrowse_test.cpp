// The Task Manager's browses: the rows and the title with the number of
// records, the forms they open, the busy counter while they are open, the
// frame's event when the last of them closes, and the windows themselves.
#include "vmfil32/forms/taskbrowse.h"

#include <QPushButton>
#include <QTableView>

#include "runtime/text/datetime.h"
#include "runtime/ui/listview.h"
#include "tests/vmfil32/forms/forms_fixture.h"
#include "vmfil32/forms/taskbrowse_window.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/taskclock.h"

namespace {

using vm::TaskBrowseKind;
using vm::TaskBrowseLogic;

// Gives each test an idle busy counter, a poster that collects the frame's events in `posted`, and
// two tasks: one active with a next run, one inactive without.
class TaskBrowseTest : public formstest::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    // The formats are fixed because the tests compare cells with literal text: 2026-03-10 for the
    // date and 00:00 for the time.
    for (auto [item, value] : {std::pair<uint8_t, int32_t>{CfgDateFormat, 10}, {CfgTimeFormat, 1}}) {
      std::string t;
      Konfig(KonfigSet1, item, value, t);
    }
    // The poster captures this fixture, so TearDown has to replace it before the object goes. The
    // loop below counts down whatever an earlier test left busy, as the tests expect exact counter
    // values.
    vm::tasks::setFramePoster([this](int e) { posted.push_back(e); });
    while (NextTask(TaskOpIsBusy)) NextTask(TaskOpBusyDown);
    OP_CLOSE(OpOpenShared, FnTasks, FnBatches);
    // The first task runs at midnight, the one time that could be mistaken for none; the second
    // has 0 for both date and time, which the browse shows as blanks.
    addTask(500001, "Nightly", 1, rt::dayNumber(2026, 3, 10), vm::tasks::storedTime(0));
    addTask(500002, "Weekly", 0, 0, 0);
  }
  void TearDown() override {
    vm::tasks::setFramePoster({});
    FormsTest::TearDown();
  }
  // A failed ASSERT leaves only this helper, not the test that called it.
  static void addTask(uint32_t id, const char* name, uint8_t active, int32_t date, int32_t time) {
    Tasks.clear();
    TAS.ID = id;
    TAS.DESCRIPTION = name;
    TAS.ACTIVE = active;
    TAS.RUNNEXTDATE = date;
    TAS.RUNNEXTTIME = time;
    ASSERT_EQ(Tasks.add(), 0);
  }
  // std::get throws when the cell holds something other than text.
  static std::string cell(const rt::ui::ListRow& row, int c) { return std::get<std::string>(row.cells[c]); }

  std::vector<int> posted;
};

TEST_F(TaskBrowseTest, TheTasksWithTheirScheduleAndTheFormsTheyOpen) {
  std::vector<int32_t> requests;
  // The callback stands in for the form. Its result tells the browse whether a record was stored
  // or deleted, and insert(), change() and remove() hand that result on.
  TaskBrowseLogic browse(TaskBrowseKind::Tasks, nullptr, [&](int32_t request) {
    requests.push_back(request);
    if (request == RequestInsert) {
      TAS.ID = 500003;
      TAS.DESCRIPTION = "Added";
      return Tasks.add() == 0;
    }
    // The callback sets no key, so the browse must have made the selected record current before it
    // calls.
    if (request == RequestDelete) return Tasks.erase() == 0;
    return false;  // the change is cancelled
  });
  browse.open();
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1) << "no task starts while the browse is open";
  EXPECT_EQ(browse.title(), " Scheduled Tasks [2]");
  auto& list = browse.list();
  ASSERT_EQ(list.rows(), 2);
  EXPECT_EQ(cell(list.row(0), 0), "Nightly");
  EXPECT_EQ(cell(list.row(0), 1), " Yes  ");
  EXPECT_EQ(cell(list.row(0), 2), "2026-03-10");
  EXPECT_EQ(cell(list.row(0), 3), "00:00") << "midnight is a time";
  EXPECT_EQ(cell(list.row(1), 1), "  No  ");
  EXPECT_EQ(cell(list.row(1), 2), "") << "no date is blank";
  EXPECT_EQ(cell(list.row(1), 3), "");
  // After a successful insert the title is counted again, from 2 to 3, and the selection moves to
  // the new record.
  EXPECT_TRUE(browse.insert());
  EXPECT_EQ(browse.title(), " Scheduled Tasks [3]");
  EXPECT_EQ(browse.selectedId(), 500003u);
  EXPECT_FALSE(browse.change());
  // Moves the selection off the added task, so the deletion is of the first row.
  list.select(0);
  EXPECT_TRUE(browse.remove());
  EXPECT_EQ(browse.title(), " Scheduled Tasks [2]");
  EXPECT_EQ(list.rows(), 2);
  // Each action asked for its form once, the cancelled change included.
  EXPECT_EQ(requests, (std::vector<int32_t>{RequestInsert, RequestChange, RequestDelete}));
  browse.close();
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
  EXPECT_EQ(posted, std::vector<int>{EvReopenDatabase});
}

TEST_F(TaskBrowseTest, TheProceduresBrowseAndTheTitleAfterAChange) {
  // The callback ignores the request because this test only inserts.
  TaskBrowseLogic browse(TaskBrowseKind::Batches, nullptr, [](int32_t) {
    BAT.ID = 400001;
    BAT.TYPE = 1;
    BAT.DESCRIPTION = "Mail";
    return Batches.add() == 0;
  });
  browse.open();
  EXPECT_EQ(browse.title(), " Predefined Import Procedures [0]");
  EXPECT_FALSE(browse.hasRows());
  EXPECT_TRUE(browse.insert());
  // The title changes its words as well as its number after the insert.
  EXPECT_EQ(browse.title(), " Batch List [1]");
  ASSERT_EQ(browse.list().rows(), 1);
  EXPECT_EQ(cell(browse.list().row(0), 0), "Mail");
}

// Null while no window of that name is open, which the test below also uses to see that one has
// closed.
vm::TaskBrowseWindow* browseWindow(const char* name) {
  return formstest::registered<vm::TaskBrowseWindow>(name);
}

TEST_F(TaskBrowseTest, TheWindowsAndTheFramesEventWhenTheLastCloses) {
  // The windows do not have to be there when these calls return, so the pointers are fetched only
  // after the wait.
  SemaFore(SemaBrowseTasks);
  SemaFore(SemaBrowseBatch);
  ASSERT_TRUE(formstest::waitFor([] { return browseWindow("BrowseTasks") && browseWindow("BrowseBatch"); }));
  vm::TaskBrowseWindow* tasks = browseWindow("BrowseTasks");
  vm::TaskBrowseWindow* batches = browseWindow("BrowseBatch");
  EXPECT_EQ(tasks->windowTitle(), " Scheduled Tasks [2]");
  EXPECT_EQ(tasks->helpTopic(), "~Setting_up_a_task");
  EXPECT_TRUE(tasks->button(RequestChange)->isEnabled());
  EXPECT_EQ(batches->windowTitle(), " Predefined Import Procedures [0]");
  EXPECT_FALSE(batches->button(RequestChange)->isEnabled()) << "no rows";
  EXPECT_FALSE(batches->button(RequestDelete)->isEnabled());
  // Still 1, not 2, with both windows open.
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1);
  formstest::shoot(tasks, "task_browse");
  formstest::shoot(batches, "batch_browse");
  // Closing the first of two windows must neither post the event nor free the counter. `tasks` is
  // not used after this wait.
  uitest::keyClick(tasks->list()->table(), Qt::Key_Escape);
  ASSERT_TRUE(formstest::waitFor([] { return browseWindow("BrowseTasks") == nullptr; }));
  EXPECT_TRUE(posted.empty()) << "the procedures browse is still open";
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1);
  // Now no browse is left, so the event is posted, once, and the counter drops to 0.
  uitest::keyClick(batches->list()->table(), Qt::Key_Escape);
  ASSERT_TRUE(formstest::waitFor([] { return browseWindow("BrowseBatch") == nullptr; }));
  EXPECT_EQ(posted, std::vector<int>{EvReopenDatabase});
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
}

}  // namespace

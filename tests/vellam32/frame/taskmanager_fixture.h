// The Task Manager driven as a user does, over a simulated clock (10 March
// 2026, 11:00; the countdown's clock moves only when a test moves it): an
// import procedure and a task defined in their browses and forms from the
// frame's menu, the task found due at noon by the scheduler tick and its
// countdown run out, and the run's end.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <memory>

#include "runtime/text/datetime.h"
#include "runtime/ui/listview.h"
#include "tests/runtime/ui/ui_driver.h"
#include "tests/vellam32/frame/framed_fixture.h"
#include "tests/vmfil32/import/dialog_driver.h"
#include "vellam32/browse/browsemail.h"
#include "vellam32/frame/frameitems.h"
#include "vmfil32/forms/taskbrowse_window.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/schedule.h"
#include "vmfil32/tasks/starttask.h"
#include "vmfil32/tasks/starttask_window.h"
#include "vmfil32/tasks/taskclock.h"

namespace frametest {

inline const int32_t kNoon = rt::clockTime(12, 0, 0);

class TaskManagerTest : public FramedTest {
 protected:
  using TaskBrowseWindow = vm::TaskBrowseWindow;
  void SetUp() override {
    FramedTest::SetUp();
    now = {rt::dayNumber(2026, 3, 10), rt::clockTime(11, 0, 0)};
    vm::tasks::setClock([this] { return now; });
    vm::tasks::setElapsedClock([this] { return elapsed; });
  }
  void TearDown() override {
    vm::tasks::setClock({});
    vm::tasks::setElapsedClock({});
    FramedTest::TearDown();
  }

  static v32::BrowseMailWindow* mailBrowse() { return runningWindow<v32::BrowseMailWindow>("BrowseMail"); }
  static TaskBrowseWindow* browse(const char* name) { return runningWindow<TaskBrowseWindow>(name); }
  static vm::tasks::StartTaskWindow* startTask() {
    return runningWindow<vm::tasks::StartTaskWindow>("StartTask");
  }
  template <class W>
  static W* child(QWidget* w, const char* name) {
    W* c = w->findChild<W*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // A Task Manager browse from the frame's menu.
  TaskBrowseWindow* openBrowse(v32::FrameItem item, const char* name) {
    frame->itemAction(item)->trigger();
    EXPECT_TRUE(waitFor([name] { return browse(name) != nullptr; }));
    return browse(name);
  }
  static void closeBrowse(const char* name) {
    uitest::keyClick(browse(name)->list()->table(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([name] { return browse(name) == nullptr; }));
  }

  // The procedure `id` dragged from the procedures browse drops into the
  // task form's list (the drag itself needs a window system).
  static void dropProcedure(QTableWidget* list, uint32_t id) {
    std::unique_ptr<QMimeData> data(vm::batchMimeData(id));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
  }

  // The procedure form filled for "Inbox": the mailbox of the source
  // directory, chosen in the directory dialog, into the mail database; OK.
  static void fillProcedureForm(QDialog* d, const char* mailName) {
    child<QLineEdit>(d, "description")->setText("Inbox");
    auto* type = child<QComboBox>(d, "type");
    const int row = type->findText("Unix Mail");
    type->setCurrentIndex(row);
    emit type->activated(row);
    EXPECT_TRUE(child<QCheckBox>(d, "mail")->isChecked());
    EXPECT_EQ(child<QLineEdit>(d, "mailName")->text(), mailName);
    importtest::whenDialogOpens([](QDialog* dlg) {
      dlg->findChild<QListWidget*>("files")->selectAll();
      dlg->findChild<QPushButton*>("select")->click();
    });
    child<QPushButton>(d, "directoryLookup")->click();
    child<QPushButton>(d, "ok")->click();
  }

  // The procedure "Inbox" defined in its form from the procedures browse.
  void defineProcedure(const char* mailName = "Owner Mail") {
    TaskBrowseWindow* batches = openBrowse(v32::ItemDefineImportProcedures, "BrowseBatch");
    ASSERT_NE(batches, nullptr);
    frametest::withDialog([mailName](QDialog* d) { fillProcedureForm(d, mailName); },
                          [&] { batches->button(RequestInsert)->click(); });
    EXPECT_EQ(batches->windowTitle(), " Batch List [1]");
    closeBrowse("BrowseBatch");
    OP_CLOSE(OpOpenShared, FnBatches);
    Batches.set(&BAT_IDKEY);
    ASSERT_EQ(Batches.next(), 0);
    procedure = BAT.ID;
    OP_CLOSE(OpCloseCounted, FnBatches);
  }

  // The task "Nightly import" at 12:00 today with the procedure (taken from
  // the procedures browse that "&Select" opens) and every clean-up step.
  void defineTask() {
    TaskBrowseWindow* tasks = openBrowse(v32::ItemScheduleTasks, "BrowseTasks");
    ASSERT_NE(tasks, nullptr);
    const uint32_t id = procedure;
    frametest::withDialog(
        [id](QDialog* d) {
          child<QLineEdit>(d, "description")->setText("Nightly import");
          child<QLineEdit>(d, "nextDate")->setText("2026-03-10");
          child<QLineEdit>(d, "nextTime")->setText("12:00");
          for (const char* step : {"doDupElim", "doPurge", "doCount", "doIndex"})
            child<QCheckBox>(d, step)->click();
          child<QPushButton>(d, "selectProcedure")->click();
          ASSERT_TRUE(waitFor([] { return browse("BrowseBatch") != nullptr; }));
          auto* list = child<QTableWidget>(d, "procedures");
          dropProcedure(list, id);
          EXPECT_EQ(list->rowCount(), 1);
          child<QPushButton>(d, "ok")->click();
        },
        [&] { tasks->button(RequestInsert)->click(); });
    EXPECT_EQ(tasks->windowTitle(), " Scheduled Tasks [1]");
    closeBrowse("BrowseBatch");
    EXPECT_EQ(NextTask(TaskOpIsBusy), 1) << "the task browse is still open";
    closeBrowse("BrowseTasks");
    ASSERT_TRUE(waitFor([] { return mailBrowse() != nullptr; })) << "the database is open again";
    EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
  }

  // Noon: the scheduler's tick finds the task due; the countdown's minute
  // passes without anybody touching the window. (The frame's own tick may
  // have come first: it finds the same.)
  void dueAndCountedDown() {
    now.time = kNoon;
    TaskMonitor();
    ASSERT_EQ(Mem.DoTask, TaskDue);
    ASSERT_TRUE(waitFor([] { return startTask() != nullptr; }));
    EXPECT_EQ(startTask()->windowTitle(), " Task processing starts in 60 seconds");
    elapsed += vm::tasks::kCountdown;
    ASSERT_TRUE(waitFor([] { return startTask() == nullptr; }));
  }
  bool runEnded() {
    return waitFor([] { return Mem.DoTask == TaskIdle && mailBrowse() != nullptr; });
  }


  uint32_t procedure = 0;
  vm::tasks::Now now;
  int64_t elapsed = 1000000;
};

}  // namespace frametest

// The task form over the real windows of the Task Manager: its three ways
// to a procedure (a new one defined through "&Insert", one double clicked
// and one dragged in the procedures browse that "&Select" brings forward
// beside the form), with the mouse going through the window system, where
// a dialog modal to every window would stop it.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QWindow>
#include <QtTest/QTest>
#include <filesystem>

#include "runtime/ui/listview.h"
#include "tests/vellam32/frame/framed_fixture.h"
#include "tests/vellam32/frame/taskmanager_fixture.h"
#include "tests/vmfil32/tasks/taskrows_fixture.h"
#include "vellam32/browse/browsemail.h"
#include "vellam32/frame/frameitems.h"
#include "vellam32/frame/mainframe.h"
#include "vmfil32/forms/taskbrowse_window.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/task_files.h"

namespace {

namespace fs = std::filesystem;
using frametest::pump;
using frametest::waitFor;
using vm::TaskBrowseWindow;

class TaskFormFromTheFrame : public frametest::TaskManagerTest {
 protected:
  void SetUp() override {
    TaskManagerTest::SetUp();
    const uint8_t start = InitProgram();
    ASSERT_NE(start, InitAbort);
    vm::registerSemaWindow(SemaBrowseTasks, [] { return new TaskBrowseWindow(vm::TaskBrowseKind::Tasks); });
    vm::registerSemaWindow(SemaBrowseBatch, [] { return new TaskBrowseWindow(vm::TaskBrowseKind::Batches); });
    v32::registerProgramWindow("BrowseMail", [] { return new v32::BrowseMailWindow; });
    plentyOfSpace();
    std::string src = home + "/src";
    fs::create_directories(src);
    fs::copy_file(fs::path(VM_FIXTURES) / "mbox/unix.mbx", src + "/inbox.mbx");
    int32_t v = 0;
    Konfig(KonfigSet1, CfgImportPath, v, src);
    v = static_cast<int32_t>(addOwnerMailDatabase());
    std::string t;
    Konfig(KonfigSet1, CfgMailDatabase, v, t);
    OP_CLOSE(OpOpenShared, FnBatches);
    ASSERT_NO_FATAL_FAILURE(tasktest::TaskRows::procedure(400001, "Morning"));
    ASSERT_NO_FATAL_FAILURE(tasktest::TaskRows::procedure(400002, "Evening"));
    OP_CLOSE(OpCloseCounted, FnBatches);
    openFrame(start);
    // The frame as on a screen of 1600 by 1000, with room beside a form.
    frame->window()->showNormal();
    frame->window()->setGeometry(QRect(0, 0, 1600, 1000));
    ASSERT_TRUE(waitFor([] { return mailBrowse() != nullptr; }));
  }
  // Where the procedure `name` stands in the browse, in the frame's window.
  QPoint rowOf(TaskBrowseWindow* batches, const char* name) {
    rt::ui::ListEngine& rows = batches->logic().list();
    for (int i = 0; i < rows.rows(); ++i) {
      if (std::get<std::string>(rows.row(i).cells[0]) != name) continue;
      QTableView* table = batches->list()->table();
      const QRect cell = table->visualRect(table->model()->index(i, 0));
      return table->viewport()->mapTo(frame->window(), cell.center());
    }
    ADD_FAILURE() << name << " is not listed";
    return {};
  }
  // The links of the task stored last: its procedures' IDs.
  static std::vector<uint32_t> storedLinks() {
    OP_CLOSE(OpOpenShared, FnTaskImports);
    std::vector<uint32_t> out;
    TaskImports.set(&TIM_TASKKEY);
    while (TaskImports.next() == 0) out.push_back(TIM.BATCHID);
    OP_CLOSE(OpCloseCounted, FnTaskImports);
    return out;
  }
};

TEST_F(TaskFormFromTheFrame, EachWayOfTheFormListsAProcedure) {
  TaskBrowseWindow* tasks = openBrowse(v32::ItemScheduleTasks, "BrowseTasks");
  ASSERT_NE(tasks, nullptr);
  QWindow* screen = frame->window()->windowHandle();
  ASSERT_NE(screen, nullptr);
  uint32_t inserted = 0;
  frametest::withDialog(
      [&](QDialog* d) {
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the form holds only its own browse";
        EXPECT_FALSE(tasks->isEnabled());
        child<QLineEdit>(d, "description")->setText("Three ways");
        child<QLineEdit>(d, "nextDate")->setText("2026-03-10");
        child<QLineEdit>(d, "nextTime")->setText("12:00");
        child<QTabWidget>(d, "tabs")->setCurrentIndex(2);
        auto* list = child<QTableWidget>(d, "procedures");

        // "&Insert": a new procedure defined in its form joins the task.
        frametest::withDialog([](QDialog* form) { fillProcedureForm(form, "Owner Mail"); },
                              [&] { child<QPushButton>(d, "insertProcedure")->click(); });
        ASSERT_EQ(list->rowCount(), 1);
        inserted = BAT.ID;

        // "&Select": the procedures browse comes forward, beside the form.
        child<QPushButton>(d, "selectProcedure")->click();
        ASSERT_TRUE(waitFor([] { return browse("BrowseBatch") != nullptr; }));
        TaskBrowseWindow* batches = browse("BrowseBatch");
        ASSERT_TRUE(waitFor([&] { return frame->mdiArea()->activeSubWindow() == batches->subWindow(); }));
        pump();
        const QRect shown(batches->outerWidget()->mapToGlobal(QPoint(0, 0)), batches->outerWidget()->size());
        EXPECT_FALSE(shown.intersects(d->frameGeometry())) << "not under the form";

        // A double click on a procedure in the browse lists it.
        QTest::mouseDClick(screen, Qt::LeftButton, {}, rowOf(batches, "Morning"));
        pump();
        ASSERT_EQ(list->rowCount(), 2);
        EXPECT_EQ(list->item(1, 0)->text(), "Morning");

        // A procedure dragged from the browse drops into the list.
        const QPoint evening = rowOf(batches, "Evening");
        QTest::mousePress(screen, Qt::LeftButton, {}, evening);
        QTest::mouseMove(screen, evening + QPoint(0, 3 * QApplication::startDragDistance()));
        QTest::mouseRelease(screen, Qt::LeftButton, {}, evening);
        ASSERT_EQ(batches->logic().selectedId(), 400002u);
        dropProcedure(list, batches->logic().selectedId());
        ASSERT_EQ(list->rowCount(), 3);
        child<QPushButton>(d, "ok")->click();
      },
      [&] { tasks->button(RequestInsert)->click(); });
  EXPECT_TRUE(tasks->isEnabled());
  EXPECT_EQ(tasks->windowTitle(), " Scheduled Tasks [1]");
  EXPECT_EQ(storedLinks(), (std::vector<uint32_t>{inserted, 400001, 400002}));
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().caption << ": " << boxes.shown.front().text;
  closeBrowse("BrowseBatch");
  closeBrowse("BrowseTasks");
}

}  // namespace

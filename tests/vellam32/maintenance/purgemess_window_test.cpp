// The purge window over a forum, offscreen, driven by its own timer: the
// aged-thread option, Start, the job's ticks to its end, which the window
// shows until the user closes it.
#include "vellam32/maintenance/purgemess_window.h"

#include <QCheckBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "runtime/ui/registry.h"
#include "tests/runtime/ui/ui_driver.h"
#include "tests/vellam32/maintenance/purge_fixture.h"
#include "vellam32/frame/programwindows.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

class PurgeWindow : public purgetest::PurgeTest {
 protected:
  // The window started as the frame starts it, with the request.
  v32::PurgeMessWindow* start(int32_t request) {
    v32::registerProgramWindow("PurgeMess", [] { return new v32::PurgeMessWindow; });
    GlobalRequest = request;
    v32::startProgramWindow("PurgeMess", 50000);
    EXPECT_TRUE(QTest::qWaitFor([] { return rt::ui::TmGetId("", "", "PurgeMess") != 0; }, uitest::kWaitMs));
    return dynamic_cast<v32::PurgeMessWindow*>(
        rt::ui::Procedure::find(rt::ui::TmGetId("", "", "PurgeMess")));
  }
};

TEST_F(PurgeWindow, TheAgedThreadOptionStartAndTheEnd) {
  const ForumsRecord db = allMarkedDelete(300);
  activate("Test Forum");
  QPointer<v32::PurgeMessWindow> w = start(RequestPurge);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->agedOption()->isVisible());
  EXPECT_FALSE(w->weeks()->isEnabled());
  w->agedOption()->setChecked(true);
  EXPECT_EQ(w->weeks()->value(), 999);
  EXPECT_TRUE(w->weeks()->isEnabled());
  w->agedOption()->setChecked(false);
  EXPECT_EQ(w->weeks()->value(), 0);
  EXPECT_EQ(w->numberText(0), "300");
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1);
  w->grab().toImage().save(QString(VM_TEST_BINARY_DIR) + "/purgemess_forum.png");
  QTest::mouseClick(w->startButton(), Qt::LeftButton);
  EXPECT_FALSE(w->startButton()->isVisible());
  EXPECT_TRUE(w->abortButton()->isVisible());
  // Run to its end, the job leaves its numbers and its time on screen.
  ASSERT_TRUE(QTest::qWaitFor([&w] { return w && w->session().finished(); }, uitest::kWaitMs));
  EXPECT_EQ(w->windowTitle(), " Message Purging ");
  EXPECT_EQ(w->numberText(0), "300");
  EXPECT_EQ(w->numberText(1), "300");
  EXPECT_EQ(w->numberText(2), "0");
  EXPECT_TRUE(w->statusText().startsWith("The time for completion was: ")) << w->statusText().toStdString();
  EXPECT_FALSE(w->progress()->isVisible());
  EXPECT_EQ(w->abortButton()->text(), "&Close");
  EXPECT_TRUE(w->abortButton()->isVisible());
  w->grab().toImage().save(QString(VM_TEST_BINARY_DIR) + "/purgemess_finished.png");
  QTest::mouseClick(w->abortButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&w] { return w.isNull(); }, uitest::kWaitMs));
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
  EXPECT_TRUE(storecheck::headers(db).empty());
  EXPECT_EQ(storecheck::problems(row("Test Forum")), std::vector<std::string>{});
}

}  // namespace

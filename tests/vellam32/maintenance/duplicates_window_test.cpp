/*
 * Runs duplicate merging through the real frame: the menu action opens the window, a click on
 * Start runs the job, and the window then closes without further input. The job advances while the
 * test waits, so each stage is awaited before its results are read.
 */
#include "vellam32/maintenance/duplicates_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/vellam32/frame/framed_fixture.h"
#include "vellam32/frame/frameitems.h"

namespace {

using frametest::runningWindow;
using frametest::waitFor;
using v32::DuplicatesWindow;

class DuplicatesWindowTest : public frametest::FramedTest {};

// From the frame's menu over the owner's mail database: Start runs the job
// to its end, and the window closes to the browse again.
TEST_F(DuplicatesWindowTest, TheMenuOpensTheWindowAndStartRunsTheJob) {
  plentyOfSpace();
  ASSERT_NE(InitProgram(), InitAbort);
  addOwnerMailDatabase();
  openFrame(InitNormal);
  frame->itemAction(v32::ItemMergePersons)->trigger();
  ASSERT_TRUE(waitFor([] { return runningWindow<DuplicatesWindow>("Duplicates") != nullptr; }));
  DuplicatesWindow* w = runningWindow<DuplicatesWindow>("Duplicates");
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0) << "raised only when the job begins";
  EXPECT_EQ(w->windowTitle(), " Duplicate Merging [Owner Mail]");
  EXPECT_EQ(w->helpTopic(), "~Mail_Partners");
  EXPECT_EQ(w->number(0), "1");
  // No check depends on this picture; it is left in the test's build directory to look at.
  w->grab().toImage().save(QString(VM_TEST_BINARY_DIR) + "/duplicates.png");
  QTest::mouseClick(w->startButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([w] { return w->statusText() == "The Duplicate Removal Process has finished!"; }));
  // Read before the wait below, because the window closes by itself after the job and `w` must not
  // be used from then on.
  EXPECT_EQ(w->number(3), "1") << "the owner stays";
  // Looks the window up by name instead of through `w`, which may no longer exist.
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "Duplicates") == 0; }));
  // Zero again after the close: whatever the job raised has been lowered.
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
}

}  // namespace

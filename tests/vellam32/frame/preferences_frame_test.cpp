// The preferences from the frame's menu, offscreen: the database windows
// close first, the toolbar waits while the window is open, and after a
// save the frame shows the default database again with what was saved.
#include <QPushButton>
#include <QTabWidget>

#include "runtime/ui/registry.h"
#include "tests/vellam32/frame/frame_fixture.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/mainframe.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/forms/userpanel_window.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

using frametest::FrameTest;
using frametest::pump;
using frametest::waitFor;

class PreferencesFromTheFrame : public FrameTest {
 protected:
  void TearDown() override {
    if (frame) {
      frame->closeFrame();
      delete frame.data();
    }
    pump();
    v32::restoreNormalCursor();
    FrameTest::TearDown();
  }
  QPointer<v32::MainFrameWindow> frame;
};

TEST_F(PreferencesFromTheFrame, SavedPreferencesTakeEffectWhenTheWindowCloses) {
  vm::registerSemaWindow(SemaUserPanel, [] { return new vm::UserPanelWindow; });
  ASSERT_NE(InitProgram(), InitAbort);
  OP_CLOSE(OpOpenShared, FnForums, FnControl);
  Forums.clear();
  FOR.DESCRIPTION = "Owner Mail";
  FOR.MAILADDRESS = "owner@example.com";
  uint32_t next = 1;
  ASSERT_EQ(vm::addMailDatabase(next), 1);
  OP_CLOSE(OpCloseCounted, FnForums, FnControl);
  frame = new v32::MainFrameWindow(InitNormal);
  frame->openFrame();
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "BrowseMail") != 0; }));

  frame->itemAction(v32::ItemPreferences)->trigger();
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "UserPanel") != 0; }));
  EXPECT_EQ(rt::ui::TmGetId("", "", "BrowseMail"), 0) << "the database windows closed first";
  EXPECT_FALSE(frame->logic().enabled(v32::ButtonImport)) << "the toolbar waits";
  EXPECT_TRUE(frame->logic().enabled(v32::ButtonExit));
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1);
  auto* panel = dynamic_cast<vm::UserPanelWindow*>(
      rt::ui::Procedure::find(rt::ui::TmGetId("", "", "UserPanel")));
  ASSERT_NE(panel, nullptr);
  panel->logic().values().mailTab = 3;
  QTest::mouseClick(panel->findChild<QPushButton*>("save"), Qt::LeftButton);

  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "UserPanel") == 0; }));
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "BrowseMail") != 0; }));
  EXPECT_TRUE(frame->logic().enabled(v32::ButtonImport));
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
  int32_t tab = 0;
  std::string t;
  Konfig(KonfigLoad2, 0, tab, t);
  Konfig(KonfigGet2, CfgMailTab, tab, t);
  EXPECT_EQ(tab, 3) << "saved";
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace

// The preferences from the frame's menu, offscreen: the database windows
// close first, the toolbar waits while the window is open, and after a
// save the frame shows the default database again with what was saved.
#include <QPushButton>
#include <QTabWidget>

#include "runtime/ui/registry.h"
#include "tests/vellam32/frame/framed_fixture.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/mainframe.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/forms/userpanel_window.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

using frametest::FramedTest;
using frametest::waitFor;

using PreferencesFromTheFrame = FramedTest;

TEST_F(PreferencesFromTheFrame, SavedPreferencesTakeEffectWhenTheWindowCloses) {
  vm::registerSemaWindow(SemaUserPanel, [] { return new vm::UserPanelWindow; });
  ASSERT_NE(InitProgram(), InitAbort);
  addOwnerMailDatabase();
  openFrame(InitNormal);
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "BrowseMail") != 0; }));

  frame->itemAction(v32::ItemPreferences)->trigger();
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "UserPanel") != 0; }));
  EXPECT_EQ(rt::ui::TmGetId("", "", "BrowseMail"), 0) << "the database windows closed first";
  EXPECT_FALSE(frame->logic().enabled(v32::ButtonImport)) << "the toolbar waits";
  EXPECT_TRUE(frame->logic().enabled(v32::ButtonExit));
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1);
  auto* panel = frametest::runningWindow<vm::UserPanelWindow>("UserPanel");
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

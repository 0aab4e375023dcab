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
  auto* panel = openToolOverTheBrowse<vm::UserPanelWindow>(v32::ItemPreferences, "UserPanel");
  ASSERT_NE(panel, nullptr);
  panel->logic().values().mailTab = 3;
  QTest::mouseClick(panel->findChild<QPushButton*>("save"), Qt::LeftButton);

  expectBrowseBack("UserPanel");
  int32_t tab = 0;
  std::string t;
  Konfig(KonfigLoad2, 0, tab, t);
  Konfig(KonfigGet2, CfgMailTab, tab, t);
  EXPECT_EQ(tab, 3) << "saved";
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace

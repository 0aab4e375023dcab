// The word index setup wizard from the frame's menu, offscreen: the
// database windows close first, the toolbar waits while the wizard is open,
// and when it closes the frame shows the same database again.
#include <QPushButton>

#include "runtime/ui/registry.h"
#include "tests/vellam32/frame/framed_fixture.h"
#include "vmfil32/wordindex/setupwizard_window.h"

namespace {

using frametest::FramedTest;

using SetupWizardFromTheFrame = FramedTest;

TEST_F(SetupWizardFromTheFrame, TheWizardOpensFromTheMenuAndTheSameDatabaseComesBack) {
  vm::registerSemaWindow(SemaSearchWz, [] { return new vm::words::SetupWizardWindow; });
  auto* wizard = openToolOverTheBrowse<vm::words::SetupWizardWindow>(v32::ItemWordIndexSetup, "SearchWz");
  ASSERT_NE(wizard, nullptr);
  const uint32_t shown = Mem.ForumNumber;
  QTest::mouseClick(wizard->findChild<QPushButton*>("cancel0"), Qt::LeftButton);

  expectBrowseBack("SearchWz");
  EXPECT_EQ(Mem.ForumNumber, shown);
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace

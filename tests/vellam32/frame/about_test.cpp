// The About box: its version line, one box at a time, a click closes it.
#include "vellam32/frame/about.h"

#include <QApplication>
#include <QLabel>

#include "tests/vellam32/frame/frame_fixture.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/settings.h"

namespace {

using frametest::FrameTest;
using frametest::pump;

// The version is stored in hundredths: 393 shows as 3.93, and 5 needs a padding zero to become
// 0.05.
TEST(AboutVersion, TheStoredVersionShowsWithTwoDecimals) {
  struct Case {
    int32_t stored;
    const char* line;
  } cases[] = {
      {393, "Program version 3.93"},
      {400, "Program version 4.00"},
      {310, "Program version 3.10"},
      {5, "Program version 0.05"},
      {0, "Program version 0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(v32::aboutVersionLine(c.stored), QString(c.line)) << c.stored;
}

class AboutTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Registered before a test runs CmdAbout, and under the same name that registeredAbouts()
    // queries.
    v32::registerProgramWindow("About", [] { return new v32::AboutBox; });
    int32_t version = 393;
    std::string text;
    // The stored number behind the "Program version 3.93" expected of the open box.
    Konfig(KonfigSet1, CfgProgramVersion, version, text);
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave its box open. Boxes already closing are
    // skipped so that none is closed twice, and the pump lets the closing finish before the base
    // fixture is torn down.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<v32::AboutBox*>(w); box && !box->closing()) box->closeWindow();
    pump();
    v32::restoreNormalCursor();
    FrameTest::TearDown();
  }
  // A closing box can still be among the top-level widgets, so it is left out of the result.
  static std::vector<v32::AboutBox*> boxesOpen() {
    std::vector<v32::AboutBox*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<v32::AboutBox*>(w); box && !box->closing()) out.push_back(box);
    return out;
  }
  // Asks the window registry instead of Qt's widget list, so a test can check that the widget and
  // its registration come and go together.
  static int registeredAbouts() {
    rt::ui::TmQueue queue;
    return rt::ui::TmQuery(rt::ui::NotToolsGroup, "", "About", queue);
  }
};

TEST_F(AboutTest, TheCommandOpensTheBoxWithItsTexts) {
  RunMenuCommand(CmdAbout);
  pump();
  auto open = boxesOpen();
  ASSERT_EQ(open.size(), 1u);
  v32::AboutBox* box = open.front();
  EXPECT_EQ(box->windowTitle(), " About ..");
  EXPECT_EQ(box->productText(), "Vellamor");
  EXPECT_EQ(box->subtitleText(), " Mail, CIS Forum & Newsgroup Message Archiver ");
  EXPECT_EQ(box->versionText(), "Program version 3.93");
  EXPECT_EQ(box->platformText(), "32-bit");
  EXPECT_EQ(box->releaseText(), "April 1999");
  EXPECT_FALSE(box->logo()->pixmap().isNull());
  EXPECT_EQ(box->helpTopic(), "~Support_and_future_updates");
  EXPECT_EQ(registeredAbouts(), 1);
  EXPECT_FALSE(v32::waitCursorShown());
}

// The first box is still open when the command runs again; neither a second widget nor a second
// registration may appear.
TEST_F(AboutTest, ChoosingAboutAgainOpensNoSecondBox) {
  RunMenuCommand(CmdAbout);
  pump();
  RunMenuCommand(CmdAbout);
  pump();
  EXPECT_EQ(boxesOpen().size(), 1u);
  EXPECT_EQ(registeredAbouts(), 1);
}

TEST_F(AboutTest, AClickAnywhereOnTheBoxClosesIt) {
  RunMenuCommand(CmdAbout);
  pump();
  auto open = boxesOpen();
  ASSERT_EQ(open.size(), 1u);
  // QPointer turns null if the box is deleted during the pump, so the check afterwards never
  // touches a dead object.
  QPointer<v32::AboutBox> box = open.front();
  // on one of its texts, which leaves the click to the box
  QWidget* target = box->childAt(box->rect().center());
  // childAt() gives null where no child covers the centre; the click then goes to the box itself.
  QTest::mouseClick(target ? target : box.data(), Qt::LeftButton);
  pump();
  EXPECT_TRUE(box.isNull() || box->closing());
  EXPECT_EQ(registeredAbouts(), 0);
}

TEST_F(AboutTest, CloseWindowClosesTheBox) {
  RunMenuCommand(CmdAbout);
  pump();
  ASSERT_EQ(boxesOpen().size(), 1u);
  // The close request is posted as an event, so the pump must run before the box is expected to be
  // gone.
  rt::ui::postTo(boxesOpen().front(), rt::ui::EvCloseWindow);
  pump();
  EXPECT_TRUE(boxesOpen().empty());
  EXPECT_EQ(registeredAbouts(), 0);
}

}  // namespace

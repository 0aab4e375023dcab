// Changing the active database from the frame: the database windows close
// before the selection window opens.
#include "tests/vellam32/frame/fake_host.h"
#include "tests/vellam32/frame/frame_fixture.h"
#include "vellam32/frame/changeforum.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/framelogic.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/store/record_kinds.h"

namespace {

using frametest::FakeHost;
using frametest::FrameTest;
using frametest::Probe;
using frametest::pump;
using namespace v32;

class ChangeDatabaseFromTheFrame : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The value from InitProgram is kept because FrameLogic takes it when it is constructed.
    start = InitProgram();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* win = dynamic_cast<ChangeForumWindow*>(w); win && !win->closing()) win->closeWindow();
    pump();
    restoreNormalCursor();
    FrameTest::TearDown();
  }
  uint8_t start = 0;
};

TEST_F(ChangeDatabaseFromTheFrame, TheBrowseClosesBeforeTheSelectionWindowOpens) {
  addDatabase(250001, "Office Mail", 1, KindMail);
  addDatabase(250002, "Second Mail", 2, KindMail);
  registerAllWindows();
  // Starts at -1, so a factory that never ran cannot be mistaken for the expected 0, which means
  // that no browse was open.
  int browseWhenMade = -1;
  int selectionWindows = 0;
  // Registered after registerAllWindows so that this factory is the one in force. It records the
  // state of the browse at the very moment the selection window is made.
  registerProgramWindow("ChangeForum", [&] {
    browseWhenMade = rt::ui::TmGetId("", "", "BrowseMail");
    ++selectionWindows;
    return new ChangeForumWindow;
  });
  FakeHost host;
  FrameLogic logic(host, start);
  // Host and logic refer to each other, so the link back is set before open() starts any work.
  host.logic = &logic;
  logic.open();
  host.run();
  // Without an open browse at this point, the check for 0 below would prove nothing.
  ASSERT_NE(rt::ui::TmGetId("", "", "BrowseMail"), 0) << "the browse of the active database";
  logic.accepted(ItemChangeDatabase);
  host.run();
  EXPECT_EQ(selectionWindows, 1);
  EXPECT_EQ(browseWhenMade, 0) << "the browse was still open when the selection window was made";
  EXPECT_NE(rt::ui::TmGetId("", "", "ChangeForum"), 0);
}

}  // namespace

// The word index status window: its texts by index and participation, the
// switch of the participation, and an index another program's run holds.
#include "vellam32/frame/wordindexstatus.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <filesystem>

#include "tests/peer/peer_process.h"
#include "tests/vellam32/frame/frame_fixture.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/wordindex_files.h"

namespace {

using frametest::FrameTest;
using frametest::pump;

// The tests store an active database, open the window through its menu command and work it with
// mouse clicks or a close event. Changes are read back from the Forums record, so what counts is
// the stored value and not the window's own view of it. The helpers pair every open with a counted
// close, since the last test relies on the open count of the master index.
class WordIndexStatusTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InitProgram();
    v32::registerProgramWindow("SetIndex", [] { return new v32::WordIndexStatusWindow; });
  }
  // A test that stops at a failed assertion leaves its window open, so any window not yet closing
  // is closed here. The pump lets that close run before the base fixture is taken down.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* win = dynamic_cast<v32::WordIndexStatusWindow*>(w); win && !win->closing())
        win->closeWindow();
    pump();
    v32::restoreNormalCursor();
    FrameTest::TearDown();
  }

  // The active database 5 in F3 with the participation and, when asked,
  // one word occurrence in its word index.
  void activeDatabase(uint8_t indexType, bool withWords) {
    // The record, Mem.ForumNumber and Mem.Dirnamn must name the same database (5, in directory 3,
    // hence F3); setIndexType() and storedIndexType() look up ID 5 as well.
    addDatabase(5, "Archive", 3, KindMail);
    Mem.ForumNumber = 5;
    Mem.Dirnamn = "F3";
    setIndexType(indexType);
    if (withWords) {
      // One record makes the index count as filled. A failed assertion in here leaves only this
      // helper, not the test that called it.
      OP_CLOSE(OpOpenShared, FnMasIdx);
      MasIdx.clear();
      MAS.SYSID = 100;
      MAS.WORDID = 7;
      ASSERT_EQ(MasIdx.add(), 0);
      OP_CLOSE(OpCloseCounted, FnMasIdx);
    }
  }
  // The get by key makes record 5 the current one, so that put() rewrites it with nothing but
  // INDEXTYPE changed.
  static void setIndexType(uint8_t value) {
    OP_CLOSE(OpOpenShared, FnForums);
    Forums.clear();
    FOR.ID = 5;
    ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
    FOR.INDEXTYPE = value;
    ASSERT_EQ(Forums.put(), 0);
    OP_CLOSE(OpCloseCounted, FnForums);
  }
  // A missing record gives -1, which no case expects, so it shows up as a wrong value. The ASSERT
  // macros cannot be used in a function that returns a value.
  static int storedIndexType() {
    OP_CLOSE(OpOpenShared, FnForums);
    Forums.clear();
    FOR.ID = 5;
    int value = Forums.get(FOR_ForumKey) == 0 ? FOR.INDEXTYPE : -1;
    OP_CLOSE(OpCloseCounted, FnForums);
    return value;
  }
  static int openWindowCount() {
    rt::ui::TmQueue queue;
    return rt::ui::TmQuery(rt::ui::NotToolsGroup, "", "SetIndex", queue);
  }
  // Windows that are already closing are passed over, so a second session gets its own window;
  // nullptr means that the command left none open.
  static v32::WordIndexStatusWindow* openWindow() {
    RunMenuCommand(CmdWordIndexStatus);
    pump();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* win = dynamic_cast<v32::WordIndexStatusWindow*>(w); win && !win->closing())
        return win;
    return nullptr;
  }
};

// The words decide the first line alone, the index type the second line and the caption of the
// box, which offers the opposite state. Only 1 counts as participation: 9 gives the same texts as
// 0. The comparison is exact, so the blanks at the ends of the texts matter.
TEST_F(WordIndexStatusTest, TheTextsFollowTheIndexAndTheParticipation) {
  struct Case {
    bool words;
    uint8_t indexType;
    const char* line1;
    const char* line2;
    const char* box;
  } cases[] = {
      {false, 1, "The database is not word indexed", "Auto indexing (in Task Manager) is activated ",
       " Deactivate auto word indexing (in Task Manager)"},
      {true, 0, "The database is word indexed", "Auto indexing (in Task Manager) is deactivated",
       " Activate auto word indexing (in Task Manager)"},
      {true, 1, "The database is word indexed", "Auto indexing (in Task Manager) is activated ",
       " Deactivate auto word indexing (in Task Manager)"},
      {false, 9, "The database is not word indexed", "Auto indexing (in Task Manager) is deactivated",
       " Activate auto word indexing (in Task Manager)"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n++);
    // The framework has already run SetUp() once, so each case takes that state down and builds a
    // new one; the framework's own TearDown() ends the last.
    FrameTest::TearDown();
    SetUp();
    activeDatabase(c.indexType, c.words);
    v32::WordIndexStatusWindow* win = openWindow();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->windowTitle(), " Word Index Status");
    EXPECT_EQ(win->line1()->text(), c.line1);
    EXPECT_EQ(win->line2()->text(), c.line2);
    EXPECT_EQ(win->checkBox()->text(), c.box);
    // The box asks for a switch and does not show the state: it starts unticked even where the
    // participation is on.
    EXPECT_FALSE(win->checkBox()->isChecked());
    win->closeWindow();
    pump();
  }
}

// With the tick 1 becomes 0, and 0, 7 and 255 all become 1; without it OK leaves the value as it
// was.
TEST_F(WordIndexStatusTest, OkWithTheBoxTickedSwitchesTheParticipation) {
  struct Case {
    uint8_t before;
    bool tick;
    int after;
  } cases[] = {
      {0, true, 1}, {1, true, 0}, {7, true, 1}, {255, true, 1}, {0, false, 0}, {1, false, 1},
  };
  for (const auto& c : cases) {
    // As a plain uint8_t the value would be printed as a character.
    SCOPED_TRACE(int(c.before));
    FrameTest::TearDown();
    SetUp();
    activeDatabase(c.before, false);
    v32::WordIndexStatusWindow* win = openWindow();
    ASSERT_NE(win, nullptr);
    if (c.tick) QTest::mouseClick(win->checkBox(), Qt::LeftButton);
    EXPECT_EQ(win->checkBox()->isChecked(), c.tick);
    QTest::mouseClick(win->okButton(), Qt::LeftButton);
    pump();
    EXPECT_EQ(openWindowCount(), 0);
    EXPECT_EQ(storedIndexType(), c.after);
  }
}

// The first session turns 0 into 1 and the second turns it back, so the second must start from the
// value that the first one stored.
TEST_F(WordIndexStatusTest, TwoSessionsWithTheBoxTickedReturnToTheFirstValue) {
  activeDatabase(0, true);
  for (int session = 0; session < 2; ++session) {
    v32::WordIndexStatusWindow* win = openWindow();
    ASSERT_NE(win, nullptr);
    QTest::mouseClick(win->checkBox(), Qt::LeftButton);
    QTest::mouseClick(win->okButton(), Qt::LeftButton);
    pump();
  }
  EXPECT_EQ(storedIndexType(), 0);
}

TEST_F(WordIndexStatusTest, CloseWindowChangesNothing) {
  activeDatabase(0, false);
  v32::WordIndexStatusWindow* win = openWindow();
  ASSERT_NE(win, nullptr);
  QTest::mouseClick(win->checkBox(), Qt::LeftButton);
  // The same tick followed by OK would have stored 1.
  rt::ui::postTo(win, rt::ui::EvCloseWindow);
  pump();
  EXPECT_EQ(openWindowCount(), 0);
  EXPECT_EQ(storedIndexType(), 0);
}

// Another program's indexing run holds the master index (the user goes on
// without it at the busy question): the window tells the index that run has
// committed, and closing it leaves alone the opens of the other windows.
TEST_F(WordIndexStatusTest, AnIndexHeldByAnotherProgramsRunIsToldAndLeftAlone) {
  activeDatabase(1, true);
  auto other = std::make_unique<testpeer::PeerProcess>(
      VM_IDS_PEER, std::vector<std::string>{"exclusive", home, std::to_string(FnMasIdx), Mem.FileDir.clip(),
                                            MasIdxPath.clip(), "F3"});
  // Waiting for this line ensures that the peer holds the index before the window tries to open
  // it.
  ASSERT_EQ(other->line(), "open");
  v32::WordIndexStatusWindow* win = openWindow();
  ASSERT_NE(win, nullptr);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Database Busy");
  EXPECT_EQ(win->line1()->text(), "The database is word indexed");
  other.reset();
  OP_CLOSE(OpOpenShared, FnMasIdx);  // a browse opened meanwhile
  win->closeWindow();
  pump();
  // The one open left is the test's own; had the window closed an index it never got, the count
  // would be 0.
  EXPECT_EQ(vm::fileOpenCount(FnMasIdx), 1);
  OP_CLOSE(OpCloseCounted, FnMasIdx);
}

}  // namespace

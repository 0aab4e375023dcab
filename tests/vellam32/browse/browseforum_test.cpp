// The forum browse window offscreen, opened by the frame's Browse command
// on a forum database: what it shows, the tabs and the mark keys, the
// thread tree it starts and tells of every move, the standard search's
// events, and closing with the windows of the find group first.
#include "vellam32/browse/browseforum.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

#include "runtime/ui/framewindow.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/registry.h"
#include "tests/vellam32/browse/forum_fixture.h"
#include "vellam32/browse/browsetools.h"
#include "vellam32/browse/searchstate.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/settings.h"

namespace {

using browsetest::ForumBrowseTest;
using frametest::pump;
using v32::BrowseForumWindow;

// Fixture with three messages in two threads: 11 and its reply 13 in thread 1, 12 in thread 2. The
// Probe stands in for the thread tree and records the events and the close it gets.
class BrowseForumWindowTest : public ForumBrowseTest {
 protected:
  // The base fixture has to be set up first, since the records go into its database. Both
  // factories are registered before a test sends the Browse command, which is what creates the
  // window.
  void SetUp() override {
    ForumBrowseTest::SetUp();
    v32::registerProgramWindow("BrowseMsgNmbr", [] { return new BrowseForumWindow; });
    // The factory keeps the new Probe in `tree`, so a null `tree` means that no thread tree was
    // started. It captures `this`, which is why TearDown must replace it.
    v32::registerBrowseTool("ThreadTree", [this] { return tree = probes.make("ThreadTree"); });
    addPerson(1, "Adams", "Ann", "ann@adams", 2, 1);
    addPerson(2, "Baker", "Bob", "bob@bake", 1, 2);
    addSection(10, 1, "Bread", 3);
    addThread(1, 10, "Rye loaves", 2, 2);
    addThread(2, 10, "Baguettes", 1);
    addMessage(11, 1, 2, 1, 80000, 0, 0, "Rye is best.");
    addMessage(12, 2, 1, 2, 80001, 0, 0, "Crisp crust.");
    addMessage(13, 1, 1, 2, 80002, 11, 0, "Dark rye, please.");
  }
  // The window goes before the base fixture does, and pump() lets its close run through. The empty
  // registration then drops the factory that holds this fixture's `this`, so that a later test
  // cannot call it.
  void TearDown() override {
    if (auto* w = window()) w->closeWindow();
    pump();
    v32::registerBrowseTool("ThreadTree", {});
    ForumBrowseTest::TearDown();
  }
  // Looked up by procedure name on each call and not kept, so it turns null once the window has
  // closed; the tests wait for that.
  static BrowseForumWindow* window() {
    int id = rt::ui::TmGetId("", "", "BrowseMsgNmbr");
    return id ? dynamic_cast<BrowseForumWindow*>(rt::ui::Procedure::find(id)) : nullptr;
  }
  // Sends the key to the list's table and pumps, so that events posted by the key are handled
  // before the next expectation.
  static void press(BrowseForumWindow* w, Qt::Key key, Qt::KeyboardModifiers m = {}) {
    QTest::keyClick(w->listView()->table(), key, m);
    pump();
  }
  // Set by the factory in SetUp and put back to null by a test once the Probe is closed.
  frametest::Probe* tree = nullptr;
};

// One long run in which each stage starts from the message, tab and marks the stage before it
// left, so the steps cannot be reordered.
TEST_F(BrowseForumWindowTest, TheBrowseCommandOpensItWithTheTreeAndFollowsKeysTabsAndSearchHits) {
  RunMenuCommand(CmdBrowseMessages);
  pump();
  BrowseForumWindow* w = window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), " Forum database: Bakers Forum Messages [3]");
  EXPECT_EQ(w->tabs()->count(), 9);
  EXPECT_EQ(w->prompt()->text(), " Find MsgNo ");
  EXPECT_EQ(w->numberShown()->text(), "13");
  EXPECT_EQ(w->replyShown()->text(), "11");
  EXPECT_FALSE(w->dateShown()->text().isEmpty());
  EXPECT_EQ(w->text()->toPlainText(), "Dark rye, please.");

  // The thread tree was started and hears of every new current message.
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(w->treeStarted());
  // Events from the opening are dropped first, so the EvShowThread expected below can come from
  // the Down key alone. The list runs from the newest message down: 13, then 12, then 11.
  tree->events.clear();
  press(w, Qt::Key_Down);
  EXPECT_EQ(w->logic().current()->MSGNUMBER, 12u);
  EXPECT_TRUE(tree->received(EvShowThread));

  // Marks: the row of thread 1 shows its thread's delete mark until its own keep.
  press(w, Qt::Key_Down);
  // Message 11 has no mark of its own yet, so 255 comes from thread 1. Shift+K changes the colour,
  // and Shift+N brings the thread's colour back.
  EXPECT_EQ(w->logic().list().selected()->colors[0].normalFg, 255);
  press(w, Qt::Key_K, Qt::ShiftModifier);
  EXPECT_EQ(w->logic().list().selected()->colors[0].normalFg, 8388608);
  press(w, Qt::Key_N, Qt::ShiftModifier);
  EXPECT_EQ(w->logic().list().selected()->colors[0].normalFg, 255);

  // Tab constants count from 1 and QTabBar indexes from 0, hence the - 1. Message 11 is current,
  // so the filter takes its thread's heading, and the title's count falls from 3 to 2 (11 and 13).
  w->tabs()->setCurrentIndex(v32::ForumThread - 1);
  pump();
  EXPECT_EQ(w->prompt()->text(), " Filter Thread ");
  EXPECT_EQ(w->field(v32::ForumThread)->text(), "Rye loaves");
  EXPECT_EQ(w->windowTitle().toStdString(), " Forum database: Bakers Forum Messages [2]");

  // A standard-search hit in the current view.
  SearchState.FoundMsgId = 13;
  SearchState.SearchText = "RYE";
  // The busy event locks the tabs until a hit is reported. The hit event then moves the window
  // from message 11 to FoundMsgId and unlocks them.
  rt::ui::postTo(w, EvSearchBusy);
  pump();
  EXPECT_FALSE(w->tabs()->isEnabled());
  rt::ui::postTo(w, EvSearchHitText);
  pump();
  EXPECT_EQ(w->logic().current()->MSGNUMBER, 13u);
  EXPECT_TRUE(w->tabs()->isEnabled());
  // RYE matches "Rye" in the heading "Rye loaves" and "rye" in "Dark rye, please.", so case does
  // not count.
  EXPECT_EQ(w->logic().text().hits().size(), 2u) << "in the heading above the text and in it";

  // Closing: the tree goes first.
  std::vector<std::string> closed;
  // The Probe writes to a local vector, so it has to be closed before the test returns; the wait
  // below sees to that.
  tree->closedLog = &closed;
  rt::ui::postTo(w, rt::ui::EvCloseWindow);
  ASSERT_TRUE(frametest::waitFor([&] { return window() == nullptr; }));
  EXPECT_EQ(closed, (std::vector<std::string>{"ThreadTree"}));
  tree = nullptr;
}

// The forum type and the tree switch are set before the Browse command, so the window already
// opens with them. CfgNoAutoTree is a negative switch: 1 means no tree.
TEST_F(BrowseForumWindowTest, ANewsgroupHidesTheSectionTab) {
  Mem.ForumType = KindNewsgroup;
  int32_t off = 1;
  std::string unused;
  Konfig(KonfigSet2, CfgNoAutoTree, off, unused);
  RunMenuCommand(CmdBrowseMessages);
  pump();
  BrowseForumWindow* w = window();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->tabs()->isTabVisible(v32::ForumSection - 1));
  EXPECT_EQ(w->windowTitle().toStdString(), " Newsgroup database: Bakers Forum Messages [3]");
  EXPECT_EQ(tree, nullptr) << "no tree when it is switched off";
  EXPECT_EQ(w->listView()->engine()->columnCount(), 3);
}

}  // namespace

namespace {

// Here the window opens inside a real frame, which is sized and shown first so that there is a
// client area to fill.
TEST_F(BrowseForumWindowTest, AFirstBrowseInTheFrameFillsItsClientArea) {
  auto* frame = new rt::ui::FrameWindow;
  frame->resize(1000, 700);
  frame->show();
  pump();
  RunMenuCommand(CmdBrowseMessages);
  ASSERT_TRUE(frametest::waitFor([&] { return window() != nullptr; }));
  BrowseForumWindow* w = window();
  EXPECT_EQ(w->subWindow()->geometry(), w->placeArea());
  EXPECT_GE(w->listView()->visibleRows(), 15);
  // Closed ahead of the picture and of the browse window, in the same order as the find group
  // closes.
  if (tree) tree->closeWindow();  // the stand-in of the thread tree
  pump();
  frame->grab().save(QString(VM_TEST_BINARY_DIR) + "/forumbrowse.png");
  // The browse window is closed and its events are pumped while the frame still exists; after that
  // the frame itself can be closed and deleted.
  w->closeWindow();
  pump();
  frame->closeFrame();
  delete frame;
  tree = nullptr;
}

}  // namespace

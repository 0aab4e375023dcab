// The thread tree beside the forum browse: the rows of a thread in reply
// order (with replies stored before their parents, replies to messages of
// other threads, loops and missing senders), the row texts by tree format,
// following the context, the double click that sends the browse to a
// message, and the window with the real browse: it follows its moves,
// moves it on a double click or a key, and closing tells the browse.
#include "vellam32/browse/threadtree.h"

#include <QTest>
#include <QTableView>
#include <QTreeWidget>

#include "runtime/text/cp1252.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/picture.h"
#include "runtime/ui/registry.h"
#include "tests/vellam32/browse/forum_fixture.h"
#include "vellam32/browse/browseforum.h"
#include "vellam32/browse/browsetools.h"
#include "vellam32/browse/searchstate.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/mainframe.h"
#include "vellam32/frame/startup.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/settings.h"

namespace {

using browsetest::ForumBrowseTest;
using frametest::pump;
using v32::ThreadTreeLogic;
using v32::ThreadTreeWindow;

class ThreadTree : public ForumBrowseTest {
 protected:
  void SetUp() override {
    ForumBrowseTest::SetUp();
    addPerson(1, "Adams", "Ann", "ann@adams", 3, 1);
    addPerson(2, "Baker", "Bob", "bob@bake", 2, 2);
    addSection(10, 1, "Bread", 5);
    addThread(1, 10, "Rye loaves", 4);
    addThread(2, 10, "Baguettes", 1);
    addMessage(11, 1, 2, 1, 80000, 0, 0, "Rye is best.");
    addMessage(12, 2, 1, 2, 80001, 0, 0, "Crisp crust.");
    addMessage(13, 1, 1, 2, 80002, 11, 0, "Dark rye, please.");
    addMessage(14, 1, 2, 1, 80003, 13, 0, "Why dark?");
    addMessage(15, 1, 1, 2, 80004, 11, 0, "Light rye too.");
    setItem(CfgTreeFormat, 2);
  }
  static void setItem(uint8_t item, int32_t value) {
    std::string unused;
    Konfig(KonfigSet1, item, value, unused);
  }
  static void show(uint32_t msg, uint8_t tab = v32::ForumMsgNo) {
    ContextGroup ctx;
    ctx.SORTORDER = tab;
    ctx.XMSGID = msg;
    Context(ContextStore, ctx);
  }
  // "level:message:text" per row.
  static std::vector<std::string> rows(const ThreadTreeLogic& t) {
    std::vector<std::string> out;
    for (const ThreadTreeLogic::Row& r : t.rows())
      out.push_back(std::to_string(r.level) + ":" + std::to_string(r.message) + ":" + r.text);
    return out;
  }
  static bool sync(ThreadTreeLogic& t) {
    bool rebuilt = false;
    t.synchronise(rebuilt);
    return rebuilt;
  }
};

TEST_F(ThreadTree, RowsFollowTheRepliesDepthFirstInNumberOrder) {
  // Thread 3: 21 replies to 24 (stored before its parent), 22 to a message
  // of thread 1, 23 to itself, 25 and 26 to each other, 27 to 25, 28 by a
  // sender who is not in Person.
  addThread(3, 10, "Sourdough", 8);
  addMessage(21, 3, 1, 2, 80010, 24);
  addMessage(22, 3, 2, 1, 80011, 11);
  addMessage(23, 3, 1, 2, 80012, 23);
  addMessage(24, 3, 2, 1, 80013, 0);
  addMessage(25, 3, 1, 2, 80014, 26);
  addMessage(26, 3, 2, 1, 80015, 25);
  addMessage(27, 3, 1, 2, 80016, 25);
  addMessage(28, 3, 99, 2, 80017, 24);
  show(13);
  ThreadTreeLogic t;
  EXPECT_TRUE(sync(t));
  EXPECT_EQ(rows(t), (std::vector<std::string>{"0:0:", "0:11:Bob Baker 11", "1:13:Ann Adams 13",
                                                "2:14:Bob Baker 14", "1:15:Ann Adams 15"}));
  EXPECT_EQ(t.currentRow(), 2);
  std::vector<int16_t> icons;
  for (const auto& r : t.rows()) icons.push_back(r.icon);
  EXPECT_EQ(icons, (std::vector<int16_t>{0, 1, 2, 2, 2})) << "the top row a file, replies folders";

  // The loop of 25 and 26 is cut at 25, which stands at the top; nothing is left out.
  show(28);
  EXPECT_TRUE(sync(t));
  EXPECT_EQ(rows(t), (std::vector<std::string>{"0:0:", "0:22:Bob Baker 22", "0:23:Ann Adams 23",
                                                "0:24:Bob Baker 24", "1:21:Ann Adams 21",
                                                "1:28:  28", "0:25:Ann Adams 25",
                                                "1:26:Bob Baker 26", "1:27:Ann Adams 27"}));
  EXPECT_EQ(t.currentRow(), 5);
}

TEST_F(ThreadTree, ItRebuildsOnlyWhenTheThreadChanges) {
  ThreadTreeLogic t;
  EXPECT_FALSE(sync(t));
  EXPECT_TRUE(t.rows().empty()) << "a cleared context shows nothing at all";

  show(13);
  EXPECT_TRUE(sync(t));
  const auto thread1 = rows(t);
  show(15);
  EXPECT_FALSE(sync(t)) << "same thread: only the selection moves";
  EXPECT_EQ(rows(t), thread1);
  EXPECT_EQ(t.currentRow(), 4);

  show(12);
  EXPECT_TRUE(sync(t));
  EXPECT_EQ(rows(t), (std::vector<std::string>{"0:0:", "0:12:Ann Adams 12"}));

  show(999);
  EXPECT_TRUE(sync(t)) << "a message not in MsgNmbr counts as thread 0";
  EXPECT_EQ(rows(t), (std::vector<std::string>{"0:0:"}));
  EXPECT_EQ(t.currentRow(), -1);
}

TEST_F(ThreadTree, RowTextsByTreeFormatAndDatePicture) {
  setItem(CfgDateFormat, 10);
  const std::string date = rt::fromQt(rt::ui::formatDate(80004, "yyyy-mm-dd"));
  ASSERT_EQ(date.size(), 10u);
  const struct {
    int32_t format;
    std::string text;
  } cases[] = {{1, "Ann Adams"},
               {2, "Ann Adams 15"},
               {3, "Ann Adams " + date},
               {4, "Ann Adams 15 " + date},
               {5, "Ann Adams " + date + " 15"},
               {9, ""}};
  for (const auto& c : cases) {
    setItem(CfgTreeFormat, c.format);
    show(15);
    ThreadTreeLogic t;
    sync(t);
    ASSERT_EQ(t.rows().size(), 5u);
    EXPECT_EQ(t.rows()[4].text, c.text) << "format " << c.format;
  }
  // A date picture that is no choice leaves the date empty; a short one is
  // padded to ten characters.
  EXPECT_EQ(ThreadTreeLogic::rowText(5, "Ann Adams", 15, ""), "Ann Adams  15");
  setItem(CfgTreeFormat, 5);
  setItem(CfgDateFormat, 3);
  ThreadTreeLogic none;
  sync(none);
  EXPECT_EQ(none.rows()[4].text, "Ann Adams  15");
  setItem(CfgDateFormat, 17);
  ThreadTreeLogic windows;
  sync(windows);
  const std::string& text = windows.rows()[4].text;
  EXPECT_EQ(text.size(), std::string("Ann Adams ").size() + 10 + 3) << text;
}

TEST_F(ThreadTree, ADoubleClickStoresTheMessageForTheBrowse) {
  const struct {
    uint8_t tab;
    int event;
    uint8_t storedTab;
  } cases[] = {{v32::ForumMsgNo, EvTreeGoto, v32::ForumMsgNo},
               {v32::ForumThread, EvTreeGoto, v32::ForumThread},
               {v32::ForumSection, EvTreeGoto, v32::ForumSection},
               {v32::ForumDate, EvTreeGoto, v32::ForumDate},
               {v32::ForumSender, EvRestoreContext, v32::ForumThread},
               {v32::ForumReceiver, EvRestoreContext, v32::ForumThread},
               {v32::ForumKeyWord, EvRestoreContext, v32::ForumThread},
               {v32::ForumTopic, EvRestoreContext, v32::ForumThread},
               {v32::ForumSearch, EvRestoreContext, v32::ForumThread}};
  for (const auto& c : cases) {
    show(13, c.tab);
    ThreadTreeLogic t;
    sync(t);
    EXPECT_EQ(t.goTo(3), c.event) << int(c.tab);
    ContextGroup stored;
    Context(ContextFetch, stored);
    EXPECT_EQ(uint32_t{stored.XMSGID}, 14u);
    EXPECT_EQ(stored.SORTORDER, c.storedTab);
    EXPECT_EQ(SearchState.FoundMsgId, 14u);
  }
  show(13);
  ThreadTreeLogic t;
  sync(t);
  EXPECT_EQ(t.goTo(0), EvTreeGoto);
  EXPECT_EQ(SearchState.FoundMsgId, 0u) << "the blank row sends 0";
  EXPECT_EQ(t.goTo(9), 0) << "no row, nothing";
}

// ---- beside the real browse -----------------------------------------------------------

class ThreadTreeWindowTest : public ThreadTree {
 protected:
  void SetUp() override {
    ThreadTree::SetUp();
    v32::registerProgramWindow("BrowseMsgNmbr", [] { return new v32::BrowseForumWindow; });
    v32::registerBrowseTool("ThreadTree", [] { return new ThreadTreeWindow; });
  }
  void TearDown() override {
    if (auto* w = browse()) w->closeWindow();
    if (auto* w = tree()) w->closeWindow();
    pump();
    ThreadTree::TearDown();
  }
  static v32::BrowseForumWindow* browse() {
    int id = rt::ui::TmGetId("", "", "BrowseMsgNmbr");
    return id ? dynamic_cast<v32::BrowseForumWindow*>(rt::ui::Procedure::find(id)) : nullptr;
  }
  static ThreadTreeWindow* tree() {
    int id = rt::ui::TmGetId(rt::ui::FindGroup, "", "ThreadTree");
    return id ? dynamic_cast<ThreadTreeWindow*>(rt::ui::Procedure::find(id)) : nullptr;
  }
  static uint32_t selected(ThreadTreeWindow* t) {
    QTreeWidgetItem* it = t->tree()->currentItem();
    for (int row = 0; t->item(row); ++row)
      if (t->item(row) == it) return t->logic().rows()[size_t(row)].message;
    return 0;
  }
  static void press(QWidget* w, Qt::Key key) {
    QTest::keyClick(w, key);
    pump();
  }
};

TEST_F(ThreadTreeWindowTest, ItFollowsTheBrowseMovesItAndClosingTellsIt) {
  RunMenuCommand(CmdBrowseMessages);
  pump();
  v32::BrowseForumWindow* b = browse();
  ASSERT_NE(b, nullptr);
  ThreadTreeWindow* t = tree();
  ASSERT_NE(t, nullptr) << "the browse starts the tree when it opens";
  EXPECT_EQ(t->windowTitle(), " Thread Tree");
  EXPECT_EQ(currentId(b->logic()), 15u);
  EXPECT_EQ(t->tree()->topLevelItemCount(), 2) << "the blank row and the thread's first message";
  ASSERT_NE(t->item(3), nullptr);
  EXPECT_EQ(t->item(3)->parent(), t->item(2)) << "14 under 13";
  EXPECT_EQ(t->item(3)->text(0), "Bob Baker 14");
  EXPECT_EQ(selected(t), 15u);

  // The browse moves: within the thread only the selection follows; to
  // another thread the rows are built again.
  press(b->listView()->table(), Qt::Key_Down);
  EXPECT_EQ(currentId(b->logic()), 14u);
  EXPECT_EQ(selected(t), 14u);
  press(b->listView()->table(), Qt::Key_Down);
  press(b->listView()->table(), Qt::Key_Down);
  EXPECT_EQ(currentId(b->logic()), 12u);
  EXPECT_EQ(t->logic().thread(), 2u);
  EXPECT_EQ(selected(t), 12u);
  press(b->listView()->table(), Qt::Key_Down);
  EXPECT_EQ(currentId(b->logic()), 11u);
  EXPECT_EQ(selected(t), 11u);

  // A single click snaps back to the current message; a double click moves the browse.
  t->tree()->setCurrentItem(t->item(4));
  pump();
  EXPECT_EQ(selected(t), 11u);
  emit t->tree()->itemDoubleClicked(t->item(4), 0);
  pump();
  EXPECT_EQ(currentId(b->logic()), 15u);
  EXPECT_EQ(selected(t), 15u);

  // On the sender tab the browse goes over to the thread tab.
  b->tabs()->setCurrentIndex(v32::ForumSender - 1);
  pump();
  emit t->tree()->itemDoubleClicked(t->item(3), 0);
  pump();
  EXPECT_EQ(b->logic().tab(), v32::ForumThread);
  EXPECT_EQ(currentId(b->logic()), 14u);
  EXPECT_EQ(selected(t), 14u);

  // Closing the tree tells the browse, which starts it again on EvShowThread.
  t->closeWindow();
  pump();
  EXPECT_EQ(tree(), nullptr);
  EXPECT_FALSE(b->treeStarted());
  rt::ui::postTo(b, EvShowThread);
  pump();
  ASSERT_NE(tree(), nullptr);
  EXPECT_TRUE(b->treeStarted());
  EXPECT_EQ(selected(tree()), 14u);

  // Closing the browse leaves no tree behind.
  rt::ui::postTo(b, rt::ui::EvCloseWindow);
  ASSERT_TRUE(frametest::waitFor([] { return browse() == nullptr && tree() == nullptr; }));
}

// The tree's navigation keys go to the frame, which steps the browse; the
// tree follows.
TEST_F(ThreadTreeWindowTest, ItsKeysStepTheBrowseThroughTheFrame) {
  const uint8_t start = InitProgram();
  int32_t id = 250002;
  std::string unused;
  Konfig(KonfigSet1, CfgDefaultDatabase, id, unused);
  QPointer<v32::MainFrameWindow> frame = new v32::MainFrameWindow(start);
  frame->openFrame();
  ASSERT_TRUE(frametest::waitFor([] { return browse() != nullptr && tree() != nullptr; }));
  pump();
  v32::BrowseForumWindow* b = browse();
  ThreadTreeWindow* t = tree();
  EXPECT_EQ(currentId(b->logic()), 15u);
  t->bringToFront();
  pump();
  const struct {
    Qt::Key key;
    uint32_t current;
  } steps[] = {{Qt::Key_Down, 14}, {Qt::Key_Down, 13}, {Qt::Key_Up, 14}};
  for (const auto& s : steps) {
    press(t->tree(), s.key);
    EXPECT_EQ(currentId(b->logic()), s.current);
    EXPECT_EQ(selected(t), s.current);
  }
  frame->closeFrame();
  pump();
  delete frame.data();
}

}  // namespace

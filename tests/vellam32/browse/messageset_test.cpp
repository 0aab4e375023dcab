// The message-set window beside a forum or mail browse: the export of each
// scope through the window, its names and layouts, the checks before a run
// (date range, topic, the whole database marked delete), a topic attached
// and removed over a thread, a section re-marked, and the window closed
// during a run.
#include "vellam32/browse/messageset_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "runtime/ui/registry.h"
#include "vellam32/browse/browseforum.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/programwindows.h"
#include "tests/vellam32/browse/forum_fixture.h"
#include "vellam32/browse/browsetools.h"
#include "vmfil32/export/copymsg.h"
#include "vmfil32/export/recodeset.h"
#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/tickbudget.h"

namespace {

using browsetest::ForumBrowseTest;
using frametest::pump;
using v32::MessageSetLogic;
using v32::MessageSetWindow;
using v32::StartCheck;

const char* nameOf(int32_t request) { return v32::setRequest(request).name; }

class MessageSet : public ForumBrowseTest {
 protected:
  void SetUp() override {
    ForumBrowseTest::SetUp();
    addPerson(1, "Archer", "Alice", "alice@example.org", 0, 0);
    addPerson(2, "Baker", "Bob", "76543,210", 0, 0);
    addPerson(3, "Cook", "", "cook@example.net", 0, 0);
    addSection(10, 1, "General", 0);
    addSection(20, 2, "Recipes", 0);
    addThread(100, 10, "Bread", 0);
    addThread(200, 20, "Cakes", 0);
    addThread(300, 20, "Pies", 0);
    // Message: thread, from, to, day.
    addMessage(1, 100, 1, 2, 1000, 0, 0, "one");
    addMessage(2, 100, 2, 1, 1001, 1, 0, "two");
    addMessage(3, 100, 1, 3, 1002, 2, 0, "three");
    addMessage(4, 200, 3, 1, 1003, 0, 0, "four");
    addMessage(5, 300, 1, 2, 1004, 0, 0, "five");
    addMessage(6, 300, 2, 3, 1005, 0, 0, "six");
    topictest::addTopic(7, "Sourdough");
    show(1);
  }
  void TearDown() override {
    if (auto* w = window()) w->closeWindow();
    pump();
    vm::setTickBudgetMilliseconds(vm::kDefaultTickBudgetMs);
    ForumBrowseTest::TearDown();
  }
  static void show(uint32_t id) {
    ContextGroup c{};
    c.XMSGID = id;
    c.SORTORDER = 1;
    Context(ContextStore, c);
  }
  static MessageSetWindow* window() {
    for (int32_t r : {RequestExport, RequestPrint, RequestClassify, RequestStatus})
      if (int id = rt::ui::TmGetId(rt::ui::FindGroup, "", nameOf(r)))
        return dynamic_cast<MessageSetWindow*>(rt::ui::Procedure::find(id));
    return nullptr;
  }
  static MessageSetWindow* open(int32_t request) {
    GlobalRequest = request;
    v32::startBrowseTool("MessageSetWindow", nameOf(request), 30000);
    pump();
    return window();
  }
  // Chooses the scope and runs the window to its result.
  static void runScope(MessageSetWindow* w, uint8_t scope) {
    w->scopeButton(scope)->click();
    QTest::mouseClick(w->startButton(), Qt::LeftButton);
    ASSERT_TRUE(frametest::waitFor([w] { return !w->logic().running(); }));
    pump(1);
  }
  static std::vector<int> marks() {
    std::vector<int> out;
    for (uint32_t id = 1; id <= 6; ++id) {
      MSG.MSGNUMBER = id;
      out.push_back(MsgNmbr.get(MSG_IdKey) == 0 ? MSG.DUMMY : -1);
    }
    return out;
  }
};

TEST_F(MessageSet, ExportOfEachScopeThroughTheWindow) {
  MessageSetWindow* w = open(RequestExport);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Export messages");
  EXPECT_EQ(w->formatList()->currentText(), "TAPCIS");
  EXPECT_EQ(w->inBoxEntry()->text(), "SaveMsg.Txt");
  EXPECT_FALSE(w->outBoxEntry()->isVisibleTo(w));
  // Without a key word, topic or search order those scopes are disabled.
  for (uint8_t s : {ScopeKeyWord, ScopeTopic, ScopeSearch}) EXPECT_FALSE(w->scopeButton(s)->isEnabled());
  // Kept for docs/screens.
  EXPECT_TRUE(w->outerWidget()->grab().save(QString(VM_TEST_BINARY_DIR) + "/message_set_export.png"));
  const std::pair<uint8_t, int> counts[] = {{ScopeMessage, 1}, {ScopeSender, 3},  {ScopeReceiver, 2},
                                            {ScopeThread, 3},  {ScopeSection, 3}, {ScopeDatabase, 6}};
  for (const auto& [scope, count] : counts) {
    runScope(w, scope);
    EXPECT_EQ(CopyMsgCount(), count) << int(scope);
    EXPECT_EQ(w->statusText(), "Messages exported!");
    EXPECT_TRUE(w->startButton()->isVisible() || !w->isVisible());
  }
  // OzWin II proposes the database's first eight characters.
  Mem.Description = "Computer Club";
  w->formatList()->setCurrentIndex(0);
  EXPECT_EQ(w->inBoxEntry()->text(), "Computer.SAV");
}

TEST_F(MessageSet, ChecksBeforeARun) {
  MessageSetLogic logic(RequestStatus);
  logic.setAction(ActionKeep);
  logic.setDateFilter(true);
  struct Case {
    int32_t from, to;
    StartCheck check;
  };
  const int32_t d1965 = rt::dayNumber(1965, 1, 1), d2099 = rt::dayNumber(2099, 1, 1);
  const Case cases[] = {
      {d1965, d1965 + 10, StartCheck::BadFromDate},
      {0, d1965 + 10, StartCheck::BadFromDate},
      {d1965 + 1, d2099 - 1, StartCheck::Ready},
      {d1965 + 1, d2099, StartCheck::BadToDate},
      {d1965 + 10, d1965 + 9, StartCheck::NegativeRange},
  };
  for (const Case& c : cases) {
    logic.fromDate = c.from;
    logic.toDate = c.to;
    EXPECT_EQ(logic.check(), c.check) << c.from << "-" << c.to;
  }
  // Delete over the whole database asks first, unless the date filter is on.
  logic.setAction(ActionDelete);
  logic.setScope(ScopeDatabase);
  logic.fromDate = d1965 + 1;
  logic.toDate = d1965 + 2;
  EXPECT_EQ(logic.check(), StartCheck::Ready);
  logic.setDateFilter(false);
  EXPECT_EQ(logic.fromDate, 0);
  EXPECT_EQ(logic.check(), StartCheck::DeleteDatabase);
  // A topic run needs a topic.
  MessageSetLogic classify(RequestClassify);
  EXPECT_EQ(classify.check(), StartCheck::NoTopic);

  // Through the window: the question, answered Cancel, starts nothing.
  MessageSetWindow* w = open(RequestStatus);
  ASSERT_NE(w, nullptr);
  w->actionButton(ActionDelete)->click();
  boxes.answers = {rt::ui::ButtonCancel};
  runScope(w, ScopeDatabase);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, " Database marked for deletion!");
  EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(window(), w);
}

TEST_F(MessageSet, ClassifyThenRemoveATopicOverAThread) {
  MessageSetWindow* w = open(RequestClassify);
  ASSERT_NE(w, nullptr);
  // No topic yet: refused.
  runScope(w, ScopeThread);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "No topic selected!");
  w->topicEntry()->setText("Sour");
  w->topicEntry()->setFocus();
  QTest::keyClick(w->topicEntry(), Qt::Key_Return);
  pump();
  ASSERT_EQ(w->logic().topicId, 7u);
  runScope(w, ScopeThread);
  EXPECT_EQ(w->statusText(), "Topics attached!");
  EXPECT_EQ(RecodeMessageSetCounts().changed, 3);
  runScope(w, ScopeThread);
  EXPECT_EQ(w->statusText(), "No topics attached!");
  w->actionButton(ActionRemoveTopic)->click();
  runScope(w, ScopeThread);
  EXPECT_EQ(w->statusText(), "Topics removed!");
  EXPECT_EQ(RecodeMessageSetCounts().changed, 3);
}

TEST_F(MessageSet, ASectionMarkedDeleteAndBack) {
  show(4);
  MessageSetWindow* w = open(RequestStatus);
  ASSERT_NE(w, nullptr);
  w->actionButton(ActionDelete)->click();
  runScope(w, ScopeSection);
  EXPECT_EQ(w->statusText(), "Message status recoded!");
  SEC.SECSYSID = 20;
  ASSERT_EQ(Sections.get(SEC_SysIdKey), 0);
  EXPECT_EQ(SEC.DUMMY, 2);
  w->actionButton(ActionNormal)->click();
  runScope(w, ScopeSection);
  ASSERT_EQ(Sections.get(SEC_SysIdKey), 0);
  EXPECT_EQ(SEC.DUMMY, 0);
  EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

// From the forum browse: the frame's status command reaches the browse,
// which starts the window on its current message; the browse hears of the
// recoded marks and of the window's end.
TEST_F(MessageSet, FromTheBrowseByTheFramesCommand) {
  v32::registerProgramWindow("BrowseMsgNmbr", [] { return new v32::BrowseForumWindow; });
  RunMenuCommand(CmdBrowseMessages);
  pump();
  const int browse = rt::ui::TmGetId("", "", "BrowseMsgNmbr");
  ASSERT_NE(browse, 0);
  RunMenuCommand(CmdMessageStatus);
  pump();
  MessageSetWindow* w = window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->registeredName(), "StatusProc");
  EXPECT_EQ(w->windowTitle(), "Set Message Status");
  const uint32_t current = w->logic().currentMessage();
  ASSERT_NE(current, 0u);
  w->actionButton(ActionKeep)->click();
  runScope(w, ScopeMessage);
  EXPECT_EQ(marks()[current - 1], 1);
  EXPECT_EQ(w->statusText(), "Message status recoded!");
  // The command again brings the same window forward.
  RunMenuCommand(CmdMessageStatus);
  pump();
  EXPECT_EQ(window(), w);
  w->closeWindow();
  pump();
  EXPECT_EQ(window(), nullptr);
  auto* b = dynamic_cast<v32::BrowseForumWindow*>(rt::ui::Procedure::find(browse));
  ASSERT_NE(b, nullptr);
  b->closeWindow();
  pump();
}

// One message a tick: closed during the run, the window ends the worker's
// run (its file written out and unlocked), keeping what was changed.
TEST_F(MessageSet, ClosingDuringARunEndsTheWorker) {
  vm::setTickBudgetMilliseconds(0);
  for (uint32_t id = 10; id < 400; ++id) addMessage(id, 300, 1, 2, rt::dayNumber(1999, 1, 1));
  show(5);
  MessageSetWindow* w = open(RequestStatus);
  ASSERT_NE(w, nullptr);
  w->actionButton(ActionKeep)->click();
  w->dateCheck()->click();
  w->fromEntry()->setText(QString::fromStdString("1970-01-01"));
  w->toEntry()->setText(QString::fromStdString("2090-01-01"));
  w->scopeButton(ScopeThread)->click();
  QTest::mouseClick(w->startButton(), Qt::LeftButton);
  ASSERT_TRUE(w->logic().running()) << w->statusText().toStdString();
  ASSERT_TRUE(frametest::waitFor([] { return RecodeMessageSetCounts().changed >= 3; }));
  w->closeWindow();
  pump();
  const int changed = RecodeMessageSetCounts().changed;
  EXPECT_LT(changed, 392);
  // The file is written and free: another run changes it at once.
  EXPECT_EQ(RecodeMessageSet(ActionNormal, PhaseOpen, ScopeMessage, 5), 1);
  EXPECT_EQ(RecodeMessageSetCounts().changed, 1);
}

}  // namespace

// The message-set window beside a forum or mail browse: the export of each
// scope through the window on both kinds of database (the linked scopes on
// the browse's key word, topic and search orders), its names and layouts,
// the checks before a run (date range, topic, the whole database marked
// delete), a topic attached and removed over a thread, a section re-marked,
// a thread printed through the print dialog, the window started from either
// browse by the frame's command, and the window closed during a run.
#include "vellam32/browse/messageset_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/ui/framewindow.h"
#include "runtime/ui/registry.h"
#include "vellam32/browse/browseforum.h"
#include "vellam32/browse/browsemail.h"
#include "vellam32/browse/printset.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/userevents.h"
#include "tests/vellam32/browse/browsetool_fixture.h"
#include "tests/vellam32/browse/forum_fixture.h"
#include "tests/vellam32/browse/pdf_printer.h"
#include "tests/runtime/ui/modal_driver.h"
#include "vellam32/browse/browsetools.h"
#include "vmfil32/export/copymsg.h"
#include "vmfil32/export/recodeset.h"
#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/outputnames.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/windowsettings.h"

namespace {

using browsetest::ForumBrowseTest;
using browsetest::MailBrowseTest;
using browsetest::storeBrowseContext;
using frametest::pump;
using v32::MessageSetLogic;
using v32::MessageSetWindow;
using v32::StartCheck;

const char* nameOf(int32_t request) { return v32::setRequest(request).name; }

// What both kinds of database share: the window opened by its request,
// a scope run to its result, and the linked scopes checked on the browse's
// orders that allow them.
template <class Base>
class MessageSetOn : public Base {
 protected:
  void TearDown() override {
    if (auto* w = window()) w->closeWindow();
    browsetest::closeRunning({v32::kForumBrowse.registeredName, v32::kMailBrowse.registeredName});
    vm::setTickBudgetMilliseconds(vm::kDefaultTickBudgetMs);
    Base::TearDown();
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
  // Each scope exported in turn: the messages it counted, the result, and
  // Start shown again.
  static void exportScopes(MessageSetWindow* w, const std::vector<std::pair<uint8_t, int>>& counts) {
    for (const auto& [scope, count] : counts) {
      runScope(w, scope);
      EXPECT_EQ(CopyMsgCount(), count) << int(scope);
      EXPECT_EQ(w->statusText(), "Messages exported!");
      EXPECT_TRUE(w->startButton()->isVisible() || !w->isVisible());
    }
  }

  // The colour each scope's choice is drawn in: the keep or delete colour
  // of what it stands for, none for the rest.
  static void expectColours(MessageSetWindow* w, const std::vector<std::pair<uint8_t, int>>& marks) {
    const QString keep = vm::configuredColor(CfgKeepColor).name(), del = vm::configuredColor(CfgDeleteColor).name();
    for (uint8_t s = ScopeMessage; s <= ScopeSearch; ++s) {
      int mark = 0;
      for (const auto& [scope, m] : marks)
        if (scope == s) mark = m;
      const QString sheet = w->scopeButton(s)->styleSheet();
      EXPECT_EQ(sheet.contains(keep), mark == 1) << int(s) << " " << sheet.toStdString();
      EXPECT_EQ(sheet.contains(del), mark == 2) << int(s) << " " << sheet.toStdString();
    }
  }

  // A scope that follows the browse's key word, topic or search order.
  struct Linked {
    uint8_t scope;
    uint8_t order;       // the browse's order that allows it
    const char* shown;   // beside the scope
    int count;           // messages exported
  };
  // For each: the browse's context changes to the order (`showOrder`), the
  // window hears of it, only that linked scope is open, and its export
  // counts the linked messages that are there. A chosen linked scope that
  // the next order does not allow falls back to the message.
  static void exportLinked(MessageSetWindow* w, const std::vector<Linked>& cases,
                           const std::function<void(uint8_t order)>& showOrder) {
    for (const Linked& c : cases) {
      SCOPED_TRACE(int(c.scope));
      const uint8_t before = w->logic().scope();
      showOrder(c.order);
      rt::ui::postEvent(EvContextChanged, 0, w->registeredName());
      pump();
      EXPECT_EQ(w->logic().scope(), before >= ScopeKeyWord ? uint8_t{ScopeMessage} : before);
      for (uint8_t s : {ScopeKeyWord, ScopeTopic, ScopeSearch})
        EXPECT_EQ(w->scopeButton(s)->isEnabled(), s == c.scope) << int(s);
      EXPECT_EQ(w->shownText(c.scope), QString::fromLatin1(c.shown));
      runScope(w, c.scope);
      EXPECT_EQ(CopyMsgCount(), c.count);
      EXPECT_EQ(w->statusText(), "Messages exported!");
    }
  }
};

class MessageSet : public MessageSetOn<ForumBrowseTest> {
 protected:
  void SetUp() override {
    ForumBrowseTest::SetUp();
    addPersons({{1, "Archer", "Alice", "alice@example.org"},
                {2, "Baker", "Bob", "76543,210"},
                {3, "Cook", "", "cook@example.net"}});
    addSection(10, 1, "General", 0);
    addSection(20, 2, "Recipes", 0);
    addThread(100, 10, "Bread", 0);
    addThread(200, 20, "Cakes", 0);
    addThread(300, 20, "Pies", 0);
    // Message: thread, from, to, day, reply to, mark, text.
    addMessages({{1, 100, 1, 2, 1000, 0, 0, "one"},
                 {2, 100, 2, 1, 1001, 1, 0, "two"},
                 {3, 100, 1, 3, 1002, 2, 0, "three"},
                 {4, 200, 3, 1, 1003, 0, 0, "four"},
                 {5, 300, 1, 2, 1004, 0, 0, "five"},
                 {6, 300, 2, 3, 1005, 0, 0, "six"}});
    topictest::addTopic(7, "Sourdough");
    show(1);
  }
  static void show(uint32_t id) { storeBrowseContext(id, 1); }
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
  exportScopes(w, {{ScopeMessage, 1}, {ScopeSender, 3}, {ScopeReceiver, 2},
                   {ScopeThread, 3}, {ScopeSection, 3}, {ScopeDatabase, 6}});
  // OzWin II proposes the database's first eight characters.
  Mem.Description = "Computer Club";
  w->formatList()->setCurrentIndex(0);
  EXPECT_EQ(w->inBoxEntry()->text(), "Computer.SAV");
}

// The key word, topic and search result of a forum browse: a word link to
// a message that is gone is passed over.
TEST_F(MessageSet, LinkedScopesThroughTheWindow) {
  addWord(900, "BREAD", 4);
  for (uint32_t id : {1u, 2u, 5u, 555u}) indexWord(900, id);
  for (uint32_t id : {2u, 4u}) topictest::attachTopic(7, id);
  MessageSetWindow* w = open(RequestExport);
  ASSERT_NE(w, nullptr);
  for (uint32_t id : {3u, 6u}) {
    Search.clear();
    SEA.ID = id;
    ASSERT_EQ(Search.add(), 0);
  }
  exportLinked(w, {{ScopeKeyWord, 7, "BREAD", 3}, {ScopeTopic, 8, "Sourdough", 2}, {ScopeSearch, 9, "", 2}},
               [](uint8_t order) { storeBrowseContext(1, order, 900, 7); });
}

// A deleted message of a kept thread in a deleted section; after the
// window hears of a plain message the colours go.
TEST_F(MessageSet, ScopesColouredByTheirMarks) {
  addSection(30, 3, "Marked", 0, 2);
  addThread(400, 30, "Kept", 0, 1);
  addMessage(7, 400, 1, 2, 1006, 0, 2);
  show(7);
  MessageSetWindow* w = open(RequestExport);
  ASSERT_NE(w, nullptr);
  expectColours(w, {{ScopeMessage, 2}, {ScopeThread, 1}, {ScopeSection, 2}});
  EXPECT_EQ(w->shownText(ScopeSection), "Marked");
  show(1);
  rt::ui::postEvent(EvContextChanged, 0, w->registeredName());
  pump();
  expectColours(w, {});
}

// A newsgroup database: one layout, no section, its own name for the
// database scope.
TEST_F(MessageSet, ANewsgroupDatabase) {
  Mem.ForumType = KindNewsgroup;
  MessageSetWindow* w = open(RequestExport);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->formatList()->count(), 1);
  EXPECT_EQ(w->formatList()->currentText(), "Unix RFC822");
  EXPECT_EQ(w->inBoxEntry()->text(), "SaveMsg.TXT");
  EXPECT_FALSE(w->outBoxEntry()->isVisibleTo(w));
  EXPECT_EQ(w->scopeButton(ScopeDatabase)->text(), " NewsGroup");
  EXPECT_EQ(w->scopeButton(ScopeThread)->text(), " Thread");
  EXPECT_FALSE(w->scopeButton(ScopeSection)->isVisibleTo(w));
  exportScopes(w, {{ScopeThread, 3}, {ScopeDatabase, 6}});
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

// Delete over the whole database, answered OK: the frame is asked to
// delete the database and the window closes; no mark is written.
TEST_F(MessageSet, TheWholeDatabaseMarkedDeleteGoesToTheFrame) {
  struct Frame : rt::ui::FrameWindow {
    std::vector<int> events;
    void onUserEvent(int number, int) override { events.push_back(number); }
  };
  auto* frame = new Frame;
  frame->show();
  MessageSetWindow* w = open(RequestStatus);
  ASSERT_NE(w, nullptr);
  w->actionButton(ActionDelete)->click();
  boxes.answers = {rt::ui::ButtonOk};
  w->scopeButton(ScopeDatabase)->click();
  QTest::mouseClick(w->startButton(), Qt::LeftButton);
  pump();
  EXPECT_EQ(frame->events, std::vector<int>{EvDeleteDatabase});
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
  EXPECT_EQ(FOR.DUMMY, 0);
  frame->closeFrame();
  delete frame;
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
  auto* browse = browsetest::startMessagesBrowse<v32::BrowseForumWindow>(v32::kForumBrowse);
  ASSERT_NE(browse, nullptr);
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
  EXPECT_EQ(frametest::runningWindow<v32::BrowseForumWindow>(v32::kForumBrowse.registeredName), browse);
}

// One message a tick: Abort ends the export before the next message,
// leaves what was written, and keeps the choices for the next Start.
TEST_F(MessageSet, AbortLeavesWhatWasWritten) {
  vm::setTickBudgetMilliseconds(0);
  for (uint32_t id = 10; id < 300; ++id) addMessage(id, 300, 1, 2, 1100);
  show(5);
  MessageSetWindow* w = open(RequestExport);
  ASSERT_NE(w, nullptr);
  // The writer's count is that of the last run in the process until the
  // next run opens: the message alone first, so that it stands at 1.
  ASSERT_NO_FATAL_FAILURE(runScope(w, ScopeMessage));
  ASSERT_EQ(CopyMsgCount(), 1);
  w->scopeButton(ScopeThread)->click();
  QTest::mouseClick(w->startButton(), Qt::LeftButton);
  ASSERT_TRUE(frametest::waitFor([] { return CopyMsgCount() >= 3; }));
  const int written = CopyMsgCount();
  QTest::mouseClick(w->abortButton(), Qt::LeftButton);
  ASSERT_TRUE(frametest::waitFor([w] { return !w->logic().running(); }));
  EXPECT_EQ(CopyMsgCount(), written);
  EXPECT_EQ(w->statusText(), "Process aborted!");
  EXPECT_TRUE(w->startButton()->isVisibleTo(w));
  EXPECT_FALSE(w->abortButton()->isVisibleTo(w));
  EXPECT_FALSE(w->scopeButton(ScopeThread)->isEnabled()) << "the choices stay as they were";
  auto headers = [this] {
    std::ifstream in(rt::clip(Mem.TempDir.view()) + "/SaveMsg.Txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (std::size_t at = text.find("#: "); at != std::string::npos; at = text.find("#: ", at + 3)) ++n;
    return n;
  };
  EXPECT_EQ(headers(), written);
  // Start again: the same set, now to its end.
  vm::setTickBudgetMilliseconds(vm::kDefaultTickBudgetMs);
  QTest::mouseClick(w->startButton(), Qt::LeftButton);
  ASSERT_TRUE(frametest::waitFor([w] { return !w->logic().running(); }));
  EXPECT_EQ(w->statusText(), "Messages exported!");
  EXPECT_EQ(CopyMsgCount(), 292);
  EXPECT_EQ(headers(), 292);
  EXPECT_TRUE(w->scopeButton(ScopeThread)->isEnabled());
}

// A file name with a path is refused and cleared; Start does not run on it.
TEST_F(MessageSet, ANameWithAPathIsRefused) {
  MessageSetWindow* w = open(RequestExport);
  ASSERT_NE(w, nullptr);
  for (const char* name : {"C:\\Out.Txt", "sub/Out.Txt"}) {
    boxes.shown.clear();
    w->inBoxEntry()->setText(name);
    QTest::mouseClick(w->startButton(), Qt::LeftButton);
    pump();
    ASSERT_EQ(boxes.shown.size(), 1u) << name;
    EXPECT_EQ(boxes.shown[0].caption, "Filename error");
    EXPECT_EQ(boxes.shown[0].text, "Do not include the path, just the filename!");
    EXPECT_EQ(w->inBoxEntry()->text(), "");
    EXPECT_FALSE(w->logic().running());
  }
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

// Printing through the print dialog while the window's timer runs: however
// long the user stays in it, one dialog is open (a second one is rejected
// here, so that the fault ends the test instead of stacking dialogs), the
// thread is printed to the PDF file the user named there, and the focus
// stays in the window.
TEST_F(MessageSet, PrintingThroughThePrintDialog) {
  const std::string pdf = vm::temporaryFilePath("thread.pdf");
  MessageSetWindow* w = open(RequestPrint);
  ASSERT_NE(w, nullptr);
  w->scopeButton(ScopeThread)->click();
  int mostDialogs = 0;
  bool printed = false;
  QWidget* focusedDuringTheRun = nullptr;
  auto dialogs = [] {
    std::vector<QDialog*> open;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (qobject_cast<QPrintDialog*>(t) && t->isVisible()) open.push_back(static_cast<QDialog*>(t));
    return open;
  };
  ASSERT_TRUE(uitest::driveModal(
      [&](QDialog* d) {
        focusedDuringTheRun = w->focusWidget();
        auto* watch = new QTimer(d);
        QObject::connect(watch, &QTimer::timeout, [&, d] {
          const std::vector<QDialog*> open = dialogs();
          mostDialogs = std::max(mostDialogs, static_cast<int>(open.size()));
          for (QDialog* other : open)
            if (other != d) other->reject();
        });
        watch->start(5);
        // The user takes a while: thirty ticks of the window's timer.
        QTimer::singleShot(300, d, [&, d] { printed = browsetest::printDialogToPdf(d, pdf); });
      },
      [&] { QTest::mouseClick(w->startButton(), Qt::LeftButton); }));
  ASSERT_TRUE(frametest::waitFor([w] { return !w->logic().running(); }));
  EXPECT_TRUE(printed);
  EXPECT_EQ(mostDialogs, 1);
  EXPECT_EQ(w->statusText(), "Messages printed!");
  EXPECT_EQ(PrintMessageSetCount(), 3);
  EXPECT_GT(std::filesystem::file_size(pdf), 0u);
  EXPECT_TRUE(boxes.shown.empty());
  // The focus stays in the window, so that it is the active one again when
  // the dialog has gone and shows its result.
  EXPECT_EQ(focusedDuringTheRun, w->abortButton());
  EXPECT_EQ(w->focusWidget(), w->startButton());
}

// A mail database: Olga (1) owns it; Ann (2) and Cole (3) write to her.
class MailMessageSet : public MessageSetOn<MailBrowseTest> {
 protected:
  void SetUp() override {
    MailBrowseTest::SetUp();
    addPersons({{1, "Owner", "Olga", "olga@home"}, {2, "Adams", "Ann", "ann@adams"}, {3, "Cole", "", "cole@nowhere"}});
    // Mail: day, time, subject, from, to, owner, mark, text.
    addMails({{101, 1000, 100, "Lunch", 2, 1, 1, 0, "one"},
              {102, 1001, 100, "Re: Lunch", 1, 2, 1, 0, "two"},
              {103, 1002, 100, "Invoice", 3, 1, 1, 0, "three"},
              {104, 1003, 100, "Re: Invoice", 1, 3, 1, 0, "four"},
              {105, 1004, 100, "Dinner", 2, 1, 1, 0, "five"}});
    addTopic(700, "Food", 3);
    for (uint32_t id : {101u, 103u, 104u}) attachTopic(700, id);
    addWord(900, "INVOICE", 3);
    for (uint32_t id : {102u, 104u, 555u}) indexWord(900, id);
    show(101, 1);
  }
  // The browse on mail `id` in its order `order` (1-5 plain, 6 key word,
  // 7 topic, 8 search result), on the word and topic above.
  static void show(uint32_t id, uint8_t order) { storeBrowseContext(id, order, 900, 700); }
};

TEST_F(MailMessageSet, ExportOfEachScopeThroughTheWindow) {
  MessageSetWindow* w = open(RequestExport);
  ASSERT_NE(w, nullptr);
  // The mail layouts, TAPCIS by default into one file.
  QStringList formats;
  for (int i = 0; i < w->formatList()->count(); ++i) formats << w->formatList()->itemText(i);
  EXPECT_EQ(formats, (QStringList{"Eudora", "OzWin II", "TAPCIS", "Unix RFC822"}));
  EXPECT_EQ(w->formatList()->currentText(), "TAPCIS");
  EXPECT_EQ(w->inBoxEntry()->text(), "SaveMail.Txt");
  EXPECT_FALSE(w->outBoxEntry()->isVisibleTo(w));
  // The scopes of a mail database and what they show for mail 101.
  EXPECT_FALSE(w->scopeButton(ScopeSection)->isVisibleTo(w));
  const std::tuple<uint8_t, const char*, const char*> shown[] = {
      {ScopeMessage, " Message", "Lunch"},         {ScopeSender, " Sender", "Ann Adams"},
      {ScopeReceiver, " Receiver", "Olga Owner"},  {ScopeThread, " Mail Partner", "Ann Adams"},
      {ScopeDatabase, " Mail database", "Office Mail"}};
  for (const auto& [scope, text, value] : shown) {
    EXPECT_EQ(w->scopeButton(scope)->text(), QString::fromLatin1(text));
    EXPECT_EQ(w->shownText(scope), QString::fromLatin1(value)) << text;
  }
  exportScopes(w, {{ScopeMessage, 1}, {ScopeSender, 2}, {ScopeReceiver, 3}, {ScopeThread, 3}, {ScopeDatabase, 5}});
  for (uint32_t id : {103u, 105u}) {
    Search.clear();
    SEA.ID = id;
    ASSERT_EQ(Search.add(), 0);
  }
  exportLinked(w, {{ScopeKeyWord, 6, "INVOICE", 2}, {ScopeTopic, 7, "Food", 3}, {ScopeSearch, 8, "", 2}},
               [](uint8_t order) { show(101, order); });
  // Eudora writes an in-box and an out-box.
  w->formatList()->setCurrentIndex(0);
  EXPECT_EQ(w->inBoxEntry()->text(), "InBox.MBX");
  EXPECT_EQ(w->outBoxEntry()->text(), "OutBox.MBX");
  EXPECT_TRUE(w->outBoxEntry()->isVisibleTo(w));
  show(101, 1);
  rt::ui::postEvent(EvContextChanged, 0, w->registeredName());
  pump();
  exportScopes(w, {{ScopeThread, 3}});
}

// The print window on the key word of a mail database prints every mail
// that holds the word.
TEST_F(MailMessageSet, PrintingTheKeyWordThroughTheWindow) {
  const std::string pdf = home + "/set.pdf";
  browsetest::printToPdf(pdf);
  show(101, 6);
  MessageSetWindow* w = open(RequestPrint);
  ASSERT_NE(w, nullptr);
  runScope(w, ScopeKeyWord);
  v32::setPrinterSource({});
  EXPECT_EQ(w->statusText(), "Messages printed!");
  EXPECT_EQ(PrintMessageSetCount(), 2);
  EXPECT_GT(std::filesystem::file_size(pdf), 0u);
}

// What the window tells the others: the browse refreshes after a topic
// lookup, hears of recoded marks and of the window's end; the topics list
// and the attach-topics window hear of changed topics.
TEST_F(MailMessageSet, TheWindowTellsTheBrowseAndTheTopicWindows) {
  frametest::Probe* browse = probes.start("BrowseMail");
  frametest::Probe* topics = probes.start("BrowseTopics");
  frametest::Probe* classify = probes.start("Classify");
  pump();
  MessageSetWindow* w = open(RequestClassify);
  ASSERT_NE(w, nullptr);
  w->topicEntry()->setText("Foo");
  w->topicEntry()->setFocus();
  QTest::keyClick(w->topicEntry(), Qt::Key_Return);
  pump();
  EXPECT_EQ(w->topicEntry()->text(), "Food");
  EXPECT_TRUE(browse->received(EvBrowseRefresh));
  runScope(w, ScopeSender);
  pump();
  EXPECT_EQ(w->statusText(), "Topics attached!");
  EXPECT_TRUE(topics->received(EvTopicsChanged));
  EXPECT_TRUE(classify->received(EvTopicsChanged));
  EXPECT_FALSE(browse->received(EvStatusRecoded));
  w->closeWindow();
  pump();
  EXPECT_TRUE(browse->received(EvMessageSetClosed));
  w = open(RequestStatus);
  ASSERT_NE(w, nullptr);
  runScope(w, ScopeMessage);
  pump();
  EXPECT_TRUE(browse->received(EvStatusRecoded));
}

// A kept mail of a partner marked delete.
TEST_F(MailMessageSet, ScopesColouredByTheirMarks) {
  addPerson(4, "Dunn", "Dora", "dora@dunn", 0, 0, 2);
  addMail(106, 1005, 100, "Marked", 4, 1, 1, 1);
  show(106, 1);
  MessageSetWindow* w = open(RequestStatus);
  ASSERT_NE(w, nullptr);
  expectColours(w, {{ScopeMessage, 1}, {ScopeThread, 2}});
  EXPECT_EQ(w->shownText(ScopeThread), "Dora Dunn");
}

// From the mail browse, each of the frame's four commands starts the
// window of its request; a topic attached over the current mail's partner
// reaches every mail of that partner.
TEST_F(MailMessageSet, FromTheMailBrowseByTheFramesCommands) {
  auto* browse = browsetest::startMessagesBrowse<v32::BrowseMailWindow>(v32::kMailBrowse);
  ASSERT_NE(browse, nullptr);
  // The command, the window's name and title, and a control of its panel.
  const std::tuple<int32_t, const char*, const char*, const char*> commands[] = {
      {CmdExportMessages, "ExportProc", "Export messages", "formats"},
      {CmdPrintMessages, "PrintProc", "Print Messages", "logo"},
      {CmdMessageStatus, "StatusProc", "Set Message Status", "keep"},
      {CmdClassifySets, "ClassifyProc", "Classify Messages", "topic"}};
  for (const auto& [command, name, title, panel] : commands) {
    if (auto* open = window()) open->closeWindow();
    pump();
    RunMenuCommand(command);
    pump();
    MessageSetWindow* w = window();
    ASSERT_NE(w, nullptr) << name;
    EXPECT_EQ(w->registeredName(), name);
    EXPECT_EQ(w->windowTitle(), title);
    EXPECT_EQ(w->scopeButton(ScopeThread)->text(), " Mail Partner");
    EXPECT_NE(w->findChild<QWidget*>(panel), nullptr) << name;
  }
  MessageSetWindow* w = window();
  const uint32_t current = w->logic().currentMessage();
  ASSERT_NE(current, 0u);
  MAI.MAILID = current;
  ASSERT_EQ(Mail.get(MAI_IdKey), 0);
  const uint32_t partner = MAI.PAIRID;
  addTopic(701, "Meals", 0);
  w->topicEntry()->setText("Meals");
  w->topicEntry()->setFocus();
  QTest::keyClick(w->topicEntry(), Qt::Key_Return);
  pump();
  ASSERT_EQ(w->logic().topicId, 701u);
  runScope(w, ScopeThread);
  EXPECT_EQ(w->statusText(), "Topics attached!");
  std::vector<uint32_t> linked, expected;
  for (uint32_t id = 101; id <= 105; ++id) {
    SIN.ID = 701;
    SIN.MSGNUMBER = id;
    if (SIndex.get(SIN_IdKey) == 0) linked.push_back(id);
    MAI.MAILID = id;
    if (Mail.get(MAI_IdKey) == 0 && MAI.PAIRID == partner) expected.push_back(id);
  }
  EXPECT_EQ(linked, expected);
  EXPECT_EQ(RecodeMessageSetCounts().changed, static_cast<int>(expected.size()));
  w->closeWindow();
  pump();
  EXPECT_EQ(frametest::runningWindow<v32::BrowseMailWindow>(v32::kMailBrowse.registeredName), browse);
}

}  // namespace

// The rebuild window with the library's rebuild worker, offscreen: a run
// from the frame's menu to the default database again, a worker that ends
// early, a close while the worker runs, and the task busy counter.
#include "vellam32/frame/rebuildmeny_window.h"

#include <QPushButton>
#include <QTextEdit>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/ui/registry.h"
#include "tests/vellam32/frame/framed_fixture.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/mainframe.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/forms/rebuildit_window.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

namespace fs = std::filesystem;
using frametest::FramedTest;
using frametest::waitFor;
using frametest::runningWindow;
using v32::RebuildMenyWindow;

// Tests the rebuild menu on two levels: three tests drive the real windows through the event loop,
// and the last one drives v32::RebuildMenu alone against a counting host. What ties them together
// is the task busy counter: starting a worker raises it, it stays up after the worker has ended
// for as long as the menu remains, and it is back at zero once the menu is gone. The window tests
// depend on SetUp having registered the window and run InitProgram before they open anything.
class RebuildWindowTest : public FramedTest {
 protected:
  void SetUp() override {
    FramedTest::SetUp();
    v32::registerProgramWindow("RebuildMeny", [] { return new RebuildMenyWindow; });
    ASSERT_NE(InitProgram(), InitAbort);
  }
  RebuildMenyWindow* open() {
    v32::startProgramWindow("RebuildMeny", 50000);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. After a timeout the caller therefore gets a null pointer and has to check
    // it.
    EXPECT_TRUE(waitFor([] { return runningWindow<RebuildMenyWindow>("RebuildMeny") != nullptr; }));
    return runningWindow<RebuildMenyWindow>("RebuildMeny");
  }
  static QPushButton* button(RebuildMenyWindow* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(name);
    EXPECT_NE(b, nullptr) << name;
    return b;
  }
  static bool busy() { return NextTask(TaskOpIsBusy) != 0; }
};

TEST_F(RebuildWindowTest, ARebuildFromTheMenuAttachesDirectoriesAndOpensTheDefaultDatabaseAgain) {
  const uint32_t mail = addOwnerMailDatabase();
  // A forum's directory that the list does not know.
  fs::create_directories(Mem.FileDir.clip() + "/F9");
  // Points the message files at F9 for the loop below. Each shared open is paired with a counted
  // close, so none of the five files stays open when the frame starts.
  Mem.Dirnamn = "F9";
  for (int f : {FnMsgNmbr, FnThreads, FnMsgText, FnSections, FnPerson}) {
    OP_CLOSE(OpOpenShared, f);
    OP_CLOSE(OpCloseCounted, f);
  }
  openFrame(InitNormal);
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "BrowseMail") != 0; }));

  frame->itemAction(v32::ItemRebuildUtility)->trigger();
  ASSERT_TRUE(waitFor([] { return runningWindow<RebuildMenyWindow>("RebuildMeny") != nullptr; }));
  RebuildMenyWindow* w = runningWindow<RebuildMenyWindow>("RebuildMeny");
  EXPECT_EQ(rt::ui::TmGetId("", "", "BrowseMail"), 0) << "the database windows closed first";
  EXPECT_EQ(frame->logic().statusText(), "[No Active Database]");
  EXPECT_EQ(w->windowTitle(), " Rebuild Utility ");
  EXPECT_FALSE(w->findChild<QTextEdit*>("instructions")->toPlainText().isEmpty());
  EXPECT_TRUE(button(w, "rebuild")->isVisibleTo(w));
  EXPECT_FALSE(button(w, "abort")->isVisibleTo(w));
  EXPECT_FALSE(busy()) << "nothing started yet";

  QTest::mouseClick(button(w, "rebuild"), Qt::LeftButton);
  // No wait stands between the click and these two checks: the window has to be hidden and the
  // counter raised within the click itself, before the event loop runs again.
  EXPECT_FALSE(w->outerWidget()->isVisible()) << "only the worker's window shows while it runs";
  EXPECT_TRUE(busy()) << "no scheduled task starts beside the rebuild";
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "RebuildMeny") == 0; }));
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "BrowseMail") != 0; }));
  EXPECT_EQ(Mem.ForumNumber, mail) << "the default database is active again";
  EXPECT_EQ(rt::ui::TmGetId("", "", "RebuildIt"), 0);
  EXPECT_FALSE(busy());
  OP_CLOSE(OpOpenShared, FnForums);
  ForumsRecord attached;
  // The row is looked up by the number in the directory's name: F9 gives 9, and the new row is
  // described as "Unknown:F9".
  ASSERT_TRUE(vm::rowByDirNumber(9, attached));
  EXPECT_EQ(attached.DESCRIPTION.clip(), "Unknown:F9");
  EXPECT_EQ(attached.TYPE, KindForum);
  OP_CLOSE(OpCloseCounted, FnForums);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(RebuildWindowTest, AWorkerThatEndsEarlyShowsTheWindowAgainWithAbortOnly) {
  RebuildMenyWindow* w = open();
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(button(w, "nextId"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([] { return runningWindow<vm::RebuildItWindow>("RebuildIt") != nullptr; }));
  vm::RebuildItWindow* worker = runningWindow<vm::RebuildItWindow>("RebuildIt");
  EXPECT_EQ(worker->windowTitle(), " Next ID check");
  // This is the worker's own abort button. The menu window has one of the same name, which is used
  // further down to leave the menu.
  QTest::mouseClick(worker->findChild<QPushButton*>("abort"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return w->outerWidget()->isVisible(); }));
  EXPECT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "RebuildIt") == 0; }));
  EXPECT_TRUE(button(w, "abort")->isVisibleTo(w));
  EXPECT_TRUE(button(w, "abort")->isEnabled());
  EXPECT_FALSE(button(w, "nextId")->isVisibleTo(w));
  EXPECT_FALSE(button(w, "rebuild")->isVisibleTo(w));
  // The worker has gone but the counter is still up; it comes down only when the menu window
  // closes.
  EXPECT_TRUE(busy());
  QTest::mouseClick(button(w, "abort"), Qt::LeftButton);
  EXPECT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "RebuildMeny") == 0; }));
  EXPECT_FALSE(busy());
}

TEST_F(RebuildWindowTest, ACloseDownWhileTheWorkerRunsEndsTheWorkerFirst) {
  RebuildMenyWindow* w = open();
  ASSERT_NE(w, nullptr);
  std::vector<std::string> closed;
  QTest::mouseClick(button(w, "rebuild"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "RebuildIt") != 0; }));
  // Both connections are made before the close is posted, so that neither signal can be missed and
  // the vector records the true order.
  QObject::connect(runningWindow<vm::RebuildItWindow>("RebuildIt"), &rt::ui::Window::windowClosed,
                   [&](int) { closed.push_back("RebuildIt"); });
  QObject::connect(w, &rt::ui::Window::windowClosed, [&](int) { closed.push_back("RebuildMeny"); });
  // Posted to the menu window alone, so the worker's closing must come from the menu's handling of
  // it.
  rt::ui::postEvent(rt::ui::EvCloseDown, 0, w->windowId());
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "RebuildMeny") == 0; }));
  EXPECT_EQ(closed, (std::vector<std::string>{"RebuildIt", "RebuildMeny"}));
  EXPECT_FALSE(busy());
}

// The busy counter and the start rule, without a screen.
class StartHost : public v32::RebuildMenu::Host {
 public:
  bool running = false, startable = true;
  int started = 0, broughtForward = 0;
  bool workerRunning() override { return running; }
  void bringWorkerToFront() override { ++broughtForward; }
  bool startWorker() override {
    // Counts successful starts only: with startable false the menu may ask, yet started stays 0.
    if (startable) ++started;
    return startable;
  }
  void postToSelf(int) override {}
  void postToSelfLater(int) override {}
  void postToFrame(int) override {}
  bool closeWorkerGroup() override { return false; }
  void setShown(bool) override {}
  void refresh() override {}
  void leave() override {}
};

// Each row gives the host's state, then the calls and the counter expected after one start. With a
// worker already running, the menu brings it forward, starts nothing and leaves the counter at
// zero, since it did not start that worker itself.
TEST(RebuildMenu, OnlyAStartedWorkerRaisesTheBusyCounter) {
  struct Case {
    const char* what;
    bool running, startable;
    int started, broughtForward;
    bool busy;
  } cases[] = {
      {"a start", false, true, 1, 0, true},
      {"a worker that runs already", true, true, 0, 1, false},
      {"no worker to start", false, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartHost host;
    host.running = c.running;
    host.startable = c.startable;
    {
      // The inner block ends the menu's life before the counter is read again, so the zero
      // expected below holds for a menu that has gone.
      v32::RebuildMenu menu(host);
      menu.start(RequestRebuild);
      EXPECT_EQ(host.started, c.started);
      EXPECT_EQ(host.broughtForward, c.broughtForward);
      EXPECT_EQ(NextTask(TaskOpIsBusy) != 0, c.busy);
      EXPECT_EQ(menu.abortShown(), c.started == 1);
      menu.deferred();
    }
    EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
    // The request outlives the menu, but only when a worker was started; in the other two cases it
    // has to be 0.
    EXPECT_EQ(GlobalRequest, c.started ? RequestRebuild : 0);
    // The request is global, so it is cleared for the next case. Otherwise RequestRebuild from "a
    // start" would still be there when "a worker that runs already" expects 0.
    GlobalRequest = 0;
  }
}

}  // namespace

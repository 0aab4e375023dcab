// The window registry, numbered events and the window procedure base.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ui/event.h"
#include "runtime/ui/framewindow.h"
#include "runtime/ui/idle.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window.h"
#include "tests/runtime/ui/ui_driver.h"

namespace {

using namespace rt::ui;
using uitest::pump;
using uitest::waitFor;

// The tests also use kPing + 1 and kPing + 2, so kDeferred must stay clear of 1500 to 1502: a
// Probe closes itself on it.
constexpr int kPing = 1500;
constexpr int kDeferred = 1280;

// A window that records the events it receives.
class Probe : public Window {
 public:
  // An empty name leaves the window out of name lookups; it is then reached by its number only.
  Probe(std::string group, std::string name) { setRegistration(std::move(group), std::move(name)); }
  std::vector<int> events;
  std::function<void(int)> onNumber;
  bool deferClose = false;  // closes only on the event after the request
  int refocused = 0, firstFocus = 0, ticks = 0;

 protected:
  void onUserEvent(int number, int) override {
    // Recorded before onNumber runs, so a callback that reads the list finds its own number in it.
    events.push_back(number);
    if (number == kDeferred) closeWindow();
    if (onNumber) onNumber(number);
  }
  void onCloseRequest(int number) override {
    // The request only posts another event, so the window outlives the request by one trip through
    // the queue.
    if (deferClose)
      postTo(this, kDeferred);
    else
      Window::onCloseRequest(number);
  }
  void onRefocus() override { ++refocused; }
  void onFirstFocus() override { ++firstFocus; }
  void onTimer() override { ++ticks; }
};

// The windows made by start(). A QPointer turns null when its window is destroyed, so closeAll()
// can skip those already gone.
std::vector<QPointer<Probe>>& started() {
  static std::vector<QPointer<Probe>> all;
  return all;
}

// Returns the window at once, because startWindow calls the factory before it returns. The open
// event is still queued, so a test pumps before it relies on the id or the registration.
Probe* start(const std::string& group, const std::string& name, int stack = 50000) {
  Probe* made = nullptr;
  startWindow([&] { return made = new Probe(group, name); }, stack);
  started().push_back(made);
  return made;
}

void closeAll() {
  for (auto& w : started())
    if (w) w->closeWindow();
  started().clear();
  pump();
}

// Counts the registered windows of a group; the empty arguments do not narrow the query.
int members(std::string_view group) {
  TmQueue q;
  return TmQuery(group, "", "", q);
}

// Closes what a test left open, also after a failed ASSERT, so that no window is counted in the
// next test.
class RegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { closeAll(); }
};

TEST_F(RegistryTest, AWindowRegistersOnItsOpenEventAndLeavesWhenItCloses) {
  Probe* w = start(std::string(NotToolsGroup), "BrowseMail", 60000);
  // Between the start and the open event the name is not yet registered.
  EXPECT_EQ(TmGetId("", "", "BrowseMail"), 0);
  pump();
  int id = w->windowId();
  EXPECT_GT(id, kFrameId);
  EXPECT_EQ(w->stackSize(), 60000);
  EXPECT_EQ(TmGetId("", "", "BrowseMail"), id);
  TmQueue q;
  ASSERT_EQ(TmQuery(NotToolsGroup, "", "", q), 1);
  EXPECT_EQ(q[0].ID, id);
  EXPECT_EQ(q[0].NAME.clip(), "BrowseMail");
  EXPECT_EQ(q[0].GROUPID.clip(), "NotToolsGroup");
  EXPECT_TRUE(q[0].REFERENCE.blank());

  w->closeWindow();
  // closeWindow() takes the name out of the registry at once, before any further event runs.
  EXPECT_EQ(TmGetId("", "", "BrowseMail"), 0);
  EXPECT_EQ(members(NotToolsGroup), 0);
  pump();
}

TEST_F(RegistryTest, LooksUpByNameAndGroup) {
  // Two windows share FindGroup, so a query by group alone and one by group and name give
  // different counts, 2 and 1.
  struct Member {
    std::string_view group;
    const char* name;
  } windows[] = {{FindGroup, "MailFind"}, {FindGroup, "ThreadTree"}, {NotToolsGroup, "BrowseMail"},
                 {ImportGroup, "ImportIt"}};
  for (const Member& m : windows) start(std::string(m.group), m.name);
  pump();
  EXPECT_EQ(members(FindGroup), 2);
  EXPECT_EQ(members(NotToolsGroup), 1);
  EXPECT_EQ(members(ImportGroup), 1);
  TmQueue q;
  EXPECT_EQ(TmQuery(FindGroup, "", "ThreadTree", q), 1);
  EXPECT_EQ(q.at(0).NAME.clip(), "ThreadTree");
  // A name is found in its own group or in any group, never in another.
  EXPECT_NE(TmGetId(FindGroup, "", "MailFind"), 0);
  EXPECT_EQ(TmGetId(NotToolsGroup, "", "MailFind"), 0);
  EXPECT_EQ(TmGetId("", "", "mailfind"), 0);  // names compare exactly
  EXPECT_EQ(TmGetId("", "", "Classify"), 0);
}

TEST_F(RegistryTest, DestroyGroupAsksEveryMemberToCloseLater) {
  Probe* find1 = start(std::string(FindGroup), "FindText");
  Probe* find2 = start(std::string(FindGroup), "Classify");
  find2->deferClose = true;  // closes one event after the request
  Probe* browse = start(std::string(NotToolsGroup), "BrowseMsgNmbr");
  pump();
  TmDestroyGroup(FindGroup);
  EXPECT_EQ(members(FindGroup), 2) << "the windows close on their own, later";
  // Taken before the pump, since the plain pointers dangle once the windows are deleted.
  QPointer<Probe> gone1 = find1, gone2 = find2;
  pump();
  EXPECT_EQ(members(FindGroup), 0);
  EXPECT_TRUE(gone1.isNull());
  EXPECT_TRUE(gone2.isNull());
  EXPECT_EQ(members(NotToolsGroup), 1);
  EXPECT_EQ(TmGetId("", "", "BrowseMsgNmbr"), browse->windowId());
}

TEST_F(RegistryTest, AnEventForAClosedWindowIsDropped) {
  Probe* w = start(std::string(NotToolsGroup), "BrowseBox");
  pump();
  int id = w->windowId();
  // True means only that the event was queued for a window that exists, not that it will arrive.
  EXPECT_TRUE(postEvent(kPing, 0, id));
  EXPECT_TRUE(postEvent(kPing, 0, std::string("BrowseBox")));
  w->closeWindow();  // both pings are still queued
  pump();
  EXPECT_FALSE(postEvent(kPing, 0, id));
  EXPECT_FALSE(postEvent(kPing, 0, std::string("BrowseBox")));
  EXPECT_FALSE(postEvent(kPing, 0, 9999));
  EXPECT_FALSE(postEvent(kPing, 0, kOwnWindow)) << "outside any handler there is no own window";
}

TEST_F(RegistryTest, EventsAreDeliveredByNumberNameAndOwnWindow) {
  Probe* a = start("", "");  // not registered: reachable by number only
  Probe* b = start(std::string(NotToolsGroup), "About");
  pump();
  a->onNumber = [](int n) {
    // Without a target the event goes to the window whose handler is running, so A records 1500
    // and then 1501, while B gets only 1502.
    if (n == kPing) postEvent(kPing + 1);  // to its own window
  };
  postEvent(kPing, 7, a->windowId());
  postEvent(kPing + 2, 0, std::string("About"));
  pump();
  EXPECT_EQ(a->events, (std::vector<int>{kPing, kPing + 1}));
  EXPECT_EQ(b->events, (std::vector<int>{kPing + 2}));
  EXPECT_EQ(TmGetId("", "", ""), 0);
}

// A message box or dialog run under A's handler has an event loop of its
// own: A's events, close requests and timer ticks wait until it returns,
// whether the message service counts the dialog or it is a Qt dialog that
// the service does not know (the print dialog); other windows go on.
TEST_F(RegistryTest, AWindowInsideADialogGetsItsEventsWhenTheDialogReturns) {
  for (bool counted : {true, false}) {
    SCOPED_TRACE(counted ? "a message box" : "a dialog of Qt's own");
    Probe* a = start(std::string(NotToolsGroup), "BrowseMail");
    Probe* b = start(std::string(FindGroup), "MailFind");
    pump();
    a->setTimer(1);
    std::vector<int> seenByAInsideDialog, seenByBInsideDialog;
    int ticksInsideDialog = -1;
    // The callback holds references to variables of this pass; it runs within the pump below, and
    // A is gone before the pass ends.
    a->onNumber = [&](int n) {
      if (n != kPing) return;
      // Raises the modal depth in the first pass only. The scope ends when the callback returns,
      // which ends the counted dialog.
      std::optional<ModalScope> modal;
      if (counted) modal.emplace();
      const int ticks = a->ticks;
      postEvent(kPing + 1, 0, a->windowId());
      postEvent(kPing + 2, 0, b->windowId());
      TmDestroyGroup(NotToolsGroup);  // a close request for A as well
      // Runs a nested event loop while A's handler is still on the stack, as a real dialog would.
      QTest::qWait(50);               // the dialog's event loop: the timer fires meanwhile
      ticksInsideDialog = a->ticks - ticks;
      seenByAInsideDialog = a->events;
      seenByBInsideDialog = b->events;
      // At least the posted kPing + 1 and the close request are waiting.
      EXPECT_GE(a->heldCount(), 2);
    };
    postEvent(kPing, 0, a->windowId());
    QPointer<Probe> alive = a;
    pump();
    EXPECT_EQ(seenByAInsideDialog, (std::vector<int>{kPing}));
    EXPECT_EQ(ticksInsideDialog, 0);
    EXPECT_EQ(seenByBInsideDialog, (std::vector<int>{kPing + 2})) << "other windows go on";
    // After the dialog returned, A got the held event and then closed.
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(members(NotToolsGroup), 0);
    // B is still open; it has to go before the next pass starts another window of the same name.
    closeAll();
  }
}

TEST_F(RegistryTest, AModalDialogOfAWindowHoldsOnlyThatWindowsEvents) {
  Probe* a = start(std::string(NotToolsGroup), "ChangeForum");
  Probe* b = start(std::string(NotToolsGroup), "BrowseBox");
  pump();
  // Owned by A and shown without exec(), so the test itself keeps control while the dialog is up.
  auto* dialog = new QDialog(a);
  dialog->setModal(true);
  {
    ModalScope modal;
    dialog->show();
    postEvent(kPing, 0, a->windowId());
    postEvent(kPing, 0, b->windowId());
    pump();
    EXPECT_TRUE(a->events.empty());
    EXPECT_EQ(b->events, (std::vector<int>{kPing}));
    // Hidden before the scope ends, so A has no modal dialog left when its held ping is to be
    // delivered.
    dialog->hide();
  }
  pump();
  EXPECT_EQ(a->events, (std::vector<int>{kPing}));
  // Deleted while A still exists; as the parent, A would otherwise delete it.
  delete dialog;
}

TEST_F(RegistryTest, ARepeatLoopRunsUntilTheGroupIsGone) {
  // With deferred closing the group outlasts the first round, which forces the loop to repeat.
  for (const char* name : {"FindText", "ThreadTree", "Classify"}) start(std::string(FindGroup), name)->deferClose = true;
  Probe* closer = start(std::string(NotToolsGroup), "BrowseMsgNmbr");
  pump();
  int rounds = 0;
  bool done = false;
  closer->onNumber = [&](int n) {
    if (n != kPing) return;
    ++rounds;
    // True while the group still has windows to wait for: the handler then returns and posts its
    // own event again, so that they can close in between. The first round finds all three; a later
    // one finds none and sets done.
    if (closeGroup(FindGroup))
      repostLater(kPing);
    else
      done = true;
  };
  postEvent(kPing, 0, closer->windowId());
  // The number of rounds is not fixed, so this waits for the flag and does not rely on one pump.
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_GE(rounds, 2);
  EXPECT_EQ(members(FindGroup), 0);
}

TEST_F(RegistryTest, BringToFrontRestoresOnlyWindowsThatAnswerIt) {
  struct Case {
    bool answers;
    bool restored;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    Probe* w = start(std::string(NotToolsGroup), c.answers ? "BrowseBox" : "SetIndex");
    w->setAnswersBringToFront(c.answers);
    pump();
    w->showMinimized();
    pump();
    // Without this check a window that was never minimized would pass as restored.
    ASSERT_TRUE(w->isIconized());
    postEvent(EvBringToFront, 0, TmGetId("", "", w->registeredName()));
    pump();
    EXPECT_EQ(!w->isIconized(), c.restored) << w->registeredName();
    w->closeWindow();
    pump();
  }
}

TEST_F(RegistryTest, TheCloseBoxAsksTheWindowToClose) {
  Probe* w = start(std::string(NotToolsGroup), "BrowseTopics");
  w->deferClose = true;
  pump();
  QPointer<Probe> alive = w;
  // close() ends up in onCloseRequest(), which here only posts kDeferred. The window therefore
  // stays registered until the pump delivers that event.
  w->close();  // the close box
  EXPECT_FALSE(alive.isNull());
  EXPECT_NE(TmGetId("", "", "BrowseTopics"), 0);
  pump();
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(TmGetId("", "", "BrowseTopics"), 0);
}

TEST_F(RegistryTest, TimerTicksReachTheWindowAndStop) {
  Probe* w = start("", "");
  pump();
  w->setTimer(1);
  // Two ticks show that the timer repeats.
  ASSERT_TRUE(waitFor([&] { return w->ticks >= 2; }));
  w->setTimer(0);
  // Lets events already queued run before the count is taken, so a late tick is not mistaken for a
  // running timer.
  pump();
  int ticks = w->ticks;
  QTest::qWait(50);
  EXPECT_EQ(w->ticks, ticks);
  w->closeWindow();
  pump();
}

TEST_F(RegistryTest, IdleProceduresRunUntilRemoved) {
  int runs = 0;
  int id = addIdleProcedure([&] { ++runs; }, 1);
  ASSERT_TRUE(waitFor([&] { return runs >= 1; }));
  removeIdleProcedure(id);
  // Read after the removal, so that only runs from here on would change it.
  int seen = runs;
  QTest::qWait(1200);
  EXPECT_EQ(runs, seen);
}

// Does not use the fixture, so it takes its windows down itself: first the children, then the
// frame.
TEST(FrameWindowTest, WindowsBecomeMdiChildrenAndTheFrameGetsItsEvents) {
  struct Frame : FrameWindow {
    std::vector<int> events;
    void onUserEvent(int number, int) override { events.push_back(number); }
  };
  auto* frame = new Frame;
  frame->show();
  Probe* a = start(std::string(NotToolsGroup), "BrowseMail");
  Probe* b = start(std::string(NotToolsGroup), "BrowsePerson");
  pump();
  ASSERT_NE(a->subWindow(), nullptr);
  EXPECT_EQ(a->subWindow()->mdiArea(), frame->mdiArea());
  EXPECT_TRUE(postToFrame(kPing));
  pump();
  EXPECT_EQ(frame->events, (std::vector<int>{kPing}));

  // A started window is active at once: its first focus. Each later
  // activation is a refocus.
  QMdiArea* mdi = frame->mdiArea();
  // Starting B left it active, so all five steps are changes. A is activated in steps 1, 3 and 5,
  // giving three refocuses, and B in steps 2 and 4, giving two.
  for (Probe* w : {a, b, a, b, a}) {
    mdi->setActiveSubWindow(w->subWindow());
    pump();
  }
  EXPECT_EQ(frame->activeChild(), a);
  EXPECT_EQ(a->firstFocus, 1);
  EXPECT_EQ(a->refocused, 3);
  EXPECT_EQ(b->firstFocus, 1);
  EXPECT_EQ(b->refocused, 2);

  // Geometry in dialog units comes back as it was given.
  a->setGeometryDu(QRect(10, 20, 200, 100));
  // Units are turned into pixels and back, and rounding may move a value by one.
  QRect du = a->geometryDu();
  EXPECT_NEAR(du.x(), 10, 1);
  EXPECT_NEAR(du.width(), 200, 1);
  EXPECT_NEAR(du.height(), 100, 1);

  // The children go while the frame and its MDI area still exist.
  TmDestroyGroup(NotToolsGroup);
  pump();
  EXPECT_TRUE(mdi->subWindowList().isEmpty());
  frame->closeFrame();
  delete frame;
  EXPECT_FALSE(postToFrame(kPing));
}

}  // namespace

namespace {

// A window whose contents need room: a column of entry fields.
class FormProbe : public Window {
 public:
  // Eight entry fields give the window a minimum height well above the smallest place tried below.
  FormProbe() {
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 8; ++i) layout->addWidget(new QLineEdit(QStringLiteral("field")));
  }
};

TEST(FrameWindowTest, APlaceInDialogUnitsLiesInTheClientAreaAndHoldsTheContents) {
  auto* frame = new FrameWindow;
  // A known size, so that the table can hold places that fit and places that do not.
  frame->resize(900, 700);
  frame->show();
  pump();
  FormProbe* w = nullptr;
  startWindow([&] { return w = new FormProbe; }, 50000);
  pump();
  const QRect area = w->placeArea();
  // The cases below compare against this area, so the test stops here if it is not the whole
  // viewport.
  ASSERT_EQ(area.size(), frame->mdiArea()->viewport()->size());
  struct Case {
    QRect du;
    bool kept;  // placed as given
  } cases[] = {
      {{10, 10, 250, 200}, true},
      {{1500, 1200, 250, 200}, false},  // beyond the area: moved into it
      {{0, 0, 1990, 1990}, false},      // larger than the area: cut to it
      {{20, 20, 8, 8}, false},          // too small for its fields: grown
  };
  for (const Case& c : cases) {
    w->setGeometryDu(c.du);
    const QRect px = w->subWindow()->geometry();
    EXPECT_TRUE(area.contains(px)) << c.du.x() << "," << c.du.width();
    // Holds for every case: neither moving nor cutting may make the window smaller than its
    // contents need.
    EXPECT_GE(px.height(), w->subWindow()->minimumSizeHint().height());
    EXPECT_GE(px.width(), w->subWindow()->minimumSizeHint().width());
    // Only a place that fits is compared exactly. The others are adjusted, so they are checked for
    // lying inside the area and for their minimum size.
    if (c.kept) {
      EXPECT_EQ(px, DialogUnits(w->font()).toPixels(c.du));
    }
  }
  // This window was not made by start(), so closeAll() does not know it; it is closed here, before
  // its frame.
  w->closeWindow();
  pump();
  frame->closeFrame();
  delete frame;
}

}  // namespace

// The command dispatcher: which window or browse each command reaches, and
// what it does when there is none.
#include "vellam32/frame/dispatcher.h"

#include <algorithm>

#include "runtime/text/datetime.h"
#include "runtime/ui/framewindow.h"
#include "tests/vellam32/frame/frame_fixture.h"
#include "vellam32/frame/framelogic.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/record_kinds.h"

namespace {

using frametest::FrameTest;
using frametest::Probe;
using frametest::pump;

// A frame that records the events posted to it.
struct RecordingFrame : rt::ui::FrameWindow {
  // Holds the event numbers in order of arrival; the second argument of each event is dropped.
  std::vector<int> events;
  void onUserEvent(int number, int) override { events.push_back(number); }
};

class DispatcherTest : public FrameTest {
 protected:
  // Puts the normal cursor back before the base class cleans up, so a wait cursor raised by a
  // command does not carry over into the next test.
  void TearDown() override {
    v32::restoreNormalCursor();
    FrameTest::TearDown();
  }
};

// Both browses run throughout while the active kind changes, so a command sent to the wrong one
// shows up. Forums and newsgroups share BrowseMsgNmbr, which is why both kinds expect the same
// probe.
TEST_F(DispatcherTest, ForwardedCommandsReachTheBrowseOfTheActiveKindOnly) {
  Probe* mail = probes.start("BrowseMail");
  Probe* forum = probes.start("BrowseMsgNmbr");
  // The windows register on their open event, so without this the first command would find no
  // browse to forward to.
  pump();
  struct Case {
    uint8_t kind;
    int32_t command;
    Probe* receiver;  // nullptr: nobody
    int event;
  } cases[] = {
      {KindMail, CmdCopyMessage, mail, EvCopyMessage},
      {KindMail, CmdStandardSearch, mail, EvOpenFind},
      {KindForum, CmdProfessionalSearch, forum, EvProfessionalSearch},
      {KindNewsgroup, CmdExportMessages, forum, EvExportSet},
      {KindForum, CmdShowThread, forum, EvShowThread},
      {KindNewsgroup, CmdShowThread, forum, EvShowThread},
      {KindMail, CmdShowThread, nullptr, EvShowThread},  // no thread tree for mail
      {0, CmdCopyMessage, nullptr, EvCopyMessage},       // no active database
  };
  for (const Case& c : cases) {
    mail->events.clear();
    forum->events.clear();
    Mem.ForumType = c.kind;
    RunMenuCommand(c.command);
    pump();
    for (Probe* p : {mail, forum})
      EXPECT_EQ(p->received(c.event), p == c.receiver) << int(c.kind) << " " << c.command;
    // These counters are not reset between cases, so the sum covers every command sent so far.
    EXPECT_EQ(mail->broughtToFront + forum->broughtToFront, 0) << "forwarding brings nothing forward";
  }
}

// No probe is started, so there is no browse to receive the events. The commands must then end
// quietly, with no message box and no wait cursor left on.
TEST_F(DispatcherTest, AForwardedCommandWithoutABrowseDoesNothing) {
  Mem.ForumType = KindMail;
  for (int32_t command : {CmdCopyMessage, CmdAttachTopics, CmdPrintMessages}) {
    RunMenuCommand(command);
    pump();
  }
  EXPECT_TRUE(shownBoxes().empty());
  EXPECT_FALSE(v32::waitCursorShown());
}

TEST_F(DispatcherTest, BrowseMessagesStartsTheBrowseOfTheKind) {
  registerAllWindows();
  struct Case {
    uint8_t kind;
    const char* browse;  // nullptr: none
  } cases[] = {{KindMail, "BrowseMail"}, {KindForum, "BrowseMsgNmbr"},
               {KindNewsgroup, "BrowseMsgNmbr"}, {0, nullptr}};
  for (const Case& c : cases) {
    probes.made.clear();
    Mem.ForumType = c.kind;
    RunMenuCommand(CmdBrowseMessages);
    pump();
    int started = 0;
    // Adds up the starts of all windows, so an unexpected window would be counted as well as the
    // expected browse.
    for (auto& [name, count] : probes.made) started += count;
    EXPECT_EQ(started, c.browse ? 1 : 0) << int(c.kind);
    if (c.browse) {
      EXPECT_EQ(probes.made[c.browse], 1);
      EXPECT_EQ(probes.running(c.browse)->stackSize(), 60000);
    }
    // Forum and newsgroup use the same browse. If it were left running, the newsgroup case would
    // bring it forward instead of starting it, and the count would be 0 instead of 1.
    probes.closeAll();
  }
}

TEST_F(DispatcherTest, UnusedCommandNumbersAndUnregisteredWindowsDoNothing) {
  for (int32_t command : {0, 4, 5, 14, 19, 23, 33, 34, 39, 45, 99}) RunMenuCommand(command);
  // Set to a known value so that the check below can tell whether the command left a request
  // behind.
  GlobalRequest = 0;
  RunMenuCommand(CmdCountMessages);  // PurgeMess is not there yet
  pump();
  EXPECT_EQ(GlobalRequest, 0) << "no request is left for a window that did not start";
  EXPECT_FALSE(v32::waitCursorShown());
  EXPECT_TRUE(shownBoxes().empty());
}

// A window registers on its open event, after its start returned: a command
// chosen again before that brings the opening window forward.
TEST_F(DispatcherTest, ACommandChosenAgainWhileItsWindowOpensStartsNoSecond) {
  registerAllWindows();
  Mem.ForumType = KindMail;
  RunMenuCommand(CmdBrowseMessages);
  // Sent without a pump() in between, so the first browse has been made but has not yet handled
  // its open event.
  RunMenuCommand(CmdBrowseMessages);
  pump();
  EXPECT_EQ(probes.made["BrowseMail"], 1);
  Probe* browse = probes.running("BrowseMail");
  ASSERT_NE(browse, nullptr);
  // The second command is the one that brought the window forward; starting it does not count.
  EXPECT_EQ(browse->broughtToFront, 1);
  // Once it is closed, the command starts it again.
  browse->closeWindow();
  // Lets the close run to its end, so that the next command no longer finds a running browse.
  pump();
  RunMenuCommand(CmdBrowseMessages);
  pump();
  EXPECT_EQ(probes.made["BrowseMail"], 2);
}

// CmdAbout is the counter-case: it goes through the same dispatcher but must not send EvToolbarOff
// to the frame.
TEST_F(DispatcherTest, TheDatabaseAndSettingsToolsTurnTheToolbarOffFirst) {
  auto* frame = new RecordingFrame;
  registerAllWindows();
  for (int32_t command : {CmdChangeDatabase, CmdPreferences, CmdWordIndexSetup, CmdAbout}) {
    // Cleared for each command, as an EvToolbarOff left from the one before would hide a missing
    // one.
    frame->events.clear();
    RunMenuCommand(command);
    pump();
    bool off = std::find(frame->events.begin(), frame->events.end(), EvToolbarOff) !=
               frame->events.end();
    EXPECT_EQ(off, command != CmdAbout) << command;
  }
  // The windows are closed before the frame, and the frame is closed before it is deleted, since
  // the test owns it through a plain pointer.
  probes.closeAll();
  frame->closeFrame();
  delete frame;
}

TEST(StatusZones, DatesAndTimesFollowTheConfiguredFormats) {
  // Day and month are different numbers, so 03-09 and 09-03 tell the month-first format 2 from the
  // day-first format 6.
  int32_t day = rt::dayNumber(2026, 3, 9);
  // An afternoon hour separates the two clocks: 14:05 in format 1 becomes 02:05PM in format 3. The
  // 9 seconds appear in neither.
  int32_t time = rt::clockTime(14, 5, 9);
  struct DateCase {
    int32_t format;
    const char* text;  // nullptr: the zone is left as it is
  } dates[] = {{2, "03-09-2026"}, {6, "09-03-2026"}, {10, "2026-03-09"}, {3, nullptr}, {0, nullptr}};
  for (const DateCase& c : dates) {
    auto text = v32::statusDate(c.format, day);
    EXPECT_EQ(text.has_value(), c.text != nullptr) << c.format;
    // EXPECT_EQ does not stop the test, so the optional is checked again before it is
    // dereferenced.
    if (c.text && text) {
      EXPECT_EQ(text->toStdString(), c.text);
    }
  }
  // Only the presence of a text is checked, because its form depends on the system's settings.
  EXPECT_TRUE(v32::statusDate(17, day).has_value()) << "the system's short date";
  struct TimeCase {
    int32_t format;
    const char* text;
  } times[] = {{1, "14:05"}, {3, "02:05PM"}, {2, nullptr}, {0, nullptr}};
  for (const TimeCase& c : times) {
    auto text = v32::statusTime(c.format, time);
    EXPECT_EQ(text.has_value(), c.text != nullptr) << c.format;
    if (c.text && text) {
      EXPECT_EQ(text->toStdString(), c.text);
    }
  }
  EXPECT_TRUE(v32::statusTime(7, time).has_value()) << "the system's time";
}

}  // namespace

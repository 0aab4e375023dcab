// The frame's logic without its window: menu states, the deferred path,
// the events posted to the frame, scheduled steps and the exit rule.
#include "vellam32/frame/framelogic.h"

#include <algorithm>
#include <deque>
#include <set>

#include "tests/vellam32/frame/fake_host.h"
#include "tests/vellam32/frame/frame_fixture.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/startup.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

using namespace v32;
using frametest::FakeHost;
using frametest::FrameTest;
using frametest::Probe;
using frametest::pump;

// Runs a real FrameLogic against a FakeHost in place of the frame window. The tests feed it
// controls with accepted() and events with onEvent(), check what it posted, then call host.run()
// to have the posted work carried out before they look at windows and states.
class FrameLogicTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Must follow FrameTest::SetUp, which gives the test its own VELLAMOR_HOME and resets Mem; the
    // program start then works in that empty home, and Mem.FileDir is there for addDatabase.
    start = InitProgram();
    host.logic = &logic;
  }
  void TearDown() override {
    // A test may end with an action accepted but not run, as the Exit item in the due-task test,
    // so the wait cursor is taken back here and does not reach the next test.
    restoreNormalCursor();
    FrameTest::TearDown();
  }
  // The controls enabled now, among items and buttons.
  std::set<int> enabledControls() const {
    std::set<int> on;
    // Relies on the item numbers running without a break from ItemChangeDatabase to ItemLast; the
    // buttons come from their own table instead.
    for (int i = ItemChangeDatabase; i <= ItemLast; ++i)
      if (logic.enabled(i)) on.insert(i);
    int count = 0;
    const ButtonSpec* b = buttonSpecs(count);
    for (int i = 0; i < count; ++i)
      if (logic.enabled(b[i].button)) on.insert(b[i].button);
    return on;
  }
  static std::set<int> everyControl() {
    std::set<int> all;
    for (int i = ItemChangeDatabase; i <= ItemLast; ++i) all.insert(i);
    int count = 0;
    const ButtonSpec* b = buttonSpecs(count);
    for (int i = 0; i < count; ++i) all.insert(b[i].button);
    return all;
  }
  // The controls of a database's normal state: all of them, but the thread
  // tree of a mail database.
  std::set<int> allControls() const {
    // Reads Mem.ForumType at the time of the call, so it is only meaningful once a database is
    // active.
    std::set<int> all = everyControl();
    if (Mem.ForumType == KindMail) all.erase(ItemShowThreadTree);
    return all;
  }
  void openWithDatabase(uint8_t kind = KindMail) {
    // The row and its directory F1 must exist before open(), which looks for a database to show. A
    // test that wants the browse as a probe calls registerAllWindows() before this, because
    // host.run() already starts it.
    addDatabase(250001, "Office Mail", 1, kind);
    logic.open();
    host.run();
  }

  uint8_t start = 0;
  FakeHost host;
  // Built together with the fixture, before SetUp runs, so it gets 0 and not the result kept in
  // `start`; the first-run test makes a second FrameLogic for that. `host` has to stay declared
  // above it, as members are initialized in that order.
  FrameLogic logic{host, 0};
};

// Help items that stay enabled even without a database and while one is being removed.
// ItemWhatsNew and ItemSupport are left out because they are disabled without a database.
const std::set<int> kHelp = {ItemHelpContents, ItemHelpSearch, ItemHelpOnHelp};

// Takes `a` by value, so kHelp itself is not changed by the insert.
std::set<int> with(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

TEST_F(FrameLogicTest, WithoutADatabaseOnlyTheItemsThatNeedNoneAreEnabled) {
  EXPECT_EQ(logic.title(), kStartTitle);
  logic.open();
  host.run();
  EXPECT_TRUE(logic.noDatabase());
  EXPECT_EQ(logic.title(), std::string(kFrameTitle) + "[No Active Database]");
  // The whole set is compared, so a control enabled by mistake fails the test just as a missing
  // one does.
  EXPECT_EQ(enabledControls(),
            with(kHelp, {ItemImportWizard, ItemPreferences, ItemRebuildUtility,
                         ItemMailDatabaseSetup, ItemTaskManager, ItemDefineImportProcedures,
                         ItemScheduleTasks, ItemShowTaskLog, ItemWordIndexSetup, ItemExit,
                         ButtonImport, ButtonPreferences}));
}

TEST_F(FrameLogicTest, ADatabaseFoundEnablesEverythingAndShowsItsBrowse) {
  registerAllWindows();
  openWithDatabase(KindForum);
  EXPECT_FALSE(logic.noDatabase());
  EXPECT_EQ(Mem.ForumNumber, 250001u);
  EXPECT_EQ(logic.title(), std::string(kFrameTitle) + "[Office Mail]");
  EXPECT_EQ(enabledControls(), allControls());
  EXPECT_EQ(logic.personsKind(), KindForum);
  // A forum is shown in BrowseMsgNmbr, a mail database in BrowseMail; the count also proves that
  // opening starts the browse once and not twice.
  EXPECT_EQ(probes.made["BrowseMsgNmbr"], 1);
  EXPECT_TRUE(host.wasPosted(EvMenusOn));
}

TEST_F(FrameLogicTest, AMailDatabaseLeavesOnlyTheThreadTreeDisabled) {
  registerAllWindows();
  openWithDatabase(KindMail);
  // First the state that opening left, then the state after one more EvMenusOn: switching
  // everything on again must not bring the thread tree back.
  for (bool menusOn : {false, true}) {
    if (menusOn) logic.onEvent(EvMenusOn, 0);
    std::set<int> off;
    // Walks everyControl() and not allControls(), which already leaves the thread tree out for
    // mail and would hide the very control under test.
    for (int c : everyControl())
      if (!logic.enabled(c)) off.insert(c);
    EXPECT_EQ(off, std::set<int>{ItemShowThreadTree}) << menusOn;
  }
}

TEST_F(FrameLogicTest, MessagesPresentAndAbsentSwitchExactlyTheMessageItemsAndTheirButtons) {
  openWithDatabase();
  const std::set<int> messageControls = {
      ItemStandardSearch, ItemProfessionalSearch, ItemClassifyMessages, ItemTopics,
      ItemAttachTopics,   ItemClassifySets,       ItemMessageStatus,    ItemExportMessages,
      ItemPrintMessages,  ItemCopyToClipboard,    ButtonClassify,       ButtonExportMessages,
      ButtonPrint,        ButtonCopy,             ButtonStandardSearch, ButtonProfessionalSearch};
  logic.onEvent(EvMessagesAbsent, 0);
  // Kept in a variable because allControls() returns a new set at each call; begin() and end() of
  // two calls would belong to different sets.
  const std::set<int> all = allControls();
  std::set<int> expected;
  // set_difference needs both ranges sorted, which std::set guarantees.
  std::set_difference(all.begin(), all.end(), messageControls.begin(), messageControls.end(),
                      std::inserter(expected, expected.end()));
  EXPECT_EQ(enabledControls(), expected);
  EXPECT_TRUE(logic.enabled(ButtonIndexedWords));
  EXPECT_TRUE(logic.enabled(ButtonBuildWordIndex));
  logic.onEvent(EvMessagesPresent, 0);
  EXPECT_EQ(enabledControls(), allControls());
}

TEST_F(FrameLogicTest, ToolbarOffLeavesOnlyExitAndTheMenus) {
  openWithDatabase();
  logic.onEvent(EvToolbarOff, 0);
  // The items are told from the buttons by number alone: an item lies below ButtonImport, the
  // toolbar's buttons from there on.
  for (int c : allControls())
    EXPECT_EQ(logic.enabled(c), c < ButtonImport || c == ButtonExit) << c;
  logic.onEvent(EvMenusOn, 0);
  EXPECT_EQ(enabledControls(), allControls());
}

TEST_F(FrameLogicTest, ADeferredItemClosesTheDatabaseWindowsFirstAndRepeatsUntilTheyAreGone) {
  registerAllWindows();
  openWithDatabase();
  std::vector<std::string> closed;
  for (const char* name : {"MailFind", "BrowseMail"}) {
    // BrowseMail is already running from openWithDatabase, MailFind is not, so only the latter is
    // started here. They register in NotToolsGroup and FindGroup, which lets the order in `closed`
    // show that the find windows go first.
    Probe* p = probes.running(name) ? probes.running(name) : probes.start(name);
    p->closedLog = &closed;
  }
  pump();
  // At this point the item is only posted as EvDeferredAction with its own number; the closing of
  // the windows and the start of the tool are checked after host.run().
  logic.accepted(ItemImportWizard);
  EXPECT_TRUE(waitCursorShown()) << "shown before any work starts";
  EXPECT_TRUE(host.wasPosted(EvDeferredAction, ItemImportWizard));
  host.run();
  EXPECT_EQ(closed, (std::vector<std::string>{"MailFind", "BrowseMail"}));
  EXPECT_EQ(probes.made["ImportMeny"], 1);
  EXPECT_NE(rt::ui::TmGetId("", "", "ImportMeny"), 0);
  EXPECT_EQ(logic.statusText(), "[No Active Database]");
  EXPECT_FALSE(waitCursorShown());
  // The tool-starting state: Exit alone.
  EXPECT_EQ(enabledControls(), with(kHelp, {ItemExit, ButtonExit}));
  // The tool's end brings the menus back.
  logic.onEvent(EvReopenDatabase, 0);
  host.run();
  EXPECT_EQ(enabledControls(), allControls());
  EXPECT_EQ(logic.statusText(), "[Office Mail]");
}

TEST_F(FrameLogicTest, ADeferredItemWhoseWindowDoesNotStartGivesTheMenusBack) {
  vm::registerSemaWindow(SemaAutoIndex, {});  // the indexing window does not start either
  openWithDatabase();  // no window of the library is there yet
  // One logic serves all three items, so each round also starts from the state the failed round
  // before it gave back.
  for (FrameItem item : {ItemImportWizard, ItemPreferences, ItemBuildWordIndex}) {
    logic.accepted(item);
    host.run();
    EXPECT_EQ(enabledControls(), allControls()) << item;
    EXPECT_EQ(logic.statusText(), "[Office Mail]") << item;
    EXPECT_FALSE(waitCursorShown()) << item;
  }
}

TEST_F(FrameLogicTest, TaskWindowsKeepTheTaskManagerUsableAndCloseNothingForEachOther) {
  registerAllWindows();
  openWithDatabase();
  logic.accepted(ItemDefineImportProcedures);
  host.run();
  ASSERT_NE(rt::ui::TmGetId("", "", "BrowseBatch"), 0);
  EXPECT_TRUE(logic.taskWindows());
  EXPECT_EQ(enabledControls(),
            with(kHelp, {ItemExit, ButtonExit, ItemTaskManager, ItemDefineImportProcedures,
                         ItemScheduleTasks, ItemShowTaskLog}));
  // The second task item is accepted while the first one's window is open; both must be running
  // afterwards, unlike the path of the import wizard, which closes the database windows first.
  logic.accepted(ItemScheduleTasks);
  host.run();
  EXPECT_NE(rt::ui::TmGetId("", "", "BrowseBatch"), 0) << "nothing is closed";
  EXPECT_NE(rt::ui::TmGetId("", "", "BrowseTasks"), 0);
  logic.onEvent(EvReopenDatabase, 0);
  host.run();
  EXPECT_FALSE(logic.taskWindows());
}

TEST_F(FrameLogicTest, WhileATaskIsDueTheDueItemsDoNothing) {
  registerAllWindows();
  openWithDatabase();
  // Set only after the database is open, so that the opening itself runs as in interactive use.
  Mem.DoTask = TaskDue;
  struct Case {
    FrameItem item;
    const char* window;  // what it starts when it works
    bool works;
  } cases[] = {
      {ItemImportWizard, "ImportMeny", false},  {ItemPreferences, "UserPanel", false},
      {ItemCountMessages, "PurgeMess", false},  {ItemMergePersons, "Duplicates", false},
      {ItemBuildWordIndex, "AutoIndex", false}, {ItemMailDatabaseSetup, "BrowseBox", false},
      {ItemIndexedWords, "WordList", true},     {ItemBrowsePersons, "BrowsePerson", true},
      {ItemShowTaskLog, "ShowLog", true},
  };
  for (const Case& c : cases) {
    host.log.clear();
    logic.accepted(c.item);
    host.run();
    // The counts add up over the whole loop, so each case names a window of its own. A window
    // never made gets 0 here from the map's operator[], which is what a refused item should show.
    EXPECT_EQ(probes.made[c.window] > 0, c.works) << c.window;
  }
  host.log.clear();
  logic.accepted(ItemWhatsNew);
  logic.accepted(ItemExit);
  EXPECT_TRUE(host.topics.empty()) << "the help topics are due items as well";
  EXPECT_TRUE(host.wasPosted(EvDeferredAction, ItemExit)) << "exit still works";
}

TEST_F(FrameLogicTest, HelpItemsOpenTheirTopicsAndTheRuntimeActions) {
  // These act at once inside accepted(), with neither an opened database nor a host.run(). The
  // first two ask the host for a named topic, the last two are handed to it as standard actions.
  logic.accepted(ItemWhatsNew);
  logic.accepted(ItemSupport);
  logic.accepted(ItemHelpContents);
  logic.accepted(ItemPrintSetup);
  EXPECT_EQ(host.topics,
            (std::vector<std::string>{"~What_s_new_in_Vellamor_3.9_", "~Support_and_future_updates"}));
  EXPECT_EQ(host.standard, (std::vector<FrameItem>{ItemHelpContents, ItemPrintSetup}));
}

TEST_F(FrameLogicTest, ExitIsRefusedWhileIndexingRuns) {
  registerAllWindows();
  openWithDatabase();
  IndexingInProgress = 1;
  for (int request : {int(rt::ui::EvCloseWindow), int(rt::ui::EvCloseDown)}) {
    // The recorder keeps every box shown, so it is emptied for each request to make the count of
    // one mean this refusal.
    boxes.shown.clear();
    host.deliver(request, 0);
    host.run();
    ASSERT_EQ(shownBoxes().size(), 1u) << request;
    EXPECT_EQ(shownBoxes()[0],
              std::make_pair(std::string("Exit Not Allowed"),
                             std::string("You May NOT Exit until Indexing Is Done.|This is to "
                                         "Avoid Corruption.")));
    EXPECT_EQ(boxes.shown[0].icon, rt::ui::Icon::Exclamation);
  }
  // The Exit item ends in the same refusal.
  boxes.shown.clear();
  // Exit goes through the deferred path, where other items close the database windows first; the
  // refusal has to come before that, hence the check below that BrowseMail is still open.
  logic.accepted(ItemExit);
  host.run();
  EXPECT_EQ(shownBoxes().size(), 1u);
  EXPECT_EQ(host.closedFrame, 0);
  EXPECT_NE(rt::ui::TmGetId("", "", "BrowseMail"), 0) << "nothing is closed";
}

TEST_F(FrameLogicTest, ExitClosesTheGroupsInOrderThenTheFrame) {
  registerAllWindows();
  openWithDatabase();
  std::vector<std::string> closed;
  for (const char* name : {"BrowseBox", "ImportIt", "ThreadTree"}) probes.start(name);
  pump();
  // Attached after all starts, so that the browse opened with the database is logged too: three
  // started here and BrowseMail make the four expected.
  for (auto& p : probes.all) p->closedLog = &closed;
  host.deliver(rt::ui::EvCloseWindow, 0);  // the close box
  host.run();
  ASSERT_EQ(closed.size(), 4u);
  EXPECT_EQ(closed[0], "ThreadTree");
  EXPECT_EQ(closed[1], "ImportIt");
  // BrowseBox and BrowseMail share NotToolsGroup, and the order within a group is not fixed, so
  // the last two names are compared as a set.
  std::set<std::string> tools(closed.begin() + 2, closed.end());
  EXPECT_EQ(tools, (std::set<std::string>{"BrowseBox", "BrowseMail"}));
  EXPECT_EQ(host.closedFrame, 1);
}

TEST_F(FrameLogicTest, ToolbarNavigationGoesToTheActiveChildAndFromTheTreeToTheForumBrowse) {
  registerAllWindows();
  openWithDatabase(KindForum);
  Probe* browse = probes.running("BrowseMsgNmbr");
  Probe* tree = probes.start("ThreadTree");
  pump();
  // The host's `child` plays the active child window, given by its id and registered name; the
  // logic decides from it where a navigation button goes.
  host.child = {browse->windowId(), "BrowseMsgNmbr"};
  logic.accepted(ButtonNextRecord);
  host.child = {tree->windowId(), "ThreadTree"};
  logic.accepted(ButtonPriorPage);
  logic.accepted(ButtonFilterNext);
  host.child = {};
  logic.accepted(ButtonLastPage);  // no child: nothing
  // The buttons reach the browse as posted events, so the probe has recorded nothing until they
  // are pumped.
  pump();
  EXPECT_EQ(browse->events,
            (std::vector<std::pair<int, int>>{{rt::ui::EvAccepted, ButtonNextRecord},
                                              {rt::ui::EvAccepted, ButtonPriorPage},
                                              {rt::ui::EvAccepted, ButtonFilterNext}}));
  EXPECT_TRUE(tree->events.empty());
}

TEST_F(FrameLogicTest, AFirstRunWithoutADatabaseOpensTheStartUpWizardOnce) {
  ASSERT_EQ(start, InitFirstRun);
  registerAllWindows();
  FrameLogic first(host, start);
  // The host must now serve `first`; otherwise the posted events would go to the fixture's logic,
  // which was not told of a first run.
  host.logic = &first;
  first.open();
  host.run();
  EXPECT_EQ(probes.made["StartUpWizard"], 1);
  first.onEvent(EvDatabasesChanged, 0);
  // Of the two events only this one may raise the running wizard, so broughtToFront is exactly 1
  // and no second wizard is made.
  first.onEvent(EvStartUpWizard, 0);  // again, while it runs
  host.run();
  EXPECT_EQ(probes.made["StartUpWizard"], 1);
  EXPECT_EQ(probes.running("StartUpWizard")->broughtToFront, 1);
}

TEST_F(FrameLogicTest, ADatabaseAddedAfterAStartWithoutOneIsShownWithItsBrowse) {
  registerAllWindows();
  logic.open();
  host.run();
  ASSERT_TRUE(logic.noDatabase());
  addDatabase(250007, "Forum Archive", 3, KindNewsgroup);
  // The row alone changes nothing in a running frame; this event makes the logic look for a
  // database again.
  logic.onEvent(EvDatabasesChanged, 0);
  host.run();
  EXPECT_FALSE(logic.noDatabase());
  EXPECT_EQ(logic.personsKind(), KindNewsgroup);
  EXPECT_EQ(probes.made["BrowseMsgNmbr"], 1);
  EXPECT_EQ(enabledControls(), allControls());
}

TEST_F(FrameLogicTest, TheDefaultDatabaseIsPreferredAndAMissingDirectoryIsSkipped) {
  addDatabase(250001, "First", 1, KindMail);
  addDatabase(250002, "Second", 2, KindForum);
  addDatabase(250003, "Gone", 3, KindMail, false);
  struct Case {
    int32_t defaultId;
    uint32_t active;
  } cases[] = {{250002, 250002}, {250003, 250001}, {999999, 250001}, {0, 250001}};
  // 250002 has a row and a directory and is taken. 250003 has a row but no directory, 999999 has
  // no row and 0 names no default, so these three fall back to 250001, the first usable row.
  for (const Case& c : cases) {
    int32_t id = c.defaultId;
    std::string t;
    Konfig(KonfigSet1, CfgDefaultDatabase, id, t);
    // Cleared so that the number checked comes from this call and not from the case before.
    Mem.ForumNumber = 0;
    logic.CheckActiveDatabase();
    EXPECT_EQ(Mem.ForumNumber, c.active) << c.defaultId;
  }
  EXPECT_EQ(Mem.Dirnamn.clip(), "F1");
  EXPECT_EQ(Mem.ForumType, KindMail);
}

TEST_F(FrameLogicTest, AScheduledStepWaitsForTheWindowsAndIsPostedAgainAsTheSameEvent) {
  registerAllWindows();
  openWithDatabase();
  Mem.DoTask = TaskRunning;
  std::vector<std::string> closed;
  probes.running("BrowseMail")->closedLog = &closed;
  // Drops the events of the opening, so that wasPosted below sees only what the scheduled step
  // caused.
  host.log.clear();
  logic.onEvent(EvTaskCount, 0);
  EXPECT_EQ(logic.pendingCommand(), CmdCountMessages);
  EXPECT_TRUE(host.wasPosted(EvTaskCount)) << "the browse must close first";
  host.run();
  EXPECT_EQ(closed, std::vector<std::string>{"BrowseMail"});
  // No step database is known to the task engine: the step does not run, it
  // is reported as failed, and with no run going on the frame goes back to
  // interactive use.
  EXPECT_EQ(probes.made["PurgeMess"], 0);
  EXPECT_TRUE(host.wasPosted(EvTasksDone));
  EXPECT_EQ(Mem.DoTask, TaskIdle);
}

TEST_F(FrameLogicTest, TheEndOfAScheduledRunReopensTheDatabaseOrExits) {
  registerAllWindows();
  openWithDatabase();
  struct Case {
    int32_t exitAfterTask;
    bool exits;
  } cases[] = {{0, false}, {1, true}};
  // The exiting case comes last, and closedFrame is never reset: it must still be 0 after the
  // first case and 1 after the second.
  for (const Case& c : cases) {
    int32_t v = c.exitAfterTask;
    std::string t;
    Konfig(KonfigSet2, CfgExitAfterTask, v, t);
    Mem.DoTask = TaskRunning;
    // Raised twice on purpose: a run's end that merely counted down by one would leave 1, while
    // the check below wants 0.
    NextTask(TaskOpBusyUp);
    NextTask(TaskOpBusyUp);
    host.log.clear();
    logic.onEvent(EvTasksDone, 0);
    host.run();
    EXPECT_EQ(Mem.DoTask, TaskIdle);
    EXPECT_EQ(host.closedFrame, c.exits ? 1 : 0) << c.exitAfterTask;
    if (!c.exits) {
      EXPECT_TRUE(host.wasPosted(EvReopenDatabase));
      EXPECT_EQ(NextTask(TaskOpIsBusy), 0) << "the busy counter is back at 0";
      EXPECT_EQ(Mem.ForumNumber, 250001u);
    }
  }
}

TEST_F(FrameLogicTest, RemovingTheActiveDatabaseWaitsForItsWindowsThenRemovesIt) {
  registerAllWindows();
  openWithDatabase();
  probes.start("FindText");
  pump();
  logic.onEvent(EvDeleteDatabase, 0);
  // Checked before host.run(): from the event on, even Exit is disabled until the removal is
  // through.
  EXPECT_EQ(enabledControls(), kHelp);
  host.run();
  EXPECT_EQ(rt::ui::TmGetId("", "", "FindText"), 0);
  EXPECT_EQ(rt::ui::TmGetId("", "", "BrowseMail"), 0);
  // F1 is the directory made by openWithDatabase; it must be gone together with the windows that
  // were open over it.
  EXPECT_FALSE(std::filesystem::exists(Mem.FileDir.clip() + "/F1"));
  EXPECT_TRUE(logic.noDatabase()) << "no other database is left to show";
}

}  // namespace

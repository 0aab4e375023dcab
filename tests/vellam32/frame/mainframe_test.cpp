// The main frame's window, offscreen: its menus, toolbar and status bar,
// every menu command, the single-instance rule, the exit rule, and the
// frame's place kept from one run to the next.
#include "vellam32/frame/mainframe.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "runtime/ui/units.h"
#include "tests/vellam32/frame/frame_fixture.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/startup.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"

namespace {

using namespace v32;
using frametest::FrameTest;
using frametest::Probe;
using frametest::pump;
using frametest::waitFor;

// Writes the preference into the second settings group and saves that group at once, so that the
// openFrame that follows finds it. With 1 the frame opens unmaximized, with 0 it opens maximized.
// The value is a parameter by copy, so callers can pass a literal.
void setFrameNotMaximized(int32_t value) {
  std::string t;
  Konfig(KonfigSet2, CfgFrameNotMaximized, value, t);
  Konfig(KonfigSave2, 0, value, t);
}

// Gives each test a frame that it opens when its settings and databases are ready. Nothing is
// opened in a SetUp, because many tests must register windows or store a layout first.
class MainFrameTest : public FrameTest {
 protected:
  void TearDown() override {
    // The QPointer is null when a test opened no frame or deleted it itself, so the frame is
    // neither closed nor deleted twice.
    if (frame) {
      frame->closeFrame();
      // The frame is made without a parent and a QPointer does not own what it points to, so it
      // has to be deleted by hand, here before the base fixture is taken down.
      delete frame.data();
    }
    restoreNormalCursor();
    FrameTest::TearDown();
  }
  // Runs InitProgram itself, as a program start does. Tests that store settings or add databases
  // before the frame opens have already called it once, so it then runs a second time here. The
  // start value it returns is handed to the window.
  MainFrameWindow* openFrame() {
    uint8_t start = InitProgram();
    // EXPECT and not ASSERT, since a gtest ASSERT can only stand in a function that returns void.
    EXPECT_NE(start, InitAbort);
    frame = new MainFrameWindow(start);
    frame->openFrame();
    pump();
    return frame;
  }
  QStringList menuTitles() const {
    QStringList titles;
    for (QAction* a : frame->menuBar()->actions()) titles << a->text();
    return titles;
  }
  // Brings the frame back to a database with its browse, as the end of a tool does.
  Probe* reopen(const char* browse) {
    // The event is only posted, so the browse appears some time later. The wait ends when the
    // window registry has an id for it. If none comes the result can be null, and callers assert
    // on it before use.
    rt::ui::postToFrame(EvReopenDatabase);
    EXPECT_TRUE(waitFor([&] { return rt::ui::TmGetId("", "", browse) != 0; })) << browse;
    pump();
    return probes.running(browse);
  }

  QPointer<MainFrameWindow> frame;
};

TEST_F(MainFrameTest, TheFrameHasItsMenusToolbarTitleAndClock) {
  InitProgram();
  // Must come before openFrame: a maximized frame would not show the small place stored below.
  setFrameNotMaximized(1);
  WinSlot place{0, 0, 560, 300};
  WindowPos(LayoutStore, 2, &place);
  WindowPos(LayoutSave);
  registerAllWindows();
  addDatabase(250001, "Office Mail", 1, KindMail);
  openFrame();
  EXPECT_EQ(frame->windowTitle().toStdString(),
            " Vellamor Mail, Forum & Newsgroup Message Archiver [Office Mail]");
  EXPECT_EQ(menuTitles(), (QStringList{"&File", "Mail &Partners", "&Messages", "&Indexing",
                                        "&Window", "&Help"}));
  // Eighteen command buttons, six record and three filter buttons.
  int buttons = 0;
  // Separators are actions of the toolbar too and are left out of the count: 18 + 6 + 3 = 27.
  for (QAction* a : frame->toolBar()->actions())
    if (!a->isSeparator()) ++buttons;
  EXPECT_EQ(buttons, 27);
  EXPECT_EQ(frame->buttonAction(ButtonImport)->toolTip(), "Import messages");
  EXPECT_EQ(frame->buttonAction(ButtonNextRecord)->toolTip(), "Next Record");
  EXPECT_FALSE(frame->buttonAction(ButtonExit)->icon().isNull());
  EXPECT_EQ(frame->itemAction(ItemExit)->statusTip(), "Exit Vellamor");
  // The default formats: the system's date and time.
  EXPECT_FALSE(frame->dateZone().isEmpty());
  EXPECT_FALSE(frame->timeZone().isEmpty());
  Probe* browse = probes.running("BrowseMail");
  ASSERT_NE(browse, nullptr);
  browse->setWindowTitle("Office Mail - Messages");
  browse->setGeometryDu(QRect(6, 6, 400, 190));
  pump();

  // The picture is kept in the build directory for a look by eye. Only the grab is checked; a
  // failed save does not fail the test.
  QImage shot = frame->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  shot.save(QString(VM_TEST_BINARY_DIR) + "/frame.png");
}

TEST_F(MainFrameTest, ThePersonsMenuIsNamedForTheKindOfTheActiveDatabase) {
  struct Case {
    uint8_t kind;
    const char* menu;
    const char* browseItem;
    const char* mergeTip;
  } cases[] = {
      {KindMail, "Mail &Partners", "&Browse Mail Partners", "Merge duplicate mail partners"},
      {KindForum, "Forum Mem&bers", "&Browse Forum Members", "Merge duplicate Forum members"},
      {KindNewsgroup, "Newsgroup &Participants", "&Browse Newsgroup Participants",
       "Merge duplicate Newsgroup participants"},
  };
  // The frame opens before any database exists, so every title checked below comes from a change
  // in the running frame and not from its construction.
  openFrame();
  uint32_t id = 250001;
  for (const Case& c : cases) {
    addDatabase(id, "Base " + std::to_string(id), id - 250000, c.kind);
    // Takes the id of the database just added and then moves on: the first round adds and chooses
    // 250001, the next 250002, the last 250003.
    int32_t wanted = static_cast<int32_t>(id++);
    std::string t;
    Konfig(KonfigSet1, CfgDefaultDatabase, wanted, t);
    rt::ui::postToFrame(EvReopenDatabase);
    pump();
    EXPECT_EQ(frame->personsMenu()->title().toStdString(), c.menu);
    EXPECT_EQ(frame->itemAction(ItemBrowsePersons)->text().toStdString(), c.browseItem);
    EXPECT_EQ(frame->buttonAction(ButtonMergePersons)->toolTip().toStdString(), c.mergeTip);
  }
}

TEST_F(MainFrameTest, EveryMenuCommandReachesItsWindowOrItsBrowse) {
  registerAllWindows();
  InitProgram();
  // A forum database, because Show Thread Tree is disabled for mail and each action below must be
  // enabled.
  addDatabase(250001, "Forum Archive", 1, KindForum);
  openFrame();
  ASSERT_NE(probes.running("BrowseMsgNmbr"), nullptr);
  struct Case {
    FrameItem item;
    FrameButton button;   // its toolbar twin, or 0
    const char* window;   // the window it starts, or nullptr
    int event;            // the event the browse receives, or 0
    // The default lets rows without a request leave the field out; -1 then skips that check.
    int32_t request = -1; // GlobalRequest the window was made with, or -1
  } cases[] = {
      {ItemChangeDatabase, ButtonChangeDatabase, "ChangeForum", 0},
      {ItemImportWizard, ButtonImport, "ImportMeny", 0},
      {ItemPreferences, ButtonPreferences, "UserPanel", 0},
      {ItemMergeDatabases, FrameButton(0), "MergeMeny", 0},
      {ItemRebuildUtility, FrameButton(0), "RebuildMeny", 0},
      {ItemMailDatabaseSetup, FrameButton(0), "BrowseBox", 0},
      {ItemDefineImportProcedures, FrameButton(0), "BrowseBatch", 0},
      {ItemScheduleTasks, ButtonScheduleTasks, "BrowseTasks", 0},
      {ItemShowTaskLog, FrameButton(0), "ShowLog", 0},
      {ItemWordIndexSetup, FrameButton(0), "SearchWz", 0},
      {ItemBrowsePersons, ButtonBrowsePersons, "BrowsePerson", 0},
      {ItemMergePersons, ButtonMergePersons, "Duplicates", 0},
      {ItemExportAddressBook, ButtonExportAddressBook, "AddressExport", 0},
      {ItemCountMessages, ButtonCount, "PurgeMess", 0, RequestCount},
      {ItemPurgeMessages, ButtonPurge, "PurgeMess", 0, RequestPurge},
      {ItemTopics, FrameButton(0), "BrowseTopics", 0},
      {ItemIndexedWords, ButtonIndexedWords, "WordList", 0},
      {ItemNonIndexedWords, FrameButton(0), "StopList", 0},
      {ItemBuildWordIndex, ButtonBuildWordIndex, "AutoIndex", 0, RequestInsert},
      {ItemWordIndexStatus, FrameButton(0), "SetIndex", 0},
      {ItemAbout, FrameButton(0), "About", 0},
      {ItemStandardSearch, ButtonStandardSearch, nullptr, EvOpenFind},
      {ItemProfessionalSearch, ButtonProfessionalSearch, nullptr, EvProfessionalSearch},
      {ItemAttachTopics, FrameButton(0), nullptr, EvAttachTopics},
      {ItemClassifySets, FrameButton(0), nullptr, EvClassifySet},
      {ItemMessageStatus, FrameButton(0), nullptr, EvStatusSet},
      {ItemExportMessages, ButtonExportMessages, nullptr, EvExportSet},
      {ItemPrintMessages, ButtonPrint, nullptr, EvPrintSet},
      {ItemCopyToClipboard, ButtonCopy, nullptr, EvCopyMessage},
      {ItemShowThreadTree, FrameButton(0), nullptr, EvShowThread},
  };
  for (const Case& c : cases) {
    // One round for the menu item and one for its toolbar twin; a twin of 0 is skipped. Item
    // Import Wizard thus runs twice, Merge Databases once.
    for (int control : {int(c.item), int(c.button)}) {
      if (control == 0) continue;
      // The round before closed every probe, the browse included, so it is brought back for each
      // control. The event rows need it as the receiver.
      Probe* browse = reopen("BrowseMsgNmbr");
      ASSERT_NE(browse, nullptr);
      QAction* action = control == c.item ? frame->itemAction(control) : frame->buttonAction(control);
      ASSERT_TRUE(action && action->isEnabled()) << control;
      // Cleared after the browse is back, so that the count below holds only what this one trigger
      // made.
      probes.made.clear();
      action->trigger();
      if (c.window) {
        EXPECT_TRUE(waitFor([&] { return rt::ui::TmGetId("", "", c.window) != 0; }))
            << control << " " << c.window;
        EXPECT_EQ(probes.made[c.window], 1) << control;
        // Count and Purge both open PurgeMess, so only the request tells them apart. The second
        // condition avoids a null probe when the window did not open.
        if (c.request >= 0 && probes.running(c.window)) {
          EXPECT_EQ(probes.running(c.window)->requestAtStart, c.request) << control;
        }
      } else {
        EXPECT_TRUE(waitFor([&] { return browse->received(c.event); })) << control;
      }
      probes.closeAll();
      QTest::qWait(3 * rt::ui::kRepostDelayMs);  // the frame's own re-posts end
    }
  }
  // Browse Messages brings the running browse forward.
  Probe* browse = reopen("BrowseMsgNmbr");
  frame->itemAction(ItemBrowseMessages)->trigger();
  EXPECT_TRUE(waitFor([&] { return browse->broughtToFront == 1; }));
}

TEST_F(MainFrameTest, ClassifyButtonOffersItsThreeChoices) {
  registerAllWindows();
  InitProgram();
  addDatabase(250001, "Office Mail", 1, KindMail);
  openFrame();
  Probe* browse = probes.running("BrowseMail");
  ASSERT_NE(browse, nullptr);
  QMenu* popup = frame->classifyPopup();
  ASSERT_EQ(frame->buttonAction(ButtonClassify)->menu(), popup);
  QStringList texts;
  for (QAction* a : popup->actions()) texts << a->text();
  EXPECT_EQ(texts, (QStringList{"Topics", "Attach Topics", "Classify Message sets"}));
  popup->actions()[1]->trigger();
  popup->actions()[2]->trigger();
  // The two choices are triggered without a wait between them. Once the later event has arrived
  // the earlier one must be there too, so it is checked without waiting.
  EXPECT_TRUE(waitFor([&] { return browse->received(EvClassifySet); }));
  EXPECT_TRUE(browse->received(EvAttachTopics));
  popup->actions()[0]->trigger();
  EXPECT_TRUE(waitFor([&] { return rt::ui::TmGetId("", "", "BrowseTopics") != 0; }));
}

TEST_F(MainFrameTest, ASecondStartOfARunningWindowBringsTheFirstToTheFront) {
  registerAllWindows();
  InitProgram();
  addDatabase(250001, "Office Mail", 1, KindMail);
  openFrame();
  frame->itemAction(ItemBrowsePersons)->trigger();
  ASSERT_TRUE(waitFor([&] { return rt::ui::TmGetId("", "", "BrowsePerson") != 0; }));
  Probe* first = probes.running("BrowsePerson");
  // Minimized first, so that the second start has to restore the window as well as raise it.
  first->outerWidget()->showMinimized();
  pump();
  ASSERT_TRUE(first->isIconized());
  frame->itemAction(ItemBrowsePersons)->trigger();
  ASSERT_TRUE(waitFor([&] { return first->broughtToFront == 1; }));
  pump();
  // Still 1 after two starts: the second made no new window.
  EXPECT_EQ(probes.made["BrowsePerson"], 1);
  EXPECT_FALSE(first->isIconized());
  EXPECT_EQ(frame->mdiArea()->currentSubWindow(), first->subWindow());
  // The same rule holds for every window the dispatcher starts.
  RunMenuCommand(CmdMailDatabaseSetup);
  pump();
  RunMenuCommand(CmdMailDatabaseSetup);
  pump();
  EXPECT_EQ(probes.made["BrowseBox"], 1);
  EXPECT_EQ(probes.running("BrowseBox")->broughtToFront, 1);
}

TEST_F(MainFrameTest, TheCloseBoxIsRefusedWhileIndexingRuns) {
  registerAllWindows();
  InitProgram();
  addDatabase(250001, "Office Mail", 1, KindMail);
  openFrame();
  IndexingInProgress = 1;
  // Goes through Qt's close event, as the close box does, and not through closeFrame, which
  // TearDown calls.
  frame->close();
  pump();
  // Must stop the test on failure, since the next lines read the first box.
  ASSERT_EQ(shownBoxes().size(), 1u);
  EXPECT_EQ(shownBoxes()[0].first, "Exit Not Allowed");
  EXPECT_EQ(shownBoxes()[0].second,
            "You May NOT Exit until Indexing Is Done.|This is to Avoid Corruption.");
  EXPECT_TRUE(frame->isVisible());
  EXPECT_NE(rt::ui::TmGetId("", "", "BrowseMail"), 0) << "no window was closed";
}

TEST_F(MainFrameTest, ThePlaceOfTheFrameAndTheTablesAreSavedAtExitAndRestoredAtTheNextStart) {
  InitProgram();
  // The frame must not be maximized, or the geometry set below would not be an ordinary place to
  // save.
  setFrameNotMaximized(1);
  openFrame();
  EXPECT_FALSE(frame->isMaximized());
  frame->setGeometry(QRect(40, 30, 700, 450));
  pump();
  // Compared in dialog units and not in pixels, using the frame's own font for the conversion.
  const QRect placed = rt::ui::DialogUnits(frame->font()).fromPixels(frame->geometry());
  WinSlot other{5, 6, 170, 80};
  WindowPos2(LayoutStore, 3, &other);
  std::vector<int> widths{70, 80, 90};
  ListCol(LayoutStore, &widths, 9, 3);

  frame->itemAction(ItemExit)->trigger();
  ASSERT_TRUE(waitFor([&] { return !frame->isVisible(); }));
  // Ends the first run's window. openFrame overwrites the pointer, so without this the old frame
  // would be left behind and TearDown would not reach it.
  delete frame.data();

  // The next start reads everything back from the control file.
  WindowPos(LayoutReset);
  WindowPos2(LayoutReset);
  ListCol(LayoutReset);
  openFrame();
  QRect again = rt::ui::DialogUnits(frame->font()).fromPixels(frame->geometry());
  // One unit of tolerance, because converting between pixels and whole dialog units rounds.
  EXPECT_NEAR(again.x(), placed.x(), 1);
  EXPECT_NEAR(again.y(), placed.y(), 1);
  EXPECT_NEAR(again.width(), placed.width(), 1);
  EXPECT_NEAR(again.height(), placed.height(), 1);
  WinSlot read;
  WindowPos2(LayoutGet, 3, &read);
  EXPECT_EQ(read.W, 170);
  std::vector<int> back;
  ListCol(LayoutGet, &back, 9, 3);
  EXPECT_EQ(back, widths);
}

TEST_F(MainFrameTest, TheFrameOpensMaximizedUnlessThePreferencesSayOtherwise) {
  InitProgram();
  setFrameNotMaximized(0);
  // A small place is stored as well, to show that the preference wins over it.
  WinSlot place{10, 10, 300, 200};
  WindowPos(LayoutStore, 2, &place);
  openFrame();
  EXPECT_TRUE(frame->isMaximized());
  EXPECT_EQ(Mem.ScrRes, 1);
}

TEST_F(MainFrameTest, ATitleUpdateClearsTheFilterButtonHints) {
  openFrame();
  frame->setFilterButtonHint(ButtonFilterNext, "Next partner", "Next");
  EXPECT_EQ(frame->buttonAction(ButtonFilterNext)->toolTip(), "Next");
  // Any title update will do; no database is added, so the hint is cleared by the event alone.
  rt::ui::postToFrame(EvDatabasesChanged);
  pump();
  EXPECT_TRUE(frame->buttonAction(ButtonFilterNext)->toolTip().isEmpty());
  EXPECT_TRUE(frame->buttonAction(ButtonFilterNext)->statusTip().isEmpty());
}

TEST_F(MainFrameTest, WithoutADatabaseTheToolbarOffersImportAndPreferencesOnly) {
  openFrame();
  EXPECT_EQ(frame->windowTitle().toStdString(),
            " Vellamor Mail, Forum & Newsgroup Message Archiver [No Active Database]");
  QStringList enabled;
  for (QAction* a : frame->toolBar()->actions())
    if (!a->isSeparator() && a->isEnabled()) enabled << a->toolTip();
  // Compares the whole list in toolbar order, so any further enabled button fails the test. The
  // toolbar's Exit button is not among them, while Exit in the menu stays enabled.
  EXPECT_EQ(enabled, (QStringList{"Import messages", "User defineable settings"}));
  EXPECT_TRUE(frame->itemAction(ItemExit)->isEnabled());
  EXPECT_FALSE(frame->itemAction(ItemBrowseMessages)->isEnabled());
}

}  // namespace

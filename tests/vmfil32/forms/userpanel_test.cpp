// The preferences window: every setting shown, changed through its page,
// saved and read again at the next start; and its logic's rules for the
// mail database, the directories, the quiet period and the refusals.
#include "vmfil32/forms/userpanel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/appearance.h"
#include "tests/vmfil32/forms/forms_fixture.h"
#include "tests/vmfil32/import/dialog_driver.h"
#include "tests/vmfil32/store/control_fixture.h"
#include "vmfil32/forms/userpanel_window.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/taskclock.h"

namespace {

namespace fs = std::filesystem;
using formstest::FormsTest;
using vm::PreferencesLogic;

// Takes the window's place so that PreferencesLogic runs without one. Directory requests, frame
// events and the call to leave are recorded for the tests to compare; colour and font requests
// succeed at once with fixed answers, so the directory request is the one that can be cancelled.
class FakeHost : public PreferencesLogic::Host {
 public:
  std::string chosenDirectory;  // "": the dialog is cancelled
  std::vector<std::string> captions;
  std::vector<int> toFrame;
  bool left = false;
  // The caption is noted before the cancel check, so a cancelled request is recorded too. The path
  // is written only when a directory was chosen, which leaves the caller's string untouched on a
  // cancel.
  bool selectDirectory(uint8_t, std::string& path, const std::string& caption) override {
    captions.push_back(caption);
    if (chosenDirectory.empty()) return false;
    path = chosenDirectory;
    return true;
  }
  std::optional<int32_t> chooseColor(const std::string&, int32_t) override { return 0x123456; }
  std::optional<vm::FontChoice> chooseFont(const std::string&, const vm::FontChoice&) override {
    return vm::FontChoice{"Courier New", 11};
  }
  void postToFrame(int event) override { toFrame.push_back(event); }
  void refresh() override {}
  void leave() override { left = true; }
};

// Keeps the forums table open around each test, because the tests add database rows to it. It is
// opened after the base fixture is set up and closed before that is torn down. The helpers reach
// the settings directly, past the window and its logic, so a test can check what these really
// stored.
class Preferences : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    OP_CLOSE(OpOpenShared, FnForums);
  }
  void TearDown() override {
    OP_CLOSE(OpCloseCounted, FnForums);
    FormsTest::TearDown();
  }
  // Konfig() carries a number and a text in one call; the text is a dummy here. The change is made
  // in memory, and saveAll() is what takes it to the control file.
  void set(uint8_t op, uint8_t number, int32_t value) {
    std::string t;
    Konfig(op, number, value, t);
  }
  void saveAll() { settingsStores(true); }
  // Every store read again from the control file, as the next start does.
  void reloadAll() { settingsStores(false); }
  // The word index directory is kept apart from the others and is read through LPVars(); the rest
  // come from AutoPath(). The byte and the long that LPVars() also takes are ignored.
  std::string directoryItem(uint8_t number) {
    std::string t;
    uint8_t b = 0;
    int32_t l = 0;
    if (number == WordIndexPath)
      LPVars(DirGet, number, t, b, l);
    else
      AutoPath(DirGet, number, t);
    return t;
  }
  // Joins areas 1 to 16 of the control file into one string, so that comparing an image taken
  // before an action with one taken after it shows a write to any of these areas.
  std::string controlImage() {
    storetest::StoredControl c(root);
    std::string all;
    for (uint8_t n = 1; n <= 16; ++n) all += c.area(n);
    return all;
  }
  FakeHost host;
};

// Runs the whole round trip: settings are stored, the window opens on them, each page is changed
// through its widgets, Save closes the window, and the stores are read back from the file. Nearly
// every new value differs from the one before, so a field that was not carried through shows up in
// the table near the end.
TEST_F(Preferences, EverySettingIsShownChangedSavedAndReadAgainAtTheNextStart) {
  storetest::addForumsRow(250001, "Alpha Mail", 1, KindMail);
  storetest::addForumsRow(250002, "Beta Forum", 2, KindForum);
  storetest::addForumsRow(250003, "Gamma Mail", 3, KindMail);
  set(KonfigSet1, CfgDefaultDatabase, 250001);
  set(KonfigSet1, CfgMailDatabase, 250001);
  set(KonfigSet2, CfgFrameNotMaximized, 1);
  set(KonfigSet1, CfgLocatorDelay, 20);
  saveAll();
  const std::string src = root + "/src";
  fs::create_directories(src);

  ASSERT_EQ(SemaFore(SemaUserPanel), 0);
  // The window is awaited through its registration rather than expected as soon as SemaFore()
  // returns.
  ASSERT_TRUE(formstest::waitFor(
      [] { return formstest::registered<vm::UserPanelWindow>("UserPanel") != nullptr; }));
  auto* w = formstest::registered<vm::UserPanelWindow>("UserPanel");
  EXPECT_EQ(w->windowTitle(), "Changing program setup");
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1) << "no scheduled task while the preferences are open";
  // EXPECT is used because this lambda returns a value, and a fatal ASSERT can stand only in a
  // function returning void. The name in the message tells which widget was not found.
  auto find = [w](const char* name) {
    QWidget* c = w->findChild<QWidget*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  };
  auto line = [&](const char* name) { return static_cast<QLineEdit*>(find(name)); };
  auto combo = [&](const char* name) { return static_cast<QComboBox*>(find(name)); };
  // setCurrentIndex() alone does not emit activated(), which Qt keeps for a choice made by the
  // user. It is emitted by hand so that code listening for a user's choice runs as well.
  auto pick = [&](const char* name, const char* text) {
    QComboBox* c = combo(name);
    int i = c->findText(text);
    ASSERT_GE(i, 0) << text;
    c->setCurrentIndex(i);
    emit c->activated(i);
  };
  auto click = [&](const char* name) { static_cast<QAbstractButton*>(find(name))->click(); };
  // Selecting everything first makes the typed keys replace the old text instead of adding to it.
  // Key events are sent, rather than setText() called, so that the field sees the input as typing.
  auto retype = [&](const char* name, const std::string& text) {
    QLineEdit* e = line(name);
    e->selectAll();
    QTest::keyClicks(e, QString::fromStdString(text));
  };

  // What it shows of the stored settings.
  EXPECT_EQ(line("defaultDatabase")->text(), "Alpha Mail");
  EXPECT_EQ(combo("mailDatabase")->currentText(), "Alpha Mail");
  EXPECT_EQ(combo("importType")->currentText(), "WinCIM");
  EXPECT_EQ(line("tempDir")->text().toStdString(), root + "/TEMP");
  // The delay is stored in tenths of a second: the 20 set above is shown as 2.0, and the 1.5
  // entered later is stored as 15.
  EXPECT_EQ(static_cast<QDoubleSpinBox*>(find("delay"))->value(), 2.0);
  EXPECT_FALSE(static_cast<QCheckBox*>(find("openMaximized"))->isChecked());
  // The speed buttons are named by row and value: speed0_4 stands for value 4 in row 0.
  EXPECT_EQ(static_cast<QAbstractButton*>(find("speed0_4"))->isChecked(), true);

  // Every page as the user meets it.
  QTabWidget* pages = w->pages();
  for (int page = 0; page < vm::PrefPageCount; ++page) {
    pages->setCurrentIndex(page);
    formstest::shoot(w, "preferences_" + std::to_string(page));
  }
  pages->setCurrentIndex(vm::PrefDefaults);
  // Part of a name is enough: Return completes "Beta" to "Beta Forum", and the table below expects
  // that database's number, 250002.
  retype("defaultDatabase", "Beta");
  QTest::keyClick(line("defaultDatabase"), Qt::Key_Return);
  EXPECT_EQ(line("defaultDatabase")->text(), "Beta Forum");
  pick("forumTab", "By Section");
  pick("mailDatabase", "Gamma Mail");
  pick("mailTab", "By Sender");
  pick("importType", "Unix Mail");
  retype("importPath", src);

  pages->setCurrentIndex(vm::PrefDirectories);
  // None of the three new directories has been made yet, but their parent, the test root, exists.
  // That is what lets save() create them; two missing levels would be refused.
  retype("tempDir", root + "/TEMP2");
  retype("dataDir", root + "/data2");
  retype("indexDir", root + "/words2");

  pages->setCurrentIndex(vm::PrefColors);
  // Colours are stored with blue in the high byte and red in the low one. QColor(240, 240, 200)
  // has the parts F0, F0 and C8 and is therefore expected as 0xC8F0F0, and pure red 200 as
  // 0x0000C8.
  const QColor chosen[] = {QColor(0, 128, 0), QColor(240, 240, 200), QColor(0, 0, 200),
                           QColor(200, 0, 0)};
  const char* colorButtons[] = {"tabColor", "readOnlyColor", "keepColor", "deleteColor"};
  for (int c = 0; c < vm::ColorCount; ++c) {
    // The handler must be in place before the click, since it is what fills in and accepts the
    // dialog that the click opens. The loop variable is captured by value, so each handler keeps
    // its own colour.
    importtest::whenDialogOpens([&, c](QDialog* d) {
      auto* dialog = qobject_cast<QColorDialog*>(d);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle().toStdString(),
                vm::colorDialogTitle(vm::PreferenceColor(c)));
      dialog->setCurrentColor(chosen[c]);
      dialog->accept();
    });
    click(colorButtons[c]);
  }

  pages->setCurrentIndex(vm::PrefFonts);
  const char* fontButtons[] = {"listFont", "treeFont", "entryFont", "textFont"};
  // The sizes run 9, 10, 11, 12 in button order, so a size stored under the wrong item would be
  // noticed. The entry font is the third, hence the 11 expected of its sample.
  for (int f = 0; f < vm::FontCount; ++f) {
    importtest::whenDialogOpens([f](QDialog* d) {
      auto* dialog = qobject_cast<QFontDialog*>(d);
      ASSERT_NE(dialog, nullptr);
      dialog->setCurrentFont(rt::ui::toQFont("Courier New", 9 + f));
      dialog->accept();
    });
    click(fontButtons[f]);
  }
  EXPECT_EQ(rt::ui::pointSizeOf(line("entrySample")->font()), 11) << "shown at once";

  pages->setCurrentIndex(vm::PrefTree);
  pick("treeFormat", "SenderName MsgDate MsgNumber");
  click("separateTree");
  click("treeFloating");

  pages->setCurrentIndex(vm::PrefTasks);
  click("exitAfterTask");
  // Tab takes the focus away from the field, which ends the editing of the time. The start is
  // entered before the end because an end is checked against the start already held.
  retype("blockFrom", "08:30");
  QTest::keyClick(line("blockFrom"), Qt::Key_Tab);
  retype("blockTo", "17:45");
  QTest::keyClick(line("blockTo"), Qt::Key_Tab);
  click("tasksOff");

  pages->setCurrentIndex(vm::PrefOptimize);
  // Row r gets the value r + 2: row 0 presses speed0_2 and row 4 presses speed4_6. The five speed
  // items therefore hold 2 to 6 below, and no two rows can be swapped unnoticed.
  for (int r = 0; r < vm::kSpeedRows; ++r)
    click(("speed" + std::to_string(r) + "_" + std::to_string(r + 2)).c_str());
  click("showTimeYes");

  pages->setCurrentIndex(vm::PrefMisc);
  static_cast<QDoubleSpinBox*>(find("delay"))->setValue(1.5);
  click("toolTips");
  pick("dateFormat", "yyyy-mm-dd");
  pick("timeFormat", "hh:mm");
  click("openMaximized");
  // No message box may have appeared while the pages were filled in, so each entry so far was
  // taken without complaint.
  EXPECT_TRUE(boxes.shown.empty());
  click("save");
  // Save is finished when the window is no longer registered under its name; the checks of its
  // effects wait for that.
  ASSERT_TRUE(formstest::waitFor([] { return rt::ui::TmGetId("", "", "UserPanel") == 0; }));
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
  EXPECT_EQ(Mem.TempDir.clip(), root + "/TEMP2") << "in use at once";
  EXPECT_TRUE(fs::is_directory(root + "/TEMP2")) << "made when missing";
  EXPECT_TRUE(fs::is_directory(root + "/words2"));
  EXPECT_FALSE(rt::ui::toolTipsShown());
  // The tool tip switch is not part of the window and outlasts it, so it is turned on again for
  // the tests that follow.
  rt::ui::setToolTipsShown(true);

  // Reading the stores again replaces what is in memory, so the checks below see what reached the
  // control file and not what save() left behind.
  reloadAll();
  // Each row names the Konfig operation, the item and the value expected. Times are given in
  // hundredths of a second before storedTime() converts them: 08:30 is 8 * 360000 + 30 * 6000 =
  // 3060000. Two items run against their check boxes: tool tips turned off are stored as 2, and a
  // window to be opened maximized gives 0 for CfgFrameNotMaximized.
  struct Stored {
    uint8_t op, number;
    int32_t value;
  } stored[] = {
      {KonfigGet1, CfgDefaultDatabase, 250002},  {KonfigGet2, CfgForumTab, 3},
      {KonfigGet1, CfgMailDatabase, 250003},     {KonfigGet2, CfgMailTab, 4},
      {KonfigGet1, CfgImportFileType, 26},       {KonfigGet2, CfgTabColor, 0x008000},
      {KonfigGet2, CfgReadOnlyColor, 0xC8F0F0},  {KonfigGet2, CfgKeepColor, 0xC80000},
      {KonfigGet2, CfgDeleteColor, 0x0000C8},    {KonfigGet1, CfgTreeFormat, 5},
      {KonfigGet2, CfgNoAutoTree, 1},            {KonfigGet2, CfgTreeFloating, 1},
      {KonfigGet2, CfgExitAfterTask, 1},
      {KonfigGet2, CfgTaskBlockFrom, vm::tasks::storedTime(8 * 360000 + 30 * 6000)},
      {KonfigGet2, CfgTaskBlockTo, vm::tasks::storedTime(17 * 360000 + 45 * 6000)},
      {KonfigGet2, CfgTasksOff, 1},              {KonfigGet2, CfgSpeedDupElim, 2},
      {KonfigGet2, CfgSpeedCountPurge, 3},       {KonfigGet2, CfgSpeedIndexing, 4},
      {KonfigGet2, CfgSpeedFindText, 5},         {KonfigGet2, CfgSpeedImport, 6},
      {KonfigGet2, CfgShowTime, 1},              {KonfigGet1, CfgLocatorDelay, 15},
      {KonfigGet1, CfgShowToolTips, 2},          {KonfigGet1, CfgDateFormat, 10},
      {KonfigGet1, CfgTimeFormat, 1},            {KonfigGet2, CfgFrameNotMaximized, 0},
  };
  // The item number is a uint8_t, which a stream would print as a character; the cast makes the
  // failure message show it as a number.
  for (const Stored& s : stored) EXPECT_EQ(item(s.op, s.number), s.value) << int(s.number);
  const char* fontNames[] = {"list", "tree", "entry", "text"};
  const uint8_t fontItems[] = {CfgListFont, CfgTreeFont, CfgEntryFont, CfgTextFont};
  for (int f = 0; f < vm::FontCount; ++f) {
    int32_t size = 0;
    std::string name;
    Konfig(KonfigGet2, fontItems[f], size, name);
    EXPECT_EQ(size, 9 + f) << fontNames[f];
    EXPECT_FALSE(name.empty()) << fontNames[f];
  }
  EXPECT_EQ(textItem(CfgImportPath), src);
  EXPECT_EQ(directoryItem(DirTemp), root + "/TEMP2");
  EXPECT_EQ(directoryItem(DirData), root + "/data2");
  EXPECT_EQ(directoryItem(WordIndexPath), root + "/words2");

  // The next start shows what was saved.
  PreferencesLogic again(host);
  EXPECT_EQ(again.values().defaultDatabaseName, "Beta Forum");
  EXPECT_EQ(again.values().mailDatabaseName, "Gamma Mail");
  EXPECT_EQ(again.values().importTypeName, "Unix Mail");
  EXPECT_FALSE(again.hintsShown());
  EXPECT_TRUE(again.values().openMaximized);
  EXPECT_EQ(again.values().delaySeconds, 1.5);
}

TEST_F(Preferences, HintsAreShownOnlyWhileToolTipsAreOn) {
  // The stored value 1 means hints on and 2 means off. Comparing isEmpty() with tips == 2 covers
  // both: the hint must be there for 1 and missing for 2.
  for (int32_t tips : {1, 2}) {
    SCOPED_TRACE(tips);
    set(KonfigSet1, CfgShowToolTips, tips);
    auto w = std::make_unique<vm::UserPanelWindow>();
    EXPECT_EQ(w->findChild<QPushButton*>("save")->toolTip().isEmpty(), tips == 2);
    EXPECT_EQ(w->findChild<QLineEdit*>("tempDir")->toolTip().isEmpty(), tips == 2);
    w->logic().cancel();
  }
}

TEST_F(Preferences, TheMailDatabaseDefaultsToTheOldestAndIsKeptWithoutAny) {
  // The stored number 777 belongs to no database. With no mail database to fall back on it must
  // survive both opening and saving; once there are some, opening replaces it in memory with the
  // oldest, 250005.
  struct Case {
    const char* what;
    bool withMail;
    int32_t stored;       // item 19 before
    int32_t inMemory;     // item 19 while the window is open
    const char* shown;
  } cases[] = {
      {"no mail database", false, 777, 777, ""},
      {"its database gone", true, 777, 250005, "Older Mail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.withMail) {
      // The newer database is added first, so a choice that merely took the first row added would
      // fail.
      storetest::addForumsRow(250006, "Newer Mail", 6, KindMail);
      storetest::addForumsRow(250005, "Older Mail", 5, KindMail);
    }
    set(KonfigSet1, CfgMailDatabase, c.stored);
    saveAll();
    // Taken after saveAll() and before the logic starts, so the image holds 777. The replacement
    // made in memory must not reach the file when the window is cancelled.
    const std::string before = controlImage();
    FakeHost h;
    {
      PreferencesLogic p(h);
      EXPECT_EQ(p.values().mailDatabaseName, c.shown);
      EXPECT_EQ(p.mailDatabases().empty(), !c.withMail);
      EXPECT_EQ(item(KonfigGet1, CfgMailDatabase), c.inMemory);
      if (!c.withMail) {
        EXPECT_TRUE(p.save());
        reloadAll();
        EXPECT_EQ(item(KonfigGet1, CfgMailDatabase), 777) << "written back unchanged";
      } else {
        p.cancel();
        EXPECT_EQ(controlImage(), before) << "closing without saving writes nothing";
      }
    }
    // The logic is out of scope by now. Comparing the whole list demands exactly one event, so a
    // second one posted on closing would fail as well; the host is new in each turn for that
    // reason.
    EXPECT_EQ(h.toFrame, std::vector<int>{EvDatabasesChanged}) << "saved or not";
    EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
  }
}

TEST_F(Preferences, DirectoriesAreStoredAsTypedAndMadeOnlyWhenNew) {
  Mem.ForumNumber = 250001;
  PreferencesLogic p(host);
  // Only the letter case differs from the directory in use.
  p.values().directories[vm::DirectoryTemp] = root + "/temp";
  // Only the last level of this path is missing, so save() makes it. The test of refused paths has
  // the counterpart with two missing levels.
  p.values().directories[vm::DirectoryIndex] = root + "/words/new";
  ASSERT_TRUE(p.save());
  EXPECT_EQ(Mem.ForumNumber, 250001u) << "the databases stay where they are";
  EXPECT_FALSE(fs::exists(root + "/temp")) << "nothing made for a change of case";
  EXPECT_EQ(directoryItem(DirTemp), root + "/temp");
  EXPECT_EQ(Mem.TempDir.clip(), root + "/temp");
  EXPECT_TRUE(fs::is_directory(root + "/words/new"));
  EXPECT_EQ(MasIdxPath.clip(), root + "/words/new");

  // A second logic starts from what the first one saved. Changing the data directory clears the
  // current forum number, which the change of the temporary and index directories above did not.
  PreferencesLogic moved(host);
  moved.values().directories[vm::DirectoryData] = root + "/data3";
  ASSERT_TRUE(moved.save());
  EXPECT_TRUE(fs::is_directory(root + "/data3"));
  EXPECT_EQ(Mem.FileDir.clip(), root + "/data3");
  EXPECT_EQ(Mem.ForumNumber, 0u) << "the frame chooses a database under the new directory";
}

TEST_F(Preferences, AnUnusablePathIsRefusedBeforeAnythingIsWritten) {
  // Each turn adds 12 characters to the 2 at the start, so the loop ends at 110, the first length
  // above 100.
  std::string deep = "/x";
  while (deep.size() <= 100) deep += "/a_long_name";
  struct Case {
    const char* what;
    int field;  // -1: the import path, else the directory
    std::string path;
    const char* caption;
    uint8_t page;
  } cases[] = {
      {"an import path too long", -1, deep, "Path Too Long", vm::PrefDefaults},
      {"a directory too long", vm::DirectoryData, deep, "Path Too Long", vm::PrefDirectories},
      {"a part of a path", vm::DirectoryTemp, "TEMP", " Path Not Found", vm::PrefDirectories},
      {"two missing levels", vm::DirectoryIndex, root + "/no/such", " Path Not Found",
       vm::PrefDirectories},
  };
  const std::string before = controlImage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.shown.clear();
    FakeHost h;
    PreferencesLogic p(h);
    // A harmless change goes along with the bad path. If save() applied settings before checking
    // all the paths, the item read below would be 5 instead of 1.
    p.values().forumTab = 5;
    (c.field < 0 ? p.values().importPath : p.values().directories[c.field]) = c.path;
    EXPECT_FALSE(p.save());
    EXPECT_EQ(lastBox().first, c.caption);
    // The refusal also names the page that holds the field at fault: the import path is on the
    // defaults page, the other paths on the directories page.
    EXPECT_EQ(p.refusedPage(), c.page);
    EXPECT_FALSE(h.left) << "the window stays open";
    EXPECT_EQ(item(KonfigGet2, CfgForumTab), 1) << "nothing set in memory either";
    p.cancel();
  }
  // One image serves all the cases: neither a refused save nor the cancel after it may have
  // changed the file. The first of the two missing levels must not have been made either.
  EXPECT_EQ(controlImage(), before);
  EXPECT_FALSE(fs::exists(root + "/no"));
}

TEST_F(Preferences, DialogsChangeAFieldOnlyWhenTheyChoose) {
  PreferencesLogic p(host);
  p.values().importPath = "/typed";
  // The host's chosenDirectory is still empty here, which makes it answer as a cancelled dialog.
  // Both requests return false, yet their captions are in the list compared below.
  EXPECT_FALSE(p.chooseImportPath());
  EXPECT_FALSE(p.chooseDirectory(vm::DirectoryData));
  EXPECT_EQ(p.values().importPath, "/typed") << "a cancelled dialog leaves the field";
  EXPECT_EQ(p.values().directories[vm::DirectoryData], root + "/data");
  host.chosenDirectory = root;
  EXPECT_TRUE(p.chooseDirectory(vm::DirectoryIndex));
  EXPECT_EQ(p.values().directories[vm::DirectoryIndex], root);
  EXPECT_EQ(host.captions,
            (std::vector<std::string>{" Default directory for import files",
                                      " Path to database files", " Path to Lexiprobe index files"}));
  EXPECT_TRUE(p.chooseColor(vm::ColorKeep));
  EXPECT_EQ(p.values().colors[vm::ColorKeep], 0x123456);
  EXPECT_TRUE(p.chooseFont(vm::FontText));
  EXPECT_EQ(p.values().fonts[vm::FontText], (vm::FontChoice{"Courier New", 11}));
}

TEST_F(Preferences, TheQuietPeriodEndsAfterItsStart) {
  PreferencesLogic p(host);
  // With a start of 10:00, an end of 9:00 is refused with a beep and blockTo keeps its 0, while
  // 11:00 is taken. A stored 0 means that no time is set, so it is accepted as an end, and as a
  // start it puts no limit on the end.
  p.values().blockFrom = vm::tasks::storedTime(10 * 360000);
  EXPECT_FALSE(p.acceptBlockTo(vm::tasks::storedTime(9 * 360000)));
  EXPECT_EQ(boxes.beeps, 1);
  EXPECT_EQ(p.values().blockTo, 0) << "not taken";
  EXPECT_TRUE(p.acceptBlockTo(vm::tasks::storedTime(11 * 360000)));
  EXPECT_TRUE(p.acceptBlockTo(0)) << "no end at all";
  p.values().blockFrom = 0;
  EXPECT_TRUE(p.acceptBlockTo(vm::tasks::storedTime(1))) << "any end without a start";
}

TEST_F(Preferences, ResetDefaultsPutsTheWindowPlacesBackAtOnce) {
  WinSlot moved{10, 10, 100, 100};
  // Slot 2 is moved first, so that the size read back can come only from the reset. save() is not
  // called, which shows that the reset does not wait for it.
  WindowPos(LayoutStore, 2, &moved);
  PreferencesLogic p(host);
  p.resetWindows();
  WinSlot now;
  WindowPos(LayoutGet, 2, &now);
  EXPECT_EQ(now.W, 479);
  EXPECT_EQ(now.H, 221);
}

TEST(PreferenceTimes, TimesAreReadInEveryFormatAndShownInTheChosenOne) {
  // Midnight and an empty field must stay apart: "00:00" is a time of 0 hundredths and goes
  // through storedTime(), while blank text gives a plain 0. On the 12-hour clock 12:15AM is 15 *
  // 6000 = 90000, and 07:05PM counts as hour 19. An hour of 13 with PM is refused.
  struct Case {
    const char* typed;
    std::optional<int32_t> hundredths;  // nullopt: refused; -1: no time
  } cases[] = {
      {"", -1},           {"  ", -1},        {"08:30", 8 * 360000 + 30 * 6000},
      {"8:30", 8 * 360000 + 30 * 6000},       {"00:00", 0},
      {"12:15AM", 15 * 6000},                 {"12:15 pm", 12 * 360000 + 15 * 6000},
      {"07:05PM", 19 * 360000 + 5 * 6000},    {"24:00", std::nullopt},
      {"13:00PM", std::nullopt},              {"10:60", std::nullopt},
      {"ten", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::optional<int32_t> stored = vm::parseClock(c.typed);
    if (!c.hundredths) {
      EXPECT_FALSE(stored.has_value());
    } else if (*c.hundredths < 0) {
      EXPECT_EQ(stored, 0);
    } else {
      EXPECT_EQ(stored, vm::tasks::storedTime(*c.hundredths));
    }
  }
  const int32_t evening = vm::tasks::storedTime(19 * 360000 + 5 * 6000);
  EXPECT_EQ(vm::clockText(evening, 1), "19:05");
  // Text written in formats 3 and 7 must read back to the same stored value, so showing a time and
  // accepting it again does not change it.
  EXPECT_EQ(vm::parseClock(vm::clockText(evening, 3)), evening);
  EXPECT_EQ(vm::parseClock(vm::clockText(evening, 7)), evening);
  EXPECT_EQ(vm::clockText(0, 1), "");
}

}  // namespace

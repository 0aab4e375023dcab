// The start-up initialisation: directories, settings areas, the path
// dialog for a missing top directory and the version check.
#include "vellam32/frame/startup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "runtime/text/upper.h"
#include "tests/vellam32/frame/frame_fixture.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

namespace fs = std::filesystem;
using frametest::FrameTest;

// Caption and text of the upgrade message, compared as a whole with one entry of shownBoxes(), so
// even a changed space in the wording fails the test.
const std::pair<std::string, std::string> kUpgrade{
    "Upgrading to version 3.93",
    "This new version needs new default values! All window positions, window sizes and list box "
    "column widths will be reset to default!"};

// Reads the value held in memory, not the control file; storedVersion() loads the file first for
// that reason.
int32_t configItem(uint8_t item) {
  int32_t v = 0;
  std::string t;
  Konfig(KonfigGet1, item, v, t);
  return v;
}

// The program version as the control file holds it.
int32_t storedVersion() {
  int32_t v = 0;
  std::string t;
  // With 0 in memory, a load that brought nothing would show up as 0 instead of passing on the
  // version the last start left there.
  Konfig(KonfigSet1, CfgProgramVersion, v, t);  // forget what memory holds
  Konfig(KonfigLoad1, 0, v, t);
  return configItem(CfgProgramVersion);
}

// Set changes the item in memory and Save writes it out, so the next InitProgram() meets this
// number as the version an earlier start left behind.
void storeVersion(int32_t version) {
  std::string t;
  Konfig(KonfigSet1, CfgProgramVersion, version, t);
  Konfig(KonfigSave1, 0, version, t);
}

// The data and temporary directories go through AutoPath, any other item through LPVars. The path
// is taken by value because these calls want a string they can write to. A failed ASSERT_EQ leaves
// this helper before the save, but does not end the calling test.
void storeDirectory(uint8_t item, std::string path) {
  if (item == DirData || item == DirTemp) {
    ASSERT_EQ(AutoPath(DirSet, item, path), 1);
    AutoPath(DirSave, 0, path);
  } else {
    uint8_t b = 0;
    int32_t l = 0;
    ASSERT_EQ(LPVars(DirSet, item, path, b, l), 1);
    LPVars(DirSave, 0, path, b, l);
  }
}

WinSlot windowSlot(uint8_t slot) {
  WinSlot s;
  WindowPos(LayoutGet, slot, &s);
  return s;
}

std::vector<int> columns(uint8_t slot) {
  std::vector<int> widths;
  ListCol(LayoutGet, &widths, slot, 5);
  return widths;
}

bool sameSlot(const WinSlot& a, const WinSlot& b) {
  return a.X == b.X && a.Y == b.Y && a.W == b.W && a.H == b.H;
}

// Adds only a suite name to FrameTest. Each test calls InitProgram() itself, because the first
// start in a home that does not exist yet is one of the cases.
class StartupTest : public FrameTest {};

TEST_F(StartupTest, AFirstStartInAnEmptyHomeMakesTheDirectoriesAndStoresTheVersion) {
  ASSERT_FALSE(fs::exists(home));
  EXPECT_EQ(InitProgram(), InitFirstRun);
  EXPECT_TRUE(shownBoxes().empty()) << "no upgrade message on a first start";
  EXPECT_TRUE(fs::is_directory(home + "/CFG"));
  EXPECT_TRUE(fs::is_directory(home + "/TEMP"));
  EXPECT_EQ(Mem.Net.clip(), home);
  EXPECT_EQ(Mem.TempDir.clip(), home + "/TEMP");
  EXPECT_EQ(Mem.FileDir.clip(), home);
  EXPECT_EQ(MasIdxPath.clip(), home);
  EXPECT_EQ(Mem.ForumNumber, 0u);
  // 393 stands for version 3.93. It is read back from the control file, so this shows the start
  // saved it and did not just set it in memory.
  EXPECT_EQ(storedVersion(), 393);

  // The next start is a normal one and says nothing.
  EXPECT_EQ(InitProgram(), InitNormal);
  EXPECT_TRUE(shownBoxes().empty());
}

TEST_F(StartupTest, AnOlderStoredVersionResetsPositionsAndColumnWidthsOnce) {
  ASSERT_EQ(InitProgram(), InitFirstRun);
  // The defaults are taken straight after the first start, before the loop overwrites slot 5 and
  // list 7; later rounds are measured against them.
  const WinSlot defaultWindow = windowSlot(5);
  const std::vector<int> defaultColumns = columns(7);
  struct Case {
    int32_t stored;
    bool upgrade;
  } cases[] = {{392, true}, {381, true}, {0, true}, {393, false}};
  // Each round saves a moved window and changed widths, then sets the stored version. With 392,
  // 381 and 0 the defaults must come back; with 393 the window at 11, 22 and the widths 61 to 65
  // must survive.
  for (const Case& c : cases) {
    WinSlot moved{11, 22, 333, 144};
    WindowPos(LayoutStore, 5, &moved);
    std::vector<int> widths{61, 62, 63, 64, 65};
    ListCol(LayoutStore, &widths, 7, 5);
    WindowPos(LayoutSave);
    ListCol(LayoutSave);
    storeVersion(c.stored);
    // Without this, boxes from the round before would spoil the count of exactly one message.
    boxes.shown.clear();

    EXPECT_EQ(InitProgram(), InitNormal) << c.stored << ": an existing control file is no first run";
    if (c.upgrade) {
      // An ASSERT, because the next line reads entry 0, which an empty list does not have.
      ASSERT_EQ(shownBoxes().size(), 1u) << c.stored;
      EXPECT_EQ(shownBoxes()[0], kUpgrade);
      EXPECT_TRUE(sameSlot(windowSlot(5), defaultWindow)) << c.stored;
      EXPECT_EQ(columns(7), defaultColumns) << c.stored;
      // Stored at once: loading the tables again finds the defaults.
      WindowPos(LayoutLoad);
      ListCol(LayoutLoad);
      EXPECT_TRUE(sameSlot(windowSlot(5), defaultWindow)) << c.stored;
      EXPECT_EQ(columns(7), defaultColumns) << c.stored;
    } else {
      EXPECT_TRUE(shownBoxes().empty());
      EXPECT_TRUE(sameSlot(windowSlot(5), moved));
      EXPECT_EQ(columns(7), widths);
    }
    EXPECT_EQ(storedVersion(), 393) << c.stored;
  }
}

TEST_F(StartupTest, AMissingDataDirectoryIsAskedForWithThePathDialog) {
  ASSERT_EQ(InitProgram(), InitFirstRun);
  // This directory is never created, which is what makes the start ask.
  storeDirectory(DirData, home + "/moved-away");
  std::string chosen = home + "/data";
  fs::create_directories(chosen);
  boxes.shown.clear();
  std::string prompt;
  // InitProgram() runs as the second callable and the first one works the dialog it opens; the
  // result handed back is that of InitProgram().
  uint8_t result = frametest::withDialog(
      [&](QDialog* d) {
        for (QLabel* l : d->findChildren<QLabel*>())
          if (l->text().startsWith(" Top directory")) prompt = l->text().toStdString();
        auto* entry = d->findChild<QLineEdit*>("entry");
        // Selecting everything first lets the typed path replace the text already in the field
        // instead of being added to it.
        entry->selectAll();
        QTest::keyClicks(entry, QString::fromStdString(chosen));
        // Tab moves the focus away, which ends the editing of the field before OK is clicked; the
        // word index test ends it with Return instead.
        QTest::keyClick(entry, Qt::Key_Tab);
        QTest::mouseClick(d->findChild<QPushButton*>("ok"), Qt::LeftButton);
      },
      [] { return InitProgram(); });
  ASSERT_FALSE(shownBoxes().empty());
  EXPECT_EQ(shownBoxes()[0],
            std::make_pair(std::string("Path not found!"),
                           std::string("The path to your data files cannot be found!\r\nUpdate "
                                       "file path on next screen\r\n")));
  EXPECT_EQ(prompt, " Top directory for database files ");
  EXPECT_EQ(result, InitNormal);
  EXPECT_EQ(Mem.FileDir.clip(), chosen);
  std::string stored;
  // Loading before reading shows that the chosen path was saved, not merely kept in memory.
  AutoPath(DirLoad, 0, stored);
  AutoPath(DirGet, DirData, stored);
  EXPECT_EQ(stored, chosen);
}

TEST_F(StartupTest, AMissingWordIndexDirectoryIsAskedForToo) {
  ASSERT_EQ(InitProgram(), InitFirstRun);
  // Only the word index path is broken here, so Mem.FileDir must still be home at the end.
  storeDirectory(WordIndexPath, home + "/no-words");
  std::string chosen = home + "/words";
  fs::create_directories(chosen);
  boxes.shown.clear();
  uint8_t result = frametest::withDialog(
      [&](QDialog* d) {
        auto* entry = d->findChild<QLineEdit*>("entry");
        entry->selectAll();
        QTest::keyClicks(entry, QString::fromStdString(chosen));
        QTest::keyClick(entry, Qt::Key_Return);
        QTest::mouseClick(d->findChild<QPushButton*>("ok"), Qt::LeftButton);
      },
      [] { return InitProgram(); });
  ASSERT_FALSE(shownBoxes().empty());
  EXPECT_EQ(shownBoxes()[0].first, "Path not found!");
  EXPECT_EQ(shownBoxes()[0].second,
            "The path to your word indexing files cannot be found!\r\nUpdate file path on next "
            "screen\r\n");
  EXPECT_EQ(result, InitNormal);
  EXPECT_EQ(MasIdxPath.clip(), chosen);
  EXPECT_EQ(Mem.FileDir.clip(), home);
}

TEST_F(StartupTest, LeavingThePathDialogEndsTheStartBeforeAnythingElseLoads) {
  ASSERT_EQ(InitProgram(), InitFirstRun);
  storeDirectory(DirData, home + "/moved-away");
  // A second reason for a message: had the start gone on past the dialog, the old version would
  // have brought up the upgrade box and been replaced by 393.
  storeVersion(392);
  // Raises the busy counter so that a start that reset it would be noticed; the last line of the
  // test lowers it again.
  NextTask(TaskOpBusyUp);
  uint8_t result = frametest::withDialog(
      [](QDialog* d) { QTest::mouseClick(d->findChild<QPushButton*>("exit"), Qt::LeftButton); },
      [] { return InitProgram(); });
  EXPECT_EQ(result, InitAbort);
  EXPECT_EQ(shownBoxes().size(), 1u) << "no upgrade message: the start ended first";
  EXPECT_EQ(storedVersion(), 392);
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1) << "the busy counter is left alone";
  NextTask(TaskOpBusyDown);
}

TEST_F(StartupTest, ATopDirectoryThatDiffersOnlyInCaseOrTrailingSeparatorIsTheSame) {
  ASSERT_EQ(InitProgram(), InitFirstRun);
  // A trailing separator, another case and trailing blanks. None may open the path dialog, and
  // Mem.FileDir must come out in the plain spelling of home each time.
  for (const std::string& same : std::vector<std::string>{home + "/", rt::toUpper(home), home + "   "}) {
    storeDirectory(DirData, same);
    boxes.shown.clear();
    EXPECT_EQ(InitProgram(), InitNormal) << same;
    EXPECT_TRUE(shownBoxes().empty()) << same;
    EXPECT_EQ(Mem.FileDir.clip(), home) << same;
  }
}

TEST_F(StartupTest, AnotherExistingDataDirectoryIsTakenWithoutAsking) {
  ASSERT_EQ(InitProgram(), InitFirstRun);
  std::string elsewhere = home + "/elsewhere";
  fs::create_directories(elsewhere);
  storeDirectory(DirData, elsewhere);
  boxes.shown.clear();
  EXPECT_EQ(InitProgram(), InitNormal);
  EXPECT_TRUE(shownBoxes().empty());
  EXPECT_EQ(Mem.FileDir.clip(), elsewhere);
  EXPECT_EQ(MasIdxPath.clip(), home) << "the word-index item keeps its own value";
}

TEST_F(StartupTest, ARemovedTemporaryDirectoryIsReplacedByTempUnderTheProgramDirectory) {
  ASSERT_EQ(InitProgram(), InitFirstRun);
  storeDirectory(DirTemp, home + "/old-temp");
  // fs::remove deletes a directory only when it is empty. With TEMP gone as well, the start has to
  // create it again, not just fall back to it.
  fs::remove(home + "/TEMP");
  boxes.shown.clear();
  EXPECT_EQ(InitProgram(), InitNormal);
  EXPECT_TRUE(shownBoxes().empty()) << "never an error";
  EXPECT_EQ(Mem.TempDir.clip(), home + "/TEMP");
  EXPECT_TRUE(fs::is_directory(home + "/TEMP"));
  // The order of the reads matters: the first DirGet sees what the start left in memory, and
  // DirLoad then replaces that with the saved record.
  std::string item;
  AutoPath(DirGet, DirTemp, item);
  EXPECT_EQ(item, home + "/TEMP") << "in memory for the run";
  AutoPath(DirLoad, 0, item);
  AutoPath(DirGet, DirTemp, item);
  EXPECT_EQ(item, home + "/old-temp") << "the record keeps its value until the preferences save";
}

TEST_F(StartupTest, TheProgramDirectoryComesFromTheEnvironment) {
  // The flag keeps an unset variable apart from an empty one, so each can be put back as it was.
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  } saved[] = {{"VELLAMOR_HOME", {}, false}, {"XDG_DATA_HOME", {}, false}, {"HOME", {}, false}};
  for (Saved& s : saved)
    if (const char* v = std::getenv(s.name)) s.value = v, s.set = true;
  // VELLAMOR_HOME wins and is used as it is, less a trailing separator. Empty counts as unset.
  // XDG_DATA_HOME comes next with "/vellamor" added, but a relative value is passed over in favour
  // of .local/share under HOME.
  struct Case {
    const char* vellamorHome;  // nullptr: unset
    const char* xdgDataHome;
    const char* homeDir;
    std::string expected;
  } cases[] = {
      {"/srv/vm", "/xdg", "/home/ann", "/srv/vm"},
      {"/srv/vm/", nullptr, "/home/ann", "/srv/vm"},
      {nullptr, "/xdg", "/home/ann", "/xdg/vellamor"},
      {"", "/xdg/", "/home/ann", "/xdg/vellamor"},
      {nullptr, nullptr, "/home/ann", "/home/ann/.local/share/vellamor"},
      {nullptr, "relative", "/home/ann", "/home/ann/.local/share/vellamor"},
  };
  auto put = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  for (const Case& c : cases) {
    put("VELLAMOR_HOME", c.vellamorHome);
    put("XDG_DATA_HOME", c.xdgDataHome);
    put("HOME", c.homeDir);
    EXPECT_EQ(v32::programDirectory(), c.expected)
        << (c.vellamorHome ? c.vellamorHome : "-") << " " << (c.xdgDataHome ? c.xdgDataHome : "-");
  }
  // The environment belongs to the whole process, so later tests would see the last case's values.
  // The loop above uses EXPECT_EQ, which lets a failed case still reach this line.
  for (const Saved& s : saved) put(s.name, s.set ? s.value.c_str() : nullptr);
}

}  // namespace

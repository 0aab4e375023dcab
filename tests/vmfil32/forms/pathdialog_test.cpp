// The path dialog NewPath: its logic without a screen, and the dialog
// driven with keys and clicks.
#include "vmfil32/forms/pathdialog.h"
#include "vmfil32/forms/pathdialog_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <functional>

#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/directories.h"

namespace {

namespace fs = std::filesystem;
using storetest::Box;
using vm::PathDialogLogic;

// The box expected for a refused path: its caption is the path itself, its text the fixed message.
const Box kMissing(const std::string& path) {
  return {path, "This path does not exist!\r\nPlease enter a valid path\r\n"};
}

// Fixture for both layers of the path dialog. Most tests use PathDialogLogic directly, in the
// order edit, accept, confirm: accept tests the entry and enables OK, confirm stores it. The last
// ones go through NewPath with real keys and clicks. What was stored is judged by storedPath,
// which reads the control file again, not by what is in memory.
class PathDialogTest : public storetest::StoreTest {
 protected:
  // Loads both groups of paths from the control file first, so each test begins with memory and
  // record in agreement.
  void SetUp() override {
    StoreTest::SetUp();
    std::string t;
    uint8_t b = 0;
    int32_t l = 0;
    AutoPath(DirLoad, 0, t);
    LPVars(DirLoad, 0, t, b, l);
  }
  // Stores a top directory the way the preferences do (memory and record).
  void storePath(uint8_t mode, std::string path) {
    uint8_t b = 0;
    int32_t l = 0;
    // The two modes keep their path in different groups: the data directory goes through AutoPath,
    // the word index through LPVars. In both, the set changes memory and must come before the save
    // that writes the record.
    if (mode == NewPathData) {
      ASSERT_EQ(AutoPath(DirSet, DirData, path), 1);
      AutoPath(DirSave, 0, path);
    } else {
      ASSERT_EQ(LPVars(DirSet, WordIndexPath, path, b, l), 1);
      LPVars(DirSave, 0, path, b, l);
    }
  }
  // The item as the control file holds it: loaded again from the record.
  std::string storedPath(uint8_t mode) {
    std::string t;
    uint8_t b = 0;
    int32_t l = 0;
    if (mode == NewPathData) {
      AutoPath(DirLoad, 0, t);
      AutoPath(DirGet, DirData, t);
    } else {
      LPVars(DirLoad, 0, t, b, l);
      LPVars(DirGet, WordIndexPath, t, b, l);
    }
    return t;
  }
  // A directory that no test creates, so it serves as a stored path that has become invalid.
  std::string gone() const { return root + "/gone"; }
};

TEST_F(PathDialogTest, EachModeShowsItsTextsAndItsStoredPath) {
  struct Case {
    uint8_t mode;
    const char* prompt;
    const char* hint;
    const char* explanationStart;
    rt::Str<254>* global;
  } cases[] = {
      {NewPathData, " Top directory for database files ",
       "Directory under which to place database directory tree",
       "The previously saved path to your data files is no longer valid.", &Mem.FileDir},
      {NewPathWordIndex, " Top directory for Lexiprobe index files",
       "Directory where Lexiprobe index files will be created",
       "The previously saved path to your word index files is no longer valid.", &MasIdxPath},
  };
  for (const Case& c : cases) {
    // The mode number is part of the path, so a mix-up between the two stored items would show.
    storePath(c.mode, gone() + std::to_string(c.mode));
    *c.global = "/somewhere/else";
    PathDialogLogic logic(c.mode);
    EXPECT_STREQ(logic.prompt(), c.prompt);
    EXPECT_STREQ(logic.hint(), c.hint);
    // A search by rfind limited to position 0 tests whether the text begins with the expected
    // words.
    EXPECT_EQ(std::string(logic.explanation()).rfind(c.explanationStart, 0), 0u);
    EXPECT_EQ(logic.entry(), gone() + std::to_string(c.mode));
    EXPECT_EQ(c.global->clip(), logic.entry()) << "the global takes the stored path";
    // Showing the stored path does not count as testing it; OK stays off until accept succeeds.
    EXPECT_FALSE(logic.okEnabled());
  }
}

TEST_F(PathDialogTest, OnlyAnExistingWholePathEnablesOk) {
  fs::create_directories(root + "/real");
  struct Case {
    std::string path;
    bool found;
  } cases[] = {
      {root + "/real", true},
      {root + "/real/", true},
      {gone(), false},
      {"real", false},            // relative: never a stored top directory
      {"//server/share", false},  // a network path without a drive
      {"", false},
  };
  for (const Case& c : cases) {
    boxes.shown.clear();
    // A new logic for each case, so that OK enabled by an earlier path cannot carry over.
    PathDialogLogic logic(NewPathData);
    logic.edit(c.path);
    EXPECT_EQ(logic.accept(), c.found) << c.path;
    EXPECT_EQ(logic.okEnabled(), c.found) << c.path;
    if (c.found)
      EXPECT_TRUE(boxes.shown.empty()) << c.path;
    else
      EXPECT_EQ(lastBox(), kMissing(rt::clip(c.path))) << c.path;
  }
}

TEST_F(PathDialogTest, ChangingTheEntryDisablesOkUntilItIsTestedAgain) {
  fs::create_directories(root + "/real");
  PathDialogLogic logic(NewPathData);
  logic.edit(root + "/real");
  // OK is on at this point, which makes the next edit the one thing that can turn it off.
  ASSERT_TRUE(logic.accept());
  logic.edit(gone());
  EXPECT_FALSE(logic.okEnabled());
  EXPECT_FALSE(logic.confirm()) << "an untested path is never stored";
  EXPECT_NE(storedPath(NewPathData), gone());
}

TEST_F(PathDialogTest, OkStoresTheEntrySavesItAndSetsTheGlobal) {
  struct Case {
    uint8_t mode;
    rt::Str<254>* global;
  } cases[] = {{NewPathData, &Mem.FileDir}, {NewPathWordIndex, &MasIdxPath}};
  for (const Case& c : cases) {
    std::string chosen = root + "/chosen" + std::to_string(c.mode);
    fs::create_directories(chosen);
    // Starts from a missing path, so the chosen one can be read back only if confirm saved it.
    storePath(c.mode, gone());
    PathDialogLogic logic(c.mode);
    logic.edit(chosen);
    ASSERT_TRUE(logic.accept());
    ASSERT_TRUE(logic.confirm());
    EXPECT_EQ(c.global->clip(), chosen);
    EXPECT_EQ(storedPath(c.mode), chosen) << "saved to the control file";
  }
}

TEST_F(PathDialogTest, APathThatDiffersOnlyInCaseIsStoredAndNothingIsCreated) {
  fs::create_directories(root + "/Data");
  storePath(NewPathData, root + "/Data");
  PathDialogLogic logic(NewPathData);
  logic.edit(root + "/DATA");
  ASSERT_TRUE(logic.accept()) << "names on disk are matched without regard to case";
  ASSERT_TRUE(logic.confirm());
  // The path is kept as typed, not in the spelling found on disk.
  EXPECT_EQ(storedPath(NewPathData), root + "/DATA");
  // Shows that confirm recognised the existing directory and did not make a second one beside it.
  // The check needs a file system that tells the two spellings apart.
  EXPECT_FALSE(fs::exists(root + "/DATA"));
}

TEST_F(PathDialogTest, ADirectoryRemovedAfterItsTestIsCreatedOnOk) {
  std::string chosen = root + "/brief";
  fs::create_directories(chosen);
  storePath(NewPathData, gone());
  PathDialogLogic logic(NewPathData);
  logic.edit(chosen);
  ASSERT_TRUE(logic.accept());
  // Taken away between the test and OK: confirm does not refuse the path but makes the directory
  // again.
  fs::remove(chosen);
  ASSERT_TRUE(logic.confirm());
  EXPECT_TRUE(fs::is_directory(chosen));
}

TEST_F(PathDialogTest, APathTooLongForTheItemIsRefusedAndTheDialogStays) {
  std::string deep = root;
  while (deep.size() <= 100) deep += "/deeper";
  // The directory must really exist, so that accept passes and the refusal can come from nothing
  // but the length. A root of 20 characters grows by 7 at a time through 97 to 104, the first
  // length above 100.
  fs::create_directories(deep);
  storePath(NewPathData, gone());
  PathDialogLogic logic(NewPathData);
  logic.edit(deep);
  ASSERT_TRUE(logic.accept());
  EXPECT_FALSE(logic.confirm());
  EXPECT_FALSE(boxes.shown.empty()) << "the store says why";
  EXPECT_EQ(storedPath(NewPathData), gone()) << "never cut to the item";
}

// The dialog, driven once it is up; rejected after five seconds if the
// drive left it open, so a failing test cannot hang.
uint8_t runNewPath(uint8_t mode, const std::function<void(QDialog*)>& drive) {
  // Queued first, because NewPath returns only after the dialog has closed. The second timer is
  // set before the drive runs, so it also covers a drive that stops early at a failed assertion.
  // Its guard is null once the dialog is deleted, and a late firing then does nothing.
  QTimer::singleShot(0, [drive] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    QPointer<QDialog> guard = d;
    QTimer::singleShot(5000, [guard] {
      if (guard) guard->reject();
    });
    drive(d);
  });
  return NewPath(mode);
}

TEST_F(PathDialogTest, TheDialogTestsTheEntryOnTabAndSavesOnOk) {
  std::string chosen = root + "/picked";
  fs::create_directories(chosen);
  storePath(NewPathData, gone());
  // Both start at the opposite of what is expected, so a drive that never ran cannot pass.
  bool okAfterMissingTab = true, okAfterGoodTab = false;
  std::string title;
  uint8_t result = runNewPath(NewPathData, [&](QDialog* d) {
    title = d->windowTitle().toStdString();
    auto* entry = d->findChild<QLineEdit*>("entry");
    auto* ok = d->findChild<QPushButton*>("ok");
    ASSERT_TRUE(entry && ok);
    EXPECT_EQ(entry->text().toStdString(), gone());
    // Tab tests the entry as the focus leaves it, so the entry must have the focus first.
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Tab);  // the stored path itself, still missing
    okAfterMissingTab = ok->isEnabled();
    entry->clear();
    QTest::keyClicks(entry, QString::fromStdString(chosen));
    QTest::keyClick(entry, Qt::Key_Tab);
    okAfterGoodTab = ok->isEnabled();
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  EXPECT_EQ(title, "Update file path");
  EXPECT_FALSE(okAfterMissingTab);
  EXPECT_TRUE(okAfterGoodTab);
  // One box for the missing path; the Tab after the good path added none.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(lastBox(), kMissing(gone()));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Mem.FileDir.clip(), chosen);
  EXPECT_EQ(storedPath(NewPathData), chosen);
}

TEST_F(PathDialogTest, LeavingTheDialogStoresNothing) {
  std::string typed = root + "/typed";
  fs::create_directories(typed);
  struct Case {
    const char* how;
    std::function<void(QDialog*)> leave;
  } cases[] = {
      {"exit button", [](QDialog* d) { QTest::mouseClick(d->findChild<QPushButton*>("exit"), Qt::LeftButton); }},
      {"escape", [](QDialog* d) { QTest::keyClick(d->findChild<QLineEdit*>("entry"), Qt::Key_Escape); }},
      {"close box", [](QDialog* d) { d->close(); }},
  };
  for (const Case& c : cases) {
    // Stored afresh for each way of leaving, so that one case cannot influence the next.
    storePath(NewPathData, gone());
    uint8_t result = runNewPath(NewPathData, [&](QDialog* d) {
      auto* entry = d->findChild<QLineEdit*>("entry");
      // Typing replaces selected text, which removes the stored path shown at the start.
      entry->selectAll();
      QTest::keyClicks(entry, QString::fromStdString(typed));
      QTest::keyClick(entry, Qt::Key_Return);  // tested: OK is enabled
      // With OK enabled the typed path is known to be good, so it stays unstored because of the
      // way the dialog was left.
      EXPECT_TRUE(d->findChild<QPushButton*>("ok")->isEnabled()) << c.how;
      c.leave(d);
    });
    EXPECT_EQ(result, 0) << c.how;
    EXPECT_EQ(storedPath(NewPathData), gone()) << c.how;
  }
}

}  // namespace

// The directory selection dialog: its logic on a small directory tree, and
// the dialog driven with clicks.
#include "vmfil32/import/selectdir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <functional>

#include "tests/vmfil32/import/dialog_driver.h"
#include "tests/vmfil32/import/import_fixture.h"
#include "vmfil32/store/layouts.h"

namespace {

using vm::import::SelectDirLogic;
using namespace vm::import;

// Builds the same tree before each test: mail/in holds four files and the subdirectory old, while
// mail/out and news start empty. Tests address rows and files by position, so an entry added or
// renamed here shifts the numbers they expect.
class SelectDirTest : public importtest::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    loadSettings();
    top = dir("tree");
    dir("tree/mail/in/old");
    dir("tree/mail/out");
    dir("tree/news");
    // The names mix upper and lower case, and one has no extension. The mask test relies on both:
    // *.MSG has to find a.msg, and *. has to find README alone.
    file("tree/mail/in/a.msg", 10);
    file("tree/mail/in/B.OLD", 20);
    file("tree/mail/in/c.txt", 30);
    file("tree/mail/in/README", 5);
  }
  // The fixture's top stands for a volume of its own beside the system's root.
  std::vector<DriveRow> drives() const { return {{"/", IconFixed}, {top, IconRemovable}}; }
  // Flattens each row to level, display name and icon, so that one comparison covers order, depth
  // and folder state. The display name brings its own leading space: level 1, " MAIL" and icon 6
  // give "1 MAIL:6".
  std::vector<std::string> shownTree(const SelectDirLogic& l) const {
    std::vector<std::string> out;
    for (const TreeRow& r : l.tree())
      out.push_back(std::to_string(r.LEVEL) + r.DISPLAY + ":" + std::to_string(r.ICON));
    return out;
  }
  // Keeps the order of files(), so comparing the result checks the sorting as well as the choice
  // of files.
  std::vector<std::string> fileNames(const SelectDirLogic& l) const {
    std::vector<std::string> out;
    for (const FileRow& f : l.files()) out.push_back(f.FILENAME);
    return out;
  }
  std::string top;
};

TEST_F(SelectDirTest, TheTreeLeadsToTheStartDirectoryAndAPickOpensIt) {
  SelectDirLogic l(DirModeDirectory, top + "/MAIL/IN", "*.*", 0, " Unix Mail format file(s)",
                   drives());
  // Both "/" and top lie above the start directory; the expected index is that of the deeper root.
  EXPECT_EQ(l.currentDrive(), 1);
  EXPECT_EQ(l.directory(), top + "/mail/in") << "the directory as it is spelt on disk";
  const std::string rootRow = "0 (" + top + "):1";
  // Icon 6 is an open folder and 7 a closed one. MAIL is open because it leads to the start
  // directory. IN is the current row but still closed, so OLD is not listed until IN is picked.
  EXPECT_EQ(shownTree(l), (std::vector<std::string>{rootRow, "1 MAIL:6", "2 IN:7", "2 OUT:7",
                                                    "1 NEWS:7"}));
  EXPECT_EQ(l.currentRow(), 2);
  // The order ignores case, since B.OLD stands between a.msg and c.txt, and *.* also takes README,
  // which has no dot.
  EXPECT_EQ(fileNames(l), (std::vector<std::string>{"a.msg", "B.OLD", "c.txt", "README"}));

  l.pickRow(2);  // IN: its own subdirectory is listed and it shows open
  EXPECT_EQ(shownTree(l), (std::vector<std::string>{rootRow, "1 MAIL:6", "2 IN:6", "3 OLD:7",
                                                    "2 OUT:7", "1 NEWS:7"}));
  // Row numbers count in the listing as it is now: row 3 was OUT before IN was opened and is OLD
  // since.
  l.pickRow(3);
  EXPECT_EQ(l.directory(), top + "/mail/in/old");
  EXPECT_EQ(l.tree()[l.currentRow()].DISPLAY, " OLD");
  EXPECT_EQ(l.tree()[l.currentRow()].ICON, IconOpenFolder) << "no subdirectory: shown open";
  EXPECT_TRUE(l.files().empty());

  // Choosing the volume that is already current still goes back to its root, and MAIL returns to
  // the closed icon 7.
  l.chooseDrive(1);  // the volume's root: its subdirectories only
  EXPECT_EQ(l.directory(), top);
  EXPECT_EQ(shownTree(l), (std::vector<std::string>{rootRow, "1 MAIL:7", "1 NEWS:7"}));
  EXPECT_EQ(l.currentRow(), 0);
}

TEST_F(SelectDirTest, TheVolumesAreTheMountedFileSystemsWithTheRootFirst) {
  std::vector<DriveRow> drives = systemDrives();
  // Stops here on an empty list, because the next line reads element 0.
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives[0].root, "/");
  // The list depends on the machine that runs the test, so beyond the first entry only the
  // existence of each root can be checked.
  for (const DriveRow& d : drives) EXPECT_TRUE(std::filesystem::is_directory(d.root)) << d.root;
}

TEST_F(SelectDirTest, AMissingStartDirectoryBecomesTheCurrentOne) {
  SelectDirLogic l(DirModeTree, top + "/gone", "*.*", 0, "x", drives());
  // The fallback is the working directory of the process, not top, the nearest parent that exists.
  EXPECT_EQ(l.directory(), std::filesystem::current_path().string());
}

TEST_F(SelectDirTest, TheModesNameTheirGroupsAndTitles) {
  struct Case {
    uint8_t mode;
    const char* title;
    const char* directoryGroup;
    const char* filesGroup;
    const char* maskGroup;
    const char* currentGroup;
  } cases[] = {
      {DirModeTree, " Directory Tree Selection Dialog - c", " Select top directory ", " File(s)",
       " Select file extensions ", " Currently selected top directory "},
      {DirModeDirectory, " Directory Selection Dialog - c", " Select directory ", " File(s)",
       " Select file extensions ", " Currently selected directory "},
      {DirModeFiles, " File Selection Dialog - c", " Select directory ", " Select file(s)",
       " Filename mask(s) ", " Currently selected directory "},
  };
  for (const Case& c : cases) {
    SelectDirLogic l(c.mode, top, "*.*", 0, "c", drives());
    // The title is the text of the mode followed by the name passed in, here "c".
    EXPECT_EQ(l.title(), c.title);
    // The group names are C strings, so EXPECT_EQ would compare their addresses instead of their
    // characters.
    EXPECT_STREQ(l.directoryGroup(), c.directoryGroup);
    EXPECT_STREQ(l.filesGroup(), c.filesGroup);
    EXPECT_STREQ(l.maskGroup(), c.maskGroup);
    EXPECT_STREQ(l.currentGroup(), c.currentGroup);
    EXPECT_EQ(l.filesMarkable(), c.mode == DirModeFiles);
  }
}

TEST_F(SelectDirTest, MasksChooseTheFilesAndAreRequiredUnlessOnlyADirectoryIsWanted) {
  SelectDirLogic l(DirModeDirectory, top + "/mail/in", "*.MSG;*.OLD", 0, "c", drives());
  EXPECT_EQ(fileNames(l), (std::vector<std::string>{"a.msg", "B.OLD"}));
  EXPECT_EQ(l.selectedDisplay(), "*.MSG;*.OLD");
  // A mask that ends in its dot matches names without an extension, which leaves README of the
  // four.
  l.acceptMasks("*.");
  EXPECT_EQ(fileNames(l), (std::vector<std::string>{"README"}));
  EXPECT_EQ(l.selectedDisplay(), "*.");
  l.acceptMasks("");
  EXPECT_EQ(fileNames(l).size(), 4u) << "no mask shows every file";
  // An empty mask lists all files but cannot be selected, and the focus goes to the mask field so
  // that the user can fill it in.
  EXPECT_FALSE(l.select());
  EXPECT_EQ(lastBox(), storetest::Box("Warning!", "No file extension(s) specified"));
  EXPECT_EQ(l.refusalFocus(), SelectDirLogic::Focus::Masks);

  // Forgets the warning from above, so that the last check sees only the boxes of the second
  // dialog.
  boxes.shown.clear();
  // With kDirectoryOnly the same empty mask is accepted, and the mask field is not shown at all.
  SelectDirLogic onlyDir(DirModeDirectory, top, "", kDirectoryOnly, "c", drives());
  EXPECT_FALSE(onlyDir.masksShown());
  EXPECT_TRUE(onlyDir.select());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SelectDirTest, ADirectoryLongerThanTheImportCanHoldIsRefused) {
  // Each turn adds a slash and 40 characters, so the length goes from 4 through 250 to 291, past
  // the limit of 254 even without root in front. The length is spread over several levels because
  // file systems commonly limit a single name to 255 bytes.
  std::string deep = "tree";
  while (deep.size() < 260) deep += "/" + std::string(40, 'x');
  dir(deep);
  SelectDirLogic l(DirModeDirectory, root + "/" + deep, "*.*", 0, "c", drives());
  // Makes sure the logic holds the whole name and has not fallen back to another directory;
  // otherwise the refusal below would prove nothing.
  ASSERT_EQ(l.directory(), root + "/" + deep);
  EXPECT_FALSE(l.select()) << "the import would read a cut, other directory";
  EXPECT_EQ(lastBox(), storetest::Box("Warning!", "The directory name is longer than 254 characters"));
}

TEST_F(SelectDirTest, MarkedFilesAreTheSelection) {
  ImportFileNames = "stale.msg";
  SelectDirLogic l(DirModeFiles, top + "/mail/in", "", 1, "c", drives());
  EXPECT_TRUE(ImportFileNames.clip().empty()) << "cleared as the dialog opens";
  // Files are listed, but none is marked, and in this mode only marked files count.
  EXPECT_FALSE(l.select());
  EXPECT_EQ(lastBox(), storetest::Box("Warning!", "No file(s) selected"));
  EXPECT_EQ(l.refusalFocus(), SelectDirLogic::Focus::Files);
  // Marks are row positions in files(). The empty mask lists all four files, so 0 is a.msg and 3
  // is README.
  l.setMarks({0, 3});
  EXPECT_EQ(l.selectedDisplay(), "a.msg;README");
  ASSERT_TRUE(l.select());
  EXPECT_EQ(ImportFileNames.clip(), "a.msg;README");
}

TEST_F(SelectDirTest, TheSelectedDisplayStopsAfterTheNameThatFillsIt) {
  // Each name has 61 characters. The first with its semicolon takes 62, and the second brings the
  // display to 123, which is cut to 100, so 38 characters of the second name remain visible.
  std::string longName(60, 'L');
  file("tree/news/" + longName + "1", 1);
  file("tree/news/" + longName + "2", 1);
  file("tree/news/" + longName + "3", 1);
  SelectDirLogic l(DirModeFiles, top + "/news", "", 1, "c", drives());
  l.setMarks({0, 1, 2});
  EXPECT_EQ(l.selectedDisplay(), (longName + "1;" + longName + "2").substr(0, 100));
  ASSERT_TRUE(l.select());
  // All three names with two semicolons make 185 characters, so the limit of 100 applies to the
  // display alone.
  EXPECT_EQ(ImportFileNames.clip(), longName + "1;" + longName + "2;" + longName + "3")
      << "the selection itself is whole";
}

// Runs SelectDir, driving the dialog once it is up.
uint8_t runSelectDir(uint8_t mode, rt::Str<254>& d, rt::Str<254>& m, uint8_t optional,
                     const std::function<void(QDialog*)>& drive) {
  // The clicks are registered first, because SelectDir returns only with the dialog's result. Both
  // strings go in as start values and come back changed.
  importtest::whenDialogOpens(drive);
  return SelectDir(mode, d, m, optional, " Unix Mail format file(s)");
}

TEST_F(SelectDirTest, TheDialogMarksFilesAndSelects) {
  rt::Str<254> d(top + "/mail/in");
  rt::Str<254> m("*.msg;*.old;*.txt");
  std::string title, shown;
  // The lambda runs while SelectDir is still at work, so title and shown are filled before the
  // checks below. A failed ASSERT inside it leaves only the lambda, not the test.
  uint8_t result = runSelectDir(DirModeFiles, d, m, 1, [&](QDialog* dlg) {
    title = dlg->windowTitle().toStdString();
    auto* files = dlg->findChild<QListWidget*>("files");
    auto* select = dlg->findChild<QPushButton*>("select");
    ASSERT_TRUE(files && select);
    // README matches none of the three masks, so the rows are a.msg, B.OLD and c.txt.
    ASSERT_EQ(files->count(), 3);
    QTest::mouseClick(select, Qt::LeftButton);  // nothing marked yet: refused
    // visualItemRect gives viewport coordinates, which is why the clicks below go to the viewport
    // and not to the list itself.
    auto at = [&](int row) { return files->visualItemRect(files->item(row)).center(); };
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at(0));
    // Control adds row 2 to the marks; a plain click would replace the mark on row 0.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::ControlModifier, at(2));
    shown = dlg->findChild<QLineEdit*>("selected")->text().toStdString();
    QTest::mouseClick(select, Qt::LeftButton);
  });
  // The two spaces are right: the mode's text ends in one and the name passed in begins with
  // another.
  EXPECT_EQ(title, " File Selection Dialog -  Unix Mail format file(s)");
  // Exactly one box is expected: the first click on select is refused, and the second passes
  // without a warning.
  EXPECT_EQ(shownBoxes(), (std::vector<storetest::Box>{{"Warning!", "No file(s) selected"}}));
  EXPECT_EQ(shown, "a.msg;c.txt");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(d.clip(), top + "/mail/in");
  EXPECT_EQ(m.clip(), "*.msg;*.old;*.txt");
  EXPECT_EQ(ImportFileNames.clip(), "a.msg;c.txt");
  WinSlot slot;
  WindowPos(LayoutGet, 18, &slot);
  EXPECT_GT(slot.W, 0) << "the dialog gives its place back to its slot";
}

TEST_F(SelectDirTest, TheDialogOpensAPickedDirectoryAndCancelClearsEverything) {
  rt::Str<254> d(top + "/mail/in");
  rt::Str<254> m("*.msg");
  std::string afterPick;
  uint8_t result = runSelectDir(DirModeTree, d, m, 0, [&](QDialog* dlg) {
    auto* tree = dlg->findChild<QTreeWidget*>("tree");
    ASSERT_TRUE(tree);
    ASSERT_TRUE(tree->currentItem() && tree->currentItem()->parent());
    // The current item is IN, whose parent is MAIL; child 0 is IN and child 1 is OUT.
    QTreeWidgetItem* out = tree->currentItem()->parent()->child(1);
    ASSERT_TRUE(out);
    tree->setCurrentItem(out);
    QTest::keyClick(tree, Qt::Key_Return);
    // Lets the event loop run, so that work queued by the key press is done before the field is
    // read.
    QTest::qWait(20);
    afterPick = dlg->findChild<QLineEdit*>("directory")->text().toStdString();
    QTest::mouseClick(dlg->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  });
  EXPECT_EQ(afterPick, top + "/mail/out");
  EXPECT_EQ(result, 0);
  // Cancel discards the picked directory and also empties the values the caller passed in, so a
  // caller must not count on its start values afterwards.
  EXPECT_TRUE(d.clip().empty());
  EXPECT_TRUE(m.clip().empty());
  EXPECT_TRUE(ImportFileNames.clip().empty());
}

}  // namespace

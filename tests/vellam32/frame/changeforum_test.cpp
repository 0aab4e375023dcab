// The database selection window driven by keys: the mark keys, Delete that
// makes the database active only when its mark was written, Enter.
#include "vellam32/frame/changeforum.h"

#include <QApplication>
#include <QTabBar>
#include <QTableView>

#include "runtime/ui/listview.h"
#include "vellam32/frame/activedb.h"
#include "vmfil32/store/person_files.h"
#include <filesystem>
#include "tests/vellam32/frame/frame_fixture.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/record_kinds.h"

namespace {

using frametest::FrameTest;
using frametest::pump;

// Ids and directory numbers cross on purpose: Office Mail is id 11 in directory 12, and Alpha
// Forum is id 12 in directory 3. Code that mixes up the two numbers hits the wrong database and
// fails a test.
class ChangeForumTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InitProgram();
    v32::registerProgramWindow("ChangeForum", [] { return new v32::ChangeForumWindow; });
    addDatabase(11, "Office Mail", 12, KindMail);
    addDatabase(12, "Alpha Forum", 3, KindForum);
  }
  void TearDown() override {
    if (auto* w = window()) w->closeWindow();
    pump();
    v32::restoreNormalCursor();
    FrameTest::TearDown();
  }
  static v32::ChangeForumWindow* window() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* win = dynamic_cast<v32::ChangeForumWindow*>(w); win && !win->closing()) return win;
    return nullptr;
  }
  static v32::ChangeForumWindow* open() {
    RunMenuCommand(CmdChangeDatabase);
    pump();
    return window();
  }
  static void press(v32::ChangeForumWindow* w, Qt::Key key, Qt::KeyboardModifiers m = {}) {
    QTest::keyClick(w->listView()->table(), key, m);
    pump();
  }
  // Reads the mark from the record itself, not from the window. The tests see 0 for no mark, 1 for
  // keep and 2 for delete.
  static uint8_t storedMark(uint32_t id) {
    OP_CLOSE(OpOpenShared, FnForums);
    Forums.clear();
    FOR.ID = id;
    EXPECT_EQ(Forums.get(FOR_ForumKey), 0);
    // Copied before the file is closed, as FOR is a buffer shared by all who use the file.
    uint8_t mark = FOR.DUMMY;
    OP_CLOSE(OpCloseCounted, FnForums);
    return mark;
  }
};

TEST_F(ChangeForumTest, ShiftKMarksKeepAndTheWindowStaysOpen) {
  v32::ChangeForumWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), " Database Selection [2]");
  // The list is sorted by name, so Alpha Forum, id 12, is the first and current row although it
  // was added second.
  ASSERT_EQ(w->logic().current()->name, "Alpha Forum");
  press(w, Qt::Key_K, Qt::ShiftModifier);
  EXPECT_EQ(storedMark(12), 1);
  ASSERT_EQ(window(), w);
  // The mark also shows as a text colour in the row. Shift+N takes away both the stored mark and
  // the colour.
  EXPECT_EQ(w->logic().list().selected()->colors[0].normalFg, 0x800000);
  press(w, Qt::Key_N, Qt::ShiftModifier);
  EXPECT_EQ(storedMark(12), 0);
  EXPECT_EQ(w->logic().list().selected()->colors[0].normalFg, rt::ui::kDefaultColor);
  // Neither of these two keys makes a database active, unlike Delete and Enter.
  EXPECT_EQ(Mem.ForumNumber, 0u);
}

TEST_F(ChangeForumTest, DeleteMarksMakesActiveAndCloses) {
  for (auto [key, mods] : {std::pair{Qt::Key_Delete, Qt::KeyboardModifiers{}},
                           std::pair{Qt::Key_D, Qt::KeyboardModifiers{Qt::ShiftModifier}}}) {
    // The first pass leaves 11 here. Without the reset, the check in the second pass would succeed
    // on that old value.
    Mem.ForumNumber = 0;
    v32::ChangeForumWindow* w = open();
    ASSERT_NE(w, nullptr);
    press(w, Qt::Key_Down);
    ASSERT_EQ(w->logic().current()->name, "Office Mail");
    press(w, key, mods);
    EXPECT_EQ(storedMark(11), 2);
    EXPECT_EQ(Mem.ForumNumber, 11u);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(GlobalResponse, 1);
  }
}

TEST_F(ChangeForumTest, DeleteWhoseMarkCannotBeWrittenMakesNothingActive) {
  v32::ChangeForumWindow* w = open();
  ASSERT_NE(w, nullptr);
  // The record is erased behind the open window, which still shows its row. Writing the mark for
  // id 12 therefore has no record to go to.
  OP_CLOSE(OpOpenShared, FnForums);
  Forums.clear();
  FOR.ID = 12;
  ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
  ASSERT_EQ(Forums.erase(), 0);
  OP_CLOSE(OpCloseCounted, FnForums);
  press(w, Qt::Key_Delete);
  EXPECT_EQ(Mem.ForumNumber, 0u);
  // The failed mark stops the whole action: the window stays open, and no database becomes active.
  EXPECT_EQ(window(), w);
}

TEST_F(ChangeForumTest, EnterMakesTheCurrentDatabaseActive) {
  v32::ChangeForumWindow* w = open();
  ASSERT_NE(w, nullptr);
  press(w, Qt::Key_O);  // the locator: "o" finds Office Mail
  ASSERT_EQ(w->logic().current()->name, "Office Mail");
  press(w, Qt::Key_Return);
  EXPECT_EQ(Mem.ForumNumber, 11u);
  EXPECT_EQ(Mem.Description.clip(), "Office Mail");
  EXPECT_EQ(window(), nullptr);
  // Enter selects the database without marking it, so the stored mark is still 0.
  EXPECT_EQ(storedMark(11), 0);
}

TEST_F(ChangeForumTest, ADatabaseMarkedDeleteIsRemovedWithItsDirectoryAndNothingElse) {
  namespace fs = std::filesystem;
  const fs::path data = Mem.FileDir.clip();
  for (const char* dir : {"F12", "F3"}) {  // each directory gets its store
    // Mem.Dirnamn names the directory in which the person file is opened. Opening and closing it
    // once for each name puts files there, so that the removal has something to delete.
    Mem.Dirnamn = dir;
    OP_CLOSE(OpOpenShared, FnPerson);
    OP_CLOSE(OpCloseCounted, FnPerson);
  }
  Mem.Dirnamn = "";
  // An empty directory would make the later check on its removal say much less.
  ASSERT_FALSE(fs::is_empty(data / "F12"));
  v32::ChangeForumWindow* w = open();
  ASSERT_NE(w, nullptr);
  press(w, Qt::Key_Down);
  ASSERT_EQ(w->logic().current()->name, "Office Mail");
  press(w, Qt::Key_Delete);
  ASSERT_EQ(Mem.ForumNumber, 11u);
  ASSERT_EQ(window(), nullptr);
  // Delete has so far just marked the database and made it active. The directory and the record go
  // in this call, which also sets the active number back to 0.
  EXPECT_EQ(CloseDatabaseWindows(CloseForRemoval), 0);
  EXPECT_EQ(Mem.ForumNumber, 0u);
  EXPECT_FALSE(fs::exists(data / "F12"));
  ASSERT_TRUE(fs::exists(data / "F3"));
  EXPECT_FALSE(fs::is_empty(data / "F3"));
  OP_CLOSE(OpOpenShared, FnForums);
  // One of two records is left, and the lookup below shows that it is id 12. A removal that took
  // the directory number 12 for an id would have erased that one.
  EXPECT_EQ(Forums.records(), 1);
  Forums.clear();
  FOR.ID = 12;
  EXPECT_EQ(Forums.get(FOR_ForumKey), 0);
  OP_CLOSE(OpCloseCounted, FnForums);
  EXPECT_TRUE(shownBoxes().empty());
}

TEST_F(ChangeForumTest, RemovalEmptiesOnlyADatabaseDirectory) {
  namespace fs = std::filesystem;
  const fs::path cfg = fs::path(Mem.Net.clip()) / "CFG";
  // One open and close makes the catalogue file whose survival is checked for each name.
  OP_CLOSE(OpOpenShared, FnForums);
  OP_CLOSE(OpCloseCounted, FnForums);
  ASSERT_TRUE(fs::exists(cfg / "vellamor.db"));
  // None of these names is an F followed by digits alone: a different directory, a path that
  // climbs back out of F12, an F without a number, and a wrong letter. The call returns 0 for them
  // too, so the file check is what counts.
  for (const char* name : {"CFG", "F12/..", "F", "X12"}) {
    // Set anew in each pass, because a removal can leave the active number at 0.
    Mem.ForumNumber = 11;
    Mem.Dirnamn = name;
    EXPECT_EQ(CloseDatabaseWindows(CloseForRemoval), 0) << name;
    EXPECT_TRUE(fs::exists(cfg / "vellamor.db")) << name;
  }
  Mem.Dirnamn = "";
  EXPECT_TRUE(shownBoxes().empty());
}

}  // namespace

namespace {

TEST_F(ChangeForumTest, ThePlaceAndColumnWidthsComeFromSlotSevenAndGoBack) {
  WinSlot place{10, 12, 300, 170};
  // Place and widths are stored under slot 7 before the window opens, since it takes them over on
  // opening. The last argument of ListCol is the number of columns, five here.
  WindowPos(LayoutStore, 7, &place);
  std::vector<int> widths{120, 50, 40, 45, 45};
  ListCol(LayoutStore, &widths, 7, 5);
  v32::ChangeForumWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->geometryDu().size(), QSize(300, 170));
  EXPECT_EQ(w->listView()->columnWidthsDu()[0], 120);
  EXPECT_EQ(w->tabs()->tabTextColor(0), QColor(255, 0, 0));  // the configured tab colour
  EXPECT_NE(w->tabs()->tabTextColor(1), QColor(255, 0, 0));
  // The colour marks the current tab, so switching must colour the new tab and also take the
  // colour off the old one.
  w->tabs()->setCurrentIndex(1);
  EXPECT_EQ(w->tabs()->tabTextColor(1), QColor(255, 0, 0));
  EXPECT_NE(w->tabs()->tabTextColor(0), QColor(255, 0, 0));
  w->listView()->setColumnWidthsDu({140});
  w->setGeometryDu(QRect(20, 22, 320, 180));
  // Closing is what writes the new place and widths back to the slot, so the slot is read only
  // after the pump.
  w->closeWindow();
  pump();
  WindowPos(LayoutGet, 7, &place);
  EXPECT_EQ(place.W, 320);
  std::vector<int> stored;
  ListCol(LayoutGet, &stored, 7, 5);
  EXPECT_EQ(stored[0], 140);
}

TEST_F(ChangeForumTest, ThePausedLocatorStartsANewText) {
  int64_t now = 0;
  // The test moves time by hand, so the pauses are exact. The lambda refers to the local now,
  // which is why the clock is taken out at the end.
  vm::setLocatorClock([&] { return now; });
  v32::ChangeForumWindow* w = open();
  ASSERT_NE(w, nullptr);
  press(w, Qt::Key_O);
  ASSERT_EQ(w->logic().current()->name, "Office Mail");
  // "OA" sorts before "Office Mail" and after "Alpha Forum", so the nearest name is still Office
  // Mail. Had the "A" started a new text, Alpha Forum would be current.
  now += 100;  // within the default delay of 1.5 seconds: "OA", still Office Mail
  press(w, Qt::Key_A);
  EXPECT_EQ(w->logic().current()->name, "Office Mail");
  // This step is longer than the 1.5 second delay while the step of 100 is not, so a unit cannot
  // be a millisecond. Hundredths fit, giving 1 and 10 seconds.
  now += 1000;  // after a pause: "A" alone
  press(w, Qt::Key_A);
  EXPECT_EQ(w->logic().current()->name, "Alpha Forum");
  vm::setLocatorClock({});
}

}  // namespace

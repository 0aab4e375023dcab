// The database selection logic: the rows in both orders, the marks and their
// colours, the import switch, the rename offer, the locator and making a
// database active.
#include "vellam32/frame/dbselection.h"

#include "tests/vellam32/frame/frame_fixture.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/record_kinds.h"

namespace {

using frametest::FrameTest;

// Mark 1 shows in this colour and mark 2 in kDelete, while mark 0 falls back to
// rt::ui::kDefaultColor.
constexpr int32_t kKeep = 0x800000;  // the configured defaults
constexpr int32_t kDelete = 255;

// Sets up three databases whose name order and directory order differ, so a test can tell which
// order the list is using. By name the directories run 3, 12, 7; by directory they run 3, 7, 12.
class DbSelection : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InitProgram();
    addDatabase(11, "Office Mail", 12, KindMail);
    addDatabase(12, "Alpha Forum", 3, KindForum);
    // The name carries the database's own directory number, 7, which is the condition for the
    // rename offer.
    addDatabase(13, "Unknown:F7", 7, KindNewsgroup);
  }
  // Reads the cells as the list shows them, top to bottom. std::get throws if a cell of the column
  // holds something other than a string, so this suits text columns only.
  static std::vector<std::string> column(v32::DatabaseSelection& s, int c) {
    std::vector<std::string> out;
    for (int i = 0; i < s.list().rows(); ++i)
      out.push_back(std::get<std::string>(s.list().row(i).cells[static_cast<size_t>(c)]));
    return out;
  }
  // Selects by name because a row's position changes with the order. FAIL() leaves only this
  // helper: the calling test is marked failed but carries on with whatever row was selected
  // before.
  static void selectName(v32::DatabaseSelection& s, const std::string& name) {
    for (int i = 0; i < s.list().rows(); ++i)
      if (std::get<std::string>(s.list().row(i).cells[0]) == name) {
        s.list().select(i);
        return;
      }
    FAIL() << name;
  }
  // Reads the database's record from the Forums file, so a test can compare what was written with
  // what the list shows. The lookup goes through the shared record buffer FOR and overwrites it,
  // which is why the result is copied out before the file is closed.
  static ForumsRecord stored(uint32_t id) {
    OP_CLOSE(OpOpenShared, FnForums);
    Forums.clear();
    FOR.ID = id;
    EXPECT_EQ(Forums.get(FOR_ForumKey), 0);
    ForumsRecord r = FOR;
    OP_CLOSE(OpCloseCounted, FnForums);
    return r;
  }
};

TEST_F(DbSelection, RowsInNameAndDirectoryOrder) {
  v32::DatabaseSelection s;
  EXPECT_EQ(s.title(), " Database Selection [3]");
  EXPECT_EQ(column(s, 0), (std::vector<std::string>{"Alpha Forum", "Office Mail", "Unknown:F7"}));
  EXPECT_EQ(column(s, 1), (std::vector<std::string>{"Forum", "Mail", "Newsgroup"}));
  s.setOrder(v32::DatabaseOrder::ByDirectory);
  // Directories sort as numbers: compared as text, "F12" would come before "F3".
  EXPECT_EQ(column(s, 2), (std::vector<std::string>{"F3", "F7", "F12"}));
  EXPECT_EQ(column(s, 4), (std::vector<std::string>{"Yes", "Yes", "Yes"}));
  EXPECT_EQ(column(s, 5), (std::vector<std::string>{"Yes", "Yes", "Yes"}));
}

// Each case sets one mark and then another, so the second has to replace the first. {1, 0} returns
// a marked row to the default colour, and {2, 2} shows that repeating a mark keeps it instead of
// toggling it off.
TEST_F(DbSelection, AMarkIsWrittenAndTheRowTakesItsColours) {
  struct Case {
    uint8_t first, second;
    int32_t fg;
  } cases[] = {
      {2, 1, kKeep}, {0, 2, kDelete}, {1, 0, rt::ui::kDefaultColor}, {2, 2, kDelete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.second));
    v32::DatabaseSelection s;
    selectName(s, "Office Mail");
    ASSERT_TRUE(s.mark(c.first));
    ASSERT_TRUE(s.mark(c.second));
    EXPECT_EQ(int(stored(11).DUMMY), int(c.second));
    EXPECT_EQ(int(s.current()->mark), int(c.second));
    const rt::ui::ListRow& row = *s.list().selected();
    // Checked before the loop, which would pass without testing anything if the row had no
    // colours.
    ASSERT_EQ(row.colors.size(), 6u);
    for (const rt::ui::CellColors& colors : row.colors) {
      EXPECT_EQ(colors.normalFg, c.fg);
      // On the selected row the mark's colour moves to the background, so the mark still shows
      // under the selection bar.
      EXPECT_EQ(colors.selectedBg, c.fg);
      EXPECT_EQ(colors.normalBg, rt::ui::kDefaultColor);
      EXPECT_EQ(colors.selectedFg, rt::ui::kDefaultColor);
    }
    s.refresh();  // the colours come from the stored mark too
    selectName(s, "Office Mail");
    EXPECT_EQ(s.list().selected()->colors[3].normalFg, c.fg);
  }
}

// The list is filled before the record is erased, so the row is still there to be marked while its
// record is gone. The failed write must leave both the row's mark and its colour untouched.
TEST_F(DbSelection, AMarkThatCannotBeWrittenLeavesTheRow) {
  v32::DatabaseSelection s;
  selectName(s, "Office Mail");
  Forums.clear();
  FOR.ID = 11;
  ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
  ASSERT_EQ(Forums.erase(), 0);  // gone since the list was filled
  EXPECT_FALSE(s.mark(2));
  EXPECT_EQ(int(s.current()->mark), 0);
  EXPECT_EQ(s.list().selected()->colors[0].normalFg, rt::ui::kDefaultColor);
  EXPECT_EQ(s.response(), 2);
}

// The number in an "Unknown:F" name must equal the row's own directory. Directory 7 holds
// "Unknown:F7" and gets the offer; directory 5 holds "Unknown:F12" and does not, nor does
// directory 12, whose own name is "Office Mail".
TEST_F(DbSelection, TheRenameItemIsOfferedOnlyForTheRebuildsNameOfItsOwnDirectory) {
  addDatabase(14, "Unknown:F12", 5, KindMail);  // another directory's rebuild name
  v32::DatabaseSelection s;
  struct Case {
    uint32_t dir;
    bool offered;
  } cases[] = {{7, true}, {5, false}, {12, false}, {3, false}};
  s.setOrder(v32::DatabaseOrder::ByDirectory);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    s.locate(std::to_string(c.dir));
    // Makes sure the locator reached the intended row, as otherwise the offer would be checked on
    // another database.
    ASSERT_EQ(s.current()->dirNumber, c.dir);
    EXPECT_EQ(s.renameOffered(), c.offered);
  }
}

TEST_F(DbSelection, TheLocatorFindsDirectoriesWithOrWithoutTheLetter) {
  v32::DatabaseSelection s;
  s.setOrder(v32::DatabaseOrder::ByDirectory);
  // No database has directory 10, so the locator goes on to the next higher one: among 3, 7 and 12
  // that is 12.
  for (const char* typed : {"f12", "F12", "12", "10"}) {
    s.locate(typed);
    EXPECT_EQ(s.current()->dirNumber, 12u) << typed;
  }
  s.setOrder(v32::DatabaseOrder::ByName);
  // In name order the locator matches the start of the name and ignores case.
  s.locate("off");
  EXPECT_EQ(s.current()->name, "Office Mail");
}

// setImport() returns true only when it changed the stored value, so asking for the current state
// gives false in both directions.
TEST_F(DbSelection, TheImportSwitchWritesOnlyAChange) {
  v32::DatabaseSelection s;
  selectName(s, "Alpha Forum");
  EXPECT_FALSE(s.setImport(true));  // already allowed
  ASSERT_TRUE(s.setImport(false));
  // The stored flag is the reverse of the switch: import allowed is NOIMPORT 0 and "Yes" in column
  // 5, import refused is 1 and "No".
  EXPECT_EQ(int(stored(12).NOIMPORT), 1);
  selectName(s, "Alpha Forum");
  EXPECT_EQ(std::get<std::string>(s.list().selected()->cells[5]), "No");
  EXPECT_FALSE(s.setImport(false));
  ASSERT_TRUE(s.setImport(true));
  EXPECT_EQ(int(stored(12).NOIMPORT), 0);
}

TEST_F(DbSelection, MakingADatabaseActiveSetsTheGlobals) {
  v32::DatabaseSelection s;
  selectName(s, "Office Mail");
  ASSERT_TRUE(s.makeActive());
  EXPECT_EQ(Mem.ForumNumber, 11u);
  EXPECT_EQ(Mem.Description.clip(), "Office Mail");
  // The directory name is the letter F followed by the directory number, 12 here.
  EXPECT_EQ(Mem.Dirnamn.clip(), "F12");
  EXPECT_EQ(int(Mem.ForumType), int(KindMail));
  EXPECT_EQ(s.response(), 1);
}

}  // namespace

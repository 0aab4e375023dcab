/*
 * Checks how the import turns lists such as "*.MSG;*.OLD" into items, paths, stored rows and file
 * sizes. The first three tests run tables through the plain functions splitList, joinList and
 * sourcePath. The FileLists tests work on shared buffers instead: a list is put into ImportMasks
 * or ImportFileNames, SaveFileList writes it as rows under an ID, and LoadFileList rebuilds the
 * text from them. The last test looks up the sizes of the names in ImportFileNames.
 */
#include "vmfil32/import/filelists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vmfil32/import/import_fixture.h"
#include "vmfil32/store/task_files.h"

namespace {

using Items = std::vector<std::string>;

// Empty items between separators count, so ";;" gives three, but a text of only "*", ";" or blanks
// gives no items at all.
TEST(ImportLists, SplitGivesTheItemsLastFirst) {
  struct Case {
    std::string text;
    Items items;
  } cases[] = {
      {"*.MSG;*.OLD", {"*.OLD", "*.MSG"}},
      {"*.THD;*.MSG;*.PLX   ", {"*.PLX", "*.MSG", "*.THD"}},  // trailing blanks are fill
      {"a;;b", {"b", "", "a"}},
      {" a; b", {" b", " a"}},  // leading blanks belong to the item
      {";;", {"", "", ""}},
      {"ab", {"ab"}},
      {"*", {}},
      {";", {}},
      {"", {}},
      {"     ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(vm::import::splitList(c.text), c.items);
  }
}

TEST(ImportLists, JoinAppendsWholeItemsOnly) {
  struct Case {
    std::string before;
    Items items;
    // The limit covers the text already there and the separators: 3+1+4+1+3 is 12, so one
    // character less drops "hij", and "x;abc" needs 5 and fails at 4.
    std::size_t capacity;
    std::string after;
    std::size_t appended;
  } cases[] = {
      {"", {"abc", "defg", "hij"}, 12, "abc;defg;hij", 3},
      {"", {"abc", "defg", "hij"}, 11, "abc;defg", 2},  // never "abc;defg;hi"
      {"", {"abc", "defg", "h"}, 10, "abc;defg;h", 3},
      {"x", {"abc"}, 4, "x", 0},
      {"", {"toolong"}, 6, "", 0},
      {"", {"a", "toolong", "b"}, 6, "a", 1},  // and nothing after a name that did not fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    std::string text = c.before;
    EXPECT_EQ(vm::import::joinList(text, c.items, c.capacity), c.appended);
    EXPECT_EQ(text, c.after);
  }
}

TEST(ImportLists, SourcePathsNeverLeaveTheirDirectory) {
  struct Case {
    // An empty path means refused. The directory must be absolute once its backslashes are turned
    // and trailing blanks cut; the item must be a single name, though it may hold wildcards.
    std::string dir, item, path;
  } cases[] = {
      {"/data/mail", "IN.MBX", "/data/mail/IN.MBX"},
      {"/data/mail/", "IN.MBX", "/data/mail/IN.MBX"},
      {"\\data\\mail  ", "IN.MBX", "/data/mail/IN.MBX"},
      {"/", "IN.MBX", "/IN.MBX"},
      {"/data", "*.MBX", "/data/*.MBX"},
      {"/data", "../IN.MBX", ""},
      {"/data", "sub/IN.MBX", ""},
      {"/data", "sub\\IN.MBX", ""},
      {"/data", "..", ""},
      {"/data", ".", ""},
      {"/data", "", ""},
      {"data", "IN.MBX", ""},  // no path that depends on the current directory
      {"C:", "IN.MBX", ""},
      {"", "IN.MBX", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir + " + " + c.item);
    EXPECT_EQ(vm::import::sourcePath(c.dir, c.item), c.path);
  }
}

class FileLists : public importtest::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    // Keeps the list file open for the whole test, since storedRows reads it directly. Save and
    // load must therefore leave the open count at 1.
    OP_CLOSE(OpOpenShared, FnFileList);
  }
  // Clearing the record leaves FILESPEC blank, so the keyed read starts before every name of this
  // ID. It ends at the first row of another ID or at any error.
  std::vector<std::string> storedRows(uint32_t id) {
    std::vector<std::string> rows;
    FileList.clear();
    FLI.ID = id;
    FileList.setFrom(FLI_IDKEY);
    while (FileList.next() == 0 && FLI.ID == id) rows.push_back(FLI.FILESPEC.clip());
    return rows;
  }
};

TEST_F(FileLists, SavedListsComeBackInKeyOrder) {
  struct Case {
    // 2 works on ImportFileNames, 0 and 1 on ImportMasks.
    uint8_t which;
    std::string saved;
    std::size_t rows;
    uint8_t loadResult;
    std::string loaded;
  } cases[] = {
      {1, "*.MSG;*.OLD", 2, 1, "*.MSG;*.OLD"},
      {0, "*.THD;*.MSG;*.PLX", 3, 1, "*.MSG;*.PLX;*.THD"},
      {2, "b.mbx;A.MBX;c.mbx", 3, 1, "A.MBX;b.mbx;c.mbx"},
      {0, "*", 0, 0, ""},
      {1, "a;;b", 3, 1, "a;b"},  // the empty row sorts first and is dropped
      {2, "x;x", 2, 1, "x;x"},   // a duplicate key is no failure
  };
  uint32_t id = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    // Raised before use, so the first case has 501 and the "*.THD;*.MSG;*.PLX" case has 502, which
    // is read again after the loop.
    ++id;
    if (c.which == 2) {
      ImportFileNames = c.saved;
    } else {
      ImportMasks = c.saved;
    }
    ASSERT_EQ(SaveFileList(c.which, id), 1);
    EXPECT_EQ(storedRows(id).size(), c.rows);
    // Both buffers get a marker, so the load has to replace the one it serves, even with a blank
    // for "*", and must leave the other alone.
    ImportMasks = "stale";
    ImportFileNames = "stale";
    EXPECT_EQ(LoadFileList(c.which, id), c.loadResult);
    std::string files = ImportFileNames.clip(), masks = ImportMasks.clip();
    EXPECT_EQ(c.which == 2 ? files : masks, c.loaded);
    EXPECT_EQ(c.which == 2 ? masks : files, "stale");
  }
  EXPECT_TRUE(boxes.shown.empty());
  // Each procedure keeps its own rows; a procedure without rows loads nothing.
  EXPECT_EQ(storedRows(502), (std::vector<std::string>{"*.MSG", "*.PLX", "*.THD"}));
  EXPECT_EQ(LoadFileList(0, 999), 0);
  // The last case left "stale" here, so a blank shows that a load without rows still clears its
  // buffer.
  EXPECT_EQ(ImportMasks.clip(), "");
  EXPECT_EQ(vm::fileOpenCount(FnFileList), 1);  // the load's open and close are counted
}

TEST_F(FileLists, ANameLongerThanARowIsRefusedAndNothingIsStored) {
  std::string longName(101, 'n');
  // The first name alone could be stored; it must not be left behind when the other is refused.
  ImportFileNames = "short.mbx;" + longName;
  EXPECT_EQ(SaveFileList(2, 7), 0);
  EXPECT_TRUE(storedRows(7).empty());
  EXPECT_EQ(lastBox(),
            storetest::Box("Import File List Error!", "The name " + longName +
                                                          " is longer than 100 characters.\r\n"
                                                          "Import file list can not be saved!"));
  // Exactly 100 characters is the longest name that fits a row.
  ImportFileNames = std::string(100, 'n');
  EXPECT_EQ(SaveFileList(2, 8), 1);
  EXPECT_EQ(storedRows(8), std::vector<std::string>{std::string(100, 'n')});
}

TEST_F(FileLists, ALoadedListHoldsWholeNamesOnly) {
  // Nine names of 30 characters: eight fit the 254 characters of the masks.
  std::vector<std::string> names;
  std::string all;
  // The names begin with rising letters, so key order equals list order and the reloaded text can
  // be compared with the original.
  for (char c = 'a'; c < 'a' + 9; ++c) {
    names.push_back(std::string(26, c) + ".MBX");
    all += (all.empty() ? "" : ";") + names.back();
  }
  ImportFileNames = all;
  ASSERT_EQ(SaveFileList(2, 9), 1);
  // The rows do not record which buffer they came from, so a list saved from the names can be
  // loaded as masks. Eight names take 8*30+7 = 247 characters; the ninth would need 278.
  EXPECT_EQ(LoadFileList(0, 9), 1);
  std::vector<std::string> first8(names.begin(), names.begin() + 8);
  std::string expected;
  vm::import::joinList(expected, first8, 254);
  EXPECT_EQ(ImportMasks.clip(), expected);
  EXPECT_EQ(LoadFileList(2, 9), 1);
  EXPECT_EQ(ImportFileNames.clip(), all);
}

TEST_F(FileLists, FileSizesAreLookedUpInTheDirectoryLastNameFirst) {
  std::string src = dir("src");
  file("src/A.MBX", 3);
  file("src/b.mbx", 5);  // names are matched without regard to case
  file("secret", 11);    // outside the directory
  file("src/sub/c.mbx", 13);
  // Only A.MBX, B.MBX and the wildcard may find anything. The files of 11 and 13 bytes would show
  // up in the total if an item could leave the directory.
  ImportFileNames = "A.MBX;B.MBX;MISSING.MBX;../secret;sub/c.mbx;*.MBX";
  struct Case {
    std::string dir;
    uint32_t total;
  } cases[] = {{src, 3 + 5 + 8}, {src + "/", 16}, {root + "/SRC", 16}, {"src", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    // The old row must be gone afterwards, which the count of six checks.
    std::vector<vm::import::FileSizeRow> list{{"old", 1}};
    EXPECT_EQ(FileSizeList(c.dir, list), c.total);
    ASSERT_EQ(list.size(), 6u);
    std::vector<std::string> names;
    for (const auto& row : list) names.push_back(row.NAME);
    EXPECT_EQ(names, (Items{"*.MBX", "sub/c.mbx", "../secret", "MISSING.MBX", "B.MBX", "A.MBX"}));
    if (c.total) {
      EXPECT_EQ(list[0].SIZE, 8u);  // a wildcard item sums every file it matches
      EXPECT_EQ(list[1].SIZE, 0u);
      EXPECT_EQ(list[2].SIZE, 0u);
      EXPECT_EQ(list[3].SIZE, 0u);
      EXPECT_EQ(list[4].SIZE, 5u);
      EXPECT_EQ(list[5].SIZE, 3u);
    }
  }
}

}  // namespace

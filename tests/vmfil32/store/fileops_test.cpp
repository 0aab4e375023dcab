/*
 * Checks the path test, the file actions and the size query against real directories under root,
 * comparing return values, what is left on disk and the message boxes the fixture records. Plain
 * files and record files are both covered, since the same calls must handle names that are entries
 * on disk and names that are tables inside a store. Each test builds its own files first, and
 * record files are closed again before a step that expects to remove them.
 */
#include "vmfil32/store/fileops.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/records/recordfile.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/person_files.h"

namespace {

using storetest::Box;
using storetest::haltOf;
namespace fs = std::filesystem;

class FileOps : public storetest::StoreTest {
 protected:
  // The parent directories come first because an output stream creates none. The content has no
  // line ends, so the size on disk is exactly the count given.
  void write(const std::string& path, std::size_t bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << std::string(bytes, 'x');
  }
  // Person (file 5) of the database directory with n records.
  void persons(int n) {
    // Opening creates the file when it is missing, so this also works after a test has removed it.
    // The counted close below balances this open; left open, the file could not be removed.
    OP_CLOSE(OpOpenShared, FnPerson);
    for (int i = 1; i <= n; ++i) {
      Person.clear();
      PER.PERSONID = uint32_t(i);
      PER.PERSONSTRING = "P" + std::to_string(i);
      ASSERT_EQ(Person.add(), 0);
    }
    OP_CLOSE(OpCloseCounted, FnPerson);
  }
};

// The result tells whether the directory was there before the call, so it is 0 even when mode 3
// has just created it. A box needs a missing drive path, mode 1 or 3, quiet 0 and an idle task.
TEST_F(FileOps, ExistPathTestsAndCreatesDirectoriesWithItsBoxes) {
  struct Case {
    uint8_t mode, quiet, task;
    std::string path;
    uint8_t result;
    bool box, existsAfter;
  } cases[] = {
      {1, 0, TaskIdle, "relative/dir", 0, false, false},  // not a drive path: no message
      {1, 0, TaskIdle, root + "/missing", 0, true, false},
      {1, 1, TaskIdle, root + "/missing", 0, false, false},
      {1, 0, TaskRunning, root + "/missing", 0, false, false},
      {3, 0, TaskIdle, root + "/made", 0, true, true},  // created, and still 0
      {3, 0, TaskIdle, root + "/made", 1, false, true},
      {1, 0, TaskIdle, root + "\\data\\f1", 1, false, true},  // "\" and other case
      {3, 1, TaskEnding, root + "/quiet", 0, false, true},
      {2, 0, TaskIdle, root + "/missing", 0, false, false},  // a mode it does not hold
  };
  // The order of the cases matters: the first one for "/made" creates the directory that the next
  // one finds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " mode " + std::to_string(c.mode));
    Mem.DoTask = c.task;
    boxes.shown.clear();
    boxes.beeps = 0;
    EXPECT_EQ(ExistPath(c.mode, 0, c.quiet, c.path, "Please check."), c.result);
    if (c.box) {
      EXPECT_EQ(lastBox(), Box(" Path Not Found",
                               "The specified path " + c.path + " does not exist.\r\nPlease check."));
      EXPECT_EQ(boxes.beeps, 1);
    } else {
      EXPECT_TRUE(boxes.shown.empty());
      EXPECT_EQ(boxes.beeps, 0);
    }
    // The path may hold backslashes or other case, so it is turned into the name on disk before
    // the check.
    EXPECT_EQ(fs::is_directory(vm::resolveCase(vm::nativePath(c.path))), c.existsAfter);
  }

  // One level only: a directory whose parent is missing cannot be created.
  Mem.DoTask = TaskRunning;
  // A failed creation shows its box and halts even with quiet set and a task running, unlike the
  // missing-path notice.
  boxes.shown.clear();
  std::string deep = root + "/no/such/dir";
  EXPECT_EQ(haltOf([&] { ExistPath(3, 0, 1, deep, ""); }), "Probable access rights violation");
  EXPECT_EQ(lastBox(), Box(" Directory Creation Error", "The specified directory " + deep +
                                                            " could not be created.\r\n"
                                                            "Vellamor will be halted."));
}

TEST_F(FileOps, RemoveFileRemovesFilesAndRecordFilesButNothingOpen) {
  // A file that is already absent counts as removed, for a plain name and a record file alike.
  EXPECT_EQ(DOSFunc(RemoveFile, 0, root + "/nothing.txt", ""), 1);
  EXPECT_EQ(DOSFunc(RemoveFile, 0, root + "/data/F1/IDX005.TPS", ""), 1);
  EXPECT_TRUE(boxes.shown.empty());

  write(root + "/TEMP/Export.Txt", 5);
  EXPECT_EQ(DOSFunc(FileExists, 0, root + "/temp/export.txt", ""), 1);
  EXPECT_EQ(DOSFunc(RemoveFile, 0, root + "/temp/EXPORT.TXT", ""), 1);
  EXPECT_FALSE(fs::exists(root + "/TEMP/Export.Txt"));

  persons(2);
  std::string person = root + "/data/F1/IDX005.TPS";
  EXPECT_EQ(DOSFunc(FileExists, 0, person, ""), 1);
  OP_CLOSE(OpOpenShared, FnPerson);
  // While the table is open, neither it nor the store file that holds it can be removed.
  for (const std::string& name : {person, root + "/data/F1/vellamor.db"}) {
    boxes.shown.clear();
    EXPECT_EQ(DOSFunc(RemoveFile, 0, name, ""), 0) << name;
    EXPECT_EQ(lastBox(), Box("File Deletion Error!", "The file " + name + " is open and cannot be removed"));
  }
  EXPECT_EQ(rt::tableRecords(person), 2);
  // A running task silences the box, but the refusal still returns 0.
  Mem.DoTask = TaskRunning;
  boxes.shown.clear();
  EXPECT_EQ(DOSFunc(RemoveFile, 0, person, ""), 0);
  EXPECT_TRUE(boxes.shown.empty());

  OP_CLOSE(OpCloseCounted, FnPerson);
  EXPECT_EQ(DOSFunc(RemoveFile, 0, person, ""), 1);
  EXPECT_EQ(DOSFunc(FileExists, 0, person, ""), 0);
  EXPECT_EQ(DOSFunc(9, 0, person, ""), 0);
}

TEST_F(FileOps, PatternsMatchFilesAndRecordFilesWithoutRegardToCase) {
  // The text files give 10 + 20000 = 20010; the directory sub.txt matches the same pattern and
  // adds nothing.
  write(root + "/TEMP/a.txt", 10);
  write(root + "/TEMP/B.TXT", 20000);
  write(root + "/TEMP/c.dat", 7);
  write(root + "/TEMP/noext", 3);
  fs::create_directories(root + "/TEMP/sub.txt");
  persons(3);
  struct Case {
    std::string pattern;
    int64_t size;
    uint8_t exists;
  } cases[] = {
      {root + "/TEMP/*.txt", 20010, 1},
      {root + "/temp/*.TXT", 20010, 1},
      {root + "/TEMP/?.dat", 7, 1},
      {root + "/TEMP/*.", 3, 1},  // names without an extension
      {root + "/TEMP/b.txt", 20000, 1},
      {root + "/TEMP/*.zip", 0, 0},
      {root + "/TEMP/sub.txt", 0, 1},  // a directory: an entry, but no size
      {root + "/data/F1/IDX005.TPS", 3 * 227, 1},
      {root + "/data/F1/*.TPS", 3 * 227, 1},
      {root + "/data/F1/*.db", 0, 0},  // the store itself is the record layer's
  };
  // A size of 0 does not mean that nothing matched, so both calls are checked for each pattern.
  for (const Case& c : cases) {
    EXPECT_EQ(GetFSize(c.pattern), c.size) << c.pattern;
    EXPECT_EQ(DOSFunc(FileExists, 0, c.pattern, ""), c.exists) << c.pattern;
  }
  // Sizes are summed beyond 32 bits.
  std::string big = root + "/big/huge.bin";
  // Extending an empty file avoids building 4 GiB of text in memory. A sum cut to 32 bits would
  // come out as 5.
  write(big, 0);
  fs::resize_file(big, (int64_t(1) << 32) + 5);
  EXPECT_EQ(GetFSize(root + "/big/*.*"), (int64_t(1) << 32) + 5);
}

TEST_F(FileOps, RemoveFilesRemovesEveryMatchOrSaysWhichDirectoryKeptSome) {
  write(root + "/data/F1/notes.txt", 4);
  persons(1);
  // Opening and closing is enough to create an empty IDX001.TPS, a second match for the pattern.
  OP_CLOSE(OpOpenShared, FnCodes);  // Codes
  OP_CLOSE(OpCloseCounted, FnCodes);
  std::string dir = root + "/data/F1";
  EXPECT_EQ(DOSFunc(RemoveFiles, 0, "*.TPS", dir), 1);
  EXPECT_FALSE(rt::tableExists(dir + "/IDX005.TPS"));
  EXPECT_FALSE(rt::tableExists(dir + "/IDX001.TPS"));
  EXPECT_TRUE(fs::exists(dir + "/notes.txt"));
  EXPECT_EQ(DOSFunc(RemoveFiles, 0, "*.zip", dir), 1);  // nothing matched
  EXPECT_TRUE(boxes.shown.empty());

  persons(1);
  OP_CLOSE(OpOpenShared, FnPerson);
  // The open file gets its own box first, then one box sums up for the directory; the remaining
  // matches are still removed.
  EXPECT_EQ(DOSFunc(RemoveFiles, 0, "*.*", dir), 0);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "The file " + dir + "/IDX005.TPS is open and cannot be removed");
  EXPECT_EQ(lastBox(), Box("File Deletion Error!",
                           "One or more files have not been \r\nremoved in subdirectory " + dir));
  EXPECT_FALSE(fs::exists(dir + "/notes.txt"));  // the others went
  OP_CLOSE(OpCloseCounted, FnPerson);

  // Never a whole top directory, nor an empty or relative directory name.
  write(root + "/data/keep.txt", 1);
  write(root + "/CFG/keep.txt", 1);
  // The spellings include other case and a trailing slash, so a plain text comparison with the
  // configured directories would not be enough to refuse them.
  for (const std::string& top : {root + "/data", root + "/DATA/", root + "/words", root,
                                 root + "/CFG", std::string(), std::string("data/F1")}) {
    boxes.shown.clear();
    EXPECT_EQ(DOSFunc(RemoveFiles, 0, "*.*", top), 0) << top;
    EXPECT_EQ(lastBox(), Box("File Deletion Error!",
                             "One or more files have not been \r\nremoved in subdirectory " + top));
  }
  EXPECT_TRUE(fs::exists(root + "/data/keep.txt"));
  EXPECT_TRUE(fs::exists(root + "/CFG/keep.txt"));
}

}  // namespace

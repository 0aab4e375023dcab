/*
 * Checks how the import finds its files: matching names against masks, expanding a directory tree
 * with the total size of its matching files, listing the matching names of one directory, and
 * building the directory nodes and file rows of a DirWalk. ExpandDirTree() and ExpandFileList()
 * take their directory from the global ImportDirectory, so a test sets it before the call. The
 * tree walk reads its masks from ImportMasks, whereas the file list gets them as an argument and
 * leaves its result in ImportFileNames. What does not fit is left out and reported in a box.
 */
#include "vmfil32/import/dirwalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/vmfil32/import/import_fixture.h"
#include "vmfil32/import/filelists.h"

namespace {

using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// "*.*" also takes names without a dot. "*." takes names without an extension, whether or not they
// end in a dot: README and README. match, but a.b. does not, for its earlier dot.
TEST(MaskMatching, MasksMatchWithoutRegardToCase) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.MBX", "in.mbx", true},      {"*.mbx", "IN.MBX", true},
      {"*.MBX", "in.mbx.bak", false}, {"*.M*", "In.Mbx", true},
      {"*.*", "README", true},        {"*.*", ".hidden", true},
      {"*.", "README", true},         {"*.", "README.", true},
      {"*.", "README.TXT", false},    {"*.", "a.b.", false},
      {"R*.", "readme", true},        {"R*.", "notes", false},
      {"?.TXT", "a.txt", true},       {"?.TXT", "ab.txt", false},
      {"RECV.DBF", "recv.dbf", true}, {"RECV.DBF", "hrecv.dbf", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " " + c.name);
    EXPECT_EQ(vm::import::maskMatches(c.mask, c.name), c.match);
  }
}

class DirWalking : public importtest::ImportTest {
 protected:
  // tree/            In.mbx 10, notes.TXT 20, other.dat 5
  //   alpha/         A.Mbx 50
  //   Sub/           b.MBX 30, loop -> tree
  //     deep/        c.txt 40
  void SetUp() override {
    ImportTest::SetUp();
    top = dir("Tree");
    file("Tree/In.mbx", 10);
    file("Tree/notes.TXT", 20);
    file("Tree/other.dat", 5);
    file("Tree/alpha/A.Mbx", 50);
    file("Tree/Sub/b.MBX", 30);
    file("Tree/Sub/deep/c.txt", 40);
    // A link back to the top: a walk that followed it would not come to an end. The expected lists
    // show that ExpandDirTree() leaves it out.
    fs::create_directory_symlink(top, top + "/Sub/loop");
  }
  // Also checks that the walk has marked each row as expanded, so no directory is left waiting.
  Names paths(const std::vector<vm::import::DirRow>& list) {
    Names out;
    for (const auto& row : list) {
      EXPECT_EQ(row.EXPANDED, 1) << row.DIRNAME.clip();
      out.push_back(row.DIRNAME.clip());
    }
    return out;
  }
  std::string top;
};

TEST_F(DirWalking, ATreeIsWalkedBreadthFirstOnceAndTotalledOverEveryMask) {
  struct Case {
    std::string masks;
    uint32_t total;
  } cases[] = {
      {"*.MBX;*.TXT", 10 + 20 + 50 + 30 + 40},
      {"*.mbx", 10 + 50 + 30},
      {"*.MBX;*.M*", 2 * (10 + 50 + 30)},  // a file matching two masks counts twice
      {"*.*", 155},
      {"*", 0},  // a mask list of one character totals nothing
      {"../*.MBX", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.masks);
    ImportDirectory = root + "/TREE";  // the top keeps the case it was given in
    ImportMasks = c.masks;
    // Three stale rows and a total of 1 go in, to show that the call replaces both and does not
    // add to them.
    std::vector<vm::import::DirRow> list(3);
    uint32_t total = 1;
    ExpandDirTree(list, total);
    // Both children of the top come before deep, which lies a level lower. alpha stands before
    // Sub, so the order disregards case; by character codes the capital S would come first.
    EXPECT_EQ(paths(list), (Names{root + "/TREE", root + "/TREE/alpha", root + "/TREE/Sub",
                                  root + "/TREE/Sub/deep"}));
    EXPECT_EQ(total, c.total);
  }
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DirWalking, ATopWithoutSubdirectoriesIsTheWholeList) {
  ImportDirectory = root + "/Tree/Sub/deep";
  ImportMasks = "*.TXT";
  std::vector<vm::import::DirRow> list;
  uint32_t total = 0;
  ExpandDirTree(list, total);
  EXPECT_EQ(paths(list), Names{root + "/Tree/Sub/deep"});
  EXPECT_EQ(total, 40u);
  // A top that is no absolute path is listed and walked no further.
  ImportDirectory = "Tree";
  ExpandDirTree(list, total);
  EXPECT_EQ(paths(list), Names{"Tree"});
  EXPECT_EQ(total, 0u);
}

TEST_F(DirWalking, DirectoriesWhosePathsDoNotFitARowAreLeftOutAndCounted) {
  // The two names and their slashes add 242 characters to the top's path. Under a top longer than
  // 12 characters the inner directory exceeds 254, while the outer one still fits and is listed.
  // The 1000 bytes of x.mbx then stay out of the total.
  std::string deep = "Tree/" + std::string(120, 'd') + "/" + std::string(120, 'e');
  dir(deep);
  file(deep + "/x.mbx", 1000);
  ImportDirectory = top;
  ImportMasks = "*.MBX";
  std::vector<vm::import::DirRow> list;
  uint32_t total = 0;
  ExpandDirTree(list, total);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[1].DIRNAME.clip(), top + "/alpha");
  EXPECT_EQ(list[2].DIRNAME.clip(), top + "/" + std::string(120, 'd'));
  EXPECT_EQ(total, 10u + 50 + 30);
  EXPECT_EQ(lastBox(),
            storetest::Box("Import File List", "1 directories of " + top +
                                                   " are left out of this import:\r\n"
                                                   "their paths are longer than 254 characters."));
}

TEST_F(DirWalking, ADirectoryAndMasksExpandIntoTheMatchingNamesInNameOrder) {
  file("Tree/README", 1);
  file("Tree/NOTES.", 1);
  file("Tree/README.TXT", 1);
  file("secret.mbx", 1);
  struct Case {
    std::string masks;
    uint8_t result;
    std::string names;
  } cases[] = {
      {"*.MBX;*.TXT", 1, "In.mbx;notes.TXT;README.TXT"},
      {"*.TXT;*.MBX", 1, "In.mbx;notes.TXT;README.TXT"},
      {"*.MBX;*.M*", 1, "In.mbx;In.mbx"},
      {"*.", 1, "NOTES.;README"},
      {"*.ZIP", 0, ""},
      {"../*.MBX", 0, ""},
      {"*", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.masks);
    ImportDirectory = root + "/tree";
    // Old content, so that the cases without a match prove the list is emptied and not left as it
    // was.
    ImportFileNames = "from an earlier directory";
    EXPECT_EQ(ExpandFileList(c.masks), c.result);
    EXPECT_EQ(ImportFileNames.clip(), c.names);
  }
  // None of these is an absolute path, so nothing is listed and no box appears.
  for (const char* d : {"C:", "tree", ""}) {
    ImportDirectory = d;
    EXPECT_EQ(ExpandFileList("*.*"), 0) << d;
  }
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DirWalking, TheFileListIsCutOnlyAfterTheLastWholeName) {
  // 330 names of 200 characters do not fit into 64000.
  std::string many = dir("many");
  Names names;
  for (int i = 0; i < 330; ++i) {
    // 4 digits, 192 letters and 4 for ".MBX" make 200 characters. Starting at 1000 keeps the
    // digits at four, so name order is also number order.
    std::string n = std::to_string(1000 + i) + std::string(192, 'n') + ".MBX";
    file("many/" + n);
    names.push_back(n);
  }
  // The list separates names with semicolons, so this name cannot stand in it; it is counted among
  // those left out.
  file("many/semi;colon.mbx");
  ImportDirectory = many;
  ASSERT_EQ(ExpandFileList("*.MBX"), 1);
  std::string text = ImportFileNames.clip();
  EXPECT_LE(text.size(), 64000u);
  Names listed = vm::import::splitList(text);
  // splitList() gives the last name first.
  std::reverse(listed.begin(), listed.end());
  // A name and its separator take 201 characters, so 318 fit: 318 * 200 + 317 = 63917, and one
  // more would make 64118. Left out are 331 - 318 = 13, the semicolon name among them.
  ASSERT_EQ(listed.size(), 64000u / 201);
  EXPECT_EQ(listed, Names(names.begin(), names.begin() + static_cast<long>(listed.size())));
  EXPECT_EQ(lastBox(),
            storetest::Box("Import File List",
                           std::to_string(331 - listed.size()) + " files of " + many +
                               " are left out of this import:\r\n"
                               "their names do not fit into the list of files to import."));
}

TEST_F(DirWalking, SubdirectoriesBecomeNodesInNameOrderShownInUpperCase) {
  vm::import::DirWalk walk;
  // Given in capitals, yet found: foundNode below is 2, the DIRID of Sub.
  walk.lookFor = root + "/TREE/SUB";
  // The arguments are the parent's level and node number, so the new nodes get level 2 and parent
  // 40.
  EXPECT_EQ(walk.ListSubDirs(1, 40, top), 1);
  ASSERT_EQ(walk.DIR.size(), 2u);
  EXPECT_EQ(walk.DIR[0].DIRNAME, top + "/alpha");
  EXPECT_EQ(walk.DIR[0].SHORTNAME.clip(), "ALPHA");
  EXPECT_EQ(walk.DIR[1].DIRNAME, top + "/Sub");
  EXPECT_EQ(walk.DIR[1].SHORTNAME.clip(), "SUB");
  for (const auto& node : walk.DIR) {
    EXPECT_EQ(node.PARENTID, 40u);
    EXPECT_EQ(node.LEVEL, 2);
    EXPECT_EQ(node.ROOT, 0);
    EXPECT_EQ(node.ICON, vm::import::kClosedFolderIcon);
    EXPECT_EQ(node.LOADED, 0);
  }
  EXPECT_EQ(walk.DIR[0].DIRID, 1u);
  EXPECT_EQ(walk.foundNode, 2u);
  // The node counter only grows; a directory without subdirectories adds none.
  EXPECT_EQ(walk.ListSubDirs(2, 2, top + "/Sub"), 1);
  // Unlike the tree walk, the node list does show the link.
  EXPECT_EQ(walk.DIR.back().DIRID, 4u);  // deep and loop
  EXPECT_EQ(walk.ListSubDirs(2, 1, top + "/alpha"), 0);
  EXPECT_EQ(walk.DIR.size(), 4u);

  EXPECT_EQ(walk.AddMatchingFiles(top, "*.mbx"), 1);
  // A.Mbx is added second but stands first below: the rows are kept in name order across calls and
  // directories.
  EXPECT_EQ(walk.AddMatchingFiles(top + "/alpha", "*.MBX"), 1);
  EXPECT_EQ(walk.AddMatchingFiles(top, "*.ZIP"), 0);
  ASSERT_EQ(walk.FIQ.size(), 2u);
  EXPECT_EQ(walk.FIQ[0].FILENAME, "A.Mbx");
  EXPECT_EQ(walk.FIQ[0].SIZE, 50u);
  EXPECT_EQ(walk.FIQ[1].FILENAME, "In.mbx");
  EXPECT_EQ(walk.FIQ[1].MARKFLAG, 0);
}

}  // namespace

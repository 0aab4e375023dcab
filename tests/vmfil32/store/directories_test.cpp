/*
 * Checks how the directories and the word index options travel between the control file, memory
 * and the caller. AutoPath serves the temp and data directories and LPVars the index path and
 * options, both through the same load, get, set and save operations. A load must come first: it
 * fills memory from the stored record, or stores the defaults when there is none. A set changes
 * memory alone until a save writes it back. What really reached the disk is read through a
 * separate file object, and a second process makes the file unavailable.
 */
#include "vmfil32/store/directories.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/vmfil32/store/control_fixture.h"
#include "vmfil32/store/control_areas.h"

namespace {

using storetest::Box;

class Directories : public storetest::StoreTest {
 protected:
  // The "(none)" start value tells a stored empty path from a get that left the text untouched.
  std::string dir(uint8_t item) {
    std::string t = "(none)";
    AutoPath(DirGet, item, t);
    return t;
  }
  uint8_t setDir(uint8_t item, std::string t) { return AutoPath(DirSet, item, t); }
  uint8_t autoPath(uint8_t op) {
    std::string t;
    return AutoPath(op, 0, t);
  }
  // The parameters are copies that give LPVars variables to write to; whatever it puts there is
  // dropped, so this suits loads, sets and saves but not reading a value.
  uint8_t lpVars(uint8_t op, uint8_t item = 0, std::string text = {}, uint8_t b = 0, int32_t l = 0) {
    return LPVars(op, item, text, b, l);
  }
  // Every option of record 10 but the path, in item order 49-56.
  std::vector<int32_t> options() {
    // The values 99 and -1 would show up in the result if a get did not fill its variable. The
    // search pause alone comes back in the long, the others in the byte, and it lands at index 1
    // of the vector.
    std::vector<int32_t> v;
    for (uint8_t item = WordIndexNumbers; item <= WordOptionsCreated; ++item) {
      std::string t;
      uint8_t b = 99;
      int32_t l = -1;
      LPVars(DirGet, item, t, b, l);
      v.push_back(item == WordSearchPause ? l : b);
    }
    return v;
  }
  std::string indexPath() {
    std::string t = "(none)";
    uint8_t b = 0;
    int32_t l = 0;
    LPVars(DirGet, WordIndexPath, t, b, l);
    return t;
  }
};

TEST_F(Directories, AFreshInstallationStoresTheDefaultDirectoriesAndOptions) {
  ASSERT_EQ(autoPath(DirLoad), 1);
  EXPECT_EQ(dir(DirTemp), root + "/TEMP");
  EXPECT_EQ(dir(DirData), root);
  ASSERT_EQ(lpVars(DirLoad), 1);
  EXPECT_EQ(indexPath(), root + "/data");  // Mem.FileDir
  EXPECT_EQ(options(), (std::vector<int32_t>{1, 10000, 0, 0, 1, 1, 1, 1}));

  // Reading through another file object proves that the two loads wrote the defaults to disk and
  // did not just keep them in memory.
  storetest::StoredControl control(root);
  ASSERT_TRUE(control.read(CtlDirectories));
  DirectoryArea d;
  std::memcpy(static_cast<void*>(&d), control.rec.CTLFIELD, sizeof d);
  EXPECT_EQ(d.TEMPDIR, root + "/TEMP");
  EXPECT_EQ(d.DATADIR, root);
  ASSERT_TRUE(control.read(CtlWordOptions));
  WordOptionsArea w;
  std::memcpy(static_cast<void*>(&w), control.rec.CTLFIELD, sizeof w);
  EXPECT_EQ(w.INDEXPATH, root + "/data");
  EXPECT_EQ(int32_t{w.SEARCHPAUSE}, 10000);
  EXPECT_EQ(w.CREATED, 1);
}

TEST_F(Directories, ChangesReachTheStoreOnlyWhenSaved) {
  ASSERT_EQ(autoPath(DirLoad), 1);
  ASSERT_EQ(lpVars(DirLoad), 1);
  ASSERT_EQ(setDir(DirTemp, "/var/tmp/vellamor"), 1);
  ASSERT_EQ(setDir(DirData, "/srv/mail data"), 1);
  ASSERT_EQ(lpVars(DirSet, WordIndexPath, "/srv/words"), 1);
  ASSERT_EQ(lpVars(DirSet, WordIndexNumbers, {}, 0), 1);
  ASSERT_EQ(lpVars(DirSet, WordSearchPause, {}, 0, 2500), 1);
  ASSERT_EQ(lpVars(DirSet, WordMailStopWords, {}, 0), 1);
  ASSERT_EQ(autoPath(DirLoad), 1);  // the next start reads the old values
  ASSERT_EQ(lpVars(DirLoad), 1);
  EXPECT_EQ(dir(DirTemp), root + "/TEMP");
  EXPECT_EQ(indexPath(), root + "/data");
  EXPECT_EQ(options()[1], 10000);

  // The reload threw away every change above, so all of them are made again before the save.
  ASSERT_EQ(setDir(DirTemp, "/var/tmp/vellamor"), 1);
  ASSERT_EQ(setDir(DirData, "/srv/mail data"), 1);
  ASSERT_EQ(lpVars(DirSet, WordIndexPath, "/srv/words"), 1);
  ASSERT_EQ(lpVars(DirSet, WordIndexNumbers, {}, 0), 1);
  ASSERT_EQ(lpVars(DirSet, WordSearchPause, {}, 0, 2500), 1);
  ASSERT_EQ(lpVars(DirSet, WordMailStopWords, {}, 0), 1);
  ASSERT_EQ(autoPath(DirSave), 1);
  ASSERT_EQ(lpVars(DirSave), 1);
  ASSERT_EQ(autoPath(DirLoad), 1);
  ASSERT_EQ(lpVars(DirLoad), 1);
  EXPECT_EQ(dir(DirTemp), "/var/tmp/vellamor");
  EXPECT_EQ(dir(DirData), "/srv/mail data");
  EXPECT_EQ(indexPath(), "/srv/words");
  // Against the defaults only three positions differ: 0 (index numbers), 1 (pause) and 6 (mail
  // stop words).
  EXPECT_EQ(options(), (std::vector<int32_t>{0, 2500, 0, 0, 1, 1, 0, 1}));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Directories, OptionsStoredBlankTakeTheirDefaultsInMemory) {
  storetest::StoredControl control(root);
  // As large as the record's area, because write() copies that many bytes from it.
  char blank[200];
  std::memset(blank, ' ', sizeof blank);
  control.write(CtlWordOptions, blank);
  ASSERT_EQ(lpVars(DirLoad), 1);
  std::vector<int32_t> o = options();
  EXPECT_EQ(std::vector<int32_t>(o.begin(), o.begin() + 7),
            (std::vector<int32_t>{1, 10000, 0, 0, 1, 1, 1}));
  // Unlike the options, a blank path gets no default, although a fresh installation would store
  // one.
  EXPECT_EQ(indexPath(), "");
  EXPECT_EQ(control.area(CtlWordOptions), std::string(blank, 200));  // in memory only
}

TEST_F(Directories, APathLongerThanItsItemIsRefusedWhereItIsGivenNeverCut) {
  ASSERT_EQ(autoPath(DirLoad), 1);
  ASSERT_EQ(lpVars(DirLoad), 1);
  // One slash and 99 letters give exactly the 100 characters allowed; tooLong has 102.
  const std::string fits = "/" + std::string(99, 'd');
  const std::string tooLong = fits + "/x";
  const Box refused{"Path Too Long", "The path is longer than 100 characters:\r\n" + tooLong +
                                         "\r\nPlease choose a shorter path."};
  for (uint8_t item : {DirTemp, DirData}) {
    SCOPED_TRACE(int(item));
    std::string before = dir(item);
    // Emptied for each item, so that the box found below comes from this refusal and not from the
    // previous round.
    boxes.shown.clear();
    EXPECT_EQ(setDir(item, tooLong), 0);
    EXPECT_EQ(lastBox(), refused);
    EXPECT_EQ(dir(item), before);
    EXPECT_EQ(setDir(item, fits), 1);
    EXPECT_EQ(dir(item), fits);
  }
  boxes.shown.clear();
  EXPECT_EQ(lpVars(DirSet, WordIndexPath, tooLong), 0);
  EXPECT_EQ(lastBox(), refused);
  EXPECT_EQ(indexPath(), root + "/data");
  EXPECT_EQ(lpVars(DirSet, WordIndexPath, fits), 1);
  EXPECT_EQ(indexPath(), fits);
}

TEST_F(Directories, ADefaultThatDoesNotFitIsLeftEmpty) {
  // The lengths add up to root + 1 + (100 - root) = 101, one over the limit, which needs a root of
  // at most 100 characters. The loads still succeed.
  Mem.Net = root + "/" + std::string(100 - root.size(), 'n');  // 101 characters
  Mem.FileDir = Mem.Net.clip();
  std::filesystem::create_directories(Mem.Net.clip() + "/CFG");
  ASSERT_EQ(autoPath(DirLoad), 1);
  EXPECT_EQ(dir(DirTemp), "");
  EXPECT_EQ(dir(DirData), "");
  ASSERT_EQ(lpVars(DirLoad), 1);
  EXPECT_EQ(indexPath(), "");
}

TEST_F(Directories, ItemsTheStoresDoNotHoldStopTheProgram) {
  const std::string halted = "Internal Error - invalid xType";
  EXPECT_EQ(storetest::haltOf([&] { dir(19); }), halted);
  EXPECT_EQ(storetest::haltOf([&] { setDir(44, "/x"); }), halted);
  EXPECT_EQ(storetest::haltOf([&] { lpVars(DirGet, 45); }), halted);
  EXPECT_EQ(storetest::haltOf([&] { lpVars(DirSet, DirTemp, "/x"); }), halted);
  // An unknown operation returns 1 without looking at the item: 45 halts a DirGet but passes here.
  EXPECT_EQ(autoPath(9), 1);
  EXPECT_EQ(lpVars(9, 45), 1);
}

TEST_F(Directories, ASaveThatCannotWriteSaysTheControlFileIsNotAvailable) {
  ASSERT_EQ(autoPath(DirLoad), 1);
  storetest::Peer other({"busy", root});
  // Waiting for the peer's word makes sure that it holds the file before the save is tried.
  ASSERT_EQ(other.line(), "busy");
  EXPECT_EQ(autoPath(DirSave), 0);
  EXPECT_EQ(lastBox(), storetest::unavailableBox());
}

}  // namespace

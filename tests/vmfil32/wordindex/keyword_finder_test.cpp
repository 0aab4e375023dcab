/*
 * Runs FindKeyword over a small word list and compares the words found, in record order, with
 * those expected for each match mode, wildcard pattern and whole-word flag. words() fills the
 * list; find() prepares the scan info, searches, and turns the positions found back into words.
 * Two more tests cover an empty list and a finder runner that answers 2.
 */
#include "vmfil32/wordindex/keyword_finder.h"

#include <gtest/gtest.h>

#include "tests/vmfil32/wordindex/search_fixture.h"

namespace {

class KeywordFinderTest : public searchtest::SearchTest {
 protected:
  void words() {
    for (const char* w : {"HOUSE", "HOUSES", "LIGHTHOUSE", "HORSE", "HOSE", "SINGING", "KING",
                          "INGOT", "ROBERT", "RUPERT", "HOMESTEAD", "HOTSEAT"})
      addPosting(w, 1);
    // A deleted record keeps its place in the numbering.
    WOR.THEWORD = "HOSE";
    // erase() works on the record read last, so HOSE must be read by its key first. It then
    // appears in none of the expected results.
    ASSERT_EQ(WordList.get(WOR_by_theWord), 0);
    ASSERT_EQ(WordList.erase(), 0);
  }

  // The words found, in record order.
  std::string find(uint8_t mode, const std::string& pattern, bool wholeWord = false,
                   bool startsWith = false, int degree = 1) {
    vm::WordListScanInfo info;
    EXPECT_TRUE(vm::prepareWordListScan(info));
    vm::FoundWordQ found;
    // A search that finds nothing still returns 1 with GlobalResponse 1, as the NOTHERE case
    // shows; only the queue stays empty.
    EXPECT_EQ(FindKeyword(found, mode, info, degree, wholeWord, startsWith, pattern), 1);
    EXPECT_EQ(GlobalResponse, 1);
    std::string s;
    for (int64_t pos : found) {
      EXPECT_EQ(WordList.getPosition(pos), 0);
      s += WOR.THEWORD.clip() + " ";
    }
    return s;
  }
};

TEST_F(KeywordFinderTest, ModesPatternsAndSegments) {
  words();
  struct Case {
    uint8_t mode;
    const char* pattern;
    bool wholeWord;
    const char* found;
  } cases[] = {
      // Through the word key.
      {MatchStartsWith, "HOUSE", true, "HOUSE "},
      {MatchStartsWith, "HOUSE", false, "HOUSE HOUSES "},
      {MatchContains, "HOUSE", true, "HOUSE "},
      {MatchStartsWith, "NOTHERE", false, ""},
      // Scans.
      {MatchContains, "HOUSE", false, "HOUSE HOUSES LIGHTHOUSE "},
      {MatchStartsWith, "HO?SE", false, "HOUSE HOUSES HORSE HOTSEAT "},
      {MatchStartsWith, "HO?SE", true, "HOUSE HORSE "},
      {MatchContains, "*ING", false, "SINGING KING INGOT "},
      {MatchContains, "*ING", true, "SINGING KING "},
      {MatchContains, "HO*SE", false, "HOUSE HOUSES HORSE HOTSEAT "},
      {MatchContains, "HO*SE", true, "HOUSE HORSE "},
      {MatchStartsWith, "HOUSE*", false, "HOUSE HOUSES "},
      {MatchSoundex, "R163", false, "ROBERT RUPERT "},
      {MatchApproximate, "HOUSE", true, "HOUSE HOUSES LIGHTHOUSE HORSE "},
      {MatchNothing, "HOUSE", false, ""},
  };
  // The degree stays at 1, which is why the approximate search for HOUSE also finds HORSE, one
  // letter away.
  for (const Case& c : cases)
    EXPECT_EQ(find(c.mode, c.pattern, c.wholeWord), c.found) << c.pattern << " mode " << int{c.mode};
}

TEST_F(KeywordFinderTest, AnEmptyWordListIsNotIndexed) {
  vm::WordListScanInfo info;
  ASSERT_TRUE(vm::prepareWordListScan(info));
  // The 7 is there to show that a refused call leaves the caller's queue as it was.
  vm::FoundWordQ found{7};
  EXPECT_EQ(FindKeyword(found, MatchContains, info, 1, false, false, "X"), 0);
  EXPECT_EQ(GlobalResponse, 2);
  EXPECT_EQ(found, vm::FoundWordQ{7});
  EXPECT_EQ(lastBox(), storetest::Box("Abort", "This database is not indexed.\r\nUnable to allocate "
                                               "memory for Search."));
}

TEST_F(KeywordFinderTest, CancelledScanAnswersTwo) {
  words();
  vm::setFinderRunner([](vm::KeywordFinder&) { return 2; });
  vm::WordListScanInfo info;
  ASSERT_TRUE(vm::prepareWordListScan(info));
  vm::FoundWordQ found;
  EXPECT_EQ(FindKeyword(found, MatchContains, info, 1, false, false, "OU"), 1);
  EXPECT_EQ(GlobalResponse, 2);
  // The runner is not part of the fixture, so it is reset here to keep it from reaching later
  // tests.
  vm::setFinderRunner({});
}

}  // namespace

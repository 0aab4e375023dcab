/*
 * Covers the step from a typed search line to the word records it stands for. The line is split
 * into words, the chosen options decide how each is looked up, and the positions of the matching
 * records go into a queue the caller owns. The lookup works on queues and a search state handed to
 * it, so the tests read results from those objects as well as from its return values. ok() tells
 * whether the dialog is done, while result() tells whether there is something to search for, and
 * the two can differ.
 */
#include "vmfil32/wordindex/word_lookup.h"

#include <gtest/gtest.h>

#include "tests/vmfil32/wordindex/search_fixture.h"

namespace {

// Adds "(f)" to a word flagged as filtered, so one string shows the words, their order and their
// flags.
std::string words(const PhraseWordQ& q) {
  std::string s;
  for (const PhraseWordEntry& e : q) s += e.LPWORD.clip() + (e.FILTERED ? "(f) " : " ");
  return s;
}

TEST(SplitSearchWords, WildcardsStayInTheWords) {
  rt::resetUpperCaseMap();
  for (uint8_t* t : {IsJunkHash, StartWordHash, InWordHash, EndWordHash}) std::memset(t, 0, 256);
  DefaultWordRules();
  PhraseWordQ q;
  // Two full stops split MAIL and BOX, the one after "end" is dropped, and the apostrophe
  // separates DON from T, while * and ? count as parts of a word.
  vm::SplitSearchWords("  house* ?ouse, mail..box end. don't", q);
  EXPECT_EQ(words(q), "HOUSE* ?OUSE MAIL BOX END DON T ");
  // A 1 in this table bars the character from starting a word. The split lets ? through for its
  // own run only and must restore the global table, or later indexing would take wildcards as
  // letters.
  EXPECT_EQ(StartWordHash[int{'?'}], 1);  // the rules are as they were
  // The queue is filled anew on each call, and a word is cut to 40 characters.
  vm::SplitSearchWords(std::string(50, 'a'), q);
  EXPECT_EQ(q.at(0).LPWORD.clip(), std::string(40, 'A'));
}

class WordLookupTest : public searchtest::SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    // HOUSE and HOUSES tell whole words from word starts, and ROBERT and RUPERT share the Soundex
    // code R163.
    for (const char* w : {"HOUSE", "HOUSES", "ROBERT", "RUPERT", "CAR"}) addPosting(w, 1);
    addStopWord("THE");
  }
  // The queue holds record positions, not words, so each record is read back to get its text.
  std::string found() {
    std::string s;
    for (int64_t pos : foundQ) {
      EXPECT_EQ(WordList.getPosition(pos), 0);
      s += WOR.THEWORD.clip() + " ";
    }
    return s;
  }
  std::vector<storetest::Box> shown() const {
    std::vector<storetest::Box> v;
    for (const auto& b : boxes.shown) v.emplace_back(b.caption, b.text);
    return v;
  }

  // These four must stay above the lookup: members are built in the order they are declared, and
  // its initializer uses them.
  vm::FoundWordQ foundQ;
  vm::WordListScanInfo info;
  ProSearchState state;
  PhraseWordQ phrase;
  vm::WordLookup lookup{foundQ, info, state, phrase};
};

TEST_F(WordLookupTest, WordsStartsAndNonIndexedWords) {
  ASSERT_TRUE(lookup.open());
  EXPECT_TRUE(lookup.startsWith);
  // Without this, "house" would also find HOUSES as a word that starts with it.
  lookup.wholeWord = true;
  // THE is on the stop list and X is a single letter; both are reported in the same way and left
  // out, and the search goes on with HOUSE.
  lookup.setLine("house the x");
  EXPECT_TRUE(lookup.ok());
  EXPECT_EQ(lookup.result(), 1);
  EXPECT_EQ(found(), "HOUSE ");
  EXPECT_EQ(shown(), (std::vector<storetest::Box>{
                         {"Non-Indexed Word",
                          "The word: THE is a Non-Indexed Word.|It has been removed from the search."},
                         {"Non-Indexed Word",
                          "The word: X is a Non-Indexed Word.|It has been removed from the search."}}));
  EXPECT_EQ(state.SEARCHSTRING.clip(), "house the x");
  EXPECT_EQ(state.PHRASEMODE, 0);
  // Only non-indexed words: no finder runs, the dialog stays.
  lookup.setLine("the");
  EXPECT_FALSE(lookup.ok());
  lookup.setLine("   ");
  EXPECT_FALSE(lookup.ok());
  EXPECT_EQ(lastBox(), storetest::Box("Blank Search", "No searchwords!|Please type a what you want to "
                                                      "find or press cancel."));
  EXPECT_EQ(lookup.result(), 2);
}

TEST_F(WordLookupTest, PhraseKeepsStopWordsAndNeedsEveryWord) {
  ASSERT_TRUE(lookup.open());
  lookup.setPhrase(true);
  EXPECT_FALSE(lookup.controls().soundex);
  EXPECT_TRUE(lookup.wholeWord && lookup.startsWith);
  // In a phrase THE keeps its place, flagged as filtered, and no box is shown. Only CAR is looked
  // up.
  lookup.setLine("the car");
  EXPECT_TRUE(lookup.ok());
  EXPECT_EQ(words(phrase), "THE(f) CAR ");
  EXPECT_EQ(found(), "CAR ");
  EXPECT_EQ(state.PHRASEMODE, 1);
  EXPECT_TRUE(boxes.shown.empty());

  // RED is not in the index, so the phrase cannot match. The dialog still closes, but with result
  // 2 and phrase mode switched off, which is why it is switched on again below.
  lookup.setLine("red car");
  EXPECT_TRUE(lookup.ok());
  EXPECT_EQ(lastBox(), storetest::Box("No matches", "One of the words in the phrase was not found "
                                                    "in any document.|Word: RED"));
  EXPECT_EQ(lookup.result(), 2);
  EXPECT_EQ(state.PHRASEMODE, 0);
  EXPECT_FALSE(lookup.phraseSearch);

  lookup.setPhrase(true);
  lookup.setLine("the the");
  EXPECT_FALSE(lookup.ok());
  EXPECT_EQ(lastBox().first, "No valid searchwords");
  lookup.setLine("ca? car");
  EXPECT_FALSE(lookup.ok());
  EXPECT_EQ(lastBox(), storetest::Box("Search Problem", "Wildcards can not be used in|phrases, "
                                                        "soundex or approximate searches."));
}

TEST_F(WordLookupTest, APausedPhraseOffersNext) {
  // The stopped search has to be in the state before open(), which takes the line and the phrase
  // option from it and offers Next.
  state.PHRASEMODE = 1;
  state.SEARCHSTRING = "red car";
  state.ANDMASPOSITION = "1,1";
  ASSERT_TRUE(lookup.open());
  EXPECT_TRUE(lookup.phraseSearch);
  EXPECT_EQ(lookup.line, "red car");
  EXPECT_TRUE(lookup.nextFocused());
  EXPECT_TRUE(lookup.controls().next);
  lookup.next();
  EXPECT_EQ(lookup.result(), 1);
  EXPECT_TRUE(state.paused());  // no new lookup: the search goes on where it stopped
  lookup.setPhrase(false);
  EXPECT_FALSE(lookup.controls().next);
}

TEST_F(WordLookupTest, SoundexAndApproximateChecks) {
  ASSERT_TRUE(lookup.open());
  lookup.setSoundex(true);
  EXPECT_FALSE(lookup.controls().wholeWord);
  EXPECT_FALSE(lookup.controls().approximate);
  // Each word is checked on its own: the second fails for its apostrophe and the third for its
  // length, yet "robert" is enough for ok() to succeed.
  lookup.setLine("robert o\x92hara r");  // the typographic apostrophe keeps one word
  EXPECT_TRUE(lookup.ok());
  EXPECT_EQ(found(), "ROBERT RUPERT ");
  EXPECT_EQ(shown(),
            (std::vector<storetest::Box>{
                {"Only Letters Please",
                 "Soundex Search Requests May Only Contain Letters and Must be a Single Word."},
                {"Too Few Letters", "To use Soundex you must type at least 2 letters."}}));
  // Soundex blocks the approximate option, so it has to be switched off first.
  lookup.setSoundex(false);
  lookup.setApproximate(true);
  EXPECT_TRUE(lookup.controls().degree);
  EXPECT_FALSE(lookup.controls().startsWith);
  // Emptied so that the Soundex finds cannot pass for approximate ones.
  foundQ.clear();
  lookup.setLine("hause");
  EXPECT_TRUE(lookup.ok());
  EXPECT_EQ(found(), "HOUSE HOUSES ");
}

TEST_F(WordLookupTest, AStarSetsTheOptionsAsideUntilItGoes) {
  ASSERT_TRUE(lookup.open());
  lookup.setLine("house*");
  EXPECT_FALSE(lookup.controls().soundex);
  EXPECT_FALSE(lookup.controls().phrase);
  EXPECT_FALSE(lookup.controls().startsWith);
  EXPECT_TRUE(lookup.controls().wholeWord);
  EXPECT_TRUE(lookup.ok());
  EXPECT_EQ(found(), "HOUSE HOUSES ");
  lookup.setLine("house");
  EXPECT_TRUE(lookup.controls().soundex);
  EXPECT_TRUE(lookup.controls().phrase);
  EXPECT_TRUE(lookup.controls().startsWith);
}

}  // namespace

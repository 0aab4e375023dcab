/*
 * Runs ProfessionalSearch over AND and OR word lists on small indexes and checks the message IDs,
 * the hit words, the boxes shown and the state left behind. Messages go in first, because list()
 * reads each word's count and ID back from the index. Each run() builds a new search object over
 * the same queues and state, so a paused search can go on only from what the state holds. Queued
 * box answers play the user, and newSearch() separates one search from the next.
 */
#include "vmfil32/wordindex/prosearch.h"

#include <gtest/gtest.h>

#include "tests/vmfil32/wordindex/search_fixture.h"

namespace {

using searchtest::ids;

class ProSearchTest : public searchtest::SearchTest {
 protected:
  // Messages 1-8 and their words.
  void smallIndex() {
    // The postings that the expected results rest on are APPLE 1 2 4 7, BANANA 1 3 4, CHERRY 3 4
    // 5, DATE 6 7 and ELDER 8.
    addMessage(1, "s", "t", {"APPLE", "BANANA"});
    addMessage(2, "s", "t", {"APPLE"});
    addMessage(3, "s", "t", {"BANANA", "CHERRY"});
    addMessage(4, "s", "t", {"APPLE", "BANANA", "CHERRY"});
    addMessage(5, "s", "t", {"CHERRY"});
    addMessage(6, "s", "t", {"DATE"});
    addMessage(7, "s", "t", {"APPLE", "DATE"});
    addMessage(8, "s", "t", {"ELDER"});
  }

  // A list row for a word of the index; "!" in front makes it a NOT entry.
  SearchListEntry entry(std::string word) {
    SearchListEntry e;
    if (word[0] == '!') {
      e.CONDITION = "NOT";
      word.erase(0, 1);
    }
    WOR.THEWORD = word;
    // Reading by key fills WOR, from which the count and ID are copied below. A word that was
    // never indexed fails here.
    EXPECT_EQ(WordList.get(WOR_by_theWord), 0) << word;
    e.THEWORD = word;
    e.WORDCOUNT = WOR.WORDCOUNT;
    e.WORDID = WOR.WORDID;
    return e;
  }
  SearchListQ list(std::initializer_list<const char*> words) {
    SearchListQ q;
    for (const char* w : words) q.push_back(entry(w));
    // Rows are put in word order whatever the order in the braces, so ELDER, APPLE becomes APPLE,
    // ELDER.
    std::sort(q.begin(), q.end(), [](const SearchListEntry& a, const SearchListEntry& b) {
      return a.THEWORD.view() < b.THEWORD.view();
    });
    return q;
  }

  // The default block is larger than any postings list in these tests, so a search pauses between
  // blocks only when a test passes a smaller size.
  bool run(int32_t block = 10000) {
    vm::ProfessionalSearch search(results, hits, phrase, 1, state, andQ, orQ, block);
    return search.run();
  }
  std::string hitWords() const {
    std::string s;
    for (const HitWordEntry& h : hits) s += h.THEWORD.clip() + " ";
    return s;
  }
  // The word lists and the phrase are kept, so the same search can be run again from its
  // beginning.
  void newSearch() {
    state = ProSearchState{};
    results.clear();
    hits.clear();
  }

  SearchResultQ results;
  HitWordQ hits;
  PhraseWordQ phrase;
  ProSearchState state;
  SearchListQ andQ, orQ;
};

TEST_F(ProSearchTest, AndOrAndNotLists) {
  smallIndex();
  addMessage(9, "s", "t", {"FIG", "GRAPE"});
  addMessage(10, "s", "t", {"FIG"});
  struct Case {
    std::initializer_list<const char*> andWords, orWords;
    const char* ids;
    const char* hits;
  } cases[] = {
      {{"APPLE"}, {}, "1 2 4 7 ", "APPLE "},
      {{"APPLE", "BANANA"}, {}, "1 4 ", "APPLE BANANA "},  // BANANA (3) drives
      {{"APPLE", "!BANANA"}, {}, "2 7 ", "APPLE "},
      {{}, {"CHERRY", "DATE"}, "3 4 5 6 7 ", "CHERRY DATE "},  // listed once each
      {{"APPLE"}, {"CHERRY", "DATE"}, "4 7 ", "APPLE CHERRY DATE "},  // the OR words drive
      {{"CHERRY"}, {"APPLE", "BANANA"}, "3 4 ", "APPLE BANANA CHERRY "},
      {{"APPLE"}, {"BANANA", "!DATE"}, "1 2 4 ", "APPLE BANANA "},  // NOT in the OR list
      {{"!CHERRY"}, {"APPLE", "DATE"}, "1 2 6 7 ", "APPLE DATE "},
      {{"FIG", "GRAPE"}, {}, "9 ", "FIG GRAPE "},
      {{"ELDER", "APPLE"}, {}, "", "ELDER "},
  };
  // A NOT row in the OR list is an alternative of its own. With APPLE and (BANANA or not DATE),
  // message 2 passes because it lacks DATE, while 7 has DATE but no BANANA and drops out.
  for (const Case& c : cases) {
    newSearch();
    andQ = list(c.andWords);
    orQ = list(c.orWords);
    boxes.shown.clear();
    ASSERT_TRUE(run());
    EXPECT_EQ(ids(results), c.ids) << ids(results) << " for case " << c.ids;
    EXPECT_EQ(hitWords(), c.hits) << c.ids;
    // An empty ID string marks a case without matches, which must show exactly one box; the others
    // show none.
    EXPECT_EQ(boxes.shown.size(), *c.ids ? 0u : 1u) << c.ids;
  }
  // This box comes from the last case, the only one that finds nothing, so that case has to stay
  // last.
  EXPECT_EQ(lastBox(), storetest::Box("No Matches", "No Messages Match your Search Criteria. Sorry!"));
  EXPECT_EQ(state.DIRTYLIST, 1);
}

TEST_F(ProSearchTest, BlocksPauseAskAndGoOn) {
  for (uint32_t id = 1; id <= 7; ++id) addMessage(id, "s", "t", {"WORD"});
  andQ = list({"WORD"});
  // Yes once, then Cancel: two blocks of 3 accumulate, the search pauses.
  boxes.answers = {rt::ui::ButtonYes, rt::ui::ButtonCancel};
  // Seven postings in blocks of 3: messages 1 to 3, Yes, 4 to 6, Cancel, with message 7 left over.
  ASSERT_TRUE(run(3));
  EXPECT_EQ(ids(results), "1 2 3 4 5 6 ");
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].caption, "Search More?");
  EXPECT_EQ(boxes.shown[0].text,
            "3 search hits found!|But there are more records to search.|Would you like to "
            "search more records now?");
  // The second question gives the running total of 6, not the 3 found in the latest block.
  EXPECT_EQ(boxes.shown[1].text.substr(0, 2), "6 ");
  EXPECT_TRUE(state.paused());
  EXPECT_EQ(state.DIRTYLIST, 0);
  // Next Block: the rest, in a block of its own; the search is then finished.
  boxes.shown.clear();
  ASSERT_TRUE(run(3));
  // The test does not clear the results between the calls; a continued search lists only its own
  // block.
  EXPECT_EQ(ids(results), "7 ");
  EXPECT_FALSE(state.paused());
  EXPECT_TRUE(boxes.shown.empty());
  // A postings list that ends exactly at the block size is not a pause.
  newSearch();
  ASSERT_TRUE(run(7));
  EXPECT_EQ(ids(results), "1 2 3 4 5 6 7 ");
  EXPECT_FALSE(state.paused());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ProSearchTest, AnOrWordEndingAtTheBlockSizeIsFollowedByTheNext) {
  for (uint32_t id = 1; id <= 3; ++id) addMessage(id, "s", "t", {"ALPHA"});
  for (uint32_t id = 4; id <= 5; ++id) addMessage(id, "s", "t", {"BETA"});
  for (uint32_t id = 6; id <= 8; ++id) addMessage(id, "s", "t", {"GAMMA"});
  orQ = list({"ALPHA", "BETA", "GAMMA"});
  boxes.answers = {rt::ui::ButtonYes, rt::ui::ButtonYes, rt::ui::ButtonYes};
  // A block may span words: ALPHA fills the first with 1 to 3, BETA's 4 and 5 and GAMMA's 6 fill
  // the second, and 7 and 8 end the search without a question. The third Yes is therefore not
  // needed.
  ASSERT_TRUE(run(3));
  EXPECT_EQ(ids(results), "1 2 3 4 5 6 7 8 ");
  EXPECT_EQ(hitWords(), "ALPHA BETA GAMMA ");
  EXPECT_EQ(boxes.shown.size(), 2u);  // after 3 (ALPHA ends there) and after 6
  // Paused right at ALPHA's end, the next call begins with BETA.
  newSearch();
  boxes.shown.clear();
  boxes.answers = {rt::ui::ButtonCancel};
  ASSERT_TRUE(run(3));
  EXPECT_EQ(ids(results), "1 2 3 ");
  ASSERT_TRUE(state.paused());
  boxes.answers = {rt::ui::ButtonYes};
  // The new block takes 4 to 6, the one Yes lets it go on, and 7 and 8 follow.
  ASSERT_TRUE(run(3));
  EXPECT_EQ(ids(results), "4 5 6 7 8 ");
}

TEST_F(ProSearchTest, AWordLookedUpPerCandidateOrReadWholeGivesTheSameMessages) {
  // COMMON is in messages 1..n, more than the read-whole factor times two
  // candidates: tested against RARE's two it is looked up per candidate,
  // against EVEN's many it is read whole.
  const auto n = static_cast<uint32_t>(vm::ProfessionalSearch::kReadWholeFactor * 2 + 6);
  std::string even;
  for (uint32_t id = 1; id <= n + 2; ++id) {
    std::vector<std::string> words;
    if (id <= n) words.push_back("COMMON");
    // One RARE message has COMMON and the other lacks it, so the plain and the NOT case each keep
    // exactly one.
    if (id == 5 || id == n + 1) words.push_back("RARE");
    if (id % 2 == 0) words.push_back("EVEN");
    if (id % 2 == 0 && id <= n) even += std::to_string(id) + " ";
    addMessage(id, "s", "t", words);
  }
  struct Case {
    std::initializer_list<const char*> andWords;
    std::string ids;
  } cases[] = {
      {{"RARE", "COMMON"}, "5 "},
      {{"RARE", "!COMMON"}, std::to_string(n + 1) + " "},
      {{"EVEN", "COMMON"}, even},
      {{"EVEN", "!COMMON"}, std::to_string(n + 2) + " "},
  };
  for (const Case& c : cases) {
    newSearch();
    andQ = list(c.andWords);
    ASSERT_TRUE(run());
    EXPECT_EQ(ids(results), c.ids) << *c.andWords.begin() << " " << *(c.andWords.begin() + 1);
  }
}

TEST_F(ProSearchTest, OnlyNotEntriesWalkTheNewestMessages) {
  MsgText.stream();
  for (uint32_t id = 1; id <= 1005; ++id) {
    MsgText.clear();
    TXT.MSGNUMBER = id;
    ASSERT_EQ(MsgText.add(), 0);
  }
  MsgText.endStream();
  // SPAM stands in the newest message, in one inside the first thousand matches, and in one that
  // only the continued search reaches.
  for (uint32_t id : {1005u, 1000u, 3u}) addPosting("SPAM", id);
  andQ = list({"!SPAM"});
  boxes.answers = {rt::ui::ButtonCancel};
  // Cancelling is not an error: run() still returns true, with no results.
  ASSERT_TRUE(run());
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(boxes.shown.at(0).caption, "Too Many Matches");
  EXPECT_EQ(boxes.shown[0].text,
            "The Search you have requested has too many matches.|The 1st 1000 will be found or "
            "try a more restrictive Search.|Would you like to Continue or Cancel the Search?");
  EXPECT_EQ(state.DIRTYLIST, 1);

  boxes.answers = {rt::ui::ButtonOk};
  ASSERT_TRUE(run());
  // The walk goes down from 1005 and skips 1005 and 1000. The numbers 1004 to 4 are 1001 messages,
  // less message 1000, which makes the limit of 1000. The result itself is in ascending order.
  ASSERT_EQ(results.size(), 1000u);
  EXPECT_EQ(uint32_t{results.front().SYSID}, 4u);  // 1004 down to 4, without 1000
  EXPECT_EQ(uint32_t{results.back().SYSID}, 1004u);
  EXPECT_FALSE(state.LEFTOFFAT.blank());
  // Next Block goes on after the last message listed, without asking.
  boxes.shown.clear();
  ASSERT_TRUE(run());
  // Messages 3, 2 and 1 remain, and 3 holds SPAM.
  EXPECT_EQ(ids(results), "1 2 ");
  EXPECT_TRUE(state.LEFTOFFAT.blank());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ProSearchTest, PhraseModeFiltersTheAndResult) {
  addMessage(1, "s", "the red car", {"RED", "CAR"});
  addMessage(2, "s", "a car that is red", {"RED", "CAR"});
  addMessage(3, "s", "red red car", {"RED", "CAR"});
  // All three messages hold both words, so the AND list alone would return 1 2 3. Only the phrase
  // test drops message 2, where the words stand in the wrong order.
  andQ = list({"RED", "CAR"});
  phrase = {{rt::Str<40>("RED"), 0}, {rt::Str<40>("CAR"), 0}};
  state.PHRASEMODE = 1;
  ASSERT_TRUE(run());
  EXPECT_EQ(ids(results), "1 3 ");
}

TEST_F(ProSearchTest, InternalErrorsEndTheSearchWithABox) {
  smallIndex();
  // A saved state whose driving AND row is gone.
  andQ = list({"APPLE"});
  // With DIRTYLIST at 0 and a saved position the search resumes instead of starting over, and then
  // looks for row 5 of a list that has one row.
  state.DIRTYLIST = 0;
  state.ANDMASPOSITION = vm::positionText(1, 1);
  state.ANDLISTPTR = 5;
  state.ANDLISTCOUNT = 4;
  // Only an internal error makes run() return false; finding nothing returns true.
  EXPECT_FALSE(run());
  EXPECT_EQ(lastBox(), storetest::Box("Internal Error", "Error Reading AndQ"));
  // A NOT entry met while the OR words drive.
  newSearch();
  state.DIRTYLIST = 0;
  state.ORMASPOSITION = vm::positionText(1, 0);
  state.ORLISTCOUNT = 5;
  state.ORLISTPTR = 1;
  andQ.clear();
  // The AND side is marked done, so the resumed search goes straight to the OR row, which is a NOT
  // entry.
  state.ANDLISTDONE = 1;
  orQ = list({"!APPLE"});
  EXPECT_FALSE(run());
  EXPECT_EQ(lastBox(),
            storetest::Box("Internal Error", "Logic Error - should not have NOTS on OR list here!"));
}

TEST_F(ProSearchTest, NothingToSearchFor) {
  // Both lists are empty and the AND side is marked done, so no word is left to drive a search.
  // That too counts as a normal end.
  state.ANDLISTDONE = 1;
  ASSERT_TRUE(run());
  EXPECT_EQ(lastBox(), storetest::Box("No Search", "Nothing (More) to Search for!"));
  EXPECT_EQ(state.DIRTYLIST, 1);
}

}  // namespace

#include "vmfil32/wordindex/phrase_filter.h"

#include <gtest/gtest.h>

#include "runtime/records/transaction.h"

#include "tests/vmfil32/wordindex/search_fixture.h"

namespace {

using searchtest::ids;
using searchtest::resultOf;

class PhraseFilterTest : public searchtest::SearchTest {
 protected:
  PhraseWordQ redCar{{rt::Str<40>("RED"), 0}, {rt::Str<40>("CAR"), 0}};
};

TEST_F(PhraseFilterTest, KeepsSubjectOrTextThatHoldTheWordsInOrder) {
  addMessage(1, "A red car", "nothing here", {});
  addMessage(2, "Cars", "I saw a red\r\ncar today", {});
  addMessage(3, "Red", "car and more", {});  // spread over subject and text
  addMessage(4, "Red car", nullptr, {});     // no text record
  addMessage(5, "x", "car red", {});
  addMessage(6, "", "the red red car", {}, false, false);  // no header: the text is tested
  addMessage(7, "red car in the subject", "no", {}, true);
  SearchResultQ q = resultOf({1, 2, 3, 4, 5, 6});
  PhraseFilter(redCar, q, 1);
  EXPECT_EQ(ids(q), "1 2 6 ");
  q = resultOf({7});
  PhraseFilter(redCar, q, 2);
  EXPECT_EQ(ids(q), "7 ");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PhraseFilterTest, NoCandidateLeftSaysSo) {
  addMessage(1, "x", "car red", {});
  SearchResultQ q = resultOf({1, 2});
  PhraseFilter(redCar, q, 2);  // a mail without header is tested on its text
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(lastBox(), storetest::Box("Try again", "No documents contain the phrase. Sorry!"));
}

// Candidates tested in slices by threads of their own keep exactly the
// hits that one thread keeps, in the same order: every kind of candidate
// (hit in the text, hit in the subject, a miss, no text, no header) at
// every place of many slices.
TEST_F(PhraseFilterTest, ThreadsKeepTheHitsOfOneThread) {
  const char* const texts[] = {"a red car", "car red", nullptr, "red\r\ncar", "the red red car", "red cars"};
  const char* const subjects[] = {"x", "red car", "", "y", "", "red car?"};
  SearchResultQ all;
  std::string expected;
  rt::Transaction adds({&MsgText, &MsgNmbr, &Threads}, 5);
  for (uint32_t id = 1; id <= 900; ++id) {
    const size_t k = (id * 7) % std::size(texts);
    const bool header = id % 11 != 0;
    addMessage(id, subjects[k], texts[k], {}, false, header);
    all.push_back({id, {}});
    const bool hit = texts[k] && (k == 0 || k == 3 || k == 4 || (header && (k == 1 || k == 5)));
    if (hit) expected += std::to_string(id) + " ";
  }
  ASSERT_EQ(adds.commit(), 0);
  for (unsigned threads : {1u, 4u, 0u}) {
    SCOPED_TRACE(threads);
    SearchResultQ q = all;
    PhraseFilter(redCar, q, 1, threads);
    EXPECT_EQ(ids(q), expected);
  }
}

}  // namespace

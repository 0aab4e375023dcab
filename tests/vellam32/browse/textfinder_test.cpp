// The text finder's occurrences under the case and whole-word options, and
// the phrase places of the browses' phrase highlighting.
#include "vellam32/browse/textfinder.h"

#include <gtest/gtest.h>

#include "vellam32/browse/searchstate.h"
#include "vmfil32/store/wordrules.h"

namespace {

using Spans = std::vector<std::pair<int, int>>;

// Positions count from 1 and the end is inclusive, so the middle word of "fox Fox FOX" is {5, 7}.
Spans spans(const WordPosQueue& q) {
  Spans v;
  for (const WordPosEntry& e : q) v.emplace_back(e.STARTPOS, e.ENDPOS);
  return v;
}

TEST(TextFinder, FindsEveryOccurrenceUnderTheOptions) {
  struct Case {
    uint8_t matchCase, wholeWords;
    const char* pattern;
    const char* text;
    Spans expected;
  };
  // Matches may overlap: "AA" in "aaa" gives {1, 2} and {2, 3}. Trailing blanks of a pattern are
  // dropped, and a pattern of blanks alone finds nothing. The whole-word rows pin which neighbours
  // block a match: "AB" is refused before 1 but found before 2 and a hyphen, and "12" is found
  // between letters but not beside a 3.
  const Case cases[] = {
      {0, 0, "", "anything", {}},
      {0, 0, "    ", "a    b", {}},
      {0, 0, "LONGER", "long", {}},
      {0, 0, "FOX", "fox Fox FOX", {{1, 3}, {5, 7}, {9, 11}}},
      {0, 0, "Fox", "fox Fox FOX", {}},  // ignoring case, the pattern is taken upper-cased
      {1, 0, "Fox", "fox Fox FOX", {{5, 7}}},
      {0, 0, "AA", "aaa", {{1, 2}, {2, 3}}},
      {0, 0, "CAT   ", "the CAT", {{5, 7}}},
      {0, 0, " CAT", "a cat", {{2, 5}}},  // leading blanks count
      {0, 1, "CAT", "the cat sat", {{5, 7}}},
      {0, 1, "CAT", "concat cats", {}},
      {0, 1, "AB", "AB1", {}},
      {0, 1, "AB", "AB2 AB-", {{1, 2}, {5, 6}}},
      {0, 1, "12", "A12B 12.", {{2, 3}, {6, 7}}},
      {0, 1, "12", "312 123", {}},
  };
  for (const Case& c : cases) {
    // The finder takes its options from the global SearchState, not as arguments, so they must be
    // set before the call.
    SearchState.MatchCase = c.matchCase;
    SearchState.WholeWords = c.wholeWords;
    WordPosQueue q{{99, 99}};  // the queue is emptied first
    const int32_t n = FindTextPositions(q, 20, c.pattern, c.text);
    EXPECT_EQ(spans(q), c.expected) << '"' << c.pattern << "\" in \"" << c.text << '"';
    EXPECT_EQ(n, static_cast<int32_t>(q.size()));
  }
  // SearchState outlives the test, so both options are switched off again for whatever runs next.
  SearchState.MatchCase = SearchState.WholeWords = 0;
}

TEST(TextFinder, PhrasePlacesSpanTheirWords) {
  DefaultWordRules();
  const auto phrase = [](std::initializer_list<const char*> words) {
    PhraseWordQ q;
    for (const char* w : words) q.push_back({rt::Str<40>(w), 0});
    return q;
  };
  // The stale entry proves that an empty phrase still empties the queue.
  WordPosQueue q{{1, 1}};
  MatchPhrase(q, 64000, "red car", phrase({}));
  EXPECT_TRUE(q.empty());
  const std::string text = "Red car,\r\n red  red\r\n car. red";
  // CR and LF each take a position. The "red" at 12 is followed by another "red", so the second
  // pair starts at 17 and ends with "car" at 25.
  MatchPhrase(q, 64000, text, phrase({"RED", "CAR"}));
  EXPECT_EQ(spans(q), (Spans{{1, 7}, {17, 25}})) << "at the start, and over a line break";
  MatchPhrase(q, 64000, text, phrase({"RED"}));
  EXPECT_EQ(spans(q), (Spans{{1, 3}, {12, 14}, {17, 19}, {28, 30}}));
}

}  // namespace

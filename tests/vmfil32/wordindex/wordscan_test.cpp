/*
 * Checks how text is cut into words, which of them the indexer accepts, and where search hits lie
 * in a text. All of this depends on global tables that say which characters may begin, continue or
 * end a word, and in them 0 allows and 1 forbids. The tests therefore load the built-in rules
 * first, and the one that changes them puts them back.
 */
#include "vmfil32/wordindex/wordscan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/text/upper.h"
#include "vmfil32/store/wordrules.h"

namespace {

void builtInRules() {
  // Clearing whole tables first makes the result independent of changes an earlier test made to
  // single characters.
  for (uint8_t* t : {IsJunkHash, StartWordHash, InWordHash, EndWordHash}) std::memset(t, 0, 256);
  DefaultWordRules();
  rt::resetUpperCaseMap();
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> out;
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  int n = static_cast<int>(text.size()), i = 0, j = 0;
  // i and j count from 0 and both belong to the word. In "The END." the first call gives 0 to 2;
  // the search then goes on from 3 and gives 4 to 6. Without moving i past j the same word would
  // be found again.
  while (vm::words::NextWordSpan(t, n, i, j)) {
    out.push_back(text.substr(static_cast<size_t>(i), static_cast<size_t>(j - i + 1)));
    i = j + 1;
  }
  return out;
}

using Words = std::vector<std::string>;

TEST(WordScan, SplitsUnderTheBuiltInRules) {
  builtInRules();
  // One full stop between letters stays in the word, but two in a row split it, and one at the end
  // is dropped. The plain apostrophe splits a word while the typographic one does not.
  struct Case {
    std::string text;
    Words words;
  } cases[] = {
      {"", {}},
      {"     ", {}},
      {"MAIL.BOX", {"MAIL.BOX"}},
      {"MAIL..BOX", {"MAIL", "BOX"}},
      {"The END.", {"The", "END"}},
      {"DON'T", {"DON", "T"}},
      {"DON\x92T", {"DON\x92T"}},
      {"a_b ~x c:d", {"a_b", "x", "c:d"}},
      {"back\\slash ^up", {"back\\slash", "^up"}},
      {"  (quoted) \"word\"", {"quoted", "word"}},
      {"x", {"x"}},
      {"caf\xe9 na\xefve", {"caf\xe9", "na\xefve"}},
      {"line\r\nnext", {"line", "next"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wordsOf(c.text), c.words) << c.text;
}

TEST(WordScan, FollowsChangedRules) {
  builtInRules();
  // '#' may begin a word but not end it; the full stop may begin one.
  StartWordHash['#'] = 0;
  InWordHash['#'] = 0;
  EndWordHash['#'] = 1;
  StartWordHash['.'] = 0;
  // A lone # would have to begin and end the word at once, so it gives none. For the same reason
  // "c#" loses its last character while "#d" keeps its first.
  EXPECT_EQ(wordsOf("a # b"), (Words{"a", "b"}));
  EXPECT_EQ(wordsOf("c# #d"), (Words{"c", "#d"}));
  EXPECT_EQ(wordsOf("..net"), (Words{".net"}));
  // A blank that may stand inside a word joins two words.
  InWordHash[' '] = 0;
  EXPECT_EQ(wordsOf("two words"), (Words{"two words"}));
  builtInRules();
}

TEST(WordScan, IndexerTakesWordsByLengthAndNumberRules) {
  builtInRules();
  // With numbers on, 1999 passes but 12345 does not, and FACADE, made up of hexadecimal digits
  // alone, is refused too. With numbers off FACADE is an ordinary word, whereas 1ST and A1 are
  // out. A single letter fails either way.
  struct Case {
    const char* word;
    bool withNumbers, withoutNumbers;
  } cases[] = {
      {"1999", true, false},   {"BEEF", true, true},     {"12345", false, false},
      {"FACADE", false, true}, {"1ST", true, false},     {"A1", true, false},
      {"10:30", false, false}, {"0X1F", false, false},   {"WORD", true, true},
      {"A", false, false},     {"^UP", false, false},    {"-5", true, false},
      {"$9.99", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vm::words::indexableWord(c.word, true), c.withNumbers) << c.word;
    EXPECT_EQ(vm::words::indexableWord(c.word, false), c.withoutNumbers) << c.word;
  }
  // The limit lies between these two: 39 characters are taken, 40 are not.
  EXPECT_TRUE(vm::words::indexableWord(std::string(39, 'W'), true));
  EXPECT_FALSE(vm::words::indexableWord(std::string(40, 'W'), true));
}

TEST(WordScan, HitPositionsOfOneWordAndOfHitWords) {
  builtInRules();
  // Starts with a leftover entry to show that each build empties the queue first.
  WordPosQueue q{{99, 99}};
  // Positions count from 1 and include both ends. Case and the blanks after the search word do not
  // matter, but the whole word must match, so MAILS is no hit.
  BUILDWORDPOSQ(q, 64000, "mail Mail MAILS", "MAIL      ");
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].STARTPOS, 1);
  EXPECT_EQ(q[0].ENDPOS, 4);
  EXPECT_EQ(q[1].STARTPOS, 6);
  EXPECT_EQ(q[1].ENDPOS, 9);

  BUILDWORDPOSQ(q, 64000, "      ", "MAIL");
  EXPECT_TRUE(q.empty());
  // MAILS begins at position 11, beyond the limit of 9.
  BUILDWORDPOSQ(q, 9, "mail Mail MAILS", "MAILS");  // only the first 9 characters
  EXPECT_TRUE(q.empty());

  HitWordQ hits(2);
  hits[0].THEWORD = "BOX";
  hits[1].THEWORD = "MAIL";
  // "mail.box" is a single word and matches neither entry, so the hits are Mail at 1, box at 6 and
  // BOX at 24 to 26, without its full stop.
  BUILDWORDPOSQ1(q, 64000, "Mail box, mail.box and BOX.", hits);
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].STARTPOS, 1);
  EXPECT_EQ(q[1].STARTPOS, 6);
  EXPECT_EQ(q[2].STARTPOS, 24);
  EXPECT_EQ(q[2].ENDPOS, 26);
}

}  // namespace

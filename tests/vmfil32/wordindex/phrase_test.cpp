#include "vmfil32/wordindex/phrase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "runtime/text/upper.h"
#include "vmfil32/store/wordrules.h"

namespace {

PhraseWordQ phraseOf(std::initializer_list<const char*> words) {
  PhraseWordQ q;
  for (const char* w : words) q.push_back({rt::Str<40>(w), 0});
  return q;
}

std::string spans(const PhraseWordQ& phrase, const std::string& text) {
  std::ostringstream s;
  for (const vm::PhraseSpan& p :
       vm::phraseSpans(phrase, text.data(), static_cast<int32_t>(text.size())))
    s << p.start << '-' << p.end << ' ';
  return s.str();
}

class Phrase : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::resetUpperCaseMap();
    for (uint8_t* t : {IsJunkHash, StartWordHash, InWordHash, EndWordHash}) std::memset(t, 0, 256);
    DefaultWordRules();
  }
};

TEST_F(Phrase, FoundWhereverItStands) {
  struct Case {
    PhraseWordQ phrase;
    const char* text;
    const char* spans;
  } cases[] = {
      {phraseOf({"A", "B"}), "x a b y", "3-5 "},
      {phraseOf({"A", "B"}), "A A B", "3-5 "},  // right after a partial match
      {phraseOf({"RED", "CAR"}), "red red car", "5-11 "},
      {phraseOf({"A", "A", "B"}), "a a a b", "3-7 "},
      {phraseOf({"A", "A"}), "a a a", "1-3 "},  // overlapping places: once
      {phraseOf({"A", "B"}), "a b, a b.", "1-3 6-8 "},
      {phraseOf({"MAIL"}), "mail Mail MAILS", "1-4 6-9 "},
      {phraseOf({"END"}), "the end.", "5-7 "},
      {phraseOf({"A", "B"}), "a\r\n  b", "1-6 "},  // across a line break
      {phraseOf({"A", "B"}), "a c b", ""},
      {phraseOf({"B", "A"}), "a b", ""},
      {phraseOf({}), "a b", ""},
      {phraseOf({"A"}), "... ,,, ", ""},
      {phraseOf({"MAIL", "BOX"}), "mail..box", "1-9 "},
      {phraseOf({"MAIL"}), "mail.box", ""},  // one word
      {phraseOf({"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}),
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", ""},  // 41 characters
  };
  for (const Case& c : cases) EXPECT_EQ(spans(c.phrase, c.text), c.spans) << c.text;
  EXPECT_TRUE(MatchPhraseWords(phraseOf({"RED", "CAR"}), "red red car   ", 14));
  EXPECT_FALSE(MatchPhraseWords(phraseOf({"RED", "CAR"}), "red red", 7));
}

// MatchPhraseWords cuts the text into words only around the places where
// the first phrase word stands; it answers as the scan of the whole text,
// also under rules where no character starts the scan afresh, where words
// end in characters trimmed off or at "..", where a letter has three
// spellings, and where phrase words repeat.
TEST_F(Phrase, MatchAnswersAsTheWholeScan) {
  const std::string letters = "abAB x.,-\r\n'";
  const PhraseWordQ phrases[] = {phraseOf({"A"}),      phraseOf({"A", "B"}), phraseOf({"AB"}),
                                 phraseOf({"A", "A"}), phraseOf({"B", "A", "B"}),
                                 phraseOf({"A.B"}),    phraseOf({"AB", "A"})};
  const std::function<void()> rules[] = {
      [] {},
      [] { StartWordHash[' '] = 0; },  // a blank may begin a word: nothing restarts the scan
      [] {
        EndWordHash['.'] = 1;  // trimmed off the end of a word
        StartWordHash['.'] = 0;
      },
      [] {
        InWordHash['-'] = 1;  // ends a word and is taken as the next one's start
        StartWordHash['-'] = 0;
        EndWordHash['x'] = 1;
      },
      [] { rt::UpperCaseMap['x'] = 'A'; },  // a third spelling of a letter
  };
  std::mt19937 random(7);
  for (size_t r = 0; r < std::size(rules); ++r) {
    SetUp();
    rules[r]();
    for (int round = 0; round < 1500; ++round) {
      std::string text(random() % 70, ' ');  // many places of the first word in one
      for (char& c : text) c = letters[random() % letters.size()];
      for (const PhraseWordQ& phrase : phrases) {
        const bool whole =
            !vm::phraseSpans(phrase, text.data(), static_cast<int32_t>(text.size()), true).empty();
        ASSERT_EQ(MatchPhraseWords(phrase, text.data(), static_cast<int32_t>(text.size())), whole)
            << "rules " << r << ", text \"" << text << "\", phrase " << phrase[0].LPWORD.clipped();
      }
    }
  }
  SetUp();  // the built-in rules and upper case for the tests that follow
}

}  // namespace

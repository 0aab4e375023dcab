#include "vmfil32/wordindex/phrase.h"

#include <gtest/gtest.h>

#include <cstring>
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

}  // namespace

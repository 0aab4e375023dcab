#include "vmfil32/wordindex/matchers.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/text/upper.h"

namespace {

// A word-list field: the word blank-padded to 40 characters.
std::string field(const std::string& word) { return word + std::string(40 - word.size(), ' '); }

int pattern(const std::string& p, const std::string& word, uint8_t b) {
  std::string f = field(word);
  return PatternSearch(p.data(), static_cast<int>(p.size()), f.data(), 40, b);
}

TEST(PatternSearch, WildcardsAndBoundaries) {
  struct Case {
    const char* pattern;
    const char* word;
    uint8_t boundary;
    int position;
  } cases[] = {
      {"HOUSE", "HOUSE", 0, 1},       {"USE", "HOUSE", 0, 3},
      {"H?USE", "HOUSE", 0, 1},       {"?O", "HOUSE", 0, 1},
      {"S?", "HOUSE", 0, 4},          {"O?S", "HOUSE", 0, 2},
      {"U?X", "HOUSE", 0, 0},         {"HOUSES", "HOUSE", 0, 0},  // longer than the word
      {"A?A", "BANANA", 0, 2},        {"??", "AB", 0, 1},
      // Whole word: the pattern must cover the whole trimmed word.
      {"HOUSE", "HOUSE", ' ', 1},     {"HOUS", "HOUSE", ' ', 0},
      {"OUSE", "HOUSE", ' ', 0},      {"H?USE", "HOUSE", ' ', 1},
      // End only: the match must end the word.
      {"USE", "HOUSE", 1, 3},         {"HOU", "HOUSE", 1, 0},
      {"ANA", "BANANA", 1, 4},  // the first window fails the test, the search goes on
      {"X", "", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pattern(c.pattern, c.word, c.boundary), c.position) << c.pattern << " in " << c.word;
  // Separators inside a text: below the boundary character.
  std::string text = "MY HOUSE.";
  EXPECT_EQ(PatternSearch("HOUSE", 5, text.data(), 9, 'A'), 4);
  EXPECT_EQ(PatternSearch("OUSE", 4, text.data(), 9, 'A'), 0);
}

TEST(ApproxMatch, DegreesOfDifference) {
  rt::resetUpperCaseMap();
  vm::ApproxWork work;
  auto approx = [&](const std::string& p, const std::string& word, int k, uint8_t b = 0,
                    bool exact = false) {
    std::string f = field(word);
    return ApproxMatch(p.data(), static_cast<int>(p.size()), f.data(), 40, b, exact, k, work,
                       rt::UpperCaseMap.data()) != 0;
  };
  EXPECT_TRUE(approx("HOUSE", "HOUSE", 0));
  EXPECT_TRUE(approx("HOUSE", "house", 0));         // folded
  EXPECT_FALSE(approx("HOUSE", "house", 0, 0, true));  // compared as stored
  EXPECT_FALSE(approx("HOUSE", "HORSE", 0));
  EXPECT_TRUE(approx("HOUSE", "HORSE", 1));
  EXPECT_TRUE(approx("HOUSE", "HOSE", 1) == false);  // shorter than the pattern
  EXPECT_TRUE(approx("HOUSE", "LIGHTHOUSES", 0));    // anywhere in the word
  EXPECT_FALSE(approx("HOUSE", "LIGHTHOUSES", 0, ' '));
  EXPECT_TRUE(approx("HOUSE", "LIGHTHOUSES", 1, ' '));
  EXPECT_TRUE(approx("COMPUTER", "KOMPUTR", 2) == false);  // shorter
  EXPECT_TRUE(approx("COMPUTR", "KOMPUTER", 2));
  EXPECT_FALSE(approx("COMPUTR", "KOMPUTER", 1));
  // A two-letter pattern with two differences matches any word of two letters or more.
  for (const char* w : {"XY", "QQQQ", "ZZZZZZZZZZ"}) EXPECT_TRUE(approx("AB", w, 2)) << w;
  EXPECT_FALSE(approx("AB", "X", 2));
}

TEST(Soundex, CodesAndMatches) {
  rt::resetUpperCaseMap();
  struct Case {
    const char* word;
    const char* code;
  } codes[] = {{"ROBERT", "R163"}, {"RUPERT", "R163"}, {"ASHCRAFT", "A2613"},
               {"TYMCZAK", "T52"}, {"LEE", "L"},       {"PFISTER", "P1236"},
               {"O'HARA", ""},     {"", ""},           {"WASHINGTONIANS", "W252352"}};
  for (const Case& c : codes) EXPECT_EQ(SoundexCode(c.word), c.code) << c.word;

  auto match = [](const std::string& code, const std::string& word) {
    std::string f = field(word);
    return SoundexMatch(code.data(), static_cast<int>(code.size()), f.data(), 40,
                        rt::UpperCaseMap.data());
  };
  EXPECT_EQ(match("R163", "RUPERT"), 1);
  EXPECT_EQ(match("R163", "ROBERTSON"), 1);  // its code begins with R163
  EXPECT_EQ(match("R163", "rupert"), 1);
  EXPECT_EQ(match("R163", "RUBIN"), 0);
  EXPECT_EQ(match("R163", "RUP"), 0);       // shorter than the code
  EXPECT_EQ(match("A2613", "ASHCRAFT"), 1);
  EXPECT_EQ(match("R163", "BOB ROBERT"), 5);  // the next word start
  EXPECT_EQ(match("L", "LEE"), 1);
}

}  // namespace

/*
 * Checks the small text helpers: lower-casing of single-byte text, the test for numeric user ids,
 * and access by position, which counts from 1 and accepts positions outside the text.
 */
#include "vmfil32/formats/textbits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vm::fmt;

TEST(TextBits, LowerCaseIsTheInverseOfTheUpperCaseTable) {
  EXPECT_EQ(lowerText("ABC xyz 12"), "abc xyz 12");
  EXPECT_EQ(lowerText("\xC0\xC9\xDE\x8A\x8C\x8E\x9F"), "\xE0\xE9\xFE\x9A\x9C\x9E\xFF");
  // D7 and F7 lie 20 hex apart like real pairs, so a plain shift over the range would wrongly turn
  // one into the other.
  EXPECT_EQ(lowerText("\xD7\xDF\xF7"), "\xD7\xDF\xF7");  // no pairs
}

// One sign, one point and outer blanks are allowed, but at least one digit is needed.
TEST(TextBits, UserIdNumbers) {
  struct Case {
    std::string in;
    bool numeric;
  } cases[] = {
      {"12345", true}, {" 678", true}, {"678 ", true}, {"1.5", true}, {"-3", true},
      {"1.2.3", false}, {"12a", false}, {"", false}, {"  ", false}, {".", false}, {"1 2", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isNumeric(c.in), c.numeric) << c.in;
}

TEST(TextBits, CharactersOutsideATextAreBlanks) {
  EXPECT_EQ(at("abc", 1), 'a');
  EXPECT_EQ(at("abc", 3), 'c');
  EXPECT_EQ(at("abc", 4), ' ');
  EXPECT_EQ(at("abc", 0), ' ');
  EXPECT_EQ(sub("abcdef", 2, 4), "bcd");
  EXPECT_EQ(sub("abcdef", 5, 99), "ef");
  EXPECT_EQ(sub("abcdef", 7, 9), "");
  EXPECT_EQ(sub("abcdef", 4, 3), "");
  EXPECT_EQ(from("abcdef", 6), "f");
  EXPECT_EQ(from("abcdef", 7), "");
  EXPECT_EQ(leadingNumber("  42x"), 42);
  EXPECT_EQ(leadingNumber("x42"), 0);
}

}  // namespace

/*
 * Checks the text and date helpers one by one on fixed values: fixed-width strings, Windows-1252
 * conversion, case mapping and comparison, and day and clock numbers. The tests share no data,
 * except that fixToday changes the day for the whole process and has to be undone.
 */
#include <gtest/gtest.h>

#include "runtime/text/cp1252.h"
#include "runtime/text/datetime.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"

namespace {

TEST(Str, PadsCutsAndClips) {
  rt::Str<5> s("ab");
  EXPECT_EQ(std::string(s.view()), "ab   ");
  EXPECT_EQ(s.clip(), "ab");
  s = "abcdefg";
  EXPECT_EQ(std::string(s.view()), "abcde");
  // Equality ignores trailing blanks, so the longer literal still matches.
  EXPECT_TRUE(s == "abcde   ");
  rt::Str<5> b;
  EXPECT_TRUE(b.blank());
  // No room for a length or terminator, which lets packed records hold these strings directly.
  static_assert(sizeof(rt::Str<7>) == 7);
}

TEST(Cp1252, RoundTripsEveryByte) {
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(rt::fromQt(rt::toQt(all)), all);
  EXPECT_EQ(rt::toQt("\x80\x9f\xe9"), QString::fromUtf8("€Ÿé"));
  // The snowman has no Windows-1252 code and becomes '?'.
  EXPECT_EQ(rt::fromQt(QString::fromUtf8("a€☃")), "a\x80?");
}

// Not a plain subtraction of 0x20: 0xFF goes to 0x9F, while 0xF7 and 0xDF stay.
TEST(UpperCase, MapsWindows1252Letters) {
  struct Case { unsigned char in, out; } cases[] = {
      {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {0xE9, 0xC9}, {0xFE, 0xDE}, {0xF7, 0xF7},
      {0xDF, 0xDF}, {0xFF, 0x9F}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {'1', '1'}};
  for (auto c : cases) EXPECT_EQ(rt::upper(c.in), c.out) << int(c.in);
}

TEST(UpperCase, ComparesWithoutCaseAndTrailingBlanks) {
  EXPECT_EQ(rt::compareNoCase("\xe9t\xe9  ", "\xc9T\xc9"), 0);
  EXPECT_LT(rt::compareNoCase("ab", "abc"), 0);
  EXPECT_GT(rt::compareNoCase("b", "A"), 0);
  EXPECT_EQ(rt::compareClipped("ab ", "ab"), 0);
  EXPECT_NE(rt::compareClipped("ab", "AB"), 0);
}

TEST(DateTime, DayNumbersRoundTrip) {
  EXPECT_EQ(rt::dayNumber(1800, 1, 1), 1);
  EXPECT_EQ(rt::dayNumber(1996, 2, 30), 0);
  EXPECT_EQ(rt::dayNumber(1799, 12, 31), 0);
  // 1800 was no leap year, so 59 is February 28 and 60 is March 1.
  for (int32_t n : {1, 59, 60, 61, 36524, 71000, 80000}) {
    rt::Ymd d = rt::calendarDate(n);
    EXPECT_EQ(rt::dayNumber(d.year, d.month, d.day), n);
  }
  rt::Ymd d = rt::calendarDate(rt::dayNumber(2000, 2, 29));
  EXPECT_EQ(d.year, 2000);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.day, 29);
  EXPECT_EQ(rt::weekday(rt::dayNumber(1996, 10, 3)), 4);  // a Thursday
  EXPECT_GT(rt::today(), rt::dayNumber(2020, 1, 1));
  rt::fixToday(rt::dayNumber(1996, 10, 3));
  EXPECT_EQ(rt::today(), rt::dayNumber(1996, 10, 3));
  // Zero brings the real clock back for later tests.
  rt::fixToday(0);
  EXPECT_GT(rt::today(), rt::dayNumber(2020, 1, 1)) << "the clock's day again";
}

TEST(DateTime, ClockTimes) {
  // Hundredths of a second: 3600 * 100.
  EXPECT_EQ(rt::clockTime(1, 0, 0), 360000);
  EXPECT_EQ(rt::clockTime(23, 59, 59, 99), 8639999);
  EXPECT_EQ(rt::clockTime(24, 0, 0), -1);
  rt::Hms t = rt::clockParts(rt::clockTime(14, 31, 5, 7));
  EXPECT_EQ(t.hour, 14);
  EXPECT_EQ(t.minute, 31);
  EXPECT_EQ(t.second, 5);
  EXPECT_EQ(t.hundredths, 7);
}

}  // namespace

/*
 * Checks how the date of a mail header becomes a day number and a clock time. MonthNr is tested
 * alone, then parseHeaderDate with whole values, with truncated ones and with its second argument
 * set. Expected values come from rt::dayNumber and rt::clockTime, so the tables hold calendar
 * fields and not raw numbers. The last test covers ParseHeaderDate, which stores its result in
 * NHR.
 */
#include "vmfil32/formats/message_dates.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/text/datetime.h"
#include "vmfil32/store/import_files.h"

namespace {

// Two-digit years from 80 up belong to the 1900s, lower ones to the 2000s: 80 gives 1980, 79 gives
// 2079. An all-lowercase "jan", a shortened "Ja" and a day the month lacks, such as 31 Feb, all
// give 0.
TEST(MonthNr, KnowsEnglishAndGermanMonthNames) {
  struct Case {
    int32_t day, year;
    std::string month;
    int y, m, d;  // 0: no date
  } cases[] = {
      {3, 1997, "Okt", 1997, 10, 3},   {3, 1997, "OKT", 1997, 10, 3},  {1, 1998, "Jan", 1998, 1, 1},
      {1, 1998, "JAN", 1998, 1, 1},    {9, 1999, "M\xE4r", 1999, 3, 9}, {9, 1999, "M\xC4R", 1999, 3, 9},
      {9, 1999, "Mar", 1999, 3, 9},    {2, 2000, "Mai", 2000, 5, 2},   {2, 2000, "MAY", 2000, 5, 2},
      {24, 1996, "Dez", 1996, 12, 24}, {24, 1996, "DEC", 1996, 12, 24}, {30, 1996, "Sep", 1996, 9, 30},
      {12, 98, "Jan", 1998, 1, 12},    {12, 80, "Jan", 1980, 1, 12},    {12, 5, "Jan", 2005, 1, 12},
      {12, 79, "Jan", 2079, 1, 12},
      {3, 1997, "Foo", 0, 0, 0},       {3, 1997, "jan", 0, 0, 0},      {3, 1997, "Ja", 0, 0, 0},
      {31, 1997, "Feb", 0, 0, 0},      {0, 1997, "Feb", 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MonthNr(c.day, c.year, c.month), c.y ? rt::dayNumber(c.y, c.m, c.d) : 0)
        << c.month << " " << c.day << " " << c.year;
}

// Date and time fail independently: "12 Foo 1998 10:22" loses its date but keeps 10:22, while "12
// Jan 1998 25:00" keeps its date. A missing or impossible time reads the same as midnight.
TEST(ParseHeaderDate, ReadsTheDateForms) {
  struct Case {
    std::string value;
    int y, mo, d;  // y 0: date 0
    int h, mi, s;
  } cases[] = {
      {"12-Jan-98 10:22", 1998, 1, 12, 10, 22, 0},
      {"12 Jan 1998 10:22:33", 1998, 1, 12, 10, 22, 33},
      {"12 Jan 98 10:22:33", 1998, 1, 12, 10, 22, 33},
      {"3 Feb 1998 10:22", 1998, 2, 3, 10, 22, 0},
      {"3-Feb-98 10:22:01", 1998, 2, 3, 10, 22, 1},
      {"Tue, 3 Feb 1998 10:22 +0100", 1998, 2, 3, 10, 22, 0},       // the zone is ignored
      {"Tue, 03 Feb 1998 10:22:33 -0500 (EST)", 1998, 2, 3, 10, 22, 33},
      {"Tue,  3  Feb  1998  10:22:33", 1998, 2, 3, 10, 22, 33},
      {"Tuesday, February 3, 1998 10:22", 1998, 2, 3, 10, 22, 0},
      {"  12 Jan 1998", 1998, 1, 12, 0, 0, 0},                      // no time
      {"12 Jan 1998 10:22:33\t", 1998, 1, 12, 10, 22, 33},
      {"Sat, 1 Mai 1999 08:00:00", 1999, 5, 1, 8, 0, 0},
      {"12 Foo 1998 10:22", 0, 0, 0, 10, 22, 0},                    // an unknown month
      {"12 Jan 1998 25:00", 1998, 1, 12, 0, 0, 0},                  // no such time
      {"", 0, 0, 0, 0, 0, 0},
      {"   ", 0, 0, 0, 0, 0, 0},
      {"garbage", 0, 0, 0, 0, 0, 0},
      {",", 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const MessageDate got = parseHeaderDate(c.value);
    EXPECT_EQ(got.date, c.y ? rt::dayNumber(c.y, c.mo, c.d) : 0) << c.value;
    EXPECT_EQ(got.time, rt::clockTime(c.h, c.mi, c.s)) << c.value;
  }
}

// Every cut of a date value reads without looking past its end.
TEST(ParseHeaderDate, EveryCutOfAValueReads) {
  for (std::string whole : {"Tue, 03 Feb 1998 10:22:33 -0500", "Tuesday, February 3, 1998 10:22",
                            "12-Jan-98 10:22"}) {
    for (std::size_t n = 0; n <= whole.size(); ++n) {
      const MessageDate got = parseHeaderDate(whole.substr(0, n));
      // Only the sign is checked, since a cut inside the year, as in "12-Jan-9", can leave a
      // different date that is still valid.
      EXPECT_GE(got.date, 0) << whole.substr(0, n);
      EXPECT_GE(got.time, 0) << whole.substr(0, n);
    }
  }
}

TEST(ParseHeaderDate, PegasusDropsTheWeekdayAndPadsTheDay) {
  struct Case {
    std::string value;
    int y, mo, d, h, mi, s;
  } cases[] = {
      {"Tue, 3 Feb 1998 10:22:33 +0100", 1998, 2, 3, 10, 22, 33},
      {"Tue, 13 Feb 1998 10:22:33", 1998, 2, 13, 10, 22, 33},
      {"3 Feb 1998 10:22", 1998, 2, 3, 10, 22, 0},
      {"13 Feb 98 10:22", 1998, 2, 13, 10, 22, 0},
  };
  for (const Case& c : cases) {
    const MessageDate got = parseHeaderDate(c.value, true);
    EXPECT_EQ(got.date, rt::dayNumber(c.y, c.mo, c.d)) << c.value;
    EXPECT_EQ(got.time, rt::clockTime(c.h, c.mi, c.s)) << c.value;
  }
}

TEST(ParseHeaderDate, SetsTheImportRecord) {
  // The 77 stands for values left by an earlier message; the empty header further down must
  // likewise overwrite both fields with 0.
  NHR.DATE = NHR.TIME = 77;
  ParseHeaderDate("12 Jan 1998 10:22:33");
  EXPECT_EQ(NHR.DATE, rt::dayNumber(1998, 1, 12));
  EXPECT_EQ(NHR.TIME, rt::clockTime(10, 22, 33));
  ParseHeaderDate("");
  EXPECT_EQ(NHR.DATE, 0);
  EXPECT_EQ(NHR.TIME, 0);
}

}  // namespace

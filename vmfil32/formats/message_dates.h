// Dates of imported messages: a day, a three-letter month name and a year
// as a day number (MonthNr), and the date and time of an internet "Date:"
// value (ParseHeaderDate).
#pragma once

#include <cstdint>
#include <string_view>

// The day number of day, month and year; the month is an English or German
// three-letter name, in capitals or with a capital first letter ("JAN" or
// "Jan", "MÄR" or "Mär", "MAI", "OKT", "DEZ", ...), compared exactly. A
// year below 100 lies in 2000-2079 (0 to 79) or 1980-1999 (80 to 99). 0
// when the month is not known or the date does not exist.
int32_t MonthNr(int32_t day, int32_t year, std::string_view month);
// The same for a month number (1 to 12) and a year of which only the last
// two digits count; 0 for another month.
int32_t twoDigitYearDate(int32_t day, int32_t month, int32_t year);

struct MessageDate {
  int32_t date = 0;  // day number, 0 when none
  int32_t time = 0;  // hundredths of a second after midnight
};

// The date and time of a "Date:" value. Read forms: "12-Jan-98 10:22",
// "12 Jan 1998 10:22:33", the same with a one-digit day, the RFC 822 form
// "Tue, 3 Feb 1998 10:22 +0100" (the zone ignored) and "Tuesday, February
// 3, 1998 10:22". A time of hours and minutes has seconds 0. A value the
// forms do not fit gives what the form read (an unknown month gives date
// 0); an empty value gives 0 and 0. With `pegasus` a leading weekday ("Tue,
// ") is dropped and a one-digit day gets a leading "0" before the value is
// read by the first form.
MessageDate parseHeaderDate(std::string_view value, bool pegasus = false);

// The same into NHR.DATE and NHR.TIME.
void ParseHeaderDate(std::string_view value, bool pegasus = false);

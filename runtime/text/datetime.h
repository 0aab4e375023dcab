// Day numbers and clock times.
//
// A date is a day number: day 1 is 1 January 1800, and every stored date in
// every record file counts from that same origin. 0 means "no date".
// A time is hundredths of a second after midnight: an hour is 360,000 and a
// day 8,640,000. 0 means "no time".
#pragma once

#include <cstdint>

namespace rt {

constexpr int32_t kHundredthsPerHour = 360000;
constexpr int32_t kHundredthsPerDay = 8640000;

struct Ymd {
  int year = 0, month = 0, day = 0;
};
struct Hms {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The day number of a calendar date; 0 when the date is not valid or before the origin.
int32_t dayNumber(int year, int month, int day);
// The calendar date of a day number (>= 1); {0,0,0} for 0 or less.
Ymd calendarDate(int32_t dayNumber);
// 0 Sunday ... 6 Saturday.
int weekday(int32_t dayNumber);

// Hundredths after midnight; -1 when a part is out of range.
int32_t clockTime(int hour, int minute, int second, int hundredths = 0);
Hms clockParts(int32_t time);

// Today's day number and the time now, on the local clock.
int32_t today();
int32_t clockNow();
// Makes today() give `day` from now on (0: the local clock's day again), so
// that a test which writes dates around today and a window that reads
// today for itself agree even when the clock passes midnight in between.
void fixToday(int32_t day);

}  // namespace rt

/*
 * Turns the date texts of messages into day numbers and times of day. parseHeaderDate upper-cases
 * the value, picks fixed columns or a scan by where the separators stand, and both ways end in
 * MonthNr and timeAt. Positions given to at and sub count from 1 and include the last one, while
 * find counts from 0, so offsets between them differ by one. Only ParseHeaderDate writes to NHR.
 */
#include "vmfil32/formats/message_dates.h"

#include <string>

#include "runtime/text/datetime.h"
#include "runtime/text/upper.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/store/import_files.h"

using vm::fmt::at;
using vm::fmt::leadingNumber;
using vm::fmt::sub;

namespace {

struct MonthName {
  std::string_view name;
  int month;
};

// Names are compared exactly. parseHeaderDate passes capitals, so the mixed-case entries serve
// direct callers of MonthNr.
constexpr MonthName kMonths[] = {
    {"JAN", 1},  {"Jan", 1},  {"FEB", 2},      {"Feb", 2},      {"MAR", 3},  {"M\xC4R", 3},
    {"Mar", 3},  {"M\xE4r", 3}, {"APR", 4},    {"Apr", 4},      {"MAY", 5},  {"MAI", 5},
    {"May", 5},  {"Mai", 5},  {"JUN", 6},      {"Jun", 6},      {"JUL", 7},  {"Jul", 7},
    {"AUG", 8},  {"Aug", 8},  {"SEP", 9},      {"Sep", 9},      {"OCT", 10}, {"OKT", 10},
    {"Oct", 10}, {"Okt", 10}, {"NOV", 11},     {"Nov", 11},     {"DEC", 12}, {"DEZ", 12},
    {"Dec", 12}, {"Dez", 12},
};

int monthOf(std::string_view name) {
  for (const MonthName& m : kMonths)
    if (name == m.name) return m.month;
  return 0;
}

// A year below 100 in 2000-2079 (0 to 79) or 1980-1999 (80 to 99).
int32_t withCentury(int32_t year) {
  if (year >= 0 && year < 80) return year + 2000;
  if (year >= 80 && year < 100) return year + 1900;
  // Years from 100 up, and negative ones, pass unchanged.
  return year;
}

// A reading position in the upper-cased value, 1-based.
struct Cursor {
  std::string_view t;
  std::size_t p = 1;

  void skipBlanks() {
    while (p <= t.size() && t[p - 1] == ' ') ++p;
  }
  std::string_view take(std::size_t n) {
    // p moves on by n even when fewer characters are left, so later reads must allow for a p past
    // the end.
    std::string_view s = sub(t, p, p + n - 1);
    p += n;
    return s;
  }
  // Up to the next blank (or the end).
  std::string_view word() {
    const std::size_t start = p;
    while (p <= t.size() && t[p - 1] != ' ') ++p;
    return sub(t, start, p - 1);
  }
};

// Hours and minutes, or hours, minutes and seconds, at position `start`.
int32_t timeAt(std::string_view t, std::size_t start) {
  // The character after "10:22" decides: a blank or the end means five characters without seconds,
  // anything else takes eight, as in "10:22:33".
  const bool short_ = start + 5 > t.size() || at(t, start + 5) == ' ';
  std::string_view field = sub(t, start, start + (short_ ? 4 : 7));
  long part[3] = {0, 0, 0};
  for (int i = 0; i < 3 && !field.empty(); ++i) {
    part[i] = leadingNumber(field);
    const std::size_t colon = field.find(':');
    field = colon == std::string_view::npos ? std::string_view{} : field.substr(colon + 1);
  }
  if (short_) part[2] = 0;
  const int32_t time = rt::clockTime(int(part[0]), int(part[1]), int(part[2]));
  // A negative clock time becomes midnight, so the date read with it is still used.
  return time < 0 ? 0 : time;
}

// Two-digit day, month name and year at fixed places; `d` is the length of
// the day (1 or 2).
MessageDate fixedForm(std::string_view t, std::size_t d) {
  // With d = 2, "12-JAN-98 10:22" has a blank at 10, so the year is at 8-9 and the time starts at
  // 11; in "12 JAN 1998 10:22" place 10 is a digit, the year is at 8-11 and the time starts at 13.
  const bool shortYear = at(t, d + 8) == ' ';
  const long day = leadingNumber(sub(t, 1, d));
  const std::string_view month = sub(t, d + 2, d + 4);
  const long year = leadingNumber(sub(t, d + 6, d + (shortYear ? 7 : 9)));
  return {MonthNr(int32_t(day), int32_t(year), month), timeAt(t, d + (shortYear ? 9 : 11))};
}

MessageDate commaForm(std::string_view t) {
  Cursor c{t};
  const std::size_t comma = t.find(',');
  long day = 0;
  std::string_view month;
  if (comma == 3) {  // "Tue, 3 Feb 1998 10:22"
    c.p = 5;
    c.skipBlanks();
    // A blank right after the first digit marks a one-digit day; taking two characters is for days
    // such as "13".
    day = leadingNumber(c.take(at(t, c.p + 1) == ' ' ? 1 : 2));
    c.skipBlanks();
    month = c.take(3);
  } else {  // "Tuesday, February 3, 1998 10:22"
    c.p = comma == std::string_view::npos ? 2 : comma + 2;
    c.skipBlanks();
    month = c.take(3);
    const std::size_t next = t.find(',', c.p - 1);
    if (next != std::string_view::npos) {
      // The day is the two characters before the second comma, " 3" or "13"; the rest of a long
      // month name is passed over unread.
      day = leadingNumber(sub(t, next - 1, next));
      c.p = next + 2;
    }
  }
  c.skipBlanks();
  const long year = leadingNumber(c.word());
  c.skipBlanks();
  return {MonthNr(int32_t(day), int32_t(year), month), timeAt(t, c.p)};
}

}  // namespace

int32_t MonthNr(int32_t day, int32_t year, std::string_view month) {
  const int m = monthOf(month);
  return m == 0 ? 0 : rt::dayNumber(withCentury(year), m, day);
}

int32_t twoDigitYearDate(int32_t day, int32_t month, int32_t year) {
  if (month < 1 || month > 12) return 0;
  // The century given is dropped: 1998 becomes 98 and then 1998 again, but 2085 becomes 85 and
  // then 1985.
  return rt::dayNumber(withCentury(year % 100), month, day);
}

MessageDate parseHeaderDate(std::string_view value, bool pegasus) {
  // The cast keeps characters above 127 from comparing as negative and being skipped where char is
  // signed.
  std::size_t first = 0;
  while (first < value.size() && static_cast<unsigned char>(value[first]) <= ' ') ++first;
  std::string t = rt::toUpper(vm::fmt::trimRight(value.substr(first)));
  if (t.empty()) return {};
  if (pegasus) {
    if (at(t, 4) == ',') t = std::string(vm::fmt::trimLeft(vm::fmt::from(t, 6)));
    // fixedForm with d = 2 needs a two-character day, so "3 FEB 98" becomes "03 FEB 98".
    if (at(t, 2) == ' ' || at(t, 2) == '-') t.insert(0, "0");
    return fixedForm(t, 2);
  }
  // Both separators must be the same character; places 3 and 7 mean a two-digit day, 2 and 6 a
  // one-digit day.
  if ((at(t, 3) == '-' && at(t, 7) == '-') || (at(t, 3) == ' ' && at(t, 7) == ' ')) return fixedForm(t, 2);
  if ((at(t, 2) == '-' && at(t, 6) == '-') || (at(t, 2) == ' ' && at(t, 6) == ' ')) return fixedForm(t, 1);
  return commaForm(t);
}

void ParseHeaderDate(std::string_view value, bool pegasus) {
  const MessageDate d = parseHeaderDate(value, pegasus);
  NHR.DATE = d.date;
  NHR.TIME = d.time;
}

/*
 * Judges one line at a time, without state, by two kinds of test. IsHeaderKeyword and
 * IsInternetHeader compare with known names, while IsHeaderLine and IsBodyLine look only at where
 * the first colon or blank stands. IsMboxSeparator splits a "From " line into words and looks for
 * a date among them, first behind a sender and then without one; IsHeaderKeyword falls back on it
 * when no name fits.
 */
#include "vmfil32/formats/header_lines.h"

#include <algorithm>
#include <vector>

#include "runtime/text/upper.h"
#include "vmfil32/formats/textbits.h"

namespace {

struct Keyword {
  std::string_view text;
  uint8_t code;
};

// Names must be in capitals and end with their colon. The colon keeps one name from being the
// beginning of another, so the order of the entries does not matter.
constexpr Keyword kKeywords[] = {
    {"COMMENTS:", HeaderOther},
    {"CONTENT-MD5:", HeaderOther},
    {"CONTENT-TYPE:", HeaderOther},
    {"CONTENT-LENGTH:", HeaderOther},
    {"CONTENT-TRANSFER-ENCODING:", HeaderOther},
    {"DATE:", HeaderDate},
    {"FROM:", HeaderFrom},
    {"IN-REPLY-TO:", HeaderOther},
    {"MESSAGE-ID:", HeaderMessageId},
    {"MIME-VERSION:", HeaderOther},
    {"NEWSGROUPS:", HeaderNewsgroups},
    {"PATH:", HeaderOther},
    {"RECEIVED:", HeaderOther},
    {"REPLY-TO:", HeaderOther},
    {"RETURN-PATH:", HeaderOther},
    {"SUBJECT:", HeaderSubject},
    {"SENDER:", HeaderOther},
    {"STATUS:", HeaderOther},
    {"TO:", HeaderTo},
    {"URL:", HeaderOther},
    {"X-UIDL:", HeaderOther},
    {"X-MAILER:", HeaderOther},
    {"X-SENDER:", HeaderOther},
    {"X-MIME-AUTOCONVERTED:", HeaderOther},
    {"X-AUTHENTICATION-WARNING:", HeaderOther},
};

// A mailbox separator: "FROM " with an "@" in characters 7 to 50, or with
// " - " right after "FROM" or one blank later ("From - date").
bool isSeparator(std::string_view up) {
  if (!up.starts_with("FROM ")) return false;
  if (vm::fmt::sub(up, 7, 50).find('@') != std::string_view::npos) return true;
  // Positions count from 1 and include both ends: in "FROM - FRI" characters 5 to 7 are " - ".
  return vm::fmt::sub(up, 5, 7) == " - " || vm::fmt::sub(up, 6, 8) == " - ";
}

// ---- The date of a separator line ----

bool isDigits(std::string_view t, std::size_t min, std::size_t max) {
  if (t.size() < min || t.size() > max) return false;
  return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view withoutComma(std::string_view t) { return t.ends_with(',') ? t.substr(0, t.size() - 1) : t; }

// A three-letter English name of `names` or its full form (any case).
bool isNameOf(std::string_view t, std::initializer_list<std::string_view> names) {
  t = withoutComma(t);
  if (t.size() < 3) return false;
  const std::string up = rt::toUpper(t);
  // A longer word needs the right first three letters and nothing but letters after them: "Sept"
  // passes as SEP, "Dec18" does not pass as DEC.
  for (std::string_view n : names)
    if (up.starts_with(n) && (up.size() == 3 || std::all_of(up.begin(), up.end(), [](char c) { return c >= 'A' && c <= 'Z'; })))
      return true;
  return false;
}

bool isWeekday(std::string_view t) { return isNameOf(t, {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"}); }
bool isMonth(std::string_view t) {
  return isNameOf(t, {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"});
}
bool isDay(std::string_view t) {
  t = withoutComma(t);
  // The digit test limits the number to two digits before it is read; "18," passes, "0" and "32"
  // do not.
  return isDigits(t, 1, 2) && vm::fmt::leadingNumber(t) >= 1 && vm::fmt::leadingNumber(t) <= 31;
}
bool isYear(std::string_view t) { return isDigits(t, 2, 4); }
// h:mm, hh:mm or hh:mm:ss
bool isTime(std::string_view t) {
  const std::size_t colon = t.find(':');
  if (colon == std::string_view::npos || !isDigits(t.substr(0, colon), 1, 2)) return false;
  const std::string_view rest = t.substr(colon + 1);
  // Only the shape is tested, not the range of hours or minutes. For "17:14:03" the rest is
  // "14:03", five characters with a colon in the middle.
  return isDigits(rest, 2, 2) || (rest.size() == 5 && rest[2] == ':' && isDigits(rest.substr(0, 2), 2, 2) &&
                                  isDigits(rest.substr(3), 2, 2));
}
bool isZone(std::string_view t) {
  // Reading the first character needs a word that is not empty, which separatorWords guarantees by
  // starting each word at a character other than a blank or TAB.
  if ((t.front() == '+' || t.front() == '-') && isDigits(t.substr(1), 4, 4)) return true;
  return t.size() <= 5 && std::all_of(t.begin(), t.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

using Tokens = std::vector<std::string_view>;

// A date from token k on: [weekday] month day time [zones] year, or
// [weekday] day month year time.
bool isDateFrom(const Tokens& t, std::size_t k) {
  // A position past the last word fails each test, so a short line needs no length check of its
  // own.
  auto is = [&t](std::size_t i, bool (*test)(std::string_view)) { return i < t.size() && test(t[i]); };
  if (is(k, isWeekday)) ++k;
  if (is(k, isMonth)) {
    std::size_t i = k + 1;
    if (!is(i, isDay) || !is(i + 1, isTime)) return false;
    i += 2;
    for (int zones = 0; zones < 2 && is(i, isZone) && !is(i, isYear); ++zones) ++i;
    // Words after the year are not looked at. For "Fri Dec 18 17:14:03 GMT 2026" k moves to 1, i
    // to 4, past the zone to 5, and the year fits there.
    return is(i, isYear);
  }
  return is(k, isDay) && is(k + 1, isMonth) && is(k + 2, isYear) && is(k + 3, isTime);
}

// The words of a separator line after "From "; a first word that begins
// with a double quote runs to the closing quote and on to the next blank.
Tokens separatorWords(std::string_view rest) {
  Tokens out;
  std::size_t i = 0;
  // The longest date read takes eight words: sender, weekday, month, day, time, two zones and
  // year. The limit of 12 leaves room for that and bounds the work on a long text line.
  while (i < rest.size() && out.size() < 12) {
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
    if (i >= rest.size()) break;
    std::size_t end = i;
    // Without a closing quote the word runs to the end of the line, so no date is left to find.
    if (out.empty() && rest[i] == '"') end = std::min(rest.find('"', i + 1), rest.size());
    end = std::min(rest.find_first_of(" \t", end), rest.size());
    out.push_back(rest.substr(i, end - i));
    i = end;
  }
  return out;
}

}  // namespace

bool IsMboxSeparator(std::string_view line) {
  if (!line.starts_with("From ")) return false;
  const Tokens words = separatorWords(line.substr(5));
  if (words.empty()) return false;
  if (words.size() == 1 && words[0] == "-") return true;
  // Position 1 takes the first word as the sender; position 0 covers a line whose sender is left
  // out.
  return isDateFrom(words, 1) || isDateFrom(words, 0);
}

uint8_t IsHeaderKeyword(std::string_view line) {
  const std::string up = rt::toUpper(line);
  for (const Keyword& k : kKeywords)
    if (up.starts_with(k.text)) return k.code;
  // IsMboxSeparator gets the line as given, because it compares "From " exactly and would refuse
  // the upper-cased copy.
  return isSeparator(up) || IsMboxSeparator(line) ? HeaderOther : HeaderNone;
}

bool IsInternetHeader(std::string_view text) {
  // The cut saves upper-casing a whole message; the longest name below, "MESSAGE-ID:", has 11
  // characters.
  const std::string up = rt::toUpper(text.substr(0, std::min<std::size_t>(text.size(), 15)));
  for (std::string_view k : {"SENDER:", "RECEIVED:", "MESSAGE-ID:", "FROM:", "DATE:", "SUBJECT:", "TO:"})
    if (up.starts_with(k)) return true;
  return false;
}

bool IsLetter(std::string_view text) {
  if (text.empty()) return false;
  const char c = text.front();
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsBodyLine(std::string_view line) {
  if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) return false;
  const std::string_view head = line.substr(0, std::min<std::size_t>(line.size(), 49));
  const std::size_t gap = head.find_first_of(" \t");
  if (gap == std::string_view::npos && line.size() > 49) return true;  // a long first word
  // Here a line without a gap has at most 49 characters, so `head` is all of it. "Subject: x"
  // gives the word "Subject:" and is no body line; "Note that:" gives "Note" and is one, and so is
  // an empty line.
  const std::string_view word = gap == std::string_view::npos ? vm::fmt::trimRight(head) : head.substr(0, gap);
  return !(word.size() >= 2 && word.back() == ':');
}

bool IsHeaderLine(std::string_view line) {
  if (line.empty()) return false;
  if (line.front() == ' ' || line.front() == '\t') return true;
  const std::size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  // Bytes above 127 fail whether char is signed or not: they are negative or too large. "Note
  // this: x" fails on its blank, but a text line such as "Note: x" passes.
  return std::all_of(line.begin(), line.begin() + colon, [](char c) { return c > ' ' && c < 127; });
}

std::string StripRe(std::string_view subject) {
  std::string_view s = vm::fmt::trimLeft(subject);
  // One prefix goes, not a chain of them: "Re: Re: plan" becomes "Re: plan".
  if (rt::toUpper(s.substr(0, std::min<std::size_t>(s.size(), 3))) == "RE:") s = vm::fmt::trimLeft(s.substr(3));
  return std::string(s.substr(0, std::min<std::size_t>(s.size(), 100)));
}

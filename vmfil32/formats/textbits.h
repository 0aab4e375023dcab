// Small text operations the format parsers share: 1-based character access
// that reads blanks beyond the end (as in a blank-padded field), left and
// right trimming, lower case through the library's one upper-case table,
// hexadecimal digits, and the number test of forum-service user ids.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/text/upper.h"

namespace vm::fmt {

// Character pos (1-based) of s, a blank outside it.
inline char at(std::string_view s, std::size_t pos) {
  return pos >= 1 && pos <= s.size() ? s[pos - 1] : ' ';
}

// Characters from..to (1-based, inclusive) of s, cut to what s holds.
inline std::string_view sub(std::string_view s, std::size_t from, std::size_t to) {
  if (from < 1) from = 1;
  if (from > s.size() || to < from) return {};
  return s.substr(from - 1, std::min(to, s.size()) - from + 1);
}

// s from character pos (1-based) to its end.
inline std::string_view from(std::string_view s, std::size_t pos) {
  return pos >= 1 && pos <= s.size() ? s.substr(pos - 1) : std::string_view{};
}

inline std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}
inline std::string_view trimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
inline std::string_view trim(std::string_view s) { return trimRight(trimLeft(s)); }
// s without the trailing characters that `chars` lists.
inline std::string_view trimTrailing(std::string_view s, std::string_view chars) {
  while (!s.empty() && chars.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

inline bool startsWith(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }

// Lower case: the inverse of UpperCaseMap, so that upper and lower case
// agree for every byte the table pairs. Each thread keeps the inverse and
// the table it was made from, and makes it again when the table changed.
inline std::string lowerText(std::string_view s) {
  thread_local std::array<unsigned char, 256> madeFrom{}, lower{};
  thread_local bool made = false;
  if (!made || madeFrom != rt::UpperCaseMap) {
    madeFrom = rt::UpperCaseMap;
    for (unsigned c = 0; c < 256; ++c) lower[c] = static_cast<unsigned char>(c);
    for (int c = 255; c >= 0; --c) {  // a low byte wins over a high one
      unsigned char u = madeFrom[static_cast<unsigned char>(c)];
      if (u != c) lower[u] = static_cast<unsigned char>(c);
    }
    made = true;
  }
  std::string out(s);
  for (char& c : out) c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
  return out;
}

// A number as the user-id rules take it: digits with at most one decimal
// point, an optional sign, blanks around it allowed.
inline bool isNumeric(std::string_view s) {
  s = trim(s);
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  bool digit = false, point = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// The value of a hexadecimal digit in either case; -1 for another character.
inline int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The leading decimal digits of s after leading blanks, as a number; 0 when
// there are none. Stops before overflow.
inline long leadingNumber(std::string_view s) {
  s = trimLeft(s);
  long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9' || n > 100000000L) break;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace vm::fmt

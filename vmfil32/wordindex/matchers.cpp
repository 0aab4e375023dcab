/*
 * Matches a pattern or a Soundex code against fixed-width text. The three searches trim trailing
 * spaces first and return a 1-based position, or 0 for no match, so callers can test the result
 * directly. PatternSearch looks for exact characters with "?" as a wildcard, ApproxMatch allows a
 * number of differences, and SoundexMatch compares words by sound. SoundexCode makes codes by the
 * same digit rules that SoundexMatch applies to the text.
 */
#include "vmfil32/wordindex/matchers.h"

#include <algorithm>
#include <array>

namespace {

// The Soundex digit of each letter A to Z; vowels and H, W, Y have "0".
constexpr const char kSoundexDigits[] = "01230120022455012623010202";

int trimmed(const char* text, int n) {
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

// Unsigned, so characters above 127 give valid table indexes and compare higher than a space.
unsigned char byteAt(const char* s, int i) { return static_cast<unsigned char>(s[i]); }

// The boundary test of a window [p, p + m) (0-based) in a text of n characters.
bool boundaryHolds(const char* text, int n, int p, int m, uint8_t boundary) {
  // 0 tests nothing and 1 tests only the end of the text. Any other value demands that both
  // neighbours lie below it: with a space, CAT inside CATS fails because S is not below it.
  if (boundary == 0) return true;
  const int after = p + m;
  if (boundary == 1) return after >= n || byteAt(text, after) < ' ';
  if (p > 0 && byteAt(text, p - 1) >= boundary) return false;
  return after >= n || byteAt(text, after) < boundary;
}

char soundexDigit(unsigned char upperLetter) { return kSoundexDigits[upperLetter - 'A']; }

bool isUpperLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

int PatternSearch(const char* pattern, int m, const char* text, int n, uint8_t boundary) {
  n = trimmed(text, n);
  if (n == 0 || m <= 0 || n < m) return 0;
  // Horspool skip table; a "?" stands for every character, so no shift may
  // pass over the last "?" before the pattern's end.
  int fallback = m;
  // In "A?CD" the last "?" sits two places before the end, so an unknown character shifts the
  // window by 2 instead of 4.
  for (int i = 0; i < m - 1; ++i)
    if (pattern[i] == '?') fallback = m - 1 - i;
  std::array<int, 256> skip;
  skip.fill(fallback);
  for (int i = 0; i < m - 1; ++i) {
    int& s = skip[byteAt(pattern, i)];
    // The smaller shift wins, so a "?" or a later repeat of the letter is not jumped over; A in
    // "A?CD" would give 3 but stays at 2.
    s = std::min(s, m - 1 - i);
  }
  for (int p = 0; p + m <= n;) {
    int i = m - 1;
    while (i >= 0 && (pattern[i] == '?' || pattern[i] == text[p + i])) --i;
    if (i < 0 && boundaryHolds(text, n, p, m, boundary)) return p + 1;
    // Every shift is at least 1, so the loop ends. A match that fails the boundary test moves on
    // the same way.
    p += skip[byteAt(text, p + m - 1)];
  }
  return 0;
}

// Fills a table of differences column by column: row i holds the fewest needed to fit the first i
// pattern characters to text ending at character j. Only the text goes through upperMap, so
// without exactCase the pattern must already be in upper case.
int ApproxMatch(const char* pattern, int m, const char* text, int n, uint8_t boundary,
                bool exactCase, int k, vm::ApproxWork& work, const unsigned char* upperMap) {
  n = trimmed(text, n);
  // A text shorter than the pattern is refused even when k would cover the missing characters.
  if (n == 0 || m <= 0 || m > vm::kApproxMaxPattern || n < m) return 0;
  // Two distance columns and the start of the best occurrence per row,
  // swapped from column to column.
  int32_t* d = work.column[0];
  int32_t* e = work.column[1];
  int32_t* dStart = work.column[2];
  int32_t* eStart = work.column[3];
  for (int i = 0; i <= m; ++i) {
    d[i] = i;
    dStart[i] = 1;
  }
  for (int j = 1; j <= n; ++j) {
    unsigned char c = byteAt(text, j - 1);
    if (!exactCase) c = upperMap[c];
    // Row 0 costs nothing in any column, which lets an occurrence begin anywhere in the text.
    e[0] = 0;
    eStart[0] = j;
    dStart[0] = j;
    for (int i = 1; i <= m; ++i) {
      const int32_t diagonal = d[i - 1] + (byteAt(pattern, i - 1) == c ? 0 : 1);
      const int32_t left = d[i] + 1;
      const int32_t above = e[i - 1] + 1;
      if (diagonal <= left && diagonal <= above) {
        e[i] = diagonal;
        eStart[i] = dStart[i - 1];
      } else if (above <= left) {
        e[i] = above;
        eStart[i] = eStart[i - 1];
      } else {
        e[i] = left;
        eStart[i] = dStart[i];
      }
    }
    // The first column within k wins, not the best one. CAT on CUT with k 1 reaches row 3 with 1
    // difference at the T and returns 1. The boundary looks only at the character after the match.
    if (e[m] <= k &&
        (boundary == 0 || j == n || byteAt(text, j) < boundary))
      return std::max(1, static_cast<int>(eStart[m]));
    std::swap(d, e);
    std::swap(dStart, eStart);
  }
  return 0;
}

// Keeps the first character and adds digits without a length limit. Anything but A to Z after the
// first character gives an empty code.
std::string SoundexCode(std::string_view word) {
  while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
  if (word.empty()) return {};
  std::string code(1, word[0]);
  char last = 0;
  for (size_t i = 1; i < word.size(); ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    if (!isUpperLetter(c)) return {};
    const char digit = soundexDigit(c);
    // A vowel does not reset last, so equal digits merge across it: BANANA gives B5, not B55.
    if (digit != '0' && digit != last) {
      code += digit;
      last = digit;
    }
  }
  return code;
}

// Tries the code at the start of each word in the text and stops once its digits are used up, so
// B5 finds BANANA and also BANDIT.
int SoundexMatch(const char* code, int codeLength, const char* text, int n,
                 const unsigned char* upperMap) {
  n = trimmed(text, n);
  if (n == 0 || codeLength <= 0 || n < codeLength) return 0;
  const auto first = static_cast<unsigned char>(code[0]);
  // A word runs on through characters from "0" upward; a space ends it.
  auto skipWord = [&](int p) {
    while (p < n && byteAt(text, p) >= '0') ++p;
    return p;
  };
  int p = 0;
  while (p < n) {
    const unsigned char c = upperMap[byteAt(text, p)];
    if (!isUpperLetter(c)) {
      ++p;
      continue;
    }
    // A word with another first letter is skipped whole, so a match cannot begin in its middle.
    if (c != first) {
      p = skipWord(p + 1);
      continue;
    }
    const int start = p;
    int matched = 1;
    char previous = 0;
    ++p;
    for (; matched < codeLength; ++p) {
      if (p >= n || byteAt(text, p) <= '0') break;
      const unsigned char l = upperMap[byteAt(text, p)];
      if (!isUpperLetter(l)) continue;
      const char digit = soundexDigit(l);
      if (digit == '0' || digit == previous) continue;
      if (digit != code[matched]) break;
      previous = digit;
      ++matched;
    }
    if (matched == codeLength) return start + 1;
    p = skipWord(p);
  }
  return 0;
}

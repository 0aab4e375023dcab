// The word matchers of the word lookup: whether one word of the word list
// matches a request. They run once per word-list record, on the raw
// fixed-width word field, allocate nothing and return a 1-based position
// (0 = no match). Each ignores the trailing blanks of the text it searches
// and fails at once when what is left is shorter than the pattern or code.
//
// Boundary character B: 0 = no boundary test; 1 = only the end of a match is
// tested, against the space; any other value: a character whose code is B or
// above belongs to a word, one below B separates words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vm {

// The longest pattern ApproxMatch takes.
inline constexpr int kApproxMaxPattern = 256;

// The work area of ApproxMatch: five columns of 257 entries, reused from
// call to call.
struct ApproxWork {
  int32_t column[5][kApproxMaxPattern + 1];
};

}  // namespace vm

// The leftmost position where the pattern (m characters, "?" matching any
// one character) stands in the text (n characters) and passes the boundary
// test of B; 0 when none.
int PatternSearch(const char* pattern, int m, const char* text, int n, uint8_t boundary);

// Non-zero (the start of the occurrence) when the pattern occurs in the text
// with at most k differences (changed, left out or added characters), the
// end of the occurrence passing the boundary test of B (end only); 0 when not.
// The text's characters are folded through `upperMap` unless `exactCase`.
// A pattern longer than kApproxMaxPattern, or empty, never matches.
int ApproxMatch(const char* pattern, int m, const char* text, int n, uint8_t boundary,
                bool exactCase, int k, vm::ApproxWork& work, const unsigned char* upperMap);

// The Soundex code of an upper-case word: its first character, then the
// digit of each further letter that is not 0 and differs from the digit
// last appended (neither cut to four characters nor padded). Blank when a
// character after the first is not a letter A-Z, or the word is empty.
std::string SoundexCode(std::string_view word);

// The position of the first word of the text whose Soundex code begins with
// `code` (its first letter, then its digits); 0 when none.
int SoundexMatch(const char* code, int codeLength, const char* text, int n,
                 const unsigned char* upperMap);

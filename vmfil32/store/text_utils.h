// Small text helpers of the library, shared by both programs: the substring
// search with its whole-word rule (AISINB), the split of a person's full
// name (ParseName) and the near-duplicate test of two message texts
// (DupString).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/text/str.h"

// The longest text AISINB searches: the longest message text a record holds.
constexpr std::size_t kSearchTextMax = 64000;

// The 1-based position of the first occurrence of a in b, both without
// trailing blanks, or 0. Bytes compare exactly (case matters); an empty a
// gives 0. b is searched through its first kSearchTextMax characters, so a
// hit anywhere in a message text is found.
//
// With wholeWord != 0 an occurrence counts only when the characters just
// before and just after it (where they exist) are not word characters:
// the digits when a is a number as a whole ("12", "-3", "4.5"), otherwise
// the letters A-Z and a-z, the character "1" and the bytes 128 to 133.
int32_t AISINB(uint8_t wholeWord, std::string_view a, std::string_view b);

// The two halves of that whole-word rule, for the browses that highlight
// what AISINB found: whether a (without trailing blanks) is a number as a
// whole, and whether c is a word character next to such a pattern.
bool isSearchNumber(std::string_view a);
bool isSearchWordChar(unsigned char c, bool numeric);

// Splits a full name at its last blank into first names and a last name.
// A last word that is a generation suffix ("I", "II", "III", "IV", "V", or
// the same written with a small L for each I) stays with the word before
// it ("Anna Berg III": "Berg III", "Anna"). A name of one word, or of one
// word and a suffix, is all last name.
void ParseName(std::string& lastName, std::string& firstName, std::string_view fullName);

// The same into fixed fields (cut at their lengths).
template <std::size_t L, std::size_t F>
void ParseName(rt::Str<L>& lastName, rt::Str<F>& firstName, std::string_view fullName) {
  std::string last, first;
  ParseName(last, first, fullName);
  lastName = last;
  firstName = first;
}

// DupString kinds.
enum DupKind : uint8_t {
  DupWithImport = 1,  // the stored text of id1 against the import's text in memory (NHR_MSGTEXT)
  DupStored = 2,      // the stored texts of id1 and id2
};

// 1 when the two message texts are near duplicates: the shorter one (both
// without trailing blanks) is the start of the longer, and their lengths
// differ by less than 20 characters. A missing text counts as empty, so it
// duplicates any text shorter than 20 characters. The texts are read
// through the MsgText record buffer of the database named by Mem.Dirnamn,
// which afterwards holds the last record read. Any other kind gives 0.
uint8_t DupString(uint8_t kind, uint32_t id1, uint32_t id2);

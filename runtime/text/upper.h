// Upper case and case-insensitive comparison of Windows-1252 text.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace rt {

// Entry c is the upper-case form of the Windows-1252 character c; characters
// without an upper-case form map to themselves. Keys, searches and word rules
// all decide case through this one table.
extern std::array<unsigned char, 256> UpperCaseMap;

// Sets every entry back to the upper case of its own character.
void resetUpperCaseMap();

inline unsigned char upper(unsigned char c) { return UpperCaseMap[c]; }
std::string toUpper(std::string_view s);

// Compares through UpperCaseMap; trailing blanks do not matter. <0, 0, >0.
int compareNoCase(std::string_view a, std::string_view b);
// Byte comparison where trailing blanks do not matter.
int compareClipped(std::string_view a, std::string_view b);

}  // namespace rt

/*
 * Folds the case of single-byte text through a 256-entry table and orders strings with or without
 * regard to case. toUpper() and compareNoCase() look up each byte they handle in the table, so a
 * changed entry affects both at once; compareClipped() does not use it.
 */
#include "runtime/text/upper.h"

#include <algorithm>
#include <cstring>

#include "runtime/text/str.h"

namespace rt {
namespace {

constexpr unsigned char upperOf(unsigned c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  // 0xF7 is the division sign; subtracting 32 would turn it into the multiplication sign, 0xD7.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return static_cast<unsigned char>(c);
  }
}

constexpr std::array<unsigned char, 256> builtInMap() {
  std::array<unsigned char, 256> m{};
  for (unsigned c = 0; c < 256; ++c) m[c] = upperOf(c);
  return m;
}

}  // namespace

// Filled at compile time, so initialisers of other static objects can already use it.
constinit std::array<unsigned char, 256> UpperCaseMap = builtInMap();

void resetUpperCaseMap() { UpperCaseMap = builtInMap(); }

std::string toUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(UpperCaseMap[static_cast<unsigned char>(c)]);
  return out;
}

int compareNoCase(std::string_view a, std::string_view b) {
  a = clipped(a);
  b = clipped(b);
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int d = int(UpperCaseMap[static_cast<unsigned char>(a[i])]) -
            int(UpperCaseMap[static_cast<unsigned char>(b[i])]);
    if (d) return d;
  }
  // The common part is equal, so the shorter text sorts first: "AB" before "ABC".
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int compareClipped(std::string_view a, std::string_view b) {
  a = clipped(a);
  b = clipped(b);
  size_t n = std::min(a.size(), b.size());
  if (int d = std::memcmp(a.data(), b.data(), n)) return d;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace rt

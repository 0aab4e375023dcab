/*
 * Converts between Windows-1252 bytes and Unicode through one table read in both directions, so
 * every byte survives a round trip through QString.
 */
#include "runtime/text/cp1252.h"

#include <QList>

namespace rt {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char32_t cp1252ToUnicode(unsigned char c) {
  if (c >= 0x80 && c <= 0x9F) return kHigh[c - 0x80];
  return c;
}

// Returns 0 both for U+0000 and for a character the code page lacks; fromQt() tells them apart by
// looking at u.
unsigned char unicodeToCp1252(char32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
  // U+20AC is found at i = 0 and gives 0x80, while U+0080 is not in the table and gives 0.
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == u) return static_cast<unsigned char>(0x80 + i);
  return 0;
}

QString toQt(std::string_view cp1252) {
  QString out;
  // Each byte becomes exactly one UTF-16 unit, as no table entry exceeds 0xFFFF.
  out.resize(static_cast<qsizetype>(cp1252.size()));
  QChar* p = out.data();
  for (unsigned char c : cp1252) *p++ = QChar(static_cast<char16_t>(cp1252ToUnicode(c)));
  return out;
}

std::string fromQt(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  // UCS-4 joins surrogate pairs, so a character beyond U+FFFF yields one '?', not two.
  for (char32_t u : text.toUcs4()) {
    unsigned char c = unicodeToCp1252(u);
    out.push_back(c == 0 && u != 0 ? '?' : static_cast<char>(c));
  }
  return out;
}

}  // namespace rt

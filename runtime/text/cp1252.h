// Windows-1252 text and its conversion at the Qt boundary.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace rt {

// Windows-1252 bytes to Unicode. The five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of the same
// code, so every byte string survives a round trip.
QString toQt(std::string_view cp1252);

// Unicode to Windows-1252 bytes; a character with no Windows-1252 form becomes '?'.
std::string fromQt(const QString& text);

// The Unicode code point of one Windows-1252 byte.
char32_t cp1252ToUnicode(unsigned char c);
// The Windows-1252 byte of a code point, or 0 when it has none (0 maps to 0).
unsigned char unicodeToCp1252(char32_t u);

}  // namespace rt

#include "vmfil32/formats/transfer_decode.h"

#include <algorithm>

#include "vmfil32/formats/codepages.h"

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of a base64 character; -1 for the padding "=", 0 for a
// character outside the alphabet.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return -1;
  return 0;
}

char inCharset(char charset, uint8_t byte) {
  if (charset == '2') Map8BitChar(byte);
  return static_cast<char>(byte);
}

}  // namespace

uint8_t DecodeQpHex(std::string_view two) {
  if (two.size() < 2) return 0;
  if (two[0] == '3' && two[1] == 'D') return '=';
  if ((two[0] == '2' && two[1] == '0') || (two[0] == '0' && two[1] == '9')) return ' ';
  int hi = hexValue(two[0]), lo = hexValue(two[1]);
  if (hi < 8 || lo < 0) return 0;
  return static_cast<uint8_t>(hi * 16 + lo);
}

bool DecodeQpPair(std::string& buffer) {
  if (buffer.size() < 3 || buffer[0] != '=') return false;
  uint8_t c = DecodeQpHex(std::string_view(buffer).substr(1, 2));
  if (c == 0) return false;
  buffer[0] = static_cast<char>(c);
  return true;
}

bool DecodeQpWordChar(char charset, std::string_view escape, char& c) {
  if (escape.size() < 3 || escape[0] != '=') return false;
  uint8_t b = DecodeQpHex(escape.substr(1, 2));
  if (b == 0) return false;
  c = inCharset(charset, b);
  return true;
}

std::string DecodeBase64Quad(char charset, std::string_view four) {
  int v[4];
  int data = 0;  // characters before the first "="
  bool padded = false;
  for (int i = 0; i < 4; ++i) {
    v[i] = i < static_cast<int>(four.size()) ? base64Value(four[static_cast<std::size_t>(i)]) : -1;
    if (v[i] < 0) padded = true;
    if (!padded) ++data;
    if (v[i] < 0) v[i] = 0;
  }
  const uint32_t bits = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
  std::string out;
  for (int i = 0; i < data - 1; ++i) out += inCharset(charset, static_cast<uint8_t>(bits >> (16 - 8 * i)));
  return out;
}

std::string DecodeBase64(char charset, std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && out.size() < kBase64ResultMax; i += 4)
    out += DecodeBase64Quad(charset, text.substr(i, 4));
  if (out.size() > kBase64ResultMax) out.resize(kBase64ResultMax);
  return out;
}

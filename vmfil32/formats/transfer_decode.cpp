/*
 * Turns quoted-printable and base64 text into bytes, with no state kept between calls. One group
 * of functions handles single escapes and quads and accepts capital hexadecimal digits only; the
 * other decodes whole texts and leaves the bytes unmapped. Both base64 paths read their characters
 * through sextet(), and DecodeBase64 is the whole-text decoder with a length limit and the charset
 * step added.
 */
#include "vmfil32/formats/transfer_decode.h"

#include <algorithm>

#include "runtime/text/upper.h"
#include "vmfil32/formats/codepages.h"
#include "vmfil32/formats/textbits.h"

namespace {

// Small letters give -1 here, unlike hexDigitValue, so "=e4" is no escape for DecodeQpHex although
// DecodeQuotedPrintable decodes it.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}


constexpr int kPad = -1;    // "="
constexpr int kOther = -2;  // outside the alphabet

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return c == '=' ? kPad : kOther;
}

// The value of a base64 character in a quad: -1 for the padding "=", 0
// for a character outside the alphabet.
int base64Value(char c) {
  const int v = sextet(c);
  return v == kOther ? 0 : v;
}

char inCharset(char charset, uint8_t byte) {
  if (charset == '2') Map8BitChar(byte);
  return static_cast<char>(byte);
}

}  // namespace

uint8_t DecodeQpHex(std::string_view two) {
  if (two.size() < 2) return 0;
  // These pairs need their own tests, because the range test below turns away a first digit under
  // 8.
  if (two[0] == '3' && two[1] == 'D') return '=';
  if ((two[0] == '2' && two[1] == '0') || (two[0] == '0' && two[1] == '9')) return ' ';
  int hi = hexValue(two[0]), lo = hexValue(two[1]);
  // hi < 8 also catches the -1 of a character that is no digit. "E4" gives 14 * 16 + 4 = 228.
  if (hi < 8 || lo < 0) return 0;
  return static_cast<uint8_t>(hi * 16 + lo);
}

bool DecodeQpPair(std::string& buffer) {
  if (buffer.size() < 3 || buffer[0] != '=') return false;
  uint8_t c = DecodeQpHex(std::string_view(buffer).substr(1, 2));
  if (c == 0) return false;
  // The buffer keeps its length: the two digits still stand behind the decoded byte.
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
    // Counting stops at the first "=", so a character after it adds no byte.
    if (!padded) ++data;
    if (v[i] < 0) v[i] = 0;
  }
  const uint32_t bits = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
  std::string out;
  // "TWE=" has the values 19, 22, 4 and 0 and data 3, so two bytes come out, 77 and 97 ("Ma").
  // With data 0 or 1 nothing does.
  for (int i = 0; i < data - 1; ++i) out += inCharset(charset, static_cast<uint8_t>(bits >> (16 - 8 * i)));
  return out;
}

std::string DecodeBase64(char charset, std::string_view text) {
  std::string out = DecodeBase64Text(text);
  if (out.size() > kBase64ResultMax) out.resize(kBase64ResultMax);
  if (charset == '2')
    for (char& c : out) c = inCharset(charset, static_cast<uint8_t>(c));
  return out;
}

TransferEncoding TransferEncodingOf(std::string_view value) {
  const std::size_t start = value.find_first_not_of(" \t\"");
  if (start == std::string_view::npos) return TransferEncoding::AsItStands;
  value.remove_prefix(start);
  // The name ends at a blank, TAB, quote, semicolon or parenthesis; with none of them the whole
  // rest is taken.
  const std::string name = rt::toUpper(value.substr(0, value.find_first_of(" \t\";(")));
  if (name == "QUOTED-PRINTABLE") return TransferEncoding::QuotedPrintable;
  if (name == "BASE64") return TransferEncoding::Base64;
  return TransferEncoding::AsItStands;
}

std::string DecodeBase64Text(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t bits = 0;
  int held = 0;  // sextets in bits
  auto flush = [&] {
    // "TQ==" holds two sextets, 19 and 16, together 1232; shifted right by 12 - 8 = 4 this gives
    // 77, "M". A single held sextet gives nothing, and a second "=" finds held at 0.
    for (int i = 0; i < held - 1; ++i) out += static_cast<char>(bits >> (6 * held - 8 * (i + 1)));
    bits = 0;
    held = 0;
  };
  for (char c : text) {
    const int v = sextet(c);
    if (v == kOther) continue;
    if (v == kPad) {
      flush();
      continue;
    }
    bits = bits << 6 | static_cast<uint32_t>(v);
    if (++held == 4) flush();
  }
  flush();
  return out;
}

std::string DecodeQuotedPrintable(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  const std::size_t n = t.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = t[i];
    if (c != '=') {
      out += c;
      continue;
    }
    std::size_t j = i + 1;
    while (j < n && (t[j] == ' ' || t[j] == '\t')) ++j;
    if (j == n || t[j] == '\r' || t[j] == '\n') {  // a soft line break
      if (j < n) j += t[j] == '\r' && j + 1 < n && t[j + 1] == '\n' ? 2 : 1;
      // The loop's own increment then lands on the first character of the next line.
      i = j - 1;
      continue;
    }
    const int hi = i + 2 < n ? vm::fmt::hexDigitValue(t[i + 1]) : -1, lo = hi >= 0 ? vm::fmt::hexDigitValue(t[i + 2]) : -1;
    // "=00" fails this test and stays in the text as it is.
    if (lo >= 0 && (hi | lo) != 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string DecodeTransfer(TransferEncoding encoding, std::string_view text) {
  switch (encoding) {
    case TransferEncoding::QuotedPrintable: return DecodeQuotedPrintable(text);
    case TransferEncoding::Base64: return DecodeBase64Text(text);
    case TransferEncoding::AsItStands: break;
  }
  return std::string(text);
}

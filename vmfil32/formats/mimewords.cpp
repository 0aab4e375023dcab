/*
 * Replaces the encoded words of a header field by their decoded text. DecodeMimeWords searches for
 * "=?", wordAt checks and decodes the word found there, and its raw bytes gather in a pending
 * buffer as long as words of one charset follow each other with only white space between. When
 * such a run ends, the buffer goes through ToWindows1252 into the result, ahead of the text that
 * follows it.
 */
#include "vmfil32/formats/mimewords.h"

#include <string_view>

#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "vmfil32/formats/charsets.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/formats/transfer_decode.h"

namespace {

// One encoded word found in a field.
struct Word {
  std::size_t start = 0, end = 0;  // "=?" and the character after "?="
  std::string charset;
  std::string bytes;  // decoded, still in the charset
};

std::string decodeQ(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must lie inside the text: "=C3" gives 12 * 16 + 3 = 195, while a "=" without two
    // hex digits after it is kept as a plain character.
    const int hi = c == '=' && i + 2 < text.size() ? vm::fmt::hexDigitValue(text[i + 1]) : -1;
    const int lo = hi >= 0 ? vm::fmt::hexDigitValue(text[i + 2]) : -1;
    if (lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c == '_' ? ' ' : c;
    }
  }
  return out;
}

// The encoded word that starts at f[at] ("=?"), if it is a complete one.
bool wordAt(std::string_view f, std::size_t at, Word& w) {
  const std::size_t nameEnd = f.find('?', at + 2);
  if (nameEnd == std::string_view::npos || nameEnd == at + 2 || nameEnd + 2 >= f.size() || f[nameEnd + 2] != '?')
    return false;
  std::string_view charset = f.substr(at + 2, nameEnd - at - 2);
  if (charset.find_first_of(" \t") != std::string_view::npos) return false;
  charset = charset.substr(0, charset.find('*'));  // a language after it
  const char encoding = static_cast<char>(rt::upper(static_cast<unsigned char>(f[nameEnd + 1])));
  if (encoding != 'B' && encoding != 'Q') return false;
  const std::size_t textStart = nameEnd + 3;
  // The search starts at textStart because in "=?utf-8?Q?=C3=A9?=" the "?" before the text and the
  // "=" of "=C3" would otherwise pass for the closing "?=".
  const std::size_t close = f.find("?=", textStart);
  if (close == std::string_view::npos) return false;
  const std::string_view text = f.substr(textStart, close - textStart);
  w.start = at;
  w.end = close + 2;
  w.charset = std::string(charset);
  w.bytes = encoding == 'B' ? DecodeBase64Text(text) : decodeQ(text);
  return true;
}

bool onlySpace(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

void DecodeMimeWords(std::size_t fieldLength, std::string& field) {
  const std::string_view f = rt::clipped(field);
  std::string out, pending, pendingCharset;  // bytes of neighbouring words of one charset
  auto flush = [&] {
    out += ToWindows1252(pendingCharset, pending);
    pending.clear();
  };
  std::size_t pos = 0;
  bool afterWord = false;
  for (std::size_t at = f.find("=?"); at != std::string_view::npos; at = f.find("=?", at + 2)) {
    Word w;
    if (!wordAt(f, at, w)) continue;
    const std::string_view gap = f.substr(pos, at - pos);
    if (!(afterWord && onlySpace(gap)) || rt::toUpper(w.charset) != rt::toUpper(pendingCharset)) flush();
    if (!(afterWord && onlySpace(gap))) out += gap;
    pendingCharset = w.charset;
    pending += w.bytes;
    pos = w.end;
    // The loop adds 2, so the next search begins at w.end, right behind this word.
    at = w.end - 2;
    afterWord = true;
  }
  flush();
  out += f.substr(pos);
  if (out.size() > fieldLength) out.resize(fieldLength);
  field = rt::clip(out);
}

#include "vmfil32/formats/mimewords.h"

#include <string_view>

#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "vmfil32/formats/transfer_decode.h"

namespace {

// The charset letter of an encoded word whose charset name starts at
// `name`: '1' or '2' for ISO-8859-1 or -2, 'U' for US-ASCII, 0 otherwise.
char charsetOf(std::string_view name) {
  std::string head = rt::toUpper(name.substr(0, 8));
  if (head == "ISO-8859") {
    char digit = name.size() > 9 ? name[9] : ' ';
    return digit == '1' || digit == '2' ? digit : 0;
  }
  return head == "US-ASCII" ? 'U' : 0;
}

std::string decodeQ(char charset, std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '_') {
      out += ' ';
    } else if (c == '=' && DecodeQpWordChar(charset, text.substr(i, 3), c)) {
      out += c;
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void DecodeMimeWords(std::size_t fieldLength, std::string& field) {
  const std::string_view f = rt::clipped(field);
  const std::size_t start = f.find("=?");
  if (start == std::string_view::npos) return;
  const std::size_t nameEnd = f.find('?', start + 2);
  if (nameEnd == std::string_view::npos || nameEnd + 2 >= f.size() || f[nameEnd + 2] != '?') return;
  const char charset = charsetOf(f.substr(start + 2, nameEnd - start - 2));
  const char encoding = static_cast<char>(rt::upper(static_cast<unsigned char>(f[nameEnd + 1])));
  if (charset == 0 || (encoding != 'B' && encoding != 'Q')) return;
  const std::size_t textStart = nameEnd + 3;
  const std::size_t end = f.find("?=", textStart);
  if (end == std::string_view::npos) return;

  const std::string_view encoded = f.substr(textStart, end - textStart);
  std::string decoded = encoding == 'B' ? DecodeBase64(charset, encoded) : decodeQ(charset, encoded);
  std::string result(f.substr(0, start));
  result += rt::clipped(decoded);
  result += f.substr(end + 2);
  if (result.size() > fieldLength) result.resize(fieldLength);
  field = rt::clip(result);
}

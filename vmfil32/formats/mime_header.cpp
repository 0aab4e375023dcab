#include "vmfil32/formats/mime_header.h"

#include "runtime/text/upper.h"
#include "vmfil32/formats/header_fields.h"

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The first word of a value (its type, or a disposition), in capitals.
std::string firstWord(std::string_view value) {
  value = trimmed(value);
  return rt::toUpper(value.substr(0, value.find_first_of("; \t(")));
}

// A quoted string that starts at value[i] (the opening quote); i ends after it.
std::string quoted(std::string_view value, std::size_t& i) {
  std::string out;
  for (++i; i < value.size() && value[i] != '"'; ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    out += value[i];
  }
  if (i < value.size()) ++i;
  return out;
}

// Passes over a quoted string or a run of other characters up to the next ";".
void skipToSemicolon(std::string_view value, std::size_t& i) {
  while (i < value.size() && value[i] != ';') {
    if (value[i] == '"') {
      quoted(value, i);
    } else {
      ++i;
    }
  }
}

}  // namespace

std::string MimeParameter(std::string_view value, std::string_view name) {
  std::size_t i = 0;
  skipToSemicolon(value, i);  // the type
  while (i < value.size()) {
    ++i;  // the ";"
    const std::size_t nameStart = i;
    while (i < value.size() && value[i] != '=' && value[i] != ';') ++i;
    const std::string_view key = trimmed(value.substr(nameStart, i - nameStart));
    if (i >= value.size() || value[i] == ';') continue;
    ++i;  // the "="
    while (i < value.size() && isSpace(value[i])) ++i;
    const bool wanted = rt::toUpper(key) == name;
    if (i < value.size() && value[i] == '"') {
      std::string v = quoted(value, i);
      if (wanted) return v;
    } else {
      const std::size_t start = i;
      while (i < value.size() && value[i] != ';' && !isSpace(value[i])) ++i;
      if (wanted) return std::string(value.substr(start, i - start));
    }
    skipToSemicolon(value, i);
  }
  return {};
}

void ReadMimeField(std::string_view field, MimeHeader& header) {
  if (auto v = FieldValue(field, "CONTENT-TYPE:")) {
    if (!header.type.empty()) return;
    header.type = firstWord(*v);
    header.boundary = MimeParameter(*v, "BOUNDARY");
    header.charset = MimeParameter(*v, "CHARSET");
  } else if (auto e = FieldValue(field, "CONTENT-TRANSFER-ENCODING:")) {
    header.encoding = TransferEncodingOf(*e);
  } else if (auto d = FieldValue(field, "CONTENT-DISPOSITION:")) {
    header.attachment = firstWord(*d) == "ATTACHMENT";
  }
}

MimeHeader ReadMimeHeader(const LineQueue& queue, std::size_t first, std::size_t last, std::size_t& end) {
  MimeHeader header;
  for (const std::string& field : UnfoldHeader(queue, first, last, end)) ReadMimeField(field, header);
  return header;
}

#include "vmfil32/formats/mime_header.h"

#include <vector>

#include "runtime/text/upper.h"
#include "vmfil32/formats/header_fields.h"
#include "vmfil32/formats/textbits.h"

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

// One parameter of a header value: its name in capitals, its value
// without quotes.
struct Parameter {
  std::string name, value;
};

// The parameters after the first word of a header value, in order.
std::vector<Parameter> parameters(std::string_view value) {
  std::vector<Parameter> out;
  std::size_t i = 0;
  skipToSemicolon(value, i);  // the type
  while (i < value.size()) {
    ++i;  // the ";"
    const std::size_t nameStart = i;
    while (i < value.size() && value[i] != '=' && value[i] != ';') ++i;
    const std::string_view name = trimmed(value.substr(nameStart, i - nameStart));
    if (i >= value.size() || value[i] == ';') continue;
    ++i;  // the "="
    while (i < value.size() && isSpace(value[i])) ++i;
    Parameter p{rt::toUpper(name), {}};
    if (i < value.size() && value[i] == '"') {
      p.value = quoted(value, i);
    } else {
      const std::size_t start = i;
      while (i < value.size() && value[i] != ';' && !isSpace(value[i])) ++i;
      p.value = value.substr(start, i - start);
    }
    out.push_back(std::move(p));
    skipToSemicolon(value, i);
  }
  return out;
}

const Parameter* parameterNamed(const std::vector<Parameter>& params, std::string_view name) {
  for (const Parameter& p : params)
    if (p.name == name) return &p;
  return nullptr;
}

// The "%" escapes of an encoded value as the bytes they stand for.
std::string percentDecoded(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const int hi = v[i] == '%' && i + 2 < v.size() ? vm::fmt::hexDigitValue(v[i + 1]) : -1;
    const int lo = hi >= 0 ? vm::fmt::hexDigitValue(v[i + 2]) : -1;
    if (lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += v[i];
    }
  }
  return out;
}

// An encoded value that begins with its charset and language
// ("us-ascii'en'text"): the text, its escapes decoded.
std::string withoutCharset(std::string_view v) {
  const std::size_t first = v.find('\'');
  const std::size_t second = first == std::string_view::npos ? first : v.find('\'', first + 1);
  return percentDecoded(second == std::string_view::npos ? v : v.substr(second + 1));
}

// The sections name*0, name*1, ... of a continued value, joined; a
// section whose name ends in "*" is encoded, the first one with its
// charset and language. False without a section 0.
bool continuedValue(const std::vector<Parameter>& params, const std::string& extended, std::string& out) {
  std::size_t k = 0;
  for (; k < params.size(); ++k) {
    const std::string section = extended + std::to_string(k);
    if (const Parameter* p = parameterNamed(params, section)) {
      out += p->value;
    } else if (const Parameter* e = parameterNamed(params, section + "*")) {
      out += k == 0 ? withoutCharset(e->value) : percentDecoded(e->value);
    } else {
      break;
    }
  }
  return k > 0;
}

}  // namespace

std::string MimeParameter(std::string_view value, std::string_view name) {
  const std::vector<Parameter> params = parameters(value);
  const std::string extended = std::string(name) + "*";
  if (const Parameter* e = parameterNamed(params, extended)) return withoutCharset(e->value);
  std::string joined;
  if (continuedValue(params, extended, joined)) return joined;
  const Parameter* plain = parameterNamed(params, name);
  return plain ? plain->value : std::string();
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

MimeHeader ReadMimeHeader(const LineQueue& queue, std::size_t first, std::size_t last, std::size_t& bodyStart) {
  MimeHeader header;
  for (const std::string& field : UnfoldHeader(queue, first, last, bodyStart)) ReadMimeField(field, header);
  return header;
}

#include "vmfil32/formats/header_lines.h"

#include <algorithm>

#include "runtime/text/upper.h"
#include "vmfil32/formats/textbits.h"

namespace {

struct Keyword {
  std::string_view text;
  uint8_t code;
};

constexpr Keyword kKeywords[] = {
    {"COMMENTS:", HeaderOther},
    {"CONTENT-MD5:", HeaderOther},
    {"CONTENT-TYPE:", HeaderOther},
    {"CONTENT-LENGTH:", HeaderOther},
    {"CONTENT-TRANSFER-ENCODING:", HeaderOther},
    {"DATE:", HeaderDate},
    {"FROM:", HeaderFrom},
    {"IN-REPLY-TO:", HeaderOther},
    {"MESSAGE-ID:", HeaderMessageId},
    {"MIME-VERSION:", HeaderOther},
    {"NEWSGROUPS:", HeaderNewsgroups},
    {"PATH:", HeaderOther},
    {"RECEIVED:", HeaderOther},
    {"REPLY-TO:", HeaderOther},
    {"RETURN-PATH:", HeaderOther},
    {"SUBJECT:", HeaderSubject},
    {"SENDER:", HeaderOther},
    {"STATUS:", HeaderOther},
    {"TO:", HeaderTo},
    {"URL:", HeaderOther},
    {"X-UIDL:", HeaderOther},
    {"X-MAILER:", HeaderOther},
    {"X-SENDER:", HeaderOther},
    {"X-MIME-AUTOCONVERTED:", HeaderOther},
    {"X-AUTHENTICATION-WARNING:", HeaderOther},
};

// A mailbox separator: "FROM " with an "@" in characters 7 to 50, or with
// " - " right after "FROM" or one blank later ("From - date").
bool isSeparator(std::string_view up) {
  if (!up.starts_with("FROM ")) return false;
  if (vm::fmt::sub(up, 7, 50).find('@') != std::string_view::npos) return true;
  return vm::fmt::sub(up, 5, 7) == " - " || vm::fmt::sub(up, 6, 8) == " - ";
}

}  // namespace

uint8_t IsHeaderKeyword(std::string_view line) {
  const std::string up = rt::toUpper(line);
  for (const Keyword& k : kKeywords)
    if (up.starts_with(k.text)) return k.code;
  return isSeparator(up) ? HeaderOther : HeaderNone;
}

bool IsInternetHeader(std::string_view text) {
  const std::string up = rt::toUpper(text.substr(0, std::min<std::size_t>(text.size(), 15)));
  for (std::string_view k : {"SENDER:", "RECEIVED:", "MESSAGE-ID:", "FROM:", "DATE:", "SUBJECT:", "TO:"})
    if (up.starts_with(k)) return true;
  return false;
}

bool IsLetter(std::string_view text) {
  if (text.empty()) return false;
  const char c = text.front();
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsBodyLine(std::string_view line) {
  if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) return false;
  const std::string_view head = line.substr(0, std::min<std::size_t>(line.size(), 49));
  const std::size_t gap = head.find_first_of(" \t");
  if (gap == std::string_view::npos && line.size() > 49) return true;  // a long first word
  const std::string_view word = gap == std::string_view::npos ? vm::fmt::trimRight(head) : head.substr(0, gap);
  return !(word.size() >= 2 && word.back() == ':');
}

std::string StripRe(std::string_view subject) {
  std::string_view s = vm::fmt::trimLeft(subject);
  if (rt::toUpper(s.substr(0, std::min<std::size_t>(s.size(), 3))) == "RE:") s = vm::fmt::trimLeft(s.substr(3));
  return std::string(s.substr(0, std::min<std::size_t>(s.size(), 100)));
}

// What the news readers' tests share: the TempID rows an import wrote, as
// (number, Message-ID) pairs in number order, and articles written in the
// layout of each news type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vmfil32/store/import_files.h"

namespace newstest {

using IdRows = std::vector<std::pair<uint32_t, std::string>>;

inline IdRows tempIds() {
  IdRows out;
  TempID.set(&TID_IDKEY);
  while (TempID.next() == 0) out.emplace_back(TID.MSGNUMBER, TID.IDSTRING.clip());
  return out;
}

struct Article {
  std::string id, references, group, subject, from, body;  // body: lines ending in LF
};

// The article's header and body with CR LF line ends; "Lines:" counts the body.
inline std::string articleText(const Article& a) {
  std::string h = "From: " + a.from + "\r\nNewsgroups: " + a.group + "\r\nSubject: " + a.subject +
                  "\r\nDate: Wed, 7 Jan 1998 09:30:00 +0000\r\nMessage-ID: " + a.id + "\r\n";
  if (!a.references.empty()) h += "References: " + a.references + "\r\n";
  std::string body;
  int lines = 0;
  for (char c : a.body) {
    if (c == '\n') {
      body += '\r';
      ++lines;
    }
    body += c;
  }
  return h + "Lines: " + std::to_string(lines) + "\r\n\r\n" + body;
}

// The index record of a store: the mark, 21 bytes, and the NUL-terminated
// Message-ID, subject, sender, references (a NUL alone when empty), a
// field passed over and the newsgroup with an article number.
inline std::string indexRecord(const std::string& id, const std::string& subject, const std::string& sender,
                               const std::string& references, const std::string& group) {
  std::string r = "\xBC" + std::string(21, '\x01') + id + '\0' + subject + '\0' + sender + '\0';
  r += references + '\0' + "x" + '\0' + group + ":17" + '\0';
  return r + "\x02\x03\r\n";
}

inline std::string filler(std::size_t n = 16) { return std::string(n, '\0'); }

// An article's text as the type's files hold it: after a separator line
// for the news text types; after an index record (of `id`, `subject`,
// `from`, `references` and `group`) and before a NUL filler in the IE and
// Outlook Express stores; as it stands for Netscape stores (before a NUL
// filler with `filler` set) and Gravity.
inline std::string inLayout(std::string_view type, const std::string& text, const Article& record,
                            bool nulAfter = false) {
  const bool indexed = type == "IE News" || type == "Outlook Express News";
  std::string out;
  if (type == "VirtualAccess") out = "==========\r\nUsenet article\r\n----------\r\n";
  else if (type == "Agent News" || type == "Unix News") out = "========\r\n";
  else if (indexed) out = indexRecord(record.id, record.subject, record.from, record.references, record.group);
  out += text;
  if (indexed || (nulAfter && type == "Netscape News")) out += filler();
  return out;
}

// The articles as a file of the type.
inline std::string newsFile(std::string_view type, const std::vector<Article>& articles) {
  std::string out;
  for (const Article& a : articles) out += inLayout(type, articleText(a), a);
  return out;
}

// A message of a mail corpus (LF line ends) as an article of `group` in a
// file of the type; its own header has no "Lines:", so that a filler ends
// it in a store.
inline std::string corpusArticle(std::string_view type, const std::string& group, const std::string& message) {
  std::string text = "Newsgroups: " + group + "\r\n";
  for (char c : message) {
    if (c == '\n') text += '\r';
    text += c;
  }
  if (!text.ends_with("\r\n")) text += "\r\n";
  return inLayout(type, text, {"<corpus@example.org>", "", group, "", "", ""}, true);
}

}  // namespace newstest

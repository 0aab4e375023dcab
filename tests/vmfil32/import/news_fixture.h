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

// The articles as a file of the news text types.
inline std::string newsFile(std::string_view type, const std::vector<Article>& articles) {
  std::string out;
  for (const Article& a : articles) {
    if (type == "VirtualAccess") out += "==========\r\nUsenet article\r\n----------\r\n";
    else out += "========\r\n";
    out += articleText(a);
  }
  return out;
}

}  // namespace newstest

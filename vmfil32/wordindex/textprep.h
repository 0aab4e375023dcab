// Narrowing a message text to the part worth indexing: forum and newsgroup
// texts lose a trailing reply line and their last paragraph (usually a
// signature); mail texts lose their header block, keep only the first
// plain-text part of a MIME message and stop before a uuencoded attachment.
#pragma once

#include <string_view>

namespace vm::words {

// The part to index, 1-based and both ends included: [first, last];
// nothing when first > last.
struct TextSpan {
  int first;
  int last;
  bool empty() const { return first > last; }
};

// The footer cut of a forum or newsgroup text (trailing blanks removed).
TextSpan footerCut(std::string_view text);

// The header skip of a mail text (trailing blanks removed).
TextSpan mailHeaderSkip(std::string_view text);

}  // namespace vm::words

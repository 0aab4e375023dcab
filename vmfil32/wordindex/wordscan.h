// Cutting text into words under the word-rule tables (wordrules.h): the
// one scanner that the indexer, the search, the hit highlighting and the
// phrase matching share, the indexer's test of which words it takes, and
// the hit positions of the message viewers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vmfil32/wordindex/search_queues.h"

// One hit in a message text, 1-based, both ends included.
struct WordPosEntry {
  int32_t STARTPOS;
  int32_t ENDPOS;
};
using WordPosQueue = std::vector<WordPosEntry>;

namespace vm::words {

// Finds the next word of text[0, n) from index `i` on (0-based). True with
// the word at [i, j] (both included; the next scan resumes at j + 1); false
// when the text is exhausted.
bool NextWordSpan(const unsigned char* text, int n, int& i, int& j);

// The text up to its last non-blank character.
inline std::string_view clipped(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

// The upper-case form of a word under UpperCaseMap.
std::string upperWord(std::string_view word);

// Whether the indexer takes the (upper-case) word: 2 to 39 characters, not
// beginning with a circumflex, and not rejected by the number rules
// (IsJunkHash, with numbers indexed or not).
bool indexableWord(std::string_view upper, bool indexNumbers);

}  // namespace vm::words

// The positions of every word of the first `length` characters of `text`
// (no more than it holds; trailing blanks dropped) whose upper-case form is
// `word` (trailing blanks of the word do not matter). The queue is emptied
// first.
void BUILDWORDPOSQ(WordPosQueue& positions, int32_t length, std::string_view text,
                   std::string_view word);
// The same for the words of the hit queue: a position is recorded once, when
// the word equals any of them.
void BUILDWORDPOSQ1(WordPosQueue& positions, int32_t length, std::string_view text,
                    const HitWordQ& hits);

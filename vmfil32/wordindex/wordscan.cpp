/*
 * Cuts text into words by three character tables, decides which words are worth indexing, and
 * finds where given words stand in a text. The position builders walk the text with NextWordSpan()
 * and keep the spans whose upper-cased word matches.
 */
#include "vmfil32/wordindex/wordscan.h"

#include <algorithm>

#include "runtime/text/upper.h"
#include "vmfil32/store/wordrules.h"

namespace vm::words {

// Searches from i and returns the word's first and last offsets in i and j, both inclusive. The
// caller must set i to j + 1 before the next call, or it gets the same word again. On false, j is
// unchanged.
bool NextWordSpan(const unsigned char* t, int n, int& i, int& j) {
  for (;;) {
    while (i < n && StartWordHash[t[i]]) ++i;
    if (i >= n) return false;
    int k = i + 1;
    unsigned char previous = t[i];
    bool stopped = false;
    while (k < n) {
      if (t[k] == '.' && previous == '.') {  // ".." ends the word before the first stop
        // In "ab..c" the second stop is met at k = 3, so k becomes 1, the "b". With ".." at the
        // very start k falls below i, which the trimming check below handles.
        k -= 2;
        stopped = true;
        break;
      }
      previous = t[k];
      if (InWordHash[t[k]]) {
        k -= 1;
        stopped = true;
        break;
      }
      ++k;
    }
    if (!stopped) k = n - 1;
    while (k >= i && EndWordHash[t[k]]) --k;
    if (k < i) {  // trimmed away to nothing
      ++i;
      continue;
    }
    j = k;
    return true;
  }
}

std::string upperWord(std::string_view word) { return rt::toUpper(word); }

// One character of class 0 accepts the word at once, even after a class 2. Without one, class 2
// refuses it; otherwise up to 4 characters pass with indexNumbers, or only all class 3 without it.
bool indexableWord(std::string_view w, bool indexNumbers) {
  if (w.size() < 2 || w.size() > 39 || w[0] == '^') return false;
  auto cls = [](char c) { return IsJunkHash[static_cast<unsigned char>(c)]; };
  if (cls(w[0]) == 1 && !indexNumbers) return false;
  bool literal = false, allHex = true;
  for (char c : w) {
    uint8_t k = cls(c);
    if (k == 0) return true;  // an ordinary word
    if (k == 2) literal = true;
    if (k != 3) allHex = false;
  }
  if (literal) return false;
  return indexNumbers ? w.size() <= 4 : allHex;
}

}  // namespace vm::words

namespace {

template <class Match>
void buildPositions(WordPosQueue& positions, int32_t length, std::string_view text, Match match) {
  positions.clear();
  text = text.substr(0, static_cast<size_t>(std::max<int32_t>(length, 0)));
  text = vm::words::clipped(text);
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  int n = static_cast<int>(text.size());
  int i = 0, j = 0;
  std::string word;
  while (vm::words::NextWordSpan(t, n, i, j)) {
    word.assign(text.data() + i, static_cast<size_t>(j - i + 1));
    for (char& c : word) c = static_cast<char>(rt::upper(static_cast<unsigned char>(c)));
    // Positions count from 1, both ends included: offsets 4 to 6 are stored as 5 and 7.
    if (match(word)) positions.push_back({i + 1, j + 1});
    i = j + 1;
  }
}

}  // namespace

void BUILDWORDPOSQ(WordPosQueue& positions, int32_t length, std::string_view text,
                   std::string_view word) {
  std::string_view wanted = vm::words::clipped(word);
  buildPositions(positions, length, text,
                 [&](const std::string& w) { return rt::compareClipped(w, wanted) == 0; });
}

void BUILDWORDPOSQ1(WordPosQueue& positions, int32_t length, std::string_view text,
                    const HitWordQ& hits) {
  // Returns at the first hit, so a word listed twice in hits still gives one position.
  buildPositions(positions, length, text, [&](const std::string& w) {
    for (const HitWordEntry& h : hits)
      if (rt::compareClipped(w, h.THEWORD.view()) == 0) return true;
    return false;
  });
}

/*
 * Finds the places to mark in a message text, for a plain string or for a phrase. The string
 * search tests the window's last character first and jumps ahead by a table of distances; the
 * phrase search leaves the matching to phraseSpans and copies its spans. Both clear the queue
 * before filling it.
 */
#include "vellam32/browse/textfinder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "vellam32/browse/searchstate.h"
#include "vmfil32/store/text_utils.h"
#include "vmfil32/wordindex/phrase.h"

namespace {

constexpr size_t kLongestPattern = 255;  // shift values fit a byte

}  // namespace

int32_t FindTextPositions(WordPosQueue& hits, int32_t patternSize, std::string_view pattern,
                          std::string_view text) {
  hits.clear();
  if (patternSize < 0) patternSize = 0;
  pattern = rt::clipped(
      pattern.substr(0, std::min({pattern.size(), size_t(patternSize), kLongestPattern})));
  text = rt::clipped(text);
  const size_t m = pattern.size(), n = text.size();
  if (m == 0 || m > n) return 0;

  // Declared outside the branch because text becomes a view of it. The pattern is not converted,
  // so it has to arrive upper-cased when case is ignored.
  std::string upper;
  if (SearchState.MatchCase == 0) {
    upper.resize(n);
    for (size_t i = 0; i < n; ++i)
      upper[i] = static_cast<char>(rt::upper(static_cast<unsigned char>(text[i])));
    text = upper;
  }
  const bool wholeWords = SearchState.WholeWords != 0;
  const bool numeric = wholeWords && isSearchNumber(pattern);

  std::array<uint8_t, 256> shift;
  shift.fill(static_cast<uint8_t>(m));
  // The pattern's last character is left out, which keeps shifts at 1 or more so that the search
  // advances. For ABCA the table holds A 3, B 2, C 1 and 4 for the rest.
  for (size_t k = 0; k + 1 < m; ++k)
    shift[static_cast<unsigned char>(pattern[k])] = static_cast<uint8_t>(m - 1 - k);

  const char last = pattern[m - 1];
  for (size_t e = m - 1; e < n; e += shift[static_cast<unsigned char>(text[e])]) {
    const size_t s = e + 1 - m;
    if (text[e] != last || std::memcmp(text.data() + s, pattern.data(), m) != 0) continue;
    if (wholeWords) {
      if (s > 0 && isSearchWordChar(static_cast<unsigned char>(text[s - 1]), numeric)) continue;
      if (e + 1 < n && isSearchWordChar(static_cast<unsigned char>(text[e + 1]), numeric)) continue;
    }
    // Positions count from 1 with the end included: CD in ABCD gives 3 and 4.
    hits.push_back({static_cast<int32_t>(s + 1), static_cast<int32_t>(e + 1)});
  }
  return static_cast<int32_t>(hits.size());
}

void MatchPhrase(WordPosQueue& hits, int32_t length, std::string_view text,
                 const PhraseWordQ& phrase) {
  hits.clear();
  // A length of 64000 with a text of 100 characters gives 100; a negative length gives 0.
  const int32_t n = std::min<int32_t>(std::max<int32_t>(length, 0), static_cast<int32_t>(text.size()));
  for (const vm::PhraseSpan& span : vm::phraseSpans(phrase, text.data(), n))
    hits.push_back({span.start, span.end});
}

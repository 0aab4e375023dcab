#include "vmfil32/wordindex/phrase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "runtime/text/upper.h"
#include "vmfil32/store/wordrules.h"
#include "vmfil32/wordindex/wordscan.h"

namespace {

constexpr int kWordWidth = 40;

// Whether t[i..j] upper-cased equals the (upper-case) phrase word.
bool sameWord(const char* t, int i, int j, std::string_view phraseWord) {
  const int length = j - i + 1;
  if (length > kWordWidth || static_cast<size_t>(length) != phraseWord.size()) return false;
  for (int p = 0; p < length; ++p)
    if (rt::upper(static_cast<unsigned char>(t[i - 1 + p])) !=
        static_cast<unsigned char>(phraseWord[static_cast<size_t>(p)]))
      return false;
  return true;
}

// The text's length without its trailing blanks.
int clippedLength(const char* text, int32_t length) {
  int n = length;
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

// The phrase words without their trailing blanks.
std::vector<std::string_view> clippedWords(const PhraseWordQ& phrase) {
  std::vector<std::string_view> words;
  words.reserve(phrase.size());
  for (const PhraseWordEntry& w : phrase) words.push_back(w.LPWORD.clipped());
  return words;
}

}  // namespace

namespace vm {

std::vector<PhraseSpan> phraseSpans(const PhraseWordQ& phrase, const char* text, int32_t length,
                                    bool firstOnly) {
  std::vector<PhraseSpan> spans;
  const int m = static_cast<int>(phrase.size());
  if (m == 0 || !text) return spans;
  const int n = clippedLength(text, length);
  // The phrase words without their blanks, once; reached[k]: the words just
  // read end a run that matches the first k phrase words (k = 1..m-1);
  // starts[] holds the starts of the last m words.
  const std::vector<std::string_view> words = clippedWords(phrase);
  std::vector<char> reached(static_cast<size_t>(m) + 1, 0), next(reached.size(), 0);
  std::vector<int32_t> starts(static_cast<size_t>(m), 0);
  long read = 0;
  bool partial = false;  // some reached[k] is set
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  int i0 = 0, j0 = 0;
  while (vm::words::NextWordSpan(t, n, i0, j0)) {
    const int i = i0 + 1, j = j0 + 1;
    starts[static_cast<size_t>(read % m)] = i;
    ++read;
    i0 = j0 + 1;
    // Most words are no phrase word at all: only the first can start a run.
    if (!partial && !sameWord(text, i, j, words[0])) continue;
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    for (int k = 0; k < m; ++k)
      if ((k == 0 || reached[static_cast<size_t>(k)]) && sameWord(text, i, j, words[static_cast<size_t>(k)])) {
        next[static_cast<size_t>(k) + 1] = 1;
        any = true;
      }
    if (next[static_cast<size_t>(m)]) {
      spans.push_back({starts[static_cast<size_t>((read - m) % m)], j});
      if (firstOnly) break;
      std::fill(next.begin(), next.end(), 0);  // the next place begins after this one
      any = false;
    }
    reached.swap(next);
    partial = any;
  }
  return spans;
}

}  // namespace vm

namespace {

// Whether the character ends every word before it and is passed over before
// the next word begins (a blank, under the built-in rules): the scan of words
// after it does not depend on anything before it.
bool restartsScan(unsigned char c) { return InWordHash[c] && StartWordHash[c]; }

// The first word the scan meets from `from` on that begins at p or later,
// found from the last character before p that restarts the scan; false
// when no word is left. `from` is where the scan goes on: no word it has
// not passed begins before it.
bool wordFrom(const unsigned char* t, int n, int p, int& from, int& i, int& j) {
  for (int b = p - 1; b >= from; --b)
    if (restartsScan(t[b])) {
      from = b + 1;
      break;
    }
  for (i = from;; i = j + 1) {
    if (!vm::words::NextWordSpan(t, n, i, j)) return false;
    if (i >= p) return true;
  }
}

// Whether one of the eight bytes of `chunk` is the byte that `eight`
// repeats (exact: a borrow marks only bytes above a zero one).
constexpr uint64_t kLowBits = 0x0101010101010101ULL, kHighBits = 0x8080808080808080ULL;
bool holdsByte(uint64_t chunk, uint64_t eight) {
  const uint64_t x = chunk ^ eight;
  return ((x - kLowBits) & ~x & kHighBits) != 0;
}

}  // namespace

namespace vm {

PhraseMatch::PhraseMatch(const PhraseWordQ& phrase) {
  for (const std::string_view w : clippedWords(phrase)) words_.emplace_back(w);
  none_ = words_.empty() || words_[0].empty() || words_[0].size() > static_cast<size_t>(kWordWidth);
  if (none_) return;
  const std::string& first = words_[0];
  middle_ = static_cast<int>(first.size()) / 2;
  last_ = static_cast<int>(first.size()) - 1;
  for (int c = 0; c < 256; ++c) {
    const unsigned char u = rt::upper(static_cast<unsigned char>(c));
    key_[0][static_cast<size_t>(c)] = u == static_cast<unsigned char>(first[0]);
    key_[1][static_cast<size_t>(c)] = u == static_cast<unsigned char>(first[static_cast<size_t>(middle_)]);
    key_[2][static_cast<size_t>(c)] = u == static_cast<unsigned char>(first[static_cast<size_t>(last_)]);
    if (key_[2][static_cast<size_t>(c)]) lastSpellings_.push_back(static_cast<unsigned char>(c));
  }
}

bool PhraseMatch::keyLettersAt(const unsigned char* t, int p) const {
  return key_[0][t[p]] & key_[1][t[p + middle_]];
}

// The first position in [from, end) that holds the first word's last letter
// (in any spelling), or end. A letter has one or two spellings under most
// maps: then eight bytes are tested at a time.
int PhraseMatch::next(const unsigned char* t, int from, int end) const {
  int q = from;
  if (lastSpellings_.size() <= 2 && !lastSpellings_.empty()) {
    const uint64_t a = kLowBits * lastSpellings_.front(), b = kLowBits * lastSpellings_.back();
    for (; q + 8 <= end; q += 8) {
      uint64_t chunk;
      std::memcpy(&chunk, t + q, sizeof chunk);
      if (holdsByte(chunk, a) || holdsByte(chunk, b)) break;
    }
  }
  for (; q < end; ++q)
    if (key_[2][t[q]]) return q;
  return end;
}

// A place of the first word is tested at its last letter, the other two key
// letters and then the word; only there is the text cut into words, from the
// last character before it that starts the scan afresh. The answer is that
// of a scan of the whole text (phraseSpans), which the search of a phrase
// among thousands of texts would spend most of its time on.
bool PhraseMatch::in(const char* text, int32_t length) const {
  if (none_ || !text) return false;
  const int n = clippedLength(text, length);
  const std::string_view first = words_[0];
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const int size = static_cast<int>(first.size());
  int from = 0;
  for (int q = next(t, last_, n); q < n; q = next(t, q + 1, n)) {
    const int p = q - last_;
    if (!keyLettersAt(t, p) || p < from || !sameWord(text, p + 1, p + size, first)) continue;
    int i = 0, j = 0;
    if (!wordFrom(t, n, p, from, i, j)) return false;
    from = i;
    if (i > p) continue;  // no word begins where the first phrase word stands
    const int firstEnd = j;
    bool all = sameWord(text, i + 1, j + 1, first);
    for (size_t k = 1; k < words_.size() && all; ++k) {
      i = j + 1;
      if (!vm::words::NextWordSpan(t, n, i, j)) return false;
      all = sameWord(text, i + 1, j + 1, words_[k]);
    }
    if (all) return true;
    from = firstEnd + 1;
  }
  return false;
}

}  // namespace vm

bool MatchPhraseWords(const PhraseWordQ& phrase, const char* text, int32_t length) {
  return vm::PhraseMatch(phrase).in(text, length);
}

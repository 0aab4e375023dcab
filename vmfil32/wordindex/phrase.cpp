#include "vmfil32/wordindex/phrase.h"

#include <algorithm>
#include <cstdint>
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

// The first three letters of a word (fewer in a shorter word) in every
// spelling the upper-case map gives them, tested together without a branch
// a character: letters of a phrase word are common in the texts that hold it.
class LeadLetters {
 public:
  explicit LeadLetters(std::string_view word)
      : second_(std::min<int>(1, static_cast<int>(word.size()) - 1)),
        third_(std::min<int>(2, static_cast<int>(word.size()) - 1)) {
    for (int c = 0; c < 256; ++c) {
      const unsigned char u = rt::upper(static_cast<unsigned char>(c));
      lead_[0][c] = u == static_cast<unsigned char>(word[0]);
      lead_[1][c] = u == static_cast<unsigned char>(word[static_cast<size_t>(second_)]);
      lead_[2][c] = u == static_cast<unsigned char>(word[static_cast<size_t>(third_)]);
    }
  }
  // Whether they stand at p (the word fits in the text from p).
  bool at(const unsigned char* t, int p) const {
    return lead_[0][t[p]] & lead_[1][t[p + second_]] & lead_[2][t[p + third_]];
  }

 private:
  int second_, third_;
  uint8_t lead_[3][256];
};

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

}  // namespace

// The phrase's first word is looked for as it is spelt; only around the
// places where it stands is the text cut into words, from the last character
// before it that starts the scan afresh. The answer is that of a scan of the
// whole text (phraseSpans), which the search of a phrase among thousands of
// texts would spend most of its time on.
bool MatchPhraseWords(const PhraseWordQ& phrase, const char* text, int32_t length) {
  if (phrase.empty() || !text) return false;
  const int n = clippedLength(text, length);
  const std::vector<std::string_view> words = clippedWords(phrase);
  const std::string_view first = words[0];
  if (first.empty() || first.size() > static_cast<size_t>(kWordWidth)) return false;
  const LeadLetters lead(first);
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const int size = static_cast<int>(first.size());
  int from = 0;
  for (int p = 0; p + size <= n; ++p) {
    if (!lead.at(t, p) || p < from || !sameWord(text, p + 1, p + size, first)) continue;
    int i = 0, j = 0;
    if (!wordFrom(t, n, p, from, i, j)) return false;
    from = i;
    if (i > p) continue;  // no word begins where the first phrase word stands
    const int firstEnd = j;
    bool all = sameWord(text, i + 1, j + 1, first);
    for (size_t k = 1; k < words.size() && all; ++k) {
      i = j + 1;
      if (!vm::words::NextWordSpan(t, n, i, j)) return false;
      all = sameWord(text, i + 1, j + 1, words[k]);
    }
    if (all) return true;
    from = firstEnd + 1;
  }
  return false;
}

#include "vmfil32/wordindex/phrase.h"

#include <algorithm>
#include <string_view>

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

}  // namespace

namespace vm {

std::vector<PhraseSpan> phraseSpans(const PhraseWordQ& phrase, const char* text, int32_t length,
                                    bool firstOnly) {
  std::vector<PhraseSpan> spans;
  const int m = static_cast<int>(phrase.size());
  if (m == 0 || !text) return spans;
  int n = length;
  while (n > 0 && text[n - 1] == ' ') --n;
  // The phrase words without their blanks, once; reached[k]: the words just
  // read end a run that matches the first k phrase words (k = 1..m-1);
  // starts[] holds the starts of the last m words.
  std::vector<std::string_view> words;
  words.reserve(phrase.size());
  for (const PhraseWordEntry& w : phrase) words.push_back(w.LPWORD.clipped());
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

// Whether the `word.size()` characters from p, upper-cased, are the word.
bool sameAt(const unsigned char* t, int p, std::string_view word) {
  for (size_t q = 0; q < word.size(); ++q)
    if (rt::upper(t[static_cast<size_t>(p) + q]) != static_cast<unsigned char>(word[q])) return false;
  return true;
}

}  // namespace

// The phrase's first word is looked for as it is spelt; only around the
// places where it stands is the text cut into words, from the last character
// before it that starts the scan afresh. The answer is that of a scan of the
// whole text (phraseSpans), which the search of a phrase among thousands of
// texts would spend most of its time on.
bool MatchPhraseWords(const PhraseWordQ& phrase, const char* text, int32_t length) {
  const size_t m = phrase.size();
  if (m == 0 || !text) return false;
  int n = length;
  while (n > 0 && text[n - 1] == ' ') --n;
  std::vector<std::string_view> words;
  words.reserve(m);
  for (const PhraseWordEntry& w : phrase) words.push_back(w.LPWORD.clipped());
  const std::string_view first = words[0];
  if (first.empty() || first.size() > static_cast<size_t>(kWordWidth)) return false;
  // Its first three letters (fewer in a shorter word), tested together
  // without a branch a character: letters of the phrase word are common in
  // the texts that hold it.
  const int second = std::min<int>(1, static_cast<int>(first.size()) - 1);
  const int third = std::min<int>(2, static_cast<int>(first.size()) - 1);
  uint8_t lead[3][256];
  for (int c = 0; c < 256; ++c) {
    const unsigned char u = rt::upper(static_cast<unsigned char>(c));
    lead[0][c] = u == static_cast<unsigned char>(first[0]);
    lead[1][c] = u == static_cast<unsigned char>(first[static_cast<size_t>(second)]);
    lead[2][c] = u == static_cast<unsigned char>(first[static_cast<size_t>(third)]);
  }
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const int last = n - static_cast<int>(first.size());
  int from = 0;  // where the scan of words goes on: no word it has not passed begins before
  for (int p = 0; p <= last; ++p) {
    if (!(lead[0][t[p]] & lead[1][t[p + second]] & lead[2][t[p + third]])) continue;
    if (p < from || !sameAt(t, p, first)) continue;
    for (int b = p - 1; b >= from; --b)
      if (restartsScan(t[b])) {
        from = b + 1;
        break;
      }
    int i = from, j = 0;
    for (;;) {
      if (!vm::words::NextWordSpan(t, n, i, j)) return false;
      if (i >= p) break;
      i = j + 1;
    }
    from = i;
    if (i > p) continue;  // no word begins where the first phrase word stands
    const int firstEnd = j;
    bool all = true;
    for (size_t k = 0; k < m && all; ++k) {
      if (k > 0 && (i = j + 1, !vm::words::NextWordSpan(t, n, i, j))) return false;
      all = sameWord(text, i + 1, j + 1, words[k]);
    }
    if (all) return true;
    from = firstEnd + 1;
  }
  return false;
}

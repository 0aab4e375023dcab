#include "vmfil32/wordindex/phrase.h"

#include <algorithm>
#include <string_view>

#include "runtime/text/upper.h"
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

bool MatchPhraseWords(const PhraseWordQ& phrase, const char* text, int32_t length) {
  return !vm::phraseSpans(phrase, text, length, true).empty();
}

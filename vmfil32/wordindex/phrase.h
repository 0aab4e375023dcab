// Phrase matching: where the words of a phrase stand one after the other in
// a text. The phrase filter of the professional search and the phrase
// highlighting of the message browses both ask here, so they always agree.
//
// The text is cut into words by the word rules; each word, upper-cased, is
// compared with the phrase words (upper case, trailing blanks ignored; a
// word longer than 40 characters never equals one). A phrase is found
// wherever it stands, also right after a partial match ("A B" in "A A B");
// occurrences that follow each other are all found, overlapping ones once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vmfil32/wordindex/search_queues.h"

namespace vm {

// One place of the phrase: the first character of its first word to the
// last character of its last word, 1-based.
struct PhraseSpan {
  int32_t start = 0;
  int32_t end = 0;
};

// Every place of the phrase in the first `length` characters of the text
// (trailing blanks ignored), in text order; only the first when `firstOnly`.
// An empty phrase is found nowhere.
std::vector<PhraseSpan> phraseSpans(const PhraseWordQ& phrase, const char* text, int32_t length,
                                    bool firstOnly = false);

// Whether texts hold one phrase, with the answer of phraseSpans: the
// phrase's first word is looked for as it is spelt, and only around the
// places where it stands is the text cut into words. Made once for a
// phrase; threads may share one.
class PhraseMatch {
 public:
  explicit PhraseMatch(const PhraseWordQ& phrase);
  bool in(const char* text, int32_t length) const;

 private:
  int next(const unsigned char* t, int from, int end) const;
  bool keyLettersAt(const unsigned char* t, int p) const;

  std::vector<std::string> words_;  // without their trailing blanks
  bool none_ = false;               // no text holds it
  // The first word's first, middle and last letters, in every spelling
  // the upper-case map gives them.
  int middle_ = 0, last_ = 0;
  std::array<std::array<uint8_t, 256>, 3> key_{};
  std::vector<unsigned char> lastSpellings_;
};

}  // namespace vm

// Whether the text holds the phrase.
bool MatchPhraseWords(const PhraseWordQ& phrase, const char* text, int32_t length);

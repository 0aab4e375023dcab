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

#include <cstdint>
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

}  // namespace vm

// Whether the text holds the phrase.
bool MatchPhraseWords(const PhraseWordQ& phrase, const char* text, int32_t length);

// The hit builders of the message browses that live in the program: every
// occurrence of the standard search text in a message text (with the case
// and whole-word rules of the standard search's match test, so the
// occurrences shown are those that made the message a hit), and every place
// of the phrase of the last professional search.
#pragma once

#include <cstdint>
#include <string_view>

#include "vmfil32/wordindex/search_queues.h"
#include "vmfil32/wordindex/wordscan.h"

// Fills `hits` (emptied first) with every occurrence of the pattern, cut to
// `patternSize` characters and without its trailing blanks (leading blanks
// count), in the text without its trailing blanks; 1-based, ascending,
// overlapping occurrences included. The case and whole-word options are
// those of SearchState: with MatchCase 0 the text is compared upper-cased
// and the pattern as it stands (the standard search keeps it upper-cased).
// Returns the number of hits.
int32_t FindTextPositions(WordPosQueue& hits, int32_t patternSize, std::string_view pattern,
                          std::string_view text);

// Fills `hits` (emptied first) with every place where the phrase's words
// stand one after the other in the first `length` characters of the text:
// from the first character of its first word to the last of its last.
void MatchPhrase(WordPosQueue& hits, int32_t length, std::string_view text,
                 const PhraseWordQ& phrase);

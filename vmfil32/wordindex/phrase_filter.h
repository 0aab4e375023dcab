// The phrase filter of the professional search: of the messages that hold
// every word of the phrase, it keeps those whose subject or text holds the
// words one after the other, in order.
#pragma once

#include <cstdint>

#include "vmfil32/wordindex/search_queues.h"

// Database type: 2 mail, 1 or 3 forum and newsgroup. Removes, in place,
// every candidate of `results` whose subject (the thread heading of a forum
// or newsgroup message, the subject of a mail) and text (each tested alone)
// both lack the phrase, and every candidate whose text cannot be read. A
// candidate without a readable header is tested on its text alone. When no
// candidate is left it says so ("Try again"). The candidates are read and
// tested by up to `threads` threads (0: as many as suit), each reading what
// is committed, like another user.
void PhraseFilter(const PhraseWordQ& phrase, SearchResultQ& results, int32_t databaseType,
                  unsigned threads = 0);

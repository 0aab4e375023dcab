// How far the word index of the active database is behind its messages,
// and the bookkeeping of its Forums record: the resume position and the
// count of messages indexed up to it.
#pragma once

#include <cstdint>

#include "vmfil32/wordindex/indexbook.h"

// State codes of LPIndexFixup.
enum IndexFixupState : uint8_t {
  FixupPartial = 0,     // messages follow the resume position
  FixupFull = 1,        // the master index is empty or no indexed message is found
  FixupPurgeOnly = 2,   // no message waits, but the purge list holds words
  FixupNothing = 99,    // nothing to do
};

// Checks the active database (its Forums record in the record buffer) and
// repairs its bookkeeping: quick = 1 allows the quick check; recount = 1
// forces a recount when quick is 0. The position and count come in from the
// record and go out repaired; at the end the word-index fields are written
// to a freshly held copy of the stored record, which the buffer then holds.
void LPIndexFixup(uint8_t& state, uint32_t& position, uint32_t& count, uint8_t quick,
                  uint8_t recount);

namespace vm::words {

// LPIndexFixup in two steps, so that a window can count the message texts
// of the database off its tick (rt::RecordCount of MsgText) in between:
// beginIndexFixup() takes out the occurrences of what an interrupted purge
// deleted, as LPIndexFixup does first; endIndexFixup() does the rest with
// `texts`, the count of MsgText made after it (-1 when the count failed:
// nothing to do, as for an empty file).
void beginIndexFixup();
void endIndexFixup(int64_t texts, uint8_t& state, uint32_t& position, uint32_t& count,
                   uint8_t quick, uint8_t recount);

// Writes the word-index fields (LASTMSGID, RECSLASTTIME,
// WORDLISTINDEXNEEDSUPDATE) of database `id` to its freshly held Forums
// record; no other field is touched. The buffer then holds the stored
// record (or, when the hold failed, what it held with these fields set).
bool storeIndexBook(uint32_t id, const IndexBook& book);

// The position of database `id`'s Forums record (Forums open), 0 when it
// cannot be read; the buffer is left as it was.
int64_t indexBookRow(uint32_t id);
// Writes the word-index fields of the Forums record at `row` (Forums open),
// inside the caller's transaction when one is open; no other field, and
// not the buffer, is touched. False after a write error (set).
bool putIndexBook(int64_t row, const IndexBook& book);

}  // namespace vm::words

// The word-index bookkeeping of a database, as its Forums record keeps it:
// the resume position of the indexer and the count of messages indexed up
// to it. The indexer carries it through a run; fixup.h reads and writes it.
#pragma once

#include <cstdint>

namespace vm::words {

// The word-index bookkeeping of a database (its Forums record's fields).
struct IndexBook {
  uint32_t lastMsgId = 0;     // LASTMSGID: position of the last MsgText record safely indexed; 0 none
  uint32_t recsLastTime = 0;  // RECSLASTTIME: messages indexed up to that position
  int32_t needsUpdate = 0;    // WORDLISTINDEXNEEDSUPDATE: 1 while the count key is stale
};

}  // namespace vm::words

// The names the word-indexing benchmarks give the indexer's states; a
// flushing run's state is given negative.
#pragma once

#include "vmfil32/wordindex/indexer.h"

namespace bench {

inline const char* indexerStateName(int state) {
  switch (state) {
    case vm::words::StatePurgeList: return "taking words out";
    case vm::words::StateDeletePairs: return "deleting their pairs";
    case vm::words::StateDeleteWords: return "deleting the words";
    case vm::words::StatePrepare: return "preparing";
    case vm::words::StateIndex: return "indexing";
    case -vm::words::StateIndex: return "flushing";
    case vm::words::StateBuildKeys: return "building the keys left to the end";
    case vm::words::StateEnded: return "ended";
    default: return "outside the run";
  }
}

}  // namespace bench

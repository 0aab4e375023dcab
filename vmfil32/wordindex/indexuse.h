// Whether another user has the word-index files, so that a run, a repair or
// a window that needs them leaves them alone: an open of each file tried
// here, without keeping it.
#pragma once

#include "vmfil32/store/file_numbers.h"

namespace vm::words {

// Whether another user has one of the active database's word-index files
// (or its message texts) open, so that an indexing run cannot have them.
bool wordIndexInUse();

// Whether another user holds file `number` of the table exclusively (an
// indexing run of another program); false while this process has it open.
bool heldElsewhere(FileNumber number);

}  // namespace vm::words

// Writing the temporary import files (NewHR, TempCC, TempID) while a job
// converts messages into them: records appended without key update, and
// written out from their buffer every few hundred. The first write that
// fails (a full disk, as a rule) shows its box and ends the writing: every
// later one is passed over without a box until a job prepares the files
// again, and the job, which asks temporaryWritesFailed() after each step of
// its conversion, ends it there rather than meeting the failure once for
// each message still to come.
#pragma once

#include <cstdint>

namespace rt {
class RecordFile;
}

namespace vm {

// Appends the record buffer of a temporary file (UppDat append, release
// mode). 1 when appended; 0 when it failed (after the box) or a write
// failed before (without one).
uint8_t appendTemporary(rt::RecordFile& file);
// Writes out what the temporary files hold in their buffer. False when it
// failed (after the box, and what was buffered is gone) or a write failed
// before.
bool writeOutTemporary();
bool temporaryWritesFailed();
// The files have been prepared for a new conversion.
void resetTemporaryWrites();

}  // namespace vm

#include "vmfil32/store/import_writes.h"

#include "runtime/records/recordfile.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/recordops.h"

namespace vm {

namespace {
bool gFailed = false;
}  // namespace

uint8_t appendTemporary(rt::RecordFile& file) {
  if (gFailed) return 0;
  if (UppDat(file, UpdAppend, UpdRelease)) return 1;
  gFailed = true;
  return 0;
}

bool writeOutTemporary() {
  if (gFailed) return false;
  // One buffer serves every file of the directory: NewHR's write-out is theirs.
  if (int e = NewHR.flush(); e != 0) {
    BulkAppended(NewHR, e, UpdRelease);
    gFailed = true;
  }
  return !gFailed;
}

bool temporaryWritesFailed() { return gFailed; }

void resetTemporaryWrites() { gFailed = false; }

}  // namespace vm

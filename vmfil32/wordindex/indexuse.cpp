/*
 * Learns whether another user holds the word-index files by a trial shared open of each, reading
 * the error it gives.
 */
#include "vmfil32/wordindex/indexuse.h"

#include <string>

#include "runtime/records/error.h"
#include "vmfil32/store/filetable.h"

namespace vm::words {

bool wordIndexInUse() {
  for (int number : {FnMsgText, FnWordList, FnMasIdx, FnPurgeIdx}) {
    const FileEntry* e = fileEntry(number);
    // A file this process has open is passed over, so the trial neither renames it nor closes it.
    if (!e || !e->records || e->records->isOpen()) continue;
    std::string name = BuildFileName(number);
    e->records->setName(name);
    int err = e->records->open(rt::OpenMode::Shared);
    if (err == rt::NoError) e->records->close();
    if (err == rt::ErrAccessDenied) return true;
  }
  return false;
}

bool heldElsewhere(FileNumber number) {
  const FileEntry* e = fileEntry(number);
  if (!e || !e->records || fileOpenCount(number) > 0) return false;
  e->records->setName(BuildFileName(number));
  // Both denial and locking count as held here; other errors do not.
  const int err = e->records->open(rt::OpenMode::Shared);
  e->records->close();
  return err == rt::ErrAccessDenied || err == rt::ErrFileLocked;
}

}  // namespace vm::words

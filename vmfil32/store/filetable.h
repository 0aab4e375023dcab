// The file table: every record file of both programs is opened, closed,
// emptied, deleted and tested through here, by its file number.
//
// Opens are counted, one count per file for the whole process: nested
// open/close pairs share one physical open, and the mode of the first open
// holds until the count returns to 0. The physical name of a file is built
// from its number and the directory globals before each physical open,
// empty, delete or test-open (and left in FileName for callers that read
// it). An open meets every error of the record layer here: a missing file is
// created empty, damaged keys are rebuilt, a file whose stored layout differs
// is re-created or ends the program, a file that another user holds open
// (a busy file) is waited for or gone on without (openRefused), a file that
// cannot be made for want of room on its disk is gone on without after a
// box (openRefused), and every other failure ends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/records/recordfile.h"
#include "vmfil32/store/file_numbers.h"
#include "vmfil32/store/sourcefile.h"

// OP_CLOSE actions.
enum OpCloseAction : uint8_t {
  OpCloseCounted = 0,   // count - 1; closed when it reaches 0
  OpOpenShared = 1,     // opened read/write, deny none, on the first count
  OpOpenExclusive = 2,  // opened read/write, deny all, on the first count
  OpEmpty = 3,          // every record deleted; left closed, count 0
  OpCloseForced = 4,    // closed, count 0
  OpDeleteFile = 6,     // closed, count 0, the file removed
  OpTestOpen = 7,       // an open without error handling; a layout mismatch sets TestOpenFailed
};

namespace vm {

enum class Place { Database, Configuration, Temporary, WordIndex, Source };

// What an open does when the stored layout differs from the declaration.
enum class LayoutRule {
  Fatal,              // the program ends with "Invalid record declaration"
  RecreateWhenEmpty,  // re-created empty when it holds no records, else fatal
  AlwaysRecreate,     // re-created empty
};

struct FileEntry {
  int number;
  Place place;
  const char* extension;    // ".TPS" or ".DAT"; unused for sources
  LayoutRule rule;
  std::size_t recordBytes;  // the declared record size (memos aside)
  rt::RecordFile* records = nullptr;  // keyed and fixed-record files
  SourceFile* source = nullptr;       // source files
};

// The entry of a defined number, or nullptr.
const FileEntry* fileEntry(int number);
// The open count of a defined number (0 for others).
int32_t fileOpenCount(int number);
// Whether a file of the table is open now under this physical name, or, for
// the store file of a directory ("dir/vellamor.db"), whether any file of that
// directory is open.
bool heldOpenByTable(const std::string& path);

void opClose(uint8_t action, std::initializer_list<int> files);

// Deletes the files as OP_CLOSE(OpDeleteFile, ...) does; when they are
// every file of their directory's store (an import's temporary files), the
// store goes as a whole instead of a table at a time (rt::removeWholeStore).
void deleteFilesTogether(std::initializer_list<int> files);

// Whether the last OP_CLOSE met a file that another user holds open (a
// word-indexing run) and the user, asked to wait, chose to go on without
// it, or a file that could not be made for want of room on its disk (the
// box "Disk Full" said so): that call then opened none of its files (it
// closed again those it had opened), and the window that asked closes or
// goes on without them.
bool openRefused();

// The physical name of word-index file `number` of the database directory
// `dirnamn` ("F12"), as BuildFileName builds it for the active database,
// without touching FileName, Mem.Dirnamn or the disk; "" for a number that
// is not a word-index file and for an empty directory name.
std::string wordIndexFileName(int number, std::string_view dirnamn);

}  // namespace vm

// Applies one action to each listed file (up to ten), in list order.
// Actions 5 and 8-255 do nothing; an undefined number with actions 0-7 ends
// the program ("Program Failure!").
template <class... More>
void OP_CLOSE(uint8_t action, int file1, More... more) {
  static_assert(sizeof...(more) <= 9, "OP_CLOSE takes at most ten files");
  vm::opClose(action, {file1, static_cast<int>(more)...});
}

// The physical name of a file number, also left in FileName; "" for an
// undefined number. For the word-index files the database's word-index
// directory is created when missing (unless it is the data directory). An
// empty name ends the program with "Invalid File Name Error".
std::string BuildFileName(int number);

// Opens one file of the table under the built name, meeting every error
// (above); returns only when the file is open or, for a busy file, when the
// user chose not to wait, or for a file that cannot be made for want of
// room (openRefused).
void OpenChecked(int number, const std::string& name, rt::OpenMode mode);

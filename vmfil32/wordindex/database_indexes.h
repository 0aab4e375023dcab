// The word indexes of every database of the list, reached by the explicit
// paths of their word-index directories, so that counting, testing and
// deleting them never changes which database is the active one (the
// Mem globals) and never meets the file table's fatal open errors.
//
// A database is indexed when its master index exists and holds records.
// Its index is held elsewhere while another user has it open exclusively
// (an indexing run of another program), and in use while anyone, this
// program included, has one of its files open: a message browse, a search
// or an indexing run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/records/recordfile.h"
#include "vmfil32/store/file_numbers.h"

namespace rt {
class TableDrop;
}

namespace vm::words {

// A word-index file of some database opened under its explicit path through
// a record file of its own (with a record buffer of its own), apart from the
// file table: a missing or unreadable file is an error here, never a file
// created or a program ended. Refused (ErrFileAlreadyOpen) for a file the
// table holds open, since both would share this program's locks of it.
class FileAtPath {
 public:
  FileAtPath(FileNumber number, const std::string& dirnamn, rt::OpenMode mode);
  ~FileAtPath();
  FileAtPath(const FileAtPath&) = delete;
  FileAtPath& operator=(const FileAtPath&) = delete;

  // 0 when open, else the error of the open.
  int error() const { return error_; }
  rt::RecordFile& file() { return *file_; }

 private:
  std::vector<char> buffer_;
  std::unique_ptr<rt::RecordFile> file_;
  int error_ = 0;
};

enum class IndexStand : uint8_t {
  Missing,      // no master index
  Empty,        // a master index without records
  Indexed,      // a master index with records
  HeldElsewhere,  // another user has it open exclusively: not readable now
};

struct DatabaseIndex {
  uint32_t id = 0;
  std::string name;     // the database's description, without trailing blanks
  std::string dirnamn;  // "F" + its directory number
  IndexStand stand = IndexStand::Missing;
};

// Every database of the list with the stand of its master index, in the
// list's file order. The list's record buffer is left as it is.
std::vector<DatabaseIndex> databaseIndexes();

// The number of indexed databases.
int indexedCount(const std::vector<DatabaseIndex>& indexes);

// Whether a word list, master index or purge list of the database is open
// now, in this program or by another user.
bool indexInUse(const DatabaseIndex& index);

// Deletes the word indexes of databases one after the other, each removal
// on a thread of its own (a master index may hold many millions of
// records); step() advances it from a timer tick. A database's master index
// goes first, and its word list and purge list only after it: a removal
// refused there (someone opened the file after all) leaves either the whole
// index or none of its pairs, never pairs without their words. The first
// refusal ends the deletion.
class IndexDeletion {
 public:
  explicit IndexDeletion(std::vector<DatabaseIndex> databases);
  ~IndexDeletion();
  IndexDeletion(const IndexDeletion&) = delete;
  IndexDeletion& operator=(const IndexDeletion&) = delete;

  // Starts the next removal when the last one is over; true when the
  // deletion has ended.
  bool step();
  // The database whose files are being removed (nullptr when none is left),
  // its number counted from 1 and the number of databases.
  const DatabaseIndex* current() const;
  size_t position() const { return at_ + 1; }
  size_t total() const { return databases_.size(); }
  // After a refusal: the database and the error text.
  bool failed() const { return !failure_.empty(); }
  const DatabaseIndex& failedDatabase() const { return databases_[at_]; }
  const std::string& failure() const { return failure_; }

 private:
  std::vector<DatabaseIndex> databases_;
  size_t at_ = 0;
  bool rest_ = false;  // the master index of databases_[at_] is gone
  std::unique_ptr<rt::TableDrop> drop_;
  std::string failure_;
};

}  // namespace vm::words

/*
 * Finds the state of each listed database's word index, tests whether its files are open, and
 * deletes indexes step by step. databaseIndexes() stores a directory name from each Forums row;
 * pathOf() later turns it into file paths, which FileAtPath probes with a short-lived open.
 * indexInUse() and IndexDeletion work on those collected entries, and the deletion keeps its place
 * between step() calls.
 */
#include "vmfil32/wordindex/database_indexes.h"

#include <algorithm>

#include "runtime/records/error.h"
#include "runtime/records/keybuild.h"
#include "runtime/records/recordfile.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/filetable.h"

namespace vm::words {
namespace {

// The files that make up a database's word index.
constexpr FileNumber kIndexFiles[] = {FnMasIdx, FnWordList, FnPurgeIdx};

std::string pathOf(FileNumber number, const std::string& dirnamn) {
  return resolveCase(wordIndexFileName(number, dirnamn));
}

// The error of an open in `mode`: another user's open keeps it out.
bool refused(FileNumber number, const std::string& dirnamn, rt::OpenMode mode) {
  // The temporary is destroyed at the end of this statement, which closes the file, so the probe
  // leaves no open behind. Any other error gives false.
  const int err = FileAtPath(number, dirnamn, mode).error();
  return err == rt::ErrAccessDenied || err == rt::ErrFileLocked;
}

IndexStand standOf(const std::string& dirnamn) {
  const std::string path = pathOf(FnMasIdx, dirnamn);
  if (path.empty() || !rt::tableExists(path)) return IndexStand::Missing;
  if (refused(FnMasIdx, dirnamn, rt::OpenMode::Shared)) return IndexStand::HeldElsewhere;
  // One that cannot be read counts as indexed: it is asked about and deleted as one.
  return rt::tableHasRecords(path) == 0 ? IndexStand::Empty : IndexStand::Indexed;
}

}  // namespace

FileAtPath::FileAtPath(FileNumber number, const std::string& dirnamn, rt::OpenMode mode) {
  const rt::RecordFile& declared = *fileEntry(number)->records;
  // The record file is handed this pointer, so the buffer gets its full size first and is not
  // resized later; declared before file_, it also outlives it.
  buffer_.assign(declared.recordSize(), '\0');
  file_ = std::make_unique<rt::RecordFile>(declared.decl(), buffer_.data());
  const std::string path = pathOf(number, dirnamn);
  if (path.empty()) {
    error_ = rt::ErrInvalidFileName;
  } else if (heldOpenByTable(path)) {
    error_ = rt::ErrFileAlreadyOpen;
  } else {
    file_->setName(path);
    error_ = file_->open(mode);
  }
}

FileAtPath::~FileAtPath() { file_->close(); }

std::vector<DatabaseIndex> databaseIndexes() {
  std::vector<DatabaseIndex> out;
  OP_CLOSE(OpOpenShared, FnForums);
  rt::Cursor rows(Forums, nullptr);
  rt::Row row;
  while (rows.next(row) == rt::NoError) {
    const ForumsRecord r = forumsRecordOf(row);
    DatabaseIndex d;
    d.id = r.ID;
    d.name = r.DESCRIPTION.clip();
    d.dirnamn = databaseDirName(r.DIRNUMBER);
    d.stand = standOf(d.dirnamn);
    out.push_back(std::move(d));
  }
  OP_CLOSE(OpCloseCounted, FnForums);
  return out;
}

int indexedCount(const std::vector<DatabaseIndex>& indexes) {
  return static_cast<int>(std::count_if(indexes.begin(), indexes.end(), [](const DatabaseIndex& d) {
    return d.stand == IndexStand::Indexed;
  }));
}

// The table check must come before the probe: FileAtPath answers ErrFileAlreadyOpen for a file the
// table holds, which refused() does not count, so an index open in this program would pass as
// free.
bool indexInUse(const DatabaseIndex& index) {
  for (FileNumber number : kIndexFiles) {
    const std::string path = pathOf(number, index.dirnamn);
    if (path.empty() || !rt::tableExists(path)) continue;
    // Open here (the table holds it) or by another user.
    if (heldOpenByTable(path) || refused(number, index.dirnamn, rt::OpenMode::Exclusive))
      return true;
  }
  return false;
}

IndexDeletion::IndexDeletion(std::vector<DatabaseIndex> databases)
    : databases_(std::move(databases)) {}

IndexDeletion::~IndexDeletion() {
  if (drop_) drop_->finish();
}

const DatabaseIndex* IndexDeletion::current() const {
  return at_ < databases_.size() ? &databases_[at_] : nullptr;
}

// Two databases give four removals: master 0, rest 0, master 1, rest 1. A finished master only
// sets rest_; a finished rest clears it and moves at_ on. After a failure at_ stays, so
// failedDatabase() names the refused one, and another call would start the same removal again.
bool IndexDeletion::step() {
  if (drop_) {
    if (!drop_->done()) return false;
    const int err = drop_->finish();
    drop_.reset();
    if (err) {
      failure_ = rt::errorText();
      return true;
    }
    if (rest_) ++at_;
    rest_ = !rest_;
  }
  if (at_ >= databases_.size()) return true;
  const std::string& dirnamn = databases_[at_].dirnamn;
  std::vector<std::string> names;
  if (rest_)
    names = {pathOf(FnWordList, dirnamn), pathOf(FnPurgeIdx, dirnamn)};
  else
    names = {pathOf(FnMasIdx, dirnamn)};
  drop_ = std::make_unique<rt::TableDrop>(names);
  return false;
}

}  // namespace vm::words

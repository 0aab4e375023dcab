// The sequences of the purge steps: a cursor over a file in key or file
// order that keeps only the key values and position of its last row
// between ticks, so that a step goes on where it stood after another window
// used the file, and reads without the memos.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "vellam32/maintenance/purgejob.h"

namespace vm::maintenance {

struct PurgeJob::Walk {
  Walk(rt::RecordFile& file, const rt::Key* key) : cursor(file, key) { cursor.setWithMemos(false); }

  // From the start, or from the key values of the record `from` on, only
  // while the first `equalParts` key parts equal its own (0: to the end).
  static std::unique_ptr<Walk> over(rt::RecordFile& file, const rt::Key* key,
                                    const void* from = nullptr, int equalParts = 0) {
    auto w = std::make_unique<Walk>(file, key);
    if (from) {
      w->cursor.seek(static_cast<const char*>(from));
      w->cursor.setEqualParts(equalParts);
    } else {
      w->cursor.toStart();
    }
    return w;
  }

  // The next record into `out`; false at the end.
  template <class Record>
  bool next(Record& out) {
    if (cursor.next(row) != rt::NoError) return false;
    std::memcpy(&out, row.image.data(), sizeof out);
    return true;
  }
  int64_t position() const { return row.position; }

  rt::Cursor cursor;
  rt::Row row;
};

// Every record of a sequence (see Walk::over).
template <class Record>
std::vector<Record> recordsOf(rt::RecordFile& file, const rt::Key* key, const void* from = nullptr,
                              int equalParts = 0) {
  auto w = PurgeJob::Walk::over(file, key, from, equalParts);
  std::vector<Record> out;
  Record r{};
  while (w->next(r)) out.push_back(r);
  return out;
}

// The number of records of a sequence.
inline int64_t countOf(rt::RecordFile& file, const rt::Key* key, const void* from, int equalParts) {
  auto w = PurgeJob::Walk::over(file, key, from, equalParts);
  int64_t n = 0;
  while (w->cursor.next(w->row) == rt::NoError) ++n;
  return n;
}

}  // namespace vm::maintenance

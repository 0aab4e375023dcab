// The sequences of the purge steps: a cursor over a file in key or file
// order that keeps only the key values and position of the last record
// handled between ticks, so that a step goes on where it stood after
// another window used the file, and reads without the memos. And the
// person whose messages the count steps are counting, held between ticks.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/store/person_files.h"

namespace vm::maintenance {

struct PurgeWalk {
  PurgeWalk(rt::RecordFile& file, const rt::Key* key) : cursor(file, key) { cursor.setWithMemos(false); }

  // From the start, or from the key values of the record `from` on, only
  // while the first `equalParts` key parts equal its own (0: to the end).
  static std::unique_ptr<PurgeWalk> over(rt::RecordFile& file, const rt::Key* key,
                                         const void* from = nullptr, int equalParts = 0) {
    auto w = std::make_unique<PurgeWalk>(file, key);
    if (from) {
      w->start.assign(static_cast<const char*>(from), file.recordSize());
      w->cursor.seek(w->start.data());
      w->cursor.setEqualParts(equalParts);
    } else {
      w->cursor.toStart();
    }
    return w;
  }

  // The next record into `out`; false at the end. Records are read a chunk
  // at a time, so that the step's own writes between them do not make the
  // cursor read ahead again after every record.
  template <class Record>
  bool next(Record& out) {
    if (at == chunk.size()) {
      chunk.resize(kChunk);
      size_t n = 0;
      while (n < kChunk && cursor.next(chunk[n]) == rt::NoError) ++n;
      chunk.resize(n);
      at = 0;
      if (n == 0) return false;
    }
    last = at++;
    std::memcpy(&out, chunk[last].image.data(), sizeof out);
    consumed = true;
    return true;
  }
  int64_t position() const { return chunk[last].position; }

  // At the end of a tick: the records read ahead are dropped, so that the
  // next tick reads them as they are then, after the last one handled.
  void settle() {
    if (at == chunk.size()) return;
    if (consumed)
      cursor.seekAfter(chunk[last].image.data(), chunk[last].position);
    else if (!start.empty())
      cursor.seek(start.data());
    else
      cursor.toStart();
    chunk.clear();
    at = 0;
  }

  static constexpr size_t kChunk = 256;
  rt::Cursor cursor;
  std::vector<rt::Row> chunk;
  size_t at = 0, last = 0;
  bool consumed = false;
  std::string start;  // the key values the walk began from
};

// The person the walk of Person gave last, at its position, with the
// count of its messages so far (made from the Person record buffer, which
// holds the person).
struct PurgePersonInHand {
  PurgePersonInHand(const PersonRecord& p, int64_t at, bool mail) : person(p), position(at), recount(mail) {}
  PersonRecord person;
  int64_t position;
  vm::import::PersonRecount recount;
};

// A cursor over a sequence (see PurgeWalk::over), for reads without writes
// between them.
inline rt::Cursor cursorOver(rt::RecordFile& file, const rt::Key* key, const void* from,
                             int equalParts) {
  rt::Cursor c(file, key);
  c.setWithMemos(false);
  if (from) {
    c.seek(static_cast<const char*>(from));
    c.setEqualParts(equalParts);
  } else {
    c.toStart();
  }
  return c;
}

// Every record of a sequence.
template <class Record>
std::vector<Record> recordsOf(rt::RecordFile& file, const rt::Key* key, const void* from = nullptr,
                              int equalParts = 0) {
  rt::Cursor c = cursorOver(file, key, from, equalParts);
  std::vector<Record> out;
  rt::Row row;
  Record r{};
  while (c.next(row) == rt::NoError) {
    std::memcpy(&r, row.image.data(), sizeof r);
    out.push_back(r);
  }
  return out;
}

// The number of records of a sequence.
inline int64_t countOf(rt::RecordFile& file, const rt::Key* key, const void* from, int equalParts) {
  rt::Cursor c = cursorOver(file, key, from, equalParts);
  int64_t n = 0;
  rt::Row row;
  while (c.next(row) == rt::NoError) ++n;
  return n;
}

}  // namespace vm::maintenance

// Reads of record files on threads of their own, beside the GUI thread.
//
// A StoreReader is a read-only connection of its own to the store of one
// directory, used by one thread at a time; it touches no state of the layer
// (the files it reads are only asked for their declared layout and table),
// so that threads can read many records at once while the GUI thread goes
// on. It reads what is committed, like another user: a read transaction
// (begin, end) gives its reads one snapshot and one read lock, and must be
// short, since a writer's commit waits for it. inSlices() cuts a large
// amount of such work into slices for threads of their own. A RecordCount
// counts a file's records on a thread of its own through one.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "runtime/records/recordfile.h"

namespace rt {

class StoreReader {
 public:
  // The files (open, of one directory's store) it may read, named by their
  // index in this list from then on. Made on the GUI thread; the connection
  // opens on the first read, on the thread that reads.
  explicit StoreReader(const std::vector<const RecordFile*>& files);
  ~StoreReader();
  StoreReader(const StoreReader&) = delete;
  StoreReader& operator=(const StoreReader&) = delete;

  // A read transaction: 0, or the SQLite result (message() tells why).
  int begin();
  int end();
  // The first record, in the key's order, whose key equals the values in
  // `image` (a record image of the file): 0 with the row, ErrRecordNotFound,
  // or the SQLite result of an error. Without `memos` the memos stay unread.
  int get(size_t file, const Key& key, const char* image, Row& row, bool memos = true);
  // The same for a record struct of the file: `record` holds the key values
  // and gets the record read (its memos in `row`).
  template <class Record>
  int getRecord(size_t file, const Key& key, Record& record, Row& row, bool memos = false) {
    const int e = get(file, key, reinterpret_cast<const char*>(&record), row, memos);
    if (e == 0) std::memcpy(&record, row.image.data(), sizeof record);
    return e;
  }
  // Every record at a position in (after, upTo], in file order, to `each`:
  // 0 or the SQLite result of an error.
  int range(size_t file, int64_t after, int64_t upTo, const std::function<void(const Row&)>& each);
  // Whether a record's first key part equals `value` (an integer field): 1,
  // 0, or -1 after an error.
  int hasValue(size_t file, const Key& key, int64_t value);
  // The number of records at a position above `after` (0: every record,
  // counted over the smallest index): 0 with `n`, or the SQLite result.
  int count(size_t file, int64_t after, int64_t& n);
  const std::string& message() const { return message_; }
  // Whether a result says that another connection's lock was in the way.
  static bool busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

 private:
  int open();
  sqlite3_stmt* prepare(uint64_t tag, int& rc);
  int failed(int rc);

  std::string storeFile_;
  int busyMs_ = 5000;
  std::vector<const RecordFile*> files_;
  sqlite3* db_ = nullptr;
  std::unordered_map<uint64_t, std::string> sqlTexts_;  // by the reading's tag
  std::unordered_map<uint64_t, sqlite3_stmt*> stmts_;
  std::string message_;
};

// The number of records of a file at positions above `after` (0: all of
// them). A count reads every page of an index of the table, a second on a
// file of millions of records with a cold cache, which no tick may wait
// for: a file whose last position lies more than countInPlaceLimit()
// positions beyond `after` is counted on a thread of its own (the start
// hook of keybuild.h runs there first) on a read-only connection of its
// own; a smaller one, or one that is not open, is counted at once, as
// records() counts it (done() from the start). The thread counts what is
// committed when it begins, like another user's count: the caller counts a
// file that its own open transaction has not changed. The job's tick polls
// done() and takes finish() on the GUI thread.
class RecordCount {
 public:
  RecordCount(RecordFile& file, int64_t after = 0);
  ~RecordCount();  // waits for the thread
  RecordCount(const RecordCount&) = delete;
  RecordCount& operator=(const RecordCount&) = delete;

  bool done() const { return done_.load(); }
  // Waits while the count runs and keepWaiting() says so: whether it is done.
  bool await(const std::function<bool()>& keepWaiting);
  // Waits for the end: the number, or -1 with the error set, as records()
  // gives it.
  int64_t finish();

 private:
  void run();

  StoreReader reader_;
  int64_t after_ = 0;
  int64_t result_ = -1;
  int sqliteResult_ = 0;
  bool counted_ = false;  // the result came without the thread
  std::thread thread_;
  std::atomic<bool> done_{false};
};

// The positions a file may span and still be counted at once (20,000;
// tests set 0 to count every open file on a thread).
int64_t countInPlaceLimit();
void setCountInPlaceLimit(int64_t positions);

// Runs work(slice, from, to) over [0, count) cut into equal slices: one,
// and one more for every `perSlice` items, up to `mostThreads` (and the
// cores). Slice 0, and any whose thread cannot start, runs on the calling
// thread; the others on threads of their own. Returns when all are done.
void inSlices(size_t count, size_t perSlice, unsigned mostThreads,
              const std::function<void(size_t slice, size_t from, size_t to)>& work);

}  // namespace rt

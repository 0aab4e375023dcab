// RecordFile::existingValues: many look-ups of one key at once; and
// RecordFile::distinctValues, the values of a key's first part, each once.
//
// One statement per value costs SQLite about a microsecond even with the
// index in memory, so 100,000 values took a tenth of a second on the calling
// thread. Large sets are therefore split into slices: the calling thread
// looks up the first on its own connection, and each further slice is looked
// up by a thread of its own on a read-only connection of its own, which
// touches no state of the layer. Those connections read what is committed,
// as another user would.
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/records/recordfile.h"
#include "runtime/records/sql.h"
#include "runtime/records/store.h"

namespace rt {

namespace {

// Below this many values a thread costs more than it saves.
constexpr size_t kSliceValues = 8192;
constexpr unsigned kMostThreads = 4;

struct Slice {
  const int64_t* values;
  char* found;
  size_t count;
};

// The result of one slice's look-ups: SQLite's code and message.
struct SliceResult {
  int rc = SQLITE_OK;
  std::string message;
};

// Looks up a slice with a prepared "SELECT 1 ... =? LIMIT 1".
int lookUp(sqlite3_stmt* st, const Slice& s) {
  for (size_t i = 0; i < s.count; ++i) {
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, s.values[i]);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      sqlite3_reset(st);
      return rc;
    }
    s.found[i] = rc == SQLITE_ROW ? 1 : 0;
  }
  sqlite3_reset(st);
  return SQLITE_OK;
}

// On a thread of its own: a read-only connection of its own for one slice.
void lookUpAlone(const std::string& file, const std::string& sql, int busyMs, const Slice& s,
                 SliceResult& result) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* st = nullptr;
  if (rc == SQLITE_OK) {
    db::registerCollation(db);
    sqlite3_busy_timeout(db, busyMs);
    rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
  }
  // One read transaction for the slice: one read lock instead of one per
  // look-up (taking it is a few system calls under a process-wide mutex).
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = lookUp(st, s);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) result.message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  result.rc = rc;
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
}

// The values cut into equal slices, one per thread: one slice, and one more
// for every kSliceValues values, up to kMostThreads (and the cores).
std::vector<Slice> slicesOf(const std::vector<int64_t>& values, std::vector<char>& found) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t count =
      std::min<size_t>(std::min(cores, kMostThreads), values.size() / kSliceValues + 1);
  const size_t per = (values.size() + count - 1) / count;
  std::vector<Slice> slices;
  for (size_t from = 0; slices.empty() || from < values.size(); from += per)
    slices.push_back(
        {values.data() + from, found.data() + from, std::min(per, values.size() - from)});
  return slices;
}

bool integerField(FieldType t) {
  return t != FieldType::Text && t != FieldType::Real && t != FieldType::Bytes;
}

}  // namespace

int RecordFile::existingValues(const Key& key, const std::vector<int64_t>& values,
                               std::vector<char>& found) {
  if (!isOpen()) return fail(ErrFileNotOpen);
  const KeyDecl& k = key.decl();
  if (k.parts.empty() || !integerField(decl_.fields[static_cast<size_t>(k.parts[0].field)].type))
    return fail(ErrInvalidFieldType);
  found.assign(values.size(), 0);
  const std::string part = db::partExpr(decl_, k, k.parts[0]);
  const auto sqlIn = [&](const std::string& schema) {
    return "SELECT 1 FROM " + db::qualified(schema, table_) + " WHERE " + part + "=? LIMIT 1";
  };
  const std::vector<Slice> slices = slicesOf(values, found);
  std::vector<SliceResult> results(slices.size());
  // Slice 0, and any whose thread cannot start, on the calling thread.
  std::vector<size_t> here{0};
  std::vector<std::thread> threads;
  const std::string file = store_->file;
  const std::string aloneSql = sqlIn("main");
  const int busyMs = writeWait();
  for (size_t i = 1; i < slices.size(); ++i) {
    try {
      threads.emplace_back(lookUpAlone, std::cref(file), std::cref(aloneSql), busyMs, slices[i],
                           std::ref(results[i]));
    } catch (const std::system_error&) {
      here.push_back(i);
    }
  }
  db::Route r = db::route(*store_);
  sqlite3_stmt* st = r.conn->prepare(sqlIn(r.schema));
  for (size_t i : here) {
    if (!st) break;
    results[i].rc = lookUp(st, slices[i]);
    if (results[i].rc != SQLITE_OK) results[i].message = sqlite3_errmsg(r.conn->db);
  }
  for (std::thread& t : threads) t.join();
  if (!st) return errorCode();
  for (const SliceResult& res : results)
    if (res.rc != SQLITE_OK) return db::setSqliteError(res.rc, res.message, "get");
  clearError();
  return 0;
}

int RecordFile::distinctValues(const Key& key, int64_t after, size_t limit,
                               std::vector<int64_t>& out) {
  out.clear();
  if (!isOpen()) return fail(ErrFileNotOpen);
  const KeyDecl& k = key.decl();
  if (k.parts.empty() || !integerField(decl_.fields[static_cast<size_t>(k.parts[0].field)].type))
    return fail(ErrInvalidFieldType);
  const std::string part = db::partExpr(decl_, k, k.parts[0]);
  db::Route r = db::route(*store_);
  sqlite3_stmt* st = r.conn->prepare("SELECT " + part + " FROM " + db::qualified(r.schema, table_) +
                                     " WHERE " + part + ">? ORDER BY " + part + " LIMIT 1");
  if (!st) return errorCode();
  int rc = SQLITE_OK;
  while (out.size() < limit) {
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, after);
    rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) break;
    after = sqlite3_column_int64(st, 0);
    out.push_back(after);
  }
  const std::string message = rc == SQLITE_ROW || rc == SQLITE_DONE ? "" : sqlite3_errmsg(r.conn->db);
  sqlite3_reset(st);
  if (!message.empty()) return db::setSqliteError(rc, message, "get");
  clearError();
  return 0;
}

}  // namespace rt

// RecordFile::existingValues: many look-ups of one key at once;
// RecordFile::distinctValues, the values of a key's first part, each once;
// and RecordFile::keyedValues, one field of the records of one key value.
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
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/records/recordfile.h"
#include "runtime/records/sql.h"
#include "runtime/records/store.h"
#include "runtime/records/threadreads.h"

namespace rt {

namespace {

// Below this many values a thread costs more than it saves.
constexpr size_t kSliceValues = 8192;
constexpr unsigned kMostThreads = 4;

// The result of one slice's look-ups: SQLite's code and message.
struct SliceResult {
  int rc = SQLITE_OK;
  std::string message;
};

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
  db::Route r = db::route(*store_);
  sqlite3_stmt* st = r.conn->prepare("SELECT 1 FROM " + rowsFrom(r.schema) + " WHERE " + part +
                                     "=? LIMIT 1");
  if (!st) return errorCode();
  // The readers of the further slices, made here, where the file is asked for its layout.
  std::vector<std::unique_ptr<StoreReader>> readers;
  for (unsigned i = 0; i < kMostThreads; ++i)
    readers.push_back(std::make_unique<StoreReader>(std::vector<const RecordFile*>{this}));
  std::vector<SliceResult> results(kMostThreads);
  inSlices(values.size(), kSliceValues, kMostThreads, [&](size_t slice, size_t from, size_t to) {
    SliceResult& res = results[slice];
    if (slice == 0) {
      // The calling thread, on its own connection.
      for (size_t i = from; i < to && res.rc == SQLITE_OK; ++i) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, values[i]);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
          res.rc = rc;
          res.message = sqlite3_errmsg(r.conn->db);
        }
        found[i] = rc == SQLITE_ROW ? 1 : 0;
      }
      sqlite3_reset(st);
      return;
    }
    // A read-only connection of its own, in one read transaction: one read
    // lock instead of one per look-up (taking it is a few system calls under
    // a process-wide mutex).
    StoreReader& reader = *readers[slice];
    res.rc = reader.begin();
    for (size_t i = from; i < to && res.rc == SQLITE_OK; ++i) {
      const int has = reader.hasValue(0, key, values[i]);
      if (has < 0) res.rc = SQLITE_ERROR;
      found[i] = has == 1 ? 1 : 0;
    }
    if (res.rc == SQLITE_OK) res.rc = reader.end();
    if (res.rc != SQLITE_OK) res.message = reader.message();
  });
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
  sqlite3_stmt* st = r.conn->prepare("SELECT " + part + " FROM " + rowsFrom(r.schema) +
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

int RecordFile::keyedValues(const Key& key, int64_t value, int64_t afterPos, size_t limit,
                            const std::string& field, std::vector<KeyedValue>& out) {
  out.clear();
  if (!isOpen()) return fail(ErrFileNotOpen);
  const KeyDecl& k = key.decl();
  const int f = decl_.fieldIndex(field);
  if (k.parts.size() != 1 || f < 0 || !integerField(decl_.fields[static_cast<size_t>(k.parts[0].field)].type) ||
      !integerField(decl_.fields[static_cast<size_t>(f)].type))
    return fail(ErrInvalidFieldType);
  if (limit == 0) return clearError(), 0;
  // Among records of one key value the key orders by position, as a cursor
  // does. A file's recent records are read apart and merged in here: the
  // large table's many records are then read as from a file without them.
  const std::string part = db::partExpr(decl_, k, k.parts[0]);
  db::Route r = db::route(*store_);
  const std::string column = db::quoteIdent(db::columnName(decl_.fields[static_cast<size_t>(f)], 0));
  const std::vector<std::string> tables = tablesOf(r.schema);
  for (size_t t = 0; t < tables.size(); ++t) {
    sqlite3_stmt* st = r.conn->prepare("SELECT " + positionColumn() + "," + column + " FROM " + tables[t] +
                                       " WHERE " + part + "=? AND " + positionIs(">") + " ORDER BY " +
                                       positionOrder(true) + " LIMIT ?");
    if (!st) return out.clear(), errorCode();
    db::StmtGuard g{st};
    sqlite3_bind_int64(st, 1, value);
    const int param = bindPosition(st, 2, afterPos);
    sqlite3_bind_int64(st, param, static_cast<int64_t>(std::min<size_t>(limit, INT64_MAX)));
    const size_t before = out.size();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
      out.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)});
    if (rc != SQLITE_DONE) {
      out.clear();
      return db::setSqliteError(r.conn->db, rc, "read");
    }
    if (before > 0) {
      std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(before), out.end(),
                         [](const KeyedValue& a, const KeyedValue& b) { return a.position < b.position; });
      if (out.size() > limit) out.resize(limit);
    }
  }
  clearError();
  return 0;
}

}  // namespace rt

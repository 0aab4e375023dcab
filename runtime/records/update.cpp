// Puts inside a transaction: only the columns that change are written.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "runtime/records/recordfile.h"
#include "runtime/records/sql.h"
#include "runtime/records/store.h"
#include "runtime/records/transaction.h"

namespace rt {

using db::columnName;
using db::memoColumn;
using db::qualified;
using db::quoteIdent;
using db::StmtGuard;

namespace {

// The statement id of the stored row's read (plus 1 with the memos), apart
// from the ids of the other statements of a file.
constexpr int kSelectRow = 2 << 20;

// Whether a column already holds the value a field would be bound with.
bool holdsValue(sqlite3_stmt* st, int col, const FieldDecl& f, const char* p) {
  int type = sqlite3_column_type(st, col);
  switch (f.type) {
    case FieldType::Real: {
      if (type != SQLITE_FLOAT) return false;
      double a = sqlite3_column_double(st, col), b = 0;
      std::memcpy(&b, p, sizeof b);
      return std::memcmp(&a, &b, sizeof a) == 0;
    }
    case FieldType::Text: {
      if (type != SQLITE_TEXT) return false;
      size_t n = f.size;
      while (n > 0 && p[n - 1] == ' ') --n;
      const unsigned char* t = sqlite3_column_text(st, col);
      return static_cast<size_t>(sqlite3_column_bytes(st, col)) == n && (n == 0 || std::memcmp(t, p, n) == 0);
    }
    case FieldType::Bytes: {
      if (type != SQLITE_BLOB) return false;
      const void* b = sqlite3_column_blob(st, col);
      return static_cast<size_t>(sqlite3_column_bytes(st, col)) == f.size &&
             (f.size == 0 || std::memcmp(b, p, f.size) == 0);
    }
    default:
      return type == SQLITE_INTEGER && sqlite3_column_int64(st, col) == db::fieldInteger(f, p);
  }
}

}  // namespace

// A transaction holds its stores' write locks from its start, so the stored
// row cannot change between two of its statements: a put in it writes only
// the columns whose values differ from the stored ones, and keys whose fields
// stay the same are not rewritten. The row ends up as a put of every column
// would leave it. `done` when the put is complete.
int RecordFile::updateChanged(bool withMemos, bool& done) {
  db::Route r = db::route(*store_);
  sqlite3_stmt* st = r.conn->prepare(sql(r.schema, kSelectRow + (withMemos ? 1 : 0), [&] {
    return "SELECT " + selectColumns(withMemos) + " FROM " + qualified(r.schema, table_) +
           " WHERE " + positionIs("=");
  }));
  if (!st) return errorCode();
  std::string changed;  // '1' for each column to write, in column order
  {
    StmtGuard g{st};
    bindPosition(st, 1, current_);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) {
      bumpWriteGeneration();
      return fail(ErrRecordNotFound);
    }
    if (rc != SQLITE_ROW) return db::setSqliteError(r.conn->db, rc, "put");
    int col = 1;
    for (const FieldDecl& f : decl_.fields)
      for (int e = 0; e < f.count; ++e, ++col)
        changed += holdsValue(st, col, f, buffer_ + f.offset + e * f.size) ? '0' : '1';
    if (withMemos)
      for (size_t m = 0; m < decl_.memos.size(); ++m, ++col) {
        const std::string& v = memos_[m];
        size_t n = std::min(v.size(), decl_.memos[m].maxSize);
        const void* b = sqlite3_column_blob(st, col);
        bool same = sqlite3_column_type(st, col) == SQLITE_BLOB &&
                    static_cast<size_t>(sqlite3_column_bytes(st, col)) == n &&
                    (n == 0 || std::memcmp(b, v.data(), n) == 0);
        changed += same ? '0' : '1';
      }
  }
  done = true;
  bumpWriteGeneration();
  if (changed.find('1') == std::string::npos) return 0;
  const std::string table = qualified(r.schema, table_);
  if (table != updateTable_) {
    updateTexts_.clear();
    updateTable_ = table;
  }
  auto it = updateTexts_.find(changed);
  if (it == updateTexts_.end()) {
    std::string text = "UPDATE " + table + " SET ";
    size_t i = 0;
    bool first = true;
    auto column = [&](const std::string& name) {
      if (changed[i++] != '1') return;
      text += (first ? "" : ",") + quoteIdent(name) + "=?";
      first = false;
    };
    for (const FieldDecl& f : decl_.fields)
      for (int e = 0; e < f.count; ++e) column(columnName(f, e));
    if (withMemos)
      for (const MemoDecl& m : decl_.memos) column(memoColumn(m));
    it = updateTexts_.emplace(changed, text + " WHERE " + positionIs("=")).first;
  }
  st = r.conn->prepare(it->second);
  if (!st) return errorCode();
  StmtGuard g{st};
  int param = 1;
  size_t i = 0;
  for (const FieldDecl& f : decl_.fields)
    for (int e = 0; e < f.count; ++e)
      if (changed[i++] == '1') db::bindFieldValue(st, param++, f, buffer_ + f.offset + e * f.size);
  if (withMemos)
    for (size_t m = 0; m < decl_.memos.size(); ++m)
      if (changed[i++] == '1') {
        const std::string& v = memos_[m];
        size_t n = std::min(v.size(), decl_.memos[m].maxSize);
        sqlite3_bind_blob(st, param++, v.data(), static_cast<int>(n), SQLITE_STATIC);
      }
  bindPosition(st, param, current_);
  int rc = sqlite3_step(st);
  if (rc != SQLITE_DONE) return db::setSqliteError(r.conn->db, rc, "put");
  return 0;
}

}  // namespace rt

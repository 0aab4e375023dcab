// Bulk operations of the record files: many records in one statement each,
// for jobs that write or delete thousands of records a tick.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "runtime/records/recordfile.h"
#include "runtime/records/sql.h"
#include "runtime/records/store.h"
#include "runtime/records/transaction.h"

namespace rt {

using db::columnName;
using db::partExpr;
using db::qualified;
using db::quoteIdent;
using db::StmtGuard;

namespace {

// An array field has one column per element, so two plain fields and one of three elements make 5
// columns.
size_t columnCount(const FileDecl& d) {
  size_t n = 0;
  for (const FieldDecl& f : d.fields) n += static_cast<size_t>(f.count);
  return n;
}

// "a=? AND b=?" over the first `parts` components of a key.
std::string keyEquals(const FileDecl& d, const KeyDecl& k, int parts) {
  // The text has one parameter per component, and callers bind the same number with bindKey().
  // parts must be at least 1, as the result goes straight after a WHERE.
  std::string where;
  for (int i = 0; i < parts; ++i)
    where += (i ? " AND " : "") + partExpr(d, k, k.parts[static_cast<size_t>(i)]) + "=?";
  return where;
}

}  // namespace

// Builds an INSERT for rows records; with columns a and b and two rows the values read
// (?,?),(?,?). The columns follow the field declarations, element by element, the order in which
// bindImage() has to supply the values. recent counts only if the file has a table of recent
// records.
std::string RecordFile::insertSql(const std::string& schema, size_t rows, bool recent) const {
  std::string cols, marks;
  for (const FieldDecl& f : decl_.fields)
    for (int e = 0; e < f.count; ++e) cols += (cols.empty() ? "" : ",") + quoteIdent(columnName(f, e));
  for (size_t i = 0; i < columnCount(decl_); ++i) marks += i ? ",?" : "?";
  std::string values;
  for (size_t k = 0; k < rows; ++k) values += (k ? ",(" : "(") + marks + ")";
  return "INSERT INTO " + qualified(schema, recent && recent_ ? db::recentName(table_) : table_) + "(" + cols +
         ") VALUES" + values;
}

size_t RecordFile::insertRowsPerStatement() const {
  // Many rows go in one statement: the work of a statement is paid once per
  // slice instead of once per row.
  constexpr size_t kRowsPerStatement = 64;
  // SQLite limits the parameters of a statement. With 500 columns, 64 rows need exactly 32000 and
  // still go together; with 501 they would need 32064, and the file falls back to one row per
  // statement.
  return columnCount(decl_) * kRowsPerStatement <= 32000 ? kRowsPerStatement : 1;
}

// Inserts count images lying one after another, each recordSize bytes long. Returns SQLITE_DONE,
// or the result of the first step that failed; rows inserted before that are not taken back here.
int RecordFile::stepInserts(sqlite3_stmt* many, sqlite3_stmt* one, const char* images, size_t count,
                            std::vector<int64_t>* positions) const {
  const size_t per = insertRowsPerStatement(), columns = columnCount(decl_);
  size_t i = 0;
  // Full slices go through many and the rest through one: 150 images make two slices of 64 and 22
  // single rows. When positions are wanted all rows go singly, because SQLite reports only the
  // last rowid of a statement.
  if (many && !positions && per > 1)
    for (; i + per <= count; i += per) {
      sqlite3_reset(many);
      // The parameters of row k start at 1 + k * columns; with 5 columns the third row starts at
      // parameter 11.
      for (size_t k = 0; k < per; ++k)
        bindImage(many, static_cast<int>(1 + k * columns), images + (i + k) * decl_.recordSize);
      if (int rc = sqlite3_step(many); rc != SQLITE_DONE) return rc;
    }
  for (; i < count; ++i) {
    sqlite3_reset(one);
    bindImage(one, 1, images + i * decl_.recordSize);
    if (int rc = sqlite3_step(one); rc != SQLITE_DONE) return rc;
    // The position of a keyed file's record is computed from its image; otherwise it is the rowid
    // SQLite has just given out.
    if (positions)
      positions->push_back(keyed_ ? imagePosition(images + i * decl_.recordSize)
                                  : sqlite3_last_insert_rowid(sqlite3_db_handle(one)));
  }
  if (many) sqlite3_reset(many);
  sqlite3_reset(one);
  return SQLITE_DONE;
}

// Returns 0 or an error code. placeAdds() settles first, for the whole call, whether the rows go
// to the table or to the recent records, since both statements name that table.
int RecordFile::insertRows(const char* images, size_t count, std::vector<int64_t>* positions) {
  if (!isOpen()) return fail(ErrFileNotOpen);
  if (mode_ == OpenMode::ReadOnly) return fail(ErrAccessDenied);
  db::Route r = db::route(*store_);
  bool toRecent = false;
  if (int rc = placeAdds(r.conn->db, r.schema, count, toRecent); rc != SQLITE_OK)
    return db::setSqliteError(r.conn->db, rc, "add");
  const size_t per = insertRowsPerStatement();
  sqlite3_stmt* many = nullptr;
  // The long statement is prepared only if at least one full slice will use it.
  if (!positions && per > 1 && count >= per) {
    many = r.conn->prepare(insertSql(r.schema, per, toRecent));
    if (!many) return errorCode();
  }
  sqlite3_stmt* one = r.conn->prepare(insertSql(r.schema, 1, toRecent));
  if (!one) return errorCode();
  const int rc = stepInserts(many, one, images, count, positions);
  // Comes before the result is checked, as a failed call may already have stored rows. Cursors
  // compare this generation and drop the rows they have read ahead when it has changed.
  bumpWriteGeneration();
  if (rc != SQLITE_DONE) return db::setSqliteError(r.conn->db, rc, "add");
  clearError();
  return 0;
}

// Overwrites the records at the given positions, either all fields or, with a list, just the named
// ones. It stops at the first record that fails or is not found; the records before it are already
// written, so a caller that needs all or nothing must hold a transaction.
int RecordFile::putRows(const char* images, const int64_t* positions, size_t count,
                        const std::vector<std::string>* fields) {
  if (!isOpen()) return fail(ErrFileNotOpen);
  if (mode_ == OpenMode::ReadOnly) return fail(ErrAccessDenied);
  std::vector<const FieldDecl*> written;
  for (const FieldDecl& f : decl_.fields)
    if (!fields || std::find(fields->begin(), fields->end(), f.name) != fields->end())
      written.push_back(&f);
  // Names that match no field are passed over; only a list without a single match is refused, as
  // the SET clause would be empty.
  if (written.empty()) return fail(ErrInvalidFileName);
  db::Route r = db::route(*store_);
  std::string set;
  for (const FieldDecl* f : written)
    for (int e = 0; e < f->count; ++e)
      set += (set.empty() ? "" : ",") + quoteIdent(columnName(*f, e)) + "=?";
  // Each record is looked for in the file's tables in turn (the table, then
  // the recent records).
  std::vector<sqlite3_stmt*> statements;
  for (const std::string& table : tablesOf(r.schema)) {
    sqlite3_stmt* st = r.conn->prepare("UPDATE " + table + " SET " + set + " WHERE " + positionIs("="));
    if (!st) return errorCode();
    statements.push_back(st);
  }
  for (size_t i = 0; i < count; ++i) {
    const char* image = images + i * decl_.recordSize;
    bool changed = false;
    // Stops at the first table that holds the record, so the recent records are searched only for
    // positions the main table lacks.
    for (size_t t = 0; t < statements.size() && !changed; ++t) {
      sqlite3_stmt* st = statements[t];
      StmtGuard g{st};
      int param = 1;
      for (const FieldDecl* f : written)
        for (int e = 0; e < f->count; ++e) db::bindFieldValue(st, param++, *f, image + f->offset + e * f->size);
      // param now stands just past the SET values: after 4 columns the position starts at
      // parameter 5.
      bindPosition(st, param, positions[i]);
      int rc = sqlite3_step(st);
      if (rc != SQLITE_DONE) {
        bumpWriteGeneration();
        return db::setSqliteError(r.conn->db, rc, "put");
      }
      // SQLite counts every row the WHERE clause matched, even if the new values equal the old
      // ones, so an unchanged record still counts as found.
      changed = sqlite3_changes(r.conn->db) > 0;
    }
    if (!changed) {
      bumpWriteGeneration();
      return fail(ErrRecordNotFound);
    }
  }
  bumpWriteGeneration();
  clearError();
  return 0;
}

// Deletes the records whose first parts key components equal those in the record buffer. A
// negative limit means no limit, and 0 deletes nothing. Returns the number deleted or -1, so a job
// can call it with a limit until fewer come back than it asked for.
int64_t RecordFile::eraseByKey(const Key& key, int parts, int64_t limit) {
  if (!isOpen()) return fail(ErrFileNotOpen), -1;
  if (mode_ == OpenMode::ReadOnly) return fail(ErrAccessDenied), -1;
  const KeyDecl& k = key.decl();
  db::Route r = db::route(*store_);
  int64_t erased = 0;
  for (const std::string& table : tablesOf(r.schema)) {
    if (limit >= 0 && erased >= limit) break;
    std::string text = "DELETE FROM " + table + " WHERE " + keyEquals(decl_, k, parts);
    // DELETE with a LIMIT of its own exists only in SQLite builds with a special option, so a
    // subquery picks the rows by position instead.
    if (limit >= 0) {
      const std::string cols = positionColumns();
      text = "DELETE FROM " + table + " WHERE (" + cols + ") IN (SELECT " + cols + " FROM " + table +
             " WHERE " + keyEquals(decl_, k, parts) + " LIMIT ?)";
    }
    sqlite3_stmt* st = r.conn->prepare(text);
    if (!st) return -1;
    StmtGuard g{st};
    bindKey(st, 1, k, buffer_, parts);
    // The limit follows the key parameters and is what the tables before have left over: with a
    // limit of 100 and 70 deleted from the first table, the second may lose 30.
    if (limit >= 0) sqlite3_bind_int64(st, parts + 1, limit - erased);
    int rc = sqlite3_step(st);
    bumpWriteGeneration();
    if (rc != SQLITE_DONE) return db::setSqliteError(r.conn->db, rc, "delete"), -1;
    erased += sqlite3_changes(r.conn->db);
  }
  clearError();
  return erased;
}

// Reads the first record, in key order, whose leading parts components equal those in the buffer.
// Memo columns are left out of the query while memosUnread_ is set.
int RecordFile::getPrefix(const Key& key, int parts) {
  if (!isOpen()) return fail(ErrFileNotOpen);
  const KeyDecl& k = key.decl();
  db::Route r = db::route(*store_);
  sqlite3_stmt* st = r.conn->prepare("SELECT " + selectColumns(!memosUnread_) + " FROM " +
                                     rowsFrom(r.schema) + " WHERE " +
                                     keyEquals(decl_, k, parts) + " ORDER BY " + keyOrder(k, true) +
                                     " LIMIT 1");
  if (!st) return errorCode();
  StmtGuard g{st};
  bindKey(st, 1, k, buffer_, parts);
  return readFirst(st);
}

// Deletes records after afterPos up to and including upToPos whose field has one of the values, so
// ranges laid end to end, such as 0 to 100 and 100 to 200, touch no record twice. In an array
// field only the first element is compared. Returns the number deleted or -1.
int64_t RecordFile::eraseInRange(int64_t afterPos, int64_t upToPos, const std::string& field,
                                 const std::vector<int64_t>& values) {
  if (!isOpen()) return fail(ErrFileNotOpen), -1;
  if (mode_ == OpenMode::ReadOnly) return fail(ErrAccessDenied), -1;
  int f = decl_.fieldIndex(field);
  // The values are bound as integers, so text and byte fields are refused.
  if (f < 0 || decl_.fields[static_cast<size_t>(f)].type == FieldType::Text ||
      decl_.fields[static_cast<size_t>(f)].type == FieldType::Bytes)
    return fail(ErrInvalidFileName), -1;
  if (values.empty()) return clearError(), 0;
  db::Route r = db::route(*store_);
  std::string marks;
  for (size_t i = 0; i < values.size(); ++i) marks += i ? ",?" : "?";
  int64_t erased = 0;
  for (const std::string& table : tablesOf(r.schema)) {
    sqlite3_stmt* st = r.conn->prepare(
        "DELETE FROM " + table + " WHERE " + positionIs(">") + " AND " + positionIs("<=") + " AND " +
        quoteIdent(columnName(decl_.fields[static_cast<size_t>(f)], 0)) + " IN (" + marks + ")");
    if (!st) return -1;
    StmtGuard g{st};
    // The inner call binds the lower bound and returns the next free parameter, where the outer
    // call binds the upper one. Positions may take more than one parameter, so the numbers must
    // not be fixed by hand.
    int param = bindPosition(st, bindPosition(st, 1, afterPos), upToPos);
    for (size_t i = 0; i < values.size(); ++i) sqlite3_bind_int64(st, param++, values[i]);
    int rc = sqlite3_step(st);
    bumpWriteGeneration();
    if (rc != SQLITE_DONE) return db::setSqliteError(r.conn->db, rc, "delete"), -1;
    erased += sqlite3_changes(r.conn->db);
  }
  clearError();
  return erased;
}

int64_t RecordFile::recordsAfter(int64_t pos) {
  if (!isOpen()) return fail(ErrFileNotOpen), -1;
  db::Route r = db::route(*store_);
  sqlite3_stmt* st =
      r.conn->prepare("SELECT count(*) FROM " + rowsFrom(r.schema) + " WHERE " + positionIs(">"));
  if (!st) return -1;
  StmtGuard g{st};
  bindPosition(st, 1, pos);
  int rc = sqlite3_step(st);
  // A count gives one row even when nothing matches, so any other result is an error.
  if (rc != SQLITE_ROW) return db::setSqliteError(r.conn->db, rc, "count"), -1;
  clearError();
  return sqlite3_column_int64(st, 0);
}

// Returns 0 for a file without records and -1 on an error, so callers must tell the two apart.
int64_t RecordFile::lastPosition() {
  if (!isOpen()) return fail(ErrFileNotOpen), -1;
  db::Route r = db::route(*store_);
  sqlite3_stmt* st = r.conn->prepare("SELECT " + positionColumn() + "," + positionColumns() + " FROM " +
                                     rowsFrom(r.schema) + " ORDER BY " + positionOrder(false) + " LIMIT 1");
  if (!st) return -1;
  StmtGuard g{st};
  int rc = sqlite3_step(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return db::setSqliteError(r.conn->db, rc, "count"), -1;
  clearError();
  return rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
}

// Finds the upper end of a range of about records records after from. Without a keyed position
// this is plain addition, and gaps in the numbering leave fewer records in the range. A keyed file
// has to look the position up.
int64_t RecordFile::rangeEnd(int64_t from, int64_t records) {
  if (!keyed_) return from + records;
  if (!isOpen()) return fail(ErrFileNotOpen), -1;
  db::Route r = db::route(*store_);
  sqlite3_stmt* st = r.conn->prepare("SELECT " + positionColumn() + "," + positionColumns() + " FROM " +
                                     rowsFrom(r.schema) + " WHERE " + positionIs(">") + " ORDER BY " +
                                     positionOrder(true) + " LIMIT 1 OFFSET ?");
  if (!st) return -1;
  StmtGuard g{st};
  // Skips records - 1 rows: with positions 45, 52, 60 and 71 after from and records 3, the offset
  // is 2 and the result 60. A count of 0 is treated as 1.
  sqlite3_bind_int64(st, bindPosition(st, 1, from), std::max<int64_t>(records - 1, 0));
  int rc = sqlite3_step(st);
  // Fewer records are left than asked for, so the range ends at the last one.
  if (rc == SQLITE_DONE) return lastPosition();
  if (rc != SQLITE_ROW) return db::setSqliteError(r.conn->db, rc, "read"), -1;
  clearError();
  return sqlite3_column_int64(st, 0);
}

// Removes the index of key k and marks the file's keys as not built. A savepoint is used because
// it works both inside a caller's transaction and without one.
int RecordFile::dropKey(int k) {
  if (!isOpen()) return fail(ErrFileNotOpen);
  if (mode_ == OpenMode::ReadOnly) return fail(ErrAccessDenied);
  db::Route r = db::route(*store_);
  // The index and the mark go together: a crash in between would leave a
  // file that opens with a key missing for good. While keys are left to the
  // build, adds go to the table, so the recent records join it first.
  int e = r.conn->exec("SAVEPOINT vm_dropkey;" + dropIndexSql(r.schema, k));
  if (!e && recent_)
    if (int rc = foldRecent(r.conn->db, r.schema); rc != SQLITE_OK) e = db::setSqliteError(r.conn->db, rc, "keys");
  if (!e) e = setKeysState(false);
  if (e) {
    // The error is saved first, because the exec() below may replace it. ROLLBACK TO undoes the
    // changes but keeps the savepoint open, hence the RELEASE after it.
    int saved = errorCode();
    std::string text = errorText();
    r.conn->exec("ROLLBACK TO vm_dropkey; RELEASE vm_dropkey;");
    setError(saved, text);
    return saved;
  }
  if ((e = r.conn->exec("RELEASE vm_dropkey;"))) return e;
  // Set only after the release has succeeded, so that the flag in memory agrees with what the
  // database holds.
  keysPending_ = true;
  clearError();
  return 0;
}

}  // namespace rt

/*
 * Keeps fixed-layout records in SQLite tables and moves them between the caller's buffer and table
 * rows. create() and open() find the store for the file's name; later operations ask db::route()
 * for the connection and schema, take their SQL text from a cache, bind values from the buffer and
 * step the statement. Successful reads end in readResult(), which fills the buffer, sets current_
 * and takes a requested hold; put() and erase() then act on current_, where 0 means no record. A
 * position is either the rid or the two parts of the primary key packed into 64 bits, as keyed_
 * says. With recent_ set, the records are spread over two tables, which reads join and writes
 * address one by one.
 */
#include "runtime/records/recordfile.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "runtime/records/keybuild.h"
#include "runtime/records/sql.h"
#include "runtime/records/store.h"
#include "runtime/records/transaction.h"

namespace rt {

using db::quoteIdent;

// at() throws std::out_of_range for an index that the declaration has no key for.
const KeyDecl& Key::decl() const { return file_->decl().keys.at(static_cast<size_t>(index_)); }

using db::catalogueRow;
using db::columnName;
using db::memoColumn;
using db::partExpr;
using db::qualified;
using db::StmtGuard;
using db::stepDone;

// Statement kinds of the SQL text cache; key statements add the key number
// times 4 and the memo flag.
enum SqlKind { SqlGet = 1, SqlGetPos, SqlReset, SqlUnique, SqlInsert, SqlUpdate, SqlDelete, SqlCount, SqlAny, SqlExists };

// Packs the kind, the key number and the memo flag into one cache key: SqlGet for key 3 with memos
// is 1024 + 6 + 1 = 1031. Ids stay distinct while key numbers are below 512. Some callers pass a
// table number as `key`, because their text differs by table.
static int sqlId(SqlKind kind, int key = 0, bool memos = false) {
  return kind * 1024 + key * 2 + (memos ? 1 : 0);
}

// The buffer is used in place and stays the caller's: it must hold recordSize bytes and outlive
// this object. Each Key is given this object's address.
RecordFile::RecordFile(const FileDecl& decl, void* buffer)
    : decl_(decl), buffer_(static_cast<char*>(buffer)), memos_(decl.memos.size()) {
  for (int i = 0; i < static_cast<int>(decl_.keys.size()); ++i) keys_.emplace_back(this, i);
}

RecordFile::~RecordFile() { close(); }

// Takes effect at the next create() or open(). An open table goes on under its old name, but
// remove() would close it and then drop the table of the new name.
void RecordFile::setName(const std::string& physicalName) { name_ = physicalName; }

// Blank text is spaces, not zeros, so text fields are filled again after the whole record is
// zeroed. current_ stays as it is, so a put() after this still writes to the same record.
void RecordFile::clear() {
  std::memset(buffer_, 0, decl_.recordSize);
  for (const FieldDecl& f : decl_.fields)
    if (f.type == FieldType::Text) std::memset(buffer_ + f.offset, ' ', f.size * f.count);
  for (std::string& m : memos_) m.clear();
}

// ---- SQL text -------------------------------------------------------------

std::string RecordFile::fieldColumns(bool withMemos) const {
  // Gives one column for each element of an array field, fields first and memos last. bindImage()
  // and readRow() walk the declaration in this same order without looking at names, so the three
  // must change together.
  std::string s;
  for (const FieldDecl& f : decl_.fields)
    for (int e = 0; e < f.count; ++e) s += (s.empty() ? "" : ",") + quoteIdent(columnName(f, e));
  if (withMemos)
    for (const MemoDecl& m : decl_.memos) s += (s.empty() ? "" : ",") + quoteIdent(memoColumn(m));
  return s;
}

// The position is column 0 and the fields start at column 1, which the callers of readRow() count
// on.
std::string RecordFile::selectColumns(bool withMemos) const {
  const std::string fields = fieldColumns(withMemos);
  return positionColumn() + (fields.empty() ? "" : "," + fields);
}

namespace {

// Part i (0 or 1) of the primary key, which orders a table kept in its key's order.
const FieldDecl& orderField(const FileDecl& d, int i) {
  return d.fields[static_cast<size_t>(d.keys[0].parts[static_cast<size_t>(i)].field)];
}
std::string orderColumn(const FileDecl& d, int i) { return quoteIdent(columnName(orderField(d, i), 0)); }

bool hasField(const std::vector<KeyPart>& parts, int field) {
  return std::any_of(parts.begin(), parts.end(), [field](const KeyPart& p) { return p.field == field; });
}

}  // namespace

// Packs the two key parts into one number: parts 3 and 7 give (3<<32)|7 = 12884901895.
// imagePosition() computes the same from a record and bindPosition() takes it apart, so the three
// must agree.
std::string RecordFile::positionColumn() const {
  return keyed_ ? "((" + orderColumn(decl_, 0) + "<<32)|" + orderColumn(decl_, 1) + ")" : "rid";
}

std::string RecordFile::positionColumns() const {
  return keyed_ ? orderColumn(decl_, 0) + "," + orderColumn(decl_, 1) : "rid";
}

// Compares the key columns as a pair rather than the packed number, so that SQLite can search the
// primary key. The text has one parameter or two, depending on keyed_; bindPosition() fills them.
std::string RecordFile::positionIs(const char* op) const {
  if (!keyed_) return std::string("rid") + op + "?";
  return "(" + positionColumns() + ")" + op + "(?,?)";
}

std::string RecordFile::positionOrder(bool ascending) const {
  const char* dir = ascending ? " ASC" : " DESC";
  if (!keyed_) return std::string("rid") + dir;
  return orderColumn(decl_, 0) + dir + "," + orderColumn(decl_, 1) + dir;
}

// Returns the number of the next free parameter. In a keyed table 12884901895 is bound as 3 and 7.
int RecordFile::bindPosition(sqlite3_stmt* st, int param, int64_t pos) const {
  if (!keyed_) {
    sqlite3_bind_int64(st, param, pos);
    return param + 1;
  }
  sqlite3_bind_int64(st, param, pos >> 32);
  sqlite3_bind_int64(st, param + 1, pos & 0xFFFFFFFF);
  return param + 2;
}

// The cached texts name the position columns and the tables to read, both of which depend on these
// flags, so a change of either makes them stale.
void RecordFile::setKeyed(bool keyed, bool recent) {
  if (keyed == keyed_ && recent == recent_) return;
  keyed_ = keyed;
  recent_ = recent;
  sqlTexts_.clear();
  updateTexts_.clear();
}

// ---- recent records ---------------------------------------------------------

namespace {
// One limit for the whole process, compared with the record count of each recent table by itself;
// atomic so that threads may change and read it without a lock.
std::atomic<int64_t> recentLimitRecords{250000};
}  // namespace

void setRecentLimit(int64_t records) { recentLimitRecords = records; }
int64_t recentLimit() { return recentLimitRecords; }

std::string RecordFile::rowsFrom(const std::string& schema) const {
  return db::rowsOf(schema, table_, recent_);
}

std::string RecordFile::countSql(const std::string& schema) const {
  return db::countSql(schema, table_, recent_);
}

// Each statement ends in a semicolon so that texts can be joined. IF EXISTS matters: a keyed table
// has no index for key 0, and a broken-off build may have left others out.
std::string RecordFile::dropIndexSql(const std::string& schema, int k) const {
  std::string text = "DROP INDEX IF EXISTS " + qualified(schema, table_ + "_k" + std::to_string(k)) + ";";
  if (recent_)
    text += "DROP INDEX IF EXISTS " + qualified(schema, db::recentName(table_) + "_k" + std::to_string(k)) + ";";
  return text;
}

// The main table comes first. writeRecord() and erase() use the place in this list as part of the
// cache id, so the order must stay the same.
std::vector<std::string> RecordFile::tablesOf(const std::string& schema) const {
  std::vector<std::string> tables{qualified(schema, table_)};
  if (recent_) tables.push_back(qualified(schema, db::recentName(table_)));
  return tables;
}

std::string RecordFile::addTable(const std::string& schema) const {
  return qualified(schema, addsRecent() ? db::recentName(table_) : table_);
}

// Decides where a batch of `adding` records goes. With the limit at 250000 and 249990 recent
// records, 5 more stay below it and go to the recent table; 10 more reach it, so the recent
// records are folded into the main table and toRecent stays false. An empty recent table needs no
// fold, however large the batch.
int RecordFile::placeAdds(sqlite3* db, const std::string& schema, size_t adding, bool& toRecent) const {
  toRecent = false;
  if (!addsRecent()) return SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  const std::string count = "SELECT count(*) FROM " + qualified(schema, db::recentName(table_));
  int rc = sqlite3_prepare_v2(db, count.c_str(), -1, &st, nullptr);
  int64_t records = 0;
  if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    records = sqlite3_column_int64(st, 0);
    rc = SQLITE_OK;
  }
  // Finalized before the fold, so that no statement is still reading the table that the fold
  // empties.
  sqlite3_finalize(st);
  if (rc != SQLITE_OK) return rc;
  toRecent = records + static_cast<int64_t>(adding) < recentLimit();
  return toRecent || records == 0 ? SQLITE_OK : foldRecent(db, schema);
}

// Moves the recent records into the main table in key order. SELECT * relies on both tables having
// the same columns in the same order, as createTableSql() gives them. sqlite3_exec() stops at the
// first error, so a failed insert leaves the recent records undeleted. No savepoint is opened
// here; a caller that needs both steps to stand or fall together must hold a transaction.
int RecordFile::foldRecent(sqlite3* db, const std::string& schema) const {
  if (!recent_) return SQLITE_OK;
  const std::string recent = qualified(schema, db::recentName(table_));
  const std::string text = "INSERT INTO " + qualified(schema, table_) + " SELECT * FROM " + recent +
                           " ORDER BY " + positionOrder(true) + "; DELETE FROM " + recent + ";";
  return sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr);
}

namespace {

// The fields of a key's index in their order: its parts, then the carried ones.
std::vector<int> keyFields(const KeyDecl& k) {
  std::vector<int> fields;
  for (const KeyPart& p : k.parts) fields.push_back(p.field);
  fields.insert(fields.end(), k.carried.begin(), k.carried.end());
  return fields;
}

}  // namespace

// Walking backward turns every part round, so a descending part becomes ASC. The position follows
// the parts so that records with equal keys still have one fixed order.
std::string RecordFile::keyOrder(const KeyDecl& k, bool forward) const {
  std::string order;
  for (const KeyPart& p : k.parts)
    order += partExpr(decl_, k, p) + (forward != p.descending ? " ASC," : " DESC,");
  if (!keyed_) return order + positionOrder(forward);
  // Equal parts of the key order by the parts of the table's key it lacks:
  // a column ordered twice would make SQLite sort what the index gives in order.
  const char* dir = forward ? " ASC," : " DESC,";
  // With a table key of A and B, a key on B alone gives "B ASC,A ASC" forward.
  for (int i = 0; i < 2; ++i)
    if (!hasField(k.parts, decl_.keys[0].parts[static_cast<size_t>(i)].field))
      order += orderColumn(decl_, i) + dir;
  // There is a comma to remove in any case: if the key has no parts, the loop above has added both
  // parts of the table's key.
  order.pop_back();
  return order;
}

// Of several records with the same key, the ORDER BY picks the first in key order, which is the
// one with the lowest position.
std::string RecordFile::getSql(const std::string& schema, const KeyDecl& k, bool withMemos) const {
  std::string where;
  for (size_t i = 0; i < k.parts.size(); ++i)
    where += (i ? " AND " : "") + partExpr(decl_, k, k.parts[i]) + "=?";
  return "SELECT " + selectColumns(withMemos) + " FROM " + rowsFrom(schema) + " WHERE " + where +
         " ORDER BY " + keyOrder(k, true) + " LIMIT 1";
}

// The position, then the fields in the order of keyFields(); readKeyRow() reads them back in that
// order.
std::string RecordFile::selectKeyColumns(const KeyDecl& k) const {
  std::string s = positionColumn();
  for (int f : keyFields(k)) s += "," + quoteIdent(columnName(decl_.fields[static_cast<size_t>(f)], 0));
  return s;
}

// A table that is not keyed gets an AUTOINCREMENT rid: SQLite does not give the rid of a deleted
// row out again, so an old position cannot come to mean another record. A keyed table is WITHOUT
// ROWID, which stores the rows themselves in primary key order.
std::string RecordFile::createTableSql(const std::string& schema, const std::string& table) const {
  std::string s = "CREATE TABLE " + qualified(schema, table) +
                  (keyed_ ? "(" : "(rid INTEGER PRIMARY KEY AUTOINCREMENT,");
  bool first = true;
  for (const FieldDecl& f : decl_.fields) {
    const char* type = f.type == FieldType::Text    ? " TEXT"
                       : f.type == FieldType::Real  ? " REAL"
                       : f.type == FieldType::Bytes ? " BLOB"
                                                    : " INTEGER";
    for (int e = 0; e < f.count; ++e, first = false)
      s += (first ? "" : ",") + quoteIdent(columnName(f, e)) + type;
  }
  // The comma in front relies on at least one field column before the memos.
  for (const MemoDecl& m : decl_.memos) s += "," + quoteIdent(memoColumn(m)) + " BLOB";
  if (keyed_)
    return s + ",PRIMARY KEY(" + orderColumn(decl_, 0) + "," + orderColumn(decl_, 1) + ")) WITHOUT ROWID";
  return s + ")";
}

std::string RecordFile::indexSql(const std::string& schema, int k, const std::string& of) const {
  const KeyDecl& key = decl_.keys[static_cast<size_t>(k)];
  // The table kept in its key's order is that key's index, and each index of
  // it holds the key's parts after its own.
  if (keyed_ && k == 0) return "";
  const std::string& table = of.empty() ? table_ : of;
  // SQLite wants the schema on the index name and does not accept it on the table after ON. The
  // name is built from the table that is indexed, so the main and the recent table get different
  // ones: T and key 2 give T_k2. IF NOT EXISTS lets a build add just the indexes that are missing.
  std::string s = "CREATE INDEX IF NOT EXISTS " +
                  qualified(schema, table + "_k" + std::to_string(k)) + " ON " +
                  quoteIdent(table) + "(";
  for (size_t i = 0; i < key.parts.size(); ++i) {
    if (i) s += ",";
    s += partExpr(decl_, key, key.parts[i]) + (key.parts[i].descending ? " DESC" : "");
  }
  // The position first, so that the order of the key stays as it is.
  if (!key.carried.empty() && !keyed_) s += ",rid";
  // In a keyed table, carried fields that belong to the primary key are left out, since the index
  // holds them already.
  for (int f : key.carried)
    if (!keyed_ || !hasField(decl_.keys[0].parts, f))
      s += "," + quoteIdent(columnName(decl_.fields[static_cast<size_t>(f)], 0));
  return s + ")";
}

// There is no semicolon at the end, and the text is empty when the key needs no index; callers
// test for that before adding one.
std::string RecordFile::indexesSql(const std::string& schema, int k) const {
  std::string text = indexSql(schema, k);
  if (recent_ && !text.empty()) text += ";" + indexSql(schema, k, db::recentName(table_));
  return text;
}

// The recent table has the columns and indexes of the main one, plus a trigger that refuses an
// insert whose key is already in the main table. RAISE(ABORT) undoes just that statement and keeps
// the transaction, and its message begins like SQLite's own for a unique failure.
std::string RecordFile::createRecentSql(const std::string& schema) const {
  const std::string recent = db::recentName(table_);
  std::string text = createTableSql(schema, recent) + ";";
  for (int k = 0; k < keyCount(); ++k)
    if (std::string index = indexSql(schema, k, recent); !index.empty()) text += index + ";";
  // The table cannot hold a record twice, nor can the two together.
  const std::string a = orderColumn(decl_, 0), b = orderColumn(decl_, 1);
  return text + "CREATE TRIGGER " + qualified(schema, recent + "_once") + " BEFORE INSERT ON " +
         quoteIdent(recent) + " WHEN EXISTS(SELECT 1 FROM " + quoteIdent(table_) + " WHERE " + a +
         "=NEW." + a + " AND " + b + "=NEW." + b + ") BEGIN SELECT RAISE(ABORT," +
         db::quoteLiteral("UNIQUE constraint failed: " + table_ + " key") + "); END;";
}

// ---- binding ----------------------------------------------------------------

namespace {

template <class T>
T load(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// The cast keeps the low bits of a value too large for the field: 300 saved to a Byte becomes 44.
template <class T>
void save(char* p, int64_t v) {
  auto t = static_cast<T>(v);
  std::memcpy(p, &t, sizeof t);
}

// The value of an integer field (read unaligned: records are packed).
int64_t integerOf(const FieldDecl& f, const char* p) {
  switch (f.type) {
    case FieldType::Byte: return load<uint8_t>(p);
    case FieldType::Short: return load<int16_t>(p);
    case FieldType::UShort: return load<uint16_t>(p);
    case FieldType::Long: return load<int32_t>(p);
    default: return load<uint32_t>(p);
  }
}

void setInteger(const FieldDecl& f, char* p, int64_t v) {
  switch (f.type) {
    case FieldType::Byte: return save<uint8_t>(p, v);
    case FieldType::Short: return save<int16_t>(p, v);
    case FieldType::UShort: return save<uint16_t>(p, v);
    case FieldType::Long: return save<int32_t>(p, v);
    default: return save<uint32_t>(p, v);
  }
}

// Trailing spaces of text are not stored: a field of "AB" and six spaces is bound as "AB", and an
// all-blank one as an empty string, not NULL. Bytes fields are bound at full size. SQLITE_STATIC
// makes no copy, so the record must stay unchanged until the statement has been stepped.
void bindValue(sqlite3_stmt* st, int param, const FieldDecl& f, const char* p) {
  switch (f.type) {
    case FieldType::Real: sqlite3_bind_double(st, param, load<double>(p)); break;
    case FieldType::Text: {
      size_t n = f.size;
      while (n > 0 && p[n - 1] == ' ') --n;
      sqlite3_bind_text(st, param, p, static_cast<int>(n), SQLITE_STATIC);
      break;
    }
    case FieldType::Bytes:
      sqlite3_bind_blob(st, param, p, static_cast<int>(f.size), SQLITE_STATIC);
      break;
    default: sqlite3_bind_int64(st, param, integerOf(f, p)); break;
  }
}

// The reverse of bindValue(): short text is padded with spaces and short bytes with zeros, and
// longer values are cut to the field's size. A NULL column reads as blank or zero.
void readValue(sqlite3_stmt* st, int col, const FieldDecl& f, char* p) {
  switch (f.type) {
    case FieldType::Real: {
      double v = sqlite3_column_double(st, col);
      std::memcpy(p, &v, 8);
      break;
    }
    case FieldType::Text: {
      // The text is fetched before its length, because sqlite3_column_text() may convert the value
      // and so change the number of bytes.
      const unsigned char* t = sqlite3_column_text(st, col);
      size_t n = std::min(static_cast<size_t>(sqlite3_column_bytes(st, col)), f.size);
      if (t && n) std::memcpy(p, t, n);
      std::memset(p + n, ' ', f.size - n);
      break;
    }
    case FieldType::Bytes: {
      const void* b = sqlite3_column_blob(st, col);
      size_t n = std::min(static_cast<size_t>(sqlite3_column_bytes(st, col)), f.size);
      if (b && n) std::memcpy(p, b, n);
      std::memset(p + n, 0, f.size - n);
      break;
    }
    default: setInteger(f, p, sqlite3_column_int64(st, col)); break;
  }
}

}  // namespace

namespace db {
// These two make the file-local helpers available to other sources, so that they convert fields in
// the same way.
void bindFieldValue(sqlite3_stmt* st, int param, const FieldDecl& f, const char* p) {
  bindValue(st, param, f, p);
}
int64_t fieldInteger(const FieldDecl& f, const char* p) { return integerOf(f, p); }
}  // namespace db

void RecordFile::bindFields(sqlite3_stmt* st, int param) const { bindImage(st, param, buffer_); }

// The position a record has in a keyed table, worked out from its own fields. The mask keeps a
// negative second part from overwriting the first.
int64_t RecordFile::imagePosition(const char* image) const {
  const FieldDecl& first = orderField(decl_, 0);
  const FieldDecl& second = orderField(decl_, 1);
  return (integerOf(first, image + first.offset) << 32) |
         (integerOf(second, image + second.offset) & 0xFFFFFFFF);
}

// Takes one parameter for each element, in the order of fieldColumns(). An array of three at
// offset 20 with size 4 is read at 20, 24 and 28.
void RecordFile::bindImage(sqlite3_stmt* st, int param, const char* image) const {
  for (const FieldDecl& f : decl_.fields)
    for (int e = 0; e < f.count; ++e) bindValue(st, param++, f, image + f.offset + e * f.size);
}

// `parts` may be smaller than the key's number of parts; then just the leading ones are bound. It
// must not be larger.
void RecordFile::bindKey(sqlite3_stmt* st, int param, const KeyDecl& k, const char* image,
                         int parts) const {
  for (int i = 0; i < parts; ++i) {
    const FieldDecl& f = decl_.fields[static_cast<size_t>(k.parts[static_cast<size_t>(i)].field)];
    bindValue(st, param + i, f, image + f.offset);
  }
}

// Expects the columns of fieldColumns() from `col` on. With `memos` null the memo columns are not
// touched, so the query need not select them.
void RecordFile::readRow(sqlite3_stmt* st, int col, char* image,
                         std::vector<std::string>* memos) const {
  for (const FieldDecl& f : decl_.fields)
    for (int e = 0; e < f.count; ++e) readValue(st, col++, f, image + f.offset + e * f.size);
  if (memos) {
    memos->resize(decl_.memos.size());
    for (size_t m = 0; m < decl_.memos.size(); ++m, ++col) {
      // SQLite returns a null pointer for an empty blob as well as for NULL; both become an empty
      // memo.
      const void* b = sqlite3_column_blob(st, col);
      (*memos)[m].assign(b ? static_cast<const char*>(b) : "",
                         static_cast<size_t>(sqlite3_column_bytes(st, col)));
    }
  }
}

// Fields outside the key are blanked as in clear(), so that nothing from an earlier row stays in
// the image.
void RecordFile::readKeyRow(sqlite3_stmt* st, int col, const KeyDecl& k, char* image) const {
  std::memset(image, 0, decl_.recordSize);
  for (const FieldDecl& f : decl_.fields)
    if (f.type == FieldType::Text) std::memset(image + f.offset, ' ', f.size * f.count);
  for (int i : keyFields(k)) {
    const FieldDecl& f = decl_.fields[static_cast<size_t>(i)];
    readValue(st, col++, f, image + f.offset);
  }
}

// ---- files ------------------------------------------------------------------


int RecordFile::create() {
  // An open file is closed first, and the new one is left closed: the caller has to open() it.
  close();
  std::string dir, table;
  if (!db::splitPhysicalName(name_, dir, table)) {
    setError(ErrInvalidFileName);
    return ErrInvalidFileName;
  }
  dir_ = dir;
  // The cached texts contain the table's name.
  if (table_ != table) sqlTexts_.clear();
  table_ = table;
  db::Store* s = db::acquireStore(dir, true);
  if (!s) return errorCode();
  TableDrop::awaitRemoval(s, table);
  // Never replace a file under another user who has it open.
  if (!db::tableUnused(*s, table_)) {
    db::releaseStore(s);
    return fail(ErrAccessDenied, "Access Denied: the file is open by another user");
  }
  db::Route r = db::route(*s);
  db::Conn& c = *r.conn;
  // Must come before the texts below, whose columns and indexes depend on the two flags.
  setKeyed(decl_.keyedTable, decl_.keyedTable && decl_.recentTable);
  // A savepoint works inside a transaction that is already open, where BEGIN would fail. If a
  // later step fails, the rollback brings the old table back. The recent table is dropped even
  // when the new layout has none, since the old file may have had one.
  std::string text = "SAVEPOINT vm_create; DROP TABLE IF EXISTS " + qualified(r.schema, table_) +
                     "; DROP TABLE IF EXISTS " + qualified(r.schema, db::recentName(table_)) + "; " +
                     createTableSql(r.schema, table_) + ";";
  for (int k = 0; k < keyCount(); ++k) text += indexSql(r.schema, k) + ";";
  if (recent_) text += createRecentSql(r.schema);
  int e = c.exec(text);
  if (!e) {
    // OR REPLACE because the name may still have its row from the earlier table. keys_ok is 1
    // since the indexes have just been made with the table.
    sqlite3_stmt* st = c.prepare("INSERT OR REPLACE INTO " + quoteIdent(r.schema) +
                                 "._vm_tables(name, signature, keys_ok) VALUES(?,?,1)");
    if (!st) {
      e = errorCode();
    } else {
      std::string sig = decl_.signature(keyed_, recent_);
      sqlite3_bind_text(st, 1, table_.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, sig.c_str(), -1, SQLITE_TRANSIENT);
      e = stepDone(c, st, "create");
    }
  }
  if (e) {
    // The error is saved first, because the rollback goes through exec() as well and could replace
    // it.
    int saved = errorCode();
    std::string text = errorText();
    c.exec("ROLLBACK TO vm_create; RELEASE vm_create;");
    setError(saved, text);
  } else {
    e = c.exec("RELEASE vm_create;");
  }
  if (!e) db::tableCreated(*s, table_);
  bumpWriteGeneration();
  db::releaseStore(s);
  if (!e) clearError();
  return e;
}

int RecordFile::open(OpenMode mode) {
  if (isOpen()) {
    setError(ErrFileAlreadyOpen);
    return ErrFileAlreadyOpen;
  }
  // Tells of the latest attempt alone; acquireModeLocks() sets it when another user is the reason
  // for the refusal.
  refusedInUse_ = false;
  return openTable(mode);
}

// Checks the catalogue first, then takes the locks, and counts the table as open only when both
// went well. Each early exit gives the store back.
int RecordFile::openTable(OpenMode mode) {
  std::string dir, table;
  if (!db::splitPhysicalName(name_, dir, table)) {
    setError(ErrInvalidFileName);
    return ErrInvalidFileName;
  }
  dir_ = dir;
  if (table_ != table) sqlTexts_.clear();
  table_ = table;
  db::Store* s = db::acquireStore(dir, false);
  if (!s) return errorCode();
  TableDrop::awaitRemoval(s, table);
  db::Route r = db::route(*s);
  std::string sig;
  bool keysOk = true;
  int found = catalogueRow(*r.conn, r.schema, table_, sig, keysOk);
  int e = 0;
  if (found < 0) {
    e = errorCode();
  } else if (found == 0) {
    e = fail(ErrFileNotFound);
  } else if (sig != decl_.signature() && !(decl_.keyedTable && sig == decl_.signature(true)) &&
             !(decl_.keyedTable && decl_.recentTable && sig == decl_.signature(true, true))) {
    e = fail(ErrLayoutDiffers);
  } else if (mode != OpenMode::ReadOnly && sqlite3_db_readonly(s->conn.db, "main") == 1) {
    e = fail(ErrAccessDenied, "Access Denied: the file is read-only");
  }
  if (e) {
    db::releaseStore(s);
    return e;
  }
  // The layout follows the table as it was made, not the declaration: a plain table opened with a
  // declaration that asks for a keyed one goes on using rid.
  setKeyed(sig != decl_.signature(), db::keepsRecent(sig));
  // Set before the locks are taken, because acquireModeLocks() reaches the lock descriptor through
  // store_; undone if they are refused.
  store_ = s;
  mode_ = mode;
  if ((e = acquireModeLocks(mode))) {
    store_ = nullptr;
    db::releaseStore(s);
    return e;
  }
  ++s->openTables;
  keysPending_ = !keysOk;
  appendStarted_ = false;
  current_ = 0;
  seq_.reset();
  if (!keysOk) {
    // Open, but the keys must be rebuilt first: the caller sees error 46.
    setError(ErrDamagedKeys);
    close();
    return ErrDamagedKeys;
  }
  // The result is ignored on purpose of the fallback: on failure recent_ stays false, and the
  // clearError() below removes the error.
  if (mode == OpenMode::Exclusive && keyed_ && !recent_ && decl_.recentTable) addRecentTable();
  clearError();
  return 0;
}

// A table kept in its key's order made before its declaration kept the
// recent records apart gets their table, while no one else has it open; if
// that fails, it goes on as it was.
int RecordFile::addRecentTable() {
  db::Route r = db::route(*store_);
  std::string text = "SAVEPOINT vm_recent; DROP TABLE IF EXISTS " +
                     qualified(r.schema, db::recentName(table_)) + "; " + createRecentSql(r.schema);
  int e = r.conn->exec(text);
  if (!e) {
    // The signature changes in the same savepoint as the table, so the catalogue and the layout
    // cannot disagree after a failure.
    sqlite3_stmt* st = r.conn->prepare("UPDATE " + quoteIdent(r.schema) + "._vm_tables SET signature=? WHERE name=?");
    e = st ? 0 : errorCode();
    if (st) {
      const std::string sig = decl_.signature(true, true);
      sqlite3_bind_text(st, 1, sig.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, table_.c_str(), -1, SQLITE_TRANSIENT);
      e = stepDone(*r.conn, st, "recent");
    }
  }
  if (e) {
    r.conn->exec("ROLLBACK TO vm_recent; RELEASE vm_recent;");
    return e;
  }
  if ((e = r.conn->exec("RELEASE vm_recent;"))) return e;
  // Only now do reads and writes include the recent table; before the release it could still have
  // been rolled back.
  setKeyed(true, true);
  return 0;
}

// Two lock bytes for each table express the open modes. Exclusive takes the read byte exclusively,
// which shuts out all others; the other modes share it. Shared also shares the write byte, while
// DenyWrite takes it exclusively, so several Shared users get along but DenyWrite refuses them and
// a second DenyWrite. ReadOnly leaves the write byte alone and goes with both. The wait of 0 means
// that a conflict is refused at once.
int RecordFile::acquireModeLocks(OpenMode mode) {
  int fd = store_->lockFd;
  int64_t rd = db::lockOffset(table_, db::SlotRead), wr = db::lockOffset(table_, db::SlotWrite);
  bool exclusive = mode == OpenMode::Exclusive;
  if (!db::lockByte(fd, rd, exclusive, 0)) {
    refusedInUse_ = true;
    setError(ErrAccessDenied, "Access Denied: the file is opened exclusively by another user");
    return ErrAccessDenied;
  }
  modeLocks_[0] = rd;
  if (mode == OpenMode::Shared || mode == OpenMode::DenyWrite) {
    if (!db::lockByte(fd, wr, mode == OpenMode::DenyWrite, 0)) {
      refusedInUse_ = true;
      // Gives back the read byte taken above, so that a refused open leaves no lock behind.
      releaseModeLocks();
      setError(ErrAccessDenied, mode == OpenMode::DenyWrite
                                    ? "Access Denied: the file is open for writing by another user"
                                    : "Access Denied: another user denies writing to the file");
      return ErrAccessDenied;
    }
    modeLocks_[1] = wr;
  }
  return 0;
}

// An offset of -1 marks a lock that is not held, so this also works when just one was taken.
// store_ must still be set.
void RecordFile::releaseModeLocks() {
  for (int64_t& off : modeLocks_) {
    if (off >= 0 && store_) db::unlockByte(store_->lockFd, off);
    off = -1;
  }
}

void RecordFile::close() {
  if (!store_) return;
  // These steps need store_, so it is cleared last. Ending the stream before the mode locks are
  // given up means that buffered writes are committed before another user can open the file
  // exclusively. Keys that append() has dropped are not rebuilt here: the next open() reports
  // ErrDamagedKeys until buildKeys() has run.
  release();
  unlock();
  while (streaming_) endStream();
  releaseModeLocks();
  seq_.reset();
  --store_->openTables;
  db::releaseStore(store_);
  store_ = nullptr;
  current_ = 0;
}

// Deletes the rows and keeps the tables, their indexes and the open state. With current_ at 0, a
// put() or erase() is refused until a record has been read or added.
int RecordFile::empty() {
  if (!isOpen() || mode_ == OpenMode::ReadOnly) {
    setError(isOpen() ? ErrAccessDenied : ErrFileNotOpen);
    return errorCode();
  }
  db::Route r = db::route(*store_);
  for (const std::string& table : tablesOf(r.schema))
    if (int e = r.conn->exec("DELETE FROM " + table)) return e;
  bumpWriteGeneration();
  current_ = 0;
  clearError();
  return 0;
}

int RecordFile::remove() {
  close();
  return removeTable(name_);
}

// Works on a closed file too, by its name. A result of -1 means failure, with the error set, and
// must not be taken for a count.
int64_t RecordFile::records() {
  if (!isOpen()) return tableRecords(name_);
  db::Route r = db::route(*store_);
  sqlite3_stmt* st = r.conn->prepare(sql(r.schema, sqlId(SqlCount), [&] {
    return countSql(r.schema);
  }));
  if (!st) return -1;
  StmtGuard g{st};
  int rc = sqlite3_step(st);
  if (rc != SQLITE_ROW) {
    db::setSqliteError(r.conn->db, rc, "count");
    return -1;
  }
  clearError();
  return sqlite3_column_int64(st, 0);
}

// Returns 1, 0, or -1 on failure, so callers should test for == 0 rather than for false. It stops
// at the first row, where a count has to go through them all.
int RecordFile::hasRecords() {
  if (!isOpen()) return tableHasRecords(name_);
  db::Route r = db::route(*store_);
  sqlite3_stmt* st = r.conn->prepare(sql(r.schema, sqlId(SqlAny), [&] {
    return "SELECT 1 FROM " + rowsFrom(r.schema) + " LIMIT 1";
  }));
  if (!st) return -1;
  StmtGuard g{st};
  int rc = sqlite3_step(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    db::setSqliteError(r.conn->db, rc, "count");
    return -1;
  }
  clearError();
  return rc == SQLITE_ROW;
}

// Writes the flag that openTable() reads: 0 makes later opens fail with ErrDamagedKeys until a
// build sets it to 1 again.
int RecordFile::setKeysState(bool ok) {
  db::Route r = db::route(*store_);
  sqlite3_stmt* st = r.conn->prepare("UPDATE " + quoteIdent(r.schema) +
                                     "._vm_tables SET keys_ok=? WHERE name=?");
  if (!st) return errorCode();
  sqlite3_bind_int(st, 1, ok ? 1 : 0);
  sqlite3_bind_text(st, 2, table_.c_str(), -1, SQLITE_TRANSIENT);
  return stepDone(*r.conn, st, "keys");
}

// Opens no savepoint itself; buildKeys() and append() wrap it together with the change of the
// keys' state.
int RecordFile::dropIndexes() {
  db::Route r = db::route(*store_);
  std::string text;
  for (int k = 0; k < keyCount(); ++k) text += dropIndexSql(r.schema, k);
  return text.empty() ? 0 : r.conn->exec(text);
}

int RecordFile::createIndexes() {
  db::Route r = db::route(*store_);
  std::string text;
  for (int k = 0; k < keyCount(); ++k)
    if (std::string index = indexesSql(r.schema, k); !index.empty()) text += index + ";";
  return text.empty() ? 0 : r.conn->exec(text);
}

// Opens exclusively for a build. openTable() refuses damaged keys and closes again, but leaves
// dir_, table_ and the layout flags set, so this can go straight on to the store and the locks.
// The locks are taken anew and may be refused this time, if another user came in between.
int RecordFile::openForKeyBuild() {
  if (isOpen()) return fail(ErrFileAlreadyOpen);
  refusedInUse_ = false;
  int e = openTable(OpenMode::Exclusive);
  if (e != ErrDamagedKeys) return e;
  // Open again without the keys check: the build is what completes them.
  std::string dir, table;
  db::splitPhysicalName(name_, dir, table);
  store_ = db::acquireStore(dir, false);
  if (!store_) return errorCode();
  mode_ = OpenMode::Exclusive;
  if ((e = acquireModeLocks(mode_))) {
    db::releaseStore(store_);
    store_ = nullptr;
    return e;
  }
  ++store_->openTables;
  keysPending_ = true;
  clearError();
  return 0;
}

// Works on an open or a closed file and leaves it as it found it. Without `all` it does nothing
// when no keys are pending.
int RecordFile::buildKeys(bool all) {
  bool wasOpen = isOpen();
  if (!wasOpen)
    if (int e = openForKeyBuild()) return e;
  int e = 0;
  if (keysPending_ || all) {
    db::Route r = db::route(*store_);
    // The indexes and the keys' state change together: if one index fails, the old ones come back
    // and the state is not set to good.
    e = r.conn->exec("SAVEPOINT vm_keys;");
    // A build completes the indexes that are missing; only `all` builds anew.
    if (!e && all) e = dropIndexes();
    if (!e) e = createIndexes();
    if (!e) e = setKeysState(true);
    if (e) {
      int saved = errorCode();
      std::string text = errorText();
      r.conn->exec("ROLLBACK TO vm_keys; RELEASE vm_keys;");
      setError(saved, text);
    } else {
      e = r.conn->exec("RELEASE vm_keys;");
    }
    if (!e) keysPending_ = false;
  }
  // Lets the next append() test again whether the file is empty.
  appendStarted_ = false;
  if (!wasOpen) close();
  if (!e) clearError();
  return e;
}

// ---- reads ------------------------------------------------------------------

namespace {

// The lock slot of a hold on the record at a position: the position itself
// below the slots' range of a table (2^40), which positions given as records
// are added never reach; the far larger positions of a table kept in its
// key's order are folded into it.
int64_t holdSlot(int64_t pos) {
  // Folded positions of two records can meet in one slot. A hold on one then also refuses the
  // other, but two users cannot hold the same record.
  constexpr int64_t kRange = (int64_t{1} << 40) - db::SlotRecords;
  return db::SlotRecords + (pos < kRange ? pos : pos % kRange);
}

}  // namespace

// Takes the hold asked for by holdNext(); a wait of -1 means that none was. A request counts for
// one record, and a file has one hold at a time, so the earlier one is released first.
int RecordFile::takeHold(int64_t pos) {
  if (holdWaitMs_ < 0) return 0;
  // Copied before release(), which resets the wait to -1.
  int waitMs = holdWaitMs_;
  holdWaitMs_ = -1;
  release();
  if (!db::lockByte(store_->lockFd, db::lockOffset(table_, holdSlot(pos)), true, waitMs)) {
    setError(ErrRecordHeld);
    return ErrRecordHeld;
  }
  held_ = pos;
  return 0;
}

// A failed read leaves the buffer, current_ and a pending hold request as they were. The hold
// comes last, so with ErrRecordHeld the buffer and current_ already show the record that another
// user holds.
int RecordFile::readResult(int rc, const Row& row) {
  if (rc) return rc;
  std::memcpy(buffer_, row.image.data(), decl_.recordSize);
  // Memos that were not read keep their old contents here; writeRecord() then leaves them out of a
  // put.
  if (!memosUnread_)
    for (size_t m = 0; m < memos_.size() && m < row.memos.size(); ++m) memos_[m] = row.memos[m];
  current_ = row.position;
  if (int e = takeHold(row.position)) return e;
  clearError();
  return 0;
}

// Takes the values of all the key's parts from the buffer and replaces the buffer with the record
// found.
int RecordFile::get(const Key& key) {
  if (!isOpen()) return fail(ErrFileNotOpen);
  const KeyDecl& k = key.decl();
  db::Route r = db::route(*store_);
  sqlite3_stmt* st = r.conn->prepare(sql(r.schema, sqlId(SqlGet, key.index(), !memosUnread_),
                                         [&] { return getSql(r.schema, k, !memosUnread_); }));
  if (!st) return errorCode();
  StmtGuard g{st};
  bindKey(st, 1, k, buffer_, static_cast<int>(k.parts.size()));
  return readFirst(st);
}

// Like get(), but the buffer, current_ and any hold stay as they are.
int RecordFile::exists(const Key& key) {
  if (!isOpen()) return fail(ErrFileNotOpen);
  const KeyDecl& k = key.decl();
  db::Route r = db::route(*store_);
  sqlite3_stmt* st = r.conn->prepare(sql(r.schema, sqlId(SqlExists, key.index()), [&] {
    std::string where;
    for (size_t i = 0; i < k.parts.size(); ++i)
      where += std::string(i ? " AND " : "") + partExpr(decl_, k, k.parts[i]) + "=?";
    return "SELECT 1 FROM " + rowsFrom(r.schema) + " WHERE " + where + " LIMIT 1";
  }));
  if (!st) return errorCode();
  StmtGuard g{st};
  bindKey(st, 1, k, buffer_, static_cast<int>(k.parts.size()));
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_DONE) return fail(ErrRecordNotFound);
  if (rc != SQLITE_ROW) return db::setSqliteError(sqlite3_db_handle(st), rc, "get");
  clearError();
  return 0;
}

int RecordFile::readFirst(sqlite3_stmt* st) {
  int rc = sqlite3_step(st);
  if (rc == SQLITE_DONE) return fail(ErrRecordNotFound);
  if (rc != SQLITE_ROW) return db::setSqliteError(sqlite3_db_handle(st), rc, "get");
  // Read into a row of its own first, so that the buffer changes in one place, readResult().
  Row row;
  row.position = sqlite3_column_int64(st, 0);
  row.image.resize(decl_.recordSize);
  readRow(st, 1, row.image.data(), memosUnread_ ? nullptr : &row.memos);
  return readResult(0, row);
}

int RecordFile::getPosition(int64_t pos) {
  if (!isOpen()) return fail(ErrFileNotOpen);
  db::Route r = db::route(*store_);
  sqlite3_stmt* st = r.conn->prepare(sql(r.schema, sqlId(SqlGetPos, 0, !memosUnread_), [&] {
    return "SELECT " + selectColumns(!memosUnread_) + " FROM " + rowsFrom(r.schema) +
           " WHERE " + positionIs("=");
  }));
  if (!st) return errorCode();
  StmtGuard g{st};
  bindPosition(st, 1, pos);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_DONE) return fail(ErrRecordNotFound);
  if (rc != SQLITE_ROW) return db::setSqliteError(r.conn->db, rc, "get");
  Row row;
  row.position = pos;
  row.image.resize(decl_.recordSize);
  readRow(st, 1, row.image.data(), memosUnread_ ? nullptr : &row.memos);
  return readResult(0, row);
}

// Replaces any sequence in progress; a null key means the order of positions. No record is read
// until next() or previous(), and current_ does not change.
int RecordFile::set(const Key* key) {
  if (!isOpen()) return fail(ErrFileNotOpen);
  seq_ = std::make_unique<Cursor>(*this, key);
  clearError();
  return 0;
}

int RecordFile::setFrom(const Key& key, int equalParts) {
  if (int e = set(&key)) return e;
  seq_->seek(buffer_);
  seq_->setEqualParts(equalParts);
  return 0;
}

// Puts the sequence at the record with this position without loading it into the buffer.
int RecordFile::reset(const Key* key, int64_t pos) {
  if (int e = set(key)) return e;
  std::string image(buffer_, decl_.recordSize);
  db::Route r = db::route(*store_);
  sqlite3_stmt* st = r.conn->prepare(sql(r.schema, sqlId(SqlReset), [&] {
    return "SELECT " + selectColumns(false) + " FROM " + rowsFrom(r.schema) +
           " WHERE " + positionIs("=");
  }));
  if (!st) return errorCode();
  StmtGuard g{st};
  bindPosition(st, 1, pos);
  // If the record is gone, the image still holds the buffer's values, so the sequence can go on
  // from where the record used to be.
  if (sqlite3_step(st) == SQLITE_ROW) readRow(st, 1, image.data(), nullptr);
  seq_->seekAt(image.data(), pos);
  clearError();
  return 0;
}

int RecordFile::next() {
  if (!isOpen()) return fail(ErrFileNotOpen);
  // Without a set() before it, the walk goes in the order of positions.
  if (!seq_) set(nullptr);
  seq_->setWithMemos(!memosUnread_);
  return readResult(seq_->next(scratch_), scratch_);
}

int RecordFile::previous() {
  if (!isOpen()) return fail(ErrFileNotOpen);
  if (!seq_) set(nullptr);
  seq_->setWithMemos(!memosUnread_);
  return readResult(seq_->previous(scratch_), scratch_);
}

// ---- writes -----------------------------------------------------------------

int RecordFile::checkUnique(int64_t exceptPos) {
  db::Route r = db::route(*store_);
  for (int ki = 0; ki < keyCount(); ++ki) {
    const KeyDecl& k = decl_.keys[static_cast<size_t>(ki)];
    if (!k.unique) continue;
    sqlite3_stmt* st = r.conn->prepare(sql(r.schema, sqlId(SqlUnique, ki), [&] {
      std::string where;
      for (size_t i = 0; i < k.parts.size(); ++i)
        where += (i ? " AND " : "") + partExpr(decl_, k, k.parts[i]) + "=?";
      return "SELECT 1 FROM " + rowsFrom(r.schema) + " WHERE " + where + " AND " +
             positionIs("<>") + " LIMIT 1";
    }));
    if (!st) return errorCode();
    StmtGuard g{st};
    bindKey(st, 1, k, buffer_, static_cast<int>(k.parts.size()));
    // The position follows the key's parts: after three parts it starts at parameter 4, and in a
    // keyed table it takes 5 as well.
    bindPosition(st, static_cast<int>(k.parts.size()) + 1, exceptPos);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return fail(ErrDuplicateKey);
    if (rc != SQLITE_DONE) return db::setSqliteError(r.conn->db, rc, "key check");
  }
  return 0;
}

// Serves add(), append() and put(). Keys are checked before anything is written, so a duplicate
// leaves the table untouched.
int RecordFile::writeRecord(bool insert, bool checkKeys) {
  if (!isOpen()) return fail(ErrFileNotOpen);
  if (mode_ == OpenMode::ReadOnly) return fail(ErrAccessDenied);
  if (!insert && current_ == 0) return fail(ErrRecordNotAvailable);
  if (checkKeys)
    if (int e = checkUnique(insert ? 0 : current_)) return e;
  db::Route r = db::route(*store_);
  // An insert names all memo columns. A put leaves out memos that were not read, since memos_ may
  // still hold those of another record.
  bool withMemos = insert || !memosUnread_;
  // A put in a transaction of the job writes only what changed; the record
  // of a file that keeps its recent records apart may be in either table.
  if (!insert && !recent_ && r.conn != &store_->conn) {
    bool done = false;
    if (int e = updateChanged(withMemos, done)) return e;
    if (done) {
      if (keyed_) current_ = imagePosition(buffer_);
      return clearError(), 0;
    }
  }
  // An add goes to one table; a put goes to each until one holds the record.
  const std::vector<std::string> tables = insert ? std::vector{addTable(r.schema)} : tablesOf(r.schema);
  bool changed = false;
  for (size_t t = 0; t < tables.size() && !changed; ++t) {
    // The second argument tells the tables apart, because each text names its own.
    const int id = sqlId(insert ? SqlInsert : SqlUpdate, insert ? addsRecent() : static_cast<int>(t), withMemos);
    sqlite3_stmt* st = r.conn->prepare(sql(r.schema, id, [&] {
      return insert ? insertRecordSql(tables[t]) : updateRecordSql(tables[t], withMemos);
    }));
    if (!st) return errorCode();
    StmtGuard g{st};
    bindFields(st, 1);
    int param = 1;
    // Memo parameters start after one parameter for each field element.
    for (const FieldDecl& f : decl_.fields) param += f.count;
    if (withMemos)
      for (size_t m = 0; m < decl_.memos.size(); ++m) {
        const std::string& v = memos_[m];
        // A memo longer than its declared size is cut, not refused.
        size_t n = std::min(v.size(), decl_.memos[m].maxSize);
        sqlite3_bind_blob(st, param++, v.data(), static_cast<int>(n), SQLITE_STATIC);
      }
    if (!insert) bindPosition(st, param, current_);
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) return db::setSqliteError(r.conn->db, rc, insert ? "add" : "put");
    bumpWriteGeneration();
    // An update that matches no row is not an error to SQLite; zero changes sends the loop on to
    // the next table, and after the last one the put ends in ErrRecordNotFound.
    changed = insert || sqlite3_changes(r.conn->db) > 0;
  }
  if (!changed) return fail(ErrRecordNotFound);
  // A put may change the fields that make up a keyed position, so current_ has to follow them. A
  // rid stays the same in a put, so it is taken over only after an insert.
  if (keyed_)
    current_ = imagePosition(buffer_);
  else if (insert)
    current_ = sqlite3_last_insert_rowid(r.conn->db);
  clearError();
  return 0;
}

// Fields with counts 1 and 3 and one memo give five marks. rid is not named, so SQLite assigns it.
std::string RecordFile::insertRecordSql(const std::string& table) const {
  std::string marks;
  size_t n = decl_.memos.size();
  for (const FieldDecl& f : decl_.fields) n += static_cast<size_t>(f.count);
  for (size_t i = 0; i < n; ++i) marks += i ? ",?" : "?";
  return "INSERT INTO " + table + "(" + fieldColumns(true) + ") VALUES(" + marks + ")";
}

// The parameters of the position come last, where writeRecord() binds them after the fields and
// memos.
std::string RecordFile::updateRecordSql(const std::string& table, bool withMemos) const {
  std::string text = "UPDATE " + table + " SET ";
  bool first = true;
  for (const FieldDecl& f : decl_.fields)
    for (int e = 0; e < f.count; ++e, first = false)
      text += (first ? "" : ",") + quoteIdent(columnName(f, e)) + "=?";
  if (withMemos)
    for (const MemoDecl& m : decl_.memos) text += "," + quoteIdent(memoColumn(m)) + "=?";
  return text + " WHERE " + positionIs("=");
}

int RecordFile::add() { return writeRecord(true, true); }

// Adds without looking for duplicates, and the indexes made by indexSql() are not unique either,
// so the caller must see to unique keys itself. In a keyed table the primary key still refuses a
// repeated one.
int RecordFile::append() {
  if (!appendStarted_ && isOpen() && mode_ != OpenMode::ReadOnly) {
    // The test for an empty file is made once after an open or a build, not for each record.
    appendStarted_ = true;
    // Appending to an empty file: drop the keys now and build them once at the end.
    if (!keysPending_ && keyCount() > 0 && hasRecords() == 0) {
      db::Route r = db::route(*store_);
      int e = r.conn->exec("SAVEPOINT vm_append;");
      if (!e) e = dropIndexes();
      // The state is stored with the dropped indexes, so a load that breaks off is noticed at the
      // next open().
      if (!e) e = setKeysState(false);
      if (e) {
        r.conn->exec("ROLLBACK TO vm_append; RELEASE vm_append;");
        return e;
      }
      if ((e = r.conn->exec("RELEASE vm_append;"))) return e;
      keysPending_ = true;
    }
  }
  return writeRecord(true, false);
}

int RecordFile::put() {
  // The sequence goes on from where the record was, so a walk that re-keys
  // records skips none of the others.
  int e = writeRecord(false, true);
  // After a duplicate key the hold stays, so the caller can correct the record and put it again.
  // With other outcomes it ends here.
  if (e != ErrDuplicateKey) release();
  return e;
}

// Tries each table until one has lost the record. The hold is released whether or not a row was
// found, but stays after an SQLite error. current_ is not reset, so a second erase() ends in
// ErrRecordNotFound.
int RecordFile::erase() {
  if (!isOpen()) return fail(ErrFileNotOpen);
  if (mode_ == OpenMode::ReadOnly) return fail(ErrAccessDenied);
  if (current_ == 0) return fail(ErrRecordNotAvailable);
  db::Route r = db::route(*store_);
  const std::vector<std::string> tables = tablesOf(r.schema);
  bool erased = false;
  for (size_t t = 0; t < tables.size() && !erased; ++t) {
    sqlite3_stmt* st = r.conn->prepare(sql(r.schema, sqlId(SqlDelete, static_cast<int>(t)), [&] {
      return "DELETE FROM " + tables[t] + " WHERE " + positionIs("=");
    }));
    if (!st) return errorCode();
    StmtGuard g{st};
    bindPosition(st, 1, current_);
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) return db::setSqliteError(r.conn->db, rc, "delete");
    bumpWriteGeneration();
    erased = sqlite3_changes(r.conn->db) > 0;
  }
  release();
  if (!erased) return fail(ErrRecordNotFound);
  clearError();
  return 0;
}

// ---- holds, locks, buffered writing -----------------------------------------

void RecordFile::holdNext(int seconds) { holdWaitMs_ = seconds < 0 ? 0 : seconds * 1000; }

// Also cancels a holdNext() that no read has used yet. held_ is 0 when nothing is held.
void RecordFile::release() {
  holdWaitMs_ = -1;
  if (held_ && store_) db::unlockByte(store_->lockFd, db::lockOffset(table_, holdSlot(held_)));
  held_ = 0;
}

// Calls do not add up: a second lock() succeeds at once, and a single unlock() frees the file. A
// negative wait counts as none, and 5 waits up to 5000 ms.
int RecordFile::lock(int seconds) {
  if (!isOpen()) return fail(ErrFileNotOpen);
  if (locked_) return clearError(), 0;
  if (!db::lockByte(store_->lockFd, db::lockOffset(table_, db::SlotFile), true,
                    seconds < 0 ? 0 : seconds * 1000))
    return fail(ErrFileLocked);
  locked_ = true;
  clearError();
  return 0;
}

void RecordFile::unlock() {
  if (locked_ && store_) db::unlockByte(store_->lockFd, db::lockOffset(table_, db::SlotFile));
  locked_ = false;
}

// Buffers writes by keeping one transaction open on the store's own connection. The files of a
// store share it: the first to stream begins it and the last to end commits it. Inside a
// transaction of the job nothing is done, and streaming_ stays false.
int RecordFile::stream() {
  if (!isOpen()) return fail(ErrFileNotOpen);
  if (streaming_ || inTransaction()) return clearError(), 0;
  if (store_->streaming == 0)
    if (int e = store_->conn.exec("BEGIN")) return e;
  // Counted only after BEGIN has worked, so a failed start leaves the count right.
  ++store_->streaming;
  streaming_ = true;
  clearError();
  return 0;
}

namespace {

// A write-out that failed: whatever the store kept of the buffer is rolled
// back too, so that no part of it stays pending, and buffering goes on
// (`goOn`) in a transaction of its own; the error stays `e`.
int bufferDropped(db::Conn& conn, int e, bool goOn) {
  // Kept before the statements below, which could replace the text.
  const std::string text = errorText();
  // SQLite may have rolled back by itself after some errors; a ROLLBACK without a transaction
  // would then fail.
  if (!sqlite3_get_autocommit(conn.db)) conn.exec("ROLLBACK");
  if (goOn) conn.exec("BEGIN");
  return fail(e, text);
}

}  // namespace

// Commits what all streaming files of the store have written, not just this one, and begins the
// next transaction.
int RecordFile::flush() {
  if (!streaming_) return clearError(), 0;
  if (int e = store_->conn.exec("COMMIT")) return bufferDropped(store_->conn, e, true);
  if (int e = store_->conn.exec("BEGIN")) return e;
  clearError();
  return 0;
}

int RecordFile::endStream() {
  if (!streaming_) return clearError(), 0;
  // Cleared before the commit, so the loop in close() ends even when the commit fails.
  streaming_ = false;
  // With two files streaming, the first to end lowers the count from 2 to 1 and its writes stay
  // uncommitted until the second ends too.
  if (--store_->streaming == 0)
    if (int e = store_->conn.exec("COMMIT")) return bufferDropped(store_->conn, e, false);
  clearError();
  return 0;
}

}  // namespace rt

// Record files by physical name, without a declaration.
#include <unistd.h>

#include <set>

#include "runtime/records/recordfile.h"
#include "runtime/records/sql.h"
#include "runtime/records/transaction.h"

namespace rt {
namespace db {

// Reads a table's catalogue row: 1 found, 0 not, -1 error.
int catalogueRow(Conn& c, const std::string& schema, const std::string& table,
                 std::string& signature, bool& keysOk) {
  // SQLite binds values, not identifiers, so the schema goes into the text through quoteIdent()
  // and only the table name is bound. On 0 and -1 the output arguments keep what they held.
  sqlite3_stmt* st = c.prepare("SELECT signature, keys_ok FROM " + quoteIdent(schema) +
                               "._vm_tables WHERE name=?");
  if (!st) return -1;
  StmtGuard g{st};
  sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_DONE) return 0;
  if (rc != SQLITE_ROW) {
    setSqliteError(c.db, rc, "catalogue");
    return -1;
  }
  signature = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  keysOk = sqlite3_column_int(st, 1) != 0;
  return 1;
}

// Hands the statement to a StmtGuard, so the caller must not use it afterwards. A row counts as
// success too; other results go through setSqliteError(), labelled with `what`.
int stepDone(Conn& c, sqlite3_stmt* st, const char* what) {
  StmtGuard g{st};
  int rc = sqlite3_step(st);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) return setSqliteError(c.db, rc, what);
  return 0;
}


}  // namespace db

using db::catalogueRow;
using db::qualified;
using db::quoteIdent;
using db::StmtGuard;
using db::stepDone;

namespace {

// The store of a named file's directory, or nullptr when there is none.
db::Store* storeOfName(const std::string& name, std::string& table) {
  std::string dir;
  if (!db::splitPhysicalName(name, dir, table)) {
    setError(ErrInvalidFileName);
    return nullptr;
  }
  // The caller owes a releaseStore() for the store it gets.
  return db::acquireStore(dir, false);
}

}  // namespace

bool tableExists(const std::string& name) {
  std::string table, sig;
  bool ok;
  db::Store* s = storeOfName(name, table);
  if (!s) return false;
  // route() picks the connection of the current job's open transaction when the store takes part
  // in it, so a table created there and not yet committed is found. The schema belongs to that
  // connection: "main", or "s1" for a transaction's second store.
  db::Route r = db::route(*s);
  bool found = catalogueRow(*r.conn, r.schema, table, sig, ok) == 1;
  db::releaseStore(s);
  clearError();
  return found;
}

namespace {

// What a query over a named file asks: the number of its records, or
// whether it has one (1 or 0). -1 when it cannot be read.
enum class Ask { Count, Any };
int64_t askTable(const std::string& name, Ask ask) {
  std::string table, sig;
  bool ok;
  db::Store* s = storeOfName(name, table);
  if (!s) return -1;
  db::Route r = db::route(*s);
  // Stays -1 when the catalogue lacks the table or the query fails, so that 0 means a table that
  // was read and is empty.
  int64_t n = -1;
  if (catalogueRow(*r.conn, r.schema, table, sig, ok) == 1) {
    const bool recent = db::keepsRecent(sig);
    sqlite3_stmt* st = r.conn->prepare(
        ask == Ask::Count ? db::countSql(r.schema, table, recent)
                          : "SELECT 1 FROM " + db::rowsOf(r.schema, table, recent) + " LIMIT 1");
    if (st) {
      StmtGuard g{st};
      int rc = sqlite3_step(st);
      // A count gives a row even for an empty table; SQLITE_DONE comes from the LIMIT 1 query,
      // which yields 1 or no row.
      if (rc == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
      else if (rc == SQLITE_DONE) n = 0;
    }
  }
  db::releaseStore(s);
  if (n >= 0) clearError();
  return n;
}

}  // namespace

int64_t tableRecords(const std::string& name) { return askTable(name, Ask::Count); }

int tableHasRecords(const std::string& name) { return static_cast<int>(askTable(name, Ask::Any)); }

std::vector<std::string> tablesIn(const std::string& dir) {
  std::vector<std::string> out;
  db::Store* s = db::acquireStore(dir, false);
  if (!s) return out;
  // Asks the store's own connection, not route(), so changes in a job's still open transaction do
  // not show.
  sqlite3_stmt* st = s->conn.prepare("SELECT name FROM _vm_tables ORDER BY name");
  if (st) {
    StmtGuard g{st};
    while (sqlite3_step(st) == SQLITE_ROW)
      out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  }
  db::releaseStore(s);
  clearError();
  return out;
}

int removeTable(const std::string& name) {
  std::string table, sig;
  bool ok;
  db::Store* s = storeOfName(name, table);
  if (!s) {
    int e = errorCode();
    // A missing file or directory is already the wanted outcome; other errors, such as an invalid
    // name, are returned.
    if (e == ErrFileNotFound || e == ErrPathNotFound) return clearError(), 0;
    return e;
  }
  db::Route r = db::route(*s);
  int found = catalogueRow(*r.conn, r.schema, table, sig, ok);
  if (found <= 0) {
    db::releaseStore(s);
    return found < 0 ? errorCode() : (clearError(), 0);
  }
  // Refuse while the file is open, here or by another user.
  if (!db::tableUnused(*s, table)) {
    db::releaseStore(s);
    return fail(ErrFileAlreadyOpen, "File Already Open: the file is in use");
  }
  // A savepoint works inside the transaction route() may have chosen, where BEGIN would fail, and
  // also alone, where its RELEASE commits. Both tables and the catalogue row go together or not at
  // all.
  int e = r.conn->exec("SAVEPOINT vm_drop; DROP TABLE IF EXISTS " + qualified(r.schema, table) +
                       "; DROP TABLE IF EXISTS " + qualified(r.schema, db::recentName(table)));
  if (!e) {
    sqlite3_stmt* st =
        r.conn->prepare("DELETE FROM " + quoteIdent(r.schema) + "._vm_tables WHERE name=?");
    e = st ? 0 : errorCode();
    if (st) {
      sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
      e = stepDone(*r.conn, st, "remove");
    }
  }
  // ROLLBACK TO leaves the savepoint open, hence the RELEASE after it. The comma expression ends
  // in `e`, so the first error is the one returned.
  e = e ? (r.conn->exec("ROLLBACK TO vm_drop"), r.conn->exec("RELEASE vm_drop"), e)
        : r.conn->exec("RELEASE vm_drop");
  bumpWriteGeneration();
  bool last = false;
  // The store may go only when the removal is final. In a transaction it can still be rolled back,
  // and there the first store is also called "main", so the connection is compared too.
  if (!e && r.schema == "main" && r.conn == &s->conn && s->openTables == 0) {
    sqlite3_stmt* st = s->conn.prepare("SELECT count(*) FROM _vm_tables");
    if (st) {
      StmtGuard g{st};
      last = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 0;
    }
  }
  // Copied first, since `s` is not used after its release.
  std::string dir = s->dir;
  db::releaseStore(s);
  if (last && !db::findStore(dir)) db::removeEmptyStore(dir);  // the directory's last file is gone
  if (!e) clearError();
  return e;
}

// Deletes a store in one go when `names` covers its whole catalogue. With A and B named, a
// catalogue of A, B and C gives false; names the catalogue lacks do not matter.
bool removeWholeStore(const std::vector<std::string>& names) {
  std::string dir;
  std::set<std::string> tables;
  for (const std::string& name : names) {
    std::string d, table;
    if (!db::splitPhysicalName(name, d, table) || (!dir.empty() && d != dir)) return false;
    dir = d;
    tables.insert(table);
  }
  const std::string file = dir + "/vellamor.db";
  if (dir.empty() || db::findStore(dir) || ::access(file.c_str(), F_OK) != 0) return false;
  db::Store* s = db::acquireStore(dir, false);
  if (!s) return clearError(), false;
  bool every = true;
  sqlite3_stmt* st = s->conn.prepare("SELECT name FROM _vm_tables");
  if (st) {
    StmtGuard g{st};
    while (every && sqlite3_step(st) == SQLITE_ROW)
      every = tables.count(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) > 0;
  } else {
    every = false;
  }
  db::releaseStore(s);
  clearError();
  if (!every || db::findStore(dir)) return false;
  db::removeEmptyStore(dir);  // left alone when another process has it open
  // The file's absence decides the result, as removeEmptyStore() may have left it in place.
  return ::access(file.c_str(), F_OK) != 0;
}

}  // namespace rt

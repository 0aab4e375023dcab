// SQL text and statement helpers shared by the record layer's files. Internal.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "runtime/records/decl.h"
#include "runtime/records/store.h"

namespace rt::db {

// A statement reset when it goes out of scope, so that no statement stays
// active (and no lock stays held) between two calls of the layer.
struct StmtGuard {
  sqlite3_stmt* st;
  ~StmtGuard() {
    if (st) sqlite3_reset(st);
  }
};

inline std::string columnName(const FieldDecl& f, int element) {
  return f.count == 1 ? f.name : f.name + "_" + std::to_string(element + 1);
}

inline std::string memoColumn(const MemoDecl& m) { return "memo_" + m.name; }

// A key part as it stands in an index, an ORDER BY and a comparison.
inline std::string partExpr(const FileDecl& d, const KeyDecl& k, const KeyPart& p) {
  const FieldDecl& f = d.fields[static_cast<size_t>(p.field)];
  std::string e = quoteIdent(columnName(f, 0));
  if (f.type == FieldType::Text && k.noCase) e += " COLLATE VMNOCASE";
  return e;
}

inline std::string qualified(const std::string& schema, const std::string& table) {
  return quoteIdent(schema) + "." + quoteIdent(table);
}

// The table of the recent records of a table that keeps them (FileDecl::recentTable).
inline std::string recentName(const std::string& table) { return table + "_recent"; }

// Whether a catalogued signature is that of a table with its recent records apart.
inline bool keepsRecent(std::string_view signature) { return signature.ends_with("|recent"); }

// The rows of a table as a FROM names them; with its recent records when it
// keeps them apart (`recent`). SQLite takes the query's WHERE, ORDER BY and
// LIMIT into both halves, reads each through its own index and merges the
// two in order.
inline std::string rowsOf(const std::string& schema, const std::string& table, bool recent) {
  if (!recent) return qualified(schema, table);
  return "(SELECT * FROM " + qualified(schema, table) + " UNION ALL SELECT * FROM " +
         qualified(schema, recentName(table)) + ")";
}

// The count of a table's records, with its recent records when it keeps them
// apart: each table counted on its own, which SQLite does from the pages
// alone, where counting the rows of the two together steps through each.
inline std::string countSql(const std::string& schema, const std::string& table, bool recent) {
  if (!recent) return "SELECT count(*) FROM " + qualified(schema, table);
  return "SELECT (SELECT count(*) FROM " + qualified(schema, table) + ")+(SELECT count(*) FROM " +
         qualified(schema, recentName(table)) + ")";
}

// Binds one field (element) of a record image as the statement's parameter.
void bindFieldValue(sqlite3_stmt* st, int param, const FieldDecl& f, const char* p);
// The value of an integer field of a record image.
int64_t fieldInteger(const FieldDecl& f, const char* p);

// Reads a table's catalogue row: 1 found, 0 not, -1 error (set).
int catalogueRow(Conn& c, const std::string& schema, const std::string& table,
                 std::string& signature, bool& keysOk);
// Steps a statement that returns no rows; 0 or the error (set).
int stepDone(Conn& c, sqlite3_stmt* st, const char* what);

}  // namespace rt::db

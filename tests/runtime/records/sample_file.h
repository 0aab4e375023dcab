// A small declared record file for the record layer's tests.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/records/recordfile.h"
#include "runtime/text/str.h"

namespace sample {

#pragma pack(push, 1)
struct Record {
  uint32_t ID;
  rt::Str<10> NAME;
  int32_t DATE;
  uint8_t MARK;
  rt::Str<4> CODE[2];
};
#pragma pack(pop)
static_assert(sizeof(Record) == 27);

inline rt::FileDecl decl() {
  rt::FileDecl d;
  d.label = "Sample";
  d.prefix = "SAM";
  d.recordSize = sizeof(Record);
  d.fields = {RT_NUM(Record, ID), RT_TEXT(Record, NAME), RT_NUM(Record, DATE),
              RT_NUM(Record, MARK), RT_ARRAY(Record, CODE, rt::FieldType::Text, 2)};
  d.keys = {{"IdKey", {{0, true}}, true, true},
            {"NameKey", {{1, false}, {2, true}}, false, true},
            {"MarkKey", {{3, false}}, false, false},
            {"CaseKey", {{1, false}}, false, false}};
  d.memos = {{"Text", 64000}};
  return d;
}

// A posting: a message and a word, its word key carrying the message when
// `carried`; kept in its key's order when `keyed`.
#pragma pack(push, 1)
struct Posting {
  uint32_t SYSID;
  uint32_t WORDID;
};
#pragma pack(pop)

inline rt::FileDecl postingDecl(bool carried, bool keyed = false) {
  rt::FileDecl d;
  d.label = "Postings";
  d.prefix = "POS";
  d.recordSize = sizeof(Posting);
  d.fields = {RT_NUM(Posting, SYSID), RT_NUM(Posting, WORDID)};
  d.keys = {{"SysKey", {{0, false}, {1, false}}, true, true}, {"WordKey", {{1, false}}, false, true}};
  if (carried) d.keys[1].carried = {0};
  d.keyedTable = keyed;
  return d;
}

// A fresh directory under the test's program directory.
inline std::string freshDir(const std::string& name) {
  static int n = 0;
  std::filesystem::path p =
      std::filesystem::path(std::getenv("VELLAMOR_HOME")) / (name + std::to_string(++n));
  std::filesystem::create_directories(p);
  return p.string();
}

// The rows of one table of the store beside a physical name, read as
// another program would; -1 when the table is not there.
inline int64_t tableRows(const std::string& physicalName, const std::string& table) {
  const std::string store = std::filesystem::path(physicalName).parent_path() / "vellamor.db";
  sqlite3* db = nullptr;
  int64_t rows = -1;
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM \"" + table + "\"").c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      rows = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return rows;
}

}  // namespace sample

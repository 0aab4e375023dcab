// Helpers of the tests that look at a store from outside the record layer:
// its sync level as SQLite reports it, its bytes, and damage written over
// its first page while no connection has it open.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <string>

#include "runtime/records/recordfile.h"
#include "runtime/records/store.h"

namespace storedamage {

// The `synchronous` level of a store where its statements go now (0 off, 2 full).
inline int synchronous(rt::db::Store& s) {
  rt::db::Route r = rt::db::route(s);
  sqlite3_stmt* st = r.conn->prepare("PRAGMA " + r.schema + ".synchronous");
  EXPECT_NE(st, nullptr) << rt::errorText();
  if (!st) return -1;
  int level = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
  sqlite3_reset(st);
  return level;
}

inline std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

enum class Damage {
  Header,  // the header's first 100 bytes: not a database
  Schema,  // the rest of page 1, the list of tables: cannot be read
};

inline void damage(const std::string& store, Damage d) {
  std::string bytes = contents(store);
  ASSERT_GT(bytes.size(), 8192u) << store;
  const size_t pageSize =
      (size_t(static_cast<unsigned char>(bytes[16])) << 8) | static_cast<unsigned char>(bytes[17]);
  const size_t at = d == Damage::Header ? 0 : 100;
  const size_t end = d == Damage::Header ? 100 : pageSize;
  std::fstream out(store, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(std::streamoff(at));
  out << std::string(end - at, '\xA5');
}

}  // namespace storedamage

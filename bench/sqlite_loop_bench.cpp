// The ceiling of the storing pass: the rows an import stored into one
// database store, written again into a new store by a plain SQLite loop
// with the same tables and indexes and the same durability as the record
// layer's connections (rollback journal kept between commits, full syncs,
// FAST secure delete, the same page cache), one commit after every 400
// messages. The message table is the one with the most rows; the rows of
// the other tables are written in step with it, in their stored order.
//
//   sqlite_loop_bench SOURCE.db TARGET.db [--every N] [--mbox FILE]
//
// With --mbox the loop also reads the mailbox the rows came from, as a loop
// that imports it must: it reads the file in blocks, cuts it into messages
// at their separator lines, and each message into its header lines (the
// continuation lines joined) and its body, and takes its From, To, Cc,
// Subject, Date and Message-ID, one message before the rows of each stored
// message are written.
//
// Prints the rows written and the seconds (wall clock and CPU) of the loop.
// bench/storing_ceiling.sh runs it beside the import of the same mailbox.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/import_bench.h"
#include "runtime/records/store.h"

namespace {

[[noreturn]] void die(sqlite3* db, const char* what) {
  std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "");
  std::exit(2);
}

void exec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) die(db, sql.c_str());
}

std::string quotedName(const std::string& name) { return "\"" + name + "\""; }

// One table's rows, read before the loop so that the loop only writes.
struct Table {
  std::string name;
  std::vector<std::vector<sqlite3_value*>> rows;
  sqlite3_stmt* insert = nullptr;
  std::size_t written = 0;
};

sqlite3* openStore(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) die(db, path.c_str());
  rt::db::registerCollation(db);
  return db;
}

std::vector<Table> readTables(sqlite3* src) {
  std::vector<Table> tables;
  sqlite3_stmt* list = nullptr;
  sqlite3_prepare_v2(src, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'", -1,
                     &list, nullptr);
  while (sqlite3_step(list) == SQLITE_ROW)
    tables.push_back({reinterpret_cast<const char*>(sqlite3_column_text(list, 0)), {}, nullptr, 0});
  sqlite3_finalize(list);
  for (Table& t : tables) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(src, ("SELECT * FROM " + quotedName(t.name) + " ORDER BY rowid").c_str(), -1, &st,
                           nullptr) != SQLITE_OK)
      die(src, t.name.c_str());
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<sqlite3_value*> row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) row.push_back(sqlite3_value_dup(sqlite3_column_value(st, c)));
      t.rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
  }
  return tables;
}

// The tables and then the indexes of the source, in the target.
void copySchema(sqlite3* src, sqlite3* dst) {
  for (const char* type : {"table", "index"}) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(src, "SELECT sql FROM sqlite_master WHERE type=? AND sql IS NOT NULL AND name NOT LIKE 'sqlite_%'",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, type, -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW) exec(dst, reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
}

void prepareInserts(sqlite3* dst, std::vector<Table>& tables) {
  for (Table& t : tables) {
    if (t.rows.empty()) continue;
    std::string sql = "INSERT INTO " + quotedName(t.name) + " VALUES(";
    for (std::size_t c = 0; c < t.rows.front().size(); ++c) sql += c ? ",?" : "?";
    if (sqlite3_prepare_v3(dst, (sql + ")").c_str(), -1, SQLITE_PREPARE_PERSISTENT, &t.insert, nullptr) != SQLITE_OK)
      die(dst, sql.c_str());
  }
}

// The rows of `t` due once `done` of `messages` messages are written.
void writeDue(sqlite3* dst, Table& t, std::size_t done, std::size_t messages) {
  const std::size_t due = (t.rows.size() * done + messages - 1) / messages;
  for (; t.written < due && t.written < t.rows.size(); ++t.written) {
    const std::vector<sqlite3_value*>& row = t.rows[t.written];
    sqlite3_reset(t.insert);
    for (std::size_t c = 0; c < row.size(); ++c) sqlite3_bind_value(t.insert, static_cast<int>(c + 1), row[c]);
    if (sqlite3_step(t.insert) != SQLITE_DONE) die(dst, t.name.c_str());
  }
}

// The messages of a mailbox, one at a time: its header fields and body.
class Mailbox {
 public:
  explicit Mailbox(const std::string& path) : in_(path, std::ios::binary) {}

  // Reads the next message; false at the end of the file.
  bool next() {
    fields_.clear();
    body_.clear();
    std::string line;
    bool header = true, any = false;
    while (readLine(line)) {
      if (line.rfind("From ", 0) == 0 && any) {
        pending_ = line;
        return true;
      }
      if (!any && line.rfind("From ", 0) == 0) {
        any = true;
        continue;
      }
      any = true;
      if (header && line.empty()) {
        header = false;
      } else if (header && (line[0] == ' ' || line[0] == '\t') && !fields_.empty()) {
        fields_.back().second += line;
      } else if (header) {
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) fields_.emplace_back(line.substr(0, colon), line.substr(colon + 1));
      } else {
        body_ += line;
        body_ += '\n';
      }
    }
    return any;
  }
  // A header field of the message ("" when missing).
  std::string field(const char* name) const {
    for (const auto& [n, v] : fields_)
      if (strcasecmp(n.c_str(), name) == 0) return v;
    return {};
  }
  std::size_t bodySize() const { return body_.size(); }

 private:
  bool readLine(std::string& line) {
    if (!pending_.empty()) {
      line.swap(pending_);
      pending_.clear();
      return true;
    }
    return static_cast<bool>(std::getline(in_, line));
  }

  std::ifstream in_;
  std::string pending_;
  std::vector<std::pair<std::string, std::string>> fields_;
  std::string body_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sqlite_loop_bench SOURCE.db TARGET.db [--every N]\n");
    return 2;
  }
  std::size_t every = 400;
  std::string mailbox;
  for (int i = 3; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--every") == 0) every = static_cast<std::size_t>(std::atol(argv[++i]));
    else if (std::strcmp(argv[i], "--mbox") == 0) mailbox = argv[++i];
  }
  const std::string target = argv[2];
  for (const char* tail : {"", "-journal"}) std::filesystem::remove(target + tail);

  sqlite3* src = openStore(argv[1], SQLITE_OPEN_READONLY);
  std::vector<Table> tables = readTables(src);
  sqlite3* dst = openStore(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  exec(dst, "PRAGMA journal_mode=PERSIST; PRAGMA synchronous=FULL; PRAGMA secure_delete=FAST;"
            " PRAGMA cache_size=-32768; PRAGMA temp_store=FILE");
  copySchema(src, dst);
  sqlite3_close(src);
  prepareInserts(dst, tables);

  std::size_t messages = 1, rows = 0;
  for (const Table& t : tables) {
    messages = std::max(messages, t.rows.size());
    rows += t.rows.size();
  }
  const auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = bench::cpuSeconds();
  std::unique_ptr<Mailbox> source = mailbox.empty() ? nullptr : std::make_unique<Mailbox>(mailbox);
  std::size_t parsed = 0, fieldBytes = 0;
  exec(dst, "BEGIN");
  for (std::size_t done = 1; done <= messages; ++done) {
    if (source && source->next()) {
      ++parsed;
      for (const char* f : {"From", "To", "Cc", "Subject", "Date", "Message-ID"})
        fieldBytes += source->field(f).size();
      fieldBytes += source->bodySize();
    }
    for (Table& t : tables)
      if (t.insert) writeDue(dst, t, done, messages);
    if (done % every == 0) exec(dst, "COMMIT; BEGIN");
  }
  if (source)
    while (source->next()) ++parsed;  // messages the import did not store
  exec(dst, "COMMIT");
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("plain loop%s: %zu messages (%zu rows in %zu tables) in %.1f s (%.1f s CPU): %.0f msg/s\n",
              source ? " with the mailbox parsed" : "", messages, rows, tables.size(), wall,
              bench::cpuSeconds() - cpu0, messages / wall);
  if (source) std::printf("  %zu messages parsed, %zu bytes of fields and bodies\n", parsed, fieldBytes);
  for (Table& t : tables) {
    sqlite3_finalize(t.insert);
    for (auto& row : t.rows)
      for (sqlite3_value* v : row) sqlite3_value_free(v);
  }
  sqlite3_close(dst);
  return 0;
}

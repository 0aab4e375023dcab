#include "runtime/records/keybuild.h"

#include <sqlite3.h>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/store.h"
#include "runtime/records/transaction.h"

namespace rt {

KeyBuild::KeyBuild(std::vector<RecordFile*> files) : files_(std::move(files)) {
  for (RecordFile* f : files_) {
    if (!f->isOpen()) continue;
    storeFile_ = f->store()->file;
    tables_.push_back(f->table());
    for (int k = 0; k < f->keyCount(); ++k) statements_.push_back(f->indexSql("main", k));
  }
  if (storeFile_.empty()) {
    done_ = true;
    return;
  }
  thread_ = std::thread([this] { run(); });
}

KeyBuild::~KeyBuild() {
  if (thread_.joinable()) thread_.join();
}

// On the build's own thread: only its own connection, no state of the layer.
void KeyBuild::run() {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(storeFile_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc == SQLITE_OK) {
    db::registerCollation(db);
    sqlite3_busy_timeout(db, writeWait());
    // Each sorting thread may use as much memory as the page cache: a small
    // cache keeps the build of a key over millions of rows within a few
    // tens of megabytes, at about the same speed.
    rc = sqlite3_exec(db,
                      "PRAGMA journal_mode=PERSIST; PRAGMA synchronous=FULL; PRAGMA "
                      "cache_size=-16384; PRAGMA temp_store=FILE; PRAGMA threads=4; BEGIN IMMEDIATE;",
                      nullptr, nullptr, nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < statements_.size(); ++i)
      rc = sqlite3_exec(db, statements_[i].c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    if (rc == SQLITE_OK)
      rc = sqlite3_prepare_v2(db, "UPDATE main._vm_tables SET keys_ok=1 WHERE name=?", -1, &st,
                              nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < tables_.size(); ++i) {
      sqlite3_reset(st);
      sqlite3_bind_text(st, 1, tables_[i].c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      message_ = sqlite3_errmsg(db);
      sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
  } else if (db) {
    message_ = sqlite3_errmsg(db);
  }
  sqlite3_close_v2(db);
  sqliteResult_ = rc;
  done_ = true;
}

int KeyBuild::finish() {
  if (thread_.joinable()) thread_.join();
  if (!finished_) {
    finished_ = true;
    bumpWriteGeneration();
    if (sqliteResult_ == SQLITE_OK)
      for (RecordFile* f : files_) {
        f->keysPending_ = false;
        f->appendStarted_ = false;
      }
  }
  if (sqliteResult_ != SQLITE_OK)
    return fail((sqliteResult_ & 0xff) == SQLITE_BUSY ? ErrFileLocked : ErrIo,
                "key build: " + message_);
  clearError();
  return 0;
}

}  // namespace rt

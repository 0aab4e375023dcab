/*
 * Runs long SQLite statements on a worker thread and brings the outcome back to the caller. The
 * constructors of KeyBuild and TableDrop gather SQL texts while they may still use the layer's
 * state, and start() hands them to run(), which executes them in one transaction. finish() joins
 * the thread, then updates the layer's state and sets the process-wide error, which the worker
 * itself leaves alone. Running drops are also listed, so that an open of the same table can wait
 * for its removal.
 */
#include "runtime/records/keybuild.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/sql.h"
#include "runtime/records/store.h"
#include "runtime/records/transaction.h"

namespace rt {

namespace {

int resultError(int sqliteResult, const std::string& what, const std::string& message) {
  // The low byte of an extended result is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
  // SQLITE_BUSY, and so ErrFileLocked.
  const int primary = sqliteResult & 0xff;
  return fail(primary == SQLITE_BUSY   ? ErrFileLocked
              : primary == SQLITE_FULL ? ErrDiskFull
                                       : ErrIo,
              what + ": " + message);
}

}  // namespace

// ---- StoreWork -----------------------------------------------------------

namespace {

std::atomic<void (*)()> gStartHook{nullptr};

}  // namespace

void setStoreWorkStartHook(void (*hook)()) { gStartHook = hook; }

void callStoreWorkStartHook() {
  // Loaded once, so the pointer tested is the pointer called even if the hook is changed
  // meanwhile.
  if (auto hook = gStartHook.load()) hook();
}

StoreWork::~StoreWork() {
  if (thread_.joinable()) thread_.join();
}

void StoreWork::start(const db::Store* store, std::vector<std::string> statements, int cacheKb) {
  storeFile_ = store ? store->file : std::string();
  disposable_ = store && store->disposable;
  statements_ = std::move(statements);
  cacheKb_ = cacheKb;
  busyMs_ = writeWait();
  // With nothing to run, done_ stays true and the result 0, so finish() need not wait.
  if (storeFile_.empty() || statements_.empty()) return;
  // Cleared before the thread exists; set afterwards, it could overwrite the worker's true and a
  // poll would never see the end.
  done_ = false;
  thread_ = std::thread([this] { run(); });
}

int StoreWork::wait() {
  if (thread_.joinable()) thread_.join();
  return sqliteResult_;
}

// On the work's own thread: only its own connection, no state of the layer.
void StoreWork::run() {
  callStoreWorkStartHook();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(storeFile_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc == SQLITE_OK) {
    // Collations belong to a connection, so this one must register them before it builds an index
    // that names one.
    db::registerCollation(db);
    sqlite3_busy_timeout(db, busyMs_);
    // Each sorting thread may use as much memory as the page cache: a small
    // cache keeps the build of a key over millions of rows within a few
    // tens of megabytes, at about the same speed.
    std::string setup = db::connectionSetup(disposable_, cacheKb_) + " BEGIN IMMEDIATE;";
    // BEGIN IMMEDIATE takes the write lock here, so waiting for another writer happens before any
    // work is done.
    rc = sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < statements_.size(); ++i)
      rc = sqlite3_exec(db, statements_[i].c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      // Copied before the ROLLBACK, which would replace the connection's message; rc likewise
      // keeps the first failure.
      message_ = sqlite3_errmsg(db);
      sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
  } else if (db) {
    // A failed open usually still yields a handle, which carries the message and must be closed
    // too.
    message_ = sqlite3_errmsg(db);
  }
  sqlite3_close_v2(db);
  sqliteResult_ = rc;
  // Set last, so whoever sees true finds the result stored and the connection closed.
  done_ = true;
}

// ---- KeyBuild ------------------------------------------------------------

KeyBuild::KeyBuild(std::vector<RecordFile*> files) : files_(std::move(files)) {
  const db::Store* store = nullptr;
  std::vector<std::string> statements;
  for (RecordFile* f : files_) {
    if (!f->isOpen()) continue;
    store = f->store();
    for (int k = 0; k < f->keyCount(); ++k)
      if (std::string text = f->indexesSql("main", k); !text.empty()) statements.push_back(text);
    // In the same transaction as the indexes, so the catalogue calls the keys complete only if all
    // of them were committed.
    statements.push_back("UPDATE main._vm_tables SET keys_ok=1 WHERE name=" +
                         db::quoteLiteral(f->table()));
  }
  start(store, std::move(statements), 16384);
}

int KeyBuild::finish() {
  int rc = wait();
  if (!finished_) {
    finished_ = true;
    bumpWriteGeneration();
    if (rc == SQLITE_OK)
      for (RecordFile* f : files_) {
        // Cleared only after a commit; a build rolled back leaves the files' keys pending.
        f->keysPending_ = false;
        f->appendStarted_ = false;
      }
  }
  if (rc != SQLITE_OK) return resultError(rc, "key build", message());
  clearError();
  return 0;
}

// ---- TableDrop -----------------------------------------------------------

namespace {

std::vector<TableDrop*>& activeDrops() {
  static auto* drops = new std::vector<TableDrop*>;  // never destroyed, like the stores
  return *drops;
}

}  // namespace

TableDrop::TableDrop(const std::vector<std::string>& names) {
  std::vector<std::string> statements;
  for (const std::string& name : names) {
    std::string dir, table, signature;
    if (!db::splitPhysicalName(name, dir, table)) {
      refused_ = ErrInvalidFileName;
      continue;
    }
    // The first usable name opens the store and the lock file, which then serve all further names.
    if (!store_) {
      store_ = db::acquireStore(dir, false);
      if (!store_) {
        // No store, no file; a store that cannot be read is an error.
        int e = errorCode();
        if (e != ErrFileNotFound && e != ErrPathNotFound) refused_ = e;
        return;
      }
      lockFd_ = ::open((store_->dir + "/vellamor.lck").c_str(), O_RDWR | O_CLOEXEC);
    }
    bool keysOk = false;
    int found = db::catalogueRow(store_->conn, "main", table, signature, keysOk);
    if (found < 0) refused_ = errorCode();
    if (found != 1) continue;
    // Held through a description of its own, so that opens of this process
    // meet it too.
    if (lockFd_ < 0 || !db::lockByte(lockFd_, db::lockOffset(table, db::SlotRead), true, 0)) {
      // One refused table does not stop the rest: with A open elsewhere and B free, B is removed
      // and finish() returns ErrFileAlreadyOpen.
      refused_ = ErrFileAlreadyOpen;
      continue;
    }
    tables_.push_back(table);
    statements.push_back("DROP TABLE IF EXISTS main." + db::quoteIdent(table));
    statements.push_back("DROP TABLE IF EXISTS main." + db::quoteIdent(db::recentName(table)));
    statements.push_back("DELETE FROM main._vm_tables WHERE name=" + db::quoteLiteral(table));
  }
  // Statements of the store's own connection may keep the table's schema.
  if (store_ && !statements.empty()) db::forgetIdleTransaction(store_);
  if (!tables_.empty()) activeDrops().push_back(this);
  start(store_, std::move(statements), 2048);
}

TableDrop::~TableDrop() {
  // Settled first, because awaitRemoval compares the store pointer for as long as the drop is
  // listed.
  settle();
  release();
}

void TableDrop::awaitRemoval(const db::Store* store, const std::string& table) {
  for (TableDrop* d : activeDrops())
    if (d->store_ == store && std::find(d->tables_.begin(), d->tables_.end(), table) != d->tables_.end()) {
      d->settle();
      // settle() has erased this drop from the list being walked, so the loop must not go on.
      return;
    }
}

void TableDrop::settle() {
  // The table locks are let go only after this join, so nobody opens a table while its removal is
  // still running.
  wait();
  if (settled_) return;
  settled_ = true;
  auto& drops = activeDrops();
  drops.erase(std::remove(drops.begin(), drops.end(), this), drops.end());
  if (lockFd_ >= 0) ::close(lockFd_);  // closing the description drops its locks
  lockFd_ = -1;
  bumpWriteGeneration();
}

void TableDrop::release() {
  if (store_) db::releaseStore(store_);
  store_ = nullptr;
}

int TableDrop::finish() {
  int rc = wait();
  if (!finished_) {
    finished_ = true;
    settle();
    release();
  }
  // A failed transaction is reported ahead of a refusal, since then none of the tables was
  // removed.
  if (rc != SQLITE_OK) return resultError(rc, "remove", message());
  if (refused_ == ErrFileAlreadyOpen) return fail(refused_, "File Already Open: the file is in use");
  if (refused_) return fail(refused_);
  clearError();
  return 0;
}

}  // namespace rt

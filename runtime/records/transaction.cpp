#include "runtime/records/transaction.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/store.h"

namespace rt {
namespace {

JobId gCurrentJob = 0;
JobId gLastJob = 0;
unsigned long long gGeneration = 1;

struct Txn {
  JobId owner = 0;
  std::unique_ptr<db::Conn> conn;
  std::vector<db::Store*> stores;  // stores[0] is the connection's main database
  std::vector<bool> unsynced;      // each store's level as the connection set it: none or full
  // A commit on a thread of its own: while `committing`, only that thread
  // uses `conn`.
  bool committing = false;
  // What the commit's thread inserts before the commit: the file, its
  // statements' SQL for the transaction's schema (into the table, and into
  // its recent records when the file adds there) and the images.
  struct Insert {
    const RecordFile* file;
    std::string many, one, recentMany, recentOne;
    std::vector<char> images;
    std::string schema;
  };
  std::vector<Insert> inserts;
  std::thread committer;
  std::atomic<bool> committed{false};
  std::mutex endMutex;  // `ended` tells when `committed` was set
  std::condition_variable ended;
  int commitResult = SQLITE_OK;
  bool rowsFailed = false;  // the records before the commit could not be added
  std::string commitMessage;
};

// The connection of the last transaction, kept with its prepared statements
// and its page cache for the next transaction over the same stores. Like
// every process-wide state of the layer it is never destroyed: files of
// static storage close after every function-local static has gone.
std::unique_ptr<Txn>& idle() {
  static auto* t = new std::unique_ptr<Txn>;
  return *t;
}

std::vector<std::unique_ptr<Txn>>& active() {
  static auto* a = new std::vector<std::unique_ptr<Txn>>;
  return *a;
}

Txn* ownTxn() {
  for (auto& t : active())
    if (t->owner == gCurrentJob) return t.get();
  return nullptr;
}

std::vector<bool> unsyncedOf(const std::vector<db::Store*>& stores) {
  std::vector<bool> u;
  for (db::Store* s : stores) u.push_back(s->disposable);
  return u;
}

void endTxn(Txn* t) {
  auto& a = active();
  for (auto it = a.begin(); it != a.end(); ++it) {
    if (it->get() != t) continue;
    std::unique_ptr<Txn> done = std::move(*it);
    a.erase(it);
    std::vector<db::Store*> stores = done->stores;
    // A connection still inside its transaction (a rollback that failed) is
    // closed, never kept: closing rolls back, or leaves the journal for the
    // next opener to roll back.
    if (done->conn && done->conn->db && sqlite3_get_autocommit(done->conn->db) != 0)
      idle() = std::move(done);
    else
      done.reset();
    for (db::Store* s : stores) db::releaseStore(s);  // may close the idle connection again
    break;
  }
  bumpWriteGeneration();
}

}  // namespace

JobId currentJob() { return gCurrentJob; }
JobId newJobId() { return ++gLastJob; }

JobScope::JobScope(JobId job) : saved_(gCurrentJob) { gCurrentJob = job; }
JobScope::~JobScope() { gCurrentJob = saved_; }

unsigned long long writeGeneration() { return gGeneration; }
void bumpWriteGeneration() { ++gGeneration; }

namespace db {

void forgetIdleTransaction(Store* s) {
  if (idle() && (!s || std::find(idle()->stores.begin(), idle()->stores.end(), s) != idle()->stores.end()))
    idle().reset();
}

Route route(Store& s) {
  if (Txn* t = ownTxn(); t && !t->committing) {
    for (size_t i = 0; i < t->stores.size(); ++i)
      if (t->stores[i] == &s) return {t->conn.get(), i == 0 ? "main" : "s" + std::to_string(i)};
  }
  return {&s.conn, "main"};
}

}  // namespace db

// The changed pages a transaction keeps in memory, per store, before it
// writes any of them to the store ahead of its commit (pages beyond the
// cache's size are dirty ones and go again after the commit). A write of
// pages in the middle of a transaction first syncs the journal, so that
// this spill would put the commit's syncs into the job's tick.
constexpr int kSpillPages = 32768;

// A connection whose main database is the first store, with the others attached.
int openConnection(Txn& t, int busyMs) {
  t.conn = std::make_unique<db::Conn>();
  t.unsynced = unsyncedOf(t.stores);
  if (t.conn->open(t.stores[0]->file, false, busyMs, t.unsynced[0]))
    return fail(ErrTransaction, "Transaction Error: " + errorText());
  for (size_t i = 1; i < t.stores.size(); ++i) {
    sqlite3_stmt* st = t.conn->prepare("ATTACH DATABASE ? AS s" + std::to_string(i));
    if (!st) return fail(ErrTransaction, "Transaction Error: " + errorText());
    sqlite3_bind_text(st, 1, t.stores[i]->file.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
      db::setSqliteError(t.conn->db, rc, "attach");
      return fail(ErrTransaction, "Transaction Error: " + errorText());
    }
  }
  for (size_t i = 0; i < t.stores.size(); ++i) {
    const std::string schema = i == 0 ? "main" : "s" + std::to_string(i);
    if (t.conn->exec("PRAGMA " + schema + ".cache_spill=" + std::to_string(kSpillPages) + "; " +
                     db::syncSetup(schema, t.unsynced[i])))
      return fail(ErrTransaction, "Transaction Error: " + errorText());
  }
  // Attaching changed the schema: statements are prepared anew from here on.
  t.conn->dropStatements();
  return 0;
}

namespace {

// A transaction that writes takes the write locks of all its stores at
// once; one that only reads takes their read locks as it reads.
int beginTransactionAs(const std::vector<RecordFile*>& files, int timeoutSeconds, bool writes) {
  if (ownTxn()) return fail(ErrTransaction, "Transaction Error: a transaction is already active");
  auto t = std::make_unique<Txn>();
  t->owner = gCurrentJob;
  for (RecordFile* f : files) {
    if (!f || !f->isOpen()) return fail(ErrFileNotOpen);
    if (std::find(t->stores.begin(), t->stores.end(), f->store()) == t->stores.end())
      t->stores.push_back(f->store());
  }
  if (t->stores.empty()) return fail(ErrTransaction, "Transaction Error: no files");
  int busyMs = std::max(0, timeoutSeconds) * 1000;
  if (idle() && idle()->stores == t->stores && idle()->unsynced == unsyncedOf(t->stores)) {
    idle()->owner = t->owner;
    idle()->committed = false;
    t = std::move(idle());
    sqlite3_busy_timeout(t->conn->db, busyMs);
  } else if (int e = openConnection(*t, busyMs)) {
    return e;
  }
  if (t->conn->exec(writes ? "BEGIN IMMEDIATE" : "BEGIN")) {
    idle() = std::move(t);
    return fail(ErrTransaction, "Transaction Error: the files are in use by another user");
  }
  // An open transaction keeps its stores open.
  for (db::Store* s : t->stores) db::acquireStore(s->dir, false);
  active().push_back(std::move(t));
  clearError();
  return 0;
}

}  // namespace

int beginTransaction(const std::vector<RecordFile*>& files, int timeoutSeconds) {
  return beginTransactionAs(files, timeoutSeconds, true);
}

int commitTransaction() {
  Txn* t = ownTxn();
  if (!t || t->committing) return fail(ErrTransaction, "Transaction Error: no transaction is active");
  if (int e = t->conn->exec("COMMIT")) {
    std::string text = errorText();
    t->conn->exec("ROLLBACK");
    endTxn(t);
    return fail(e, text);
  }
  endTxn(t);
  clearError();
  return 0;
}

int rollbackTransaction() {
  Txn* t = ownTxn();
  if (t && t->committing) return finishCommitTransaction();  // too late to roll back: wait for it
  if (!t) return fail(ErrTransaction, "Transaction Error: no transaction is active");
  // On some errors (a full disk, an I/O error, no memory) SQLite has rolled
  // the whole transaction back by itself: its ROLLBACK would fail.
  int e = sqlite3_get_autocommit(t->conn->db) ? 0 : t->conn->exec("ROLLBACK");
  endTxn(t);
  if (!e) clearError();
  return e;
}

bool inTransaction() {
  Txn* t = ownTxn();
  return t && !t->committing;
}

bool anyTransactionOpen() { return !active().empty(); }

bool inTransactionOver(RecordFile& file) {
  Txn* t = ownTxn();
  return t && !t->committing && file.isOpen() &&
         std::find(t->stores.begin(), t->stores.end(), file.store()) != t->stores.end();
}

namespace {

// On the commit's thread: the inserts through statements of their own.
int insertBeforeCommit(sqlite3* db, const Txn::Insert& in) {
  const size_t count = in.images.size() / in.file->recordSize();
  sqlite3_stmt* many = nullptr;
  sqlite3_stmt* one = nullptr;
  bool toRecent = false;
  int rc = in.recentOne.empty() ? SQLITE_OK : in.file->placeAdds(db, in.schema, count, toRecent);
  if (rc == SQLITE_OK && count >= in.file->insertRowsPerStatement() && in.file->insertRowsPerStatement() > 1)
    rc = sqlite3_prepare_v2(db, (toRecent ? in.recentMany : in.many).c_str(), -1, &many, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, (toRecent ? in.recentOne : in.one).c_str(), -1, &one, nullptr);
  if (rc == SQLITE_OK) {
    rc = in.file->stepInserts(many, one, in.images.data(), count, nullptr);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(many);
  sqlite3_finalize(one);
  return rc;
}

}  // namespace

int startCommitTransaction(std::vector<RowsBeforeCommit> rows) {
  Txn* t = ownTxn();
  if (!t || t->committing) return fail(ErrTransaction, "Transaction Error: no transaction is active");
  t->inserts.clear();
  for (RowsBeforeCommit& r : rows) {
    auto at = std::find(t->stores.begin(), t->stores.end(), r.file ? r.file->store() : nullptr);
    if (at == t->stores.end() || r.images.size() % r.file->recordSize() != 0) {
      t->inserts.clear();
      return fail(ErrTransaction, "Transaction Error: the file is not in the transaction");
    }
    const size_t i = static_cast<size_t>(at - t->stores.begin());
    const std::string schema = i == 0 ? "main" : "s" + std::to_string(i);
    const size_t per = r.file->insertRowsPerStatement();
    const bool recent = r.file->addsRecent();
    t->inserts.push_back({r.file, r.file->insertSql(schema, per), r.file->insertSql(schema, 1),
                          recent ? r.file->insertSql(schema, per, true) : "",
                          recent ? r.file->insertSql(schema, 1, true) : "", std::move(r.images), schema});
  }
  t->committing = true;
  t->committed = false;
  // The thread touches nothing but the connection and these fields: the
  // error state and the lists of the layer belong to the GUI thread.
  t->committer = std::thread([t] {
    sqlite3* db = t->conn->db;
    int rc = SQLITE_OK;
    for (size_t i = 0; rc == SQLITE_OK && i < t->inserts.size(); ++i)
      rc = insertBeforeCommit(db, t->inserts[i]);
    t->rowsFailed = rc != SQLITE_OK;
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      t->commitMessage = sqlite3_errmsg(db);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    t->inserts.clear();
    t->commitResult = rc;
    {
      std::lock_guard<std::mutex> lock(t->endMutex);
      t->committed = true;
    }
    t->ended.notify_all();
  });
  clearError();
  return 0;
}

bool commitEnded() {
  Txn* t = ownTxn();
  return !t || !t->committing || t->committed;
}

bool awaitCommitEnd(std::chrono::microseconds most) {
  Txn* t = ownTxn();
  if (!t || !t->committing) return true;
  std::unique_lock<std::mutex> lock(t->endMutex);
  return t->ended.wait_for(lock, most, [t] { return t->committed.load(); });
}

int finishCommitTransaction(bool* rowsFailed) {
  Txn* t = ownTxn();
  if (!t || !t->committing) return fail(ErrTransaction, "Transaction Error: no commit is running");
  t->committer.join();
  t->committing = false;
  int rc = t->commitResult;
  const bool rows = t->rowsFailed;
  if (rowsFailed) *rowsFailed = rows;
  std::string message = std::move(t->commitMessage);
  t->commitResult = SQLITE_OK;
  t->rowsFailed = false;
  endTxn(t);
  if (rc != SQLITE_OK) return db::setSqliteError(rc, message, rows ? "add" : "exec");
  clearError();
  return 0;
}

void shutdownRecords() {
  for (auto& t : active())
    if (t->committer.joinable()) t->committer.join();
  for (auto& t : active())
    if (!t->committed) t->conn->exec("ROLLBACK");
  active().clear();
  idle().reset();
  db::closeAllStores();
}

Transaction::Transaction(const std::vector<RecordFile*>& files, int timeoutSeconds, bool writes)
    : job_(currentJob()),
      error_(beginTransactionAs(files, timeoutSeconds, writes)),
      open_(error_ == 0) {}

namespace {
JobId readJob() {
  static const JobId job = newJobId();
  return job;
}
}  // namespace

ReadTransaction::ReadTransaction(const std::vector<RecordFile*>& files, int timeoutSeconds)
    : scope_(readJob()), reads_(files, timeoutSeconds, false) {}

ReadTransaction::~ReadTransaction() {
  if (reads_.error() == 0) reads_.commit();
}

BackgroundCommit::~BackgroundCommit() { finish(); }

int BackgroundCommit::start(std::vector<RowsBeforeCommit> rows) {
  if (int e = startCommitTransaction(std::move(rows))) return e;
  job_ = currentJob();
  running_ = true;
  return 0;
}

bool BackgroundCommit::ended() const {
  if (!running_) return true;
  JobScope scope(job_);
  return rt::commitEnded();
}

// Woken as the commit ends; the wait is cut into short slices, between
// which `keepWaiting` is asked again.
bool BackgroundCommit::await(const std::function<bool()>& keepWaiting) {
  while (!ended() && keepWaiting()) {
    JobScope scope(job_);
    awaitCommitEnd(std::chrono::milliseconds(1));
  }
  return ended();
}

int BackgroundCommit::finish() {
  if (!running_) return 0;
  JobScope scope(job_);
  running_ = false;
  return finishCommitTransaction(&rowsFailed_);
}

Transaction::~Transaction() {
  JobScope scope(job_);
  if (commit_.running()) commit_.finish();
  else if (open_) rollbackTransaction();
}

int Transaction::commit() {
  if (!open_) return fail(ErrTransaction, "Transaction Error: no transaction is active");
  JobScope scope(job_);
  open_ = false;
  return commitTransaction();
}

int Transaction::startCommit(std::vector<RowsBeforeCommit> rows) {
  if (!open_) return fail(ErrTransaction, "Transaction Error: no transaction is active");
  JobScope scope(job_);
  if (int e = commit_.start(std::move(rows))) return e;
  open_ = false;
  return 0;
}

int Transaction::finishCommit() {
  if (!commit_.running()) return fail(ErrTransaction, "Transaction Error: no commit is running");
  return commit_.finish();
}

int Transaction::rollback() {
  if (commit_.running()) return commit_.finish();  // too late to roll back
  if (!open_) return 0;
  JobScope scope(job_);
  open_ = false;
  return rollbackTransaction();
}

}  // namespace rt

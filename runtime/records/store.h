// Directory stores: the SQLite file that holds the record files of one directory.
//
// Internal to the record layer. Each directory that holds record files has one
// store file, "vellamor.db", with one table per record file and the table
// "_vm_tables" that keeps each table's declared layout. Outside transactions
// a store is used through a connection of its own; a transaction runs on a
// connection that has every store it covers attached (transaction.h).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rt::db {

// One SQLite connection with its prepared statements, each prepared once.
struct Conn {
  sqlite3* db = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> stmts;

  Conn() = default;
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  ~Conn();

  // Opens the file (creating it when `create`); sets up collation, journal and
  // sync (none for a disposable store).
  int open(const std::string& file, bool create, int busyMs, bool disposable);
  void close();
  // A cached statement, reset and with its bindings cleared; nullptr on failure
  // (the error is set).
  sqlite3_stmt* prepare(const std::string& sql);
  int exec(const std::string& sql);
  void dropStatements();
};

struct Store {
  std::string dir;   // the directory, without a trailing '/'
  std::string file;  // dir + "/vellamor.db"
  Conn conn;
  int lockFd = -1;    // the lock file beside the store, for holds and open modes
  int openTables = 0; // tables of this store now open in this process
  int streaming = 0;  // files now in buffered writing on `conn`
  bool disposable = false;  // in the disposable directory, its tables alone: commits without syncs
};

// The settings every connection of the layer starts with: the rollback
// journal, kept between commits, and full syncs; a disposable store commits
// without syncs (a process crash still rolls back, an OS crash may damage it).
std::string connectionSetup(bool disposable, int cacheKb);
// "PRAGMA <schema>.synchronous=..." for a store attached under `schema`.
std::string syncSetup(const std::string& schema, bool disposable);

// Whether a table belongs in the disposable directory.
bool isDisposableTable(const std::string& table);
// After a table was created in the store: a table that does not belong in
// the disposable directory makes the store an ordinary one (full syncs).
void tableCreated(Store& s, const std::string& table);

// Tests: forgets which disposable stores this process has opened, so that
// the next open is a first open again.
void forgetSeenStores();

// The store of a directory; created (file and all) when `create` is set.
// nullptr with the error set when the directory or the store does not exist.
Store* acquireStore(const std::string& dir, bool create);
// Gives back a store acquired above; the last release closes it.
void releaseStore(Store* s);
// Writes out buffered writing and closes every store (at the program's end).
void closeAllStores();
// The store of a directory when it is acquired now, else nullptr.
Store* findStore(const std::string& dir);

// SQLite's process-wide settings, made before its first open (Conn::open).
void configureSqlite();
// Gives a connection our case-insensitive collation (VMNOCASE).
void registerCollation(sqlite3* db);

// Maps an SQLite result to one of our error codes and sets it.
int setSqliteError(sqlite3* db, int rc, const char* what);
// The same for a result and message taken earlier (on another thread).
int setSqliteError(int rc, const std::string& message, const char* what);

// Where the statements of a store go for the current job: the store's own
// connection, or the connection of the job's transaction with the store's schema name.
struct Route {
  Conn* conn;
  std::string schema;
};
Route route(Store& s);
// Closes the connection kept from the last transaction when it covers this
// store (nullptr: whatever it covers).
void forgetIdleTransaction(Store* s);

// Advisory locks of ours on the lock file beside a store (open-file-description
// locks: they vanish with the process). `slot` selects a byte of a table's range.
enum LockSlot : int64_t { SlotRead = 0, SlotWrite = 1, SlotFile = 2, SlotRecords = 16 };
int64_t lockOffset(const std::string& table, int64_t slot);
// The byte every process that has the store open holds shared (beyond every
// table's range): a disposable store is made anew only by a process that
// can take it exclusively.
constexpr int64_t kStoreInUseOffset = int64_t(1) << 62;
// Takes a shared or exclusive lock on one byte; waits up to `waitMs`. true when taken.
bool lockByte(int fd, int64_t offset, bool exclusive, int waitMs);
void unlockByte(int fd, int64_t offset);
// True when no one (this process included) has the table open: probed through
// a lock file description of its own, so this process's opens count as well.
bool tableUnused(const Store& s, const std::string& table);
// The store of a directory whose last table is gone goes with its journal,
// unless another process has it open; its lock file goes too unless anyone
// holds a lock on it (a job's lock, of this process as well), which would
// otherwise no longer keep out whoever opens the file anew. Neither is
// opened meanwhile: the store's in-use byte is held while they go.
void removeEmptyStore(const std::string& dir);

// Splits "dir/IDX003.TPS" into the directory and the table name "IDX003".
// false when the name cannot name a record file.
bool splitPhysicalName(const std::string& name, std::string& dir, std::string& table);

std::string quoteIdent(const std::string& s);
std::string quoteLiteral(const std::string& s);  // an SQL string literal

}  // namespace rt::db

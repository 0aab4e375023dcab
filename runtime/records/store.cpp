#include "runtime/records/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <thread>
#include <unordered_set>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "runtime/text/upper.h"

namespace rt::db {
namespace {

// Case-insensitive order of text key parts: bytes through UpperCaseMap,
// shorter first when one is a prefix of the other. Stored text carries no
// trailing blanks, so blanks at the end never take part.
int compareNoCaseCollation(void*, int na, const void* a, int nb, const void* b) {
  auto* pa = static_cast<const unsigned char*>(a);
  auto* pb = static_cast<const unsigned char*>(b);
  while (na > 0 && pa[na - 1] == ' ') --na;
  while (nb > 0 && pb[nb - 1] == ' ') --nb;
  int n = na < nb ? na : nb;
  for (int i = 0; i < n; ++i) {
    int d = int(UpperCaseMap[pa[i]]) - int(UpperCaseMap[pb[i]]);
    if (d) return d;
  }
  return na - nb;
}

// The stores and their counts are never destroyed: record files of static
// storage close in their destructors, after every function-local static of
// the layer has gone.
std::unordered_map<std::string, std::unique_ptr<Store>>& registry() {
  static auto* r = new std::unordered_map<std::string, std::unique_ptr<Store>>;
  return *r;
}
std::unordered_map<Store*, int>& refs() {
  static auto* r = new std::unordered_map<Store*, int>;
  return *r;
}

// One spelling per directory, so that a directory never gets two stores
// (two connections of one process on one file would wait on each other).
std::string normalDir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.empty()) dir = ".";
  if (char* real = ::realpath(dir.c_str(), nullptr)) {
    dir = real;
    std::free(real);
  }
  return dir;
}

bool isDirectory(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int gWriteWaitMs = 5000;

// The disposable directory and the tables (upper case) it may hold.
struct Disposable {
  std::string dir;
  std::unordered_set<std::string> tables;
};
Disposable& disposable() {
  static auto* d = new Disposable;
  return *d;
}

// The disposable stores (by directory) this process has opened.
std::unordered_set<std::string>& seenStores() {
  static auto* c = new std::unordered_set<std::string>;
  return *c;
}

}  // namespace

}  // namespace rt::db

namespace rt {

void setWriteWait(int ms) {
  db::gWriteWaitMs = ms < 0 ? 0 : ms;
  for (auto& [dir, s] : db::registry()) sqlite3_busy_timeout(s->conn.db, db::gWriteWaitMs);
}
int writeWait() { return db::gWriteWaitMs; }

void setDisposableDir(const std::string& dir, const std::vector<std::string>& fileNames) {
  db::Disposable& d = db::disposable();
  d.dir = dir;
  d.tables.clear();
  for (const std::string& name : fileNames) {
    std::string where, table;
    if (db::splitPhysicalName(name, where, table)) d.tables.insert(table);
  }
}

}  // namespace rt

namespace rt::db {

Conn::~Conn() {
  dropStatements();
  if (db) sqlite3_close_v2(db);
}

void Conn::dropStatements() {
  for (auto& [sql, st] : stmts) sqlite3_finalize(st);
  stmts.clear();
}

// A statement's own journal (the pages it changes, kept so that a failing
// statement is undone alone) stays in memory up to this size. Past SQLite's
// 64 KiB it goes to a temporary file for the rest of the transaction: every
// later statement then wrote its pages there, 7,000 page writes in the flush
// of a word index for 100 new messages. It is also the size of the journal's
// chunks of memory.
constexpr int kStatementJournalBytes = 1 << 20;

// Before SQLite's first use. Its memory statistics (which nothing here
// reads) take one process-wide mutex on every allocation, which made threads
// that read the same store side by side slower than one thread alone.
void configureSqlite() {
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kStatementJournalBytes);
    return true;
  }();
  (void)configured;
}

void Conn::close() {
  dropStatements();
  if (db) sqlite3_close_v2(db);
  db = nullptr;
}

void forgetSeenStores() { seenStores().clear(); }

std::string syncSetup(const std::string& schema, bool disposable) {
  return "PRAGMA " + schema + ".synchronous=" + (disposable ? "OFF" : "FULL") + ";";
}

// Rollback journal (never WAL) and full syncs: commits are atomic across
// attached stores and safe on a network drive.
// The journal file is kept between commits (PERSIST): creating, deleting and
// syncing its directory entry on every commit costs more than the commit.
// Freed pages are not overwritten (some builds do that by default), only
// the deleted records in the pages that stay in use (FAST; stores attached
// later take the setting of the main one).
// Sorts of key builds go to temporary files, with helper threads.
std::string connectionSetup(bool disposable, int cacheKb) {
  return "PRAGMA journal_mode=PERSIST; " + syncSetup("main", disposable) +
         " PRAGMA secure_delete=FAST; PRAGMA cache_size=-" + std::to_string(cacheKb) +
         "; PRAGMA temp_store=FILE; PRAGMA threads=4;";
}

void registerCollation(sqlite3* db) {
  sqlite3_create_collation_v2(db, "VMNOCASE", SQLITE_UTF8, nullptr, compareNoCaseCollation,
                              nullptr);
}

int Conn::open(const std::string& file, bool create, int busyMs, bool disposable) {
  configureSqlite();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    int code = setSqliteError(db, rc, "open");
    sqlite3_close_v2(db);
    db = nullptr;
    return code;
  }
  sqlite3_extended_result_codes(db, 1);
  registerCollation(db);
  sqlite3_busy_timeout(db, busyMs);
  if (int e = exec(connectionSetup(disposable, 32768))) return e;
  clearError();
  return 0;
}

sqlite3_stmt* Conn::prepare(const std::string& sql) {
  if (!db) {
    setError(ErrFileNotOpen);
    return nullptr;
  }
  auto it = stmts.find(sql);
  if (it != stmts.end()) {
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                              nullptr);
  if (rc != SQLITE_OK) {
    setSqliteError(db, rc, "prepare");
    return nullptr;
  }
  stmts.emplace(sql, st);
  return st;
}

int Conn::exec(const std::string& sql) {
  if (!db) return fail(ErrFileNotOpen);
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  sqlite3_free(msg);
  if (rc != SQLITE_OK) return setSqliteError(db, rc, "exec");
  return 0;
}

int setSqliteError(sqlite3* db, int rc, const char* what) {
  return setSqliteError(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), what);
}

int setSqliteError(int rc, const std::string& message, const char* what) {
  int primary = rc & 0xFF;
  std::string text = std::string(what) + ": " + message;
  int code;
  switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: code = ErrAccessDenied; text = "Access Denied: the file is in use by another user"; break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: code = ErrAccessDenied; break;
    case SQLITE_CANTOPEN: code = errno == EACCES ? ErrAccessDenied : ErrFileNotFound; break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: code = ErrBadFormat; break;
    case SQLITE_NOMEM: code = ErrOutOfMemory; break;
    case SQLITE_FULL: code = ErrDiskFull; text = "Disk full"; break;
    default: code = ErrIo; break;
  }
  setError(code, text);
  return code;
}

Store* findStore(const std::string& dir) {
  auto it = registry().find(normalDir(dir));
  return it == registry().end() ? nullptr : it->second.get();
}

namespace {

bool inDisposableDir(const std::string& dir) {
  return !disposable().dir.empty() && normalDir(disposable().dir) == dir;
}

// Whether every table of the store is one of the disposable directory's:
// 1 yes, 0 no, or the error (ErrBadFormat when the store cannot be read).
int onlyDisposableTables(Conn& c) {
  sqlite3_stmt* st = c.prepare("SELECT name FROM main.sqlite_master WHERE type='table'"
                               " AND name NOT LIKE 'sqlite~_%' ESCAPE '~' AND name<>'_vm_tables'");
  if (!st) return errorCode();
  int rc;
  bool all = true;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    all = all && isDisposableTable(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return setSqliteError(c.db, rc, "tables");
  return all ? 1 : 0;
}

// The catalogue of the store's tables, made when missing. A store we may
// only read still serves reads when it already has its catalogue.
bool catalogueReady(Conn& c) {
  if (!c.exec("CREATE TABLE IF NOT EXISTS _vm_tables(name TEXT PRIMARY KEY COLLATE NOCASE,"
              " signature TEXT NOT NULL, keys_ok INTEGER NOT NULL DEFAULT 1)"))
    return true;
  const int made = errorCode();  // why it could not be made (a full disk, no rights)
  const std::string why = errorText();
  sqlite3_stmt* st = c.prepare("SELECT 1 FROM _vm_tables LIMIT 1");
  if (!st) return setError(made, why), false;
  sqlite3_reset(st);
  return true;
}

// A store that cannot be read, set aside with its journal as
// "vellamor.db.damaged" (replacing an older one) so that nothing is lost.
void moveAside(const std::string& file) {
  const std::string aside = file + ".damaged";
  ::unlink((aside + "-journal").c_str());
  ::rename(file.c_str(), aside.c_str());
  ::rename((file + "-journal").c_str(), (aside + "-journal").c_str());
}

// The first open in this process of the store of the disposable directory,
// while no other process has it open: a store of its own tables only is
// made anew, empty; one that cannot be read is moved aside and made anew;
// any other is an ordinary store, left as it is.
int openFirst(Store& s, bool create) {
  if (::access(s.file.c_str(), F_OK) == 0) {
    int e = s.conn.open(s.file, false, writeWait(), false);
    int only = e ? e : onlyDisposableTables(s.conn);
    if (only == 0) return seenStores().insert(s.dir), 0;
    if (only != 1 && only != ErrBadFormat) return only;  // busy, no rights: as any store
    s.conn.close();
    if (only == 1) {
      ::unlink(s.file.c_str());
      ::unlink((s.file + "-journal").c_str());
    } else {
      moveAside(s.file);
    }
    create = true;
  }
  if (int e = s.conn.open(s.file, create, writeWait(), true)) return e;
  s.disposable = true;
  seenStores().insert(s.dir);
  return 0;
}

// Opens the store's connection, holding the store's in-use byte shared.
// A store of the disposable directory that holds its tables alone commits
// without syncs.
int openStore(Store& s, bool create) {
  if (inDisposableDir(s.dir) && !seenStores().count(s.dir) && s.lockFd >= 0 &&
      lockByte(s.lockFd, kStoreInUseOffset, true, 0)) {
    int e = openFirst(s, create);
    lockByte(s.lockFd, kStoreInUseOffset, false, 0);  // from exclusive to shared
    return e;
  }
  lockByte(s.lockFd, kStoreInUseOffset, false, writeWait());
  if (int e = s.conn.open(s.file, create, writeWait(), false)) return e;
  if (inDisposableDir(s.dir) && onlyDisposableTables(s.conn) == 1) {
    s.disposable = true;
    return s.conn.exec(syncSetup("main", true));
  }
  return 0;
}

}  // namespace

bool isDisposableTable(const std::string& table) {
  return disposable().tables.count(toUpper(table)) != 0;
}

void tableCreated(Store& s, const std::string& table) {
  if (!s.disposable || isDisposableTable(table)) return;
  s.disposable = false;
  forgetIdleTransaction(&s);
  // Buffered writing keeps a transaction open on the store's connection, and
  // the level cannot change inside one: it is written out first, as a flush
  // does. A job's transaction over the store keeps its level to its end; the
  // next one opens a connection of its own.
  const std::string full = syncSetup("main", false);
  s.conn.exec(s.streaming ? "COMMIT; " + full + " BEGIN;" : full);
}

Store* acquireStore(const std::string& dirIn, bool create) {
  std::string dir = normalDir(dirIn);
  if (Store* s = findStore(dir)) {
    ++refs()[s];
    return s;
  }
  if (!isDirectory(dir)) {
    setError(ErrPathNotFound);
    return nullptr;
  }
  auto s = std::make_unique<Store>();
  s->dir = dir;
  s->file = dir + "/vellamor.db";
  if (!create && ::access(s->file.c_str(), F_OK) != 0) {
    setError(ErrFileNotFound);
    return nullptr;
  }
  std::string lockFile = dir + "/vellamor.lck";
  s->lockFd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (s->lockFd < 0) s->lockFd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (openStore(*s, create) || !catalogueReady(s->conn)) {
    if (s->lockFd >= 0) ::close(s->lockFd);
    return nullptr;
  }
  Store* raw = s.get();
  registry().emplace(dir, std::move(s));
  refs()[raw] = 1;
  clearError();
  return raw;
}

void releaseStore(Store* s) {
  if (!s) return;
  auto it = refs().find(s);
  if (it == refs().end()) return;
  if (--it->second > 0) return;
  refs().erase(it);
  forgetIdleTransaction(s);
  if (s->lockFd >= 0) ::close(s->lockFd);
  registry().erase(s->dir);
}

void closeAllStores() {
  forgetIdleTransaction(nullptr);
  for (auto& [dir, s] : registry()) {
    if (s->streaming) s->conn.exec("COMMIT");
    s->streaming = 0;
    if (s->lockFd >= 0) ::close(s->lockFd);
    s->lockFd = -1;
    s->conn.dropStatements();
    sqlite3_close_v2(s->conn.db);
    s->conn.db = nullptr;
  }
  // Files still bound to these stores may close later (at exit): they find
  // them closed, so the stores themselves stay until then.
  static auto* closed = new std::vector<std::unique_ptr<Store>>;
  for (auto& [dir, s] : registry()) closed->push_back(std::move(s));
  refs().clear();
  registry().clear();
}

int64_t lockOffset(const std::string& table, int64_t slot) {
  int64_t id = 0;
  if (table.size() == 6 && (table[0] == 'I' || table[0] == 'i') && isdigit(table[3]) &&
      isdigit(table[4]) && isdigit(table[5])) {
    id = std::stoi(table.substr(3));
  } else {
    uint32_t h = 2166136261u;
    for (char c : table) h = (h ^ UpperCaseMap[static_cast<unsigned char>(c)]) * 16777619u;
    id = 1000 + (h & 0xFFFFF);
  }
  return (id << 40) + slot;
}

bool lockByte(int fd, int64_t offset, bool exclusive, int waitMs) {
  if (fd < 0) return !exclusive;
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = 1;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void unlockByte(int fd, int64_t offset) {
  if (fd < 0) return;
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = 1;
  ::fcntl(fd, F_OFD_SETLK, &fl);
}

bool tableUnused(const Store& s, const std::string& table) {
  int fd = ::open((s.dir + "/vellamor.lck").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;
  bool free = lockByte(fd, lockOffset(table, SlotRead), true, 0);
  ::close(fd);  // closing the description drops the probe's lock
  return free;
}

namespace {

// Removes a file's name at once and leaves the freeing of its blocks to a
// thread of its own: the kernel frees them when the last descriptor of the
// file closes, which for a store of hundreds of megabytes takes it close to
// a tenth of a second, and the caller is often the tick that closes a window.
// When the process ends first, its end closes the descriptor.
void unlinkFreeingLater(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ::unlink(file.c_str());
  if (fd >= 0) std::thread([fd] { ::close(fd); }).detach();
}

}  // namespace

void removeEmptyStore(const std::string& dir) {
  const std::string file = dir + "/vellamor.db", lockFile = dir + "/vellamor.lck";
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
  if (fd >= 0 && !lockByte(fd, kStoreInUseOffset, true, 0)) {
    ::close(fd);  // another process has the store open
    return;
  }
  unlinkFreeingLater(file);
  ::unlink((file + "-journal").c_str());
  if (fd < 0) return;
  struct flock all {};  // every byte: free unless another description holds one
  all.l_type = F_WRLCK;
  all.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &all) == 0) ::unlink(lockFile.c_str());
  ::close(fd);
}

bool splitPhysicalName(const std::string& name, std::string& dir, std::string& table) {
  std::string n = name;
  while (!n.empty() && n.back() == ' ') n.pop_back();
  auto slash = n.find_last_of('/');
  std::string base = slash == std::string::npos ? n : n.substr(slash + 1);
  dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : n.substr(0, slash));
  auto dot = base.find_last_of('.');
  if (dot != std::string::npos) base = base.substr(0, dot);
  if (base.empty() || base.size() > 64) return false;
  for (char c : base)
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  if (base[0] == '_' || isdigit(static_cast<unsigned char>(base[0]))) return false;
  table = toUpper(base);
  return true;
}

namespace {

std::string quoted(const std::string& s, char mark) {
  std::string q(1, mark);
  for (char c : s) {
    if (c == mark) q += mark;
    q += c;
  }
  return q + mark;
}

}  // namespace

std::string quoteIdent(const std::string& s) { return quoted(s, '"'); }
std::string quoteLiteral(const std::string& s) { return quoted(s, '\''); }

}  // namespace rt::db

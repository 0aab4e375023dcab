#include "runtime/records/threadreads.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "runtime/records/keybuild.h"
#include "runtime/records/sql.h"
#include "runtime/records/store.h"

namespace rt {

namespace {

constexpr int kPrepareWaitMs = 5;

bool integerField(FieldType t) {
  return t != FieldType::Text && t != FieldType::Real && t != FieldType::Bytes;
}

// The name of a reading: the file, the key (-1: by position) and the kind
// (0 get without memos, 1 get or range with memos, 2 a first part's value;
// by position: 2 a count of every record, 3 a count above a position).
uint64_t keyTag(size_t file, int key, int kind) {
  return (uint64_t{file} << 32) | (static_cast<uint64_t>(key + 1) << 2) | static_cast<uint64_t>(kind);
}

}  // namespace

// The SQL texts are made here, where the files are asked for them (the GUI
// thread), so that the threads only read them.
StoreReader::StoreReader(const std::vector<const RecordFile*>& files) : files_(files) {
  if (!files.empty() && files[0]->store()) storeFile_ = files[0]->store()->file;
  busyMs_ = writeWait();
  for (size_t f = 0; f < files.size(); ++f) {
    const RecordFile& file = *files[f];
    const std::string table = file.rowsFrom("main");
    sqlTexts_[keyTag(f, -1, 1)] =
        "SELECT " + file.selectColumns(true) + " FROM " + table + " WHERE " + file.positionIs(">") + " AND " +
        file.positionIs("<=") + " ORDER BY " + file.positionOrder(true);
    sqlTexts_[keyTag(f, -1, 2)] = file.countSql("main");
    sqlTexts_[keyTag(f, -1, 3)] = "SELECT count(*) FROM " + table + " WHERE " + file.positionIs(">");
    for (int k = 0; k < file.keyCount(); ++k) {
      const KeyDecl& key = file.key(k).decl();
      for (int memos = 0; memos < 2; ++memos)
        sqlTexts_[keyTag(f, k, memos)] = file.getSql("main", key, memos != 0);
      const bool integerFirst =
          !key.parts.empty() && integerField(file.decl().fields[static_cast<size_t>(key.parts[0].field)].type);
      if (integerFirst)
        sqlTexts_[keyTag(f, k, 2)] = "SELECT 1 FROM " + table + " WHERE " +
                                      db::partExpr(file.decl(), key, key.parts[0]) + "=? LIMIT 1";
    }
  }
}

StoreReader::~StoreReader() {
  for (auto& [sql, st] : stmts_) sqlite3_finalize(st);
  if (db_) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }
}

int StoreReader::failed(int rc) {
  message_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  return rc;
}

int StoreReader::open() {
  if (db_) return SQLITE_OK;
  if (storeFile_.empty()) return failed(SQLITE_CANTOPEN);
  db::configureSqlite();
  int rc = sqlite3_open_v2(storeFile_.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  db::registerCollation(db_);
  sqlite3_busy_timeout(db_, busyMs_);
  return SQLITE_OK;
}

// The statement of a reading, prepared once; nullptr with `rc` set when it
// cannot be (a lock in the way of reading the schema, for one).
sqlite3_stmt* StoreReader::prepare(uint64_t tag, int& rc) {
  auto it = stmts_.find(tag);
  if (it != stmts_.end()) {
    sqlite3_reset(it->second);
    return it->second;
  }
  auto text = sqlTexts_.find(tag);
  if (text == sqlTexts_.end()) {
    message_ = "no such reading";
    rc = SQLITE_MISUSE;
    return nullptr;
  }
  sqlite3_stmt* st = nullptr;
  // Reading the schema may meet a writer's lock without the busy handler's
  // wait: it waits here as long as that handler would, on the clock, since
  // a prepare that does run the handler (another user's exclusive lock)
  // has waited that long already.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyMs_);
  for (;;) {
    rc = sqlite3_prepare_v3(db_, text->second.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (!busy(rc) || std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPrepareWaitMs));
  }
  if (rc != SQLITE_OK) {
    failed(rc);
    return nullptr;
  }
  stmts_[tag] = st;
  return st;
}

int StoreReader::begin() {
  if (int rc = open()) return rc;
  const int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? rc : failed(rc);
}

int StoreReader::end() {
  if (!db_) return SQLITE_OK;
  const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? rc : failed(rc);
}

int StoreReader::get(size_t file, const Key& key, const char* image, Row& row, bool memos) {
  if (int rc = open()) return rc;
  int rc = SQLITE_OK;
  sqlite3_stmt* st = prepare(keyTag(file, key.index(), memos ? 1 : 0), rc);
  if (!st) return rc;
  const RecordFile& f = *files_[file];
  const KeyDecl& k = key.decl();
  f.bindKey(st, 1, k, image, static_cast<int>(k.parts.size()));
  rc = sqlite3_step(st);
  if (rc == SQLITE_DONE) {
    sqlite3_reset(st);
    return ErrRecordNotFound;
  }
  if (rc != SQLITE_ROW) {
    sqlite3_reset(st);
    return failed(rc);
  }
  row.position = sqlite3_column_int64(st, 0);
  row.image.resize(f.recordSize());
  if (!memos) row.memos.clear();
  f.readRow(st, 1, row.image.data(), memos ? &row.memos : nullptr);
  sqlite3_reset(st);
  return 0;
}

int StoreReader::range(size_t file, int64_t after, int64_t upTo,
                       const std::function<void(const Row&)>& each) {
  if (int rc = open()) return rc;
  int rc = SQLITE_OK;
  sqlite3_stmt* st = prepare(keyTag(file, -1, 1), rc);
  if (!st) return rc;
  const RecordFile& f = *files_[file];
  f.bindPosition(st, f.bindPosition(st, 1, after), upTo);
  Row row;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    row.position = sqlite3_column_int64(st, 0);
    row.image.resize(f.recordSize());
    f.readRow(st, 1, row.image.data(), &row.memos);
    each(row);
  }
  sqlite3_reset(st);
  return rc == SQLITE_DONE ? 0 : failed(rc);
}

int StoreReader::hasValue(size_t file, const Key& key, int64_t value) {
  if (open()) return -1;
  int rc = SQLITE_OK;
  sqlite3_stmt* st = prepare(keyTag(file, key.index(), 2), rc);
  if (!st) return -1;
  sqlite3_bind_int64(st, 1, value);
  rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc == SQLITE_ROW) return 1;
  if (rc == SQLITE_DONE) return 0;
  failed(rc);
  return -1;
}

int StoreReader::count(size_t file, int64_t after, int64_t& n) {
  if (int rc = open()) return rc;
  int rc = SQLITE_OK;
  sqlite3_stmt* st = prepare(keyTag(file, -1, after > 0 ? 3 : 2), rc);
  if (!st) return rc;
  if (after > 0) files_[file]->bindPosition(st, 1, after);
  rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
  sqlite3_reset(st);
  return rc == SQLITE_ROW ? 0 : failed(rc);
}

// ---- RecordCount ----------------------------------------------------------

namespace {

constexpr int64_t kCountInPlaceLimit = 20000;
std::atomic<int64_t> gCountInPlaceLimit{kCountInPlaceLimit};

}  // namespace

int64_t countInPlaceLimit() { return gCountInPlaceLimit.load(); }
void setCountInPlaceLimit(int64_t positions) { gCountInPlaceLimit = positions; }

RecordCount::RecordCount(RecordFile& file, int64_t after) : reader_({&file}), after_(after) {
  // A file whose last position cannot be read (a lock in the way) is
  // counted on the thread, where a wait for the lock stops no tick.
  const int64_t last = file.isOpen() ? file.lastPosition() : 0;
  if (!file.isOpen() || (last >= 0 && last - after <= countInPlaceLimit())) {
    result_ = after > 0 ? file.recordsAfter(after) : file.records();
    counted_ = true;
    done_ = true;
    return;
  }
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    run();
  }
}

RecordCount::~RecordCount() {
  if (thread_.joinable()) thread_.join();
}

// On the count's own thread: only its own connection, no state of the layer.
void RecordCount::run() {
  callStoreWorkStartHook();
  int64_t n = 0;
  sqliteResult_ = reader_.count(0, after_, n);
  if (sqliteResult_ == SQLITE_OK) result_ = n;
  done_ = true;
}

bool RecordCount::await(const std::function<bool()>& keepWaiting) {
  while (!done() && keepWaiting()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

int64_t RecordCount::finish() {
  if (thread_.joinable()) thread_.join();
  if (counted_) return result_;
  if (sqliteResult_ != SQLITE_OK) return db::setSqliteError(sqliteResult_, reader_.message(), "count"), -1;
  clearError();
  return result_;
}

void inSlices(size_t count, size_t perSlice, unsigned mostThreads,
              const std::function<void(size_t slice, size_t from, size_t to)>& work) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t most = std::min(cores, std::max(1u, mostThreads));
  const size_t slices = std::max<size_t>(1, std::min<size_t>(most, count / std::max<size_t>(perSlice, 1) + 1));
  const size_t per = (count + slices - 1) / slices;
  std::vector<std::thread> threads;
  std::vector<size_t> here{0};
  for (size_t i = 1; i < slices && i * per < count; ++i) {
    try {
      threads.emplace_back(work, i, i * per, std::min(count, (i + 1) * per));
    } catch (const std::system_error&) {
      here.push_back(i);
    }
  }
  for (size_t i : here) work(i, std::min(count, i * per), std::min(count, (i + 1) * per));
  for (std::thread& t : threads) t.join();
}

}  // namespace rt

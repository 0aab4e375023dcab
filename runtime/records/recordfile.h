// Record files: the keyed files and fixed-record files of the program.
//
// A RecordFile is a declared layout bound to its record buffer (a packed
// struct shared process-wide, as every window reads and writes the same
// buffer) and to a physical name "dir/IDX003.TPS". The directory's store holds
// the file as one table, each key as one index. Every operation returns 0 or
// an error code and leaves the same in rt::errorCode().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/records/decl.h"
#include "runtime/records/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

namespace db {
struct Store;
}

class RecordFile;

// A key of a file: the label by which callers read in key order.
class Key {
 public:
  Key(RecordFile* file, int index) : file_(file), index_(index) {}
  RecordFile& file() const { return *file_; }
  int index() const { return index_; }
  const KeyDecl& decl() const;

 private:
  RecordFile* file_;
  int index_;
};

enum class OpenMode {
  Shared,     // read/write, deny none
  ReadOnly,   // read only, deny none
  Exclusive,  // read/write, deny all
  DenyWrite,  // read/write, deny write
};

// One row as a cursor returns it.
struct Row {
  int64_t position = 0;     // the record's position (never reused by another record)
  std::string image;        // the record's bytes
  std::vector<std::string> memos;
};

// A record's position and one integer field of it (keyedValues).
struct KeyedValue {
  int64_t position = 0;
  int64_t value = 0;
};

class Cursor;
class KeyBuild;

class RecordFile {
 public:
  RecordFile(const FileDecl& decl, void* buffer);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  const FileDecl& decl() const { return decl_; }
  const Key& key(int i) const { return keys_.at(static_cast<size_t>(i)); }
  int keyCount() const { return static_cast<int>(keys_.size()); }

  // The physical name, e.g. "/data/F12/IDX003.TPS".
  void setName(const std::string& physicalName);
  const std::string& name() const { return name_; }

  // Files.
  int create();  // an empty file with the declared layout; replaces one that exists
  int open(OpenMode mode = OpenMode::Shared);
  // After an open refused with ErrAccessDenied: true when another user's
  // open of the file (an exclusive or deny-write one) was in the way, so
  // that it can be opened once they are done; false when rights are missing.
  bool refusedInUse() const { return refusedInUse_; }
  void close();
  bool isOpen() const { return store_ != nullptr; }
  OpenMode mode() const { return mode_; }
  int empty();       // deletes every record; the file must be open for writing
  int remove();      // closes the file and deletes it
  int64_t records(); // the number of records, -1 on error
  // 1 when the file holds a record, 0 when it is empty, -1 on error: unlike
  // records() it reads one record, not the whole of a large file.
  int hasRecords();
  // The highest position a record of the file holds, 0 when it is empty,
  // -1 on error: read at the end of the table, however large it is. Since
  // positions are never reused, the file holds at most that many records.
  int64_t lastPosition();
  // Completes the keys after appends; rebuilds them all when `all`.
  int buildKeys(bool all = false);
  // Opens the file exclusively even when its keys are incomplete (an open
  // meets error 46), so that a KeyBuild can complete them.
  int openForKeyBuild();

  // The record buffer.
  char* buffer() { return buffer_; }
  const char* buffer() const { return buffer_; }
  std::size_t recordSize() const { return decl_.recordSize; }
  void clear();  // numbers 0, text blank, memos empty
  std::string image() const { return std::string(buffer_, decl_.recordSize); }
  std::string& memo(int i = 0) { return memos_.at(static_cast<size_t>(i)); }
  // Reads leave the memos as they are (and fetch nothing of them) while set.
  void setMemosUnread(bool on) { memosUnread_ = on; }

  // Reads into the record buffer.
  int get(const Key& key);       // the first record whose key equals the buffer's values
  // Whether a record's key equals the buffer's values (0, else ErrRecordNotFound
  // or the error): read from the key's index alone; the buffer and the
  // sequence stay as they are.
  int exists(const Key& key);
  // Which of many values of the key's first part (an integer field) have a
  // record: found[i] becomes 1 or 0 for values[i]. Large sets are looked up
  // in slices by threads of their own, each on a read-only connection of
  // its own, so they see what is committed, like another user (lookup.cpp).
  // The buffer and the sequence stay as they are. 0 or the error.
  int existingValues(const Key& key, const std::vector<int64_t>& values,
                     std::vector<char>& found);
  // The values of the key's first part (an integer field) above `after`,
  // each once, ascending, at most `limit` of them, into `out`: a skip over
  // its index, one look-up per value however many records share it
  // (lookup.cpp). 0 or the error.
  int distinctValues(const Key& key, int64_t after, size_t limit, std::vector<int64_t>& out);
  // The records of a key of one part (an integer field) whose part equals
  // `value`, in the key's order, from the first after position `afterPos`
  // on (0: from the first), at most `limit` of them: the position and the
  // integer field `field` of each into `out` (emptied first). One
  // statement (one a table where recent records are kept apart, merged
  // here), answered from the key's index when it carries the field,
  // where a cursor reads them in batches of whole records (lookup.cpp).
  // 0 or the error.
  int keyedValues(const Key& key, int64_t value, int64_t afterPos, size_t limit,
                  const std::string& field, std::vector<KeyedValue>& out);
  int getPosition(int64_t pos);  // the record at a position
  // Positions the sequence: next() then reads the first record, previous() the last.
  int set(const Key* key = nullptr);  // nullptr: file order
  // Positions on the buffer's key values: next() reads the first record >= them,
  // previous() the last record <= them. With `equalParts`, only records whose
  // first equalParts key parts equal the buffer's are read (a cheap probe for
  // the records of one key value).
  int setFrom(const Key& key, int equalParts = 0);
  // Positions on a remembered record: next() or previous() reads it again and
  // then goes on. When the record is gone, the buffer's key values stand in.
  int reset(const Key* key, int64_t pos);
  int next();      // ErrRecordNotAvailable at the end
  int previous();  // ErrRecordNotAvailable at the start
  int64_t position() const { return current_; }  // of the record last read; 0 for none

  // Writes from the record buffer.
  int add();     // with key update; ErrDuplicateKey when a unique key holds the values
  int put();     // the record last read
  int erase();   // the record last read
  int append();  // without key update; keys are completed by buildKeys()

  // Bulk work of the long jobs (bulk.cpp). None checks unique keys: the
  // caller vouches for them. Keys whose index exists stay current.
  // Adds `count` records from consecutive images (memos empty); their
  // positions, in order, go to `positions` when given. Without positions the
  // rows go in slices of one statement each, so a failure may leave rows
  // before it unwritten: run it inside a transaction.
  int insertRows(const char* images, size_t count, std::vector<int64_t>* positions = nullptr);
  // Rewrites the fields (not the memos) of the records at the positions;
  // only the named fields when `fields` is given, so that only the keys
  // over them are touched.
  int putRows(const char* images, const int64_t* positions, size_t count,
              const std::vector<std::string>* fields = nullptr);
  // Deletes up to `limit` records whose first `parts` components of the key
  // equal the buffer's (limit < 0: all). The number deleted, or -1 (error set).
  int64_t eraseByKey(const Key& key, int parts, int64_t limit = -1);
  // Deletes the records at positions in (afterPos, upToPos] whose integer
  // field holds one of the values: a walk over a file by position ranges,
  // for deletions that no key serves. The number deleted, or -1.
  int64_t eraseInRange(int64_t afterPos, int64_t upToPos, const std::string& field,
                       const std::vector<int64_t>& values);
  // Reads the first record, in key order, whose first `parts` components
  // equal the buffer's.
  int getPrefix(const Key& key, int parts);
  // The number of records after a position in file order, -1 on error.
  int64_t recordsAfter(int64_t pos);
  // Leaves key k to the next buildKeys(): its index goes and the file is
  // marked as needing its keys built (an open meets error 46 until then).
  int dropKey(int k);

  // Holds: the next read holds its record, waiting up to `seconds` for another
  // user's hold to go (ErrRecordHeld after that). A hold ends on put, erase,
  // release, the next held read of this file and close.
  void holdNext(int seconds = 1);
  void release();
  bool holding() const { return held_ != 0; }

  // A lock on the whole file against other users' locks, waiting up to `seconds`.
  int lock(int seconds);
  void unlock();

  // Buffered writing: writes collect until flush() writes them out (one
  // buffer for every file of the directory that buffers). A write-out that
  // fails (a full disk) returns its error and drops what was buffered, as
  // the store may have done already; buffering goes on.
  int stream();
  int flush();  // writes out and goes on buffering
  int endStream();

  // Internal: the parts the cursors and the layer use.
  db::Store* store() const { return store_; }
  const std::string& table() const { return table_; }
  const std::string& directory() const { return dir_; }
  void bindKey(sqlite3_stmt* st, int firstParam, const KeyDecl& k, const char* image,
               int parts) const;
  void readRow(sqlite3_stmt* st, int firstColumn, char* image,
               std::vector<std::string>* memos) const;
  // The position, then the fields (and the memos), as a SELECT lists them.
  std::string selectColumns(bool withMemos) const;
  // The fields (and the memos) alone, as an INSERT names them.
  std::string fieldColumns(bool withMemos) const;
  // The record's position in this file's SQL: the rowid, or in a table kept
  // in its key's order (FileDecl::keyedTable) the key's two parts.
  // positionColumn() reads it; positionIs(">") compares it with a position
  // bound by bindPosition() (which gives the next parameter's number);
  // positionOrder() orders by it; positionColumns() are the columns that
  // hold it.
  bool keyedTable() const { return keyed_; }
  std::string positionColumn() const;
  std::string positionColumns() const;
  std::string positionIs(const char* op) const;
  std::string positionOrder(bool ascending) const;
  // The order of a key, forward or backward: its parts, then the position
  // among equal parts.
  std::string keyOrder(const KeyDecl& k, bool forward) const;
  int bindPosition(sqlite3_stmt* st, int param, int64_t pos) const;
  // The position of a record image in a table kept in its key's order.
  int64_t imagePosition(const char* image) const;
  // The end of a stretch of about `records` records after position `from`,
  // for a walk of the file by ranges of positions: `from + records` where
  // positions are given in order as records are added, the position of the
  // record that many after `from` (or the last) in a table kept in its
  // key's order, whose positions are far apart. -1 on error.
  int64_t rangeEnd(int64_t from, int64_t records);
  // "INSERT INTO" the table of the schema (`recent`: the recent records'
  // table) "VALUES" of `rows` rows of the fields (no memos), each bound by
  // bindImage; and how many rows a statement of bulk inserts takes.
  std::string insertSql(const std::string& schema, size_t rows, bool recent = false) const;
  size_t insertRowsPerStatement() const;
  // Inserts `count` consecutive images: through `many` (of
  // insertRowsPerStatement() rows, or nullptr) while they fill it, the rest
  // through `one`, whose new positions go to `positions` when given (then
  // `many` is not used). SQLITE_DONE, or SQLite's result of the failure. It
  // touches nothing but the statements, so it may run on a thread that
  // holds their connection.
  int stepInserts(sqlite3_stmt* many, sqlite3_stmt* one, const char* images, size_t count,
                  std::vector<int64_t>* positions) const;
  // The reading of the first record whose key equals the bound values.
  std::string getSql(const std::string& schema, const KeyDecl& k, bool withMemos) const;
  // The rows of the file as a FROM names them: its table, or the table and
  // its recent records together (FileDecl::recentTable). A query of the two
  // that orders its rows selects every column it orders by: SQLite then
  // merges the two tables' rows in order instead of sorting all of them.
  std::string rowsFrom(const std::string& schema) const;
  // The statement that counts the file's records.
  std::string countSql(const std::string& schema) const;
  // The tables a delete or an update of the file goes through: the table,
  // then its table of recent records when it keeps one.
  std::vector<std::string> tablesOf(const std::string& schema) const;
  // The table a record added alone goes to: the recent records while the
  // file keeps them apart and its keys are current (while keys are left to
  // buildKeys() the recent records are none, and adds go to the table).
  // Bulk adds ask placeAdds().
  std::string addTable(const std::string& schema) const;
  bool addsRecent() const { return recent_ && !keysPending_; }
  // Where a bulk add of `adding` records goes (`toRecent`): to the recent
  // records while the file adds there and they stay below recentLimit()
  // with the new ones; else to the table, the recent records moved into it
  // first, in key order (a large add costs what it did without them). Both
  // use the connection alone, so that a commit's thread may run them;
  // SQLITE_OK or SQLite's result.
  int placeAdds(sqlite3* db, const std::string& schema, size_t adding, bool& toRecent) const;
  int foldRecent(sqlite3* db, const std::string& schema) const;
  // The position and the fields of a key's index (its parts, then what it
  // carries), and their reading into an image whose other fields are blank
  // or 0: a read of these alone is answered from the index.
  std::string selectKeyColumns(const KeyDecl& k) const;
  void readKeyRow(sqlite3_stmt* st, int firstColumn, const KeyDecl& k, char* image) const;

 private:
  friend class Cursor;
  friend class KeyBuild;
  int openTable(OpenMode mode);
  int acquireModeLocks(OpenMode mode);
  void releaseModeLocks();
  int readResult(int rc, const Row& row);
  int readFirst(sqlite3_stmt* st);  // the statement's first row into the buffer
  int takeHold(int64_t pos);
  void setKeyed(bool keyed, bool recent);
  int checkUnique(int64_t exceptPos);
  int writeRecord(bool insert, bool checkKeys);
  std::string insertRecordSql(const std::string& table) const;
  std::string updateRecordSql(const std::string& table, bool withMemos) const;
  int updateChanged(bool withMemos, bool& done);
  int setKeysState(bool ok);
  int dropIndexes();
  int createIndexes();
  std::string createTableSql(const std::string& schema, const std::string& table) const;
  // The index of key k over one of the file's tables (the table: table_).
  std::string indexSql(const std::string& schema, int k, const std::string& table = "") const;
  // The indexes of key k over each of the file's tables.
  std::string indexesSql(const std::string& schema, int k) const;
  // The drop of key k's index over each of the file's tables.
  std::string dropIndexSql(const std::string& schema, int k) const;
  // The recent records' table with its indexes, and the check that keeps a
  // record from being in both tables.
  std::string createRecentSql(const std::string& schema) const;
  int addRecentTable();
  void bindFields(sqlite3_stmt* st, int firstParam) const;
  void bindImage(sqlite3_stmt* st, int firstParam, const char* image) const;
  // The SQL text of one statement of this file for a schema, built once.
  template <class Make>
  const std::string& sql(const std::string& schema, int id, Make make) {
    if (schema != sqlSchema_) {
      sqlTexts_.clear();
      sqlSchema_ = schema;
    }
    auto it = sqlTexts_.find(id);
    if (it == sqlTexts_.end()) it = sqlTexts_.emplace(id, make()).first;
    return it->second;
  }

  FileDecl decl_;
  char* buffer_;
  std::vector<Key> keys_;
  std::vector<std::string> memos_;
  std::string name_, dir_, table_;
  db::Store* store_ = nullptr;
  OpenMode mode_ = OpenMode::Shared;
  bool memosUnread_ = false;
  bool refusedInUse_ = false;
  bool keyed_ = false;        // the open or created table is kept in its key's order
  bool recent_ = false;       // ... and keeps its recent records apart
  bool keysPending_ = false;  // indexes dropped for a bulk append
  bool appendStarted_ = false;
  int64_t current_ = 0;
  int64_t held_ = 0;
  int holdWaitMs_ = -1;  // >= 0: the next read takes a hold
  bool locked_ = false;
  bool streaming_ = false;
  int64_t modeLocks_[2] = {-1, -1};
  std::unique_ptr<Cursor> seq_;
  Row scratch_;  // the row a sequential read lands in, its buffers used again
  std::string sqlSchema_;
  std::unordered_map<int, std::string> sqlTexts_;
  std::string updateTable_;  // the schema and table of updateTexts_
  std::unordered_map<std::string, std::string> updateTexts_;  // by the changed columns
};

// Reads rows in key or file order without touching the file's record buffer;
// the page-loading lists each keep their own. Between calls a cursor keeps
// only the key values and position of its last row, so it holds no lock and
// goes on correctly after rows were added, deleted or changed.
class Cursor {
 public:
  Cursor(RecordFile& file, const Key* key);  // nullptr: file order
  void setWithMemos(bool on) { withMemos_ = on; }
  // Reads only the fields of the cursor's key (its parts and the fields it
  // carries), from the key's index alone: the rows' other fields are blank
  // (text) or 0 and their memos empty. A cursor in file order reads whole
  // rows.
  void setKeyFieldsOnly(bool on) { keyFieldsOnly_ = on; }
  void toStart();  // next() reads the first row
  void toEnd();    // previous() reads the last row
  // next() reads the first row >= the key values in `image`, previous() the last <= them.
  void seek(const char* image);
  // next() reads the first row after this one, previous() the first row before it.
  void seekAfter(const char* image, int64_t pos);
  // next() and previous() both read this row first.
  void seekAt(const char* image, int64_t pos);
  // Reads only rows whose first `parts` key parts equal those of the image of
  // the last seek (0: every row). Kept until changed.
  void setEqualParts(int parts) { equalParts_ = parts; }
  // 0 with the row, ErrRecordNotAvailable at the end, or an error.
  int next(Row& row);
  int previous(Row& row);
  const Key* key() const { return key_; }

 private:
  enum class Anchor { Start, Before, After, At };  // Start: before the first and after the last row
  int fetch(bool forward, Row& row);
  int fill(bool forward);
  int query(bool forward, int level, bool inclusive, bool orEqual, int limit);

  RecordFile& file_;
  const Key* key_;
  bool withMemos_ = true;
  bool keyFieldsOnly_ = false;
  Anchor anchor_ = Anchor::Start;
  std::string values_;  // key values (a record image) of the anchor
  int64_t pos_ = 0;
  // Rows read ahead in the direction of the last read.
  std::vector<Row> ahead_;  // aheadCount_ of them hold rows; the rest are buffers kept
  size_t aheadCount_ = 0;
  size_t aheadNext_ = 0;
  bool aheadForward_ = true;
  unsigned long long generation_ = 0;
  int batch_ = 8;
  int equalParts_ = 0;
};

// How long a write outside a transaction waits for another user's
// transaction before it fails (milliseconds; 5000 unless set). Applies to
// stores opened from then on and to those open now.
void setWriteWait(int ms);
int writeWait();

// How many recent records a bulk add lets a file keep apart before it moves
// them into the file's table (FileDecl::recentTable): 250,000 unless set.
void setRecentLimit(int64_t records);
int64_t recentLimit();

// The directory whose store holds only files that are made again when
// needed, and their physical names ("IDX032.TPS"; empty dir: none). While
// every table of its store is one of those files, the store commits without
// syncs (its rollback journal stays: a crash of the process still rolls
// back), and the first open in this process, when no other process has it
// open, makes it anew, empty; one that cannot be read is moved aside as
// "vellamor.db.damaged" (with its journal) and made anew. A store that holds
// any other table, there or anywhere else, keeps its syncs and its errors.
// Applies to stores opened from then on.
void setDisposableDir(const std::string& dir, const std::vector<std::string>& fileNames);

// Ends every transaction of this process (rolled back), writes out buffered
// writing and closes the stores; the program's halt calls it before exiting.
void shutdownRecords();

// Record files by physical name, without a declaration.
bool tableExists(const std::string& physicalName);
// Records in the named file, also when its layout differs; -1 when it does not exist.
int64_t tableRecords(const std::string& physicalName);
// 1 when it holds a record, 0 when empty, -1 when it cannot be read.
int tableHasRecords(const std::string& physicalName);
// Deletes the named file; removes the store when it was its last file. 0 or the error.
int removeTable(const std::string& physicalName);
// Removes the store of the named files as a whole when they are every file
// of it, none is open in this process and no other process has the store
// open: true then. Dropping a table reads every page of it, which took a
// third of a second for an import's temporary files of 100,000 messages;
// the result is the same as removing each with removeTable. False, with
// nothing changed, in every other case.
bool removeWholeStore(const std::vector<std::string>& physicalNames);
// The tables of a directory's store ("IDX003", ...).
std::vector<std::string> tablesIn(const std::string& dir);

}  // namespace rt

// Work of a long job that SQLite does in one long statement, on a thread of
// its own, so that the job's window keeps its timer and its screen:
// building the missing keys of record files (SQLite sorts millions of rows)
// and removing record files of millions of records (a drop reads every page
// of the table). Each runs on a connection of its own, in one transaction;
// the job's tick polls done() and calls finish() on the GUI thread.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace rt {

class RecordFile;

namespace db {
struct Store;
}

// Tests: called on the work's thread before it opens its connection (a
// StoreWork's, a RecordCount's), so that a test can hold a build or a count
// while the job's ticks pass (nullptr: none).
void setStoreWorkStartHook(void (*hook)());
// On such a thread: calls the hook, if one is set.
void callStoreWorkStartHook();

// Statements run in one transaction on a connection of their own.
class StoreWork {
 public:
  StoreWork() = default;
  ~StoreWork();  // waits for the thread
  StoreWork(const StoreWork&) = delete;
  StoreWork& operator=(const StoreWork&) = delete;

  bool done() const { return done_.load(); }

 protected:
  // Starts the thread; the GUI thread's settings are taken here.
  void start(const db::Store* store, std::vector<std::string> statements, int cacheKb);
  // Waits for the end; the SQLite result and its message.
  int wait();
  const std::string& message() const { return message_; }

 private:
  void run();

  std::string storeFile_;
  std::vector<std::string> statements_;
  bool disposable_ = false;
  int cacheKb_ = 16384;
  int busyMs_ = 5000;
  std::thread thread_;
  std::atomic<bool> done_{true};
  int sqliteResult_ = 0;
  std::string message_;
};

// The files (of one directory) must stay open and unwritten by this process
// until the build has finished.
class KeyBuild : public StoreWork {
 public:
  explicit KeyBuild(std::vector<RecordFile*> files);

  // Waits for the end: 0, or the error (also left as the last error). The
  // files know their keys are complete again.
  int finish();

 private:
  std::vector<RecordFile*> files_;
  bool finished_ = false;
};

// Removes record files by physical name (of one directory), as removeTable
// does, on a thread of its own. A file that does not exist is left alone; a
// file open anywhere is refused (finish() gives ErrFileAlreadyOpen and the
// others are removed); a store that cannot be read gives its error. Other
// users cannot open the files until the end; an open or create of one of
// them in this process waits for the end instead (then finds it removed).
class TableDrop : public StoreWork {
 public:
  explicit TableDrop(const std::vector<std::string>& names);
  ~TableDrop();

  // Waits for the end: 0, or the error (also left as the last error).
  int finish();

  // Called by opens and creates of this process: waits for a removal of
  // this table of the store, if one runs.
  static void awaitRemoval(const db::Store* store, const std::string& table);

 private:
  void settle();  // waits for the thread and gives the files free
  void release();

  db::Store* store_ = nullptr;
  std::vector<std::string> tables_;  // the tables being removed
  int lockFd_ = -1;  // a lock file description of its own, holding the files
  int refused_ = 0;
  bool settled_ = false;
  bool finished_ = false;
};

}  // namespace rt

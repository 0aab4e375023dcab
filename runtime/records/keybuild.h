// Building the missing keys of record files on a thread of its own, so that
// the window of a long job keeps its timer and its screen while SQLite sorts
// millions of rows. The build runs on a connection of its own, in one
// transaction; the files (of one directory) must stay open and unwritten by
// this process until it has finished.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace rt {

class RecordFile;

class KeyBuild {
 public:
  explicit KeyBuild(std::vector<RecordFile*> files);
  ~KeyBuild();  // waits for the build
  KeyBuild(const KeyBuild&) = delete;
  KeyBuild& operator=(const KeyBuild&) = delete;

  bool done() const { return done_.load(); }
  // Waits for the end: 0, or the error (also left as the last error). The
  // files know their keys are complete again.
  int finish();

 private:
  void run();

  std::vector<RecordFile*> files_;
  std::string storeFile_;
  std::vector<std::string> statements_;  // the index builds
  std::vector<std::string> tables_;
  std::thread thread_;
  std::atomic<bool> done_{false};
  bool finished_ = false;
  int sqliteResult_ = 0;
  std::string message_;
};

}  // namespace rt

// Job locks: one job at a time over the record files of a directory, among
// every process that uses them (an import, which fills and empties the
// temporary files of its directory from its start to its end).
//
// A job lock is an advisory lock of ours on the lock file beside the
// directory's store, taken through a file description of its own: a second
// holder is refused whether it is another process or this one, and the
// lock vanishes with its process, so a crash leaves none behind.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

class JobLock {
 public:
  JobLock() = default;
  ~JobLock() { release(); }
  JobLock(const JobLock&) = delete;
  JobLock& operator=(const JobLock&) = delete;

  // Takes the lock named `name` of directory `dir` without waiting: false
  // when another holder has it or the directory's lock file cannot be
  // opened (the error is set: ErrFileLocked or the open's error).
  bool take(const std::string& dir, const std::string& name);
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace rt

// Job locks: one job at a time over the record files of a directory, among
// every process that uses them (an import or a database merge, which fill
// and empty the temporary files of its directory from its start to its
// end; a purge or a count of a database).
//
// A job lock is an advisory lock of ours on the lock file beside the
// directory's store, taken through a file description of its own: a second
// holder is refused whether it is another process or this one, and the
// lock vanishes with its process, so a crash leaves none behind. Jobs of
// several kinds may share one lock; each takes it under the word of its
// kind, so that a job refused can tell which kind of job holds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rt {

class JobLock {
 public:
  JobLock() = default;
  ~JobLock() { release(); }
  JobLock(const JobLock&) = delete;
  JobLock& operator=(const JobLock&) = delete;

  // Takes the lock named `name` of directory `dir` for a job of the kind
  // `holder` without waiting: false when another holder has it or the
  // directory's lock file cannot be opened (the error is set:
  // ErrFileLocked or the open's error).
  bool take(const std::string& dir, const std::string& name, const std::string& holder = "");
  void release();
  bool held() const { return fd_ >= 0; }

  // The kind of job, among `holders`, that holds the lock `name` of `dir`
  // now; "" when none of them does (the lock is free, or its holder gave
  // another kind or none).
  static std::string holderOf(const std::string& dir, const std::string& name,
                              const std::vector<std::string>& holders);

 private:
  int fd_ = -1;
};

}  // namespace rt

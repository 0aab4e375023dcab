#include "runtime/records/joblock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/records/error.h"
#include "runtime/records/store.h"

namespace rt {

bool JobLock::take(const std::string& dir, const std::string& name) {
  release();
  int fd = ::open((dir + "/vellamor.lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    setError(errno == ENOENT ? ErrPathNotFound : ErrAccessDenied);
    return false;
  }
  // The byte is that of a table named after the job, which no record file is.
  if (!db::lockByte(fd, db::lockOffset("JOB_" + name, db::SlotFile), true, 0)) {
    ::close(fd);
    setError(ErrFileLocked, "The job " + name + " is running in another program");
    return false;
  }
  fd_ = fd;
  clearError();
  return true;
}

void JobLock::release() {
  if (fd_ >= 0) ::close(fd_);  // closing the description drops its lock
  fd_ = -1;
}

}  // namespace rt

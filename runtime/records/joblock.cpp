#include "runtime/records/joblock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/records/error.h"
#include "runtime/records/store.h"

namespace rt {

namespace {

int openLockFile(const std::string& dir, int flags) {
  return ::open((dir + "/vellamor.lck").c_str(), flags | O_CLOEXEC, 0666);
}

// The byte of the lock, and the byte of its holder's kind: bytes of tables
// named after the job, which no record file is.
int64_t lockByteOf(const std::string& name) { return db::lockOffset("JOB_" + name, db::SlotFile); }
int64_t holderByteOf(const std::string& name, const std::string& holder) {
  return db::lockOffset("JOB_" + name + "_" + holder, db::SlotFile);
}

// Whether another file description holds a lock on the byte (asked
// without taking one).
bool byteHeld(int fd, int64_t offset) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

}  // namespace

bool JobLock::take(const std::string& dir, const std::string& name, const std::string& holder) {
  release();
  int fd = openLockFile(dir, O_RDWR | O_CREAT);
  if (fd < 0) {
    setError(errno == ENOENT ? ErrPathNotFound : ErrAccessDenied);
    return false;
  }
  // The holder's kind first: whoever finds the lock taken finds its kind too.
  if ((!holder.empty() && !db::lockByte(fd, holderByteOf(name, holder), true, 0)) ||
      !db::lockByte(fd, lockByteOf(name), true, 0)) {
    ::close(fd);
    setError(ErrFileLocked, "The job " + name + " is running in another program");
    return false;
  }
  fd_ = fd;
  clearError();
  return true;
}

void JobLock::release() {
  if (fd_ >= 0) ::close(fd_);  // closing the description drops its locks
  fd_ = -1;
}

std::string JobLock::holderOf(const std::string& dir, const std::string& name,
                              const std::vector<std::string>& holders) {
  int fd = openLockFile(dir, O_RDONLY);
  if (fd < 0) return {};
  std::string found;
  for (const std::string& h : holders)
    if (byteHeld(fd, holderByteOf(name, h))) {
      found = h;
      break;
    }
  ::close(fd);
  return found;
}

}  // namespace rt

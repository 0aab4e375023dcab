/*
 * Reads and writes blocks of a file straight through POSIX descriptors and turns failed system
 * calls into the runtime's last error. A successful open() stores a descriptor in fd_, and size(),
 * read(), write() and append() work on it until close() gives it back; a negative fd_ means that
 * no file is open. Reads and writes name their offset, so no file position is kept between calls.
 * Failures that carry an errno go through setFileError(), which picks the code and text.
 */
#include "runtime/records/rawfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/records/error.h"

namespace rt {
namespace {

// "data/a.dat" gives "data", "/a.dat" gives "/", and a bare "a.dat" gives ".", the current
// directory.
std::string parentDir(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A zero byte inside the name would cut it short in c_str(), and the system would then act on a
// different file.
bool usableName(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

}  // namespace

int setFileError(int err, const std::string& path, const char* what) {
  int code;
  std::string text;
  switch (err) {
    case ENOENT: code = isDirectory(parentDir(path)) ? ErrFileNotFound : ErrPathNotFound; break;
    case ENOTDIR: code = ErrPathNotFound; break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: code = ErrAccessDenied; break;
    case ENAMETOOLONG:
    case EINVAL: code = ErrInvalidFileName; break;
    case ENOMEM: code = ErrOutOfMemory; break;
    case ENOSPC:
    case EDQUOT:
      code = ErrIo;
      text = std::string(what) + ": disk full";
      break;
    default:
      code = ErrIo;
      text = std::string(what) + ": " + std::strerror(err);
      break;
  }
  setError(code, std::move(text));
  return code;
}

int openFileDescriptor(const std::string& path, bool writable, int extraFlags) {
  if (!usableName(path)) {
    setError(ErrInvalidFileName);
    return -1;
  }
  int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | extraFlags);
  if (fd < 0) {
    setFileError(errno, path, "Cannot open the file");
    return -1;
  }
  struct stat st;
  // A directory can be opened read-only without an error, hence the explicit test. The error is
  // kept in err because close() below may change errno.
  int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (err) {
    ::close(fd);
    setFileError(err, path, "Cannot open the file");
    return -1;
  }
  return fd;
}

// Closes without touching the last error: a file object may be destroyed
// after the error state itself, at the end of the program.
RawFile::~RawFile() {
  if (fd_ >= 0) ::close(fd_);
}

int RawFile::open(const std::string& path, Mode mode) {
  if (fd_ >= 0) {
    setError(ErrFileAlreadyOpen);
    return ErrFileAlreadyOpen;
  }
  int fd = openFileDescriptor(path, mode == ReadWrite);
  if (fd < 0) return errorCode();
  // The members change only after the open has succeeded, so a failed one leaves the object closed
  // with its earlier path_.
  fd_ = fd;
  writable_ = mode == ReadWrite;
  path_ = path;
  clearError();
  return NoError;
}

int RawFile::create(const std::string& path) {
  if (!usableName(path)) {
    setError(ErrInvalidFileName);
    return ErrInvalidFileName;
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return setFileError(errno, path, "Cannot create the file");
  // Some file systems report a failure only on close, so its result counts too.
  if (::close(fd) != 0) return setFileError(errno, path, "Cannot create the file");
  clearError();
  return NoError;
}

int RawFile::close() {
  if (fd_ < 0) {
    clearError();
    return NoError;
  }
  int rc = ::close(fd_);
  int err = errno;
  // The descriptor is given up even when close() fails: Linux has released it by then, and a
  // second close could hit one opened since.
  fd_ = -1;
  writable_ = false;
  if (rc != 0) return setFileError(err, path_, "Cannot close the file");
  clearError();
  return NoError;
}

int64_t RawFile::size() { return fileSize(fd_, path_); }

int64_t fileSize(int fd, const std::string& path) {
  if (fd < 0) {
    setError(ErrFileNotOpen);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    setFileError(errno, path, "Cannot read the file size");
    return -1;
  }
  clearError();
  return st.st_size;
}

int RawFile::read(int64_t offset, char* buf, int len) {
  if (fd_ < 0) {
    setError(ErrFileNotOpen);
    return 0;
  }
  if (len < 0 || len > kBlockSize) {
    setError(ErrIo, "Block length out of range");
    return 0;
  }
  if (offset < 0) {
    setError(ErrRecordNotAvailable);
    return 0;
  }
  // pread() may return less than asked, so the loop goes on until len bytes or the end of the
  // file. With 10500 bytes in the file, a full block at 10000 returns 500, and one at 10500
  // returns 0 with the error set.
  int done = 0;
  while (done < len) {
    ssize_t n = ::pread(fd_, buf + done, static_cast<std::size_t>(len - done), offset + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      setFileError(errno, path_, "Cannot read the file");
      return 0;
    }
    if (n == 0) break;
    done += static_cast<int>(n);
  }
  if (done == 0 && len > 0) {
    setError(ErrRecordNotAvailable);
    return 0;
  }
  clearError();
  return done;
}

int RawFile::checkWrite(int len) {
  if (fd_ < 0) {
    setError(ErrFileNotOpen);
    return ErrFileNotOpen;
  }
  if (!writable_) {
    setError(ErrAccessDenied);
    return ErrAccessDenied;
  }
  if (len < 0 || len > kBlockSize) {
    setError(ErrIo, "Block length out of range");
    return ErrIo;
  }
  return NoError;
}

int RawFile::write(int64_t offset, const char* data, int len) {
  if (int rc = checkWrite(len)) return rc;
  if (offset < 0) {
    setError(ErrIo, "Block offset out of range");
    return ErrIo;
  }
  int done = 0;
  while (done < len) {
    ssize_t n = ::pwrite(fd_, data + done, static_cast<std::size_t>(len - done), offset + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return setFileError(errno, path_, "Cannot write the file");
    }
    // Writing nothing without an error would keep the loop going for ever, so it is reported as a
    // full disk.
    if (n == 0) return setFileError(ENOSPC, path_, "Cannot write the file");
    done += static_cast<int>(n);
  }
  clearError();
  return NoError;
}

int RawFile::append(const char* data, int len) {
  // Checked before size() so that a read-only file is refused without measuring it.
  if (int rc = checkWrite(len)) return rc;
  int64_t end = size();
  if (end < 0) return errorCode();
  return write(end, data, len);
}

}  // namespace rt

/*
 * Reads and appends text lines through two separate buffers over one descriptor. next() searches
 * buf_ for a line feed, calls fill() for another block when it cannot decide yet, and hands the
 * line out through deliver(), which moves begin_ on. add() collects lines in pending_, which
 * writePending() puts out; flush() wraps that call and sets the error state. Reads keep their own
 * offset and writes append, so neither moves the other, and next() flushes first so that added
 * lines can be read back.
 */
#include "runtime/records/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/records/error.h"
#include "runtime/records/rawfile.h"

namespace rt {
namespace {

// A full piece and a CR LF after it: a window this long always decides
// whether its first line ends within kMaxLine bytes.
constexpr std::size_t kWindow = TextFile::kMaxLine + 2;

}  // namespace

// A block size of 0 would make pread() return 0, which next() takes for the end of the file.
TextFile::TextFile(std::size_t blockSize) : blockSize_(std::max<std::size_t>(blockSize, 1)) {}

// Writes out what is buffered and closes without touching the last error: a
// file object may be destroyed after the error state itself, at the end of
// the program.
TextFile::~TextFile() {
  if (fd_ < 0) return;
  writePending();
  ::close(fd_);
}

int TextFile::open(const std::string& path, Mode mode) {
  if (fd_ >= 0) {
    setError(ErrFileAlreadyOpen);
    return ErrFileAlreadyOpen;
  }
  bool writable = mode == ReadWrite;
  int fd = openFileDescriptor(path, writable, writable ? O_APPEND : 0);
  if (fd < 0) return errorCode();
  fd_ = fd;
  writable_ = writable;
  path_ = path;
  begin_ = end_ = scanned_ = 0;
  readOffset_ = 0;
  pending_.clear();
  clearError();
  return NoError;
}

int TextFile::create(const std::string& path) { return RawFile::create(path); }

int TextFile::close() {
  if (fd_ < 0) {
    clearError();
    return NoError;
  }
  // A failed flush does not stop the close: the unwritten lines are dropped, the descriptor is
  // closed and the first error is returned.
  int rc = flush();
  pending_.clear();
  if (::close(fd_) != 0 && rc == NoError) rc = setFileError(errno, path_, "Cannot close the file");
  fd_ = -1;
  writable_ = false;
  begin_ = end_ = scanned_ = 0;
  readOffset_ = 0;
  std::vector<char>().swap(buf_);
  if (rc == NoError) clearError();
  return rc;
}

long TextFile::fill() {
  // Moves the undelivered bytes to the front once another block no longer fits behind them.
  // scanned_ counts from begin_, so it stays valid.
  if (begin_ > 0 && end_ + blockSize_ > buf_.size()) {
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ + blockSize_ > buf_.size()) buf_.resize(end_ + blockSize_);
  for (;;) {
    ssize_t n = ::pread(fd_, buf_.data() + end_, blockSize_, readOffset_);
    if (n < 0) {
      if (errno == EINTR) continue;
      setFileError(errno, path_, "Cannot read the file");
      return -1;
    }
    end_ += static_cast<std::size_t>(n);
    readOffset_ += n;
    return static_cast<long>(n);
  }
}

void TextFile::deliver(std::string& line, std::size_t length, std::size_t consumed) {
  line.assign(buf_.data() + begin_, length);
  begin_ += consumed;
  scanned_ = 0;
  if (begin_ == end_) begin_ = end_ = 0;
  clearError();
}

bool TextFile::next(std::string& line) {
  if (fd_ < 0) {
    setError(ErrFileNotOpen);
    return false;
  }
  if (!pending_.empty() && flush() != NoError) return false;
  for (;;) {
    std::size_t avail = end_ - begin_;
    std::size_t window = std::min(avail, kWindow);
    const char* p = buf_.data() + begin_;
    if (scanned_ < window) {
      if (const void* lf = std::memchr(p + scanned_, '\n', window - scanned_)) {
        std::size_t n = static_cast<std::size_t>(static_cast<const char*>(lf) - p);
        // A line of 64000 bytes with CR LF has its LF at n = 64001; without the CR its length is
        // 64000 and it goes out whole. If that byte is not a CR, the length is 64001: 64000 bytes
        // go out and the last one waits for the next call.
        std::size_t length = n > 0 && p[n - 1] == '\r' ? n - 1 : n;
        if (length <= kMaxLine)
          deliver(line, length, n + 1);
        else
          deliver(line, kMaxLine, kMaxLine);
        return true;
      }
      scanned_ = window;
    }
    if (avail >= kWindow) {
      deliver(line, kMaxLine, kMaxLine);
      return true;
    }
    long got = fill();
    if (got < 0) return false;
    if (got == 0) {
      if (avail == 0) {
        setError(ErrRecordNotAvailable);
        return false;
      }
      // Up to kWindow - 1 = 64001 bytes can be left here, so an unterminated last line may still
      // take two calls.
      std::size_t length = std::min(avail, kMaxLine);
      deliver(line, length, length);
      return true;
    }
  }
}

int TextFile::rewind() {
  if (fd_ < 0) {
    setError(ErrFileNotOpen);
    return ErrFileNotOpen;
  }
  // Lines in pending_ are kept; the following next() writes them out before it reads.
  begin_ = end_ = scanned_ = 0;
  readOffset_ = 0;
  clearError();
  return NoError;
}

int TextFile::add(std::string_view line) {
  if (fd_ < 0) {
    setError(ErrFileNotOpen);
    return ErrFileNotOpen;
  }
  if (!writable_) {
    setError(ErrAccessDenied);
    return ErrAccessDenied;
  }
  pending_.append(line);
  pending_.append("\r\n");
  // Until the buffer reaches blockSize_ nothing is written, so a write error may only show in a
  // later call.
  if (pending_.size() >= blockSize_) return flush();
  clearError();
  return NoError;
}

int TextFile::writePending() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n < 0 ? errno : ENOSPC;
      // Drops the part already written, so that a later flush() does not write it twice: 60 of 100
      // bytes written leaves 40.
      pending_.erase(0, done);
      return err;
    }
    done += static_cast<std::size_t>(n);
  }
  pending_.clear();
  return 0;
}

int TextFile::flush() {
  if (fd_ < 0) {
    setError(ErrFileNotOpen);
    return ErrFileNotOpen;
  }
  if (int err = writePending()) return setFileError(err, path_, "Cannot write the file");
  clearError();
  return NoError;
}

int64_t TextFile::size() {
  int64_t n = fileSize(fd_, path_);
  return n < 0 ? n : n + static_cast<int64_t>(pending_.size());
}

}  // namespace rt

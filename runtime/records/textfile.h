// Text-line files: one line a record.
//
// The driver of capture-text sources, export files and logs. Reading goes
// through a buffer filled in large blocks, so a capture file of hundreds of
// megabytes costs one system call per block, not one per line. Lines added
// are gathered in the same way and written out when the buffer is full, on
// flush() and on close().
//
// A line ends at LF or CR LF; the terminator is not part of the line. A lone
// CR is an ordinary character. A last line without a terminator is still a
// line. A line longer than kMaxLine is delivered in pieces of kMaxLine bytes,
// the last piece holding the rest. Text is bytes (Windows-1252), untouched.
//
// Every operation sets rt::errorCode(): 0 after success. Operations that
// return an int return that same code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class TextFile {
 public:
  enum Mode { ReadOnly, ReadWrite };
  static constexpr std::size_t kMaxLine = 64000;
  static constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 20;

  // blockSize is the size of each read from the file (tests use small ones).
  explicit TextFile(std::size_t blockSize = kDefaultBlockSize);
  ~TextFile();  // writes out, closes; leaves the last error alone
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opens an existing file, positioned at its start. Errors: 2 missing file,
  // 3 missing directory, 5 no access (or the name is a directory), 45 empty
  // or unusable name, 52 this object already has a file open.
  int open(const std::string& path, Mode mode = ReadOnly);
  // Makes an empty file, replacing one that exists; the file is left closed.
  static int create(const std::string& path);
  // Writes out the lines still buffered and closes. Closing a file that is
  // not open does nothing and succeeds.
  int close();

  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // The next line, without its terminator. false at the end of the file
  // (error 33) or on a failure.
  bool next(std::string& line);
  // Back to the start of the file.
  int rewind();
  // The byte offset of the next line to be read (for progress displays).
  int64_t position() const { return readOffset_ - static_cast<int64_t>(end_ - begin_); }

  // Appends the line and CR LF at the end of the file. The line is written as
  // given: a caller holding a blank-padded field passes its clipped() view.
  // Needs ReadWrite (else error 5).
  int add(std::string_view line);
  // Writes out the lines still buffered.
  int flush();

  // The file's size in bytes, lines still buffered included; -1 (with the
  // error set) when it is not open.
  int64_t size();

 private:
  long fill();
  int writePending();  // 0 or the errno of the failed write
  void deliver(std::string& line, std::size_t length, std::size_t consumed);

  std::size_t blockSize_;
  int fd_ = -1;
  bool writable_ = false;
  std::string path_;

  // Read buffer: bytes [begin_, end_) are read from the file and not yet
  // delivered; scanned_ of them (from begin_) are known to hold no LF.
  std::vector<char> buf_;
  std::size_t begin_ = 0, end_ = 0, scanned_ = 0;
  int64_t readOffset_ = 0;  // file offset of buf_[end_]

  std::string pending_;  // added lines not yet written
};

}  // namespace rt

// Raw-block files: any file read or written as blocks of bytes at offsets.
//
// The block driver of source files (filing cabinets, mailboxes, news files)
// and of a few export files. A block is up to kBlockSize bytes; offsets are
// byte positions from the start of the file. Nothing is buffered: every read
// and write goes straight to the file.
//
// Every operation sets rt::errorCode(): 0 after success. Operations that
// return an int return that same code (0 or an error), except read(), which
// returns the number of bytes read.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

class RawFile {
 public:
  enum Mode { ReadOnly, ReadWrite };
  static constexpr int kBlockSize = 10000;

  RawFile() = default;
  ~RawFile();  // closes; leaves the last error alone
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  // Opens an existing file. Errors: 2 missing file, 3 missing directory,
  // 5 no access (or the name is a directory), 45 empty or unusable name,
  // 52 this object already has a file open.
  int open(const std::string& path, Mode mode = ReadOnly);
  // Makes an empty file, replacing one that exists; the file is left closed.
  static int create(const std::string& path);
  // Closing a file that is not open does nothing and succeeds.
  int close();

  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // The file's size in bytes; -1 (with the error set) when it is not open.
  int64_t size();

  // Reads up to len bytes (at most kBlockSize) at offset into buf and returns
  // how many were read: fewer at the end of the file, 0 with error 33 at or
  // past the end, 0 with the error set on any other failure.
  int read(int64_t offset, char* buf, int len = kBlockSize);
  // Writes len bytes (at most kBlockSize) at offset; writing past the end
  // extends the file.
  int write(int64_t offset, const char* data, int len);
  // Writes len bytes (at most kBlockSize) at the end of the file.
  int append(const char* data, int len);

 private:
  int checkWrite(int len);

  int fd_ = -1;
  bool writable_ = false;
  std::string path_;
};

// Shared by the file drivers of this folder: the error code and text of a
// failed system call on a file, set as the last error and returned.
// ENOENT becomes 2 or 3 depending on whether the file's directory exists,
// EACCES and the like 5, an unusable name 45, anything else 91 with a text
// made of `what` and the system's description.
int setFileError(int err, const std::string& path, const char* what);

// Opens a file for the drivers: sets the error (45 for an empty name, 5 for a
// directory) and returns -1 on failure, else the descriptor.
int openFileDescriptor(const std::string& path, bool writable, int extraFlags = 0);

// The size of an open file (not open: error 37); -1 with the error set on failure.
int64_t fileSize(int fd, const std::string& path);

}  // namespace rt

/*
 * Checks rt::RawFile against the bytes on disk: files are written or read back through standard
 * streams, and contents, sizes and error codes are compared with what the class gives. Each test
 * works in a directory of its own under VELLAMOR_HOME. A read returns a byte count and leaves its
 * outcome in rt::errorCode(), while open, write, append and create return the code itself. That
 * error state lives outside the file objects, so a code has to be looked at before the next call
 * can change it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/records/rawfile.h"

namespace {

namespace fs = std::filesystem;
using rt::RawFile;

// The counter runs on over all names, so two calls in one process never share a directory.
// VELLAMOR_HOME must be set, as a path cannot be built from a null pointer.
std::string freshDir(const std::string& name) {
  static int n = 0;
  fs::path p = fs::path(std::getenv("VELLAMOR_HOME")) / ("rawfile-" + name + std::to_string(++n));
  fs::create_directories(p);
  return p.string();
}

// The stream is a temporary, so the bytes are flushed and the file closed before this returns.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Goes round RawFile, so that a fault there cannot hide itself. A missing file gives an empty
// string, just as an empty one does.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every byte value, over and over.
std::string allBytes(std::size_t n) {
  std::string s(n, '\0');
  // 7 is odd, so 256 bytes in a row hold each value once; i / 256 shifts every further run by one
  // (byte 0 is 0, byte 256 is 1), so a read that is off by 256 shows.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return s;
}

// The error code of fn as seen by an unprivileged user (root passes every
// permission check, so a child process drops to "nobody" first).
int codeWithoutPrivileges(const std::function<int()>& fn) {
  if (geteuid() != 0) return fn();
  pid_t pid = fork();
  if (pid == 0) {
    // The group goes first: after setuid the process may no longer change it. 200 tells that the
    // drop failed.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(200);
    // _exit keeps the child from running the parent's exit handlers. Only the low 8 bits of the
    // code reach the parent.
    _exit(fn());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RawFileRead, ReadsTheWholeFileInBlocksOfAnyLength) {
  const std::string content = allBytes(25003);
  std::string path = freshDir("blocks") + "/b.bin";
  writeBytes(path, content);
  RawFile f;
  ASSERT_EQ(f.open(path), 0) << rt::errorText();
  EXPECT_EQ(f.size(), static_cast<int64_t>(content.size()));
  // At 4096 from 0 the loop gets six full blocks and one of 427 bytes. Starting at 3 keeps the
  // offsets from being multiples of the length.
  for (int len : {1, 7, 4096, 9999, RawFile::kBlockSize}) {
    for (int64_t start : {0, 3}) {
      std::string got;
      std::vector<char> buf(RawFile::kBlockSize);
      int64_t offset = start;
      int n;
      while ((n = f.read(offset, buf.data(), len)) > 0) {
        // A short last block is still a success; only the read after it, which gives nothing,
        // reports the end.
        EXPECT_EQ(rt::errorCode(), 0);
        got.append(buf.data(), static_cast<std::size_t>(n));
        offset += n;
      }
      EXPECT_EQ(rt::errorCode(), rt::ErrRecordNotAvailable) << "length " << len;
      EXPECT_TRUE(got == content.substr(static_cast<std::size_t>(start))) << "length " << len << " from " << start;
    }
  }
}

TEST(RawFileRead, ReportsShortBlocksAndTheEnd) {
  const std::string content = allBytes(12345);
  std::string path = freshDir("end") + "/e.bin";
  writeBytes(path, content);
  RawFile f;
  ASSERT_EQ(f.open(path), 0);
  struct Case {
    int64_t offset;
    int len;
    int read;
    int code;
  } cases[] = {
      {0, 10000, 10000, 0},
      {10000, 10000, 2345, 0},
      {12344, 10000, 1, 0},
      {12345, 10000, 0, rt::ErrRecordNotAvailable},
      {99999, 10, 0, rt::ErrRecordNotAvailable},
      {-1, 10, 0, rt::ErrRecordNotAvailable},
      {0, 0, 0, 0},
      {0, 10001, 0, rt::ErrIo},
      {0, -1, 0, rt::ErrIo},
  };
  // Longer than any length asked for, so even a wrongly accepted 10001 would stay inside it.
  std::vector<char> buf(20000);
  for (const Case& c : cases) {
    EXPECT_EQ(f.read(c.offset, buf.data(), c.len), c.read) << c.offset << "+" << c.len;
    // A count of 0 has three meanings here, told apart by the code alone: the end, a refused
    // length, or nothing asked for. The zero-length case follows failing ones, so it also shows
    // that a success clears the code.
    EXPECT_EQ(rt::errorCode(), c.code) << c.offset << "+" << c.len;
    if (c.read > 0) {
      EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(c.read)),
                content.substr(static_cast<std::size_t>(c.offset), static_cast<std::size_t>(c.read)));
    }
  }
}

TEST(RawFileWrite, WritesAtOffsetsAndAppendsAtTheEnd) {
  std::string path = freshDir("write") + "/w.bin";
  ASSERT_EQ(RawFile::create(path), 0);
  RawFile f;
  ASSERT_EQ(f.open(path, RawFile::ReadWrite), 0);
  EXPECT_EQ(f.size(), 0);
  const std::string big = allBytes(RawFile::kBlockSize);
  struct Step {
    const char* what;
    std::function<int()> op;
    std::string expected;  // the whole file afterwards
  } steps[] = {
      {"write at 0", [&] { return f.write(0, "hello", 5); }, "hello"},
      {"overwrite inside", [&] { return f.write(3, "LO!", 3); }, "helLO!"},
      {"append", [&] { return f.append("++", 2); }, "helLO!++"},
      {"write past the end", [&] { return f.write(10, "x", 1); }, std::string("helLO!++\0\0x", 11)},
      {"append a whole block", [&] { return f.append(big.data(), RawFile::kBlockSize); },
       std::string("helLO!++\0\0x", 11) + big},
  };
  // The steps build on each other and must keep their order. Writing at 10 into 8 bytes leaves
  // bytes 8 and 9 as zeros, hence the explicit length 11 of the expected string.
  for (const Step& s : steps) {
    ASSERT_EQ(s.op(), 0) << s.what << ": " << rt::errorText();
    EXPECT_EQ(f.size(), static_cast<int64_t>(s.expected.size())) << s.what;
    EXPECT_TRUE(readBytes(path) == s.expected) << s.what;
  }
  EXPECT_EQ(f.write(0, big.data(), RawFile::kBlockSize + 1), rt::ErrIo);
  // A negative offset is an error for a write, whereas a read treats it as the end.
  EXPECT_EQ(f.write(-1, "x", 1), rt::ErrIo);
  char buf[16];
  ASSERT_EQ(f.read(3, buf, 5), 5);
  EXPECT_EQ(std::string(buf, 5), "LO!++");
}

TEST(RawFileWrite, ReadOnlyRefusesWritesAndCreateEmptiesTheFile) {
  std::string path = freshDir("ro") + "/r.bin";
  writeBytes(path, "keep");
  RawFile f;
  ASSERT_EQ(f.open(path), 0);
  EXPECT_EQ(f.write(0, "x", 1), rt::ErrAccessDenied);
  EXPECT_EQ(f.append("x", 1), rt::ErrAccessDenied);
  EXPECT_EQ(rt::errorCode(), rt::ErrAccessDenied);
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(readBytes(path), "keep");

  ASSERT_EQ(RawFile::create(path), 0);
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(RawFileOpen, ReportsTheConditionsCallersTellApart) {
  std::string dir = freshDir("open");
  writeBytes(dir + "/plain.bin", "x");
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {dir + "/missing.bin", rt::ErrFileNotFound},
      {dir + "/nodir/missing.bin", rt::ErrPathNotFound},
      {dir + "/plain.bin/below.bin", rt::ErrPathNotFound},
      {"", rt::ErrInvalidFileName},
      {std::string("bad\0name", 8), rt::ErrInvalidFileName},
      {dir, rt::ErrAccessDenied},
  };
  for (const Case& c : cases) {
    for (RawFile::Mode mode : {RawFile::ReadOnly, RawFile::ReadWrite}) {
      // A new object each time, so no case depends on the one before it.
      RawFile f;
      EXPECT_EQ(f.open(c.path, mode), c.code) << c.path << " mode " << mode;
      EXPECT_EQ(rt::errorCode(), c.code);
      EXPECT_FALSE(f.isOpen());
    }
  }
  EXPECT_EQ(RawFile::create(dir + "/nodir/new.bin"), rt::ErrPathNotFound);
  EXPECT_EQ(RawFile::create(""), rt::ErrInvalidFileName);

  std::string locked = dir + "/locked.bin";
  writeBytes(locked, "secret");
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  // Others must be able to pass through both directories, or the refusal would come from them and
  // not from the file's own mode.
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  ASSERT_EQ(chmod(std::getenv("VELLAMOR_HOME"), 0711), 0);
  EXPECT_EQ(codeWithoutPrivileges([&] { return RawFile().open(locked); }), rt::ErrAccessDenied);
  EXPECT_EQ(codeWithoutPrivileges([&] { return RawFile().open(locked, RawFile::ReadWrite); }), rt::ErrAccessDenied);
}

// File objects may outlive the error state at the end of the program, so
// destroying one must not set the error.
TEST(RawFileOpen, DestroyingAnOpenFileLeavesTheErrorAlone) {
  std::string path = freshDir("destroy") + "/d.bin";
  writeBytes(path, "abc");
  {
    RawFile f;
    ASSERT_EQ(f.open(path), 0);
    // Set while the file is open, so only the destructor runs before the check; a close that
    // cleared the code would show as well.
    rt::setError(rt::ErrRecordHeld);
  }
  EXPECT_EQ(rt::errorCode(), rt::ErrRecordHeld);
}

TEST(RawFileOpen, OperationsNeedAnOpenFileAndOneOpenAtATime) {
  std::string path = freshDir("state") + "/s.bin";
  writeBytes(path, "abc");
  RawFile f;
  char buf[4];
  EXPECT_EQ(f.read(0, buf, 3), 0);
  EXPECT_EQ(rt::errorCode(), rt::ErrFileNotOpen);
  EXPECT_EQ(f.write(0, "x", 1), rt::ErrFileNotOpen);
  EXPECT_EQ(f.append("x", 1), rt::ErrFileNotOpen);
  EXPECT_EQ(f.size(), -1);
  EXPECT_EQ(rt::errorCode(), rt::ErrFileNotOpen);
  // Closing a file that was never opened counts as success.
  EXPECT_EQ(f.close(), 0);

  ASSERT_EQ(f.open(path), 0);
  EXPECT_EQ(f.open(path), rt::ErrFileAlreadyOpen);
  // The refused second open leaves the first one usable.
  EXPECT_EQ(f.read(0, buf, 3), 3);
}

}  // namespace

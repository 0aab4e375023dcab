/*
 * These tests check TextFile against real files on disk. The read tests put raw bytes down with
 * writeBytes and fetch the lines back through TextFile, repeating most inputs over several block
 * sizes because the lines must not depend on where a block ends. The write tests go the other way
 * and compare the raw bytes from readBytes with what was added. Failures are checked through
 * return codes and the shared rt::errorCode(), so a check on it has to come before the next call
 * that may set it. VELLAMOR_HOME must be set, since paths are built straight from getenv's result.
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
#include "runtime/records/textfile.h"

namespace {

namespace fs = std::filesystem;
using rt::TextFile;
constexpr std::size_t K = TextFile::kMaxLine;

// The counter is shared by all names, so two calls in one process never get the same directory.
// create_directories accepts one that is already there, so files from an earlier run under the
// same home stay in it.
std::string freshDir(const std::string& name) {
  static int n = 0;
  fs::path p = fs::path(std::getenv("VELLAMOR_HOME")) / ("textfile-" + name + std::to_string(++n));
  fs::create_directories(p);
  return p.string();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller opens it. Binary mode keeps CR and LF exactly as given.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Goes round TextFile, so it sees what has reached the file and nothing that still waits in a
// TextFile buffer. For an empty file the insertion sets failbit on s, and str() is still empty.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every line of the file, read through a driver with the given block size;
// the read after the last line must report the end.
std::vector<std::string> readLines(const std::string& path, std::size_t blockSize) {
  TextFile f(blockSize);
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void.
  EXPECT_EQ(f.open(path), 0) << rt::errorText();
  std::vector<std::string> lines;
  std::string line;
  while (f.next(line)) lines.push_back(line);
  EXPECT_EQ(rt::errorCode(), rt::ErrRecordNotAvailable);
  // The end has to be lasting: a second read past it fails with the same code.
  EXPECT_FALSE(f.next(line));
  EXPECT_EQ(rt::errorCode(), rt::ErrRecordNotAvailable);
  return lines;
}

// Text of n bytes that shows where a piece was cut.
std::string pattern(std::size_t n, std::size_t from = 0) {
  // `from` continues the alphabet where an earlier piece stopped: pattern(3, 25) is "zab", and
  // pattern(1, K) is the last byte of pattern(K + 1).
  std::string s(n, ' ');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (from + i) % 26);
  return s;
}

// The error code of fn as seen by an unprivileged user (root passes every
// permission check, so a child process drops to "nobody" first).
int codeWithoutPrivileges(const std::function<int()>& fn) {
  if (geteuid() != 0) return fn();
  pid_t pid = fork();
  if (pid == 0) {
    // The group goes first, because after setuid has given up root the setgid would be refused.
    // Exit code 200 marks a failed drop.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(200);
    // _exit skips the exit handlers and stream flushing that the child inherited from the test
    // program. The result travels as an exit status, so only its low 8 bits arrive.
    _exit(fn());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only LF ends a line, and a single CR right before it is dropped with it. Any other CR is data,
// so "two cr\r\r\n" keeps one. The last case gives its lengths because a NUL inside the literal
// would otherwise end the string early.
TEST(TextFileRead, EndsLinesAtLfAndCrLfWhereverTheBlocksFall) {
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"ab\r\ncd\nef\r\n", {"ab", "cd", "ef"}},
      {"last\nno terminator", {"last", "no terminator"}},
      {"\n\r\n\n", {"", "", ""}},
      {"lone\rcr\r\n", {"lone\rcr"}},
      {"cr at end\r", {"cr at end\r"}},
      {"two cr\r\r\n", {"two cr\r"}},
      {std::string("t\xe9t\x80\0x\r\n", 8), {std::string("t\xe9t\x80\0x", 6)}},
  };
  std::string dir = freshDir("lines");
  int n = 0;
  for (const Case& c : cases) {
    std::string path = dir + "/case" + std::to_string(++n) + ".txt";
    writeBytes(path, c.input);
    // Block 1 parts every CR from its LF, and block 3 cuts "ab\r\ncd" into "ab\r" and "\ncd", so a
    // CR at a block's end must wait for the next byte. The largest block takes in each file whole.
    for (std::size_t block : {1, 2, 3, 4, 5, 7, 64, 1 << 20}) {
      EXPECT_EQ(readLines(path, block), c.lines) << "case " << n << ", block size " << block;
    }
  }
}

// A line over K bytes comes as pieces of K bytes and then the rest. A terminator right after a
// full piece belongs to that piece, so K or 2K bytes plus CR LF give no empty piece at the end. In
// a + "\r\r\n" the first CR is data and becomes a piece of its own.
TEST(TextFileRead, DeliversLongLinesInPiecesOfTheLineLimit) {
  const std::string a = pattern(K), b = pattern(K, K);
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  } cases[] = {
      {pattern(K - 1) + "\r\n", {pattern(K - 1)}},
      {a + "\r\n" + "z\n", {a, "z"}},
      {a + "\n", {a}},
      {a + "\r\r\n", {a, "\r"}},
      {a + "\r", {a, "\r"}},
      {pattern(K + 1) + "\r\n", {a, pattern(1, K)}},
      {pattern(K + 1) + "\n", {a, pattern(1, K)}},
      {pattern(K + 1), {a, pattern(1, K)}},
      {pattern(2 * K) + "\r\n", {a, b}},
      {pattern(2 * K + 5), {a, b, pattern(5, 2 * K)}},
  };
  std::string dir = freshDir("long");
  int n = 0;
  for (const Case& c : cases) {
    std::string path = dir + "/case" + std::to_string(++n) + ".txt";
    writeBytes(path, c.input);
    // Block sizes that put a block boundary before, between and after the CR LF.
    for (std::size_t block : {std::size_t{7}, std::size_t{4096}, K, K + 1, K + 2, TextFile::kDefaultBlockSize}) {
      std::vector<std::string> lines = readLines(path, block);
      // Fatal, because the loop below indexes c.lines with the same i.
      ASSERT_EQ(lines.size(), c.lines.size()) << "case " << n << ", block size " << block;
      for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i] == c.lines[i]) << "case " << n << ", block size " << block << ", piece " << i
                                            << " has " << lines[i].size() << " bytes";
    }
  }
}

// The position counts the bytes of the lines handed out, terminators included: "ab\r\n" gives 4,
// "cd\n" adds 3 for 7, and the unterminated "ef" ends at 9. It must not show how far a large block
// has read ahead.
TEST(TextFileRead, PositionFollowsTheLinesReadAndRewindStartsAgain) {
  std::string path = freshDir("pos") + "/p.txt";
  writeBytes(path, "ab\r\ncd\nef");
  for (std::size_t block : {1, 3, 1 << 20}) {
    TextFile f(block);
    ASSERT_EQ(f.open(path), 0);
    struct Step {
      std::string line;
      int64_t position;
    } steps[] = {{"ab", 4}, {"cd", 7}, {"ef", 9}};
    EXPECT_EQ(f.position(), 0);
    std::string line;
    for (const Step& s : steps) {
      ASSERT_TRUE(f.next(line));
      EXPECT_EQ(line, s.line);
      EXPECT_EQ(f.position(), s.position) << s.line << ", block size " << block;
    }
    EXPECT_FALSE(f.next(line));
    // Called after the end was met, so rewind has to clear that state as well as move back.
    EXPECT_EQ(f.rewind(), 0);
    EXPECT_EQ(f.position(), 0);
    ASSERT_TRUE(f.next(line));
    EXPECT_EQ(line, "ab");
  }
}

TEST(TextFileWrite, AddsEachLineWithCrLfAndWritesOnCloseOrFlush) {
  std::string dir = freshDir("add");
  const std::vector<std::string> lines = {"one", "", "t\xe9 x  ", pattern(K + 10), "last"};
  // add writes the K + 10 line whole with one CR LF, but reading delivers it as K bytes and then
  // 10, so this list has one entry more than `lines`.
  const std::vector<std::string> readBack = {"one", "", "t\xe9 x  ", pattern(K), pattern(10, K), "last"};
  std::string expected;
  for (const std::string& l : lines) expected += l + "\r\n";
  // A small block size makes the buffer write out between lines too.
  for (std::size_t block : {4, 1 << 20}) {
    std::string path = dir + "/out" + std::to_string(block) + ".txt";
    ASSERT_EQ(TextFile::create(path), 0);
    TextFile f(block);
    ASSERT_EQ(f.open(path, TextFile::ReadWrite), 0);
    for (const std::string& l : lines) ASSERT_EQ(f.add(l), 0);
    // Asked before close, so the size must include bytes still in the buffer.
    EXPECT_EQ(f.size(), static_cast<int64_t>(expected.size()));
    ASSERT_EQ(f.close(), 0);
    EXPECT_TRUE(readBytes(path) == expected) << "block size " << block;
    EXPECT_TRUE(readLines(path, block) == readBack) << "block size " << block;
  }

  std::string path = dir + "/flush.txt";
  ASSERT_EQ(TextFile::create(path), 0);
  TextFile f;
  ASSERT_EQ(f.open(path, TextFile::ReadWrite), 0);
  ASSERT_EQ(f.add("kept"), 0);
  ASSERT_EQ(f.flush(), 0);
  // f is still open here, so the bytes can only have arrived through flush.
  EXPECT_EQ(readBytes(path), "kept\r\n");
}

TEST(TextFileWrite, AppendsToWhatTheFileHoldsAndReadsLinesAddedAfterTheEnd) {
  std::string dir = freshDir("append");
  // With the small block size each line is written at once; with the large one it waits in the buffer.
  for (std::size_t block : {std::size_t{2}, TextFile::kDefaultBlockSize}) {
    std::string path = dir + "/a" + std::to_string(block) + ".txt";
    writeBytes(path, "old\n");
    TextFile f(block);
    ASSERT_EQ(f.open(path, TextFile::ReadWrite), 0);
    std::string line;
    ASSERT_TRUE(f.next(line));
    EXPECT_EQ(line, "old");
    // Reaching the end before the add is the point: the reader must not hold on to the end once a
    // line follows it.
    EXPECT_FALSE(f.next(line));
    ASSERT_EQ(f.add("new"), 0);
    ASSERT_TRUE(f.next(line)) << "block size " << block;
    EXPECT_EQ(line, "new");
    ASSERT_EQ(f.close(), 0);
    // The old line keeps its bare LF; only the added line gets CR LF.
    EXPECT_EQ(readBytes(path), "old\nnew\r\n");
  }
}

TEST(TextFileWrite, CreateEmptiesAnExistingFileAndReadOnlyRefusesLines) {
  std::string path = freshDir("create") + "/c.txt";
  writeBytes(path, "something\r\n");
  ASSERT_EQ(TextFile::create(path), 0);
  EXPECT_EQ(fs::file_size(path), 0u);

  writeBytes(path, "keep\r\n");
  TextFile f;
  ASSERT_EQ(f.open(path, TextFile::ReadOnly), 0);
  // The refusal both returns the code and sets it as the current error, and the close after it
  // still succeeds.
  EXPECT_EQ(f.add("no"), rt::ErrAccessDenied);
  EXPECT_EQ(rt::errorCode(), rt::ErrAccessDenied);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(readBytes(path), "keep\r\n");
}

// File objects may outlive the error state at the end of the program, so
// destroying one must not set the error; it still writes what it buffered.
TEST(TextFileWrite, DestroyingTheObjectWritesTheBufferAndLeavesTheErrorAlone) {
  std::string path = freshDir("destroy") + "/d.txt";
  ASSERT_EQ(TextFile::create(path), 0);
  {
    TextFile f;
    ASSERT_EQ(f.open(path, TextFile::ReadWrite), 0);
    ASSERT_EQ(f.add("pending"), 0);
    // Set after the last call on f, so only the destructor runs between this line and the check.
    rt::setError(rt::ErrRecordHeld);
  }
  EXPECT_EQ(rt::errorCode(), rt::ErrRecordHeld);
  EXPECT_EQ(readBytes(path), "pending\r\n");
}

// A missing file in an existing directory differs from a missing directory, and a plain file used
// as a directory counts as the latter. ReadWrite gives the same codes as ReadOnly, so it does not
// create a missing file.
TEST(TextFileOpen, ReportsTheConditionsCallersTellApart) {
  std::string dir = freshDir("open");
  writeBytes(dir + "/plain.txt", "x\n");
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {dir + "/missing.txt", rt::ErrFileNotFound},
      {dir + "/nodir/missing.txt", rt::ErrPathNotFound},
      {dir + "/plain.txt/below.txt", rt::ErrPathNotFound},
      {"", rt::ErrInvalidFileName},
      {dir, rt::ErrAccessDenied},
  };
  for (const Case& c : cases) {
    for (TextFile::Mode mode : {TextFile::ReadOnly, TextFile::ReadWrite}) {
      TextFile f;
      EXPECT_EQ(f.open(c.path, mode), c.code) << c.path << " mode " << mode;
      EXPECT_EQ(rt::errorCode(), c.code);
      EXPECT_FALSE(f.isOpen());
    }
  }
  EXPECT_EQ(TextFile::create(dir + "/nodir/new.txt"), rt::ErrPathNotFound);
  EXPECT_EQ(TextFile::create(""), rt::ErrInvalidFileName);

  std::string locked = dir + "/locked.txt";
  writeBytes(locked, "secret\n");
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  // Other users get search permission on these two directories, so neither of them causes the
  // refusal; the file's own mode 0 does.
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  ASSERT_EQ(chmod(std::getenv("VELLAMOR_HOME"), 0711), 0);
  // As root the lambda runs in the child, whose error state is lost, so only the returned code is
  // compared.
  EXPECT_EQ(codeWithoutPrivileges([&] { return TextFile().open(locked); }), rt::ErrAccessDenied);
  EXPECT_EQ(codeWithoutPrivileges([&] { return TextFile::create(locked); }), rt::ErrAccessDenied);
}

TEST(TextFileOpen, OperationsNeedAnOpenFileAndOneOpenAtATime) {
  std::string path = freshDir("state") + "/s.txt";
  writeBytes(path, "x\n");
  TextFile f;
  std::string line = "unchanged";
  EXPECT_FALSE(f.next(line));
  EXPECT_EQ(rt::errorCode(), rt::ErrFileNotOpen);
  EXPECT_EQ(line, "unchanged");
  EXPECT_EQ(f.add("x"), rt::ErrFileNotOpen);
  EXPECT_EQ(f.flush(), rt::ErrFileNotOpen);
  EXPECT_EQ(f.rewind(), rt::ErrFileNotOpen);
  // size has no code to return, so it gives -1 and leaves the reason in errorCode().
  EXPECT_EQ(f.size(), -1);
  EXPECT_EQ(rt::errorCode(), rt::ErrFileNotOpen);
  EXPECT_EQ(f.close(), 0);

  ASSERT_EQ(f.open(path), 0);
  EXPECT_EQ(f.open(path), rt::ErrFileAlreadyOpen);
  // The refused second open must leave the first one usable and still at the first line.
  ASSERT_TRUE(f.next(line));
  EXPECT_EQ(line, "x");
}

}  // namespace

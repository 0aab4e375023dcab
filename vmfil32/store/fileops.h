// File-system helpers of the library: sizes of files, tests and creation of
// directories, removal and existence of files by name or pattern.
//
// Paths use "/" ("\" in a caller's text is taken as "/"); a drive path is an
// absolute path. Names of files and directories found on disk are matched
// without regard to case. A record file ("dir/IDX003.TPS", "dir/IDX022.DAT")
// is a table of its directory's store: it is tested, sized and removed through
// the record layer, and listed among the entries of its directory under that
// name, while the store's own files are not listed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// DOSFunc operations.
enum DosOp : uint8_t {
  RemoveFile = 3,
  RemoveFiles = 4,
  FileExists = 5,
};

// The sum of the sizes of every entry that matches the path (a name or a
// wildcard pattern) and is not a directory; 0 when nothing matches. A record
// file counts its records times its declared record size.
int64_t GetFSize(const std::string& path);

// Tests whether the directory exists (mode 1), and creates it when it does
// not (mode 3, one level). fileNumber is not used. 1 when it existed; 0 when
// it did not (also after creating it), when the path is not absolute, and
// for any other mode. Unless quiet or unattended, a missing directory beeps
// and shows " Path Not Found" with the extra line; a failed creation ends
// the program.
uint8_t ExistPath(uint8_t mode, uint8_t fileNumber, uint8_t quiet, const std::string& path,
                  const std::string& extra);

// 3 RemoveFile: removes the file name; 1 when removed or there was none.
// 4 RemoveFiles: removes every file of the directory second that matches
//   the pattern name; 1 when all (or none) were removed. Refused (0) for an
//   empty or relative directory and for the data, word-index, program and
//   configuration directories themselves.
// 5 FileExists: 1 when at least one entry matches name.
// Any other op: 0.
uint8_t DOSFunc(uint8_t op, uint8_t unused, const std::string& name, const std::string& second);

namespace vm {

// A caller's path as this system writes it: trailing blanks dropped, "\" as "/".
std::string nativePath(std::string_view path);
// The path with each component that exists on disk spelt as it is found
// there, matched without regard to case; components that do not exist stay
// as given.
std::string resolveCase(const std::string& path);
// A DOS-style wildcard match without regard to case: "*" any run, "?" any one
// character, "*.*" everything, a pattern ending in "." names without an extension.
bool wildcardMatch(std::string_view pattern, std::string_view name);
// "IDX" + three digits + ".TPS" or ".DAT", without regard to case: a name of
// the record layer rather than of a file on disk.
bool isRecordFileName(std::string_view path);

struct DirEntry {
  std::string name;  // as found (a record file: its table name and extension)
  bool directory = false;
  bool recordFile = false;
  int64_t size = 0;
};
// The entries of a directory whose names match the pattern.
std::vector<DirEntry> matchingEntries(const std::string& dir, std::string_view pattern);

}  // namespace vm

// Free space on the drive of a job's data: measured before jobs that
// write many records, with a warning when it is below the job's threshold.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vm::import {

// What the file system reports for a path, in bytes.
struct RawSpace {
  uint64_t available = 0;  // free to this user
  uint64_t capacity = 0;
};
// Where the counts come from: std::filesystem::space unless a test installs
// another source (nullptr puts the system back). nullopt when the path
// cannot be measured.
using FreeSpaceSource = std::function<std::optional<RawSpace>(const std::string& path)>;
void setFreeSpaceSource(FreeSpaceSource source);

struct DiskSpace {
  bool measured = false;
  uint32_t freeBytes = 0;   // 4 GB and more read as the largest 32-bit value
  uint32_t totalBytes = 0;  // the same
};

// The free and total bytes of the file system that holds the path (a
// caller's path: "\" is "/"). Not measured when the path is not absolute
// or the system cannot say.
DiskSpace freeSpace(std::string_view path);

// "4,999,999": the count with thousands separators.
std::string groupedNumber(uint32_t n);

// The import's own checks, with 5,000,000 bytes as the threshold: of the
// temporary directory while converting, and of the data top directory
// while storing. true = go on: the drive cannot be measured or has room,
// or the user pressed OK in the box "Warning" that says which file the
// import may run out of room for. false = stop the import: the user chose
// Abort, or the run is unattended (Mem.DoTask 2, without a box).
enum class ImportSpace { Temporary, Database };
bool importSpaceOk(ImportSpace where);

}  // namespace vm::import

// The room a job that changes records needs on the data drive after each
// commit: the import, the purge and count, and duplicate merging.
inline constexpr uint32_t kJobFreeSpaceMinimum = 5'000'000;

// 0 = go on; any other value = stop, and is the free byte count (1 when
// not a byte is free). Nothing is measured when the path cannot be; a job
// then goes on. When fewer than `minimum` bytes are free: in an unattended
// run (Mem.DoTask 2) the result is the count at once; otherwise a beep and
// the box "Warning" (OK and Abort, Abort the default, also while a run is
// being wound up) lets the user go on (OK) or stop. Callers pass the data
// top directory Mem.FileDir.
uint32_t CheckSpace(uint32_t minimum, const std::string& path);

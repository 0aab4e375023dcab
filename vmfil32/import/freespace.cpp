/*
 * Measures the free space under a path and decides whether a job may go on. freeSpace converts the
 * path, takes raw 64-bit counts from an installed source or the file system, and cuts them to 32
 * bits. importSpaceOk and CheckSpace compare the result with a threshold, go on when nothing could
 * be measured, stop at once in an unattended run, and otherwise leave the choice to the user in a
 * shared warning box. Their results run opposite ways: true from importSpaceOk and 0 from
 * CheckSpace both mean go on.
 */
#include "vmfil32/import/freespace.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "runtime/text/str.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/globals.h"

namespace vm::import {
namespace {

std::optional<RawSpace> systemSpace(const std::string& path) {
  std::error_code ec;
  // The overload with an error code does not throw for a path that cannot be measured; the error
  // becomes nullopt below.
  std::filesystem::space_info info = std::filesystem::space(vm::resolveCase(path), ec);
  if (ec) return std::nullopt;
  return RawSpace{info.available, info.capacity};
}

FreeSpaceSource& source() {
  static FreeSpaceSource s;
  return s;
}

uint32_t clamp32(uint64_t n) {
  return static_cast<uint32_t>(std::min<uint64_t>(n, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

void setFreeSpaceSource(FreeSpaceSource s) { source() = std::move(s); }

DiskSpace freeSpace(std::string_view pathIn) {
  const std::string path = vm::nativePath(pathIn);
  DiskSpace d;
  // The counts stay 0 with measured false, so a caller must test measured before it takes 0 for a
  // full drive.
  if (path.empty() || path[0] != '/') return d;
  std::optional<RawSpace> raw = source() ? source()(path) : systemSpace(path);
  if (!raw) return d;
  d.measured = true;
  // 10 GB free becomes 4,294,967,295, which still meets any 32-bit minimum, so the cut cannot
  // raise a warning.
  d.freeBytes = clamp32(raw->available);
  d.totalBytes = clamp32(raw->capacity);
  return d;
}

std::string groupedNumber(uint32_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits remains: 1234567 gets one before the 2 and
    // one before the 5, giving 1,234,567.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

namespace {

// The warning of a drive that is short of room. The count stands in the
// 13 positions of its picture, with the blanks before it kept or dropped.
bool askToGoOn(uint32_t freeBytes, bool keepLeadingBlanks, const std::string& drive,
               const std::string& tail) {
  rt::ui::beep();
  std::string count = groupedNumber(freeBytes);
  // The largest count, 4,294,967,295, is exactly 13 characters long, so no count overruns the
  // picture.
  if (keepLeadingBlanks && count.size() < 13) count.insert(0, 13 - count.size(), ' ');
  rt::ui::MessageBox box;
  box.caption = "Warning";
  box.text = "You have only " + count + " bytes free on disk " + drive + " " + tail;
  box.icon = rt::ui::Icon::Information;
  box.buttons = rt::ui::ButtonOk | rt::ui::ButtonAbort;
  box.defaultButton = rt::ui::ButtonAbort;
  box.fatal = true;  // asked also while a run is wound up (mode 6); mode 2 never gets here
  return rt::ui::message(box) == rt::ui::ButtonOk;
}

}  // namespace

bool importSpaceOk(ImportSpace where) {
  const bool temporary = where == ImportSpace::Temporary;
  const std::string path = vm::nativePath(temporary ? Mem.TempDir.view() : Mem.FileDir.view());
  const DiskSpace space = freeSpace(path);
  if (!space.measured || space.freeBytes >= kJobFreeSpaceMinimum) return true;
  if (Mem.DoTask == TaskRunning) return false;
  const char* tail =
      temporary ? "This may be too little for the temporary importfile. Running out of diskspace "
                  "may corrupt the currently accessed data file(s).Press OK if you want to "
                  "continue and Cancel if you want to abort the import!"
                : "This may be too little to allow import. Running out of diskspace may corrupt "
                  "the currently accessed data file(s).Press OK if you want to continue and "
                  "Cancel if you want to abort the import!";
  return askToGoOn(space.freeBytes, false, path, tail);
}

}  // namespace vm::import

uint32_t CheckSpace(uint32_t minimum, const std::string& path) {
  const vm::import::DiskSpace space = vm::import::freeSpace(path);
  if (!space.measured || space.freeBytes >= minimum) return 0;
  // A full drive must stop too: the stop value is never 0.
  const uint32_t stop = std::max<uint32_t>(space.freeBytes, 1);
  if (Mem.DoTask == TaskRunning) return stop;
  const bool goOn = vm::import::askToGoOn(
      space.freeBytes, true, vm::nativePath(path),
      "This may be too little for this process. Running out of diskspace may corrupt the "
      "currently accessed data file(s).Press OK if you want to continue and Cancel if you want "
      "to abort this process!");
  // OK turns the stop value into 0; any other answer returns it unchanged.
  return goOn ? 0 : stop;
}

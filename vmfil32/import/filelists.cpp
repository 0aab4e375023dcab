/*
 * Moves an import's lists between three shapes: a ";"-separated text in ImportMasks or
 * ImportFileNames, a vector of items, and FileList rows that carry a procedure id. Saving splits
 * the text and checks the item lengths before a row is written. It then either appends rows in a
 * transaction of its own and builds the keys afterwards, or adds rows with their keys in the
 * caller's transaction. Loading reads the rows of one id in key order and joins them back.
 * FileSizeList uses the same split to measure files on disk.
 */
#include "vmfil32/import/filelists.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/text/str.h"
#include "runtime/ui/message.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/task_files.h"

namespace vm::import {

// Walks from the end to the front, so "A;B;C" gives C, B, A, and "A;" gives an empty item and then
// A.
std::vector<std::string> splitList(std::string_view text) {
  text = rt::clipped(text);
  std::vector<std::string> items;
  if (text.size() <= 1) return items;
  std::size_t end = text.size();  // one past the current item
  for (std::size_t s = text.size(); s-- > 0;) {
    if (text[s] != ';') continue;
    items.emplace_back(text.substr(s + 1, end - s - 1));
    end = s;
  }
  items.emplace_back(text.substr(0, end));
  return items;
}

std::size_t joinList(std::string& text, const std::vector<std::string>& items,
                     std::size_t capacity) {
  std::size_t appended = 0;
  for (const std::string& item : items) {
    // The separator counts against the capacity: with "AB" in the text and a capacity of 5, "CD"
    // needs 3 and fits, while "CDE" needs 4 and ends the loop.
    std::size_t need = item.size() + (text.empty() ? 0 : 1);
    if (text.size() + need > capacity) break;
    if (!text.empty()) text += ';';
    text += item;
    ++appended;
  }
  return appended;
}

bool plainName(std::string_view item) {
  return !item.empty() && item != "." && item != ".." &&
         item.find_first_of("/\\") == std::string_view::npos;
}

std::string sourcePath(std::string_view directory, std::string_view item) {
  std::string dir = vm::nativePath(directory);
  if (dir.empty() || dir[0] != '/' || !plainName(item)) return {};
  if (dir.back() != '/') dir += '/';
  return dir + std::string(item);
}

}  // namespace vm::import

using vm::import::joinList;
using vm::import::splitList;

namespace {

constexpr int kFrameSeconds = 5;
constexpr std::size_t kRowWidth = sizeof FLI.FILESPEC;

// The list a selection method uses.
std::string_view listOf(uint8_t which) {
  return which == 2 ? ImportFileNames.view() : ImportMasks.view();
}

bool tooLong(const std::vector<std::string>& items) {
  for (const std::string& item : items) {
    if (item.size() <= kRowWidth) continue;
    rt::ui::message("The name " + item + " is longer than " + std::to_string(kRowWidth) +
                        " characters.\r\nImport file list can not be saved!",
                    "Import File List Error!");
    return true;
  }
  return false;
}

// The rows of one procedure, appended without key updates in one
// transaction. false after the report (and the rollback).
bool appendRows(uint32_t id, const std::vector<std::string>& items) {
  rt::beginTransaction({&FileList}, kFrameSeconds);
  if (CheckTransaction()) return false;
  for (const std::string& item : items) {
    FileList.clear();
    FLI.ID = id;
    FLI.FILESPEC = item;
    if (!UppDat(FileList, UpdAppend, UpdRollback)) return false;
  }
  if (rt::commitTransaction() != rt::NoError) {
    CheckTransaction();  // reports the failed commit
    return false;
  }
  return true;
}

bool buildKeys() {
  int e = FileList.lock(kFrameSeconds);
  if (e == rt::NoError) {
    e = FileList.buildKeys();
    if (e == rt::ErrDuplicateKey) e = rt::NoError;
    // Unlocking may change the current error, so the text is taken first and put back with the
    // code for the message below.
    std::string text = rt::errorText();
    FileList.unlock();
    rt::setError(e, text);
  }
  if (e == rt::NoError) return true;
  rt::ui::message(rt::errorText() + "\r\n" + "Import file list can not be built!",
                  "Key Build Error!");
  return false;
}

uint32_t clamp32(int64_t n) {
  constexpr int64_t kMax = std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(std::clamp<int64_t>(n, 0, kMax));
}

}  // namespace

namespace vm::import {

bool addFileListRows(uint8_t which, uint32_t id) {
  if (which > 2) return false;
  std::vector<std::string> items = splitList(listOf(which));
  if (tooLong(items)) return false;
  for (const std::string& item : items) {
    if (rt::clipped(item).empty()) continue;
    FileList.clear();
    FLI.ID = id;
    FLI.FILESPEC = item;
    // An item stored for this id before the call is skipped too, since the lookup cannot tell it
    // from one added in this loop.
    if (FileList.get(FLI_IDKEY) == rt::NoError) continue;  // listed twice
    // The lookup works on the same record buffer, so the row is filled afresh before the add.
    FileList.clear();
    FLI.ID = id;
    FLI.FILESPEC = item;
    if (!UppDat(FileList, UpdAdd, UpdRollback)) return false;
  }
  return true;
}

}  // namespace vm::import

// Blank items become rows here, unlike in addFileListRows, and LoadFileList drops them again. An
// empty text adds no row, yet the key build still runs and the result can be 1.
uint8_t SaveFileList(uint8_t which, uint32_t id) {
  if (which > 2) return 0;
  std::vector<std::string> items = splitList(listOf(which));
  if (tooLong(items)) return 0;
  if (!appendRows(id, items)) return 0;
  return buildKeys() ? 1 : 0;
}

uint8_t LoadFileList(uint8_t which, uint32_t id) {
  if (which > 2) return 0;
  OP_CLOSE(OpOpenShared, FnFileList);
  FileListRecord probe{};
  probe.ID = id;
  rt::Cursor rows(FileList, &FLI_IDKEY);
  // The seek starts the cursor at the id, and the loop relies on the key order to stop at the
  // first row with another id.
  rows.seek(reinterpret_cast<const char*>(&probe));
  std::vector<std::string> items;
  bool any = false;
  rt::Row row;
  while (rows.next(row) == rt::NoError) {
    FileListRecord r;
    std::memcpy(static_cast<void*>(&r), row.image.data(), sizeof r);
    if (r.ID != id) break;
    // Set before the blank test, so a procedure whose rows are all blank returns 1 with an empty
    // buffer.
    any = true;
    if (!r.FILESPEC.blank()) items.push_back(r.FILESPEC.clip());
  }
  std::string text;
  if (which == 2) {
    joinList(text, items, ImportFileNames.size());
    ImportFileNames = text;
  } else {
    joinList(text, items, ImportMasks.size());
    ImportMasks = text;
  }
  OP_CLOSE(OpCloseCounted, FnFileList);
  return any ? 1 : 0;
}

uint32_t FileSizeList(std::string_view directory, std::vector<vm::import::FileSizeRow>& list) {
  list.clear();
  uint64_t total = 0;
  for (std::string& item : splitList(ImportFileNames.view())) {
    std::string path = vm::import::sourcePath(directory, item);
    vm::import::FileSizeRow row;
    row.SIZE = path.empty() ? 0 : clamp32(GetFSize(path));
    row.NAME = std::move(item);
    total += row.SIZE;
    try {
      // When this fails, the rows added so far stay in the list although the result is 0.
      list.push_back(std::move(row));
    } catch (const std::bad_alloc&) {
      rt::setError(rt::ErrOutOfMemory);
      QError(UpdRelease);
      return 0;
    }
  }
  // Two files of 3,000,000,000 bytes sum to 6,000,000,000 in the 64-bit total and come back as
  // 4,294,967,295.
  return total > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(total);
}

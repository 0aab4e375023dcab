// Mask lists and file name lists of an import: texts whose items are
// separated by ";" (no blanks added; trailing blanks of a buffer are fill).
// They are stored as the FileList rows of an import procedure and read
// back, and a file name list becomes the list of files with their sizes
// that the engine converts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Which list SaveFileList and LoadFileList handle: the selection method.
// 0 and 1 (tree, directory) are ImportMasks, 2 (files) is ImportFileNames.

// Stores the chosen list as FileList rows of procedure `id`, one row per
// item. Adds rows only: a caller that replaces a list removes the old rows
// first. The caller has FileList open. 1 when stored; 0 when the
// transaction could not be opened, a row could not be added or an item is
// longer than the 100 characters of a row (nothing is stored then), or
// when the key could not be built (the rows stay; "Key Build Error!").
uint8_t SaveFileList(uint8_t which, uint32_t id);

// Clears the chosen buffer and joins the rows of procedure `id` into it,
// in key order (alphabetical, without regard to case), dropping empty
// rows. An item that no longer fits is left out, with every item after
// it: a buffer never ends in part of a name. Opens and closes FileList
// (counted). 1 when the procedure has at least one row, else 0.
uint8_t LoadFileList(uint8_t which, uint32_t id);

namespace vm::import {

// The rows of the chosen list for procedure `id`, added with their keys
// inside the caller's transaction (a failed add rolls it back); empty
// items and an item listed twice are left out. The caller has FileList
// open. False after the report: an item longer than a row, or a failed add.
bool addFileListRows(uint8_t which, uint32_t id);

struct FileSizeRow {
  std::string NAME;   // the item as listed
  uint32_t SIZE = 0;  // bytes; 0 for a file that is missing
};

}  // namespace vm::import

// Fills `list` from ImportFileNames with one row per item, last item
// first, and returns the total of the sizes. The size of an item is that
// of every file in `directory` its name matches (GetFSize), 0 when none;
// an item that is not a plain name (a path, "." or "..") names nothing in
// the directory and counts 0. Sizes and the total stop at the largest
// 32-bit value. 0, after the queue report, when the list cannot grow.
uint32_t FileSizeList(std::string_view directory, std::vector<vm::import::FileSizeRow>& list);

namespace vm::import {

// The items of a list in the order the import has always produced them:
// last item first. Trailing blanks of the whole text are fill; a text of
// one character or less has no item; an item may be empty and keeps its
// leading blanks.
std::vector<std::string> splitList(std::string_view text);

// Appends items to a list of at most `capacity` characters, ";" between
// them. An item that does not fit whole is not appended, and appending
// stops there. Returns the number of items appended.
std::size_t joinList(std::string& text, const std::vector<std::string>& items,
                     std::size_t capacity);

// Whether an item of a list names an entry of the directory itself: not
// empty, not "." or "..", and free of "/" and "\".
bool plainName(std::string_view item);

// The path of a source file or mask named by a list item in a directory
// (a caller's path: "\" is "/", trailing blanks dropped), with "/" between
// them unless the directory ends with one. "" when the item is not a plain
// name or the directory is not absolute: nothing outside the directory is
// named, and nothing depends on the current directory.
std::string sourcePath(std::string_view directory, std::string_view item);

}  // namespace vm::import

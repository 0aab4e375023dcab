// Directory walking for the import: the subdirectories of a directory as
// nodes of a tree (the directory selection dialog shows them), a whole
// tree walked breadth first into the list of directories to import with
// the total size of their matching files, and one directory and a mask
// list expanded into the file names that the engine converts.
//
// Masks and names are matched without regard to case ("*" any run, "?"
// one character, "*.*" everything, a mask ending "*." names without an
// extension, a name ending in a dot included). Only entries that exist as
// files or directories on disk are listed: never the record layer's own
// store files. Directory paths are kept as found on disk, so that two
// directories whose names differ only in case stay two; the names shown
// in the tree are in upper case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/str.h"

namespace vm::import {

// A node of the directory tree (DIR).
struct DirNode {
  uint32_t DIRID = 0;      // node number, from a counter that only grows
  uint32_t PARENTID = 0;   // 0 for a root
  uint8_t ROOT = 0;        // 1 for a root
  uint8_t LEVEL = 0;       // 1 for a root, the parent's + 1 below
  std::string DIRNAME;     // full path, as found on disk
  rt::Str<100> SHORTNAME;  // the last component as shown, in upper case
  int16_t ICON = 0;        // icon number (7: closed folder)
  uint8_t LOADED = 0;      // already placed in the shown tree
};

// A file found by a mask (FIQ).
struct FileRow {
  std::string FILENAME;  // the name as found on disk
  uint32_t SIZE = 0;     // bytes, at most the largest 32-bit value
  uint8_t MARKFLAG = 0;  // selected in the dialog
};

// A directory of a tree walk (the engine's DIQ).
struct DirRow {
  rt::Str<254> DIRNAME;
  uint8_t EXPANDED = 0;  // its subdirectories are listed
};

inline constexpr int16_t kClosedFolderIcon = 7;

// The working lists of one walk; the dialog and the engine each keep their own.
class DirWalk {
 public:
  // Adds one node per subdirectory of parentPath under the node `parent`
  // (of level `level`), in name order. A node whose path is lookFor
  // (without regard to case) becomes foundNode. 1 when a node was added.
  uint8_t ListSubDirs(uint8_t level, uint32_t parent, std::string_view parentPath);

  // Adds to FIQ, in name order, every file of the directory that the mask
  // matches. A mask that is not a plain name (a path, "." or "..") matches
  // nothing. 1 when a row was added.
  uint8_t AddMatchingFiles(std::string_view directory, std::string_view mask);

  // Starts the tree anew with one root node for `path` (level 1, the
  // icon given); its node number.
  uint32_t addRoot(std::string path, std::string_view shownName, int16_t icon);
  // Back to an empty tree whose next node is number 1.
  void resetNodes() {
    DIR.clear();
    lastId_ = 0;
  }

  std::vector<DirNode> DIR;
  std::vector<FileRow> FIQ;
  std::string lookFor;
  uint32_t foundNode = 0;

 private:
  uint32_t lastId_ = 0;
};

// Whether a mask matches a file name (rules above).
bool maskMatches(std::string_view mask, std::string_view name);

}  // namespace vm::import

// Fills `list` anew with the directories of the tree under ImportDirectory,
// the top first (flag set) and then breadth first, the subdirectories of
// each in name order; every row's flag is set when it returns. `total` is
// the size of all files of the tree that the masks of ImportMasks match (a
// file matching two masks counts twice), 0 when the mask list has fewer
// than 2 characters; it stops at the largest 32-bit value. A directory
// reached a second time (through a link) is listed once; one whose path
// does not fit the 254 characters of a row is left out, and a box says how
// many were.
void ExpandDirTree(std::vector<vm::import::DirRow>& list, uint32_t& total);

// Sets ImportFileNames to the names of the files of ImportDirectory that
// the masks match, in name order, ";" between them; a file matching two
// masks is named twice. 1 when a file was found; 0 without searching when
// ImportDirectory is not an absolute path or the masks have fewer than 2
// characters, and 0 when nothing matched; ImportFileNames is empty then,
// so that no name of an earlier directory is taken for this one. The list
// holds whole names only: a name that would not fit into its 64000
// characters is left out with every name after it, and so is a name
// holding ";"; a box says how many files were left out.
uint8_t ExpandFileList(std::string_view masks);

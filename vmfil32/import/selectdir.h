// SelectDir: the one dialog through which the user picks a directory, the
// top of a directory tree with file masks, or a set of files. It shows the
// volumes of the system, the directory tree of the chosen volume on the way
// to the current directory, the mask entry, the files of the current
// directory that the masks find, and the current directory.
//
// SelectDirLogic is what the dialog shows and does, without a screen; the
// dialog is a thin window over it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/str.h"
#include "vmfil32/import/dirwalk.h"

namespace vm::import {

// What the dialog picks: the selection methods of an import.
enum SelectDirMode : uint8_t {
  DirModeTree = 0,       // the top of a tree; masks required
  DirModeDirectory = 1,  // one directory; masks required
  DirModeFiles = 2,      // files marked one by one
};
// The "masks optional" value of a caller that wants a directory only: the
// mask and selected-file groups are hidden and no mask is needed.
inline constexpr uint8_t kDirectoryOnly = 2;

// Icon numbers of the tree rows and the volume list.
enum DirIcon : int16_t {
  IconRemovable = 1,
  IconFixed = 2,
  IconNetwork = 3,
  IconCdRom = 4,
  IconRamDisk = 5,
  IconOpenFolder = 6,
  IconClosedFolder = 7,
};

// A volume: the root of a mounted file system (DRV).
struct DriveRow {
  std::string root;  // its path, "/" for the system's root
  int16_t icon = IconFixed;
};

// A row of the shown tree (REL).
struct TreeRow {
  std::string DISPLAY;  // a blank, then the node's shown name
  int32_t ICON = 0;
  int16_t LEVEL = 0;    // 0 for the volume's root
  uint32_t DIRID = 0;
};

// The mounted file systems of this system that hold directories, in path
// order; the system's root comes first.
std::vector<DriveRow> systemDrives();

class SelectDirLogic {
 public:
  // Where the focus goes after a refused Select.
  enum class Focus { None, Masks, Files };

  // The opening: a start directory that does not exist becomes the current
  // directory of the process; the volume holding it is chosen, its tree
  // built on the way to it and the file list filled. ImportFileNames is
  // cleared.
  SelectDirLogic(uint8_t mode, std::string directory, std::string masks, uint8_t masksOptional,
                 std::string caption, std::vector<DriveRow> drives = systemDrives());

  uint8_t mode() const { return mode_; }
  std::string title() const;
  bool masksShown() const { return masksOptional_ != kDirectoryOnly; }
  bool filesMarkable() const { return mode_ == DirModeFiles; }
  // Texts of the mode.
  const char* directoryGroup() const;
  const char* filesGroup() const;
  const char* maskGroup() const;
  const char* currentGroup() const;
  const char* selectedHint() const;

  const std::vector<DriveRow>& drives() const { return drives_; }
  int currentDrive() const { return drive_; }
  const std::vector<TreeRow>& tree() const { return rows_; }
  int currentRow() const { return currentRow_; }
  const std::vector<FileRow>& files() const { return walk_.FIQ; }
  const std::string& directory() const { return directory_; }
  const std::string& masks() const { return masks_; }
  // The selected display: the masks (modes 0 and 1) or the marked names,
  // at most 100 characters.
  const std::string& selectedDisplay() const { return selected_; }

  // A volume chosen in the drop-down: its root becomes the directory.
  void chooseDrive(int index);
  // Enter or a double click on a tree row: its directory becomes the
  // current one, its own subdirectories listed too.
  void pickRow(int row);
  // The mask entry accepted.
  void acceptMasks(std::string masks);
  // Mode 2: the rows of the file list now marked.
  void setMarks(const std::vector<int>& rows);

  // Select: false, after the "Warning!" box, when the masks or the marked
  // files are missing (refusalFocus() says where the focus goes); true
  // otherwise, and in mode 2 ImportFileNames holds the marked names.
  bool select();
  Focus refusalFocus() const { return focus_; }

 private:
  void buildTree(bool picked);
  void layOut(bool picked);
  void fillFiles();
  void showMarks();
  int driveOf(const std::string& directory) const;
  const DirNode* node(uint32_t id) const;

  uint8_t mode_;
  uint8_t masksOptional_;
  std::string caption_;
  std::string directory_;
  std::string masks_;
  std::vector<DriveRow> drives_;
  int drive_ = -1;
  DirWalk walk_;
  uint32_t currentNode_ = 0;
  std::vector<TreeRow> rows_;
  int currentRow_ = -1;
  std::string selected_;
  Focus focus_ = Focus::None;
};

}  // namespace vm::import

// The dialog, modal on the caller's window. `directory` gives the start
// directory and receives the chosen one; `masks` gives and receives the
// ";"-separated masks; in mode 2 the marked names go to ImportFileNames.
// 1 when the user pressed Select; 0 otherwise, and then the directory, the
// masks and ImportFileNames are all cleared.
uint8_t SelectDir(uint8_t mode, rt::Str<254>& directory, rt::Str<254>& masks,
                  uint8_t masksOptional, std::string_view caption);

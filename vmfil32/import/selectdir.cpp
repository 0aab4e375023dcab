/*
 * Works out what a directory and file picking dialog shows and carries out the choice, with no
 * screen code but warning boxes. The constructor, chooseDrive and pickRow each set directory_ and
 * then run buildTree, layOut and fillFiles in that order: buildTree lists directories into walk_
 * and may shorten directory_ to what was found, layOut flattens those nodes into rows_, and
 * fillFiles reads the files of the final directory_. New masks rerun just fillFiles. The marks
 * live in the file rows of walk_, and select turns them into ImportFileNames.
 */
#include "vmfil32/import/selectdir.h"

#include <QStorageInfo>
#include <algorithm>
#include <filesystem>
#include <set>

#include "runtime/text/cp1252.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/import/filelists.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/fileops.h"

namespace vm::import {
namespace {

constexpr std::size_t kSelectedWidth = 100;
constexpr std::size_t kMaskWidth = 12;

// The file system type decides first; the device name then catches an optical drive whose disc
// carries some other file system.
int16_t volumeIcon(const QStorageInfo& v) {
  const QByteArray type = v.fileSystemType().toLower();
  if (type.startsWith("nfs") || type == "cifs" || type == "smb3" || type.startsWith("fuse.sshfs"))
    return IconNetwork;
  if (type == "iso9660" || type == "udf") return IconCdRom;
  if (type == "tmpfs" || type == "ramfs") return IconRamDisk;
  const QByteArray device = v.device();
  if (device.startsWith("/dev/sr")) return IconCdRom;
  return IconFixed;
}

// Whether `path` is `root` or lies below it.
bool within(const std::string& path, const std::string& root) {
  // The root needs its own case: for "/home" the test below would look for a slash at index 1 and
  // find "h".
  if (root == "/") return !path.empty() && path[0] == '/';
  if (path.size() < root.size() || rt::compareNoCase(path.substr(0, root.size()), root) != 0)
    return false;
  // The prefix must end at a component boundary: "/mnt/data2" is not below "/mnt/data", because
  // its character at index 9 is "2".
  return path.size() == root.size() || path[root.size()] == '/';
}

std::string joined(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The components of `path` below `root`.
std::vector<std::string> componentsBelow(const std::string& path, const std::string& root) {
  std::vector<std::string> parts;
  // The caller passes a path within `root`; min keeps substr from throwing when the path is
  // shorter. Empty components vanish, so "/mnt/data/a//b" below "/mnt/data" gives "a" and "b".
  std::string rest = path.substr(std::min(path.size(), root.size()));
  std::string part;
  for (char c : rest) {
    if (c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

bool hasSubdirectory(const std::string& dir) {
  for (const vm::DirEntry& e : vm::matchingEntries(dir, "*"))
    if (e.directory && !e.recordFile) return true;
  return false;
}

// A directory as the dialog keeps it: "/" separators, no trailing one
// (but for the root), each component spelt as on disk.
std::string cleanDirectory(std::string_view text) {
  std::string path = vm::nativePath(text);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return vm::resolveCase(path);
}

}  // namespace

std::vector<DriveRow> systemDrives() {
  std::vector<DriveRow> drives;
  std::set<std::string> seen;
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (!v.isValid() || !v.isReady()) continue;
    std::string root = rt::fromQt(v.rootPath());
    // With an error code, a root that cannot be examined counts as no directory instead of
    // throwing.
    std::error_code ec;
    if (root.empty() || !std::filesystem::is_directory(root, ec)) continue;
    // A path mounted more than once gives one row.
    if (!seen.insert(root).second) continue;
    drives.push_back({root, volumeIcon(v)});
  }
  if (!seen.count("/")) drives.push_back({"/", IconFixed});
  // "/" is a prefix of the other absolute paths, so this order also puts it first.
  std::sort(drives.begin(), drives.end(),
            [](const DriveRow& a, const DriveRow& b) { return a.root < b.root; });
  return drives;
}

SelectDirLogic::SelectDirLogic(uint8_t mode, std::string directory, std::string masks,
                               uint8_t masksOptional, std::string caption,
                               std::vector<DriveRow> drives)
    : mode_(mode <= DirModeFiles ? mode : uint8_t{DirModeDirectory}),
      masksOptional_(masksOptional),
      caption_(std::move(caption)),
      masks_(rt::clip(masks)),
      drives_(std::move(drives)) {
  ImportFileNames.clear();
  // driveOf and buildTree index drives_ without a check, so the list must hold a row before they
  // run.
  if (drives_.empty()) drives_.push_back({"/", IconFixed});
  std::string start = cleanDirectory(rt::clip(directory));
  if (ExistPath(1, 0, 1, start, "") != 1) {
    std::error_code ec;
    start = cleanDirectory(std::filesystem::current_path(ec).string());
  }
  directory_ = start;
  drive_ = driveOf(directory_);
  buildTree(false);
  layOut(false);
  fillFiles();
  // In file mode fillFiles has already set the display from the marks.
  if (mode_ != DirModeFiles) selected_ = masks_.substr(0, kSelectedWidth);
}

std::string SelectDirLogic::title() const {
  static const char* const kTitles[] = {" Directory Tree Selection Dialog - ",
                                        " Directory Selection Dialog - ",
                                        " File Selection Dialog - "};
  return kTitles[mode_] + caption_;
}

const char* SelectDirLogic::directoryGroup() const {
  return mode_ == DirModeTree ? " Select top directory " : " Select directory ";
}
const char* SelectDirLogic::filesGroup() const {
  return mode_ == DirModeFiles ? " Select file(s)" : " File(s)";
}
const char* SelectDirLogic::maskGroup() const {
  return mode_ == DirModeFiles ? " Filename mask(s) " : " Select file extensions ";
}
const char* SelectDirLogic::currentGroup() const {
  return mode_ == DirModeTree ? " Currently selected top directory "
                              : " Currently selected directory ";
}
const char* SelectDirLogic::selectedHint() const {
  switch (mode_) {
    case DirModeTree: return "File mask(s) for files in selected directory tree";
    case DirModeDirectory: return "File mask(s) for files in selected directory";
    default: return "File(s) selected for import";
  }
}

// The longest root that holds the directory wins: with "/" and "/home" mounted, "/home/u" belongs
// to "/home" (length 5 over 1). When none holds it, the first volume is taken.
int SelectDirLogic::driveOf(const std::string& directory) const {
  int best = 0;
  std::size_t bestLength = 0;
  for (std::size_t i = 0; i < drives_.size(); ++i) {
    const std::string& root = drives_[i].root;
    if (within(directory, root) && root.size() >= bestLength) {
      best = static_cast<int>(i);
      bestLength = root.size();
    }
  }
  return best;
}

const DirNode* SelectDirLogic::node(uint32_t id) const {
  for (const DirNode& n : walk_.DIR)
    if (n.DIRID == id) return &n;
  return nullptr;
}

// The tree of the chosen volume on the way to the current directory: the
// root, its subdirectories, and at each level below the subdirectories of
// the directory on the way; the user's own pick lists its subdirectories too.
void SelectDirLogic::buildTree(bool picked) {
  // For "/home/u/x" on "/", the loop lists the subdirectories of "/", "/home" and "/home/u" and
  // ends on the node of x. Those of x itself are listed only after a pick.
  const DriveRow& drive = drives_[drive_];
  walk_.resetNodes();
  uint32_t at = walk_.addRoot(drive.root, "(" + drive.root + ")", drive.icon);
  currentNode_ = at;
  std::string wanted = drive.root;
  std::vector<std::string> parts = componentsBelow(directory_, drive.root);
  uint8_t level = 1;
  for (const std::string& part : parts) {
    wanted = joined(wanted, part);
    walk_.lookFor = wanted;
    // Cleared before each listing, so that a zero afterwards means the wanted component was not
    // among the subdirectories.
    walk_.foundNode = 0;
    // A copy, because the listing adds nodes to DIR and may move the one this path comes from.
    const std::string parentPath = node(at)->DIRNAME;
    uint8_t any = walk_.ListSubDirs(level, at, parentPath);
    // Node IDs are positions in DIR counted from 1, hence at - 1. At level 1 the node is the
    // volume's root, which keeps its drive icon.
    if (any && level > 1) walk_.DIR[at - 1].ICON = IconOpenFolder;
    // The walk stops at the deepest directory found, which then becomes the current one.
    if (!walk_.foundNode) break;
    at = walk_.foundNode;
    ++level;
  }
  currentNode_ = at;
  walk_.lookFor.clear();
  // With no components the loop listed nothing, so the root's subdirectories are read here.
  if (parts.empty() || picked) {
    const std::string path = node(at)->DIRNAME;
    if (walk_.ListSubDirs(level, at, path) && level > 1) walk_.DIR[at - 1].ICON = IconOpenFolder;
  }
  // Takes the path of the node reached, so that directory_ and the highlighted row agree even when
  // the walk stopped early.
  directory_ = node(currentNode_)->DIRNAME;
}

// Depth first, each node's subdirectories in the order they were listed.
void SelectDirLogic::layOut(bool picked) {
  rows_.clear();
  currentRow_ = -1;
  for (DirNode& n : walk_.DIR) n.LOADED = 0;
  std::vector<uint32_t> stack;
  for (const DirNode& n : walk_.DIR)
    if (n.ROOT) stack.push_back(n.DIRID);
  // The stack is popped from its end; reversed, the first root comes out first.
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    uint32_t id = stack.back();
    stack.pop_back();
    DirNode& n = walk_.DIR[id - 1];
    n.LOADED = 1;
    TreeRow row;
    row.DISPLAY = " " + n.SHORTNAME.clip();
    row.ICON = n.ICON;
    row.LEVEL = static_cast<int16_t>(n.LEVEL - 1);
    row.DIRID = n.DIRID;
    if (id == currentNode_) {
      // A current directory without subdirectories is shown open at once; one that has some waits
      // for the user's pick. The root keeps its drive icon.
      if (!n.ROOT && (picked || !hasSubdirectory(n.DIRNAME))) row.ICON = IconOpenFolder;
      currentRow_ = static_cast<int>(rows_.size());
    }
    rows_.push_back(std::move(row));
    // Children are pushed last to first so that they pop in listed order, each followed by its own
    // subtree before the next sibling.
    for (auto it = walk_.DIR.rbegin(); it != walk_.DIR.rend(); ++it)
      if (it->PARENTID == id && !it->LOADED) stack.push_back(it->DIRID);
  }
}

void SelectDirLogic::fillFiles() {
  std::vector<std::string> masks = splitList(masks_);
  if (rt::clip(masks_).empty()) masks = {"*.*"};
  // The rows are rebuilt, so marks set before a change of directory or masks are lost.
  walk_.FIQ.clear();
  for (std::string& mask : masks) {
    // Longer masks are cut, not refused: "averylongname.txt" searches as "averylongnam".
    if (mask.size() > kMaskWidth) mask.resize(kMaskWidth);
    walk_.AddMatchingFiles(directory_, mask);
  }
  if (mode_ == DirModeFiles) showMarks();
}

void SelectDirLogic::showMarks() {
  selected_.clear();
  for (const FileRow& f : walk_.FIQ) {
    if (!f.MARKFLAG) continue;
    // The loop ends once the text is full, and the cut below may split the last name. That affects
    // the display alone, as select collects the names from the marks.
    if (selected_.size() >= kSelectedWidth) break;
    if (!selected_.empty()) selected_ += ';';
    selected_ += f.FILENAME;
  }
  if (selected_.size() > kSelectedWidth) selected_.resize(kSelectedWidth);
}

void SelectDirLogic::chooseDrive(int index) {
  if (index < 0 || index >= static_cast<int>(drives_.size())) return;
  drive_ = index;
  directory_ = drives_[index].root;
  buildTree(false);
  layOut(false);
  fillFiles();
}

void SelectDirLogic::pickRow(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const DirNode* n = node(rows_[row].DIRID);
  if (!n) return;
  // Copied before buildTree, which resets the nodes that n points into.
  directory_ = n->DIRNAME;
  buildTree(true);
  layOut(true);
  fillFiles();
}

void SelectDirLogic::acceptMasks(std::string masks) {
  masks_ = rt::clip(masks);
  fillFiles();
  if (mode_ != DirModeFiles) selected_ = masks_.substr(0, kSelectedWidth);
}

// The rows given replace the earlier marks rather than adding to them; numbers outside the list
// are ignored.
void SelectDirLogic::setMarks(const std::vector<int>& rows) {
  for (FileRow& f : walk_.FIQ) f.MARKFLAG = 0;
  for (int r : rows)
    if (r >= 0 && r < static_cast<int>(walk_.FIQ.size())) walk_.FIQ[r].MARKFLAG = 1;
  showMarks();
}

bool SelectDirLogic::select() {
  // A refusal from an earlier attempt must not steer the focus after this one; an overlong
  // directory leaves it at None.
  focus_ = Focus::None;
  // Cut to the width the import keeps, it would name another directory.
  if (directory_.size() > ImportDirectory.size()) {
    rt::ui::message("The directory name is longer than " + std::to_string(ImportDirectory.size()) +
                        " characters",
                    "Warning!");
    return false;
  }
  // A caller that passed kDirectoryOnly hides the masks, so empty ones are accepted from it.
  if (mode_ != DirModeFiles && masksShown() && masks_.empty()) {
    rt::ui::message("No file extension(s) specified", "Warning!");
    focus_ = Focus::Masks;
    return false;
  }
  if (mode_ == DirModeFiles) {
    std::vector<std::string> marked;
    for (const FileRow& f : walk_.FIQ)
      if (f.MARKFLAG) marked.push_back(f.FILENAME);
    if (marked.empty()) {
      rt::ui::message("No file(s) selected", "Warning!");
      focus_ = Focus::Files;
      return false;
    }
    std::string names;
    // joinList answers how many names it took within the width of ImportFileNames. If 3 of 5 fit,
    // the box reports 2 left out and the selection still succeeds with the 3.
    std::size_t taken = joinList(names, marked, ImportFileNames.size());
    if (taken < marked.size()) {
      rt::ui::message(std::to_string(marked.size() - taken) +
                          " file(s) do not fit into the list of files to import and are left out.",
                      "Warning!");
    }
    ImportFileNames = names;
  }
  return true;
}

}  // namespace vm::import

/*
 * Turns directories on disk into the lists an import works from, all of them fed by diskEntries,
 * whose result subdirectories and matchingFiles narrow to directories or to the files a mask
 * matches. DirWalk keeps what it finds in its own DIR and FIQ. ExpandDirTree and ExpandFileList
 * work on the global import request instead: the first walks the tree under ImportDirectory and
 * adds up file sizes, the second uses a DirWalk to sort one directory's matches and writes them to
 * ImportFileNames. A path that is not absolute is not searched.
 */
#include "vmfil32/import/dirwalk.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/import/filelists.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/fileops.h"

namespace vm::import {
namespace {

constexpr uint32_t kMax32 = std::numeric_limits<uint32_t>::max();

// Brings a 64-bit file size into 32 bits without wrapping: a negative size becomes 0, and one of
// 5,000,000,000 bytes becomes 4,294,967,295.
uint32_t clamp32(int64_t n) { return n <= 0 ? 0 : n >= kMax32 ? kMax32 : uint32_t(n); }

// The room left above a is compared before adding, since the sum itself could wrap: with a =
// 4,294,967,290 the room is 5, so b = 10 gives the maximum and not 4.
uint32_t addClamped(uint32_t a, uint32_t b) { return b > kMax32 - a ? kMax32 : a + b; }

// Name order: without regard to case, then by bytes, so that the order is total.
bool nameBefore(std::string_view a, std::string_view b) {
  int c = rt::compareNoCase(a, b);
  return c != 0 ? c < 0 : a < b;
}

// The entries of a directory that exist on disk (never the record layer's tables).
std::vector<vm::DirEntry> diskEntries(const std::string& dir) {
  std::vector<vm::DirEntry> all = vm::matchingEntries(dir, "*");
  std::erase_if(all, [](const vm::DirEntry& e) { return e.recordFile; });
  return all;
}

std::string joined(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The subdirectory names of a directory, in name order.
std::vector<std::string> subdirectories(const std::string& dir) {
  std::vector<std::string> names;
  for (const vm::DirEntry& e : diskEntries(dir))
    if (e.directory) names.push_back(e.name);
  std::sort(names.begin(), names.end(), nameBefore);
  return names;
}

// The files of a directory that a mask matches, as (name, size).
std::vector<std::pair<std::string, uint32_t>> matchingFiles(const std::string& dir,
                                                            std::string_view mask) {
  std::vector<std::pair<std::string, uint32_t>> files;
  if (!plainName(mask)) return files;
  for (const vm::DirEntry& e : diskEntries(dir))
    if (!e.directory && maskMatches(mask, e.name)) files.emplace_back(e.name, clamp32(e.size));
  return files;
}

// A directory's identity on disk, so that a link back up the tree is walked once.
bool identity(const std::string& path, std::pair<dev_t, ino_t>& id) {
  struct stat st;
  // stat follows links, so a link and its target directory yield the same device and inode pair.
  if (::stat(vm::resolveCase(path).c_str(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

bool absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

}  // namespace

bool maskMatches(std::string_view mask, std::string_view name) {
  if (mask.ends_with("*.")) {
    // Files without an extension: no dot but, at most, one at the very end.
    std::size_t dot = name.find('.');
    // Only the first dot is looked at: "README" and "README." pass, while "a.b." fails because its
    // first dot is not its last character.
    if (dot != std::string_view::npos && dot + 1 != name.size()) return false;
    if (name.ends_with('.')) name.remove_suffix(1);
    // With its dot gone the mask is an ordinary wildcard: "RE*." becomes "RE*" and is matched
    // against "README", from which a closing dot was removed as well.
    mask.remove_suffix(1);
  }
  return vm::wildcardMatch(mask, name);
}

// Appends to DIR without clearing it, so calling it twice for one parent would list the children
// twice. The new nodes take consecutive numbers in name order.
uint8_t DirWalk::ListSubDirs(uint8_t level, uint32_t parent, std::string_view parentPath) {
  const std::string dir = vm::nativePath(parentPath);
  if (!absolute(dir)) return 0;
  uint8_t added = 0;
  for (const std::string& name : subdirectories(dir)) {
    DirNode node;
    node.DIRID = ++lastId_;
    node.PARENTID = parent;
    node.ROOT = 0;
    node.LEVEL = static_cast<uint8_t>(level + 1);
    node.DIRNAME = joined(dir, name);
    node.SHORTNAME = rt::toUpper(name);
    node.ICON = kClosedFolderIcon;
    node.LOADED = 0;
    if (!lookFor.empty() && rt::compareNoCase(vm::nativePath(lookFor), node.DIRNAME) == 0)
      foundNode = node.DIRID;
    DIR.push_back(std::move(node));
    added = 1;
  }
  return added;
}

// Empties DIR but lets lastId_ run on, so node numbers of the previous tree do not come back;
// resetNodes is what restarts them at 1.
uint32_t DirWalk::addRoot(std::string path, std::string_view shownName, int16_t icon) {
  DIR.clear();
  DirNode node;
  node.DIRID = ++lastId_;
  node.ROOT = 1;
  node.LEVEL = 1;
  node.DIRNAME = std::move(path);
  node.SHORTNAME = shownName;
  node.ICON = icon;
  DIR.push_back(std::move(node));
  return lastId_;
}

uint8_t DirWalk::AddMatchingFiles(std::string_view directory, std::string_view mask) {
  const std::string dir = vm::nativePath(directory);
  if (!absolute(dir)) return 0;
  uint8_t added = 0;
  for (auto& [name, size] : matchingFiles(dir, mask)) {
    FileRow row;
    row.FILENAME = std::move(name);
    row.SIZE = size;
    // FIQ must already be in nameBefore order for this search. upper_bound puts an equal name
    // after those present, so a file matched by two masks ends up in two neighbouring rows.
    auto at = std::upper_bound(FIQ.begin(), FIQ.end(), row, [](const FileRow& a, const FileRow& b) {
      return nameBefore(a.FILENAME, b.FILENAME);
    });
    FIQ.insert(at, std::move(row));
    added = 1;
  }
  return added;
}

}  // namespace vm::import

using namespace vm::import;

namespace {

void leftOutBox(std::size_t count, const std::string& what) {
  rt::ui::message(std::to_string(count) + " " + what, "Import File List",
                  rt::ui::Icon::Exclamation);
}

}  // namespace

void ExpandDirTree(std::vector<DirRow>& list, uint32_t& total) {
  list.clear();
  total = 0;
  const std::string top = vm::nativePath(ImportDirectory.view());
  DirRow first;
  first.DIRNAME = ImportDirectory.clipped();
  first.EXPANDED = 1;
  list.push_back(first);
  if (top.empty() || top[0] != '/') return;

  // paths[i] and list[i] describe the same directory. Both get their entries together, and the
  // loop below relies on it.
  std::vector<std::string> paths{top};  // the rows' paths, in the system's spelling
  std::set<std::pair<dev_t, ino_t>> seen;
  std::pair<dev_t, ino_t> id;
  if (identity(top, id)) seen.insert(id);
  std::size_t tooLong = 0;
  // paths is the queue of the breadth-first walk and grows while it is read. It is indexed because
  // push_back may move its elements, which would invalidate an iterator.
  for (std::size_t i = 0; i < paths.size(); ++i) {
    list[i].EXPANDED = 1;
    for (const std::string& name : subdirectories(paths[i])) {
      std::string path = joined(paths[i], name);
      // A directory whose identity cannot be read is still listed; only one proven to be seen
      // already is dropped. This is what ends the walk when a link points back up the tree.
      if (identity(path, id) && !seen.insert(id).second) continue;
      // A path of 255 characters is too long for a row. It does not enter paths either, so its
      // subdirectories are not visited, and the box counts this directory but not those below it.
      if (path.size() > DirRow{}.DIRNAME.size()) {
        ++tooLong;
        continue;
      }
      DirRow row;
      row.DIRNAME = path;
      list.push_back(row);
      paths.push_back(std::move(path));
    }
  }
  if (tooLong)
    leftOutBox(tooLong, "directories of " + rt::clip(ImportDirectory.view()) +
                            " are left out of this import:\r\n"
                            "their paths are longer than 254 characters.");

  if (rt::clipped(ImportMasks.view()).size() < 2) return;
  const std::vector<std::string> masks = splitList(ImportMasks.view());
  for (const std::string& dir : paths)
    for (const std::string& mask : masks)
      for (const auto& file : matchingFiles(dir, mask)) total = addClamped(total, file.second);
}

uint8_t ExpandFileList(std::string_view masksIn) {
  const std::string dir = vm::nativePath(ImportDirectory.view());
  const std::string_view masks = rt::clipped(masksIn);
  // Emptied before the checks, so that each early return below leaves an empty list.
  ImportFileNames.clear();
  if (dir.empty() || dir[0] != '/' || masks.size() < 2) return 0;

  DirWalk walk;
  for (const std::string& mask : splitList(masks)) walk.AddMatchingFiles(dir, mask);
  if (walk.FIQ.empty()) return 0;

  std::vector<std::string> names;
  std::size_t leftOut = 0;
  for (const FileRow& row : walk.FIQ) {
    // The semicolon separates names in ImportFileNames, so a name containing one would later be
    // read as two.
    if (row.FILENAME.find(';') != std::string::npos) {
      ++leftOut;
    } else {
      names.push_back(row.FILENAME);
    }
  }
  std::string text;
  // joinList's result is taken as the number of names that fitted; the remainder joins those
  // already left out for their semicolon.
  leftOut += names.size() - joinList(text, names, ImportFileNames.size());
  ImportFileNames = text;
  if (leftOut)
    leftOutBox(leftOut, "files of " + rt::clip(ImportDirectory.view()) +
                            " are left out of this import:\r\n"
                            "their names do not fit into the list of files to import.");
  return text.empty() ? 0 : 1;
}

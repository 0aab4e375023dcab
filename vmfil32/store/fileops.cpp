/*
 * Answers questions about files and removes them, for two kinds of entry: real files, reached
 * through POSIX calls, and record files, which are tables in a directory's store and go through
 * the record layer. A single name passes through nativePath and resolveCase, and isRecordFileName
 * then picks the branch. A pattern goes to matchingEntries, which merges both kinds into one list.
 * DOSFunc only dispatches to the helpers in the unnamed namespace.
 */
#include "vmfil32/store/fileops.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"

namespace vm {
namespace {

bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (rt::upper(static_cast<unsigned char>(a[i])) != rt::upper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool globMatch(std::string_view p, std::string_view s) {
  // Iterative match with one back-tracking point for the last "*".
  std::size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '?' || rt::upper(static_cast<unsigned char>(p[pi])) ==
                                               rt::upper(static_cast<unsigned char>(s[si])))) {
      ++pi;
      ++si;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last "*" takes one more character and the rest is tried again. With
      // "a*c" against "abcbc" the c first pairs with the third character, the pattern runs out too
      // early, and the retries end on the last c.
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

bool hasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// "a.txt" gives "." and "a.txt"; "/a" gives "/" and "a". A path ending in "/" gives an empty base,
// which the callers treat as naming nothing.
void splitPath(const std::string& path, std::string& dir, std::string& base) {
  auto slash = path.find_last_of('/');
  dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  base = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The store's own files: the record layer's business, never entries of ours.
bool isStoreFile(std::string_view name) {
  return sameNoCase(name, "vellamor.db") || sameNoCase(name, "vellamor.db-journal") ||
         sameNoCase(name, "vellamor.lck");
}

// The number of a record-file name "IDXnnn.TPS", or -1.
int recordFileNumber(std::string_view base) {
  // "idx003.tps" gives 3. The number is not checked against the file table, so "IDX999.TPS" also
  // counts as a record file name.
  if (base.size() != 10 || !sameNoCase(base.substr(0, 3), "IDX")) return -1;
  if (!sameNoCase(base.substr(6), ".TPS") && !sameNoCase(base.substr(6), ".DAT")) return -1;
  int n = 0;
  for (char c : base.substr(3, 3)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Ten records of file 3, at 60 bytes each, count as 600. A number the table does not know counts
// one byte per record, and a record count of zero or less gives 0.
int64_t recordFileSize(const std::string& path, int number) {
  int64_t records = rt::tableRecords(path);
  const FileEntry* e = fileEntry(number);
  return records > 0 ? records * static_cast<int64_t>(e ? e->recordBytes : 1) : 0;
}

bool isDirectory(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void deletionError(const std::string& text) {
  rt::ui::message(text, "File Deletion Error!");
}

uint8_t removeOne(const std::string& nameIn) {
  std::string name = rt::clip(nameIn);
  std::string path = resolveCase(nativePath(nameIn));
  int err = 0;
  // Asked first because unlink would succeed on a file this program still has open; only the file
  // table knows that it is in use.
  if (heldOpenByTable(path)) {
    err = rt::ErrFileAlreadyOpen;
  } else if (isRecordFileName(path)) {
    err = rt::removeTable(path);
  } else {
    struct stat st;
    // lstat looks at a symbolic link itself, as unlink does, so a link to a directory is removed
    // and its target stays. A name that is already absent counts as success, while a real
    // directory is refused without a box.
    if (::lstat(path.c_str(), &st) != 0) return (errno == ENOENT || errno == ENOTDIR) ? 1 : 0;
    if (S_ISDIR(st.st_mode)) return 0;
    if (::unlink(path.c_str()) != 0) {
      if (errno == ENOENT) return 1;
      err = (errno == EACCES || errno == EPERM || errno == EROFS) ? rt::ErrAccessDenied : rt::ErrIo;
    }
  }
  switch (err) {
    case rt::NoError:
      return 1;
    case rt::ErrAccessDenied:
      deletionError("No access rights - the file " + name + " cannot be removed");
      return 0;
    case rt::ErrFileAlreadyOpen:
      deletionError("The file " + name + " is open and cannot be removed");
      return 0;
    default:
      return 0;
  }
}

// Directories whose files are never removed as a whole.
bool protectedDirectory(const std::string& dir) {
  std::error_code ec;
  // Compares canonical paths, so that another case, a ".." or a symbolic link cannot disguise a
  // top directory.
  auto canon = [&](const std::string& p) {
    return std::filesystem::weakly_canonical(resolveCase(p), ec).string();
  };
  std::string d = canon(dir);
  if (d == "/") return true;
  std::string net = nativePath(Mem.Net.view());
  // Only an exact match protects: a database directory below Mem.FileDir may still be emptied.
  // Empty settings are skipped, and an empty Mem.Net yields no "/CFG" either.
  for (const std::string& top : {nativePath(Mem.FileDir.view()), nativePath(MasIdxPath.view()),
                                 net, net.empty() ? std::string() : net + "/CFG"})
    if (!top.empty() && canon(top) == d) return true;
  return false;
}

uint8_t removeMatches(const std::string& pattern, const std::string& second) {
  // Only a whole, absolute directory name: never one that depends on the
  // current directory, never a top directory itself.
  std::string dir = nativePath(second);
  bool ok = !dir.empty() && dir[0] == '/' && !protectedDirectory(dir);
  if (ok) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // The list is complete before the first removal, so deleting does not disturb the directory
    // scan. One failure does not stop the loop; the remaining files are still tried and one
    // closing box reports the result.
    for (const DirEntry& e : matchingEntries(dir, rt::clip(pattern))) {
      if (e.directory) continue;
      if (!removeOne((dir == "/" ? "" : dir) + "/" + e.name)) ok = false;
    }
  }
  if (!ok)
    deletionError("One or more files have not been \r\nremoved in subdirectory " + rt::clip(second));
  return ok ? 1 : 0;
}

uint8_t exists(const std::string& nameIn) {
  std::string path = nativePath(nameIn);
  std::string dir, base;
  splitPath(path, dir, base);
  if (base.empty()) return 0;
  if (!hasWildcard(base)) {
    std::string real = resolveCase(path);
    if (isRecordFileName(real)) return rt::tableExists(real) ? 1 : 0;
    struct stat st;
    // A directory counts as existing too, just as it does among the entries a pattern matches.
    return ::stat(real.c_str(), &st) == 0 ? 1 : 0;
  }
  return matchingEntries(dir, base).empty() ? 0 : 1;
}

}  // namespace

std::string nativePath(std::string_view path) {
  std::string p(rt::clipped(path));
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// Walks the path from left to right, building each component on the spelling already found. With
// "/data/CFG" on disk, "/Data/cfg/x" becomes "/data/CFG/x", the missing x kept as given.
std::string resolveCase(const std::string& path) {
  if (path.empty()) return path;
  std::string out = path[0] == '/' ? "/" : "";
  std::size_t i = path[0] == '/' ? 1 : 0;
  bool found = true;  // every component so far exists on disk
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (!part.empty()) {
      std::string base = out.empty() ? "." : out;
      std::string candidate = (out.empty() || out.back() == '/' ? out : out + "/") + part;
      struct stat st;
      // An exact spelling wins before the directory is searched. Once a component is missing there
      // is nothing below it to search, so the later ones are appended unchanged.
      if (found && part != "." && part != ".." && ::lstat(candidate.c_str(), &st) != 0) {
        found = false;
        if (DIR* d = ::opendir(base.c_str())) {
          while (dirent* de = ::readdir(d)) {
            if (sameNoCase(de->d_name, part)) {
              candidate = (out.empty() || out.back() == '/' ? out : out + "/") + de->d_name;
              found = true;
              break;
            }
          }
          ::closedir(d);
        }
      }
      out = candidate;
    }
    if (j < path.size() && j + 1 == path.size()) out += '/';
    i = j + 1;
  }
  return out;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (!pattern.empty() && pattern.back() == '.') {
    // "*." and the like: names without an extension.
    if (name.find('.') != std::string_view::npos) return false;
    // With the dot removed, "*." becomes "*" and matches "README", while "a.txt" was already
    // turned away above.
    pattern.remove_suffix(1);
  }
  return globMatch(pattern, name);
}

bool isRecordFileName(std::string_view path) {
  auto slash = path.find_last_of('/');
  return recordFileNumber(slash == std::string_view::npos ? path : path.substr(slash + 1)) >= 0;
}

std::vector<DirEntry> matchingEntries(const std::string& dirIn, std::string_view pattern) {
  std::vector<DirEntry> out;
  std::string dir = resolveCase(dirIn.empty() ? "." : dirIn);
  std::string prefix = dir == "/" ? "/" : dir + "/";
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* de = ::readdir(d)) {
      std::string name = de->d_name;
      // Hiding the store's files here also keeps them out of RemoveFiles, so a "*.*" there does
      // not delete the store beneath its tables.
      if (name == "." || name == ".." || isStoreFile(name) || !wildcardMatch(pattern, name))
        continue;
      struct stat st;
      // stat follows links, so an entry whose target is gone is left out of the list.
      if (::stat((prefix + name).c_str(), &st) != 0) continue;
      out.push_back({name, S_ISDIR(st.st_mode), false, S_ISDIR(st.st_mode) ? 0 : st.st_size});
    }
    ::closedir(d);
  }
  for (const std::string& table : rt::tablesIn(dir)) {
    // The extension added here only satisfies the name check; the listed one comes from the file
    // table. Table IDX022 gives number 22 and is listed as "IDX022.DAT".
    int number = recordFileNumber(table + ".TPS");
    const FileEntry* e = fileEntry(number);
    std::string name = table + (e && e->extension[0] ? e->extension : ".TPS");
    if (!wildcardMatch(pattern, name)) continue;
    out.push_back({name, false, true, recordFileSize(prefix + name, number)});
  }
  return out;
}

}  // namespace vm

using namespace vm;

int64_t GetFSize(const std::string& pathIn) {
  std::string path = nativePath(pathIn);
  std::string dir, base;
  splitPath(path, dir, base);
  if (base.empty()) return 0;
  if (!hasWildcard(base)) {
    std::string real = resolveCase(path);
    if (isRecordFileName(real)) return recordFileSize(real, recordFileNumber(base));
    struct stat st;
    // A directory named outright gives 0, in line with the sum below, which passes over
    // directories.
    return ::stat(real.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) ? st.st_size : 0;
  }
  int64_t sum = 0;
  for (const DirEntry& e : matchingEntries(dir, base))
    if (!e.directory) sum += e.size;
  return sum;
}

uint8_t ExistPath(uint8_t mode, uint8_t /*fileNumber*/, uint8_t quiet, const std::string& path,
                  const std::string& extra) {
  if (mode != 1 && mode != 3) return 0;
  std::string p = nativePath(path);
  if (p.empty() || p[0] != '/') return 0;
  std::string real = resolveCase(p);
  if (isDirectory(real)) return 1;
  if (!quiet && !rt::ui::unattended()) {
    rt::ui::beep();
    rt::ui::message("The specified path " + rt::clip(path) + " does not exist.\r\n" + extra,
                    " Path Not Found");
  }
  // The second isDirectory test accepts a directory that someone else created in the meantime.
  // mkdir makes only the last component, so a missing parent ends in the fatal box.
  if (mode == 3 && ::mkdir(real.c_str(), 0777) != 0 && !isDirectory(real)) {
    rt::ui::beep();
    rt::ui::fatalMessage("The specified directory " + rt::clip(path) + " could not be created.\r\n" +
                             "Vellamor will be halted.",
                         " Directory Creation Error");
    rt::ui::halt("Probable access rights violation");
  }
  return 0;
}

uint8_t DOSFunc(uint8_t op, uint8_t /*unused*/, const std::string& name, const std::string& second) {
  switch (op) {
    case RemoveFile: return removeOne(name);
    case RemoveFiles: return removeMatches(name, second);
    case FileExists: return exists(name);
    default: return 0;
  }
}

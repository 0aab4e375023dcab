// A disk that fills, for the tests of what the program does when there is
// no room left: while a FullDisk lives, SQLite writes every file through a
// file system of ours over the system's that refuses (SQLITE_FULL) any
// write that would make the files under a top directory take more than the
// room given, as a full file system refuses it. What the files take is
// measured on the disk before each growing write, so a journal deleted or
// a store file removed gives its room back. Connections opened before the
// FullDisk was made keep the system's file system.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

namespace fulldisk {

class FullDisk {
 public:
  explicit FullDisk(std::string top) : top_(std::move(top)) {
    self() = this;
    sqlite3_vfs_register(&shared().vfs, 1);
  }
  ~FullDisk() {
    sqlite3_vfs_register(shared().real, 1);
    self() = nullptr;
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // Leaves `bytes` of room beyond what the files take now.
  void leaveRoom(uint64_t bytes) { capacity_ = used() + bytes; }
  // As much room as the system's disk has.
  void unlimited() { capacity_ = std::numeric_limits<uint64_t>::max(); }
  // The room left now (0 when the files take all of it).
  uint64_t room() const {
    const uint64_t u = used();
    return u >= capacity_ ? 0 : capacity_ - u;
  }
  // What the files under the top directory take.
  uint64_t used() const {
    uint64_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(top_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec)) n += it->file_size(ec);
    return n;
  }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
    bool underTop;
  };
  // The file system stays registered for the process, as connections opened
  // through it may outlive the disk: without one it only passes on.
  struct Vfs {
    sqlite3_vfs* real;
    sqlite3_vfs vfs;
    sqlite3_io_methods methods;
  };

  static FullDisk*& self() {
    static FullDisk* disk = nullptr;
    return disk;
  }
  static sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  // Whether growing a file to `end` bytes finds no room.
  static bool noRoomFor(sqlite3_file* f, sqlite3_int64 end) {
    FullDisk* d = self();
    if (!d || !reinterpret_cast<File*>(f)->underTop) return false;
    sqlite3_int64 size = 0;
    if (realOf(f)->pMethods->xFileSize(realOf(f), &size) != SQLITE_OK || end <= size) return false;
    return static_cast<uint64_t>(end - size) > d->room();
  }

  static Vfs& shared() {
    static Vfs v = [] {
      Vfs s{};
      s.real = sqlite3_vfs_find(nullptr);
      s.vfs = *s.real;
      s.vfs.pNext = nullptr;
      s.vfs.zName = "vellamor-full-disk";
      s.vfs.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
      s.vfs.xOpen = &FullDisk::open;
      sqlite3_io_methods& m = s.methods;
      m.iVersion = 1;  // write-ahead logs and memory maps are left out: the stores use neither
      m.xClose = &FullDisk::close;
      m.xRead = [](sqlite3_file* g, void* b, int n, sqlite3_int64 o) {
        return realOf(g)->pMethods->xRead(realOf(g), b, n, o);
      };
      m.xWrite = [](sqlite3_file* g, const void* b, int n, sqlite3_int64 o) {
        if (noRoomFor(g, o + n)) return SQLITE_FULL;
        return realOf(g)->pMethods->xWrite(realOf(g), b, n, o);
      };
      m.xTruncate = [](sqlite3_file* g, sqlite3_int64 size) {
        if (noRoomFor(g, size)) return SQLITE_FULL;
        return realOf(g)->pMethods->xTruncate(realOf(g), size);
      };
      m.xSync = [](sqlite3_file* g, int flags) { return realOf(g)->pMethods->xSync(realOf(g), flags); };
      m.xFileSize = [](sqlite3_file* g, sqlite3_int64* size) {
        return realOf(g)->pMethods->xFileSize(realOf(g), size);
      };
      m.xLock = [](sqlite3_file* g, int l) { return realOf(g)->pMethods->xLock(realOf(g), l); };
      m.xUnlock = [](sqlite3_file* g, int l) { return realOf(g)->pMethods->xUnlock(realOf(g), l); };
      m.xCheckReservedLock = [](sqlite3_file* g, int* out) {
        return realOf(g)->pMethods->xCheckReservedLock(realOf(g), out);
      };
      m.xFileControl = [](sqlite3_file* g, int op, void* arg) {
        return realOf(g)->pMethods->xFileControl(realOf(g), op, arg);
      };
      m.xSectorSize = [](sqlite3_file* g) { return realOf(g)->pMethods->xSectorSize(realOf(g)); };
      m.xDeviceCharacteristics = [](sqlite3_file* g) {
        return realOf(g)->pMethods->xDeviceCharacteristics(realOf(g));
      };
      return s;
    }();
    return v;
  }

  static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    Vfs& v = shared();
    FullDisk* d = self();
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->underTop = name && d && std::string(name).rfind(d->top_, 0) == 0;
    file->base.pMethods = nullptr;
    const int rc = v.real->xOpen(v.real, name, file->real, flags, outFlags);
    if (file->real->pMethods) file->base.pMethods = &v.methods;
    return rc;
  }

  static int close(sqlite3_file* f) {
    sqlite3_file* real = realOf(f);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
  }

  std::string top_;
  uint64_t capacity_ = std::numeric_limits<uint64_t>::max();
};

}  // namespace fulldisk

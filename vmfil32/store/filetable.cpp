#include "vmfil32/store/filetable.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/control_file.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/keyrepair.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/source_files.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/wordindex_files.h"

namespace vm {
namespace {

using P = Place;
using L = LayoutRule;

constexpr int kLastNumber = FnLast;

// Numbers 14-16 and 36-38 are not defined. A record size is the bytes of one
// record as the file lays it out (a source's as the program that writes it
// does, a raw file's block); the declarations assert the same sizes.
const FileEntry kEntries[] = {
    {.number = FnCodes, .place = P::Database, .extension = ".TPS", .rule = L::RecreateWhenEmpty,
     .recordBytes = 59, .records = &Codes},
    {.number = FnForums, .place = P::Configuration, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 801, .records = &Forums},
    {.number = FnMsgNmbr, .place = P::Database, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 60, .records = &MsgNmbr},
    {.number = FnMsgText, .place = P::Database, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 12, .records = &MsgText},
    {.number = FnPerson, .place = P::Database, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 227, .records = &Person},
    {.number = FnSections, .place = P::Database, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 40, .records = &Sections},
    {.number = FnThreads, .place = P::Database, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 63, .records = &Threads},
    {.number = FnControl, .place = P::Configuration, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 205, .records = &Control},
    {.number = FnSIndex, .place = P::Database, .extension = ".TPS", .rule = L::RecreateWhenEmpty,
     .recordBytes = 8, .records = &SIndex},
    {.number = FnNewHR, .place = P::Temporary, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 503, .records = &NewHR},
    {.number = FnNavCisFile, .place = P::Source, .extension = "", .rule = L::Fatal,
     .recordBytes = 549, .source = &NavCisFile},
    {.number = FnRawFile, .place = P::Source, .extension = "", .rule = L::Fatal,
     .recordBytes = 10000, .source = &RawFile},
    {.number = FnMail, .place = P::Database, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 124, .records = &Mail},
    {.number = FnCCR, .place = P::Database, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 106, .records = &CCRFile},
    {.number = FnSaveFile, .place = P::Configuration, .extension = ".TPS",
     .rule = L::RecreateWhenEmpty, .recordBytes = 8, .records = &SaveFile},
    {.number = FnTempCC, .place = P::Temporary, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 106, .records = &TempCC},
    {.number = FnCiscommForum, .place = P::Source, .extension = "", .rule = L::Fatal,
     .recordBytes = 191, .source = &CiscommForum},
    {.number = FnCiscommMail, .place = P::Source, .extension = "", .rule = L::Fatal,
     .recordBytes = 146, .source = &CiscommMail},
    {.number = FnIdentity, .place = P::Database, .extension = ".DAT", .rule = L::RecreateWhenEmpty,
     .recordBytes = 765, .records = &Identity},
    {.number = FnPLINK, .place = P::Database, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 104, .records = &PLINK},
    {.number = FnTempID, .place = P::Temporary, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 64, .records = &TempID},
    {.number = FnMsgString, .place = P::Database, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 64, .records = &MsgString},
    {.number = FnTasks, .place = P::Configuration, .extension = ".TPS",
     .rule = L::RecreateWhenEmpty, .recordBytes = 96, .records = &Tasks},
    {.number = FnFileList, .place = P::Configuration, .extension = ".TPS",
     .rule = L::RecreateWhenEmpty, .recordBytes = 104, .records = &FileList},
    {.number = FnWordList, .place = P::WordIndex, .extension = ".DAT", .rule = L::Fatal,
     .recordBytes = 48, .records = &WordList},
    {.number = FnMasIdx, .place = P::WordIndex, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 8, .records = &MasIdx},
    {.number = FnStopWords, .place = P::Configuration, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 40, .records = &StopWords},
    {.number = FnTocFile, .place = P::Source, .extension = "", .rule = L::Fatal,
     .recordBytes = 10000, .source = &TocFile},
    {.number = FnSearch, .place = P::Temporary, .extension = ".TPS", .rule = L::AlwaysRecreate,
     .recordBytes = 4, .records = &Search},
    {.number = FnPurgeIdx, .place = P::WordIndex, .extension = ".DAT", .rule = L::RecreateWhenEmpty,
     .recordBytes = 8, .records = &PurgeIdx},
    {.number = FnBatches, .place = P::Configuration, .extension = ".TPS",
     .rule = L::RecreateWhenEmpty, .recordBytes = 177, .records = &Batches},
    {.number = FnTaskImports, .place = P::Configuration, .extension = ".TPS",
     .rule = L::RecreateWhenEmpty, .recordBytes = 13, .records = &TaskImports},
    {.number = FnWordDef, .place = P::WordIndex, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 44, .records = &WordDef},
    {.number = FnOuiFile, .place = P::Source, .extension = "", .rule = L::Fatal, .recordBytes = 369,
     .source = &OuiFile},
    {.number = FnTaskLog, .place = P::Configuration, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 25, .records = &TaskLog},
    {.number = FnTaskLogItems, .place = P::Configuration, .extension = ".TPS", .rule = L::Fatal,
     .recordBytes = 29, .records = &TaskLogItems},
};

int32_t gCounts[kLastNumber + 1];
bool gOpenRefused = false;  // the last opClose met a busy file and went on without it

// A text centred in a field of `width` characters.
std::string centred(const std::string& s, std::size_t width) {
  if (s.size() >= width) return s;
  std::size_t left = (width - s.size()) / 2;
  return std::string(left, ' ') + s + std::string(width - s.size() - left, ' ');
}

[[noreturn]] void fatal(const std::string& text, const std::string& caption,
                        const std::string& haltText = {}) {
  rt::ui::fatalMessage(text, caption);
  rt::ui::halt(haltText.empty() ? text : haltText);
}

[[noreturn]] void undefinedFile(int number) {
  fatal(centred("File no " + std::to_string(number) + " not defined!", 40) + "\r\n" +
            centred("Vellamor will terminate!", 40),
        "Program Failure!", "Program Failure!");
}

[[noreturn]] void otherOpenError(const std::string& name, int code, const std::string& text) {
  fatal("The file " + name + " cannot be opened.\r\n" + "Error no " + std::to_string(code) +
            "\r\n" + text + "\r\n" + "Vellamor will terminate.",
        "File Open Error");
}

std::string directoryOf(const std::string& name);

// The stores whose busy question the user answered by going on without
// them, with the user's actions at the answer; and whether a question is up.
std::map<std::string, uint64_t> gGoneOnWithout;
bool gAskingBusy = false;

// Another user has the file open exclusively (a word-indexing run, as a
// rule) or denies writing: true when the user chose to try again. One
// action of the user meets one question for a store: an open that the
// answer's own wait (its timers) or the rest of the same action brings
// about goes on without the file as the user chose.
bool busyFileRetried(const std::string& name) {
  const std::string store = directoryOf(name);
  auto answered = gGoneOnWithout.find(store);
  if (gAskingBusy || (answered != gGoneOnWithout.end() && answered->second == rt::ui::userActions()))
    return false;
  gAskingBusy = true;
  const bool retry =
      rt::ui::message("The file " + name + " is in use by another user:|the database is busy " +
                          "with word indexing.|Retry when it is done, or Cancel to go on " +
                          "without it.",
                      "Database Busy", rt::ui::Icon::Exclamation,
                      rt::ui::ButtonRetry | rt::ui::ButtonCancel,
                      rt::ui::ButtonCancel) == rt::ui::ButtonRetry;
  gAskingBusy = false;
  if (retry)
    gGoneOnWithout.erase(store);
  else
    gGoneOnWithout[store] = rt::ui::userActions();
  return retry;
}

// A file that cannot be made for want of room on its disk: a clear box, and
// the caller goes on without it as without a busy file (openRefused).
void noRoom(const std::string& name) {
  rt::ui::message("The file " + name + " cannot be created:\r\nthere is no room left on its disk." +
                      "\r\nMake room on the disk and try again.",
                  "Disk Full", rt::ui::Icon::Exclamation);
  gOpenRefused = true;
  rt::setError(rt::ErrDiskFull, "Disk full");
}

std::string directoryOf(const std::string& name) {
  auto slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

// A directory global as a path without trailing "/" (the root stays "/").
std::string dirGlobal(std::string_view value) {
  std::string d = nativePath(value);
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

// "IDX" + the number in three digits + the extension.
std::string baseName(const FileEntry& e) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", e.number);
  return std::string("IDX") + digits + e.extension;
}

// The files of the temporary directory: each is made again when needed (an
// import's and a merge's files are deleted at its start and at its end, the
// last search's IDs at each browse's start), so their store commits without syncs.
const std::vector<std::string>& temporaryFiles() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const FileEntry& e : kEntries)
      if (e.place == Place::Temporary) n.push_back(baseName(e));
    return n;
  }();
  return names;
}

int openOnce(const FileEntry& e, const std::string& name, rt::OpenMode mode) {
  std::string physical = resolveCase(name);
  if (e.source) return e.source->open(physical);
  e.records->setName(physical);
  return e.records->open(mode);
}

void closeFile(const FileEntry& e) {
  if (e.source) {
    e.source->close();
  } else {
    e.records->close();
  }
}

const FileEntry& definedEntry(int number) {
  const FileEntry* e = fileEntry(number);
  if (!e) undefinedFile(number);
  return *e;
}

bool samePath(const std::string& a, const std::string& b) {
  std::error_code ec1, ec2;
  auto ca = std::filesystem::weakly_canonical(resolveCase(a), ec1);
  auto cb = std::filesystem::weakly_canonical(resolveCase(b), ec2);
  if (ec1 || ec2) return resolveCase(a) == resolveCase(b);
  return ca == cb;
}

// Whether two files lie in one directory's store by their places: a
// database's files and its word index's may share one.
bool placesMeet(Place a, Place b) {
  auto ofDatabase = [](Place p) { return p == Place::Database || p == Place::WordIndex; };
  return a == b || (ofDatabase(a) && ofDatabase(b));
}

// The file whose keys the open found incomplete, and the other closed files
// of its store whose keys are incomplete too (a job that left keys to its
// end leaves them in several files), so that one notice stands for the
// repair of them all.
std::vector<DamagedFile> damagedFiles(const FileEntry& damaged, const std::string& name) {
  std::vector<DamagedFile> files{{damaged.records, name}};
  for (const FileEntry& e : kEntries) {
    if (&e == &damaged || !e.records || e.records->isOpen() || !placesMeet(e.place, damaged.place))
      continue;
    const std::string other = BuildFileName(e.number);
    if (!samePath(directoryOf(other), directoryOf(name)) || !rt::tableExists(resolveCase(other)))
      continue;
    if (openOnce(e, other, rt::OpenMode::Shared) == rt::ErrDamagedKeys)
      files.push_back({e.records, other});
    else
      e.records->close();
  }
  return files;
}

// Completes the missing keys of the file and of those beside it, the event
// loop running meanwhile. The indexes that are there are current (SQLite
// keeps them with the records; a key left to a job's end is dropped
// whole), so only the missing ones are built. A rebuild that fails ends
// the program.
void rebuildKeys(const FileEntry& e, const std::string& name) {
  const std::vector<DamagedFile> files = damagedFiles(e, name);
  const int failed = repairKeys(files);
  if (failed >= 0)
    fatal("The file " + files[static_cast<size_t>(failed)].name + " cannot be rebuilt.\r\n" +
              "Vellamor will terminate.",
          "File Rebuild Error");
}

// A file whose keys are being rebuilt belongs to the repair until it ends:
// an open that a timer brings about meanwhile goes on without it, as
// without a busy file, and the other actions leave it alone.
bool heldByKeyRepair(uint8_t action, const FileEntry& e) {
  if (!e.records || !keyRepairHolds(e.records)) return false;
  if (action == OpOpenShared || action == OpOpenExclusive) {
    gOpenRefused = true;
    rt::setError(rt::ErrAccessDenied, "Access Denied: the keys of the file are being rebuilt");
  }
  return true;
}

void applyAction(uint8_t action, int number) {
  if (action > OpTestOpen) return;
  const FileEntry& e = definedEntry(number);
  if (heldByKeyRepair(action, e)) return;
  int32_t& count = gCounts[number];
  switch (action) {
    case OpCloseCounted:
      if (--count <= 0) {
        count = 0;
        closeFile(e);
      }
      break;
    case OpOpenShared:
    case OpOpenExclusive:
      if (count <= 0) {
        count = 0;
        rt::OpenMode mode = action == OpOpenShared ? rt::OpenMode::Shared : rt::OpenMode::Exclusive;
        OpenChecked(number, BuildFileName(number), mode);
        if (gOpenRefused) break;
      }
      ++count;
      break;
    case OpEmpty: {
      std::string name = BuildFileName(number);
      closeFile(e);
      count = 0;
      OpenChecked(number, name, rt::OpenMode::DenyWrite);
      int err = e.records ? e.records->empty() : rt::ErrAccessDenied;
      closeFile(e);
      count = 0;
      if (err)
        fatal("The file " + name + " cannot be emptied.\r\n" + "Exclusive access not granted \r\n" +
                  "Vellamor will terminate.",
              "File Empty Error");
      break;
    }
    case OpCloseForced:
      count = 0;
      closeFile(e);
      break;
    case OpDeleteFile: {
      count = 0;
      closeFile(e);
      std::string name = BuildFileName(number);
      // Source files belong to other programs: the table never removes them.
      if (!e.source && DOSFunc(FileExists, 0, name, ""))
        DOSFunc(RemoveFile, 0, name, "");
      break;
    }
    case OpTestOpen: {
      std::string name = BuildFileName(number);
      closeFile(e);
      int err = openOnce(e, name, rt::OpenMode::DenyWrite);
      std::string text = rt::errorText();
      if (err == rt::ErrLayoutDiffers) TestOpenFailed = 1;
      closeFile(e);
      count = 0;
      rt::setError(err, text);  // the caller reads the open's error
      break;
    }
    default:
      break;
  }
}

}  // namespace

const FileEntry* fileEntry(int number) {
  for (const FileEntry& e : kEntries)
    if (e.number == number) return &e;
  return nullptr;
}

int32_t fileOpenCount(int number) {
  return fileEntry(number) ? gCounts[number] : 0;
}

bool heldOpenByTable(const std::string& path) {
  std::string p = nativePath(path);
  auto slash = p.find_last_of('/');
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  bool storeFile = rt::compareNoCase(base, "vellamor.db") == 0;
  for (const FileEntry& e : kEntries) {
    bool open = e.source ? e.source->isOpen() : e.records->isOpen();
    if (!open) continue;
    const std::string& name = e.source ? e.source->name() : e.records->name();
    if (samePath(name, p)) return true;
    if (storeFile && !e.source && samePath(directoryOf(name), directoryOf(p))) return true;
  }
  return false;
}

void opClose(uint8_t action, std::initializer_list<int> files) {
  gOpenRefused = false;
  for (auto it = files.begin(); it != files.end(); ++it) {
    applyAction(action, *it);
    if (!gOpenRefused) continue;
    // All or none: what this call opened is closed again.
    for (auto done = files.begin(); done != it; ++done) applyAction(OpCloseCounted, *done);
    return;
  }
}

bool openRefused() { return gOpenRefused; }

void deleteFilesTogether(std::initializer_list<int> files) {
  bool records = true;
  for (int n : files) {
    const FileEntry* e = fileEntry(n);
    records = records && e && e->records && !e->source;
  }
  opClose(OpCloseForced, files);
  if (records) {
    std::vector<std::string> names;
    for (int n : files) names.push_back(resolveCase(nativePath(BuildFileName(n))));
    if (rt::removeWholeStore(names)) return;
  }
  opClose(OpDeleteFile, files);
}

std::string wordIndexFileName(int number, std::string_view dirnamn) {
  const FileEntry* e = fileEntry(number);
  const std::string dir = dirGlobal(dirnamn);
  if (!e || e->place != Place::WordIndex || dir.empty()) return {};
  return dirGlobal(MasIdxPath.view()) + "/" + dir + "/" + baseName(*e);
}

}  // namespace vm

using namespace vm;

std::string BuildFileName(int number) {
  const FileEntry* e = fileEntry(number);
  if (!e) return {};
  std::string base = baseName(*e);
  std::string dirnamn = dirGlobal(Mem.Dirnamn.view());
  std::string name;
  switch (e->place) {
    case Place::Configuration:
      name = dirGlobal(Mem.Net.view()) + "/CFG/" + base;
      break;
    case Place::Temporary:
      rt::setDisposableDir(dirGlobal(Mem.TempDir.view()), temporaryFiles());
      name = dirGlobal(Mem.TempDir.view()) + "/" + base;
      break;
    case Place::Source:
      name = nativePath(FileTmpName.view());
      break;
    case Place::WordIndex:
      // A file of a database lies in the database's own directory, never in
      // the top directory itself.
      if (!dirnamn.empty()) name = dirGlobal(MasIdxPath.view()) + "/" + dirnamn + "/" + base;
      break;
    case Place::Database:
      if (!dirnamn.empty()) name = dirGlobal(Mem.FileDir.view()) + "/" + dirnamn + "/" + base;
      break;
  }
  FileName = name;
  if (name.empty())
    fatal("The file " + name + " cannot be opened.\r\n" +
              "The filename is not a valid DOS file name or the path does not exist \r\n" +
              "Vellamor will terminate.",
          "Invalid File Name Error");
  if (e->place == Place::WordIndex &&
      rt::toUpper(dirGlobal(Mem.FileDir.view())) != rt::toUpper(dirGlobal(MasIdxPath.view())))
    ExistPath(3, 0, 1, dirGlobal(MasIdxPath.view()) + "/" + dirnamn, "");
  return name;
}

void OpenChecked(int number, const std::string& name, rt::OpenMode mode) {
  const FileEntry& e = definedEntry(number);
  if (e.source) mode = rt::OpenMode::ReadOnly;
  FileName = name;
  // Each pass either opens the file or repairs what the last one met; a
  // repair that does not take ends the program rather than looping.
  constexpr int kMaxPasses = 6;
  for (int pass = 1;; ++pass) {
    int err = openOnce(e, name, mode);
    if (err == rt::NoError || err == rt::ErrFileAlreadyOpen) return;
    std::string text = rt::errorText();
    if (pass == kMaxPasses) otherOpenError(name, err, text);
    switch (err) {
      case rt::ErrFileNotFound:
        if (e.records && e.records->create() == rt::NoError) continue;
        if (rt::errorCode() == rt::ErrDiskFull) return noRoom(name);
        fatal("The file " + name + " is missing!\r\n" +
                  "This file cannot be created by the program\r\n" + "and Vellamor will terminate.",
              "File Open Error");
      case rt::ErrPathNotFound:
        fatal("The path " + directoryOf(name) + " does not exist.\r\nVellamor will terminate.",
              "Path Not Found", "Check your directory setup in Preferences and run File/Rebuild.");
      case rt::ErrDiskFull:  // its directory's store could not be made
        return noRoom(name);
      case rt::ErrAccessDenied:
        if (e.records && e.records->refusedInUse()) {
          if (busyFileRetried(name)) {
            --pass;  // waiting for another user is no failed repair
            continue;
          }
          gOpenRefused = true;
          rt::setError(err, text);
          return;
        }
        fatal("The file " + name + " cannot be opened!\r\n" + "Vellamor will terminate.",
              " File Open Error - Access denied",
              "Check your network access rights or the possible need for SHARE or VSHARE");
      case rt::ErrInvalidFileName:
        fatal("The file " + name + " cannot be opened.\r\n" +
                  "The filename is not a valid DOS file name \r\n" + "Vellamor will terminate.",
              "Invalid File Name Error");
      case rt::ErrDamagedKeys:
        if (!e.records) otherOpenError(name, err, text);
        rt::ui::message("The file " + name + " cannot be opened\r\n" +
                            "due to corrupted indices.\r\n" + "Automatic rebuild will take place.",
                        "File Open Error - Bad keys");
        rebuildKeys(e, name);
        FileName = name;
        continue;
      case rt::ErrLayoutDiffers: {
        bool recreate = e.records && (e.rule == LayoutRule::AlwaysRecreate ||
                                      (e.rule == LayoutRule::RecreateWhenEmpty &&
                                       rt::tableRecords(e.records->name()) == 0));
        if (!recreate)
          fatal("The file " + name + " cannot be opened\r\n" +
                    "as the file definition is incorrect.\r\n" + "Vellamor will terminate.",
                " File Open Error - Invalid record declaration");
        gCounts[number] = 0;
        closeFile(e);
        // A file that cannot be removed (another user has it open) would
        // come back with the same error for ever.
        if (int removed = rt::removeTable(e.records->name()))
          otherOpenError(name, removed, rt::errorText());
        continue;
      }
      default:
        otherOpenError(name, err, text);
    }
  }
}

// What a rebuild finds on disk: the log, the top and database directories,
// the kind of a database directory and its identity record.
#include <cstdio>
#include <span>

#include "runtime/records/error.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/rebuild.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"

namespace vm {

// ---- the log ----------------------------------------------------------------

RebuildLog::RebuildLog() : path_(topDirectory(Mem.Net.view()) + "/CFG/TestDB.Txt") {
  // A failed create skips the open, so file_ stays closed and the run goes on without a log after
  // one box.
  if (rt::TextFile::create(path_) != rt::NoError ||
      file_.open(path_, rt::TextFile::ReadWrite) != rt::NoError)
    failed();
}

RebuildLog::~RebuildLog() { file_.close(); }

void RebuildLog::line(std::string_view text) {
  // A log that did not open was reported by the constructor, so its lines are dropped here without
  // another box.
  if (!file_.isOpen()) return;
  // Written out at once: a run that ends the program still leaves its log.
  if (file_.add(text) != rt::NoError || file_.flush() != rt::NoError) failed();
}

void RebuildLog::failed() {
  // At most one box per log: on a full disk, each further line would otherwise bring up its own.
  if (reported_) return;
  reported_ = true;
  rt::ui::message("The log file " + path_ + " cannot be written.\r\n" + rt::errorText(),
                  "Log File Error", rt::ui::Icon::Hand);
}

namespace {

// ---- the kind of a directory ------------------------------------------------

struct KindFile {
  int number;
  // Goes into the log between the verdict and the word "file", as in "OK .. testing mail header
  // file" followed by the file name.
  const char* label;
};

const KindFile kMailFiles[] = {
    {FnMail, "mail header"}, {FnMsgText, "mail text"}, {FnPerson, "mail partner"}};
const KindFile kForumFiles[] = {{FnMsgNmbr, "Forum msg header"},
                                {FnMsgText, "Forum msg text"},
                                {FnSections, "Forum section"},
                                {FnThreads, "Forum thread"},
                                {FnPerson, "Forum member"}};
// The same file numbers as for a forum, under other labels. What tells the two kinds apart on disk
// is FnMsgString, which DetectDatabaseType looks for.
const KindFile kNewsFiles[] = {{FnMsgNmbr, "newsgroup header"},
                               {FnMsgText, "newsgroup text"},
                               {FnSections, "newsgroup section"},
                               {FnThreads, "newsgroup thread"},
                               {FnPerson, "newsgroup participant"}};

// An unknown kind gives an empty span, for which testDatabaseFiles would return true with nothing
// tested; DetectDatabaseType therefore returns before the test when the kind is 0.
std::span<const KindFile> filesOf(uint8_t kind) {
  switch (kind) {
    case KindMail: return kMailFiles;
    case KindForum: return kForumFiles;
    case KindNewsgroup: return kNewsFiles;
    default: return {};
  }
}

// The files whose presence tells the kind, in the order the log lists them.
const int kTellingFiles[] = {FnMsgNmbr, FnThreads, FnMail, FnMsgString, FnPerson};

// Built from Mem at each call, so Mem.Dirnamn must already name the directory to examine when
// detection starts.
std::string directoryPath() {
  return databaseDirectory(Mem.FileDir.view(), rt::clip(Mem.Dirnamn.view()));
}

// The number is padded to three digits: 3 gives "IDX003.TPS" and 25 gives "IDX025.TPS".
std::string fileBase(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "IDX%03d.TPS", number);
  return name;
}

bool present(int number) {
  return DOSFunc(FileExists, 0, directoryPath() + "/" + fileBase(number), "") == 1;
}

void logMissingKind(RebuildLog& log) {
  log.line("Error .. Database type not recognizable");
  for (int number : kTellingFiles)
    log.line(".. " + directoryPath() + "/" + fileBase(number) +
             (present(number) ? " exists" : " does not exist"));
  log.line("This database may contains surplus files that do not belong there.");
  log.line("Please remove them (see below) and run Rebuild again.");
  log.line("1. A Mail database should never contain idx003.tps,idx007.tps or idx025.tps.");
  log.line("2. A Forum message database should never contain idx013.tps or idx025.tps.");
  log.line("3. A Newsgroup database should never contain idx013.tps.");
  log.line("");
}

}  // namespace

bool testOpenPasses(int number) {
  // The test-open reports through this global flag. It is cleared before, so that an earlier
  // failure does not count against this file, and again afterwards, so that this failure does not
  // leak into a later test.
  TestOpenFailed = 0;
  OP_CLOSE(OpTestOpen, number);
  bool passed = TestOpenFailed == 0;
  TestOpenFailed = 0;
  return passed;
}

bool usableFile(int number) {
  // Existence must be asked first, because a missing file passes the test-open.
  return DOSFunc(FileExists, 0, BuildFileName(number), "") == 1 && testOpenPasses(number);
}

namespace {

// Each file of the kind test-opened, one log line each; false when any
// meets a record layout other than its declaration.
bool testDatabaseFiles(RebuildLog& log, uint8_t kind) {
  bool all = true;
  for (const KindFile& f : filesOf(kind)) {
    // The log line below takes the file's name from the global FileName, so it has to be written
    // before the next file is test-opened.
    bool passed = testOpenPasses(f.number);
    log.line(std::string(passed ? "OK .. testing " : "Faling test ") + f.label + " file " +
             FileName.clip());
    // No early exit after a failure: the user gets a verdict on each file of the kind in one run.
    all = all && passed;
  }
  return all;
}

// A directory that holds a person file only: a mail database that has not
// received mail yet, when that file holds exactly its owner.
uint8_t singlePersonKind(RebuildLog& log) {
  // The layout is tested before the shared open below, which relies on the file having the
  // declared one. That the file exists was settled by the caller.
  if (!testOpenPasses(FnPerson)) {
    log.line("Faling test single person file " + FileName.clip());
    return 0;
  }
  OP_CLOSE(OpOpenShared, FnPerson);
  int64_t persons = Person.records();
  std::string name = FileName.clip();
  OP_CLOSE(OpCloseCounted, FnPerson);
  // One person is the owner alone. An empty file or one with two or more persons does not prove a
  // mail database and gives 0.
  if (persons == 1) {
    log.line("OK .. testing single person file " + name);
    return KindMail;
  }
  log.line("Faling test multi person file" + name);
  return 0;
}

}  // namespace

// Presence is read once into five flags, and the first matching rule wins. Message headers with
// threads give a forum, the same with message-ID strings a newsgroup. Mail headers next to message
// headers match no rule, nor do message headers without threads; both end as 0 with the presence
// list in the log. A matching kind still becomes 0 when one of its files fails the test-open.
uint8_t DetectDatabaseType(RebuildLog& log) {
  const bool msg = present(FnMsgNmbr), thr = present(FnThreads), mai = present(FnMail),
             mst = present(FnMsgString), per = present(FnPerson);
  uint8_t kind = 0;
  if (mai && !msg)
    kind = KindMail;
  else if (mst && msg && thr && !mai)
    kind = KindNewsgroup;
  else if (msg && thr && !mai && !mst)
    kind = KindForum;
  else if (per && !msg && !thr && !mai && !mst)
    return singlePersonKind(log);
  if (kind == 0) {
    logMissingKind(log);
    return 0;
  }
  return testDatabaseFiles(log, kind) ? kind : 0;
}

std::string_view rebuildKindLabel(uint8_t kind) {
  // The labels are padded to the same 12 characters, so that the log's columns line up; a new
  // label must keep that width.
  switch (kind) {
    case KindForum: return "Forum      F";
    case KindMail: return "Mail       F";
    case KindNewsgroup: return "Newsgroup  F";
    default: return "Invalid DB F";
  }
}

bool storedIdentity() {
  if (!usableFile(FnIdentity)) return false;
  OP_CLOSE(OpOpenShared, FnIdentity);
  // Each condition guards the next: an empty file is not read, and the record is fetched only once
  // the file is positioned at its start. The file is closed below whatever the outcome.
  bool read = Identity.records() > 0 && Identity.set() == rt::NoError &&
              Identity.next() == rt::NoError;
  OP_CLOSE(OpCloseCounted, FnIdentity);
  return read;
}

}  // namespace vm

// ---- the directories ---------------------------------------------------------

namespace {

bool directoryExists(const std::string& path) { return ExistPath(1, 0, 1, path, "") == 1; }

bool checkTop(const std::string& path, const char* what, const char* where) {
  if (directoryExists(path)) return true;
  rt::ui::beep();
  rt::ui::message(std::string(what) + path + " does not exist!\r\n" + where, "Warning!",
                  rt::ui::Icon::Information, rt::ui::ButtonOk);
  return false;
}

// A row whose database directory is gone: removed after the user's OK;
// Cancel ends the program.
void missingDatabaseDirectory(const ForumsRecord& row, const std::string& path) {
  rt::ui::beep();
  int answer = rt::ui::message(
      "Directory path " + path + " for database " + row.DESCRIPTION.clip() +
          " does not exist! If you press OK this database " +
          "definition will be removed. If you press Cancel Vellamor will be aborted.",
      "Warning!", rt::ui::Icon::Information, rt::ui::ButtonOk | rt::ui::ButtonCancel);
  // Whatever is not OK ends the program here, so the deletion below runs only with the user's
  // consent.
  if (answer != rt::ui::ButtonOk) rt::ui::halt("Program aborted!");
  Forums.clear();
  FOR.ID = row.ID;
  // The row is read again by its key under a hold and deleted only if that worked. If another user
  // holds it, HoldRec has shown its box and the row stays in the list.
  if (HoldRec(Forums, &FOR_ForumKey, 1, 0, "") == 1) UppDat(Forums, UpdDelete, UpdRelease);
}

}  // namespace

uint8_t CheckDirectories() {
  const std::string data = vm::topDirectory(Mem.FileDir.view());
  const std::string words = vm::topDirectory(MasIdxPath.view());
  const std::string temp = vm::topDirectory(Mem.TempDir.view());
  bool dataOk = checkTop(data, "Database directory path ",
                         "Check the directory for database files in Preferences.");
  bool wordsOk = checkTop(words, "Lexiprobe index file directory path ",
                          "Check the directory for Lexiprobe index files in Preferences.");
  bool tempOk = checkTop(temp, "The temporary file directory path ",
                         "Check the directory for temporary files in Preferences.");
  // Without the data directory each row's directory would look missing, and the user would be
  // asked to remove the whole list.
  if (dataOk) {
    // When both paths are the same apart from case, such as "D:/Data" and "D:/DATA", the
    // word-index directories are the database directories themselves and need no creating.
    const bool ownWordDirs = wordsOk && rt::toUpper(words) != rt::toUpper(data);
    rt::Cursor c(Forums, &FOR_ForumKey);
    rt::Row r;
    while (c.next(r) == rt::NoError) {
      ForumsRecord row = vm::forumsRecordOf(r);
      std::string dirnamn = vm::databaseDirName(row.DIRNUMBER);
      std::string path = data + "/" + dirnamn;
      if (!directoryExists(path)) {
        missingDatabaseDirectory(row, path);
      } else if (ownWordDirs) {
        std::string wordDir = words + "/" + dirnamn;
        if (!directoryExists(wordDir)) ExistPath(3, 0, 1, wordDir, "");
      }
    }
  }
  // Only the top directories decide the result; rows removed in the loop do not turn it into 0.
  return dataOk && wordsOk && tempOk ? 1 : 0;
}

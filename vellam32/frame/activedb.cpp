#include "vellam32/frame/activedb.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "runtime/records/error.h"
#include "runtime/ui/registry.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/wordindex/purged_words.h"

namespace {

std::string databaseDirectory() {
  return vm::nativePath(Mem.FileDir.view()) + "/" + Mem.Dirnamn.clip();
}

// A try of the row in FOR: being able to enter its directory is the only
// test; the database's files are not opened here.
bool tryDatabase() {
  Mem.Description = FOR.DESCRIPTION.view();
  Mem.Dirnamn = "F" + std::to_string(FOR.DIRNUMBER);
  std::string dir = vm::resolveCase(databaseDirectory());
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec) || ::access(dir.c_str(), X_OK) != 0) return false;
  v32::makeActive();
  return true;
}

uint8_t openDefault() {
  if (Forums.set(nullptr) != rt::NoError || Forums.next() != rt::NoError) return 1;
  int32_t wanted = 0;
  std::string unused;
  Konfig(KonfigGet1, CfgDefaultDatabase, wanted, unused);
  if (wanted != 0) {
    Forums.clear();
    FOR.ID = static_cast<uint32_t>(wanted);
    if (Forums.get(FOR_ForumKey) == rt::NoError && tryDatabase()) return 0;
  }
  if (Forums.set(nullptr) != rt::NoError) return 1;
  while (Forums.next() == rt::NoError)
    if (tryDatabase()) return 0;
  return 1;
}

void forceCloseFiles() {
  OP_CLOSE(OpCloseForced, FnSIndex, FnCodes, FnMsgNmbr, FnMsgText, FnPerson, FnSections, FnThreads,
           FnMail, FnCCR);
  OP_CLOSE(OpCloseForced, FnIdentity, FnPLINK, FnWordList, FnMasIdx, FnSearch, FnPurgeIdx);
  OP_CLOSE(OpCloseForced, FnControl, FnForums, FnStopWords, FnBatches, FnTasks, FnTaskImports);
}

// Removes the active database's files and then the database itself. With
// no active database there is nothing to remove: Mem.Dirnamn may still name
// a directory that a failed try of OpenDefaultDatabase left there.
void removeActiveDatabase() {
  // Only a database's own directory "F" + digits, which exists, is ever emptied.
  if (Mem.ForumNumber == 0 || !vm::isDatabaseDirName(Mem.Dirnamn.clipped())) return;
  std::string dir = databaseDirectory();
  struct stat st;
  if (::stat(vm::resolveCase(dir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if (DOSFunc(RemoveFiles, 0, "*.TPS", dir)) {
    if (DOSFunc(RemoveFiles, 0, "*.DAT", dir) && DOSFunc(RemoveFiles, 0, "*.K*", dir) &&
        DOSFunc(RemoveFiles, 0, "*.I*", dir))
      ::rmdir(vm::resolveCase(dir).c_str());
    SemaFore(SemaDeleteDatabase);
  }
  Mem.ForumNumber = 0;
}

}  // namespace

uint8_t OpenDefaultDatabase() {
  OP_CLOSE(OpOpenShared, FnForums, FnControl);
  uint8_t result = openDefault();
  OP_CLOSE(OpCloseCounted, FnForums, FnControl);
  return result;
}

uint8_t CloseDatabaseWindows(uint8_t request) {
  using namespace rt::ui;
  if (request == 2 || request == 9 || request >= 16) return 0;
  if (request == CloseForExit) {
    if (IndexingInProgress != 0) return 0;
    for (std::string_view group : {FindGroup, ImportGroup, NotToolsGroup})
      if (closeGroup(group)) return 1;
    return 0;
  }
  if (request == CloseForWordIndexSetup && IndexingInProgress != 0) return 0;
  for (std::string_view group : {FindGroup, NotToolsGroup})
    if (closeGroup(group)) return 1;
  forceCloseFiles();
  if (request == CloseForRemoval) removeActiveDatabase();
  return 0;
}

namespace v32 {

void makeActive() {
  Mem.Description = FOR.DESCRIPTION.view();
  Mem.Dirnamn = "F" + std::to_string(FOR.DIRNUMBER);
  Mem.ForumNumber = FOR.ID;
  Mem.ForumCheck = FOR.DUMMY;
  Mem.ForumType = FOR.TYPE;
  Mem.PersonID = static_cast<int32_t>(FOR.PERSONID);
  Mem.WordListIndexNeedsUpdate = FOR.WORDLISTINDEXNEEDSUPDATE;
  // Counts an interrupted import left wrong are counted again first, and
  // the word occurrences of what an interrupted purge deleted go.
  vm::import::finishPendingCounts();
  vm::words::finishPurgedWords();
}

}  // namespace v32

/*
 * Keeps the list of databases: looks rows up by ID, directory number or name, adds forum and mail
 * databases, and removes them. The lookups read through cursors into records of their own, while
 * adding and removing work on the shared record buffers, such as FOR for Forums. A caller
 * therefore fills FOR before adding, and the code here completes it with the ID, directory number,
 * date and kind. Mem.Dirnamn is set to the new directory before the identity record is written.
 * Removal takes its target from Mem.ForumNumber and Mem.Dirnamn, which setActiveDatabase sets from
 * one row.
 */
#include "vmfil32/store/catalogue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "runtime/records/error.h"
#include "runtime/records/transaction.h"
#include "runtime/text/datetime.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/control_file.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/persons.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/task_files.h"

// Where addForumDatabase starts its search for a directory number. ForumLup works it out anew and
// each forum database added moves it on; it is only a starting point, as freeDirNumber tests it
// again.
uint32_t NextDirNumber = 1;

namespace {

// SemaFore code 209 calls DeleteDatabase on the caller's thread.
[[maybe_unused]] const bool deleteRegistered = vm::registerSemaProcedure(SemaDeleteDatabase, [] {
  DeleteDatabase();
  return uint8_t{0};
});

}  // namespace

namespace {

// The record files of a directory: those of the record layer and any left
// by older versions under the same names. Nothing else in a database
// directory is the database's.
const char* const kRecordFilePatterns[] = {"IDX???.TPS", "IDX???.DAT"};

vm::DatabaseList& databaseList() {
  // A static inside the function is built on first use, so setDatabaseList also works when called
  // while other statics are being initialised.
  static vm::DatabaseList list;
  return list;
}

const char* imageOf(const ForumsRecord& r) { return reinterpret_cast<const char*>(&r); }

bool isDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(vm::resolveCase(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

namespace vm {

std::string databaseDirName(uint32_t n) { return "F" + std::to_string(n); }

// Cuts trailing slashes but leaves a lone "/" standing, so "/data//" becomes "/data".
std::string topDirectory(std::string_view global) {
  std::string d = nativePath(global);
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

std::string databaseDirectory(std::string_view top, const std::string& dirnamn) {
  std::string t = topDirectory(top);
  // A blank top directory gives an empty path. Without this test the result would be "/F3", a
  // directory at the root of the file system.
  return t.empty() ? std::string() : t + "/" + dirnamn;
}

ForumsRecord forumsRecordOf(const rt::Row& row) {
  ForumsRecord r;
  // Copies raw bytes, so the row's image must be at least as long as ForumsRecord.
  std::memcpy(static_cast<void*>(&r), row.image.data(), sizeof r);
  return r;
}

// The seek lands on the first ID at or after the wanted one, hence the comparison at the end. With
// IDs 3 and 7 in the list, a search for 5 reads 7 and returns false, and out then holds row 7.
// Forums must be open already.
bool rowById(uint32_t id, ForumsRecord& out) {
  ForumsRecord probe{};
  probe.ID = id;
  rt::Cursor c(Forums, &FOR_ForumKey);
  c.seek(imageOf(probe));
  rt::Row row;
  if (c.next(row) != rt::NoError) return false;
  out = forumsRecordOf(row);
  return out.ID == id;
}

bool rowByDirNumber(uint32_t n, ForumsRecord& out) {
  ForumsRecord probe{};
  probe.DIRNUMBER = n;
  rt::Cursor c(Forums, &FOR_DirKey);
  c.seek(imageOf(probe));
  rt::Row row;
  if (c.next(row) != rt::NoError) return false;
  out = forumsRecordOf(row);
  return out.DIRNUMBER == n;
}

// Databases of different kinds may share a name, so the loop walks all rows of that name until the
// kind fits and stops at the first other name. When it returns false, out may hold a row that was
// passed over.
bool databaseNamed(std::string_view typed, uint8_t kind, ForumsRecord& out) {
  const std::string want = rt::toUpper(rt::clipped(typed));
  if (want.empty()) return false;
  OP_CLOSE(OpOpenShared, FnForums);
  ForumsRecord probe{};
  probe.DESCRIPTION = want;
  rt::Cursor c(Forums, &FOR_AlphaKey);
  c.seek(imageOf(probe));
  rt::Row row;
  bool found = false;
  while (!found && c.next(row) == rt::NoError) {
    out = forumsRecordOf(row);
    if (rt::toUpper(out.DESCRIPTION.clip()) != want) break;
    found = out.TYPE == kind;
  }
  OP_CLOSE(OpCloseCounted, FnForums);
  return found;
}

}  // namespace vm

using vm::databaseDirectory;
using vm::forumsRecordOf;
using vm::rowByDirNumber;
using vm::rowById;

// ---- identity record --------------------------------------------------------

IdentityRecord vm::identityOf(const ForumsRecord& row) {
  // Fields that do not apply, such as the addresses of a database that is not a mail one, keep
  // their initial values. UpdREF compares the whole record byte by byte, so stray contents here
  // would cause a needless write.
  IdentityRecord work{};
  work.TYPE = row.TYPE;
  work.DESCRIPTION = row.DESCRIPTION;
  if (row.TYPE == KindMail) {
    work.PERSONID = static_cast<int32_t>(row.PERSONID);
    work.MAILADDRESS = row.MAILADDRESS;
    // The list of addresses ends at the first blank entry; entries behind a gap are not copied.
    for (int i = 0; i < 10 && !row.ALTADDRESS[i].blank(); ++i)
      work.ALTADDRESS[i] = row.ALTADDRESS[i];
  }
  return work;
}

// Brings the identity record in line with FOR, writing only when it is absent or differs. The
// result is 1 when nothing had to be written. mode goes on to UppDat: addMailRows passes
// UpdRollback so that a failure undoes its transaction, addForumDatabase has none and passes
// UpdRelease.
uint8_t UpdREF(uint8_t mode) {
  const IdentityRecord work = vm::identityOf(FOR);
  OP_CLOSE(OpOpenShared, FnIdentity);
  uint8_t result = 1;
  int64_t records = Identity.records();
  if (records > 0) {
    // A record that cannot be read is left as it is.
    Identity.set();
    if (Identity.next() == rt::NoError && std::memcmp(&REF, &work, sizeof work) != 0) {
      REF = work;
      result = UppDat(Identity, UpdPut, mode);
    }
  } else if (records == 0) {
    REF = work;
    result = UppDat(Identity, UpdAdd, mode);
  }
  OP_CLOSE(OpCloseCounted, FnIdentity);
  return result;
}

// ---- lookup by name ---------------------------------------------------------

namespace {

// Holds what a search in ForumLup looks for. kindOnly of 1 limits it to rows of kind, any other
// value accepts every row. typed is only a view, so the string behind it must outlive the Lookup.
struct Lookup {
  uint8_t kindOnly, kind;
  std::string_view typed;

  bool counts(const ForumsRecord& r) const { return kindOnly != 1 || r.TYPE == kind; }
  bool startsWithTyped(const ForumsRecord& r) const {
    std::string_view name = r.DESCRIPTION.view();
    if (typed.size() > name.size()) return false;
    return rt::toUpper(name.substr(0, typed.size())) == rt::toUpper(typed);
  }
  // The next row of the cursor that counts.
  bool step(rt::Cursor& c, bool forward, ForumsRecord& out) const {
    rt::Row row;
    while ((forward ? c.next(row) : c.previous(row)) == rt::NoError) {
      out = forumsRecordOf(row);
      if (counts(out)) return true;
    }
    return false;
  }
};

// A null row clears the ID and the name. With kindOnly of 1 the kind is the caller's own condition
// and is left alone.
void fill(const ForumsRecord* r, uint8_t kindOnly, uint32_t& id, std::string& name, uint8_t& kind) {
  id = r ? uint32_t(r->ID) : 0;
  name = r ? r->DESCRIPTION.clip() : std::string();
  if (kindOnly != 1) kind = r ? uint8_t(r->TYPE) : 0;
}

uint8_t openList(uint8_t kindOnly, uint32_t& id, std::string& name, uint8_t& kind,
                 const std::string& typed) {
  const vm::DatabaseList& list = databaseList();
  return list ? list(kindOnly, id, name, kind, typed) : 0;
}

}  // namespace

// Completes a typed name to a database. With the names Alpha, Alpine and Beta, "Bet" fits one row
// and returns 1 without a list. "Alp" fits two, so Alpha is filled in and the list opens. "Az"
// fits none, so the list opens on Alpine. An empty text returns 1 and changes nothing unless
// alwaysList is set.
uint8_t ForumLup(uint32_t& id, std::string& name, uint8_t kindOnly, uint8_t alwaysList,
                 uint8_t& kind) {
  OP_CLOSE(OpOpenShared, FnForums, FnControl);

  // The next directory number follows the row with the highest ID.
  rt::Cursor byId(Forums, &FOR_ForumKey);
  byId.toEnd();
  rt::Row last;
  uint32_t next = byId.previous(last) == rt::NoError ? forumsRecordOf(last).DIRNUMBER + 1 : 1;
  // The row with the highest ID need not hold the highest directory number, so the guess may be
  // taken and is tested here.
  NextDirNumber = vm::freeDirNumber(next);

  // A copy, because fill overwrites name before openList is given the typed text.
  const std::string typed(rt::clipped(name));
  const Lookup lookup{kindOnly, kind, typed};
  ForumsRecord probe{};
  probe.DESCRIPTION = typed;
  rt::Cursor byName(Forums, &FOR_AlphaKey);
  byName.seek(imageOf(probe));
  ForumsRecord first;
  bool found = lookup.step(byName, true, first);

  uint8_t result = 1;
  bool list = alwaysList != 0;
  if (typed.empty()) {
    // The caller's fields stay as they are.
  } else if (found && lookup.startsWithTyped(first)) {
    ForumsRecord second;
    if (lookup.step(byName, true, second) && lookup.startsWithTyped(second)) list = true;
    fill(&first, kindOnly, id, name, kind);
  } else {
    // No name begins with the text: the list opens on the name before it.
    rt::Cursor back(Forums, &FOR_AlphaKey);
    back.seek(imageOf(probe));
    ForumsRecord before;
    fill(lookup.step(back, false, before) ? &before : nullptr, kindOnly, id, name, kind);
    list = true;
  }
  // From here the answer of the list counts; with no list installed it is 0.
  if (list) result = openList(kindOnly, id, name, kind, typed);

  OP_CLOSE(OpCloseCounted, FnForums, FnControl);
  return result;
}

// ---- adding -----------------------------------------------------------------

namespace vm {

void setDatabaseList(DatabaseList list) { databaseList() = std::move(list); }

bool isDatabaseDirName(std::string_view name) {
  // "F12" and "f12" pass, "F" and "F1a" do not. "F007" passes too, and DeleteDatabase turns it
  // away by a stricter comparison.
  if (name.size() < 2 || (name[0] != 'F' && name[0] != 'f')) return false;
  for (char c : name.substr(1))
    if (c < '0' || c > '9') return false;
  return true;
}

// A number is free when no row holds it and neither the data nor the word index directory of that
// name exists, so a directory left behind is not taken over by a new database. The count wraps
// from the highest uint32_t to 1, since 0 is not given out. Forums must be open.
uint32_t freeDirNumber(uint32_t from) {
  for (uint32_t n = from ? from : 1;; n = n + 1 ? n + 1 : 1) {
    ForumsRecord held;
    if (rowByDirNumber(n, held)) continue;
    if (isDirectory(databaseDirectory(Mem.FileDir.view(), vm::databaseDirName(n)))) continue;
    if (isDirectory(databaseDirectory(MasIdxPath.view(), vm::databaseDirName(n)))) continue;
    return n;
  }
}

uint8_t addForumDatabase(uint8_t kind) {
  if (FOR.DESCRIPTION.blank()) return 0;
  OP_CLOSE(OpOpenShared, FnForums, FnControl);
  uint8_t added = 0;
  // An ID of 0 means that NextNr had none to give, and nothing is added.
  if (uint32_t id = NextNr()) {
    uint32_t n = freeDirNumber(NextDirNumber);
    FOR.ID = id;
    FOR.DIRNUMBER = n;
    FOR.CREATED = rt::today();
    FOR.TYPE = kind;
    FOR.WORDLISTINDEXNEEDSUPDATE = 1;
    // The row comes first: when it cannot be added, no directory is made and NextDirNumber stays.
    if (UppDat(Forums, UpdAdd, UpdRelease)) {
      ExistPath(3, 0, 1, databaseDirectory(Mem.FileDir.view(), vm::databaseDirName(n)), "");
      Mem.Dirnamn = vm::databaseDirName(n);
      UpdREF(UpdRelease);  // a failure is reported; the database stands
      NextDirNumber = n + 1;
      added = 1;
    }
  }
  OP_CLOSE(OpCloseCounted, FnForums, FnControl);
  return added;
}

namespace {

// The owner, the row and the identity record of a new mail database in
// directory n, inside the caller's transaction. false after the failing
// step's report; the transaction is rolled back then.
bool addMailRows(uint32_t n) {
  // AddPers returns nonzero on failure, the reverse of UppDat. It has to come before the row is
  // filled, as PER.PERSONID goes into it below.
  if (AddPers(FOR.DESCRIPTION.view(), FOR.MAILADDRESS.view())) return false;
  uint32_t id = NextNr();
  if (id == 0) {
    // The caller does not roll back after a false result, so this path has to do it here.
    rt::rollbackTransaction();
    return false;
  }
  FOR.MSGCOUNT = 0;
  FOR.DUMMY = 0;
  FOR.ID = id;
  FOR.DIRNUMBER = n;
  FOR.CREATED = rt::today();
  FOR.TYPE = KindMail;
  FOR.PERSONID = PER.PERSONID;
  FOR.WORDLISTINDEXNEEDSUPDATE = 1;
  // UpdREF builds the identity record from FOR, so all fields above must be set by now. It is
  // skipped when the row could not be added.
  return UppDat(Forums, UpdAdd, UpdRollback) && UpdREF(UpdRollback);
}

}  // namespace

uint8_t addMailDatabase(uint32_t& nextDir) {
  if (FOR.DESCRIPTION.blank() || FOR.MAILADDRESS.blank()) return 0;
  // Put back if the adding fails, so that Mem names the former directory again. After a success
  // Mem.Dirnamn stays on the new database.
  const rt::Str<254> savedDirnamn = Mem.Dirnamn;
  OP_CLOSE(OpOpenShared, FnForums, FnControl);
  uint32_t n = freeDirNumber(nextDir);
  ExistPath(3, 0, 1, databaseDirectory(Mem.FileDir.view(), vm::databaseDirName(n)), "");
  Mem.Dirnamn = vm::databaseDirName(n);
  // Opened only now, when the directory exists and Mem.Dirnamn names it, and closed again before
  // the old name is put back.
  OP_CLOSE(OpOpenShared, FnPerson, FnIdentity, FnPLINK);

  rt::beginTransaction({&Forums, &Control, &Identity, &Person}, 5);
  bool added = CheckTransaction() == 0 && addMailRows(n);
  if (added && rt::commitTransaction() != rt::NoError) {
    CheckTransaction();  // reports the failed commit
    added = false;
  }
  OP_CLOSE(OpCloseCounted, FnPerson, FnIdentity, FnPLINK);
  if (added) {
    nextDir = n + 1;
  } else {
    Mem.Dirnamn = savedDirnamn;
  }
  OP_CLOSE(OpCloseCounted, FnForums, FnControl);
  return added ? 1 : 0;
}

// Only copies the row into Mem; it opens no file and leaves FOR alone.
void setActiveDatabase(const ForumsRecord& row) {
  Mem.ForumNumber = row.ID;
  Mem.ForumType = row.TYPE;
  Mem.Description = row.DESCRIPTION.view();
  Mem.Dirnamn = vm::databaseDirName(row.DIRNUMBER);
  Mem.ForumCheck = row.DUMMY;
  Mem.PersonID = static_cast<int32_t>(row.PERSONID);
  Mem.WordListIndexNeedsUpdate = row.WORDLISTINDEXNEEDSUPDATE;
}

}  // namespace vm

// ---- removal ----------------------------------------------------------------

namespace {

// Its text promises that nothing was removed, so call it only before the first file is deleted.
// The 0 lets a caller return it directly as its own result.
uint8_t refuse(const std::string& why) {
  rt::ui::message(why + "\r\nNothing has been removed.", "Database Removal Error!");
  return 0;
}

// Removes the record files of a directory, and the directory when nothing
// else is left in it. false when not every file could be removed (after
// DOSFunc's report).
bool removeRecordFiles(const std::string& dir) {
  bool all = true;
  for (const char* pattern : kRecordFilePatterns)
    if (!DOSFunc(RemoveFiles, 0, pattern, dir)) all = false;
  if (all) ::rmdir(vm::resolveCase(dir).c_str());  // fails while other files remain
  return all;
}

// Resolves links and dots before comparing, so two spellings of one directory count as equal. The
// weak form also accepts a path whose last part is gone, which is needed because removeRecordFiles
// may just have deleted the data directory. An error counts as different.
bool sameDirectory(const std::string& a, const std::string& b) {
  std::error_code e1, e2;
  auto ca = std::filesystem::weakly_canonical(vm::resolveCase(a), e1);
  auto cb = std::filesystem::weakly_canonical(vm::resolveCase(b), e2);
  return !e1 && !e2 && ca == cb;
}

bool readFailed(rt::RecordFile& file) {
  // The text is fetched first, before the rollback can replace it.
  std::string why = rt::errorText();
  rt::rollbackTransaction();
  rt::ui::message("Record read error!\r\n" + why + "\r\nThe last transaction is rolled back.",
                  file.name());
  return false;
}

// Deletes the records of `file` from the key values the record buffer
// holds on, as long as `same` says a record belongs to the group.
bool deleteGroup(rt::RecordFile& file, const rt::Key& key, const std::function<bool()>& same) {
  if (file.setFrom(key) != rt::NoError) return readFailed(file);
  for (;;) {
    int e = file.next();
    // The end of the file and the first record of another group both mean that the group is done.
    // An empty group is thus a success.
    if (e == rt::ErrRecordNotAvailable || (e == rt::NoError && !same())) return true;
    if (e != rt::NoError) return readFailed(file);
    // UpdRollback has UppDat undo the transaction on failure, so only false is passed on.
    if (!UppDat(file, UpdDelete, UpdRollback)) return false;
  }
}

// An import procedure whose targets are all gone: its task links, its file
// list and itself.
bool deleteProcedure(uint32_t batch) {
  // Clearing the buffer first keeps old values out of the key from which deleteGroup starts.
  TaskImports.clear();
  TIM.BATCHID = batch;
  if (!deleteGroup(TaskImports, TIM_BATCHKEY, [batch] { return TIM.BATCHID == batch; }))
    return false;
  FileList.clear();
  FLI.ID = batch;
  if (!deleteGroup(FileList, FLI_IDKEY, [batch] { return FLI.ID == batch; })) return false;
  // Deletes the record that BAT holds now, so this must be called while the procedure is still the
  // one last read from Batches.
  return UppDat(Batches, UpdDelete, UpdRollback) != 0;
}

// Takes the database out of every import procedure that imports into it.
bool removeReferences(uint32_t id) {
  // Reads every procedure in file order, since one can name the database as its forum target, its
  // mail target or both.
  if (Batches.set() != rt::NoError) return readFailed(Batches);
  for (;;) {
    int e = Batches.next();
    if (e == rt::ErrRecordNotAvailable) return true;
    if (e != rt::NoError) return readFailed(Batches);
    bool changed = false;
    if (BAT.DATABASE == id) {
      BAT.FORUMMSG = 0;
      BAT.DATABASE = 0;
      changed = true;
    }
    if (BAT.MAILBOX == id) {
      BAT.MAILMSG = 0;
      BAT.MAILBOX = 0;
      changed = true;
    }
    if (!changed) continue;  // procedures of other databases stay as they are
    // A procedure with mail into database 4 and forum messages into 7 loses only its forum half
    // when 7 is removed, and is written back. Had it no mail and no newsgroup import, nothing
    // would be left to do and it is deleted.
    bool importsSomething = BAT.MAILMSG || BAT.FORUMMSG || BAT.NEWSGROUPMSG;
    if (!(importsSomething ? UppDat(Batches, UpdPut, UpdRollback) : deleteProcedure(BAT.ID)))
      return false;
  }
}

// The references and the row, in one transaction: all of it or nothing.
bool removeFromList(uint32_t id, bool rowExists) {
  rt::beginTransaction({&Forums, &Batches, &TaskImports, &FileList}, 5);
  if (CheckTransaction()) return false;
  if (!removeReferences(id)) return false;
  // The row may be gone already; the call then only clears what still refers to the ID.
  if (rowExists) {
    Forums.clear();
    FOR.ID = id;
    if (!HoldRec(Forums, &FOR_ForumKey, 1, 0, "")) {
      // Unlike the UppDat calls, HoldRec is given no rollback mode, so the transaction is ended
      // here.
      rt::rollbackTransaction();
      return false;
    }
    if (!UppDat(Forums, UpdDelete, UpdRollback)) return false;
  }
  if (rt::commitTransaction() != rt::NoError) {
    CheckTransaction();  // reports the failed commit
    return false;
  }
  return true;
}

}  // namespace

// Checks that the ID, the directory name and the list agree before anything is deleted. Then the
// record files go, and last the references and the row. If a data file cannot be removed the list
// is left untouched, so the database still shows and the removal can be tried again.
uint8_t DeleteDatabase() {
  const uint32_t id = Mem.ForumNumber;
  const std::string dirnamn = rt::clip(Mem.Dirnamn.view());
  uint32_t n = 0;
  // Reads the number behind the letter; the min keeps the start inside an empty name. "F12" gives
  // 12, and a number too large for uint32_t sets ec. "F007" gives 7, whose rebuilt name "F7"
  // differs, so it is refused below.
  auto [end, ec] = std::from_chars(dirnamn.data() + std::min<std::size_t>(1, dirnamn.size()),
                                   dirnamn.data() + dirnamn.size(), n);
  (void)end;
  if (id == 0) return refuse("No database is chosen for removal.");
  if (!vm::isDatabaseDirName(dirnamn) || ec != std::errc() ||
      rt::compareNoCase(dirnamn, vm::databaseDirName(n)) != 0)
    return refuse("The directory name \"" + dirnamn + "\" is not that of a database directory.");

  OP_CLOSE(OpOpenShared, FnForums, FnFileList, FnBatches, FnTaskImports);
  uint8_t result = 0;
  ForumsRecord row, holder;
  bool rowExists = rowById(id, row);
  if (rowExists && row.DIRNUMBER != n) {
    refuse("The database list names the directory " + vm::databaseDirName(row.DIRNUMBER) +
           " for this database, not " + dirnamn + ".");
  } else if (rowByDirNumber(n, holder) && holder.ID != id) {
    // Also catches an ID that has no row any more while its directory number belongs to another
    // database, whose files would otherwise be deleted.
    refuse("The directory " + dirnamn + " belongs to the database " + holder.DESCRIPTION.clip() +
           ".");
  } else {
    std::string data = databaseDirectory(Mem.FileDir.view(), dirnamn);
    std::string words = databaseDirectory(MasIdxPath.view(), dirnamn);
    if (removeRecordFiles(data)) {
      // The word index may lie under the same top directory, and is then already removed. A
      // failure here does not keep the database in the list.
      if (!words.empty() && !sameDirectory(words, data)) removeRecordFiles(words);
      result = removeFromList(id, rowExists) ? 1 : 0;
    }
  }
  OP_CLOSE(OpCloseCounted, FnForums, FnFileList, FnBatches, FnTaskImports);
  return result;
}

#include "vmfil32/store/rebuild.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/text/datetime.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"

namespace vm {
namespace {

constexpr const char* kDashes = "-----------------------------------------------------\r\n";

void logHeading(RebuildLog& log, const char* heading) {
  log.line(kDashes);
  log.line(heading);
  log.line(kDashes);
}

std::string unknownName(uint32_t n) { return "Unknown:F" + std::to_string(n); }

void warnUnrecognised(const std::string& name) {
  rt::ui::beep();
  rt::ui::message("Database " + name + " in directory " + Mem.Dirnamn.clip() +
                      " is not a recognizable current version Vellamor database.\r\n" +
                      "The database definition will be removed from the database list but the "
                      "database will be left as is.\r\nPlease check the log file testdb.txt in "
                      "directory cfg for details.",
                  "Warning!", rt::ui::Icon::Information, rt::ui::ButtonOk);
}

void deleteRow(uint32_t id) {
  Forums.clear();
  FOR.ID = id;
  if (HoldRec(Forums, &FOR_ForumKey, 1, 0, "") == 1) UppDat(Forums, UpdDelete, UpdRelease);
}

// Whether the person is in the Person file of the directory Mem.Dirnamn
// (a missing file is not created for the question).
bool personExists(uint32_t id) {
  if (id == 0 || !usableFile(FnPerson)) return false;
  OP_CLOSE(OpOpenShared, FnPerson);
  Person.clear();
  PER.PERSONID = id;
  bool found = Person.get(PER_PersonKey) == rt::NoError;
  OP_CLOSE(OpCloseCounted, FnPerson);
  return found;
}

// Name, kind and owner of the row from an identity record.
void takeIdentity(ForumsRecord& row, const IdentityRecord& ref) {
  row.DESCRIPTION = ref.DESCRIPTION;
  row.TYPE = ref.TYPE;
  row.PERSONID = static_cast<uint32_t>(ref.PERSONID);
  row.MAILADDRESS = ref.MAILADDRESS;
  for (int i = 0; i < 10; ++i) row.ALTADDRESS[i] = ref.ALTADDRESS[i];
}

// The identity record that stands against the row: the stored one when it
// tells another name, kind or (mail) owner, else the row's own.
IdentityRecord identityAgainst(const ForumsRecord& row) {
  if (storedIdentity()) {
    bool differs = !(REF.DESCRIPTION == row.DESCRIPTION) || REF.TYPE != row.TYPE ||
                   (row.TYPE == KindMail && static_cast<uint32_t>(REF.PERSONID) != row.PERSONID);
    if (differs) return REF;
  }
  return identityOf(row);
}

// Settles a listed row against the kind k found in its directory and the
// identity record there.
void settleRow(ForumsRecord& row, const IdentityRecord& ref, uint8_t k) {
  const uint32_t id = row.ID, n = row.DIRNUMBER;
  const uint8_t t = row.TYPE, r = ref.TYPE;
  if (k != t) {
    if (r == k) {
      takeIdentity(row, ref);
    } else {
      row = ForumsRecord{};
      row.DESCRIPTION = unknownName(n);
    }
  } else if (r == k && k == KindMail && static_cast<uint32_t>(ref.PERSONID) != row.PERSONID) {
    if (!personExists(row.PERSONID)) {
      if (personExists(static_cast<uint32_t>(ref.PERSONID)))
        takeIdentity(row, ref);
      else if (!(ref.DESCRIPTION == row.DESCRIPTION))
        row.DESCRIPTION = unknownName(n);
    }
  } else if (r == k && k != KindMail && !(ref.DESCRIPTION == row.DESCRIPTION)) {
    row.DESCRIPTION = unknownName(n);
  }
  if (row.DESCRIPTION.blank()) row.DESCRIPTION = unknownName(n);
  row.ID = id;
  row.DIRNUMBER = n;
  row.TYPE = k;
}

// Writes each settled row over its stored one where they differ.
void writeBack(const std::vector<ForumsRecord>& settled) {
  for (const ForumsRecord& image : settled) {
    ForumsRecord stored;
    if (!rowById(image.ID, stored) || std::memcmp(&stored, &image, sizeof image) == 0) continue;
    Forums.clear();
    FOR.ID = image.ID;
    if (HoldRec(Forums, &FOR_ForumKey, 1, 0, "") != 1) continue;
    FOR = image;
    UppDat(Forums, UpdPut, UpdRelease);
  }
}

// The database directories under the data directory ("F" and a number
// above 0, without regard to case), by number.
std::vector<uint32_t> databaseDirectories() {
  std::vector<uint32_t> numbers;
  for (const DirEntry& e : matchingEntries(topDirectory(Mem.FileDir.view()), "*.*")) {
    if (!e.directory || !isDatabaseDirName(e.name)) continue;
    uint32_t n = 0;
    auto [end, ec] = std::from_chars(e.name.data() + 1, e.name.data() + e.name.size(), n);
    (void)end;
    // "F07" would not be found again as the directory of database 7.
    if (ec != std::errc() || n == 0 || rt::compareNoCase(e.name, databaseDirName(n)) != 0)
      continue;
    numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

bool nameTaken(const rt::Str<100>& name) {
  ForumsRecord probe{};
  probe.DESCRIPTION = name;
  rt::Cursor c(Forums, &FOR_AlphaKey);
  c.seek(reinterpret_cast<const char*>(&probe));
  rt::Row r;
  return c.next(r) == rt::NoError &&
         rt::compareNoCase(forumsRecordOf(r).DESCRIPTION.clip(), name.clip()) == 0;
}

// An ID from the counter that no row holds yet; 0 when none could be given.
uint32_t freeDatabaseId() {
  for (;;) {
    uint32_t id = NextNr();
    ForumsRecord held;
    if (id == 0 || !rowById(id, held)) return id;
  }
}

// Adds the row of an unlisted database directory of kind k.
void attachDirectory(uint32_t n, const IdentityRecord& ref, uint8_t k) {
  ForumsRecord row{};
  takeIdentity(row, ref);
  if (ref.TYPE != k || row.DESCRIPTION.blank()) row.DESCRIPTION = unknownName(n);
  row.ID = freeDatabaseId();
  if (row.ID == 0) return;  // NextNr has said why
  row.DIRNUMBER = n;
  row.TYPE = k;
  // A row added to the list is a new database to it, as every add makes one.
  row.CREATED = rt::today();
  row.WORDLISTINDEXNEEDSUPDATE = 1;
  if (nameTaken(row.DESCRIPTION)) row.DESCRIPTION = unknownName(n);
  FOR = row;
  UppDat(Forums, UpdAdd, UpdRelease);
}

// Every row's identity record written anew from the row.
void rewriteIdentities() {
  rt::Cursor c(Forums, &FOR_ForumKey);
  rt::Row r;
  while (c.next(r) == rt::NoError) {
    FOR = forumsRecordOf(r);
    Mem.Dirnamn = databaseDirName(FOR.DIRNUMBER);
    // An identity file of another layout is left for the user to examine.
    if (DOSFunc(FileExists, 0, BuildFileName(FnIdentity), "") == 1 && !testOpenPasses(FnIdentity))
      continue;
    UpdREF(UpdRelease);
  }
}

bool listHasRows() {
  rt::Cursor c(Forums, &FOR_ForumKey);
  rt::Row r;
  return c.next(r) == rt::NoError;
}

}  // namespace

RebuildRun::RebuildRun(int32_t request, RebuildStatus status)
    : request_(request), status_(std::move(status)) {}

RebuildRun::~RebuildRun() = default;

void RebuildRun::status(int line, const std::string& text) const {
  if (status_) status_(line, text);
}

void RebuildRun::runStep() {
  switch (step_) {
    case RebuildStepList: RebuildDatabaseList(); break;
    case RebuildStepNextId:
      if (CheckNextId()) step_ = RebuildStepDone;
      break;
    default: break;
  }
}

void RebuildRun::RebuildDatabaseList() {
  log_ = std::make_unique<RebuildLog>();
  RebuildLog& log = *log_;
  logHeading(log, " Databases recorded in the IDX002.TPS file\r\n");
  status(1, "Checking the Vellamor directory structure ...");
  if (!CheckDirectories()) {
    step_ = RebuildStepDone;
    return;
  }
  status(1, "Checking the Vellamor directory structure ...OK!");
  step_ = RebuildStepNextId;
  if (request_ != RequestRebuild) return;

  status(2, "Checking the existing Vellamor database list ...");
  std::vector<ForumsRecord> settled;
  rt::Cursor c(Forums, &FOR_ForumKey);
  rt::Row r;
  while (c.next(r) == rt::NoError) {
    ForumsRecord row = forumsRecordOf(r);
    Mem.Dirnamn = databaseDirName(row.DIRNUMBER);
    const IdentityRecord ref = identityAgainst(row);
    const uint8_t k = DetectDatabaseType(log);
    if (k == 0) {
      warnUnrecognised(row.DESCRIPTION.clip());
      deleteRow(row.ID);
      // Its directory is not offered again as one the list does not know.
      rejected_.push_back(row.DIRNUMBER);
      continue;
    }
    log.line(std::string(rebuildKindLabel(k)) + std::to_string(row.DIRNUMBER) + " " +
             row.DESCRIPTION.clip() + "\r\n");
    settleRow(row, ref, k);
    settled.push_back(row);
  }
  writeBack(settled);
  status(2, "Checking the existing Vellamor database list ...OK!");
  attachNewDirectories();
}

void RebuildRun::attachNewDirectories() {
  RebuildLog& log = *log_;
  status(3, "Attaching new database directories");
  std::vector<uint32_t> found = databaseDirectories();
  if (found.empty()) {
    rt::ui::message(rt::errorText() + "\r\nNo database available at " + topDirectory(Mem.FileDir.view()) +
                        ".\r\nRebuild process aborted.",
                    "No databases!", rt::ui::Icon::Information, rt::ui::ButtonOk);
    step_ = RebuildStepDone;
    return;
  }
  std::erase_if(found, [this](uint32_t n) {
    ForumsRecord held;
    return rowByDirNumber(n, held) ||
           std::find(rejected_.begin(), rejected_.end(), n) != rejected_.end();
  });
  if (found.empty()) {
    logHeading(log, " All databases are connected\r\n");
  } else {
    logHeading(log, " Databases not recorded in the IDX002.TPS file\r\n");
    for (uint32_t n : found) {
      Mem.Dirnamn = databaseDirName(n);
      IdentityRecord ref{};
      if (storedIdentity()) ref = REF;
      const std::string name = ref.DESCRIPTION.clip();
      const uint8_t k = DetectDatabaseType(log);
      log.line(std::string(rebuildKindLabel(k)) + std::to_string(n) + " " + name + "\r\n");
      if (k == 0)
        warnUnrecognised(name);
      else
        attachDirectory(n, ref, k);
    }
  }
  // Also when no directory was added: rows changed above describe
  // themselves anew in their directories.
  rewriteIdentities();
  status(3, "Attaching new database directories ... OK!");
  step_ = listHasRows() ? RebuildStepNextId : RebuildStepDone;
}

}  // namespace vm

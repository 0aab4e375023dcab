/*
 * Keeps the queue of databases that an import may write to. Loading fills it from the database
 * list, finding looks a name up or registers a new entry, and selecting adds the row of a new
 * entry and makes the database active. Which entries received messages is remembered outside the
 * queue, by ID, in one static registry. Load before finding: it resets that memory and sets the
 * directory number from which registrations start.
 */
#include "vmfil32/import/targets.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "runtime/text/datetime.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/tasks/cleanup.h"

using vm::import::Target;
using vm::import::Targets;

namespace {

// The registry's memory for the length of one import.
struct Registry {
  Targets touched;             // the databases that received messages, in ID order
  uint32_t nextTargetDir = 0;  // the directory number the next registration starts from
};

Registry& registry() {
  static Registry r;
  return r;
}

// Stored keys and sought names both pass through here, which makes lookups blind to case and
// trailing blanks.
rt::Str<100> upperName(std::string_view name) {
  return rt::Str<100>(rt::toUpper(rt::clipped(name)));
}

bool byName(const Target& a, const Target& b) { return a.DESCUPR.view() < b.DESCUPR.view(); }
bool byId(const Target& a, const Target& b) { return a.ID < b.ID; }

Targets::iterator findName(Targets& queue, std::string_view name) {
  Target probe;
  probe.DESCUPR = upperName(name);
  auto it = std::lower_bound(queue.begin(), queue.end(), probe, byName);
  // lower_bound stops at the first key not below the sought one, so the hit still has to be
  // compared. The search relies on the queue being in DESCUPR order.
  return it != queue.end() && it->DESCUPR == probe.DESCUPR ? it : queue.end();
}

bool touchedHas(uint32_t id) {
  const Targets& t = registry().touched;
  Target probe;
  probe.ID = id;
  return std::binary_search(t.begin(), t.end(), probe, byId);
}

// Stores a copy, since queue entries move when others are inserted, and keeps ID order, which the
// binary search in touchedHas needs.
void touch(const Target& entry) {
  Targets& t = registry().touched;
  if (touchedHas(entry.ID)) return;
  t.insert(std::upper_bound(t.begin(), t.end(), entry, byId), entry);
}

ForumsRecord rowOf(const rt::Row& row) {
  ForumsRecord r;
  std::memcpy(static_cast<void*>(&r), row.image.data(), sizeof r);
  return r;
}

// The list's row of a database, read without touching the record buffer.
bool rowById(uint32_t id, ForumsRecord& out) {
  ForumsRecord probe{};
  probe.ID = id;
  rt::Cursor c(Forums, &FOR_ForumKey);
  c.seek(reinterpret_cast<const char*>(&probe));
  rt::Row row;
  if (c.next(row) != rt::NoError) return false;
  out = rowOf(row);
  // The cursor may deliver another row when the ID is gone, hence the comparison. By then out has
  // been overwritten, so it counts only when this returns true.
  return out.ID == id;
}

std::string dirName(uint32_t n) { return "F" + std::to_string(n); }

std::string databaseDirectory(uint32_t n) {
  std::string top = vm::nativePath(Mem.FileDir.view());
  while (top.size() > 1 && top.back() == '/') top.pop_back();
  return top + "/" + dirName(n);
}

uint8_t load(Targets& queue) {
  Registry& r = registry();
  queue.clear();
  r.touched.clear();
  r.nextTargetDir = 0;
  rt::Cursor rows(Forums, nullptr);
  rt::Row row;
  while (rows.next(row) == rt::NoError) {
    ForumsRecord f = rowOf(row);
    Target t;
    t.ID = f.ID;
    t.DESCRIPTION = f.DESCRIPTION;
    t.DESCUPR = upperName(f.DESCRIPTION.view());
    t.DIRNUMBER = f.DIRNUMBER;
    t.NEWITEM = 0;
    t.ALLOWIMPORT = f.NOIMPORT == 0 ? 1 : 0;
    t.FORUMTYPE = f.TYPE;
    queue.insert(std::upper_bound(queue.begin(), queue.end(), t, byName), t);
    // Collects the highest directory number in the list: rows with 3, 7 and 5 leave 7, and
    // registrations then start from 8.
    r.nextTargetDir = std::max<uint32_t>(r.nextTargetDir, f.DIRNUMBER);
  }
  r.nextTargetDir += 1;
  return 1;
}

uint8_t keepTouched(Targets& queue) {
  // Runs from the back because erase shifts the later entries, which have been visited already.
  for (std::size_t i = queue.size(); i-- > 0;) {
    if (!touchedHas(queue[i].ID)) {
      queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (Mem.DoTask != TaskIdle) {
      CleanUp(CleanUpOpAddDatabase, 0, nullptr, 0, 0, 0, static_cast<int32_t>(queue[i].ID));
    }
  }
  return queue.empty() ? 0 : 1;
}

// A new forum or newsgroup; nullptr when no ID could be given out.
Target* registerNew(Targets& queue, std::string_view name, uint8_t kind) {
  // Only a queue entry is made here; the row and the directory wait for select. That is why
  // nextTargetDir moves on at once: of two names registered in one run, the second must not get
  // the first one's number. The returned pointer is good only until the queue next changes.
  Registry& r = registry();
  OP_CLOSE(OpOpenShared, FnForums, FnControl);
  uint32_t id = NextNr();
  // A directory number that no row holds and whose directory does not
  // exist: a new database never meets files that are not its own.
  uint32_t dir = id ? vm::freeDirNumber(r.nextTargetDir) : 0;
  OP_CLOSE(OpCloseCounted, FnForums, FnControl);
  if (id == 0) return nullptr;
  Target t;
  t.ID = id;
  t.DESCRIPTION = rt::clipped(name);
  t.DESCUPR = upperName(name);
  t.DIRNUMBER = dir;
  t.NEWITEM = 1;
  t.ALLOWIMPORT = 1;
  t.FORUMTYPE = kind == KindNewsgroup ? KindNewsgroup : KindForum;
  r.nextTargetDir = dir + 1;
  return &*queue.insert(std::upper_bound(queue.begin(), queue.end(), t, byName), t);
}

uint8_t find(Targets& queue, std::string_view name, uint32_t& id, uint8_t& kind, uint8_t& active) {
  auto it = findName(queue, name);
  Target* entry = it != queue.end() ? &*it : nullptr;
  // A message without a forum or newsgroup name names no database.
  if (!entry && !rt::clipped(name).empty()) entry = registerNew(queue, name, kind);
  if (!entry) {
    id = 0;
    active = 0;
    return 0;
  }
  // kind goes in as the kind wanted and comes back as the entry's own, so a newsgroup name that
  // matches a listed forum returns the forum's kind. A database closed to imports still returns 1,
  // but with active 0 and without being touched, so this call does not make keepTouched keep it.
  id = entry->ID;
  active = entry->ALLOWIMPORT;
  kind = entry->FORUMTYPE;
  if (entry->ALLOWIMPORT == 1) touch(*entry);
  return 1;
}

// The row of a database the import creates: false after UppDat's report.
bool addRow(Target& t, ForumsRecord& row) {
  Forums.clear();
  FOR.ID = t.ID;
  FOR.DESCRIPTION = t.DESCRIPTION;
  FOR.DIRNUMBER = t.DIRNUMBER;
  FOR.CREATED = rt::today();
  FOR.TYPE = t.FORUMTYPE;
  FOR.WORDLISTINDEXNEEDSUPDATE = 1;
  FOR.INDEXTYPE = 0;
  if (!UppDat(Forums, UpdAdd, UpdRelease)) return false;
  // Cleared only once the add has succeeded: a later select then looks the row up instead of
  // adding a second one.
  t.NEWITEM = 0;
  row = FOR;
  return true;
}

uint8_t select(Targets& queue, std::string_view name) {
  auto it = findName(queue, name);
  if (it == queue.end()) return 0;
  Target& t = *it;
  OP_CLOSE(OpOpenShared, FnForums);
  ForumsRecord row;
  bool created = false;
  bool ok = true;
  if (t.NEWITEM == 1) {
    ok = created = addRow(t, row);
  } else if (!rowById(t.ID, row)) {
    rt::ui::message("The database " + t.DESCRIPTION.clip() +
                        " has been removed from the database list.\r\n"
                        "The import will not proceed!",
                    "Import Target Error!");
    ok = false;
  }
  if (ok) {
    const bool existed = ExistPath(3, 0, 1, databaseDirectory(t.DIRNUMBER), "") == 1;
    if (created || !existed) {
      // The directory describes its database from the start, also when it
      // was there before the row.
      Mem.Dirnamn = dirName(t.DIRNUMBER);
      // UpdREF gets only a flag, so Mem.Dirnamn and FOR have to describe this database beforehand.
      // rowById reads through a cursor into row and does not fill FOR.
      FOR = row;
      UpdREF(UpdRelease);  // a failure is reported; the database stands
    }
    vm::setActiveDatabase(row);
    ProgressTarget = t.DESCRIPTION.view();
  }
  OP_CLOSE(OpCloseCounted, FnForums);
  return ok ? 1 : 0;
}

}  // namespace

uint8_t TargetReg(uint8_t mode, Targets& queue, std::string_view name, uint32_t& id, uint8_t& kind,
                  uint8_t& active) {
  switch (mode) {
    // nextTargetDir stays as it is; TargetLoad starts it over.
    case TargetEmpty:
      queue.clear();
      registry().touched.clear();
      return 1;
    case TargetSelect:
      return select(queue, name);
    case TargetLoad:
      return load(queue);
    case TargetKeepUsed:
      return keepTouched(queue);
    case TargetFind:
      return find(queue, name, id, kind, active);
    case TargetKnown:
      return findName(queue, name) != queue.end() ? 1 : 0;
    default:
      return 0;
  }
}

uint8_t TargetReg(uint8_t mode, Targets& queue) {
  uint32_t id = 0;
  uint8_t kind = 0, active = 0;
  return TargetReg(mode, queue, {}, id, kind, active);
}

bool WasImported(uint32_t forumId, uint32_t msgNumber) {
  // The key is built in SaveFile's own record buffer, so whatever that held is lost.
  SaveFile.clear();
  IMP.FORUMNUMBER = forumId;
  IMP.MSGNUMBER = msgNumber;
  return SaveFile.get(IMP_IDKEY) == rt::NoError;
}

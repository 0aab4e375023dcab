// The two message counts of a person (PER.FROMCOUNT, PER.TOCOUNT) counted
// again from the message headers of the active database, for the count
// run, the elimination of duplicate persons and the merging of persons.
// Both work on the person in the Person record buffer and change only that
// buffer; the caller writes or deletes the record.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/records/joblock.h"
#include "runtime/records/recordfile.h"
#include "runtime/text/str.h"
#include "vmfil32/store/repairbox.h"

enum RecountResult : uint8_t {
  RecountSame = 0,        // the counts are right; nothing to write
  RecountChanged = 2,     // the counts in the buffer were changed; the caller writes them
  RecountNoMessages = 3,  // the person has no message at all; the callers delete such a person
};

// A person's messages are the headers whose short name (FROMALPHA, TOALPHA)
// equals the first 10 characters of PER.LASTNAME exactly, case included,
// and whose ID is PER.PERSONID. They are read on the header's key while the
// short name agrees without regard to case, so a case variant that sorts
// first hides none of them.

// In a mail database (Mail open). Without messages: `keepEmpty` 0 gives 3;
// 1 (the database's owner) sets both counts to 0 and gives 2; any other
// value gives 0.
uint8_t CFromToMail(uint8_t keepEmpty);

// In a forum or newsgroup database (MsgNmbr open); SemaFore code 213.
// Without messages 3, and the stored counts stay in the buffer.
uint8_t FFromToMsg();

struct PersonRecord;
struct ThreadsRecord;
struct SectionsRecord;

namespace vm {
class TickBudget;
}

namespace vm::import {

// One record's message counts counted again, as every recount does it: the
// counts are set in the record given; `changed` when they differ from the
// stored ones, `empty` when the record has no message at all (its counts
// are then 0). What becomes of an empty record is the caller's rule.
struct Counted {
  bool changed = false;
  bool empty = false;
};

// The person in the Person record buffer: its sent and received counts
// (as CFromToMail and FFromToMsg count them; Mail open, else MsgNmbr).
Counted countPerson(bool mail);
// A thread's messages: the headers on its thread key (MsgNmbr open).
Counted countThread(ThreadsRecord& thread);
// A section's messages: the stored counts of its threads (Threads open;
// the threads counted first).
Counted countSection(SectionsRecord& section);

// The counts of the active database counted again from its messages, for
// a database whose counts an interrupted storing pass may have left wrong
// (MarkCountsPending): each person's sent and received counts, each
// thread's and then each section's message count (forum, newsgroup), as
// above, a record without messages counting 0 and staying; and the
// database's own (FOR.MSGCOUNT). The files of its kind are open: Person and
// Mail, or Person, MsgNmbr, Threads and Sections. A step counts within the
// tick's budget, a batch of one file's rows at a time, and writes what
// changed in a batch in one transaction once the batch is counted whole. A
// person of many messages (a mail database's owner) is counted over as
// many steps as its headers take, as PersonRecount counts; a stop between
// steps leaves the batch in hand unwritten.
class DatabaseRecount {
 public:
  explicit DatabaseRecount(uint8_t kind);
  ~DatabaseRecount();
  DatabaseRecount(const DatabaseRecount&) = delete;
  DatabaseRecount& operator=(const DatabaseRecount&) = delete;

  // One step; true when the recount has ended, done or failed (a write or
  // a transaction failed, after its box; what was written stays).
  bool step(const TickBudget& budget);
  bool failed() const;
  // What it counts now, as the count job says it ("Updating message counts
  // per person"), and how far through that file it is: rows counted of all.
  const char* status() const;
  int64_t counted() const;
  int64_t total() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The whole recount in one call, step after step. False when it failed.
bool recountDatabase(uint8_t kind);

// The job lock that a storing pass holds on a database's directory while the
// database carries its mark, so that no other program takes the mark of a
// live pass for that of an interrupted one. False when another holds it.
bool lockCountsOf(rt::JobLock& lock);

// The recount of a database that carries MarkCountsPending of a pass that
// no program runs now, as a job on its window's timer: its files are
// opened, the whole database is counted again and the mark cleared. Each
// batch commits what it counted; stopped, it leaves the rest as it stands
// and the mark for the next open.
class PendingCountsRepair : public BoxJob {
 public:
  explicit PendingCountsRepair(JobHost& host);
  ~PendingCountsRepair() override;
  PendingCountsRepair(const PendingCountsRepair&) = delete;
  PendingCountsRepair& operator=(const PendingCountsRepair&) = delete;

  // The database in FOR: true when it carries the mark and no pass holds
  // its lock; the files are then open and the job is to run.
  bool begin();
  // BoxJob: a tick within its budget; a stop. jobEnded() of the host when
  // the job is over.
  void tick() override;
  void stop() override;

  bool over() const { return !recount_; }
  bool repaired() const { return repaired_; }

 private:
  void files(uint8_t operation) const;
  void show();
  void end();

  JobHost& host_;
  uint8_t kind_ = 0;
  uint32_t database_ = 0;
  bool repaired_ = false;
  rt::JobLock lock_;
  std::unique_ptr<DatabaseRecount> recount_;
};

// The active database opened (its row in FOR): when it carries
// MarkCountsPending of a pass that no program runs now, the recount above
// runs in the box of the opening (a modal box with a bar and Abort).
void finishPendingCounts();

// The same recount in slices, for a job that must not count a person of a
// million messages (a mail database's owner) in one timer tick. It counts
// the person that is in the Person record buffer when it is made; another
// user of the buffer in between does not matter. The headers are read on
// their keys from where the last slice ended.
// The headers a job counts of one person between two looks at its tick's
// budget (PersonRecount::step).
inline constexpr uint32_t kPersonRecountSlice = 1000;

class PersonRecount {
 public:
  explicit PersonRecount(bool mail);  // Mail open, else MsgNmbr
  ~PersonRecount();
  PersonRecount(const PersonRecount&) = delete;
  PersonRecount& operator=(const PersonRecount&) = delete;

  // Counts up to `rows` more headers (0: all); true when both counts are done.
  bool step(uint32_t rows);
  uint32_t sent() const { return counts_[0]; }
  uint32_t received() const { return counts_[1]; }
  // Once done: the answer of CFromToMail (with `keepEmpty`) or FFromToMsg,
  // applied to the person in the Person record buffer.
  uint8_t result(uint8_t keepEmpty = 0) const;
  // Once done: the counts set in `person`, as countPerson sets them.
  Counted setIn(PersonRecord& person) const;

 private:
  bool mail_;
  uint32_t id_;
  rt::Str<25> last_;
  int side_ = 0;  // 0 the messages sent, 1 those received, 2 done
  uint32_t counts_[2] = {0, 0};
  std::unique_ptr<rt::Cursor> cursor_;
};

}  // namespace vm::import

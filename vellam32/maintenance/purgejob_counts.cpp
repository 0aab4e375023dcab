// The index, link and count steps of the purge, which also make up the
// count: aliases of deleted persons, topic links of deleted messages and
// topics, word occurrences of deleted messages and the word counts, the
// receivers of newsgroup replies, and the counts of persons, threads,
// sections and the database, each counted as every recount counts it
// (vm::import::countPerson and the others). Persons, threads and sections
// left without messages go (never the owner of a mail database).
#include <algorithm>
#include <limits>
#include <set>

#include "runtime/records/error.h"
#include "vellam32/maintenance/purgejob.h"
#include "vellam32/maintenance/purgewalk.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/import/support.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/persons.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/wordindex_files.h"

namespace vm::maintenance {

namespace {

constexpr int64_t kScanRange = 32767;  // the bar while the word index is looked through

// Rewrites the named fields of the record image at a position.
template <class Record>
bool putFields(rt::RecordFile& file, const Record& r, int64_t position,
               const std::vector<std::string>& fields) {
  if (file.putRows(reinterpret_cast<const char*>(&r), &position, 1, &fields) == rt::NoError)
    return true;
  BulkErased(file, -1, UpdRollback);  // reported as a failed change, rolled back
  return false;
}

}  // namespace

void PurgeJob::beginPersonLinkStep() {
  beginWalk(kind_ == KindMail ? StepRemoveOrphanPersonLinksMail : StepRemoveOrphanPersonLinks,
            "Removing orphan duplicates", PLINK);
}

// Steps 9 and 21: the aliases of persons that are gone.
bool PurgeJob::removeOrphanPersonLinks() {
  if (!openTransaction({&PLINK})) return false;
  PlinkRecord p{};
  while (walk_->next(p)) {
    advance();
    ++batch_;
    ++changes_;
    Person.clear();
    PER.PERSONID = p.PERSONID;
    if (Person.getPrefix(PER_PersonKey, 1) != rt::NoError) {
      PLINK.clear();
      PLI.PERSONID = p.PERSONID;
      if (!BulkErased(PLINK, PLINK.eraseByKey(PLI_PersonKey, 1), UpdRollback)) return false;
    }
    if (batchFull()) return true;
  }
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  if (kind_ == KindMail) {
    endStep(StepPurgeOrphanWordIndexes);
  } else if (kind_ == KindNewsgroup) {
    beginWalk(StepUpdateReplyReceivers, "Updating message receiver information", MsgNmbr);
  } else {
    beginWalk(StepUpdatePersonCounts, "Updating message counts per person", Person);
  }
  return true;
}

// Step 13: the occurrences of every committed deletion leave the master
// index, in batches and transactions like the other steps; each commit
// lowers the counts of the words whose occurrences went (step 10 those of
// the last). After a purge that ended before this step, the messages are
// those that the word index leads to and that are gone.
bool PurgeJob::purgeOrphanWordIndexes() {
  if (!wordStepBegun_) {
    wordStepBegun_ = true;
    removedAny_ = false;
    host_.showStatus("Purging orphaned word indexes");
    if (scanWords_) {
      orphans_ = std::make_unique<vm::words::OrphanedMessages>(kind_);
      startProgress(kScanRange);
    } else {
      std::sort(committedDeleted_.begin() + static_cast<std::ptrdiff_t>(wordAt_),
                committedDeleted_.end());
      startProgress(static_cast<int64_t>(committedDeleted_.size() - wordAt_));
    }
  }
  if (orphans_) {
    const bool done = orphans_->step(*budget_);
    host_.showProgress(static_cast<double>(static_cast<int64_t>(orphans_->share() * kScanRange)), barRange_);
    if (!done) return true;
    scanFailed_ = orphans_->failed();
    committedDeleted_ = orphans_->found();
    wordAt_ = wordCommittedAt_ = 0;
    orphans_.reset();
    startProgress(static_cast<int64_t>(committedDeleted_.size()));
  }
  if (!openTransaction({&MasIdx, &WordList})) return false;
  while (wordAt_ < committedDeleted_.size()) {
    const int64_t n = vm::words::removeOccurrences(committedDeleted_[wordAt_++], wordCounts_);
    if (n < 0) return false;
    advance();
    batch_ += static_cast<int32_t>(n) + 1;
    changes_ += static_cast<int32_t>(n);
    removedAny_ = removedAny_ || n > 0;
    if (batchFull()) return true;
  }
  if (removedAny_) {
    startProgress(static_cast<int64_t>(wordCounts_.size()));
    host_.showStatus("Updating index counts per indexed word");
    endStep(StepUpdateWordCounts);
    return true;
  }
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  afterWordSteps();
  return true;
}

// Step 10: the words whose occurrences the last stretch of step 13
// removed lose them, in its transaction; a word left at 0 goes.
bool PurgeJob::updateWordCounts() {
  if (!openTransaction({&MasIdx, &WordList})) return false;
  while (!wordCounts_.empty()) {
    const int64_t n = vm::words::lowerWordCounts(wordCounts_, 1);
    if (n < 0) return false;
    advance();
    ++batch_;
    changes_ += static_cast<int32_t>(n);
    if (batchFull()) return true;
  }
  host_.showStatus("Flushing buffers");
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  host_.showStatus("Rebuilding word list");
  endStep(StepRebuildWordCountKey);
  return true;
}

// Step 14: the count key stays current with every write here, so the
// database's flag that it must be rebuilt is cleared.
bool PurgeJob::rebuildWordCountKey() {
  Mem.WordListIndexNeedsUpdate = 0;
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  if (HoldRec(Forums, &FOR_ForumKey, 1, 0, "") == 1) {
    FOR.WORDLISTINDEXNEEDSUPDATE = 0;
    UppDat(Forums, UpdPut, UpdRelease);
  }
  afterWordSteps();
  return true;
}

// The occurrences of every message gone have left the word index: the
// mark goes (unless the index could not be read through), and so does the
// list.
void PurgeJob::afterWordSteps() {
  committedDeleted_.clear();
  wordAt_ = wordCommittedAt_ = 0;
  wordStepBegun_ = false;
  if (wordsMarked_ && !scanFailed_ &&
      vm::setDatabaseMark(Mem.ForumNumber, MarkPurgedWordsPending, false))
    wordsMarked_ = scanWords_ = false;
  if (ending_) {
    end();
    return;
  }
  if (kind_ == KindMail)
    beginSearchIndexStep();
  else
    beginPersonLinkStep();
}

// Step 11: topic links of messages that are gone, then of topics that are
// gone.
bool PurgeJob::removeOrphanSearchIndexes() {
  if (!openTransaction({&SIndex})) return false;
  rt::RecordFile& headers = kind_ == KindMail ? Mail : MsgNmbr;
  const rt::Key& idKey = kind_ == KindMail ? MAI_IdKey : MSG_IdKey;
  SIndexRecord s{};
  uint32_t remembered = 0;
  while (walk_->next(s)) {
    advance();
    ++batch_;
    if (s.MSGNUMBER != remembered) {
      remembered = s.MSGNUMBER;
      headers.clear();
      if (kind_ == KindMail)
        MAI.MAILID = s.MSGNUMBER;
      else
        MSG.MSGNUMBER = s.MSGNUMBER;
      if (headers.getPrefix(idKey, 1) != rt::NoError) {
        SIndex.clear();
        SIN.MSGNUMBER = s.MSGNUMBER;
        const int64_t n = SIndex.eraseByKey(SIN_MsgKey, 1);
        if (!BulkErased(SIndex, n, UpdRollback)) return false;
        changes_ += static_cast<int32_t>(n);
      }
    }
    if (batchFull()) return true;
  }
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  // The topics that links name, each once (a skip over the ID key).
  std::set<uint32_t> used;
  SIndexRecord from{};
  for (;;) {
    auto w = Walk::over(SIndex, &SIN_IdKey, &from);
    if (!w->next(s)) break;
    if (s.ID != 0) used.insert(uint32_t{s.ID});
    if (s.ID == std::numeric_limits<uint32_t>::max()) break;
    from.ID = s.ID + 1;
    from.MSGNUMBER = std::numeric_limits<uint32_t>::max();
  }
  for (const CodesRecord& c : recordsOf<CodesRecord>(Codes, nullptr)) used.erase(uint32_t{c.ID});
  for (auto it = used.rbegin(); it != used.rend(); ++it) {
    if (!openTransaction({&SIndex})) return false;
    SIndex.clear();
    SIN.ID = *it;
    if (!BulkErased(SIndex, SIndex.eraseByKey(SIN_IdKey, 1), UpdRollback)) return false;
    if (!commit()) return false;
  }
  beginWalk(StepUpdateTopicCounts, "Updating key word index counts", Codes);
  return true;
}

// Step 12.
bool PurgeJob::updateTopicCounts() {
  if (!openTransaction({&Codes})) return false;
  CodesRecord c{};
  while (walk_->next(c)) {
    advance();
    ++batch_;
    ++changes_;
    SIndexRecord from{};
    from.ID = c.ID;
    from.MSGNUMBER = std::numeric_limits<uint32_t>::max();
    const auto n = static_cast<uint32_t>(countOf(SIndex, &SIN_IdKey, &from, 1));
    if (n != c.COUNT) {
      c.COUNT = n;
      if (!putFields(Codes, c, walk_->position(), {"COUNT"})) return false;
    }
    if (batchFull()) return true;
  }
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  if (kind_ == KindMail) {
    beginWalk(StepUpdateMailPartnerCounts, "Updating message counts per person", Person);
  } else {
    endStep(StepPurgeOrphanWordIndexes);
  }
  return true;
}

// Step 22: a reply's receiver is the sender of the message it replies to.
bool PurgeJob::updateReplyReceivers() {
  if (!openTransaction({&MsgNmbr})) return false;
  MsgNmbrRecord reply{};
  while (walk_->next(reply)) {
    advance();
    if (reply.REFNUMBER == 0) continue;
    ++batch_;
    ++changes_;
    MsgNmbr.clear();
    MSG.MSGNUMBER = reply.REFNUMBER;
    if (MsgNmbr.getPrefix(MSG_IdKey, 1) == rt::NoError && MSG.FROMID != reply.TOID) {
      reply.TOID = MSG.FROMID;
      reply.TOALPHA = MSG.FROMALPHA;
      if (!putFields(MsgNmbr, reply, walk_->position(), {"TOID", "TOALPHA"})) return false;
    }
    if (batchFull()) return true;
  }
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  beginWalk(StepUpdatePersonCounts, "Updating message counts per person", Person);
  return true;
}

// Steps 18 and 7: each person's counts, from its messages; a person left
// without any goes with its aliases. A person's headers are counted a
// slice at a time, the tick's budget looked at between slices: the person
// is held to the next tick when it is spent, so that the owner of a mail
// database (nearly every mail) does not stop the window for seconds. Its
// counts are written once all its headers are counted.
bool PurgeJob::updatePersonCounts() {
  if (!openTransaction({&Person, &PLINK})) return false;
  for (;;) {
    if (!person_) {
      PersonRecord p{};
      if (!walk_->next(p)) break;
      PER = p;
      person_ = std::make_unique<PersonInHand>(p, walk_->position(), kind_ == KindMail);
    }
    while (!person_->recount.step(vm::import::kPersonRecountSlice))
      if (budget_ && budget_->spent()) return true;
    if (!personCounted()) return false;
    if (batchFull()) return true;
  }
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  if (kind_ == KindMail) {
    storeDatabaseCount();
    endStep(StepFinish);
    return true;
  }
  beginWalk(StepUpdateThreadCounts, "Updating message counts per thread", Threads);
  return true;
}

// The person in hand, counted whole: its counts written, or the person
// deleted when it has no message (never the owner of a mail database).
bool PurgeJob::personCounted() {
  const std::unique_ptr<PersonInHand> done = std::move(person_);
  PersonRecord& p = done->person;
  advance();
  ++batch_;
  ++changes_;
  const vm::import::Counted c = done->recount.setIn(p);
  if (c.empty && p.PERSONID != ownerId_) {
    Person.clear();
    PER.PERSONID = p.PERSONID;
    if (Person.get(PER_PersonKey) == rt::NoError &&
        vm::deletePerson(ownerId_) == vm::PersonDeletion::Failed)
      return false;
  } else if (c.changed) {
    if (!putFields(Person, p, done->position, {"FROMCOUNT", "TOCOUNT"})) return false;
  }
  return true;
}

bool PurgeJob::updateMailPartnerCounts() { return updatePersonCounts(); }

// Step 19.
bool PurgeJob::updateThreadCounts() {
  if (!openTransaction({&Threads})) return false;
  ThreadsRecord t{};
  while (walk_->next(t)) {
    advance();
    ++batch_;
    ++changes_;
    const vm::import::Counted c = vm::import::countThread(t);
    if (c.empty) {
      Threads.clear();
      THR.THREADNUMBER = t.THREADNUMBER;
      if (!BulkErased(Threads, Threads.eraseByKey(THR_ThreadKey, 1), UpdRollback)) return false;
    } else if (c.changed) {
      if (!putFields(Threads, t, walk_->position(), {"MSGCOUNT"})) return false;
    }
    if (batchFull()) return true;
  }
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  beginWalk(StepUpdateSectionCounts, "Updating message counts per section", Sections);
  return true;
}

// Step 20.
bool PurgeJob::updateSectionCounts() {
  if (!openTransaction({&Sections})) return false;
  SectionsRecord s{};
  while (walk_->next(s)) {
    advance();
    ++batch_;
    ++changes_;
    const vm::import::Counted c = vm::import::countSection(s);
    if (c.empty) {
      Sections.clear();
      SEC.SECSYSID = s.SECSYSID;
      if (!BulkErased(Sections, Sections.eraseByKey(SEC_SysIdKey, 1), UpdRollback)) return false;
    } else if (c.changed) {
      if (!putFields(Sections, s, walk_->position(), {"MSGCOUNT"})) return false;
    }
    if (batchFull()) return true;
  }
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  storeDatabaseCount();
  endStep(StepFinish);
  return true;
}

// The database's message count, current again (as every recount stores it).
void PurgeJob::storeDatabaseCount() {
  ImportOpenTemp(kind_ == KindMail ? OpenTempCountMail : OpenTempCountMsgNmbr);
}

}  // namespace vm::maintenance

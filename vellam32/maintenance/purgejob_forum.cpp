// The purge steps of forum and newsgroup databases: aged threads, the
// messages of threads marked delete, the messages marked delete and the
// messages of sections marked delete. A header that stays for any reason
// (its own keep mark, its text missing) keeps its thread.
#include <algorithm>
#include <limits>
#include <set>

#include "runtime/text/datetime.h"
#include "vellam32/maintenance/purgejob.h"
#include "vellam32/maintenance/purgewalk.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/purge_mark.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/topic_files.h"

namespace vm::maintenance {

PurgeJob::Deleted PurgeJob::deleteMessage(uint32_t id, rt::RecordFile& headers,
                                          const rt::Key& idKey) {
  MsgText.clear();
  TXT.MSGNUMBER = id;
  const int64_t texts = MsgText.eraseByKey(TXT_IdKey, 1);
  if (!BulkErased(MsgText, texts, UpdRollback)) return Deleted::Failed;
  if (texts == 0) return Deleted::TextMissing;
  headers.clear();
  if (&headers == &Mail)
    MAI.MAILID = id;
  else
    MSG.MSGNUMBER = id;
  if (!BulkErased(headers, headers.eraseByKey(idKey, 1), UpdRollback)) return Deleted::Failed;
  // Its topic links go with it, so that none is left should the job end early.
  SIndex.clear();
  SIN.MSGNUMBER = id;
  if (!BulkErased(SIndex, SIndex.eraseByKey(SIN_MsgKey, 1), UpdRollback)) return Deleted::Failed;
  if (!markDeletion()) return Deleted::Failed;
  pendingDeleted_.push_back(id);
  ++deleted_;
  changes_ += 2;
  batch_ += 2;
  return Deleted::Done;
}

// The messages of a thread marked normal or delete go; `keep` is set when
// one stays.
bool PurgeJob::deleteThreadMessages(uint32_t thread, const rt::Str<10>& alpha, bool& keep) {
  MsgNmbrRecord from{};
  from.THREADALPHA = alpha;
  from.THREADNUMBER = thread;
  for (const MsgNmbrRecord& m : recordsOf<MsgNmbrRecord>(MsgNmbr, &MSG_Threadkey, &from, 2)) {
    if (m.THREADNUMBER != thread) continue;
    if (m.DUMMY == PurgeMarkKeep) {
      keep = true;
      continue;
    }
    const Deleted d = deleteMessage(m.MSGNUMBER, MsgNmbr, MSG_IdKey);
    if (d == Deleted::Failed) return false;
    if (d == Deleted::TextMissing) keep = true;
  }
  return true;
}

bool PurgeJob::deleteThread(uint32_t thread) {
  Threads.clear();
  THR.THREADNUMBER = thread;
  if (!BulkErased(Threads, Threads.eraseByKey(THR_ThreadKey, 1), UpdRollback)) return false;
  ++changes_;
  ++batch_;
  return true;
}

// Step 99: the normal threads whose last message is older than the weeks
// given, unless their section or the database is marked keep.
bool PurgeJob::markAgedThreads() {
  host_.showStatus("Marking aged threads for deletion");
  agedThreads_.clear();
  const int32_t cutoff = rt::today() - weeks_ * 7;
  MsgNmbrRecord from{};
  from.DATE = cutoff;
  from.MSGNUMBER = std::numeric_limits<uint32_t>::max();
  std::set<uint32_t> aged;
  for (const MsgNmbrRecord& m : recordsOf<MsgNmbrRecord>(MsgNmbr, &MSG_DateKey, &from))
    if (m.DATE <= cutoff) aged.insert(uint32_t{m.THREADNUMBER});
  startProgress(static_cast<int64_t>(aged.size()));
  for (auto it = aged.rbegin(); it != aged.rend(); ++it) {
    advance();
    Threads.clear();
    THR.THREADNUMBER = *it;
    if (Threads.get(THR_ThreadKey) != rt::NoError || THR.DUMMY != PurgeMarkNormal) continue;
    const ThreadsRecord t = THR;
    Sections.clear();
    SEC.SECSYSID = t.SECSYSID;
    if (Mem.ForumCheck == PurgeMarkKeep ||
        (Sections.get(SEC_SysIdKey) == rt::NoError && SEC.DUMMY == PurgeMarkKeep))
      continue;
    MsgNmbrRecord last{};
    last.THREADALPHA = t.ALPHA;
    last.THREADNUMBER = t.THREADNUMBER;
    last.MSGNUMBER = std::numeric_limits<uint32_t>::max();
    rt::Cursor c(MsgNmbr, &MSG_Threadkey);
    c.setWithMemos(false);
    c.seek(reinterpret_cast<const char*>(&last));
    c.setEqualParts(2);
    rt::Row row;
    if (c.previous(row) != rt::NoError) continue;
    std::memcpy(&last, row.image.data(), sizeof last);
    if (last.THREADNUMBER == t.THREADNUMBER && last.DATE <= cutoff)
      agedThreads_.push_back(uint32_t{t.THREADNUMBER});
  }
  if (agedThreads_.empty()) {
    endStep(StepPrepareThreadPurge);
    return true;
  }
  endStep(StepSetAgedThreadsDeleted);
  if (!spaceOk()) return false;
  startProgress(static_cast<int64_t>(agedThreads_.size()));
  host_.showStatus("Setting delete status to aged threads");
  return true;
}

// Step 100.
bool PurgeJob::setAgedThreadsDeleted() {
  if (!openTransaction({&Threads})) return false;
  while (!agedThreads_.empty()) {
    Threads.clear();
    THR.THREADNUMBER = agedThreads_.back();
    agedThreads_.pop_back();
    advance();
    ++batch_;
    if (Threads.get(THR_ThreadKey) == rt::NoError) {
      THR.DUMMY = PurgeMarkDelete;
      if (!UppDat(Threads, UpdPut, UpdRollback)) return false;
      ++changes_;
    }
    if (batchFull()) return true;
  }
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  endStep(StepPrepareThreadPurge);
  return true;
}

// The next step walks the records marked delete in a status key. Its bar
// runs over the records of the file: counting those marked would read them
// all in one tick.
void PurgeJob::walkMarked(uint8_t next, const std::string& status, rt::RecordFile& file,
                          const rt::Key& statusKey, const void* marked) {
  beginWalk(next, status, file, &statusKey, marked, 1);
}

// The messages of a thread that is deleted (step 16) or in a section
// that is (step 25) go; the thread goes too unless one of them stays.
bool PurgeJob::deleteThreadOf(const ThreadsRecord& t) {
  advance();
  bool keep = false;
  if (!deleteThreadMessages(t.THREADNUMBER, t.ALPHA, keep)) return false;
  return keep || deleteThread(t.THREADNUMBER);
}

// Step 15.
bool PurgeJob::prepareThreadPurge() {
  ThreadsRecord marked{};
  marked.DUMMY = PurgeMarkDelete;
  walkMarked(StepDeleteObsoleteThreads, "Deleting messages in obsolete threads", Threads,
             THR_StatusKey, &marked);
  return true;
}

// Step 16.
bool PurgeJob::deleteObsoleteThreads() {
  if (!openDeletion({&MsgNmbr, &MsgText, &SIndex, &Threads})) return false;
  ThreadsRecord t{};
  while (walk_->next(t)) {
    if (!deleteThreadOf(t)) return false;
    if (batchFull()) {
      showDeleted();
      return true;
    }
  }
  showDeleted();
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  MsgNmbrRecord marked{};
  marked.DUMMY = PurgeMarkDelete;
  walkMarked(StepDeleteObsoleteMessages, "Deleting obsolete messages", MsgNmbr, MSG_StatusKey,
             &marked);
  return true;
}

// Step 17.
bool PurgeJob::deleteObsoleteMessages() {
  if (!openDeletion({&MsgNmbr, &MsgText, &SIndex})) return false;
  MsgNmbrRecord m{};
  while (walk_->next(m)) {
    advance();
    if (deleteMessage(m.MSGNUMBER, MsgNmbr, MSG_IdKey) == Deleted::Failed) return false;
    if (batchFull()) {
      showDeleted();
      return true;
    }
  }
  showDeleted();
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  host_.showStatus("Deleting messages in obsolete sections");
  endStep(StepQueueObsoleteSections);
  return true;
}

// Step 23: the sections marked delete; in a database marked delete every
// section not marked keep.
bool PurgeJob::queueObsoleteSections() {
  startProgress(32767);
  obsoleteSections_.clear();
  const bool whole = Mem.ForumCheck == PurgeMarkDelete;
  for (const SectionsRecord& s : recordsOf<SectionsRecord>(Sections, nullptr))
    if (s.DUMMY == PurgeMarkDelete || (whole && s.DUMMY == PurgeMarkNormal))
      obsoleteSections_.push_back(uint32_t{s.SECSYSID});
  batch_ = changes_ = 0;
  sectionAt_ = 0;
  if (obsoleteSections_.empty()) {
    beginSearchIndexStep();
    return true;
  }
  endStep(StepSelectNextObsoleteSection);
  return true;
}

// Step 24.
bool PurgeJob::selectNextObsoleteSection() {
  if (sectionAt_ >= obsoleteSections_.size()) {
    if (!commit()) return false;
    beginSearchIndexStep();
    return true;
  }
  sectionId_ = obsoleteSections_[sectionAt_];
  ThreadsRecord from{};
  from.SECSYSID = sectionId_;
  int64_t threads = 0;
  for (const ThreadsRecord& t : recordsOf<ThreadsRecord>(Threads, &THR_SecKey, &from, 1))
    threads += t.DUMMY != PurgeMarkKeep;
  startProgress(threads);
  endStep(StepDeleteSectionMessages);
  walk_ = Walk::over(Threads, &THR_SecKey, &from, 1);
  return true;
}

// Step 25.
bool PurgeJob::deleteSectionMessages() {
  if (!openDeletion({&MsgNmbr, &MsgText, &SIndex, &Threads})) return false;
  ThreadsRecord t{};
  while (walk_->next(t)) {
    if (t.DUMMY == PurgeMarkKeep) continue;
    if (!deleteThreadOf(t)) return false;
    if (batchFull()) {
      showDeleted();
      return true;
    }
  }
  showDeleted();
  ++sectionAt_;
  endStep(StepSelectNextObsoleteSection);
  return true;
}

// The first step after the deleting ones: topic links of deleted messages.
void PurgeJob::beginSearchIndexStep() {
  beginWalk(StepRemoveOrphanSearchIndexes, "Removing orphaned search indexes", SIndex,
            &SIN_MsgKey);
}

}  // namespace vm::maintenance

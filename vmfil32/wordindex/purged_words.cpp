#include "vmfil32/wordindex/purged_words.h"

#include <cstring>
#include <limits>
#include <string>

#include "runtime/records/error.h"
#include "runtime/records/joblock.h"
#include "runtime/records/transaction.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/wordindex/indexuse.h"

namespace vm::words {

namespace {

constexpr int64_t kOccurrencesPerCommit = 100000;  // removed in one transaction by the repair
constexpr int kTransactionSeconds = 5;

rt::RecordFile& headersOf(uint8_t kind) { return kind == KindMail ? Mail : MsgNmbr; }
const rt::Key& idKeyOf(uint8_t kind) { return kind == KindMail ? MAI_IdKey : MSG_IdKey; }
FileNumber headerNumber(uint8_t kind) { return kind == KindMail ? FnMail : FnMsgNmbr; }

}  // namespace

int64_t removeOccurrences(uint32_t id, RemovedWords& removed) {
  MasIdxRecord from{};
  from.SYSID = id;
  rt::Cursor c(MasIdx, &MAS_by_SysID);
  c.setWithMemos(false);
  c.seek(reinterpret_cast<const char*>(&from));
  c.setEqualParts(1);
  std::vector<int32_t> words;
  rt::Row row;
  MasIdxRecord m;
  while (c.next(row) == rt::NoError) {
    std::memcpy(&m, row.image.data(), sizeof m);
    words.push_back(static_cast<int32_t>(m.WORDID));
  }
  MasIdx.clear();
  MAS.SYSID = id;
  const int64_t n = MasIdx.eraseByKey(MAS_by_SysID, 1);
  if (!BulkErased(MasIdx, n, UpdRollback)) return -1;
  for (int32_t w : words) ++removed[w];
  return n;
}

int64_t lowerWordCounts(RemovedWords& removed, std::size_t limit) {
  int64_t changed = 0;
  while (!removed.empty() && (limit == 0 || static_cast<std::size_t>(changed) < limit)) {
    const auto [word, count] = *removed.begin();
    removed.erase(removed.begin());
    WordList.clear();
    WOR.WORDID = word;
    if (WordList.get(WOR_by_WordId) != rt::NoError) continue;  // gone with its last occurrence
    WOR.WORDCOUNT = WOR.WORDCOUNT - count;
    if (!UppDat(WordList, WOR.WORDCOUNT <= 0 ? UpdDelete : UpdPut, UpdRollback)) return -1;
    ++changed;
  }
  return changed;
}

OrphanedMessages::OrphanedMessages(uint8_t kind, std::size_t slice)
    : headers_(headersOf(kind)), idKey_(idKeyOf(kind)), slice_(slice) {}

OrphanedMessages::~OrphanedMessages() = default;

bool OrphanedMessages::step(const TickBudget& budget) {
  while (!done_ && slice() && !budget.spent()) {
  }
  return done_;
}

// The next slice of message IDs of the master index, and which of them
// have no header.
bool OrphanedMessages::slice() {
  if (!started_) {
    started_ = true;
    rt::Cursor last(MasIdx, &MAS_by_SysID);
    last.setKeyFieldsOnly(true);
    last.toEnd();
    rt::Row row;
    if (last.previous(row) == rt::NoError) {
      MasIdxRecord m;
      std::memcpy(&m, row.image.data(), sizeof m);
      highest_ = m.SYSID;
    }
  }
  std::vector<int64_t> ids;
  std::vector<char> found;
  if (MasIdx.distinctValues(MAS_by_SysID, after_, slice_, ids) != rt::NoError ||
      (!ids.empty() && headers_.existingValues(idKey_, ids, found) != rt::NoError)) {
    failed_ = done_ = true;
    return false;
  }
  if (ids.size() < slice_) done_ = true;
  if (!ids.empty()) after_ = ids.back();
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (!found[i]) found_.push_back(static_cast<uint32_t>(ids[i]));
  return !done_;
}

double OrphanedMessages::share() const {
  if (done_ || highest_ == 0) return done_ ? 1.0 : 0.0;
  return after_ < 0 ? 0.0 : static_cast<double>(after_) / highest_;
}

bool lockPurgedWords(rt::JobLock& lock) {
  const std::string dir = nativePath(Mem.FileDir.view()) + "/" + Mem.Dirnamn.clip();
  return lock.take(resolveCase(dir), "PURGEWORDS") || rt::errorCode() != rt::ErrFileLocked;
}

namespace {

constexpr std::size_t kLookSlice = 1024;     // messages looked up at once: a slice's time
constexpr std::size_t kWordsPerSlice = 500;  // counts lowered between looks at the budget
constexpr int64_t kScanRange = 32767;        // the bar while the messages are looked for

}  // namespace

PurgedWordsRepair::PurgedWordsRepair(JobHost& host) : host_(host), job_(rt::newJobId()) {}

PurgedWordsRepair::~PurgedWordsRepair() { stop(); }

bool PurgedWordsRepair::begin() {
  database_ = Mem.ForumNumber;
  kind_ = Mem.ForumType;
  if (database_ == 0 || kind_ < KindForum || kind_ > KindNewsgroup) return false;
  if ((databaseMarks(database_) & MarkPurgedWordsPending) == 0) return false;
  if (!lockPurgedWords(lock_) || !lock_.held()) return false;  // a purge runs
  for (FileNumber n : {FnMasIdx, FnWordList, headerNumber(kind_)})
    if (heldElsewhere(n)) {  // an indexing run: the mark waits
      lock_.release();
      return false;
    }
  OP_CLOSE(OpOpenShared, FnMasIdx, FnWordList, headerNumber(kind_));
  filesOpen_ = true;
  orphans_ = std::make_unique<OrphanedMessages>(kind_, kLookSlice);
  phase_ = Looking;
  host_.showStatus("Purging orphaned word indexes");
  host_.showProgress(0, kScanRange);
  host_.runTimer(true);
  return true;
}

void PurgedWordsRepair::tick() {
  if (phase_ == Over) return;
  rt::JobScope scope(job_);
  const TickBudget budget;
  bool ok = true;
  do {
    switch (phase_) {
      case Looking: ok = look(budget); break;
      case Removing: ok = remove(budget); break;
      case Lowering: ok = lower(budget); break;
      case Committing: ok = committed(); break;
      case Over: break;
    }
  } while (ok && phase_ != Over && phase_ != Committing && !budget.spent());
  if (!ok) end();
}

// The messages gone, a slice at a time; when they are all known, their
// occurrences begin to leave.
bool PurgedWordsRepair::look(const TickBudget& budget) {
  const bool done = orphans_->step(budget);
  host_.showProgress(static_cast<double>(static_cast<int64_t>(orphans_->share() * kScanRange)),
                     kScanRange);
  if (!done) return true;
  if (orphans_->failed()) return false;
  messages_ = orphans_->found();
  orphans_.reset();
  phase_ = Removing;
  showRemoval();
  return true;
}

// The occurrences of further messages leave, in the stretch's transaction,
// until the stretch is full or the messages run out.
bool PurgedWordsRepair::remove(const TickBudget& budget) {
  if (!rt::inTransaction()) {
    rt::beginTransaction({&MasIdx, &WordList}, kTransactionSeconds);
    if (CheckTransaction() != 0) return false;
    stretch_ = 0;
  }
  while (at_ < messages_.size() && stretch_ < kOccurrencesPerCommit) {
    const int64_t n = removeOccurrences(messages_[at_++], removed_);
    if (n < 0) return false;
    stretch_ += n;
    if (budget.spent()) break;
  }
  showRemoval();
  if (at_ >= messages_.size() || stretch_ >= kOccurrencesPerCommit) phase_ = Lowering;
  return true;
}

// The stretch's words lose its occurrences from their counts, a slice at a
// time; then its commit starts on its own thread.
bool PurgedWordsRepair::lower(const TickBudget& budget) {
  while (!removed_.empty()) {
    if (lowerWordCounts(removed_, kWordsPerSlice) < 0) return false;
    if (budget.spent()) return true;
  }
  if (commit_.start() != rt::NoError) {
    return commitFailed();
  }
  phase_ = Committing;
  return true;
}

// A commit that has ended is finished; then the next stretch, or, with
// every message done, the mark goes.
bool PurgedWordsRepair::committed() {
  if (!commit_.ended()) return true;
  if (commit_.finish() != rt::NoError) {
    return commitFailed();
  }
  committedAt_ = at_;
  if (at_ < messages_.size()) {
    phase_ = Removing;
    return true;
  }
  repaired_ = setDatabaseMark(database_, MarkPurgedWordsPending, false);
  end();
  return true;
}

void PurgedWordsRepair::showRemoval() {
  host_.showProgress(static_cast<double>(at_), static_cast<double>(messages_.size()));
}

// What is not committed is rolled back: a running commit ends first.
void PurgedWordsRepair::stop() {
  if (phase_ != Over) end();
}

void PurgedWordsRepair::end() {
  rt::JobScope scope(job_);
  if (commit_.running() && commit_.finish() == rt::NoError) committedAt_ = at_;
  if (rt::inTransaction()) rt::rollbackTransaction();
  removed_.clear();
  at_ = committedAt_;
  orphans_.reset();
  if (filesOpen_) OP_CLOSE(OpCloseCounted, FnMasIdx, FnWordList, headerNumber(kind_));
  filesOpen_ = false;
  lock_.release();
  phase_ = Over;
  host_.runTimer(false);
  host_.jobEnded();
}

void finishPurgedWords() {
  RepairBox box(" Message Purging ");
  PurgedWordsRepair repair(box);
  if (repair.begin()) box.run(repair);
}

}  // namespace vm::words

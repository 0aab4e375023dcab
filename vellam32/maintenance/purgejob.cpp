// The step machine of the purge and the count: opening, the transaction
// frame of every batch, the free-space checks, the progress and the end.
#include "vellam32/maintenance/purgejob.h"

#include "runtime/records/error.h"
#include "runtime/records/threadreads.h"
#include "vellam32/maintenance/purgewalk.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/store/barscale.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/tuning.h"

namespace vm::maintenance {

namespace {

constexpr int32_t kCommitAfter = 400;             // changed records pending before a commit
constexpr int kCommitEveryMs = 500;               // and the time since the last one
constexpr uint32_t kBulkSpaceMinimum = 10000000;  // bytes free before a bulk step goes on as it is

}  // namespace

PurgeJob::PurgeJob(PurgeHost& host, int32_t request)
    : host_(host), job_(rt::newJobId()), request_(request) {}

PurgeJob::~PurgeJob() {
  rt::JobScope scope(job_);
  commit_.finish();
  if (rt::inTransaction()) rt::rollbackTransaction();
  closeFiles();
}

std::vector<int> PurgeJob::fileNumbers() const {
  switch (kind_) {
    case KindForum:
    case KindNewsgroup:
      return {FnThreads,  FnMsgNmbr, FnMsgText, FnSIndex,   FnCodes, FnPerson,
              FnSections, FnForums,  FnPLINK,   FnWordList, FnMasIdx};
    case KindMail:
      return {FnMail,  FnMsgText, FnPerson, FnCCR,      FnForums,
              FnPLINK, FnSIndex,  FnCodes,  FnWordList, FnMasIdx};
    default:
      return {};
  }
}

bool PurgeJob::open() {
  kind_ = Mem.ForumType;
  if (kind_ < KindForum || kind_ > KindNewsgroup) kind_ = 0;
  // All or none: a refused open (its box said why) ends the job at its opening.
  const std::vector<int> files = fileNumbers();
  refused_ = false;
  for (size_t i = 0; i < files.size() && !refused_; ++i) {
    OP_CLOSE(OpOpenShared, files[i]);
    refused_ = vm::openRefused();
    if (refused_)
      while (i-- > 0) OP_CLOSE(OpCloseCounted, files[i]);
  }
  filesOpen_ = kind_ != 0 && !refused_;
  ownerId_ = 0;
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  haveRow_ = filesOpen_ && Forums.get(FOR_ForumKey) == rt::NoError;
  if (haveRow_) {
    Mem.ForumCheck = FOR.DUMMY;
    ownerId_ = kind_ == KindMail ? uint32_t{FOR.PERSONID} : 0;
  } else {
    Mem.ForumCheck = 0;
  }
  batchSize_ = SpeedVal(SpeedValue, 27);
  prepare();
  // An earlier purge that ended before its word-index steps left the
  // occurrences of what it deleted: this one looks for them.
  wordsMarked_ = scanWords_ = request_ == RequestPurge && haveRow_ &&
                              (int32_t{FOR.LOWDATE} & MarkPurgedWordsPending) != 0;
  return filesOpen_;
}

void PurgeJob::closeFiles() {
  dropWalk();
  openingCounts_.clear();
  if (filesOpen_)
    for (int n : fileNumbers()) OP_CLOSE(OpCloseCounted, n);
  filesOpen_ = false;
}

// Preparing a job: its first step and the numbers at opening.
void PurgeJob::prepare() {
  result_ = 2;
  ended_ = ending_ = false;
  pendingDeleted_.clear();
  committedDeleted_.clear();
  wordAt_ = wordCommittedAt_ = 0;
  wordCounts_.clear();
  wordStepBegun_ = markPending_ = scanFailed_ = false;
  orphans_.reset();
  deleted_ = 0;
  if (kind_ == 0) {
    firstStep_ = StepIdle;
    return;
  }
  openingCounts_.clear();
  openingCounts_.push_back(std::make_unique<rt::RecordCount>(kind_ == KindMail ? Mail : MsgNmbr));
  if (request_ != RequestPurge) {
    openingCounts_.push_back(std::make_unique<rt::RecordCount>(Person));
    if (kind_ != KindMail) openingCounts_.push_back(std::make_unique<rt::RecordCount>(Threads));
  }
  numbersCounted([] { return false; });
  firstStep_ = request_ == RequestPurge ? (kind_ == KindMail ? StepRoundMailTimes : StepPrepareThreadPurge)
               : kind_ == KindMail      ? StepUpdateMailPartnerCounts
               : kind_ == KindForum     ? StepUpdatePersonCounts
                                        : StepUpdateReplyReceivers;
}

bool PurgeJob::numbersCounted(const std::function<bool()>& keepWaiting) {
  for (const auto& c : openingCounts_)
    if (!c->await(keepWaiting)) return false;
  if (!openingCounts_.empty()) takeNumbers();
  return true;
}

// Each count as records() gives it (-1 after an error).
void PurgeJob::takeNumbers() {
  messages_ = openingCounts_[0]->finish();
  first_ = messages_;
  if (request_ == RequestPurge) {
    second_ = 0;
    third_ = messages_;
  } else {
    const int64_t persons = openingCounts_[1]->finish();
    second_ = kind_ == KindMail ? persons - 1 : openingCounts_[2]->finish();
    third_ = persons;
  }
  openingCounts_.clear();
}

void PurgeJob::start(int weeks) {
  if (kind_ == 0) return;
  numbersCounted([] { return true; });
  weeks_ = weeks;
  step_ = firstStep_;
  if (request_ == RequestPurge && weeks_ > 0 && kind_ != KindMail) step_ = StepMarkAgedThreads;
  batch_ = changes_ = 0;
  rt::JobScope scope(job_);
  lockWait_ = request_ == RequestPurge && !vm::words::lockPurgedWords(wordsLock_);
  switch (step_) {
    case StepRoundMailTimes:
      beginWalk(step_, "Preparing for mail duplicate elimination", Mail);
      break;
    case StepUpdateReplyReceivers:
      beginWalk(step_,
                Mem.DoTask == TaskRunning ? "Updating message receiver information"
                                          : "Updating message counts per person",
                MsgNmbr);
      break;
    case StepUpdatePersonCounts:
    case StepUpdateMailPartnerCounts:
      beginWalk(step_,
                kind_ == KindMail && Mem.DoTask == TaskRunning
                    ? "Updating message counts per mailpartner"
                    : "Updating message counts per person",
                Person);
      break;
    default:
      break;
  }
}

void PurgeJob::tick() {
  if (step_ == StepIdle) return;
  rt::JobScope scope(job_);
  if (lockWait_) {
    if (!vm::words::lockPurgedWords(wordsLock_)) return;  // another removes words of purged messages
    lockWait_ = false;
  }
  if (commit_.running()) {
    if (!commit_.ended()) return;  // the commit of the last tick still runs
    if (!endCommit()) {
      fail();
      return;
    }
  }
  vm::TickBudget budget;
  budget_ = &budget;
  bool ok = true;
  do {
    if (barCount_) {
      if (!barShown(budget)) break;  // the count of the step's file runs on
      continue;                      // the step runs while the budget lasts
    }
    ok = runStep();
  } while (ok && step_ != StepIdle && !commit_.running() && !budget.spent());
  budget_ = nullptr;
  if (!ok) {
    fail();
    return;
  }
  if (step_ == StepIdle) return;
  if (walk_) walk_->settle();
  if (!commit_.running() && !commitWhenFull()) fail();
}

bool PurgeJob::runStep() {
  switch (step_) {
    case StepPreparePersonPurge:
      return preparePersonPurge();
    case StepDeleteObsoletePersonMail:
      return deleteObsoletePersonMail();
    case StepDeleteObsoleteMail:
      return deleteObsoleteMail();
    case StepRemoveOrphanCarbonCopies:
      return removeOrphanCarbonCopies();
    case StepUpdateMailPartnerCounts:
      return updateMailPartnerCounts();
    case StepFinish:
      finish();
      return true;
    case StepRemoveOrphanPersonLinksMail:
    case StepRemoveOrphanPersonLinks:
      return removeOrphanPersonLinks();
    case StepUpdateWordCounts:
      return updateWordCounts();
    case StepRemoveOrphanSearchIndexes:
      return removeOrphanSearchIndexes();
    case StepUpdateTopicCounts:
      return updateTopicCounts();
    case StepPurgeOrphanWordIndexes:
      return purgeOrphanWordIndexes();
    case StepRebuildWordCountKey:
      return rebuildWordCountKey();
    case StepPrepareThreadPurge:
      return prepareThreadPurge();
    case StepDeleteObsoleteThreads:
      return deleteObsoleteThreads();
    case StepDeleteObsoleteMessages:
      return deleteObsoleteMessages();
    case StepUpdatePersonCounts:
      return updatePersonCounts();
    case StepUpdateThreadCounts:
      return updateThreadCounts();
    case StepUpdateSectionCounts:
      return updateSectionCounts();
    case StepUpdateReplyReceivers:
      return updateReplyReceivers();
    case StepQueueObsoleteSections:
      return queueObsoleteSections();
    case StepSelectNextObsoleteSection:
      return selectNextObsoleteSection();
    case StepDeleteSectionMessages:
      return deleteSectionMessages();
    case StepRoundMailTimes:
      return roundMailTimes();
    case StepIdentifyDuplicateMail:
      return identifyDuplicateMail();
    case StepMarkAgedThreads:
      return markAgedThreads();
    case StepSetAgedThreadsDeleted:
      return setAgedThreadsDeleted();
    default:
      step_ = StepIdle;
      return true;
  }
}

bool PurgeJob::transactionOpen() const {
  rt::JobScope scope(job_);
  return commit_.running() || rt::inTransaction();
}

// Step 1 of the frame: a transaction over the files the step changes.
bool PurgeJob::openTransaction(const std::vector<rt::RecordFile*>& files) {
  if (rt::inTransaction()) return true;
  rt::beginTransaction(files, 5);
  if (CheckTransaction() != 0) return false;
  changes_ = 0;
  return true;
}

// A deleting step's transaction: until a commit has marked the database,
// it covers the database's row, which its first deletion marks.
bool PurgeJob::openDeletion(std::vector<rt::RecordFile*> files) {
  if (!wordsMarked_ && haveRow_) files.push_back(&Forums);
  return openTransaction(files);
}

bool PurgeJob::markDeletion() {
  if (wordsMarked_ || markPending_ || !haveRow_) return true;
  if (!vm::setDatabaseMarkWith(Mem.ForumNumber, MarkPurgedWordsPending)) return false;
  markPending_ = true;
  return true;
}

// Before a commit: the words whose occurrences the transaction removed
// lose them from their counts in it.
bool PurgeJob::lowerCounts() {
  if (wordCounts_.empty()) return true;
  const int64_t n = vm::words::lowerWordCounts(wordCounts_);
  if (n < 0) return false;
  changes_ += static_cast<int32_t>(n);
  return true;
}

// Commits the open transaction (none is open after a rollback): its
// deletions are then for good, and the free space is checked.
bool PurgeJob::commit() {
  if (commit_.running() && !endCommit()) return false;
  if (!rt::inTransaction()) {
    dropPending();  // rolled back by a failed change
    return true;
  }
  if (!lowerCounts() || rt::commitTransaction() != rt::NoError) {
    dropPending();
    return false;
  }
  committed();
  return spaceOk();
}

// After a tick with more than 400 changes pending (and at most twice a
// second, as a commit writes every page the tick changed): the commit runs
// on a thread of its own while the window goes on; the next tick that sees
// it ended finishes it.
// At the end of a step: a large transaction is committed on its thread and
// the step ends on a later tick, when nothing is left to commit.
PurgeJob::Commit PurgeJob::commitStep() {
  if (changes_ > kCommitAfter && rt::inTransaction()) {
    if (!lowerCounts() || commit_.start() != rt::NoError) {
      dropPending();
      return Commit::Failed;
    }
    return Commit::Later;
  }
  return commit() ? Commit::Done : Commit::Failed;
}

bool PurgeJob::commitWhenFull() {
  if (changes_ <= kCommitAfter) return true;
  if (vm::tickClockNow() - lastCommit_ < std::chrono::milliseconds(kCommitEveryMs))
    return true;
  if (!rt::inTransaction()) return commit();
  if (!lowerCounts() || commit_.start() != rt::NoError) {
    dropPending();
    return false;
  }
  return true;
}

// The background commit has ended (or is waited for): its changes are for
// good, and the free-space checks follow.
bool PurgeJob::endCommit() {
  if (commit_.finish() != rt::NoError) {
    dropPending();
    return false;
  }
  committed();
  return spaceOk() && bulkSpaceOk();
}

void PurgeJob::committed() {
  lastCommit_ = vm::tickClockNow();
  committedDeleted_.insert(committedDeleted_.end(), pendingDeleted_.begin(), pendingDeleted_.end());
  pendingDeleted_.clear();
  wordCommittedAt_ = wordAt_;
  if (markPending_) wordsMarked_ = true;
  markPending_ = false;
  changes_ = 0;
}

// The deletions of a transaction that is gone did not happen, nor did its
// mark, and the word occurrences it removed are back.
void PurgeJob::dropPending() {
  deleted_ -= static_cast<int64_t>(pendingDeleted_.size());
  pendingDeleted_.clear();
  markPending_ = false;
  wordAt_ = wordCommittedAt_;
  wordCounts_.clear();
  changes_ = 0;
  showDeleted();
}

bool PurgeJob::spaceOk() { return CheckSpace(kJobFreeSpaceMinimum, Mem.FileDir.clip()) == 0; }

// The bulk-deleting steps' second check, after a tick that committed and
// did not finish the step: with too little room the step's files are
// closed at once and opened again; the step goes on with the record after
// the last one it handled.
bool PurgeJob::bulkSpaceOk() {
  std::vector<int> files;
  switch (step_) {
    case StepDeleteObsoleteThreads:
      files = {FnMsgNmbr, FnMsgText, FnThreads};
      break;
    case StepDeleteObsoleteMessages:
      files = {FnMsgNmbr, FnMsgText};
      break;
    case StepDeleteObsoletePersonMail:
      files = {FnMail, FnMsgText, FnPerson};
      break;
    case StepDeleteObsoleteMail:
      files = {FnMail, FnMsgText};
      break;
    default:
      return true;
  }
  if (CheckSpace(kBulkSpaceMinimum, Mem.FileDir.clip()) == 0) return true;
  for (int n : files) OP_CLOSE(OpCloseCounted, n);
  bool reopened = true;  // a refused open fails the job
  for (int n : files) {
    OP_CLOSE(OpOpenShared, n);
    reopened = reopened && !vm::openRefused();
  }
  return reopened;
}

// A failed change, transaction or work-list add: what is not committed is
// gone; the job ends (after the word-index steps of committed deletions).
void PurgeJob::fail() {
  if (commit_.running()) endCommit();
  if (rt::inTransaction()) rt::rollbackTransaction();
  dropPending();
  changes_ = 0;
  result_ = 2;
  if (!earlyEnd()) end();
}

// A job stopped before its end with committed deletions whose word
// occurrences are not yet removed goes through the word-index steps first.
bool PurgeJob::earlyEnd() {
  if (ending_ || wordAt_ >= committedDeleted_.size()) return false;
  ending_ = true;
  dropWalk();
  wordStepBegun_ = false;
  step_ = StepPurgeOrphanWordIndexes;
  return true;
}

void PurgeJob::stop() {
  rt::JobScope scope(job_);
  if (step_ == StepIdle) return;
  if (!commit()) dropPending();
  if (step_ == StepPurgeOrphanWordIndexes || step_ == StepUpdateWordCounts ||
      step_ == StepRebuildWordCountKey) {
    ending_ = true;  // already on its way: the word steps end the job
    return;
  }
  if (!earlyEnd()) end();
}

void PurgeJob::windUp() {
  rt::JobScope scope(job_);
  if (step_ != StepIdle && !ending_) stop();
  while (ending_ && step_ != StepIdle) tick();
  if (!commit()) dropPending();
}

void PurgeJob::endStep(uint8_t next) {
  dropWalk();
  step_ = next;
  batch_ = 0;
}

// The sequence of the step goes, and with it a person counted part of the
// way (nothing of it is written) and a count for its bar.
void PurgeJob::dropWalk() {
  person_.reset();
  walk_.reset();
  barCount_.reset();
  duplicates_.reset();
}

// A file that spans many positions is counted on a thread of its own (it
// reads every page of an index); the step waits for the count, so that it
// runs under the bar and the status line it would have had with a count
// made here.
void PurgeJob::beginWalk(uint8_t next, const std::string& status, rt::RecordFile& file,
                         const rt::Key* key, const void* from, int equalParts) {
  endStep(next);
  walk_ = Walk::over(file, key, from, equalParts);
  barStatus_ = status;
  barCount_ = std::make_unique<rt::RecordCount>(file);
  if (barCount_->done()) showBar();
}

// While the tick's budget lasts: whether the count has come and the bar is shown.
bool PurgeJob::barShown(const vm::TickBudget& budget) {
  if (!barCount_->await([&] { return !budget.spent(); })) return false;
  showBar();
  return true;
}

void PurgeJob::showBar() {
  const int64_t total = barCount_->finish();  // -1 after an error, as records() gives it
  barCount_.reset();
  startProgress(total);
  if (!barStatus_.empty()) host_.showStatus(barStatus_);
}

void PurgeJob::startProgress(int64_t total) {
  barRange_ = 0;
  CalcMax(static_cast<double>(total), divisor_, barRange_);
  if (divisor_ < 1) divisor_ = 1;
  sum_ = 0;
  sinceRedraw_ = 0;
  hundredth_ = total / 100 > 0 ? total / 100 : 1;
  host_.showProgress(0, barRange_);
}

void PurgeJob::advance(int64_t records) {
  sum_ += static_cast<double>(records) / divisor_;
  sinceRedraw_ += records;
  if (sinceRedraw_ < hundredth_) return;
  sinceRedraw_ = 0;
  host_.showProgress(static_cast<int>(sum_), barRange_);
}

// The purge's numbers; a count's stay as they were read at its opening.
void PurgeJob::showDeleted() {
  if (request_ == RequestPurge) host_.showNumbers(messages_, deleted_, messages_ - deleted_);
}

// The batch ends when its counter exceeds the batch size, or when the
// tick's time is up.
bool PurgeJob::batchFull() {
  if (batch_ <= batchSize_ && !(budget_ && budget_->spent())) return false;
  batch_ = 0;
  return true;
}

void PurgeJob::finish() {
  result_ = 1;
  end();
}

void PurgeJob::end() {
  dropWalk();
  step_ = StepIdle;
  ending_ = false;
  wordsLock_.release();
  host_.endProgress();
  if (ended_) return;
  ended_ = true;
  host_.jobEnded();
}

}  // namespace vm::maintenance

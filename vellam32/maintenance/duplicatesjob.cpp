#include "vellam32/maintenance/duplicatesjob.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "runtime/records/error.h"
#include "runtime/text/upper.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/import/support.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/purge_mark.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/tuning.h"

namespace vm::maintenance {

namespace {

constexpr int32_t kCommitAfter = 400;  // changes pending before a commit
constexpr int kTransactionSeconds = 5;

void openKindFiles(uint8_t action, uint8_t kind) {
  if (kind == KindMail)
    OP_CLOSE(action, FnMail, FnPerson, FnForums, FnPLINK);
  else
    OP_CLOSE(action, FnMsgNmbr, FnPerson, FnSections, FnThreads, FnForums, FnPLINK);
}

MergeEntry mergeOf(const SuspectEntry& s) {
  MergeEntry e;
  static_cast<SuspectEntry&>(e) = s;
  return e;
}

// The keeper of each group takes the combined mark of the group, written
// with the first entry of the group.
void combineGroupMarks(std::vector<MergeEntry>& merges, std::map<std::string, SuspectEntry>& keepers) {
  std::map<std::string, uint8_t> groupMarks;
  for (const auto& [address, k] : keepers) groupMarks[address] = k.MARK;
  for (const MergeEntry& e : merges) {
    uint8_t& m = groupMarks[e.ADDRESS.clip()];
    m = combinedMark(m, e.MARK);
  }
  for (MergeEntry& e : merges) {
    const std::string address = e.ADDRESS.clip();
    SuspectEntry& k = keepers[address];
    e.KEEPERMARK = groupMarks[address];
    e.WRITEMARK = k.MARK != e.KEEPERMARK;
    if (e.WRITEMARK) k.MARK = e.KEEPERMARK;
  }
}

}  // namespace

DuplicatesJob::DuplicatesJob(DuplicatesHost& host) : host_(host), job_(rt::newJobId()) {}

DuplicatesJob::~DuplicatesJob() { closeFiles(); }

bool DuplicatesJob::open() {
  kind_ = Mem.ForumType;
  if (kind_ != KindForum && kind_ != KindMail && kind_ != KindNewsgroup) return false;
  openKindFiles(OpOpenShared, kind_);
  filesOpen_ = true;
  batchSize_ = std::max<int32_t>(1, SpeedVal(SpeedValue, 26));
  numbers_ = DuplicateNumbers{};
  numbers_.existing = numbers_.remaining = std::max<int64_t>(0, Person.records());
  return true;
}

void DuplicatesJob::closeFiles() {
  {
    rt::JobScope scope(job_);
    commit_.finish();  // what it wrote stays; a failure is reported by the layer
    if (rt::inTransaction()) rt::commitTransaction();
  }
  persons_.reset();
  suspects_.clear();
  merges_.clear();
  if (filesOpen_) openKindFiles(OpCloseCounted, kind_);
  filesOpen_ = false;
}

bool DuplicatesJob::begin() {
  result_ = 2;
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  if (Forums.get(FOR_ForumKey) != rt::NoError) return false;
  ownerId_ = kind_ == KindMail ? uint32_t{FOR.PERSONID} : 0;
  numbers_ = DuplicateNumbers{};
  numbers_.existing = numbers_.remaining = std::max<int64_t>(0, Person.records());
  showNumbers();
  havePrevious_ = inRun_ = false;
  countsMarked_ = countsMarkedBefore_ = countsOwner_ = false;
  countsLock_.release();
  suspects_.clear();
  merges_.clear();
  enterStep(CorrectAddresses, "Correcting non wellformed CIS addresses", numbers_.existing);
  persons_ = std::make_unique<rt::Cursor>(Person, nullptr);
  persons_->setWithMemos(false);
  return true;
}

bool DuplicatesJob::stopLeavesCounts() const {
  return step_ == CorrectAddresses || step_ == RecodeMessagePersons ||
         step_ == DeleteDuplicatePersons || step_ == UpdatePersonMessageCounts;
}

void DuplicatesJob::tick() { tick(vm::TickBudget()); }

void DuplicatesJob::tick(const vm::TickBudget& budget) {
  rt::JobScope scope(job_);
  if (commit_.running()) {
    if (!commit_.ended()) return;  // the commit of an earlier tick still runs
    if (!endCommit()) {
      fail();
      return;
    }
  }
  bool ok = true;
  do {
    batch_ = 0;
    ok = batch();
  } while (ok && running() && !commit_.running() && !budget.spent());
}

// One batch of the current step; false when the job ended.
bool DuplicatesJob::batch() {
  switch (step_) {
    case CorrectAddresses: return correctAddresses();
    case IdentifyDuplicatePersons: return identifyDuplicates();
    case CountSuspectMessages: return countSuspectMessages();
    case ChooseKeepers: return chooseKeepers();
    case RecodeMessagePersons: return recodeMessages();
    case DeleteDuplicatePersons: return deleteDuplicates();
    case UpdatePersonMessageCounts: return updateCounts();
    case DuplicatesFinish: finish(); return false;
    default: return false;
  }
}

void DuplicatesJob::stop() {
  rt::JobScope scope(job_);
  commit_.finish();
  if (rt::inTransaction()) rt::commitTransaction();
  step_ = DuplicatesIdle;
  countsLock_.release();  // the mark stays for the next open or import
}

bool DuplicatesJob::openTransaction(const std::vector<rt::RecordFile*>& files) {
  if (rt::inTransaction()) return true;
  rt::beginTransaction(files, kTransactionSeconds);
  if (CheckTransaction() != 0) return false;
  changes_ = 0;
  return true;
}

// Commits what is pending on the transaction's own thread, so that the
// syncs to disk run outside the tick: the ticks that follow wait for it and
// then check the room left on the data drive (at once without a
// transaction). False when the commit could not start.
bool DuplicatesJob::commit() {
  changes_ = 0;
  if (!rt::inTransaction()) return spaceLeft();
  return commit_.start() == rt::NoError;
}

// The commit of an earlier tick has ended: whether it wrote, and the room left.
bool DuplicatesJob::endCommit() {
  return commit_.finish() == rt::NoError && spaceLeft();
}

bool DuplicatesJob::spaceLeft() const { return CheckSpace(kJobFreeSpaceMinimum, Mem.FileDir.clip()) == 0; }

bool DuplicatesJob::commitWhenFull() { return changes_ <= kCommitAfter || commit(); }

// The person at a position into the record buffer, as the record last read.
bool DuplicatesJob::readPerson(int64_t position) { return Person.getPosition(position) == rt::NoError; }

// A failed change, transaction, commit or check: what is not committed is
// gone, and the job ends unfinished.
void DuplicatesJob::fail() {
  commit_.finish();
  if (rt::inTransaction()) rt::rollbackTransaction();
  changes_ = 0;
  result_ = 2;
  step_ = DuplicatesIdle;
  countsLock_.release();  // the mark stays for the next open or import
  host_.endProgress();
  host_.jobEnded();
}

void DuplicatesJob::enterStep(uint8_t step, const std::string& status, int64_t total) {
  step_ = step;
  progress_ = 0;
  progressTotal_ = total;
  host_.showProgress(0, static_cast<double>(total));
  host_.showStatus(status);
}

void DuplicatesJob::advance() {
  host_.showProgress(static_cast<double>(++progress_), static_cast<double>(progressTotal_));
}

void DuplicatesJob::showNumbers() {
  numbers_.remaining = numbers_.existing - numbers_.removed - numbers_.merged;
  host_.showNumbers(numbers_);
}

bool DuplicatesJob::batchFull() const { return batch_ > batchSize_; }

// Step 2: the persons in address order; every person of a run of equal
// addresses (without regard to case) becomes a suspect once. The previous
// person and the run carry over from batch to batch.
bool DuplicatesJob::identifyDuplicates() {
  rt::Row row;
  int rc;
  while ((rc = persons_->next(row)) == rt::NoError) {
    PersonRecord p;
    std::memcpy(&p, row.image.data(), sizeof p);
    advance();
    ++batch_;
    if (p.ADDRESS.blank()) continue;
    SuspectEntry s;
    s.ADDRESS = rt::toUpper(p.ADDRESS.clipped());
    s.PERSONID = p.PERSONID;
    s.ALPHA = p.LASTNAME;
    s.MARK = p.DUMMY;
    if (havePrevious_ && s.ADDRESS == previous_.ADDRESS) {
      addSuspect(previous_);
      inRun_ = true;
    } else if (havePrevious_ && inRun_) {
      addSuspect(previous_);
      inRun_ = false;
    }
    previous_ = s;
    havePrevious_ = true;
    if (batchFull()) return true;
  }
  if (rc != rt::ErrRecordNotAvailable) {
    fail();
    return false;
  }
  if (havePrevious_ && inRun_) addSuspect(previous_);
  havePrevious_ = inRun_ = false;
  persons_.reset();
  at_ = suspects_.size();
  enterStep(CountSuspectMessages, "Updating count for suspected duplicates",
            static_cast<int64_t>(suspects_.size()));
  return true;
}

void DuplicatesJob::addSuspect(const SuspectEntry& s) {
  suspects_.push_back(s);
  batch_ += 5;
}

// Step 11: the messages each suspect sent and the date of its latest, from
// the last suspect down.
bool DuplicatesJob::countSuspectMessages() {
  while (at_ > 0) {
    countSuspect(suspects_[at_ - 1]);
    --at_;
    advance();
    if (batchFull()) return true;
  }
  enterStep(ChooseKeepers, "Updating count for suspected duplicates",
            static_cast<int64_t>(suspects_.size()));
  return true;
}

std::vector<MergeEntry> chooseKeepers(const std::vector<SuspectEntry>& suspects, uint32_t ownerId) {
  std::map<std::string, SuspectEntry> keepers;
  std::vector<MergeEntry> merges;
  const auto isOwner = [ownerId](const SuspectEntry& s) { return ownerId != 0 && s.PERSONID == ownerId; };
  for (const SuspectEntry& s : suspects) {
    if (s.FROMCOUNT == 0 && !isOwner(s)) {
      merges.push_back(mergeOf(s));
      continue;
    }
    auto [it, added] = keepers.try_emplace(s.ADDRESS.clip(), s);
    if (added) continue;
    SuspectEntry& k = it->second;
    const bool replace =
        isOwner(s) || (!isOwner(k) && (k.ALPHA.blank() || (!s.ALPHA.blank() && s.LASTDATE > k.LASTDATE)));
    merges.push_back(mergeOf(replace ? k : s));
    if (replace) k = s;
  }
  std::stable_sort(merges.begin(), merges.end(), [](const MergeEntry& a, const MergeEntry& b) {
    return a.ADDRESS.clipped() < b.ADDRESS.clipped();
  });
  for (std::size_t i = merges.size(); i-- > 0;) {
    auto it = keepers.find(merges[i].ADDRESS.clip());
    if (it == keepers.end()) {  // no person of the address sent a message: the last one stays
      keepers.emplace(merges[i].ADDRESS.clip(), static_cast<const SuspectEntry&>(merges[i]));
      merges.erase(merges.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    merges[i].NEWID = it->second.PERSONID;
    merges[i].NEWALPHA = it->second.ALPHA;
  }
  combineGroupMarks(merges, keepers);
  return merges;
}

// Step 3, in one batch: one keeper per address. The counts are marked
// before any message goes to a keeper.
bool DuplicatesJob::chooseKeepers() {
  merges_ = maintenance::chooseKeepers(suspects_, ownerId_);
  suspects_.clear();
  if (!merges_.empty() && !markCounts()) {
    fail();
    return false;
  }
  host_.showProgress(0, static_cast<double>(merges_.size()));
  host_.showStatus("Processing Step 3");
  at_ = merges_.size();
  enterStep(RecodeMessagePersons, "Recoding Message Receiver ID", static_cast<int64_t>(merges_.size()));
  return true;
}

bool DuplicatesJob::markCounts() {
  countsOwner_ = vm::import::lockCountsOf(countsLock_);
  countsMarkedBefore_ = (vm::databaseMarks(Mem.ForumNumber) & MarkCountsPending) != 0;
  countsMarked_ = vm::setDatabaseMark(Mem.ForumNumber, MarkCountsPending, true);
  return countsMarked_;
}

// Every person is counted again: the mark goes, unless an import that
// ended early had set it (its threads and sections wait for the recount of
// the next open) or a storing pass of another program holds the counts.
void DuplicatesJob::countsRight() {
  if (countsMarked_ && countsOwner_ && !countsMarkedBefore_)
    vm::setDatabaseMark(Mem.ForumNumber, MarkCountsPending, false);
  countsMarked_ = false;
  countsLock_.release();
}

// Step 7: the database's message count of a mail database, and the end.
void DuplicatesJob::finish() {
  host_.endProgress();
  if (kind_ == KindMail) ImportOpenTemp(OpenTempCountMail);
  countsRight();
  result_ = 1;
  host_.showStatus("The Duplicate Removal Process has finished!");
  step_ = DuplicatesIdle;
  host_.jobEnded();
}

}  // namespace vm::maintenance

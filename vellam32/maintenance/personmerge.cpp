#include "vellam32/maintenance/personmerge.h"

#include <algorithm>

#include "runtime/records/error.h"
#include "runtime/ui/message.h"
#include "vellam32/maintenance/duplicatessession.h"
#include "vellam32/maintenance/personsides.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/persons.h"
#include "vmfil32/store/purge_mark.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/tasks/nexttask.h"

namespace vm::maintenance {

namespace {

constexpr int kTransactionSeconds = 5;
constexpr uint32_t kSlice = 500;  // headers re-pointed or counted at a time
constexpr int kFinishBudgetMs = 1000;

void kindFiles(uint8_t action, uint8_t kind) {
  if (kind == KindMail)
    OP_CLOSE(action, FnPerson, FnMail, FnPLINK);
  else
    OP_CLOSE(action, FnPerson, FnMsgNmbr, FnPLINK);
}

rt::RecordFile& headersOf(uint8_t kind) { return kind == KindMail ? Mail : MsgNmbr; }

}  // namespace

std::string mergeRowName(const std::string& last, const std::string& first) {
  if (last.empty()) return first;
  if (first.empty()) return last;
  return last + "," + first;
}

PersonMerge::PersonMerge() : kind_(Mem.ForumType), job_(rt::newJobId()) { kindFiles(OpOpenShared, kind_); }

PersonMerge::~PersonMerge() {
  abort();  // the person in hand rolled back, the keeper counted
  while (running()) step(vm::TickBudget(kFinishBudgetMs));
  kindFiles(OpCloseCounted, kind_);
}

const char* PersonMerge::helpTopic() const { return duplicateTexts(kind_).helpTopic; }

bool PersonMerge::readPerson(uint32_t id) {
  Person.clear();
  PER.PERSONID = id;
  return Person.get(PER_PersonKey) == rt::NoError;
}

bool PersonMerge::add(uint32_t personId) {
  if (running()) return false;
  for (const MergeRow& r : rows_)
    if (r.personId == personId) return false;
  if (personId == 0 || !readPerson(personId)) return false;
  MergeRow row;
  row.keep = rows_.empty();
  row.name = mergeRowName(PER.LASTNAME.clip(), PER.FIRSTNAME.clip());
  row.address = PER.ADDRESS.clip();
  row.personId = PER.PERSONID;
  row.lastName = PER.LASTNAME;
  row.personString = PER.PERSONSTRING.clip();
  rows_.push_back(std::move(row));
  return true;
}

void PersonMerge::keep(std::size_t row) {
  if (running() || row >= rows_.size()) return;
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i].keep = i == row;
}

void PersonMerge::remove(std::size_t row) {
  if (running() || row >= rows_.size()) return;
  const bool wasKeeper = rows_[row].keep;
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
  if (wasKeeper && !rows_.empty()) keep(0);
}

bool PersonMerge::begin() {
  if (!canMerge()) return false;
  const auto k = std::find_if(rows_.begin(), rows_.end(), [](const MergeRow& r) { return r.keep; });
  if (k == rows_.end() || !readPerson(k->personId)) return false;
  keeperId_ = PER.PERSONID;
  keeperLast_ = PER.LASTNAME;
  keeperMark_ = PER.DUMMY;
  ownerId_ = kind_ == KindMail ? static_cast<uint32_t>(Mem.PersonID) : 0;
  at_ = 0;
  stopped_ = false;
  total_ = finished_ = 0;
  for (const MergeRow& r : rows_)
    if (!r.keep && readPerson(r.personId)) total_ += int64_t{PER.FROMCOUNT} + PER.TOCOUNT;
  if (kind_ == KindMail) total_ *= 2;
  NextTask(TaskOpBusyUp);  // no scheduled run changes the database under the merge
  state_ = State::Running;
  return true;
}

int64_t PersonMerge::done() const { return finished_ + (repoint_ ? repoint_->read() : 0); }

PersonMerge::State PersonMerge::step(const vm::TickBudget& budget) {
  if (!running()) return state_;
  rt::JobScope scope(job_);
  do {
    if (commit_.running()) {
      if (!commit_.ended()) return state_;
      if (!committed(commit_.finish())) stopped_ = true;
      continue;
    }
    if (recount_) {
      if (!recount_->step(kSlice)) continue;
      recountKeeper();
      endMerge(stopped_);
      return state_;
    }
    if (!repoint_) {
      if (!stopped_ && startPerson()) continue;
      PER.PERSONID = keeperId_;
      PER.LASTNAME = keeperLast_;
      recount_ = std::make_unique<vm::import::PersonRecount>(kind_ == KindMail);
      continue;
    }
    switch (repoint_->step(kSlice)) {
      case HeaderRepoint::Result::More: break;
      case HeaderRepoint::Result::Failed:  // reported, and rolled back
        repoint_.reset();
        stopped_ = true;
        break;
      case HeaderRepoint::Result::Done:
        finished_ += repoint_->read();
        repoint_.reset();
        if (!finishPerson()) stopped_ = true;
        break;
    }
  } while (!budget.spent());
  return state_;
}

// The next row to merge: its transaction opened and its headers' walk
// made. False when no row is left or the transaction cannot be opened.
bool PersonMerge::startPerson() {
  for (; at_ < rows_.size(); ++at_) {
    const MergeRow& r = rows_[at_];
    if (r.keep) continue;
    if (ownerId_ != 0 && r.personId == ownerId_) {
      rt::ui::message("You are not allowed to change the mail default address!", "Warning!");
      continue;
    }
    rt::beginTransaction({&headersOf(kind_), &PLINK, &Person}, kTransactionSeconds);
    if (CheckTransaction() != 0) {
      stopped_ = true;
      return false;
    }
    repoint_ = std::make_unique<HeaderRepoint>(kind_ == KindMail, r.personId, r.lastName.clip(), keeperId_,
                                               keeperLast_.clip());
    return true;
  }
  return false;
}

// The headers of the row in hand are the keeper's: its aliases and its own
// string lead to the keeper, its mark joins the keeper's, it goes, and the
// transaction is committed; the row leaves the list.
bool PersonMerge::finishPerson() {
  const MergeRow& r = rows_[at_];
  int32_t changes = 0;
  if (!moveAliases(r.personId, keeperId_, r.personString, changes)) return false;
  if (!readPerson(r.personId)) {
    CheckTransaction();  // "Transaction Frame Error!" with the read's error, rolled back
    return false;
  }
  const uint8_t mark = combinedMark(keeperMark_, PER.DUMMY);
  if (deletePerson(ownerId_) != PersonDeletion::Deleted) return false;
  if (mark != keeperMark_) {
    keeperMark_ = mark;
    if (!writeKeeperMark()) return false;
  }
  // A person of many messages makes a commit that would stop the window:
  // it runs on a thread of its own and ends on a later tick.
  if (commit_.start() != rt::NoError) return committed(rt::errorCode());
  return true;
}

// The person in hand merged for good (error 0): its row leaves the list.
bool PersonMerge::committed(int error) {
  if (error != rt::NoError) {
    CheckTransaction();
    return false;
  }
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at_));
  return true;
}

bool PersonMerge::writeKeeperMark() {
  if (!readPerson(keeperId_)) return true;  // gone meanwhile: its recount tells
  PER.DUMMY = keeperMark_;
  return UppDat(Person, UpdPut, UpdRollback) == 1;
}

// The keeper's counts from its headers, written under a hold.
bool PersonMerge::recountKeeper() {
  const std::unique_ptr<vm::import::PersonRecount> counted = std::move(recount_);
  Person.clear();
  PER.PERSONID = keeperId_;
  if (HoldRec(Person, &PER_PersonKey, 1, 0, "") != 1) return false;
  if (counted->result(kind_ == KindMail ? 1 : 0) != RecountChanged) {
    Person.release();
    return true;
  }
  return UppDat(Person, UpdPut, UpdRelease) == 1;
}

void PersonMerge::endMerge(bool stopped) {
  NextTask(TaskOpBusyDown);
  state_ = stopped ? State::Stopped : State::Merged;
  at_ = 0;
}

void PersonMerge::abort() {
  if (!running()) return;
  rt::JobScope scope(job_);
  if (commit_.running() && !committed(commit_.finish())) stopped_ = true;  // too late to go back
  repoint_.reset();
  if (rt::inTransaction()) rt::rollbackTransaction();
  stopped_ = true;
}

}  // namespace vm::maintenance

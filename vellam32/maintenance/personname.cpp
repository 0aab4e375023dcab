#include "vellam32/maintenance/personname.h"

#include "runtime/records/error.h"
#include "vellam32/maintenance/duplicatessession.h"
#include "vellam32/maintenance/personsides.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/tasks/nexttask.h"

namespace vm::maintenance {

namespace {

constexpr int kTransactionSeconds = 5;
constexpr uint32_t kRekeySlice = 500;  // headers re-keyed at a time

std::vector<rt::RecordFile*> saveFiles(uint8_t kind) {
  if (kind == KindMail) return {&Mail, &Person, &Forums};
  return {&MsgNmbr, &Person};
}

}  // namespace

PersonNameForm::PersonNameForm(int32_t request)
    : request_(request), kind_(Mem.ForumType), job_(rt::newJobId()), edited_(PER) {
  NextTask(TaskOpBusyUp);
  oldLast_ = PER.LASTNAME;
  position_ = SaveRec(&PER, sizeof PER, &image_, sizeof image_, queue_, Person, UpdPut, 1, "", request_);
}

PersonNameForm::~PersonNameForm() {
  abort();
  NextTask(TaskOpBusyDown);
}

std::string PersonNameForm::title() const {
  switch (kind_) {
    case KindMail: return " Update Mail Partner name";
    case KindNewsgroup: return " Update Newsgroup Participant name";
    default: return " Update Forum Member name";
  }
}

const char* PersonNameForm::helpTopic() const { return duplicateTexts(kind_).helpTopic; }

int64_t PersonNameForm::done() const { return repoint_ ? repoint_->read() : 0; }

PersonNameForm::Outcome PersonNameForm::complete(const std::string& last, const std::string& first) {
  if (running()) return Outcome::Running;
  edited_.LASTNAME = last;
  edited_.FIRSTNAME = first;
  if (request_ != RequestChange) return Outcome::Saved;
  rt::JobScope scope(job_);
  rt::beginTransaction(saveFiles(kind_), kTransactionSeconds);
  if (CheckTransaction() != 0) return Outcome::Closes;
  return save();
}

// The person written over the image taken on opening, the owner's
// description, and the re-keying begun when the last name changed.
PersonNameForm::Outcome PersonNameForm::save() {
  PER = edited_;
  const std::string before = queue_.loaded;
  const std::string result =
      SaveRec(&PER, sizeof PER, &image_, sizeof image_, queue_, Person, UpdPut, 0, position_, request_);
  if (result == "OK") loadedBefore_ = before;
  if (result != "OK") {
    if (result.empty()) edited_ = PER;  // changed meanwhile: the stored record is shown
    return fail();
  }
  edited_ = PER;
  if (kind_ == KindMail && uint32_t{PER.PERSONID} == static_cast<uint32_t>(Mem.PersonID) &&
      !writeOwnerDescription())
    return fail();
  if (edited_.LASTNAME == oldLast_) return finish();
  // Sent and received, and a mail partner's once more on the partner side.
  total_ = (int64_t{edited_.FROMCOUNT} + edited_.TOCOUNT) * (kind_ == KindMail ? 2 : 1);
  repoint_ = std::make_unique<HeaderRepoint>(kind_ == KindMail, edited_.PERSONID, oldLast_.clip(),
                                             edited_.PERSONID, edited_.LASTNAME.clip());
  return Outcome::Running;
}

// The owner of a mail database gives the database its name: first name,
// a blank and the last name.
bool PersonNameForm::writeOwnerDescription() {
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  if (Forums.get(FOR_ForumKey) != rt::NoError) return true;
  description_ = edited_.FIRSTNAME.clip() + " " + edited_.LASTNAME.clip();
  FOR.DESCRIPTION = description_;
  if (UppDat(Forums, UpdPut, UpdRollback) == 1) return true;
  description_.clear();
  return false;
}

PersonNameForm::Outcome PersonNameForm::step(const vm::TickBudget& budget) {
  if (!running()) return Outcome::Stays;
  rt::JobScope scope(job_);
  if (commit_.running()) return commit_.ended() ? committed(commit_.finish()) : Outcome::Running;
  for (;;) {
    switch (repoint_->step(kRekeySlice)) {
      case HeaderRepoint::Result::Failed: return fail();
      case HeaderRepoint::Result::Done:
        // The headers of a person of many messages make a commit that would
        // stop the window: it runs on a thread of its own.
        if (commit_.start() != rt::NoError) return committed(rt::errorCode());
        return Outcome::Running;
      case HeaderRepoint::Result::More: break;
    }
    if (budget.spent()) return Outcome::Running;
  }
}

PersonNameForm::Outcome PersonNameForm::finish() { return committed(rt::commitTransaction()); }

// The save committed (error 0), then what the program shows of the
// owner's database.
PersonNameForm::Outcome PersonNameForm::committed(int error) {
  repoint_.reset();
  if (error != rt::NoError) {
    CheckTransaction();
    return fail();
  }
  loadedBefore_.clear();
  if (!description_.empty()) {
    Mem.Description = description_;
    Forums.clear();
    FOR.ID = Mem.ForumNumber;
    if (Forums.get(FOR_ForumKey) == rt::NoError) UpdREF(UpdRelease);
  }
  return Outcome::Saved;
}

// Nothing of the save stays; the form shows what it showed before.
PersonNameForm::Outcome PersonNameForm::fail() {
  abort();
  return Outcome::Stays;
}

void PersonNameForm::abort() {
  if (commit_.running()) {  // too late to go back: the save stands
    rt::JobScope scope(job_);
    committed(commit_.finish());
    return;
  }
  repoint_.reset();
  description_.clear();
  rt::JobScope scope(job_);
  if (rt::inTransaction()) rt::rollbackTransaction();
  // The next OK compares with the record as it is stored again.
  if (!loadedBefore_.empty()) queue_.loaded = loadedBefore_;
  loadedBefore_.clear();
}

}  // namespace vm::maintenance

// The purge steps of mail databases: mail times cut to the minute, mails
// imported twice marked delete, the mails of partners marked delete, the
// mails marked delete and the carbon copies left without their mail.
#include <algorithm>
#include <limits>
#include <tuple>

#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "vellam32/maintenance/purgejob.h"
#include "vellam32/maintenance/purgewalk.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/persons.h"
#include "vmfil32/store/purge_mark.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/text_utils.h"
#include "vmfil32/store/topic_files.h"

namespace vm::maintenance {

namespace {

constexpr int32_t kMinute = 6000;  // hundredths

// The minute of a time: a time on the minute (kept as it is by the
// rounding) and the times of that minute rounded to its first hundredth
// are one minute.
int32_t minuteOf(int32_t time) {
  return time >= 0 ? time / kMinute : -((-time + kMinute - 1) / kMinute);
}

// A mail that may be a duplicate of another.
struct Candidate {
  uint32_t MAILID = 0;
  std::string SUBJECT;         // upper case
  int32_t DATE = 0, TIME = 0;  // TIME: the minute
  uint32_t FROMID = 0, TOID = 0;
  uint8_t DUMMY = 0;
  std::string INITSTR;  // the first 30 characters of the text

  auto order() const { return std::tie(SUBJECT, DATE, TIME, FROMID, TOID, INITSTR); }
};

// The header's part; the text's start is read only for a mail that shares
// its minute with another (withText).
Candidate candidateOf(const MailRecord& m) {
  Candidate c;
  c.MAILID = m.MAILID;
  c.SUBJECT = rt::toUpper(m.SUBJECT.clip());
  c.DATE = m.DATE;
  c.TIME = minuteOf(m.TIME);
  c.FROMID = m.FROMID;
  c.TOID = m.TOID;
  c.DUMMY = m.DUMMY;
  return c;
}

Candidate withText(Candidate c) {
  MsgText.clear();
  TXT.MSGNUMBER = c.MAILID;
  if (MsgText.get(TXT_IdKey) == rt::NoError) c.INITSTR = TXT_MsgText.substr(0, 30);
  return c;
}

bool sameMinute(const Candidate& a, const MailRecord& m) {
  return a.SUBJECT == rt::toUpper(m.SUBJECT.clip()) && a.DATE == m.DATE &&
         a.TIME == minuteOf(m.TIME);
}

}  // namespace

// Step 98 between its ticks: the walk by subject, with the mail before and
// the run of mails of one subject and minute it is in, then the marking of
// the duplicates found.
struct DuplicateScan {
  Candidate previous;
  std::vector<Candidate> run;  // two or more, while the walk is in a run
  bool met = false;            // a run was met
  std::vector<uint32_t> duplicates;
  size_t marked = 0;  // duplicates marked so far
  bool walked = false;
};

namespace {

// The end of a run: its mails ordered by sender, receiver and text start;
// each that equals the one kept before it and whose text is the start of
// that one's (or the other way round) is a duplicate. The key the walk
// follows (subject without case, date and time, descending) holds the mails
// of one subject and minute together, so every run is met whole.
void endRun(DuplicateScan& scan) {
  std::vector<Candidate>& run = scan.run;
  if (run.empty()) return;
  scan.met = true;
  std::stable_sort(run.begin(), run.end(),
                   [](const Candidate& a, const Candidate& b) { return a.order() < b.order(); });
  const Candidate* kept = nullptr;
  for (const Candidate& c : run) {
    if (c.DUMMY != PurgeMarkNormal) continue;
    if (kept && kept->order() == c.order() && DupString(DupStored, c.MAILID, kept->MAILID) == 1) {
      scan.duplicates.push_back(c.MAILID);
      continue;
    }
    kept = &c;
  }
  run.clear();
}

}  // namespace

// Step 97.
bool PurgeJob::roundMailTimes() {
  if (!openTransaction({&Mail, &MsgText})) return false;
  MailRecord m{};
  while (walk_->next(m)) {
    advance();
    ++batch_;
    ++changes_;
    int32_t r = m.TIME % kMinute;
    if (r < 0) r += kMinute;
    if (r != 0 && r != 1) {
      m.TIME = m.TIME - r + 1;
      const int64_t pos = walk_->position();
      if (Mail.putRows(reinterpret_cast<const char*>(&m), &pos, 1) != rt::NoError) {
        BulkErased(Mail, -1, UpdRollback);
        return false;
      }
    }
    if (batchFull()) return true;
  }
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  host_.enableAbort(false);
  beginWalk(StepIdentifyDuplicateMail, "Identifying duplicate mail messages", Mail, &MAI_SubjectKey);
  duplicates_ = std::make_shared<DuplicateScan>();
  return true;
}

// Step 98: equal subject, minute, sender, receiver and text start, and one
// text the start of the other; a mail marked keep is never marked and never
// stands for the others.
bool PurgeJob::identifyDuplicateMail() {
  DuplicateScan& scan = *duplicates_;
  MailRecord m{};
  while (!scan.walked && walk_->next(m)) {
    advance();
    ++batch_;
    if (scan.previous.MAILID != 0 && sameMinute(scan.previous, m)) {
      if (scan.run.empty()) scan.run.push_back(withText(scan.previous));
      scan.run.push_back(withText(candidateOf(m)));
    } else {
      endRun(scan);
      scan.previous = candidateOf(m);
    }
    if (batchFull()) return true;
  }
  if (!scan.walked) {
    endRun(scan);
    scan.walked = true;
    if (scan.met) host_.showStatus("Set delete status on duplicates");
  }
  // The duplicates are marked a batch a tick.
  if (scan.marked < scan.duplicates.size() && !openTransaction({&Mail})) return false;
  while (scan.marked < scan.duplicates.size()) {
    Mail.clear();
    MAI.MAILID = scan.duplicates[scan.marked++];
    ++batch_;
    if (Mail.get(MAI_IdKey) == rt::NoError && MAI.DUMMY == PurgeMarkNormal) {
      MAI.DUMMY = PurgeMarkDelete;
      if (!UppDat(Mail, UpdPut, UpdRollback)) return false;
      ++changes_;
    }
    if (batchFull()) return true;
  }
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  if (!spaceOk()) return false;
  duplicates_.reset();
  endStep(StepPreparePersonPurge);
  return true;
}

// Step 3.
bool PurgeJob::preparePersonPurge() {
  int64_t marked = 0;
  for (const PersonRecord& p : recordsOf<PersonRecord>(Person, nullptr))
    marked += p.DUMMY == PurgeMarkDelete;
  startProgress(marked);
  host_.showStatus("Deleting obsolete messages");
  endStep(StepDeleteObsoletePersonMail);
  walk_ = Walk::over(Person, nullptr);
  changes_ = 0;
  return true;
}

// Step 4: a partner marked delete takes its mails marked normal or delete;
// one that keeps a mail stays.
bool PurgeJob::deleteObsoletePersonMail() {
  host_.enableAbort(true);
  if (!openDeletion({&Mail, &MsgText, &SIndex, &Person, &PLINK})) return false;
  PersonRecord p{};
  while (walk_->next(p)) {
    if (p.DUMMY != PurgeMarkDelete) continue;
    advance();
    MailRecord from{};
    from.PAIRALPHA = p.LASTNAME;
    from.PAIRID = p.PERSONID;
    from.DATE = from.TIME = std::numeric_limits<int32_t>::max();
    from.MAILID = std::numeric_limits<uint32_t>::max();
    bool keep = false;
    for (const MailRecord& m : recordsOf<MailRecord>(Mail, &MAI_PairKey, &from, 2)) {
      if (m.PAIRID != p.PERSONID || m.PAIRALPHA != p.LASTNAME) continue;
      if (m.DUMMY == PurgeMarkKeep) {
        keep = true;
        continue;
      }
      const Deleted d = deleteMessage(m.MAILID, Mail, MAI_IdKey);
      if (d == Deleted::Failed) return false;
      if (d == Deleted::TextMissing) keep = true;
    }
    if (!keep) {
      Person.clear();
      PER.PERSONID = p.PERSONID;
      if (Person.get(PER_PersonKey) == rt::NoError) {
        if (vm::deletePerson(ownerId_) == vm::PersonDeletion::Failed) return false;
        ++changes_;
        ++batch_;
      }
    }
    if (batchFull()) {
      showDeleted();
      return true;
    }
  }
  showDeleted();
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  MailRecord marked{};
  marked.DUMMY = PurgeMarkDelete;
  walkMarked(StepDeleteObsoleteMail, "", Mail, MAI_StatusKey, &marked);
  return true;
}

// Step 5.
bool PurgeJob::deleteObsoleteMail() {
  if (!openDeletion({&Mail, &MsgText, &SIndex})) return false;
  MailRecord m{};
  while (walk_->next(m)) {
    advance();
    if (deleteMessage(m.MAILID, Mail, MAI_IdKey) == Deleted::Failed) return false;
    if (batchFull()) {
      showDeleted();
      return true;
    }
  }
  showDeleted();
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  beginWalk(StepRemoveOrphanCarbonCopies, "", CCRFile, &CCR_IdKey);
  return true;
}

// Step 6: the rows of one mail go together when the mail is gone.
bool PurgeJob::removeOrphanCarbonCopies() {
  if (!openTransaction({&CCRFile})) return false;
  CcrRecord c{};
  while (walk_->next(c)) {
    advance();
    Mail.clear();
    MAI.MAILID = c.MAILID;
    ++batch_;
    if (Mail.getPrefix(MAI_IdKey, 1) != rt::NoError) {
      CCRFile.clear();
      CCR.MAILID = c.MAILID;
      const int64_t n = CCRFile.eraseByKey(CCR_IdKey, 1);
      if (!BulkErased(CCRFile, n, UpdRollback)) return false;
      changes_ += static_cast<int32_t>(n);
    }
    if (batchFull()) return true;
  }
  if (const Commit c = commitStep(); c != Commit::Done) return c == Commit::Later;
  beginPersonLinkStep();
  return true;
}

}  // namespace vm::maintenance

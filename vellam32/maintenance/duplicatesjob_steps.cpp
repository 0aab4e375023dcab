// The steps of duplicate merging that read or change records: address
// repair (50), counting the suspects' messages (11), re-pointing messages
// (4), deleting the duplicates (5) and the recount of every person (1).
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "runtime/records/error.h"
#include "vellam32/maintenance/duplicatesjob.h"
#include "vellam32/maintenance/personsides.h"
#include "vmfil32/formats/forum_address.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/persons.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/text_utils.h"

namespace vm::maintenance {

namespace {

constexpr int32_t kCountBatchFactor = 20;  // messages recounted per batch, per batch-size unit
constexpr uint32_t kRecountSlice = 2000;   // headers a person's recount reads at a time

}  // namespace

// A batch of a step that changes records: `next` handles one item (a
// person or a merge entry) inside a transaction over `files` until the
// batch is full (a commit when more than 400 changes are pending) or no
// item is left (a commit, then `done`). False when the job ended.
bool DuplicatesJob::changingBatch(const std::vector<rt::RecordFile*>& files,
                                  const std::function<Item()>& next, const std::function<void()>& done) {
  if (!openTransaction(files)) {
    fail();
    return false;
  }
  for (;;) {
    const Item item = next();
    if (item == Item::Failed) break;
    if (item == Item::None) {
      if (!commit()) break;
      done();
      return true;
    }
    if (batchFull()) {
      if (!commitWhenFull()) break;
      return true;
    }
  }
  fail();
  return false;
}

// The next person of the walk over Person into the record buffer (its
// position in `position`).
DuplicatesJob::Item DuplicatesJob::nextPerson(int64_t& position) {
  rt::Row row;
  const int rc = persons_->next(row);
  if (rc != rt::NoError) return rc == rt::ErrRecordNotAvailable ? Item::None : Item::Failed;
  advance();
  std::memcpy(&PER, row.image.data(), sizeof PER);
  position = row.position;
  return Item::Done;
}

// The next merge entry, from the last down, handled by `each`.
DuplicatesJob::Item DuplicatesJob::nextEntry(bool (DuplicatesJob::*each)(const MergeEntry&)) {
  if (at_ == 0) return Item::None;
  if (!(this->*each)(merges_[at_ - 1])) return Item::Failed;
  --at_;
  advance();
  return Item::Done;
}

rt::RecordFile& DuplicatesJob::headers() const { return kind_ == KindMail ? Mail : MsgNmbr; }

// Step 50: addresses repaired, person by person in file order, and the
// short names of a person's messages when its last name changed.
bool DuplicatesJob::correctAddresses() {
  return changingBatch(
      {&Person, &headers()},
      [this] {
        int64_t position = 0;
        const Item item = nextPerson(position);
        if (item != Item::Done) return item;
        ++batch_;
        const rt::Str<25> oldLast = PER.LASTNAME;
        bool changed = kind_ == KindMail ? correctMailPerson() : correctForumPerson();
        changed = FixPersonAddress() == 1 || changed;
        if (changed && !writeBack(position, UpdPut)) return Item::Failed;
        if (!(PER.LASTNAME == oldLast) && !rekeyPerson(oldLast)) return Item::Failed;
        return Item::Done;
      },
      [this] {
        enterStep(IdentifyDuplicatePersons, "Identifying duplicate Forum Members", numbers_.existing);
        persons_ = std::make_unique<rt::Cursor>(Person, &PER_AddressKey);
        persons_->setWithMemos(false);
      });
}

// A forum member without an address: the address and the name split anew
// from the person string.
bool DuplicatesJob::correctForumPerson() {
  if (!PER.ADDRESS.blank()) return false;
  std::string address, name;
  FindCISAdress(CisForum, PER.PERSONSTRING.clipped(), PER.ADDRESS.size(), address, 40, name);
  PER.ADDRESS = address;
  ParseName(PER.LASTNAME, PER.FIRSTNAME, name);
  return true;
}

// A mail partner without an address, or one from the service's gateway
// ("CSINET" in its person string, or the code page 850 bar in its address).
bool DuplicatesJob::correctMailPerson() {
  const bool gateway = AISINB(1, "CSINET", PER.PERSONSTRING.clipped()) != 0 ||
                       PER.ADDRESS.clipped().find('\xB3') != std::string_view::npos;
  if (!PER.ADDRESS.blank() && !gateway) return false;
  std::string address, name;
  FindCISAdress(CisMail, PER.PERSONSTRING.clipped(), PER.ADDRESS.size(), address, 40, name);
  PER.ADDRESS = address;
  ParseName(PER.LASTNAME, PER.FIRSTNAME, name);
  return true;
}

// The messages of the person in the buffer, found under its old last name,
// take the new one.
bool DuplicatesJob::rekeyPerson(const rt::Str<25>& oldLast) {
  const uint32_t id = PER.PERSONID;
  return repointHeaders(kind_ == KindMail, id, oldLast.clip(), id, PER.LASTNAME.clip(), changes_);
}

void DuplicatesJob::countSuspect(SuspectEntry& s) {
  const SentCount sent = countSent(kind_ == KindMail, s.PERSONID, s.ALPHA.clip());
  s.FROMCOUNT = sent.count;
  s.LASTDATE = sent.lastDate;
  batch_ += static_cast<int32_t>(s.FROMCOUNT) + 1;
}

// Step 4: the messages of each duplicate given to its keeper, from the last
// merge entry down.
bool DuplicatesJob::recodeMessages() {
  return changingBatch(
      {&headers()}, [this] { return nextEntry(&DuplicatesJob::recodeEntry); },
      [this] {
        at_ = merges_.size();
        enterStep(DeleteDuplicatePersons, "Deleting duplicate persons", static_cast<int64_t>(merges_.size()));
      });
}

bool DuplicatesJob::recodeEntry(const MergeEntry& e) {
  int32_t written = 0;
  const bool ok = repointHeaders(kind_ == KindMail, e.PERSONID, e.ALPHA.clip(), e.NEWID, e.NEWALPHA.clip(), written);
  changes_ += written;
  batch_ += written + 1;
  return ok;
}

// Step 5: each duplicate's spelling and aliases lead to its keeper, and
// the duplicate goes.
bool DuplicatesJob::deleteDuplicates() {
  return changingBatch(
      {&Person, &PLINK},
      [this] {
        ++batch_;
        return nextEntry(&DuplicatesJob::deleteEntry);
      },
      [this] {
        merges_.clear();
        enterStep(UpdatePersonMessageCounts, "Updating message counts per person",
                  numbers_.existing - numbers_.merged);
        persons_ = std::make_unique<rt::Cursor>(Person, nullptr);
        persons_->setWithMemos(false);
      });
}

bool DuplicatesJob::deleteEntry(const MergeEntry& e) {
  Person.clear();
  PER.PERSONID = e.PERSONID;
  if (Person.get(PER_PersonKey) == rt::NoError) {
    if (!moveAliases(e)) return false;
    const PersonDeletion d = deletePerson(ownerId_);
    if (d == PersonDeletion::Failed) return false;
    if (d == PersonDeletion::Deleted) {
      ++numbers_.merged;
      showNumbers();
    }
    changes_ += 2;
  }
  return !e.WRITEMARK || writeKeeperMark(e);
}

// The duplicate's aliases and its own spelling lead to the keeper.
bool DuplicatesJob::moveAliases(const MergeEntry& e) {
  return maintenance::moveAliases(e.PERSONID, e.NEWID, PER.PERSONSTRING.clip(), changes_);
}

// The person in the buffer, read from `position` in a walk, written back
// (UpdPut) or deleted with its aliases (UpdDelete; a person without
// messages, counted as removed, never the owner); false after the report
// of a failure.
bool DuplicatesJob::writeBack(int64_t position, uint8_t action) {
  const PersonRecord changed = PER;
  if (!readPerson(position)) return false;  // the record last read, for the write
  PER = changed;
  ++changes_;
  if (action == UpdPut) return UppDat(Person, UpdPut, UpdRollback) == 1;
  const PersonDeletion d = deletePerson(ownerId_);
  if (d == PersonDeletion::Deleted) {
    ++numbers_.removed;
    showNumbers();
  }
  return d != PersonDeletion::Failed;
}

bool DuplicatesJob::writeKeeperMark(const MergeEntry& e) {
  Person.clear();
  PER.PERSONID = e.NEWID;
  if (Person.get(PER_PersonKey) != rt::NoError) return true;  // the keeper went meanwhile
  if (PER.DUMMY == e.KEEPERMARK) return true;
  PER.DUMMY = e.KEEPERMARK;
  ++changes_;
  return UppDat(Person, UpdPut, UpdRollback) == 1;
}

// Step 1: every person recounted, in slices of headers so that a person of
// a million messages takes many ticks; one left without messages is
// removed (never the owner of a mail database).
bool DuplicatesJob::updateCounts() {
  return changingBatch(
      {&Person, &PLINK},
      [this] {
        if (!recount_) {
          const Item item = nextPerson(recountAt_);
          if (item != Item::Done) return item;
          recountPerson_ = PER;
          recount_ = std::make_unique<vm::import::PersonRecount>(kind_ == KindMail);
        }
        const bool done = recount_->step(kRecountSlice);
        batch_ += kRecountSlice / kCountBatchFactor;
        if (!done) return Item::Done;
        PER = recountPerson_;
        const uint8_t r = recount_->result(uint32_t{PER.PERSONID} == ownerId_ ? 1 : 0);
        recount_.reset();
        if (r != RecountChanged && r != RecountNoMessages) return Item::Done;
        return writeBack(recountAt_, r == RecountChanged ? UpdPut : UpdDelete) ? Item::Done : Item::Failed;
      },
      [this] {
        persons_.reset();
        step_ = DuplicatesFinish;
      });
}

}  // namespace vm::maintenance

/*
 * Collects the alias addresses of the person in PER and exchanges the current address for one of
 * them. fillAliasHandOver() must run before an AliasSwap is constructed, because the constructor
 * copies the shared area and the destructor empties it. swap() works on those copies alone; save()
 * compares the result with the opening string and writes both files in one transaction.
 */
#include "vellam32/maintenance/aliases.h"

#include <algorithm>
#include <cstring>

#include "runtime/records/error.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vellam32/maintenance/personsides.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"

namespace vm::maintenance {

AliasHandOverArea AliasHandOver;

namespace {

constexpr int kTransactionSeconds = 5;

std::string lower(std::string_view s) { return vm::fmt::lowerText(s); }

}  // namespace

std::string aliasAddress(const std::string& aliasString) {
  // Trailing blanks go first, or the last blank found would be padding and the address empty.
  // "Doe,Jan BOX7" gives "box7".
  std::string s = rt::clip(aliasString);
  const std::size_t blank = s.rfind(' ');
  if (blank == std::string::npos) return {};
  return lower(rt::clip(s.substr(blank + 1)));
}

bool fillAliasHandOver() {
  AliasHandOverArea& a = AliasHandOver;
  const std::string last = PER.LASTNAME.clip();
  a.NAME = last.empty() ? std::string() : last + "," + PER.FIRSTNAME.clip();
  a.ADDRESS = PER.ADDRESS;
  a.PERSONSTRING = PER.PERSONSTRING;
  a.PERSONID = static_cast<int32_t>(uint32_t{PER.PERSONID});
  a.queue.clear();
  // aliasAddress() returns lower case, so the person's own address is lowered too before the two
  // are compared.
  const std::string own = lower(PER.ADDRESS.clip());
  for (const AliasRow& alias : aliasesOf(PER.PERSONID)) {
    const PlinkRecord& r = alias.record;
    AliasEntry e;
    e.ADDRESS = aliasAddress(r.PERSONSTRING.clip());
    e.PERSONSTRING = r.PERSONSTRING;
    if (e.ADDRESS.clip() == own) continue;
    // In order of address, each address once.
    const auto at = std::lower_bound(a.queue.begin(), a.queue.end(), e, [](const AliasEntry& x, const AliasEntry& y) {
      return x.ADDRESS.clip() < y.ADDRESS.clip();
    });
    // lower_bound() finds the first entry not below the new address, so a duplicate can only be at
    // this spot. With b and d queued, c goes in before d, while another d replaces the old one.
    if (at != a.queue.end() && at->ADDRESS == e.ADDRESS)
      *at = e;  // the string found last stands for the address
    else
      a.queue.insert(at, e);
  }
  return !a.queue.empty();
}

AliasSwap::AliasSwap()
    : personId_(static_cast<uint32_t>(AliasHandOver.PERSONID)),
      name_(AliasHandOver.NAME),
      currentAddress_(AliasHandOver.ADDRESS),
      openingAddress_(AliasHandOver.ADDRESS),
      currentString_(AliasHandOver.PERSONSTRING),
      openingString_(AliasHandOver.PERSONSTRING),
      queue_(AliasHandOver.queue),
      kind_(Mem.ForumType),
      job_(rt::newJobId()) {
  OP_CLOSE(OpOpenShared, FnPerson, FnPLINK);
}

AliasSwap::~AliasSwap() {
  AliasHandOver = AliasHandOverArea{};
  OP_CLOSE(OpCloseCounted, FnPerson, FnPLINK);
}

std::string AliasSwap::personCaption() const { return " Current address for " + name_.clip(); }

// With current A and entries B, C, swap(0) gives current B and entries A, C; swap(1) then gives
// current C and entries A, B. The list may thus lose its address order. An index past the end is
// ignored.
void AliasSwap::swap(std::size_t entry) {
  if (entry >= queue_.size()) return;
  AliasEntry& e = queue_[entry];
  std::swap(currentAddress_, e.ADDRESS);
  std::swap(currentString_, e.PERSONSTRING);
}

AliasSwap::Saved AliasSwap::save() {
  // Strings that differ only in case count as unchanged, and nothing is written.
  if (rt::toUpper(openingString_.clip()) == rt::toUpper(currentString_.clip())) return Saved::Closes;
  if (kind_ == KindMail && personId_ == static_cast<uint32_t>(Mem.PersonID)) {
    rt::ui::message("You are not allowed to change the mail default address!", "Warning!");
    return Saved::Stays;
  }
  rt::JobScope scope(job_);
  rt::beginTransaction({&Person, &PLINK}, kTransactionSeconds);
  if (CheckTransaction() != 0) return Saved::Stays;
  Person.clear();
  PER.PERSONID = personId_;
  if (Person.get(PER_PersonKey) != rt::NoError) return failed("Failed to swap address!");
  PER.ADDRESS = currentAddress_;
  PER.PERSONSTRING = currentString_;
  if (UppDat(Person, UpdPut, UpdRollback) != 1) return Saved::Stays;
  PLINK.clear();
  PLI.PERSONSTRING = currentString_;
  if (PLINK.get(PLI_StringKey) != rt::NoError) return failed("Failed to swap address!");
  // The row is found by the chosen string before it is overwritten with the opening one. Swaps in
  // between leave no trace: after A to B to C, only the row of C changes, and it becomes A.
  PLI.PERSONSTRING = openingString_;
  if (UppDat(PLINK, UpdPut, UpdRollback) != 1) return Saved::Stays;
  if (rt::commitTransaction() != rt::NoError) {
    CheckTransaction();
    return Saved::Stays;
  }
  return Saved::Closes;
}

AliasSwap::Saved AliasSwap::failed(const char* why) {
  // The rollback comes before the box, so the transaction does not stay open while the user reads
  // it.
  if (rt::inTransaction()) rt::rollbackTransaction();
  rt::ui::message(why, "Warning!");
  return Saved::Stays;
}

}  // namespace vm::maintenance

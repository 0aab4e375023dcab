/*
 * Finds, adds and deletes persons through the shared record buffers PER and PLI. AddPers tries the
 * person string itself, then an alias, and adds a person only when neither leads to one. A failed
 * write rolls back the caller's transaction, so callers must not go on with it after a failure.
 */
#include "vmfil32/store/persons.h"

#include "runtime/records/error.h"
#include "runtime/records/transaction.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/text_utils.h"

namespace {

// Adds the person of this string; 0 when added, 1 after the report.
uint8_t addPerson(const std::string& personString, std::string_view name,
                  std::string_view address) {
  Person.clear();
  uint32_t id = NextNr();
  if (id == 0) {
    rt::ui::message(
        "A new person ID could not be generated \r\nThe last transaction is rolled back.",
        Person.name());
    // No write has been tried yet, so the rollback is made here; further down UppDat gets
    // UpdRollback for it.
    rt::rollbackTransaction();
    return 1;
  }
  PER.PERSONID = id;
  PER.PERSONSTRING = personString;
  PER.ADDRESS = rt::clipped(address);
  ParseName(PER.LASTNAME, PER.FIRSTNAME, name);
  return UppDat(Person, UpdAdd, UpdRollback) ? 0 : 1;
}

}  // namespace

std::string PersonString(std::string_view name, std::string_view address) {
  std::string s =
      rt::toUpper(std::string(rt::clipped(name)) + " " + std::string(rt::clipped(address)));
  // Stored and searched strings get the same cut, so a long one is still found; strings alike in
  // their first 100 characters count as one person.
  if (s.size() > sizeof PER.PERSONSTRING) s.resize(sizeof PER.PERSONSTRING);
  return s;
}

uint8_t AddPers(std::string_view name, std::string_view address) {
  const std::string key = PersonString(name, address);
  Person.clear();
  PER.PERSONSTRING = key;
  if (Person.get(PER_StringKey) == rt::NoError) return 0;

  PLINK.clear();
  PLI.PERSONSTRING = key;
  if (PLINK.get(PLI_StringKey) != rt::NoError) return addPerson(key, name, address);

  uint32_t target = PLI.PERSONID;
  Person.clear();
  PER.PERSONID = target;
  if (Person.get(PER_PersonKey) == rt::NoError) return 0;
  // The alias leads nowhere: the new person takes its string, and the alias
  // (still the current record of PLINK) goes.
  if (addPerson(key, name, address)) return 1;
  return UppDat(PLINK, UpdDelete, UpdRollback) ? 0 : 1;
}

namespace vm {

PersonDeletion deletePerson(uint32_t ownerId) {
  const uint32_t id = PER.PERSONID;
  // An ownerId of 0 means no owner, so a person with ID 0 is not mistaken for one.
  if (id != 0 && id == ownerId) return PersonDeletion::Owner;
  PLINK.clear();
  PLI.PERSONID = id;
  // Aliases go first: if this fails, the person has not been touched.
  if (!BulkErased(PLINK, PLINK.eraseByKey(PLI_PersonKey, 1), UpdRollback))
    return PersonDeletion::Failed;
  return UppDat(Person, UpdDelete, UpdRollback) ? PersonDeletion::Deleted : PersonDeletion::Failed;
}

}  // namespace vm

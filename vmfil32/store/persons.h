// Persons of a database: every sender and receiver is a Person record,
// found by its person string (PER_StringKey); alias strings in PLINK lead
// other spellings or addresses to a person. The import, the merge and the
// add-mail-database form find or add persons through AddPers; the purge,
// the count and the merge delete them through deletePerson.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The person string of a name and an address: the name without trailing
// blanks, one blank and the address, in upper case, cut to 100 characters.
std::string PersonString(std::string_view name, std::string_view address);

// Finds the person of this name and address, directly or through an alias,
// or adds a new person (an ID from NextNr, last and first name split by
// ParseName). 0 when the person was found or added: the Person record
// buffer then holds it. 1 when adding failed: the caller's transaction has
// been rolled back and the failure reported.
//
// An alias that leads to no person any more is replaced: a new person is
// added under the alias's string and the alias is removed.
//
// The caller has Person, PLINK and Control open and, as a rule, a
// transaction running over Person and Control.
uint8_t AddPers(std::string_view name, std::string_view address);

namespace vm {

enum class PersonDeletion : uint8_t {
  Deleted,  // the person and its alias rows are gone
  Owner,    // the owner of the mail database: nothing was deleted
  Failed,   // a delete failed: reported, and the transaction rolled back
};

// Deletes the person in the Person record buffer (the record last read) and
// every PLINK row that leads to it, inside the caller's transaction over
// Person and PLINK, so that no alias outlives its person. `ownerId` is the
// owner person of a mail database (FOR.PERSONID; 0 for the other kinds),
// which is never deleted.
PersonDeletion deletePerson(uint32_t ownerId);

}  // namespace vm

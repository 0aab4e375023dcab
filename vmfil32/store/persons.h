// Persons of a database: every sender and receiver is a Person record,
// found by its person string (PER_StringKey); alias strings in PLINK lead
// other spellings or addresses to a person. The import, the merge and the
// add-mail-database form find or add persons through AddPers.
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

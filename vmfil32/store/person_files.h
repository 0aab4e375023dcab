// Persons of a database: senders and receivers (Person, file 5) and the alias
// strings that lead to them (PLINK, file 23), both in the database directory.
// PER_StringKey is unique without regard to case: two persons whose names and
// addresses differ only in case cannot both exist.
#pragma once

#include <cstdint>

#include "runtime/records/recordfile.h"
#include "runtime/text/str.h"

#pragma pack(push, 1)

// Person, prefix PER, 227 bytes.
struct PersonRecord {
  uint32_t PERSONID;          // person ID
  rt::Str<100> PERSONSTRING;  // upper case of the name, one blank and the address
  rt::Str<25> LASTNAME;       // last name
  rt::Str<25> FIRSTNAME;      // first names
  rt::Str<60> ADDRESS;        // mail or service address
  uint32_t FROMCOUNT;         // messages sent by the person
  uint32_t TOCOUNT;           // messages received
  int32_t LASTDATE;           // reserved; no operation reads or sets it
  uint8_t DUMMY;              // PurgeMark of the person
};
static_assert(sizeof(PersonRecord) == 227);

// PLINK, prefix PLI, 104 bytes.
struct PlinkRecord {
  rt::Str<100> PERSONSTRING;  // an upper-case name-and-address string, built like PER.PERSONSTRING
  uint32_t PERSONID;          // the person it leads to
};
static_assert(sizeof(PlinkRecord) == 104);

#pragma pack(pop)

extern PersonRecord PER;
extern rt::RecordFile Person;
extern const rt::Key& PER_PersonKey;   // +PERSONID (primary, no case)
extern const rt::Key& PER_StringKey;   // +PERSONSTRING (unique, no case)
extern const rt::Key& PER_AddressKey;  // +ADDRESS (dup, no case)
extern const rt::Key& PER_NameKey;     // +LASTNAME, +FIRSTNAME (dup, no case)

extern PlinkRecord PLI;
extern rt::RecordFile PLINK;
extern const rt::Key& PLI_StringKey;  // +PERSONSTRING (primary, no case)
extern const rt::Key& PLI_PersonKey;  // +PERSONID (dup, no case)

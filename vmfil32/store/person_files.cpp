/*
 * Describes the fields and keys of the Person and PLINK files and creates each file object over
 * its global record buffer, PER or PLI.
 */
#include "vmfil32/store/person_files.h"

#include "vmfil32/store/decl_support.h"

using namespace vm::decl;

namespace {

rt::FileDecl personDecl() {
  using R = PersonRecord;
  rt::FileDecl d = file("Person", "PER", sizeof(R));
  d.fields = {RT_NUM(R, PERSONID),  RT_TEXT(R, PERSONSTRING), RT_TEXT(R, LASTNAME),
              RT_TEXT(R, FIRSTNAME), RT_TEXT(R, ADDRESS),     RT_NUM(R, FROMCOUNT),
              RT_NUM(R, TOCOUNT),   RT_NUM(R, LASTDATE),      RT_NUM(R, DUMMY)};
  key(d, "PersonKey", {"+PERSONID"}, Primary | NoCase);
  key(d, "StringKey", {"+PERSONSTRING"}, Unique | NoCase);
  // Dup lets several persons share one address, while StringKey above keeps the whole person
  // string unique.
  key(d, "AddressKey", {"+ADDRESS"}, Dup | NoCase);
  key(d, "NameKey", {"+LASTNAME", "+FIRSTNAME"}, Dup | NoCase);
  return d;
}

rt::FileDecl plinkDecl() {
  using R = PlinkRecord;
  rt::FileDecl d = file("PLINK", "PLI", sizeof(R));
  d.fields = {RT_TEXT(R, PERSONSTRING), RT_NUM(R, PERSONID)};
  key(d, "StringKey", {"+PERSONSTRING"}, Primary | NoCase);
  key(d, "PersonKey", {"+PERSONID"}, Dup | NoCase);
  return d;
}

}  // namespace

PersonRecord PER;
rt::RecordFile Person(personDecl(), &PER);
// The numbers follow the order of the key() calls in personDecl, so a key inserted there shifts
// the ones after it. Person must also stay defined above these references.
const rt::Key& PER_PersonKey = Person.key(0);
const rt::Key& PER_StringKey = Person.key(1);
const rt::Key& PER_AddressKey = Person.key(2);
const rt::Key& PER_NameKey = Person.key(3);

PlinkRecord PLI;
rt::RecordFile PLINK(plinkDecl(), &PLI);
const rt::Key& PLI_StringKey = PLINK.key(0);
const rt::Key& PLI_PersonKey = PLINK.key(1);

#include "vmfil32/import/msgstring.h"

#include <string>

#include "runtime/records/error.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/recordops.h"

namespace {

// The Message-ID of a temporary number into TID; false when it has no row.
bool tempId(uint32_t number) {
  TempID.clear();
  TID.MSGNUMBER = number;
  return TempID.get(TID_IDKEY) == rt::NoError;
}

enum class Known { No, Yes, Failed };

// Looks the Message-ID in TID up in MsgString; when it is not there, adds
// it with `number`. Yes: MST holds the stored row.
Known lookUpOrReserve(uint32_t number) {
  MsgString.clear();
  MST.IDSTRING = TID.IDSTRING;
  if (MsgString.get(MST_IDStringKey) == rt::NoError) return Known::Yes;
  MsgString.clear();
  MST.IDSTRING = TID.IDSTRING;
  MST.MSGNUMBER = number;
  return UppDat(MsgString, UpdAdd, UpdRollback) ? Known::No : Known::Failed;
}

bool storedMessage(uint32_t number) {
  MsgNmbr.clear();
  MSG.MSGNUMBER = number;
  return MsgNmbr.get(MSG_IdKey) == rt::NoError;
}

// "First Last"; a blank first name adds no blank, so that the name reads as
// the parent's own and leads to its person again.
std::string fullName() {
  std::string first = PER.FIRSTNAME.clip(), last = PER.LASTNAME.clip();
  return first.empty() ? last : first + " " + last;
}

}  // namespace

uint8_t FindIdStr(uint8_t mode, uint32_t& number, uint8_t& isNew, uint32_t& thread,
                  rt::Str<60>& address, rt::Str<60>& name, rt::Str<10>& threadAlpha) {
  isNew = 1;
  if (mode == FindIdReply) {
    thread = 0;
    threadAlpha = "0";
  }
  if (mode != FindIdOwn && mode != FindIdReply) return FindIdSkip;
  if (!tempId(number)) {
    if (mode == FindIdReply) number = 0;
    return FindIdSkip;
  }
  switch (lookUpOrReserve(number)) {
    case Known::No: return FindIdFound;
    case Known::Failed:
      if (mode == FindIdReply) number = 0;
      return FindIdFailed;
    case Known::Yes: break;
  }
  number = MST.MSGNUMBER;
  if (!storedMessage(number)) return FindIdFound;
  isNew = 0;
  if (mode == FindIdOwn) return ImportReimport ? FindIdFound : FindIdSkip;

  thread = MSG.THREADNUMBER;
  threadAlpha = MSG.THREADALPHA;
  Person.clear();
  PER.PERSONID = MSG.FROMID;
  if (Person.get(PER_PersonKey) == rt::NoError) {
    name = fullName();
    address = PER.ADDRESS;
  }
  return FindIdFound;
}

uint8_t FindIdStr(uint8_t mode, uint32_t& number, uint8_t& isNew) {
  uint32_t thread = 0;
  rt::Str<60> address, name;
  rt::Str<10> alpha;
  return FindIdStr(mode, number, isNew, thread, address, name, alpha);
}

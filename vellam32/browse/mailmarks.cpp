/*
 * Turns a menu choice into a mark and writes it to one mail or person record: clear, key, hold,
 * update and release, stopping with 0 at the first failure.
 */
#include "vellam32/browse/mailmarks.h"

#include <string>

#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/recordops.h"

uint8_t MailMarkMenu(uint8_t choice, uint32_t mailId, uint32_t partnerId, uint8_t& mark) {
  if (choice < MarkMailNormal || choice > MarkPartnerDelete) return 0;
  // Choice 5 gives (5 - 1) % 3 = 1, keep.
  mark = static_cast<uint8_t>((choice - 1) % 3);
  const bool mail = choice <= MarkMailDelete;
  rt::RecordFile& file = mail ? Mail : Person;
  file.clear();
  if (mail)
    MAI.MAILID = mailId;
  else
    PER.PERSONID = partnerId;
  if (HoldRec(file, mail ? &MAI_IdKey : &PER_PersonKey, 1, 0, std::string()) != 1) return 0;
  if (mail)
    MAI.DUMMY = mark;
  else
    PER.DUMMY = mark;
  if (UppDat(file, UpdPut, UpdRelease) != 1) return 0;
  return choice;
}

/*
 * Turns a menu choice into a file, a key and a mark byte, then clears the shared buffer, sets the
 * key, holds the record, changes the byte and writes it with release, in that order.
 */
#include "vellam32/browse/forummarks.h"

#include <string>

#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/recordops.h"

uint8_t ForumMarkMenu(uint8_t choice, uint32_t msgNumber, uint32_t threadNumber,
                      uint32_t sectionId, uint8_t& mark) {
  if (choice < MarkMessageNormal || choice > MarkSectionDelete) return 0;
  // Choice 6, MarkThreadDelete: 5 % 3 gives mark 2 and 5 / 3 gives level 1, so the choices must
  // stay in groups of three.
  mark = static_cast<uint8_t>((choice - 1) % 3);
  const int level = (choice - 1) / 3;  // 0 message, 1 thread, 2 section
  rt::RecordFile& file = level == 0 ? MsgNmbr : level == 1 ? Threads : Sections;
  const rt::Key* key = level == 0 ? &MSG_IdKey : level == 1 ? &THR_ThreadKey : &SEC_SysIdKey;
  file.clear();
  if (level == 0)
    MSG.MSGNUMBER = msgNumber;
  else if (level == 1)
    THR.THREADNUMBER = threadNumber;
  else
    SEC.SECSYSID = sectionId;
  // The mark byte is set only after the hold succeeds; until then the buffer carries nothing but
  // the key.
  if (HoldRec(file, key, 1, 0, std::string()) != 1) return 0;
  if (level == 0)
    MSG.DUMMY = mark;
  else if (level == 1)
    THR.DUMMY = mark;
  else
    SEC.DUMMY = mark;
  if (UppDat(file, UpdPut, UpdRelease) != 1) return 0;
  return choice;
}

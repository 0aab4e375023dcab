// The status marks of the forum and newsgroup lists: ForumMarkMenu sets the
// PurgeMark of one message, one thread or one section and writes it at once
// under a hold.
#pragma once

#include <cstdint>

// Choices of ForumMarkMenu: the level and the mark (0 normal, 1 keep, 2 delete).
enum ForumMarkChoice : uint8_t {
  MarkMessageNormal = 1,
  MarkMessageKeep = 2,
  MarkMessageDelete = 3,
  MarkThreadNormal = 4,
  MarkThreadKeep = 5,
  MarkThreadDelete = 6,
  MarkSectionNormal = 7,
  MarkSectionKeep = 8,
  MarkSectionDelete = 9,
};

// Sets `mark` to the choice's mark before the record is touched, then holds
// the message (MSG_IdKey), the thread (THR_ThreadKey) or the section
// (SEC_SysIdKey), writes its DUMMY byte and releases it. Only the number of
// the chosen level is used. Returns the choice when it was written, 0 when
// the hold or the write failed (their own boxes say why) and for an unknown
// choice. MsgNmbr, Threads and Sections must be open as far as they are used.
uint8_t ForumMarkMenu(uint8_t choice, uint32_t msgNumber, uint32_t threadNumber,
                      uint32_t sectionId, uint8_t& mark);

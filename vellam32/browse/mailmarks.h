// The status marks of the mail browse: MailMarkMenu sets the PurgeMark of one
// mail or of one mail partner and writes it at once under a hold, and the
// effective mark that decides a message row's colour.
#pragma once

#include <cstdint>
#include <initializer_list>

// Choices of MailMarkMenu.
enum MailMarkChoice : uint8_t {
  MarkMailNormal = 1,
  MarkMailKeep = 2,
  MarkMailDelete = 3,
  MarkPartnerNormal = 4,
  MarkPartnerKeep = 5,
  MarkPartnerDelete = 6,
};

// Sets `mark` to the choice's mark (0 normal, 1 keep, 2 delete) before the
// record is touched, then holds the mail (MAI_IdKey) or the person
// (PER_PersonKey), writes its DUMMY byte and releases it. Returns the choice
// when it was written, 0 when the hold or the write failed (their own boxes
// say why) and for an unknown choice. Mail and Person must be open.
uint8_t MailMarkMenu(uint8_t choice, uint32_t mailId, uint32_t partnerId, uint8_t& mark);

namespace v32 {

// The first non-zero mark going up from the message to its containers and
// the database; 0 when none is marked.
inline uint8_t effectiveMark(std::initializer_list<uint8_t> upwards) {
  for (uint8_t m : upwards)
    if (m != 0) return m;
  return 0;
}

}  // namespace v32

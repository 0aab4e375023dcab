// Topics of a database and their attachments to messages: Codes (file 1) and
// SIndex (file 9), both in the database directory.
#pragma once

#include <cstdint>

#include "runtime/records/recordfile.h"
#include "runtime/text/str.h"

// COD.TYPE values. Key words (type 1) and the two key-word flags are declared
// but no operation creates or lists them.
enum CodeType : uint8_t {
  CodeKeyWord = 1,
  CodeTopic = 2,
};

#pragma pack(push, 1)

// Codes, prefix COD, 59 bytes: the topics of the database.
struct CodesRecord {
  uint8_t TYPE;         // CodeType: 2 CodeTopic
  rt::Str<40> INDEX;    // the topic name
  uint32_t ID;          // ID of the topic
  uint32_t COUNT;       // messages attached (SIndex rows of this ID)
  int32_t DATE;         // 0 when the topic form adds a topic; copied when databases merge
  int32_t TIME;         // copied when databases merge
  uint8_t CHARCASE;     // key word: 1 = match case (0 for topics)
  uint8_t WORDONLY;     // key word: 1 = whole words only (0 for topics)
};
static_assert(sizeof(CodesRecord) == 59);

// SIndex, prefix SIN, 8 bytes: one topic attached to one message.
struct SIndexRecord {
  uint32_t ID;         // COD.ID of the topic
  uint32_t MSGNUMBER;  // message ID
};
static_assert(sizeof(SIndexRecord) == 8);

#pragma pack(pop)

extern CodesRecord COD;
extern rt::RecordFile Codes;
extern const rt::Key& COD_ClassKey;  // +TYPE, +INDEX (primary, no case)

extern SIndexRecord SIN;
extern rt::RecordFile SIndex;
extern const rt::Key& SIN_IdKey;   // +ID, -MSGNUMBER (primary, no case)
extern const rt::Key& SIN_MsgKey;  // +MSGNUMBER (dup)

// The messages a topic is attached to: its SIndex records, counted through
// the key (SIndex open). COD.COUNT keeps this number.
uint32_t TopicLinks(uint32_t topicId);

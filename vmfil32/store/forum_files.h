// The structure of a forum or newsgroup database: its sections (Sections,
// file 6; a newsgroup database has one, number 1) and its threads (Threads,
// file 7), both in the database directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/records/recordfile.h"
#include "runtime/text/str.h"

#pragma pack(push, 1)

// Sections, prefix SEC, 40 bytes.
struct SectionsRecord {
  uint8_t SECTIONNUMBER;     // the forum's own section number
  uint32_t SECSYSID;         // section ID
  rt::Str<30> DESCRIPTION;   // section name
  uint32_t MSGCOUNT;         // number of messages
  uint8_t DUMMY;             // PurgeMark of the section
};
static_assert(sizeof(SectionsRecord) == 40);

// Threads, prefix THR, 63 bytes. The heading (THR.HEADING, 50 characters) is
// stored as ALPHA and BETA laid end to end; a longer heading keeps its first 50.
struct ThreadsRecord {
  uint32_t THREADNUMBER;  // thread ID
  uint32_t SECSYSID;      // ID of its section
  rt::Str<10> ALPHA;      // characters 1 to 10 of the heading
  rt::Str<40> BETA;       // characters 11 to 50 of the heading
  uint32_t MSGCOUNT;      // number of messages
  uint8_t DUMMY;          // PurgeMark of the thread

  // The whole heading (GROUP HEADING = ALPHA + BETA), blank-padded to 50.
  std::string_view HEADING() const {
    return {reinterpret_cast<const char*>(this) + offsetof(ThreadsRecord, ALPHA), 50};
  }
  void setHEADING(std::string_view heading) {
    std::size_t cut = heading.size() < 10 ? heading.size() : 10;
    ALPHA = heading.substr(0, cut);
    BETA = heading.substr(cut);
  }
};
static_assert(sizeof(ThreadsRecord) == 63);

#pragma pack(pop)

extern SectionsRecord SEC;
extern rt::RecordFile Sections;
extern const rt::Key& SEC_SysIdKey;    // +SECSYSID (primary, no case)
extern const rt::Key& SEC_SectionKey;  // +SECTIONNUMBER (dup)

extern ThreadsRecord THR;
extern rt::RecordFile Threads;
extern const rt::Key& THR_ThreadKey;  // +THREADNUMBER (primary, no case)
extern const rt::Key& THR_SecKey;     // +SECSYSID, +ALPHA (dup, no case)
extern const rt::Key& THR_AlphaKey;   // +ALPHA (dup, no case)
extern const rt::Key& THR_StatusKey;  // +DUMMY (dup)

// The database catalogue: the database list in the configuration directory
// (Forums, file 2, "IDX002.TPS") and each database's own identity record in
// its directory (Identity, file 22, the fixed-record file "IDX022.DAT"), from
// which the list can be rebuilt. FOR_AlphaKey and FOR_DirKey are unique: two
// databases share neither a name (without regard to case) nor a directory.
#pragma once

#include <cstdint>

#include "runtime/records/recordfile.h"
#include "runtime/text/str.h"

#pragma pack(push, 1)

// Forums, prefix FOR, 801 bytes: one record per database.
struct ForumsRecord {
  uint32_t ID;                          // database ID
  rt::Str<100> DESCRIPTION;             // database name
  uint32_t DIRNUMBER;                   // n of the database directory "F" + n
  uint8_t TYPE;                         // DatabaseKind
  uint8_t NOIMPORT;                     // 1 = imports into this database are disallowed
  uint32_t MSGCOUNT;                    // messages at the last count
  uint8_t COUNTFLAG;                    // 0 = MSGCOUNT is current; a count sets it to 0
  uint8_t DUMMY;                        // PurgeMark of the whole database
  int32_t CREATED;                      // date the database was added
  int32_t LOWDATE;                      // the database's lasting marks (DatabaseMark bits, database_marks.h)
  rt::Str<60> MAILADDRESS;              // mail database: the owner's address
  uint32_t PERSONID;                    // mail database: person ID of the owner
  rt::Str<60> ALTADDRESS[10];           // mail database: ten alternative addresses of the owner
  uint32_t LASTMSGID;                   // word index: position of the last indexed text record
  uint32_t RECSLASTTIME;                // word index: messages handled by the last indexing run
  int32_t WORDLISTINDEXNEEDSUPDATE;     // 1 = the word list's count key must be rebuilt before use
  uint8_t INDEXTYPE;                    // 1 = scheduled tasks word-index this database
};
static_assert(sizeof(ForumsRecord) == 801);

// Identity, prefix REF, 765 bytes, no key: the database describes itself again.
struct IdentityRecord {
  uint8_t TYPE;                // DatabaseKind
  rt::Str<100> DESCRIPTION;    // database name
  int32_t PERSONID;            // mail database: person ID of the owner
  rt::Str<60> MAILADDRESS;     // mail database: the owner's address
  rt::Str<60> ALTADDRESS[10];  // mail database: ten alternative addresses of the owner
};
static_assert(sizeof(IdentityRecord) == 765);

#pragma pack(pop)

extern ForumsRecord FOR;
extern rt::RecordFile Forums;
extern const rt::Key& FOR_ForumKey;  // +ID (primary, no case)
extern const rt::Key& FOR_AlphaKey;  // +DESCRIPTION (unique, no case)
extern const rt::Key& FOR_DirKey;    // +DIRNUMBER (unique)
extern const rt::Key& FOR_TypeKey;   // +TYPE (dup)

extern IdentityRecord REF;
extern rt::RecordFile Identity;

// Work files of the import: the messages already imported (SaveFile, file
// 18, program-wide in the configuration directory) and, in the temporary
// directory, the converted messages (NewHR, file 10), their carbon-copy
// recipients (TempCC, file 19) and message-ID strings (TempID, file 24). The
// temporary files are emptied by the jobs that fill them before each use.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/records/recordfile.h"
#include "runtime/text/str.h"

#pragma pack(push, 1)

// SaveFile, prefix IMP, 8 bytes: forum messages already imported.
struct SaveFileRecord {
  uint32_t FORUMNUMBER;  // database ID (FOR.ID)
  uint32_t MSGNUMBER;    // the forum's own message number
};
static_assert(sizeof(SaveFileRecord) == 8);

// NewHR, prefix NHR, 503 bytes and the memo NHR_MSGTEXT (up to 64000
// characters): one converted source message. The meaning of DUMMY, MAILTYPE
// and the recipient types is fixed by the readers that fill the file and the
// store that empties it.
struct NewHRRecord {
  uint32_t INTERNAL;              // ID of the target database (FOR.ID)
  uint32_t MSGNUMBER;             // the message's number in the import
  uint32_t REFNUMBER;             // number of the message it replies to
  rt::Str<100> FOR_DESCRIPTION;   // forum or newsgroup name
  uint8_t SECTIONNUMBER;          // section number
  rt::Str<30> SEC_DESCRIPTION;    // section name
  rt::Str<100> HEADING;           // subject or thread heading
  rt::Str<60> S_CISADRESS;        // sender's address
  rt::Str<60> S_NAME;             // sender's name
  rt::Str<60> R_CISADRESS;        // receiver's address
  rt::Str<60> R_NAME;             // receiver's name
  uint8_t DUMMY;                  // status byte
  int32_t DATE;                   // message date
  int32_t TIME;                   // message time
  uint8_t MAILTYPE;               // kind of message
  rt::Str<2> RECIPTYPE;           // recipient type
  int32_t IMPDATE;                // import date
  int32_t IMPTIME;                // import time
};
static_assert(sizeof(NewHRRecord) == 503);

// TempCC, prefix CCT, 106 bytes: carbon-copy recipients gathered during an
// import, the fields of CCR.
struct TempCCRecord {
  uint32_t MAILID;
  rt::Str<40> R_NAME;
  rt::Str<60> R_CISADRESS;
  rt::Str<2> RECIPTYPE;
};
static_assert(sizeof(TempCCRecord) == 106);

// TempID, prefix TID, 64 bytes: message-ID strings gathered during an import.
struct TempIDRecord {
  rt::Str<60> IDSTRING;  // the message-ID string
  uint32_t MSGNUMBER;    // the message's number in the import
};
static_assert(sizeof(TempIDRecord) == 64);

#pragma pack(pop)

extern SaveFileRecord IMP;
extern rt::RecordFile SaveFile;
extern const rt::Key& IMP_IDKEY;  // +FORUMNUMBER, +MSGNUMBER (primary, no case)

extern NewHRRecord NHR;
extern rt::RecordFile NewHR;
extern std::string& NHR_MSGTEXT;   // the message text
extern const rt::Key& NHR_MSGKEY;  // +INTERNAL, +MSGNUMBER (primary, no case)

extern TempCCRecord CCT;
extern rt::RecordFile TempCC;
extern const rt::Key& CCT_IDKEY;  // +MAILID, +R_CISADRESS, +R_NAME (primary, no case)

extern TempIDRecord TID;
extern rt::RecordFile TempID;
extern const rt::Key& TID_IDKEY;  // +MSGNUMBER (primary, no case)

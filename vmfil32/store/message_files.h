// Messages of a database: forum and newsgroup headers (MsgNmbr, file 3), the
// texts of every kind (MsgText, file 4), mail headers (Mail, file 13), mail
// recipients (CCR, file 17) and newsgroup message-ID strings (MsgString,
// file 25). All lie in the database directory. A message's header and its
// text share one ID; MSG_IdKey and MAI_IdKey run from the highest ID down,
// so the newest message comes first.
//
// The file object of CCR is named CCRFile: its file label and its record
// prefix are the same word, and the prefix names the record buffer.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/records/recordfile.h"
#include "runtime/text/str.h"

#pragma pack(push, 1)

// MsgNmbr, prefix MSG, 60 bytes: the header of a forum or newsgroup message.
struct MsgNmbrRecord {
  uint32_t MSGNUMBER;      // message ID (= TXT.MSGNUMBER, = its number in the word index)
  uint32_t SECSYSID;       // ID of its section (SEC.SECSYSID)
  uint32_t REFNUMBER;      // message ID of the message it replies to, 0 for none
  uint32_t THREADNUMBER;   // ID of its thread (THR.THREADNUMBER)
  rt::Str<10> THREADALPHA; // first 10 characters of the thread heading (THR.ALPHA)
  uint32_t FROMID;         // person ID of the sender
  rt::Str<10> FROMALPHA;   // first 10 characters of the sender's last name
  uint32_t TOID;           // person ID of the receiver
  rt::Str<10> TOALPHA;     // first 10 characters of the receiver's last name
  int32_t DATE;            // date of the message
  uint8_t DUMMY;           // PurgeMark of the message
  uint8_t FG;              // reserved; no operation reads or sets it
};
static_assert(sizeof(MsgNmbrRecord) == 60);

// MsgText, prefix TXT, 12 bytes and the memo TXT_MsgText (up to 64000
// characters): the text of a message of any kind.
struct MsgTextRecord {
  uint32_t MSGNUMBER;  // message ID (MSG.MSGNUMBER or MAI.MAILID)
  int32_t DATE;        // date of the message
  int32_t TIME;        // time of the message
};
static_assert(sizeof(MsgTextRecord) == 12);

// Mail, prefix MAI, 124 bytes: the header of a mail.
struct MailRecord {
  int32_t DATE;            // date
  int32_t TIME;            // time
  rt::Str<50> SUBJECT;     // subject
  uint32_t MAILID;         // message ID (= TXT.MSGNUMBER)
  uint32_t FROMID;         // person ID of the sender
  rt::Str<10> FROMALPHA;   // first 10 characters of the sender's last name
  uint32_t TOID;           // person ID of the receiver
  rt::Str<10> TOALPHA;     // first 10 characters of the receiver's last name
  uint32_t PAIRID;         // person ID of the partner (who is not the database's owner)
  rt::Str<25> PAIRALPHA;   // the partner's last name
  rt::Str<2> RECIPTYPE;    // recipient type of the mail
  uint8_t CCR;             // 1 = CCR rows exist for this mail
  uint8_t DUMMY;           // PurgeMark of the mail
  uint8_t FG;              // reserved; no operation reads or sets it
};
static_assert(sizeof(MailRecord) == 124);

// CCR, prefix CCR, 106 bytes: carbon-copy and further recipients of a mail.
struct CcrRecord {
  uint32_t MAILID;            // MAI.MAILID of the mail
  rt::Str<40> R_NAME;         // recipient's name
  rt::Str<60> R_CISADRESS;    // recipient's address
  rt::Str<2> RECIPTYPE;       // recipient type
};
static_assert(sizeof(CcrRecord) == 106);

// MsgString, prefix MST, 64 bytes (newsgroup databases only): the
// message-ID string of an article.
struct MsgStringRecord {
  rt::Str<60> IDSTRING;  // the article's message-ID string
  uint32_t MSGNUMBER;    // message ID of the article
};
static_assert(sizeof(MsgStringRecord) == 64);

#pragma pack(pop)

extern MsgNmbrRecord MSG;
extern rt::RecordFile MsgNmbr;
extern const rt::Key& MSG_IdKey;      // -MSGNUMBER (primary, no case)
extern const rt::Key& MSG_Threadkey;  // +THREADALPHA, +THREADNUMBER, +MSGNUMBER (dup, no case)
extern const rt::Key& MSG_SECkey;     // +SECSYSID, +THREADALPHA, +THREADNUMBER, +MSGNUMBER (dup, no case)
extern const rt::Key& MSG_FromKey;    // +FROMALPHA, +FROMID, -MSGNUMBER (dup, no case)
extern const rt::Key& MSG_ToKey;      // +TOALPHA, +TOID, -MSGNUMBER (dup, no case)
extern const rt::Key& MSG_DateKey;    // -DATE, -MSGNUMBER (dup, no case)
extern const rt::Key& MSG_StatusKey;  // +DUMMY (dup)

extern MsgTextRecord TXT;
extern rt::RecordFile MsgText;
extern std::string& TXT_MsgText;    // the message text
extern const rt::Key& TXT_IdKey;    // +MSGNUMBER (primary, no case)
extern const rt::Key& TXT_DateKey;  // +DATE (dup, no case)

extern MailRecord MAI;
extern rt::RecordFile Mail;
extern const rt::Key& MAI_IdKey;       // -MAILID (primary, no case)
extern const rt::Key& MAI_DateKey;     // -DATE, -TIME, -MAILID (dup, no case)
extern const rt::Key& MAI_PairKey;     // +PAIRALPHA, +PAIRID, -DATE, -TIME, -MAILID (dup, no case)
extern const rt::Key& MAI_FromKey;     // +FROMALPHA, +FROMID, -DATE, -TIME, -MAILID (dup, no case)
extern const rt::Key& MAI_ToKey;       // +TOALPHA, +TOID, -DATE, -TIME, -MAILID (dup, no case)
extern const rt::Key& MAI_SubjectKey;  // +SUBJECT, -DATE, -TIME, -MAILID (dup, no case)
extern const rt::Key& MAI_StatusKey;   // +DUMMY (dup)

extern CcrRecord CCR;
extern rt::RecordFile CCRFile;
extern const rt::Key& CCR_IdKey;  // +MAILID, +R_CISADRESS, +R_NAME (primary, no case)

extern MsgStringRecord MST;
extern rt::RecordFile MsgString;
extern const rt::Key& MST_IDStringKey;  // +IDSTRING (primary, no case)
extern const rt::Key& MST_IDKey;        // +MSGNUMBER (unique, no case)

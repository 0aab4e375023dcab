/*
 * Describes five message files to the record layer and opens a file object over a global record
 * buffer for each. A declaration function lists the fields, keys and memo of one record struct;
 * its result and the buffer's address go to the RecordFile constructor. The key references are
 * then taken by position, so the order of the key() calls must match the indexes at the bottom.
 */
#include "vmfil32/store/message_files.h"

#include "vmfil32/store/decl_support.h"

using namespace vm::decl;

namespace {

rt::FileDecl msgNmbrDecl() {
  using R = MsgNmbrRecord;
  rt::FileDecl d = file("MsgNmbr", "MSG", sizeof(R));
  d.fields = {RT_NUM(R, MSGNUMBER), RT_NUM(R, SECSYSID),     RT_NUM(R, REFNUMBER),
              RT_NUM(R, THREADNUMBER), RT_TEXT(R, THREADALPHA), RT_NUM(R, FROMID),
              RT_TEXT(R, FROMALPHA), RT_NUM(R, TOID),         RT_TEXT(R, TOALPHA),
              RT_NUM(R, DATE),       RT_NUM(R, DUMMY),        RT_NUM(R, FG)};
  // The minus sign sorts downward. The next-ID check takes the first entry of this key as the
  // highest ID, so turning the sign would make it read the lowest.
  key(d, "IdKey", {"-MSGNUMBER"}, Primary | NoCase);
  // Threads whose headings share their first 10 characters have equal THREADALPHA; THREADNUMBER
  // keeps their messages from mixing.
  key(d, "Threadkey", {"+THREADALPHA", "+THREADNUMBER", "+MSGNUMBER"}, Dup | NoCase);
  key(d, "SECkey", {"+SECSYSID", "+THREADALPHA", "+THREADNUMBER", "+MSGNUMBER"}, Dup | NoCase);
  key(d, "FromKey", {"+FROMALPHA", "+FROMID", "-MSGNUMBER"}, Dup | NoCase);
  key(d, "ToKey", {"+TOALPHA", "+TOID", "-MSGNUMBER"}, Dup | NoCase);
  key(d, "DateKey", {"-DATE", "-MSGNUMBER"}, Dup | NoCase);
  key(d, "StatusKey", {"+DUMMY"}, Dup);
  return d;
}

rt::FileDecl msgTextDecl() {
  using R = MsgTextRecord;
  rt::FileDecl d = file("MsgText", "TXT", sizeof(R));
  d.fields = {RT_NUM(R, MSGNUMBER), RT_NUM(R, DATE), RT_NUM(R, TIME)};
  // Ascending, unlike the header files' ID keys: here the next-ID check reads the last entry.
  key(d, "IdKey", {"+MSGNUMBER"}, Primary | NoCase);
  key(d, "DateKey", {"+DATE"}, Dup | NoCase);
  // The text lies outside the 12-byte record, as memo 0.
  d.memos = {{"MsgText", 64000}};
  return d;
}

rt::FileDecl mailDecl() {
  using R = MailRecord;
  rt::FileDecl d = file("Mail", "MAI", sizeof(R));
  d.fields = {RT_NUM(R, DATE),       RT_NUM(R, TIME),      RT_TEXT(R, SUBJECT),
              RT_NUM(R, MAILID),     RT_NUM(R, FROMID),    RT_TEXT(R, FROMALPHA),
              RT_NUM(R, TOID),       RT_TEXT(R, TOALPHA),  RT_NUM(R, PAIRID),
              RT_TEXT(R, PAIRALPHA), RT_TEXT(R, RECIPTYPE), RT_NUM(R, CCR),
              RT_NUM(R, DUMMY),      RT_NUM(R, FG)};
  key(d, "IdKey", {"-MAILID"}, Primary | NoCase);
  key(d, "DateKey", {"-DATE", "-TIME", "-MAILID"}, Dup | NoCase);
  // PAIRID separates partners with the same last name; within one partner the latest mail comes
  // first.
  key(d, "PairKey", {"+PAIRALPHA", "+PAIRID", "-DATE", "-TIME", "-MAILID"}, Dup | NoCase);
  key(d, "FromKey", {"+FROMALPHA", "+FROMID", "-DATE", "-TIME", "-MAILID"}, Dup | NoCase);
  key(d, "ToKey", {"+TOALPHA", "+TOID", "-DATE", "-TIME", "-MAILID"}, Dup | NoCase);
  key(d, "SubjectKey", {"+SUBJECT", "-DATE", "-TIME", "-MAILID"}, Dup | NoCase);
  key(d, "StatusKey", {"+DUMMY"}, Dup);
  return d;
}

rt::FileDecl ccrDecl() {
  using R = CcrRecord;
  rt::FileDecl d = file("CCR", "CCR", sizeof(R));
  d.fields = {RT_NUM(R, MAILID), RT_TEXT(R, R_NAME), RT_TEXT(R, R_CISADRESS),
              RT_TEXT(R, RECIPTYPE)};
  // RECIPTYPE is not in the key, so the same address and name can stand only once per mail,
  // whatever the type.
  key(d, "IdKey", {"+MAILID", "+R_CISADRESS", "+R_NAME"}, Primary | NoCase);
  return d;
}

rt::FileDecl msgStringDecl() {
  using R = MsgStringRecord;
  rt::FileDecl d = file("MsgString", "MST", sizeof(R));
  d.fields = {RT_TEXT(R, IDSTRING), RT_NUM(R, MSGNUMBER)};
  key(d, "IDStringKey", {"+IDSTRING"}, Primary | NoCase);
  // Unique, so a message number belongs to one ID string at most.
  key(d, "IDKey", {"+MSGNUMBER"}, Unique | NoCase);
  return d;
}

}  // namespace

MsgNmbrRecord MSG;
// The buffer is defined before its file, and the file before its key references, because globals
// of one source file are initialized in order of definition.
rt::RecordFile MsgNmbr(msgNmbrDecl(), &MSG);
const rt::Key& MSG_IdKey = MsgNmbr.key(0);
const rt::Key& MSG_Threadkey = MsgNmbr.key(1);
const rt::Key& MSG_SECkey = MsgNmbr.key(2);
const rt::Key& MSG_FromKey = MsgNmbr.key(3);
const rt::Key& MSG_ToKey = MsgNmbr.key(4);
const rt::Key& MSG_DateKey = MsgNmbr.key(5);
const rt::Key& MSG_StatusKey = MsgNmbr.key(6);

MsgTextRecord TXT;
rt::RecordFile MsgText(msgTextDecl(), &TXT);
// Refers to the file object's own memo string, so the text is not part of TXT.
std::string& TXT_MsgText = MsgText.memo(0);
const rt::Key& TXT_IdKey = MsgText.key(0);
const rt::Key& TXT_DateKey = MsgText.key(1);

MailRecord MAI;
rt::RecordFile Mail(mailDecl(), &MAI);
const rt::Key& MAI_IdKey = Mail.key(0);
const rt::Key& MAI_DateKey = Mail.key(1);
const rt::Key& MAI_PairKey = Mail.key(2);
const rt::Key& MAI_FromKey = Mail.key(3);
const rt::Key& MAI_ToKey = Mail.key(4);
const rt::Key& MAI_SubjectKey = Mail.key(5);
const rt::Key& MAI_StatusKey = Mail.key(6);

CcrRecord CCR;
rt::RecordFile CCRFile(ccrDecl(), &CCR);
const rt::Key& CCR_IdKey = CCRFile.key(0);

MsgStringRecord MST;
rt::RecordFile MsgString(msgStringDecl(), &MST);
const rt::Key& MST_IDStringKey = MsgString.key(0);
const rt::Key& MST_IDKey = MsgString.key(1);

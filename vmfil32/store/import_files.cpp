/*
 * Describes the import's work files to the record layer and binds each to its global record
 * buffer. A builder function returns the declaration, and the RecordFile global takes it together
 * with the buffer's address. The key and memo references point into the RecordFile, so each is
 * defined below it: globals of one source file are constructed from top to bottom.
 */
#include "vmfil32/store/import_files.h"

#include "vmfil32/store/decl_support.h"

using namespace vm::decl;

namespace {

rt::FileDecl saveFileDecl() {
  using R = SaveFileRecord;
  rt::FileDecl d = file("SaveFile", "IMP", sizeof(R));
  d.fields = {RT_NUM(R, FORUMNUMBER), RT_NUM(R, MSGNUMBER)};
  key(d, "IDKEY", {"+FORUMNUMBER", "+MSGNUMBER"}, Primary | NoCase);
  return d;
}

rt::FileDecl newHRDecl() {
  using R = NewHRRecord;
  rt::FileDecl d = file("NewHR", "NHR", sizeof(R));
  d.fields = {RT_NUM(R, INTERNAL),        RT_NUM(R, MSGNUMBER),   RT_NUM(R, REFNUMBER),
              RT_TEXT(R, FOR_DESCRIPTION), RT_NUM(R, SECTIONNUMBER), RT_TEXT(R, SEC_DESCRIPTION),
              RT_TEXT(R, HEADING),        RT_TEXT(R, S_CISADRESS), RT_TEXT(R, S_NAME),
              RT_TEXT(R, R_CISADRESS),    RT_TEXT(R, R_NAME),     RT_NUM(R, DUMMY),
              RT_NUM(R, DATE),            RT_NUM(R, TIME),        RT_NUM(R, MAILTYPE),
              RT_TEXT(R, RECIPTYPE),      RT_NUM(R, IMPDATE),     RT_NUM(R, IMPTIME)};
  key(d, "MSGKEY", {"+INTERNAL", "+MSGNUMBER"}, Primary | NoCase);
  // The text lies outside the 503 bytes of the record; index 0 in this list is what NHR_MSGTEXT
  // binds to.
  d.memos = {{"MSGTEXT", 64000}};
  return d;
}

rt::FileDecl tempCCDecl() {
  using R = TempCCRecord;
  rt::FileDecl d = file("TempCC", "CCT", sizeof(R));
  d.fields = {RT_NUM(R, MAILID), RT_TEXT(R, R_NAME), RT_TEXT(R, R_CISADRESS),
              RT_TEXT(R, RECIPTYPE)};
  // Address and name follow the mail's ID, so one mail can have several recipients. RECIPTYPE is
  // not in the key and does not tell two entries apart.
  key(d, "IDKEY", {"+MAILID", "+R_CISADRESS", "+R_NAME"}, Primary | NoCase);
  return d;
}

rt::FileDecl tempIDDecl() {
  using R = TempIDRecord;
  rt::FileDecl d = file("TempID", "TID", sizeof(R));
  d.fields = {RT_TEXT(R, IDSTRING), RT_NUM(R, MSGNUMBER)};
  key(d, "IDKEY", {"+MSGNUMBER"}, Primary | NoCase);
  return d;
}

}  // namespace

SaveFileRecord IMP;
rt::RecordFile SaveFile(saveFileDecl(), &IMP);
const rt::Key& IMP_IDKEY = SaveFile.key(0);

NewHRRecord NHR;
rt::RecordFile NewHR(newHRDecl(), &NHR);
std::string& NHR_MSGTEXT = NewHR.memo(0);
const rt::Key& NHR_MSGKEY = NewHR.key(0);

TempCCRecord CCT;
rt::RecordFile TempCC(tempCCDecl(), &CCT);
const rt::Key& CCT_IDKEY = TempCC.key(0);

TempIDRecord TID;
rt::RecordFile TempID(tempIDDecl(), &TID);
const rt::Key& TID_IDKEY = TempID.key(0);

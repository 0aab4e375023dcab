/*
 * Describes two record layouts and binds each to a global record buffer through which the rest of
 * the program sees the current row. Key references are taken by position, so key(0) and key(1)
 * must follow the order of the key() calls in the declarations.
 */
#include "vmfil32/store/topic_files.h"

#include <cstdint>

#include "runtime/records/error.h"

#include "vmfil32/store/decl_support.h"

using namespace vm::decl;

namespace {

rt::FileDecl codesDecl() {
  rt::FileDecl d = file("Codes", "COD", sizeof(CodesRecord));
  d.fields = {RT_NUM(CodesRecord, TYPE), RT_TEXT(CodesRecord, INDEX),   RT_NUM(CodesRecord, ID),
              RT_NUM(CodesRecord, COUNT), RT_NUM(CodesRecord, DATE),    RT_NUM(CodesRecord, TIME),
              RT_NUM(CodesRecord, CHARCASE), RT_NUM(CodesRecord, WORDONLY)};
  key(d, "ClassKey", {"+TYPE", "+INDEX"}, Primary | NoCase);
  return d;
}

rt::FileDecl sIndexDecl() {
  rt::FileDecl d = file("SIndex", "SIN", sizeof(SIndexRecord));
  d.fields = {RT_NUM(SIndexRecord, ID), RT_NUM(SIndexRecord, MSGNUMBER)};
  key(d, "IdKey", {"+ID", "-MSGNUMBER"}, Primary | NoCase);
  key(d, "MsgKey", {"+MSGNUMBER"}, Dup);
  return d;
}

}  // namespace

// The buffer, the file and then its keys: each definition uses the one before it, and within one
// source file they are constructed in this order.
CodesRecord COD;
rt::RecordFile Codes(codesDecl(), &COD);
const rt::Key& COD_ClassKey = Codes.key(0);

SIndexRecord SIN;
rt::RecordFile SIndex(sIndexDecl(), &SIN);
const rt::Key& SIN_IdKey = SIndex.key(0);
const rt::Key& SIN_MsgKey = SIndex.key(1);

uint32_t TopicLinks(uint32_t topicId) {
  uint32_t attached = 0;
  rt::Cursor links(SIndex, &SIN_IdKey);
  SIndexRecord probe{};
  probe.ID = topicId;
  // With messages 30, 20 and 10 on topic 7, the key order is 30, 20, 10; the highest number starts
  // ahead of them all, where 0 would start behind them.
  probe.MSGNUMBER = UINT32_MAX;  // MSGNUMBER runs downwards in SIN_IdKey
  links.seek(reinterpret_cast<const char*>(&probe));
  links.setEqualParts(1);
  links.setWithMemos(false);
  rt::Row link;
  while (links.next(link) == rt::NoError) ++attached;
  return attached;
}

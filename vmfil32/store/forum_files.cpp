/*
 * Declares the layouts and keys of two record files and ties each to one global record buffer.
 * Start-up runs the definitions top to bottom. Each file must be constructed before its key
 * references are bound.
 */
#include "vmfil32/store/forum_files.h"

#include "vmfil32/store/decl_support.h"

using namespace vm::decl;

namespace {

rt::FileDecl sectionsDecl() {
  using R = SectionsRecord;
  rt::FileDecl d = file("Sections", "SEC", sizeof(R));
  d.fields = {RT_NUM(R, SECTIONNUMBER), RT_NUM(R, SECSYSID), RT_TEXT(R, DESCRIPTION),
              RT_NUM(R, MSGCOUNT), RT_NUM(R, DUMMY)};
  key(d, "SysIdKey", {"+SECSYSID"}, Primary | NoCase);
  key(d, "SectionKey", {"+SECTIONNUMBER"}, Dup);
  return d;
}

rt::FileDecl threadsDecl() {
  using R = ThreadsRecord;
  rt::FileDecl d = file("Threads", "THR", sizeof(R));
  d.fields = {RT_NUM(R, THREADNUMBER), RT_NUM(R, SECSYSID), RT_TEXT(R, ALPHA),
              RT_TEXT(R, BETA), RT_NUM(R, MSGCOUNT), RT_NUM(R, DUMMY)};
  key(d, "ThreadKey", {"+THREADNUMBER"}, Primary | NoCase);
  // Orders a section's threads by the first ten heading characters only; BETA is not in the key,
  // so longer headings may tie.
  key(d, "SecKey", {"+SECSYSID", "+ALPHA"}, Dup | NoCase);
  key(d, "AlphaKey", {"+ALPHA"}, Dup | NoCase);
  key(d, "StatusKey", {"+DUMMY"}, Dup);
  return d;
}

}  // namespace

SectionsRecord SEC;
rt::RecordFile Sections(sectionsDecl(), &SEC);
// The index follows the order of the key() calls in the declaration, so reordering those shifts
// these references.
const rt::Key& SEC_SysIdKey = Sections.key(0);
const rt::Key& SEC_SectionKey = Sections.key(1);

ThreadsRecord THR;
rt::RecordFile Threads(threadsDecl(), &THR);
const rt::Key& THR_ThreadKey = Threads.key(0);
const rt::Key& THR_SecKey = Threads.key(1);
const rt::Key& THR_AlphaKey = Threads.key(2);
const rt::Key& THR_StatusKey = Threads.key(3);

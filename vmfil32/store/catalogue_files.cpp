/*
 * Ties two packed record layouts to global buffers: each declaration names the struct's members as
 * fields, and the record file built from it works through the one buffer defined beside it.
 * Callers share that buffer, so a get replaces whatever it held.
 */
#include "vmfil32/store/catalogue_files.h"

#include "vmfil32/store/decl_support.h"

using namespace vm::decl;

namespace {

rt::FileDecl forumsDecl() {
  using R = ForumsRecord;
  rt::FileDecl d = file("Forums", "FOR", sizeof(R));
  d.fields = {RT_NUM(R, ID),
              RT_TEXT(R, DESCRIPTION),
              RT_NUM(R, DIRNUMBER),
              RT_NUM(R, TYPE),
              RT_NUM(R, NOIMPORT),
              RT_NUM(R, MSGCOUNT),
              RT_NUM(R, COUNTFLAG),
              RT_NUM(R, DUMMY),
              RT_NUM(R, CREATED),
              RT_NUM(R, LOWDATE),
              RT_TEXT(R, MAILADDRESS),
              RT_NUM(R, PERSONID),
              RT_ARRAY(R, ALTADDRESS, rt::FieldType::Text, 10),
              RT_NUM(R, LASTMSGID),
              RT_NUM(R, RECSLASTTIME),
              RT_NUM(R, WORDLISTINDEXNEEDSUPDATE),
              RT_NUM(R, INDEXTYPE)};
  // A key's place in this sequence is its number in Forums.key(n) below: moving or inserting one
  // means renumbering the references there.
  key(d, "ForumKey", {"+ID"}, Primary | NoCase);
  key(d, "AlphaKey", {"+DESCRIPTION"}, Unique | NoCase);
  key(d, "DirKey", {"+DIRNUMBER"}, Unique);
  key(d, "TypeKey", {"+TYPE"}, Dup);
  return d;
}

rt::FileDecl identityDecl() {
  using R = IdentityRecord;
  rt::FileDecl d = file("Identity", "REF", sizeof(R));
  d.fields = {RT_NUM(R, TYPE), RT_TEXT(R, DESCRIPTION), RT_NUM(R, PERSONID),
              RT_TEXT(R, MAILADDRESS), RT_ARRAY(R, ALTADDRESS, rt::FieldType::Text, 10)};
  return d;
}

}  // namespace

ForumsRecord FOR;
rt::RecordFile Forums(forumsDecl(), &FOR);
// Globals of one file are initialised in order of definition, so these references must stay below
// Forums.
const rt::Key& FOR_ForumKey = Forums.key(0);
const rt::Key& FOR_AlphaKey = Forums.key(1);
const rt::Key& FOR_DirKey = Forums.key(2);
const rt::Key& FOR_TypeKey = Forums.key(3);

IdentityRecord REF;
rt::RecordFile Identity(identityDecl(), &REF);

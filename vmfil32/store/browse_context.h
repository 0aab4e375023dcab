// The browse context: the current position, tab and filters of the mail
// browse (MailContext) and of the forum and newsgroup browse (Context), kept
// by the library for the windows that work on what the user is looking at
// (thread tree, text search, topic classifier, message-set window, message
// export). A browse stores its context whenever it changes; the others fetch
// it when they start or are told by an event to refresh. One copy of each
// per process, cleared (numbers 0, strings blank) until first stored.
#pragma once

#include <cstdint>

#include "runtime/text/str.h"

#pragma pack(push, 1)

// The mail browse's context.
struct MailContextGroup {
  uint8_t SORTORDER = 0;      // current tab (each tab is one sort order)
  uint32_t MAXNUMBER = 0;     // messages in the current view
  uint32_t XMAILID = 0;       // current message (MAI.MAILID)
  rt::Str<25> XPAIRALPHA;     // partner filter: the partner's last name
  uint32_t XPAIRID = 0;       // partner filter: person ID, 0 = off
  uint32_t XSENDID = 0;       // sender filter: person ID, 0 = off
  rt::Str<10> XSENDERALPHA;   // sender filter: first 10 characters of the last name
  uint32_t XRECEIVEID = 0;    // receiver filter: person ID, 0 = off
  rt::Str<10> XRECEIVERALPHA; // receiver filter: first 10 characters of the last name
  uint32_t XSINDEXID = 0;     // word chosen on the key word tab (WOR.WORDID), 0 = none
  uint32_t XTOPICSID = 0;     // topic chosen on the topic tab (COD.ID), 0 = none
};
static_assert(sizeof(MailContextGroup) == 74);

// The forum and newsgroup browse's context.
struct ContextGroup {
  uint8_t SORTORDER = 0;      // current tab
  uint32_t MAXNUMBER = 0;     // messages in the current view
  uint32_t XMSGID = 0;        // current message (MSG.MSGNUMBER)
  rt::Str<10> XTHREADALPHA;   // thread filter: first 10 characters of the heading
  uint32_t XTHREADNUMBER = 0; // thread filter: thread ID, 0 = off
  uint32_t XSECSYSID = 0;     // section filter: section ID, 0 = off
  uint32_t XSENDID = 0;       // sender filter: person ID, 0 = off
  rt::Str<10> XSENDERALPHA;   // sender filter: first 10 characters of the last name
  uint32_t XRECEIVEID = 0;    // receiver filter: person ID, 0 = off
  rt::Str<10> XRECEIVERALPHA; // receiver filter: first 10 characters of the last name
  uint32_t XSINDEXID = 0;     // word chosen on the key word tab, 0 = none
  uint32_t XTOPICSID = 0;     // topic chosen on the topic tab, 0 = none
};
static_assert(sizeof(ContextGroup) == 63);

#pragma pack(pop)

enum ContextOp : uint8_t {
  ContextStore = 2,  // the caller's group becomes the stored context
  ContextFetch = 3,  // the stored context is copied into the caller's group
};

// `length` is the size of the caller's group. A store or a fetch copies at
// most the smaller of the two sizes, so neither side is read or written
// beyond its end; a store from a shorter group leaves the rest of the
// stored context as it was. Any other op, a null group or a length of 0 or
// less does nothing.
void MailContext(uint8_t op, int32_t length, void* group);
void Context(uint8_t op, int32_t length, void* group);

inline void MailContext(uint8_t op, MailContextGroup& group) {
  MailContext(op, sizeof group, &group);
}
inline void Context(uint8_t op, ContextGroup& group) { Context(op, sizeof group, &group); }

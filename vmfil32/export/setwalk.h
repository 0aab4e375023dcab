// The walk over a message set: the messages of the active database related
// to the current one (its sender, receiver, thread or mail partner, section,
// the database, the context's key word or topic, the last search result), in
// the order every message-set job takes them. The export writer, the print
// worker and the recode worker share it.
//
// begin() fetches the browse context and fills in the current message's
// relations; startWalk() positions on the first message of a set scope;
// next() gives the next message id, one a call, re-positioning from the key
// values it remembered, so a job may call it once per timer tick. Forum and
// newsgroup scopes 2-5 go forwards, the database backwards from the newest
// date (so oldest first); mail sender, receiver, partner and database go
// backwards (oldest first); key word, topic and search result go forwards
// through their links.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vmfil32/store/browse_context.h"

namespace rt {
class Cursor;
}

// MessageSetScope.
enum MessageSetScope : uint8_t {
  ScopeClipboard = 0,  // the current message, to the clipboard
  ScopeMessage = 1,    // the current message, to the file(s)
  ScopeSender = 2,
  ScopeReceiver = 3,
  ScopeThread = 4,     // forum and newsgroup: its thread; mail: its partner
  ScopeSection = 5,    // forum and newsgroup only
  ScopeDatabase = 6,
  ScopeKeyWord = 7,    // messages holding the context's word (XSINDEXID)
  ScopeTopic = 8,      // messages with the context's topic (XTOPICSID)
  ScopeSearch = 9,     // the last search result
};

namespace vm::exporting {

class SetWalk {
 public:
  SetWalk();
  ~SetWalk();
  SetWalk(const SetWalk&) = delete;
  SetWalk& operator=(const SetWalk&) = delete;

  // Takes the browse context and the current message's relations; false
  // when the current message cannot be read. `mail` for a mail database.
  bool begin(bool mail, uint32_t messageId);
  // Positions on the first message of the scope (2-9).
  void startWalk(uint8_t scope);
  // The id of the next message; false at the end of the set.
  bool next(uint32_t& id);
  void reset();
  bool walking() const { return walk_ != nullptr; }

  bool mail() const { return mail_; }
  const ContextGroup& context() const { return ctx_; }
  const MailContextGroup& mailContext() const { return mailCtx_; }
  // The mail partner (PAIRID) of the current mail.
  uint32_t partner() const { return pairId_; }

 private:
  bool mail_ = false;
  ContextGroup ctx_;
  MailContextGroup mailCtx_;
  std::string pairAlpha_;
  uint32_t pairId_ = 0;
  std::unique_ptr<rt::Cursor> walk_;
  bool backwards_ = false;
};

}  // namespace vm::exporting

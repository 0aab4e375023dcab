// The add mail database form (UpDateBox): creates a mail database from its
// owner's name, default address and up to ten alternative addresses
// (request 1), or changes the alternative addresses of an existing one
// (request 2, the row in FOR). MailDatabaseForm is the logic without a
// screen; UpDateBox shows it as a modal form on the caller's thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "vmfil32/store/catalogue_files.h"

namespace vm {

inline constexpr int kAltAddresses = 10;

class MailDatabaseForm {
 public:
  // request 1 insert, 2 change; the entries are loaded from FOR.
  explicit MailDatabaseForm(int32_t request);

  int32_t request() const { return request_; }
  std::string title() const;
  std::string okHint() const;
  // The name and default address can be edited only when adding.
  bool nameEditable() const { return request_ != 2; }

  std::string name;     // FOR.DESCRIPTION, 40 characters in the form
  std::string address;  // FOR.MAILADDRESS
  std::array<std::string, kAltAddresses> alternatives;  // copies of FOR.ALTADDRESS

  enum class Outcome { Incomplete, Failed, Done };
  // OK: Incomplete (after a beep) when the name or the default address is
  // blank; Failed when a write failed (after its report; nothing is left
  // written and Mem.Dirnamn is as before); Done when the database was added
  // (nextDir one above its directory number) or its addresses changed.
  Outcome complete(uint32_t& nextDir);

 private:
  bool changeAddresses();
  int32_t request_;
  // The row as the form opened on it: FOR is shared by every window, and a
  // list behind the form may read other rows into it meanwhile.
  ForumsRecord opened_;
};

}  // namespace vm

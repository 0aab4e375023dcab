// Address values of internet and forum-service headers split into an
// address and a display name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vmfil32/formats/import_context.h"

struct AddressParts {
  std::string address;  // lower case, at most 60 characters
  std::string name;     // at most 60 characters
};

// An internet address value: "Name <addr>", "addr (Name)", "addr Name",
// "Name addr" or a bare address; a value without "@" is all address. A name
// in double quotes or parentheses loses them.
AddressParts splitAddress(std::string_view value);

// A value that may hold a forum-service user id ("Name 12345,678", with a
// dot for the comma, a blank after it or the id in square brackets) or an
// internet address ("Name <addr>", "Name INTERNET:addr", "Name addr").
// Without a usable id or "@", the sender's value splits at its last blank
// (the address losing a gateway prefix up to ":") and the receiver's value
// is all name.
AddressParts splitForumAddress(uint8_t role, std::string_view value);

// splitAddress into the sender (role 2) or receiver (role 1) fields of NHR.
void SplitAddress(uint8_t role, std::string_view value);

// splitForumAddress into NHR. For a forum message or an article (kind 1 or
// 3) the parts go into the role's fields. For mail the sender's address is
// classified by ctx (NHR.MAILTYPE 2 sent, its name the owner's; 1 received,
// its name the split one); the receiver, split after the sender, is the
// owner for a received mail and the split address and name for a sent one.
void SplitForumAddress(uint8_t role, uint8_t kind, std::string_view value, const HeaderContext& ctx);

// A "To:" value as the receiver is split from it: left-justified, without
// trailing blanks and without a trailing "(X)".
std::string receiverValue(std::string_view to);

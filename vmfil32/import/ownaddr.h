// The owner's addresses of the target mail database: the mail readers tell
// received from sent mail by them, and the carbon-copy phase leaves the
// owner out. Held in library memory in lower case, blank until loaded.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/text/str.h"

// Set with the table (mode 2); the store and the mail readers read them.
extern rt::Str<40> OwnerName;       // the first 40 characters of the database's name
extern rt::Str<100> OwnerDatabase;  // the database's whole name: the target of the mail readers
extern rt::Str<60> OwnerAddress;    // the main address as stored
extern rt::Str<25> OwnerShortName;  // blank

enum OwnAddrMode : uint8_t {
  OwnAddrIsOwner = 1,   // result 0 when `second` is one of the owner's addresses, else 1
  OwnAddrLoad = 2,      // load the table of mail database `id` (only the ID is used)
  OwnAddrClassify = 3,  // classify a mail by its sender (`first`) and receiver (`second`)
};

// Mode 2: found, the main address and the ten alternative ones in lower
// case, OwnerName, OwnerDatabase, OwnerAddress and Mem.PersonID from the row; not found
// (also for id 0), the table blank, the owner globals blank and
// Mem.PersonID 0. OwnerShortName is blank after both. Opens and closes
// Forums (counted).
//
// Mode 3: when the sender's address, in lower case, is one of the owner's,
// the result is 2 (sent by the owner), the receiver's address becomes
// lower case and the sender's the owner's main address; otherwise 1
// (received), the receiver's address becomes the owner's main address and
// the sender's lower case. So a stored mail carries the owner's main
// address on the owner's side.
//
// Addresses compare in lower case over their 60 characters; an address
// slot that was never set matches no address in mode 3, while mode 1
// counts a blank address as the owner's (no blank carbon-copy recipient
// is stored).
void OwnAddr(uint8_t mode, uint32_t id, std::string& first, uint8_t& result, std::string& second);

// The same on the fixed fields of a record (each cut to its length).
template <std::size_t A, std::size_t B>
void OwnAddr(uint8_t mode, uint32_t id, rt::Str<A>& first, uint8_t& result, rt::Str<B>& second) {
  std::string a = first.clip(), b = second.clip();
  OwnAddr(mode, id, a, result, b);
  first = a;
  second = b;
}

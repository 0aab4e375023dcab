// What the header parsers need of the import in hand. The import engine
// fills one per import: what the source type's headers are like, the
// owner of the chosen mail database (as OwnAddr mode 2 loaded it) and
// three services, which it binds to TargetReg mode 6, OwnAddr mode 3 and
// the TempID file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "vmfil32/formats/source_headers.h"

// Address roles of the split functions.
enum AddressRole : uint8_t {
  RoleReceiver = 1,
  RoleSender = 2,
};

// Message kinds of the header parsers.
enum MessageKind : uint8_t {
  KindForum = 1,
  KindMail = 2,
  KindNews = 3,
};

struct HeaderContext {
  SourceHeaders source;      // of the import type
  std::string ownerName;     // the owner: the first 40 characters of the mail database's description
  std::string ownerAddress;  // the owner's main address as stored

  // TargetReg mode 6: true when a target database of that name is
  // registered. Unset: none is.
  std::function<bool(std::string_view name)> targetKnown;

  // OwnAddr mode 3: classifies a mail by its sender's address and
  // normalises both addresses; 1 received, 2 sent. Unset: received, the
  // sender's address in lower case and the receiver's the owner's.
  std::function<uint8_t(std::string& senderAddress, std::string& receiverAddress)> classifyMail;

  // Appends a TempID row pairing a message identifier with its number.
  // Unset: appendTempId.
  std::function<void(std::string_view id, uint32_t number)> addMessageId;

  bool isTargetKnown(std::string_view name) const;
  uint8_t classify(std::string& senderAddress, std::string& receiverAddress) const;
  void messageId(std::string_view id, uint32_t number) const;
  // The owner's main address as the import record holds it (lower case).
  std::string ownerAddressLower() const;
};

// Fills the TempID record buffer and appends it (vm::appendTemporary): a
// failure shows the store's message, ends the conversion's writing and is
// otherwise passed over.
void appendTempId(std::string_view id, uint32_t number);

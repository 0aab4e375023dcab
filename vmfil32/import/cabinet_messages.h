// The messages of the filing cabinets, as both cabinet readers (the
// WinCIM, DOSCIM and CSNav files, and the one file of CompuServe 3.x)
// turn them into NewHR records and TempCC rows once they have read them:
// the clean-up of names and addresses, the owner's side of a mail, one
// record per recipient of a sent mail, the further recipients of a received
// one, the forum name without its service prefix, and the line codes of
// the texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vmfil32/import/targets.h"

namespace vm::import {

inline constexpr std::size_t kRecipientName = 40, kRecipientAddress = 60;

struct CabinetRecipient {
  std::string name;     // at most kRecipientName characters
  std::string address;  // at most kRecipientAddress
  std::string type;     // "TO", "CC" or "BC"
};

// Adds a recipient, its name and address cut to their widths.
void queueRecipient(std::vector<CabinetRecipient>& queue, std::string_view name, std::string_view address,
                    const char* type);

// What every cabinet message has.
struct CabinetHeader {
  int32_t date = 0, time = 0;
  std::string subject, senderName, senderAddress;
  std::string text;  // as read: cabinetText() runs when it is written
};

struct CabinetMail : CabinetHeader {
  std::vector<CabinetRecipient> recipients;
};

// What the two cabinet formats do differently with a mail.
struct CabinetMailRules {
  bool blankSenderIsOwner = false;    // a blank sender address makes a sent mail from the owner
  bool leadingInternet = false;       // a leading "INTERNET:" of the sender's address goes first
  const char* copyType = nullptr;     // the type of every TempCC row; nullptr: the recipient's
};

// The mail for the chosen mail database. Received (the sender is none of
// the owner's addresses): one record with the owner as receiver, of type
// "NN" when there is no recipient, else of the first recipient's type, and
// with several recipients a TempCC row for each. Sent (the sender becomes
// the owner): one record per recipient, each with its own drawn number;
// none without recipients. A mail that writes nothing is counted as
// skipped, by the target rules or here.
void writeCabinetMail(const CabinetMail& mail, const CabinetMailRules& rules, Targets& targets,
                      uint32_t& counter);

struct CabinetForumMessage : CabinetHeader {
  uint32_t number = 0, reply = 0;
  uint8_t section = 0;
  std::string sectionName, forum;
  std::string receiverName, receiverAddress;
};

// The forum message for its forum (named without a leading "CIS:" in any
// case), under the target rules with its own number; a number that is 0
// or not below kForumNumberLimit is counted as skipped.
void writeCabinetForum(const CabinetForumMessage& message, Targets& targets);

// A heading: a subject that begins with "Copy of:" keeps the up to 41
// characters after its ninth.
std::string cabinetHeading(std::string_view subject);

// A text as it is stored: without trailing blanks, its line codes
// expanded (the mode: 1 forum, 2 mail), so that a mail text that begins
// with an internet header is converted as an internet message.
std::string cabinetText(std::string text, uint8_t mode);

}  // namespace vm::import

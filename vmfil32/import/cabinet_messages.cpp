/*
 * Turns a mail or forum message that a cabinet reader has taken apart into records, using NewHR as
 * the one shared work record. Each writer clears it, names the target and asks admitMessage()
 * before filling the rest. For a mail, senderSide() then decides whether it was sent or received,
 * and with that whether one record is appended or one per recipient. Fields common to all those
 * records must be set before the first appendMessage().
 */
#include "vmfil32/import/cabinet_messages.h"

#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "vmfil32/formats/forum_address.h"
#include "vmfil32/formats/forum_text.h"
#include "vmfil32/formats/mimebody.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/reader.h"
#include "vmfil32/store/import_files.h"

namespace vm::import {

namespace {

// The characters of a name compared with its address.
constexpr std::size_t kNameCompared = 40;

// The prefix must be given in capitals, since only `s` is raised.
bool startsNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && rt::toUpper(s.substr(0, prefix.size())) == prefix;
}

struct Party {
  std::string name, address;
};

// A name in double quotes loses them; a name that only repeats the address
// is blank; the address loses its gateway prefix and a user id takes its
// stored form.
Party cleanParty(std::string_view name, std::string_view address, bool leadingInternet) {
  // This comes before the comparison below, so a name that repeats the address without its prefix
  // is still recognised.
  if (leadingInternet && startsNoCase(address, "INTERNET:")) address.remove_prefix(9);
  Party p{std::string(rt::clipped(name)), std::string(rt::clipped(address))};
  if (p.name.size() >= 2 && p.name.front() == '"' && p.name.back() == '"') p.name = p.name.substr(1, p.name.size() - 2);
  // queueRecipient() cuts a recipient's name to 40 characters, so a longer address is compared by
  // its first 40 only. The comparison also needs the address as it was read, before
  // StripInetPrefix() changes it.
  if (p.name == rt::clipped(std::string_view(p.address).substr(0, std::min(p.address.size(), kNameCompared))))
    p.name.clear();
  p.address = StripInetPrefix(p.address, p.address.size());
  return p;
}

// The sender's side of the mail and its mail type (1 received, 2 sent).
uint8_t senderSide(const CabinetMail& mail, const CabinetMailRules& rules) {
  if (rules.blankSenderIsOwner && rt::clipped(mail.senderAddress).empty()) {
    ownerAsSender();
    return 2;
  }
  const Party sender = cleanParty(mail.senderName, mail.senderAddress, rules.leadingInternet);
  std::string address = sender.address, unused;
  uint8_t type = 1;
  // `type` goes in as received and is read back: 2 means the sender is the owner, whose own name
  // then replaces the one in the mail.
  OwnAddr(OwnAddrClassify, 0, address, type, unused);
  NHR.S_CISADRESS = address;
  NHR.S_NAME = type == 2 ? std::string(OwnerName.clip()) : sender.name;
  return type;
}

void receiverIs(const CabinetRecipient& r) {
  const Party p = cleanParty(r.name, r.address, false);
  NHR.R_NAME = p.name;
  NHR.R_CISADRESS = p.address;
}

void writeReceived(const CabinetMail& mail, const CabinetMailRules& rules, uint32_t& counter) {
  numberMail(counter);
  ownerAsReceiver();
  NHR.RECIPTYPE = mail.recipients.empty() ? "NN" : mail.recipients.front().type;
  // A single recipient leaves only its type in the record; from two on, each gets a row, the first
  // included. The rows take NHR.REFNUMBER along, so the number is drawn before this loop.
  if (mail.recipients.size() > 1) {
    for (const CabinetRecipient& r : mail.recipients) {
      const Party p = cleanParty(r.name, r.address, false);
      appendRecipient(NHR.REFNUMBER, p.name, p.address, rules.copyType ? rules.copyType : r.type);
    }
  }
  appendMessage();
}

void writeSent(const CabinetMail& mail, uint32_t& counter) {
  // The same record is appended again and again; only its number and the receiver's fields change
  // between turns.
  for (const CabinetRecipient& r : mail.recipients) {
    numberMail(counter);
    receiverIs(r);
    NHR.RECIPTYPE = r.type;
    appendMessage();
  }
}

}  // namespace

void queueRecipient(std::vector<CabinetRecipient>& queue, std::string_view name, std::string_view address,
                    const char* type) {
  queue.push_back({std::string(name.substr(0, std::min(name.size(), kRecipientName))),
                   std::string(address.substr(0, std::min(address.size(), kRecipientAddress))), type});
}

std::string cabinetHeading(std::string_view subject) {
  // A subject of just "Copy of:" has 8 characters, and substr(9) would throw without the min;
  // "Copy of: Lunch" gives "Lunch".
  if (subject.starts_with("Copy of:")) return std::string(subject.substr(std::min<std::size_t>(subject.size(), 9), 41));
  return std::string(subject);
}

std::string cabinetText(std::string text, uint8_t mode) {
  text.resize(rt::clipped(text).size());
  ExpandCabinetCodes(mode, kMsgTextMax, text);
  return text;
}

void writeCabinetMail(const CabinetMail& mail, const CabinetMailRules& rules, Targets& targets,
                      uint32_t& counter) {
  NewHR.clear();
  const std::string target = mailTarget();
  NHR.FOR_DESCRIPTION = target;
  if (!admitMessage(targets, KindMail, target)) return;
  NHR.DATE = mail.date;
  NHR.TIME = mail.time;
  NHR.HEADING = cabinetHeading(mail.subject);
  const uint8_t type = senderSide(mail, rules);
  NHR.MAILTYPE = type;
  // writeSent() would append nothing here, so the mail is counted as skipped before its text is
  // converted.
  if (type == 2 && mail.recipients.empty()) {
    skipMessage();
    return;
  }
  NHR_MSGTEXT = cabinetText(mail.text, TextMail);
  if (type == 2) {
    writeSent(mail, counter);
  } else {
    writeReceived(mail, rules, counter);
  }
}

void writeCabinetForum(const CabinetForumMessage& m, Targets& targets) {
  NewHR.clear();
  std::string_view forum = m.forum;
  if (startsNoCase(forum, "CIS:")) forum.remove_prefix(4);
  NHR.FOR_DESCRIPTION = forum;
  if (!validForumNumber(m.number)) {
    skipMessage();
    return;
  }
  if (!admitMessage(targets, KindForum, NHR.FOR_DESCRIPTION.clip(), m.number)) return;
  NHR.MSGNUMBER = m.number;
  NHR.REFNUMBER = m.reply;
  NHR.DATE = m.date;
  NHR.TIME = m.time;
  NHR.SECTIONNUMBER = m.section;
  NHR.SEC_DESCRIPTION = m.sectionName;
  NHR.HEADING = m.subject;
  NHR.S_NAME = m.senderName;
  NHR.S_CISADRESS = m.senderAddress;
  NHR.R_NAME = m.receiverName;
  NHR.R_CISADRESS = m.receiverAddress;
  NHR_MSGTEXT = cabinetText(m.text, TextForum);
  appendMessage();
}

}  // namespace vm::import

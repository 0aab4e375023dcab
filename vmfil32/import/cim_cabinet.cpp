#include "vmfil32/import/cim_cabinet.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "runtime/text/datetime.h"
#include "vmfil32/formats/message_dates.h"
#include "vmfil32/import/cabinet_bytes.h"
#include "vmfil32/import/cabinet_messages.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/typereaders.h"
#include "vmfil32/store/source_files.h"

// The layout of a cabinet file (numbers little-endian, a string a length
// byte and that many characters; "n skipped" are bytes not used):
//
//   0  "VIS000" 0x1A;  7  header length L (2);  9  kind (1)
//
// Mail (kind 1), from offset 10: 16 skipped; four strings; 2 skipped; the
// time (second, minute, hour) and the date (day, month, year - 1970); 6
// skipped; subject, sender name, sender address; "TO" recipients with a
// 1-byte count; 2 skipped; "TO" with a 2-byte count; 2 skipped; a flag (4:
// the file is passed over); "CC" and "BC" with 1-byte counts; a string, 17
// skipped, a string; attachments (a 1-byte count, each 1 skipped, a 4-byte
// number, two strings, a byte, 4 skipped, a string); 1 skipped; "CC" and
// "BC" with 2-byte counts; the text, to the end of the file. A recipient is
// a name, an address and 4 skipped bytes.
//
// Forum message (kind 2), from offset 10: L - 1 skipped; a header block of
// a 2-byte length M and M bytes: a forum date, 6 skipped, subject, sender
// name and address, 1 skipped, receiver name and address, 4 skipped, the
// rest skipped; 2 skipped; the message number and the number replied to (4
// each); 9 skipped; the section number (1), section name, forum name; 1
// skipped, two 4-byte numbers, a count n and n skipped; the text, to the end.
//
// Thread (kind 3), from offset 10: L - 1 skipped, 2 skipped; the section
// number, the forum name, 4 skipped, the section name; a count n and n
// skipped; 2 skipped; the subject of every message; 4 skipped; then to the
// end of the file the messages: 2 skipped, the number and the number
// replied to, 9 skipped, a forum date, 6 skipped, sender name and address,
// receiver name and address, 1 skipped, a 2-byte text length T, T bytes of
// text.
//
// A forum date is 4 skipped bytes, the day, the month and the year - 1970.

namespace vm::import {

namespace {

constexpr std::string_view kSignature{"VIS000\x1A", 7};
constexpr std::size_t kKeep = 50;         // characters kept of a string
constexpr std::size_t kTextKeep = 63998;  // characters kept of a text
constexpr uint8_t kWithdrawn = 4;         // the mail flag of a file that is passed over

enum FileKind : uint8_t {
  FileMail = 1,
  FileForumMessage = 2,
  FileThread = 3,
};

enum class Fault : uint8_t { None, Withdrawn, Header, HeaderBlock, Message };

// Tells the user what is damaged and counts the message it held as skipped.
void damaged(Fault fault, uint32_t message = 0) {
  std::string what;
  switch (fault) {
    case Fault::HeaderBlock: what = "its header block is shorter than its fields"; break;
    case Fault::Message: what = "message " + std::to_string(message) + " of the thread runs past its end"; break;
    default: what = "its header runs past its end"; break;
  }
  skipMessage();
  warnDamagedCabinet(what, 1);
}

int32_t forumDate(CabinetBytes& in) {
  in.skip(4);
  const int day = in.u8(), month = in.u8(), year = in.u8();
  return rt::dayNumber(1970 + year, month, day);
}

void readRecipients(CabinetBytes& in, uint32_t count, const char* type, std::vector<CabinetRecipient>& out) {
  for (uint32_t i = 0; i < count && !in.isShort(); ++i) {
    const std::string name = in.str(kKeep), address = in.str(kKeep);
    in.skip(4);
    if (!in.isShort()) queueRecipient(out, name, address, type);
  }
}

Fault readMail(CabinetBytes& in, CabinetMail& m) {
  in.skip(16);
  for (int i = 0; i < 4; ++i) in.str(0);
  in.skip(2);
  const int second = in.u8(), minute = in.u8(), hour = in.u8();
  const int day = in.u8(), month = in.u8(), year = in.u8();
  in.skip(6);
  m.subject = in.str(kKeep);
  m.senderName = in.str(kKeep);
  m.senderAddress = in.str(kKeep);
  readRecipients(in, in.u8(), "TO", m.recipients);
  in.skip(2);
  readRecipients(in, in.u16(), "TO", m.recipients);
  in.skip(2);
  if (in.u8() == kWithdrawn) return Fault::Withdrawn;
  readRecipients(in, in.u8(), "CC", m.recipients);
  readRecipients(in, in.u8(), "BC", m.recipients);
  in.str(0);
  in.skip(17);
  in.str(0);
  const uint8_t attachments = in.u8();
  for (uint8_t i = 0; i < attachments && !in.isShort(); ++i) {
    in.skip(1);
    in.u32();
    in.str(0);
    in.str(0);
    in.u8();
    in.skip(4);
    in.str(0);
  }
  in.skip(1);
  readRecipients(in, in.u16(), "CC", m.recipients);
  readRecipients(in, in.u16(), "BC", m.recipients);
  if (in.isShort()) return Fault::Header;
  m.time = std::max(rt::clockTime(hour, minute, second), 0);
  m.date = twoDigitYearDate(day, month, 1970 + year);
  m.text = in.bytes(in.left(), kTextKeep);
  return Fault::None;
}

Fault readForumMessage(CabinetBytes& in, uint16_t headerLength, CabinetForumMessage& f) {
  if (headerLength == 0) return Fault::Header;
  in.skip(headerLength - 1u);
  const uint16_t blockLength = in.u16();
  if (in.isShort() || blockLength > in.left()) return Fault::Header;
  const uint32_t fileEnd = in.bound(in.at() + blockLength);
  f.date = forumDate(in);
  in.skip(6);
  f.subject = in.str(kKeep);
  f.senderName = in.str(kKeep);
  f.senderAddress = in.str(kKeep);
  in.skip(1);
  f.receiverName = in.str(kKeep);
  f.receiverAddress = in.str(kKeep);
  in.skip(4);
  if (in.isShort()) return Fault::HeaderBlock;
  in.skip(in.left());
  in.bound(fileEnd);
  in.skip(2);
  f.number = in.u32();
  f.reply = in.u32();
  in.skip(9);
  f.section = in.u8();
  f.sectionName = in.str(kKeep);
  f.forum = in.str(kKeep);
  in.skip(1);
  in.u32();
  in.u32();
  in.skip(in.u8());
  if (in.isShort()) return Fault::Header;
  f.text = in.bytes(in.left(), kTextKeep);
  return Fault::None;
}

Fault readThreadHeader(CabinetBytes& in, uint16_t headerLength, CabinetForumMessage& shared) {
  if (headerLength == 0) return Fault::Header;
  in.skip(headerLength - 1u);
  in.skip(2);
  shared.section = in.u8();
  shared.forum = in.str(kKeep);
  in.skip(4);
  shared.sectionName = in.str(kKeep);
  in.skip(in.u8());
  in.skip(2);
  shared.subject = in.str(kKeep);
  in.skip(4);
  return in.isShort() ? Fault::Header : Fault::None;
}

bool readThreadMessage(CabinetBytes& in, CabinetForumMessage& m) {
  in.skip(2);
  m.number = in.u32();
  m.reply = in.u32();
  in.skip(9);
  m.date = forumDate(in);
  in.skip(6);
  m.senderName = in.str(kKeep);
  m.senderAddress = in.str(kKeep);
  m.receiverName = in.str(kKeep);
  m.receiverAddress = in.str(kKeep);
  in.skip(1);
  const uint16_t length = in.u16();
  m.text = in.bytes(length, kTextKeep);
  return !in.isShort();
}

uint8_t mailFile(CabinetBytes& in, Targets& targets, uint32_t& counter) {
  if (!kindSelected(KindMail)) {
    skipMessage();
    return 0;
  }
  CabinetMail mail;
  const Fault fault = readMail(in, mail);
  if (fault == Fault::Withdrawn) skipMessage();
  if (fault != Fault::None && fault != Fault::Withdrawn) damaged(fault);
  if (fault != Fault::None) return 0;
  writeCabinetMail(mail, CabinetMailRules{}, targets, counter);
  return 1;
}

uint8_t forumMessageFile(CabinetBytes& in, uint16_t headerLength, Targets& targets) {
  if (!kindSelected(KindForum)) return 0;
  CabinetForumMessage message;
  if (const Fault fault = readForumMessage(in, headerLength, message); fault != Fault::None) {
    damaged(fault);
    return 0;
  }
  writeCabinetForum(message, targets);
  return 1;
}

uint8_t threadFile(CabinetBytes& in, uint16_t headerLength, Targets& targets) {
  if (!kindSelected(KindForum)) return 0;
  CabinetForumMessage shared;
  if (readThreadHeader(in, headerLength, shared) != Fault::None) {
    damaged(Fault::Header);
    return 0;
  }
  for (uint32_t n = 1; in.left() > 0; ++n) {
    CabinetForumMessage message = shared;
    if (!readThreadMessage(in, message)) {
      damaged(Fault::Message, n);
      return 0;
    }
    writeCabinetForum(message, targets);
  }
  return 1;
}

}  // namespace

uint8_t ReadCimCabinet(Targets& targets, uint32_t& counter) {
  CabinetBytes in;
  in.startRawFile();
  if (in.peek(kSignature.size()) != kSignature) return 0;
  in.skip(static_cast<uint32_t>(kSignature.size()));
  const uint16_t headerLength = in.u16();
  const uint8_t kind = in.u8();
  if (in.isShort()) {
    damaged(Fault::Header);
    return 0;
  }
  switch (kind) {
    case FileMail: return mailFile(in, targets, counter);
    case FileForumMessage: return forumMessageFile(in, headerLength, targets);
    case FileThread: return threadFile(in, headerLength, targets);
    default: return 0;
  }
}

std::unique_ptr<SourceReader> makeCimCabinetReader(std::string_view) {
  StreamReaderCalls calls;
  calls.file = &RawFile;
  calls.wholeFile = true;
  calls.read = [](uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t, double& progress) {
    ReadCimCabinet(targets, counter);  // a file passed over early is done as well
    progress = ImportFileSize;
    mode = ModeContinue;
    return uint8_t{ReaderDone};
  };
  return makeStreamReader(std::move(calls));
}

}  // namespace vm::import

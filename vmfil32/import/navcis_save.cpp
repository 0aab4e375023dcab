/*
 * Turns the header lines of one saved message into the NHR record, with a parser for forum
 * messages and one for mail. navCisFormat gives the capture reader the two line starts to look for
 * and the parser for the kind. Both parsers clear NewHR first, let admitMessage decide about the
 * target, and set textLine only for a message they accept. Header positions count from 1, while
 * find and substr count from 0.
 */
#include "vmfil32/import/navcis_save.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "runtime/text/upper.h"
#include "vmfil32/formats/forum_address.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/import/capture_text.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/typereaders.h"
#include "vmfil32/store/import_files.h"

namespace vm::import {

using vm::fmt::at;
using vm::fmt::from;
using vm::fmt::leadingNumber;
using vm::fmt::sub;
using vm::fmt::trim;

namespace {

constexpr std::string_view kSubject = "Subject:  ";
constexpr std::string_view kFrom = "   From:  ";
constexpr std::string_view kTo = "     To:  ";
constexpr std::string_view kDate = "   Date:  ";
constexpr std::string_view kForum = "  Forum: ";
constexpr std::string_view kSection = "Sec: ";
constexpr std::string_view kMsgNumber = "Msg Number: ";
// Where the values of the header lines begin.
constexpr std::size_t kValue = 11;
// The last position of the digits of the number replied to.
constexpr std::size_t kReplyDigitsEnd = 18;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

uint32_t numberOf(std::string_view s) {
  return static_cast<uint32_t>(std::min<long>(leadingNumber(s), UINT32_MAX));
}

// The subject line: "#" and the number replied to, the subject, and the
// message's own number after "Msg Number: ".
void subjectLine(std::string_view line, uint32_t& number, uint32_t& reply) {
  std::size_t start = kValue;
  reply = 0;
  // With "#1234-Title" at position 11 the digits fill 12 to 15 and p stops at 16, so reply is 1234
  // and the subject starts at 17. At most seven digits are taken. Without "#" and a digit the
  // subject starts at 11 and reply stays 0.
  if (at(line, kValue) == '#' && isDigit(at(line, kValue + 1))) {
    std::size_t p = kValue + 1;
    while (p <= kReplyDigitsEnd && isDigit(at(line, p))) ++p;
    reply = numberOf(sub(line, kValue + 1, p - 1));
    start = p + 1;  // past the character after the digits
    if (at(line, start) == '#') ++start;
  }
  const std::string_view rest = from(line, start);
  std::string_view heading = rest;
  number = 0;
  if (rest.size() > kMsgNumber.size()) {
    if (std::size_t mark = rest.find(kMsgNumber); mark != std::string_view::npos) {
      // The two characters before the mark are dropped too; a mark nearer to the start than that
      // leaves an empty heading.
      heading = rest.substr(0, mark >= 2 ? mark - 2 : 0);
      number = numberOf(rest.substr(mark + kMsgNumber.size()));
    }
  }
  NHR.HEADING = trim(heading);
}

// A "From:" or "To:" value of a forum message.
AddressParts forumPartner(std::string_view line) {
  AddressParts parts;
  FindCISAdress(CisForum, receiverValue(from(line, kValue)), 60, parts.address, 60, parts.name);
  return parts;
}

// The forum line: the forum's name up to "Sec: ", then the section's
// number, a "-" and its name (which may hold further "-"). The name of the
// forum is blank when the line is none.
std::string forumLine(std::string_view line) {
  if (!line.starts_with(kForum) || line.size() < 15) return {};
  const std::size_t sec = line.find(kSection, kValue - 1);
  // As a position counted from 1, sec is the character just before "Sec: ". In "  Forum: ABC  Sec:
  // 3-Files" it is 14, and positions 10 to 14 trim to "ABC".
  std::string_view name = trim(sub(line, kForum.size() + 1, sec == std::string_view::npos ? line.size() : sec));
  if (rt::toUpper(name.substr(0, std::min<std::size_t>(4, name.size()))) == "CIS:") name = trim(name.substr(4));
  if (sec != std::string_view::npos) {
    const std::string_view section = line.substr(sec + kSection.size());
    const std::size_t dash = section.find('-');
    // Capped because the field holds one byte: 300 would otherwise wrap to 44.
    NHR.SECTIONNUMBER = static_cast<uint8_t>(std::min<uint32_t>(numberOf(section.substr(0, dash)), 255));
    if (dash != std::string_view::npos) NHR.SEC_DESCRIPTION = trim(section.substr(dash + 1));
  }
  return std::string(name);
}

CaptureFormat navCisFormat(uint8_t kind) {
  CaptureFormat f;
  f.start = kSubject;
  f.follower = kFrom;
  if (kind == KindMail) {
    f.parse = parseNavCisMail;
  } else {
    // Forum messages keep the number from their subject line, so the counter is not passed on.
    f.parse = [](const CaptureLines& lines, Targets& targets, uint32_t&, int& textLine) {
      return parseNavCisForum(lines, targets, textLine);
    };
  }
  return f;
}

}  // namespace

bool parseNavCisForum(const CaptureLines& lines, Targets& targets, int& textLine) {
  NewHR.clear();
  const std::string_view l2 = lines.line(2), l3 = lines.line(3);
  uint32_t number = 0, reply = 0;
  subjectLine(lines.line(1), number, reply);
  // A header cut short (the file ends inside it) is no message.
  if (lines.count < 5 || !validForumNumber(number) || !l2.starts_with(kFrom) || !l3.starts_with(kTo)) {
    skipMessage();
    return false;
  }
  NHR.MSGNUMBER = number;
  NHR.REFNUMBER = keptReply(reply, number);
  const AddressParts s = forumPartner(l2), r = forumPartner(l3);
  NHR.S_CISADRESS = s.address;
  NHR.S_NAME = s.name;
  NHR.R_CISADRESS = r.address;
  NHR.R_NAME = r.name;
  // forumLine also writes the section into NHR, so it must run after the clear.
  const std::string forum = forumLine(lines.line(4));
  NHR.FOR_DESCRIPTION = forum;
  // admitMessage counts its own refusals; calling skipMessage here as well would count the message
  // twice.
  if (!admitMessage(targets, KindForum, forum, number)) return false;
  if (const std::string_view l5 = lines.line(5); l5.starts_with(kDate)) NHR.DATE = captureFixedDate(l5, kValue);
  NHR.TIME = 0;
  textLine = 7;
  return true;
}

bool parseNavCisMail(const CaptureLines& lines, Targets& targets, uint32_t& counter, int& textLine) {
  NewHR.clear();
  const std::string target = mailTarget();
  NHR.FOR_DESCRIPTION = target;
  if (!admitMessage(targets, KindMail, target)) return false;
  const std::string_view l2 = lines.line(2), l3 = lines.line(3), l4 = lines.line(4);
  if (lines.count < 4 || !l2.starts_with(kFrom) || !l3.starts_with(kTo)) {
    skipMessage();
    return false;
  }
  NHR.HEADING = trim(from(lines.line(1), kValue));
  classifyCapturePartners(from(l2, kValue), from(l3, kValue));
  if (l4.starts_with(kDate)) {
    NHR.DATE = captureFixedDate(l4, kValue);
    // The hours stand at 21 and 22, so only a colon at 23 shows a time; without one NHR.TIME stays
    // as cleared.
    if (at(l4, 23) == ':') NHR.TIME = captureFixedTime(l4, 21, false);
  }
  NHR.RECIPTYPE = "TO";
  // Numbered last, so that a skipped mail uses up no number.
  numberMail(counter);
  textLine = 6;
  return true;
}

uint8_t ReadNavCisSave(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind, double& progress) {
  return readCaptureFile(navCisFormat, mode, targets, counter, kind, progress);
}

// The type name is not needed, as the kind comes with each call.
std::unique_ptr<SourceReader> makeNavCisSaveReader(std::string_view) { return makeCaptureFileReader(ReadNavCisSave); }

}  // namespace vm::import

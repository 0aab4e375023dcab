/*
 * Reads the header of a captured message from fixed lines and columns and fills NewHR with it.
 * captureHeaderLines() first joins queue entries into source lines; parseCaptureForum() or
 * parseCaptureMail() then picks the layout by capture type. On success `textLine` names the source
 * line where the text begins, which entryOfSourceLine() can turn into a queue entry. Both parsers
 * write into NewHR as they go, so after a false return it may be half filled and must not be
 * stored. Positions are 1-based wherever at(), sub() and from() are used, while find() and
 * indexing count from 0.
 */
#include "vmfil32/import/capture_headers.h"

#include <algorithm>

#include "runtime/text/datetime.h"
#include "runtime/text/upper.h"
#include "vmfil32/formats/forum_address.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/reader.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/import_files.h"

namespace vm::import {

using vm::fmt::at;
using vm::fmt::from;
using vm::fmt::sub;
using vm::fmt::trim;
using vm::fmt::trimLeft;
using vm::fmt::trimRight;

namespace {

constexpr uint32_t kReplyWindow = 30000;
constexpr std::size_t kHeadingMax = 51;
constexpr unsigned char kBar = 179;  // the box-drawing bar some captures put before an address

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The test for empty is needed because all_of() is true for no characters, and a missing field
// would pass as a number.
bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), isDigit);
}

uint32_t digitsOf(std::string_view s) {
  uint32_t n = 0;
  for (char c : s) {
    // With n at most 100000000, one more digit still fits 32 bits. A longer run keeps its leading
    // digits: 1234567890 gives 123456789.
    if (!isDigit(c) || n > 100000000u) break;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  return n;
}

// Blanks are trimmed on both sides of the code, so "Hello @b  " gives "Hello".
std::string_view withoutAtB(std::string_view s) {
  s = trimRight(s);
  if (s.ends_with("@b")) s.remove_suffix(2);
  return trimRight(s);
}

// Where the whole word (any case) stands in s, 1-based; 0 when it does not.
std::size_t wholeWord(std::string_view s, std::string_view word) {
  // The word must be given in capitals. Only letters next to it rule a match out, so "INTERNET:"
  // counts and "INTERNETS" does not.
  const std::string up = rt::toUpper(s);
  for (std::size_t p = up.find(word); p != std::string::npos; p = up.find(word, p + 1)) {
    const bool before = p == 0 || !isLetter(up[p - 1]);
    const bool after = p + word.size() >= up.size() || !isLetter(up[p + word.size()]);
    if (before && after) return p + 1;
  }
  return 0;
}

// TAPCIS 5.x and GoldenCompass lines may end in the line code "@b" and
// carry a date of one- or two-digit days and hours.
bool tapcis5Layout(CaptureType type) { return type == CaptureType::Tapcis5 || type == CaptureType::GoldenCompass; }

// The partner of a "Fm:" or "To:" line from position 5.
AddressParts forumPartner(CaptureType type, std::string_view line) {
  std::string_view v = from(line, 5);
  if (tapcis5Layout(type)) v = withoutAtB(v);
  AddressParts parts;
  FindCISAdress(CisForum, receiverValue(v), 60, parts.address, 60, parts.name);
  return parts;
}

void partnerAsSender(std::string_view value, PartnerSplit split = PartnerSplit::Full) {
  AddressParts p = splitCapturePartner(value, split);
  NHR.S_NAME = p.name;
  NHR.S_CISADRESS = vm::fmt::lowerText(p.address);
}
void partnerAsReceiver(std::string_view value, PartnerSplit split = PartnerSplit::Full) {
  AddressParts p = splitCapturePartner(value, split);
  NHR.R_NAME = p.name;
  NHR.R_CISADRESS = vm::fmt::lowerText(p.address);
}

bool ozMail(CaptureType type, const CaptureLines& lines, int& textLine) {
  const std::string_view l1 = lines.line(1), l2 = lines.line(2), l3 = lines.line(3);
  if (!l1.starts_with("Date:") || !l3.starts_with("Subj:")) return false;
  const bool sent = l2.starts_with("MgTo:");
  if (!sent && !l2.starts_with("From:")) return false;
  NHR.DATE = captureFixedDate(l1, 8);
  // Seconds where the line has them (the export writes them), so that a
  // time comes back as it was written.
  NHR.TIME = captureFixedTime(l1, 18, at(l1, 23) == ':');
  NHR.HEADING = trim(from(l3, 8));
  if (sent) {
    NHR.MAILTYPE = 2;
    ownerAsSender();
    partnerAsReceiver(from(l2, 8));
  } else {
    NHR.MAILTYPE = 1;
    partnerAsSender(from(l2, 8));
    ownerAsReceiver();
  }
  // The number counts source lines from 1, with the header's first line included.
  textLine = !sent && type == CaptureType::OzWin2 ? 6 : 5;
  return true;
}

bool tapcis6Mail(const CaptureLines& lines, int& textLine) {
  const std::string_view l2 = lines.line(2), l3 = lines.line(3), l4 = lines.line(4), l5 = lines.line(5);
  if (!l3.starts_with("Sb:") || !l4.starts_with("Fm:") || !l5.starts_with("To:")) return false;
  NHR.DATE = captureFixedDate(l2, 5);
  // The minutes end at position 20, so the character at 21 tells whether seconds are read from 22
  // and 23.
  NHR.TIME = captureFixedTime(l2, 16, at(l2, 21) != ' ');
  NHR.HEADING = trim(from(l3, 5));
  // The labels of this layout do not tell a sent mail from a received one, so both partners are
  // compared with the owner's addresses.
  classifyCapturePartners(from(l4, 5), from(l5, 5));
  textLine = 7;
  return true;
}

bool tapcis5Mail(CaptureType type, const CaptureLines& lines, int& textLine) {
  const PartnerSplit split = type == CaptureType::GoldenCompass ? PartnerSplit::Plain : PartnerSplit::Full;
  const bool sent = lines.line(1).find("/Outbox") != std::string_view::npos;
  const std::string_view l3 = lines.line(3), partner = lines.line(sent ? 5 : 4);
  if (!l3.starts_with("Sb:") || !partner.starts_with(sent ? "To:" : "Fm:")) return false;
  const MessageDate d = captureFlexibleDate(lines.line(2));
  NHR.DATE = d.date;
  NHR.TIME = d.time;
  NHR.HEADING = withoutAtB(trim(from(l3, 5)));
  if (sent) {
    NHR.MAILTYPE = 2;
    ownerAsSender();
    partnerAsReceiver(withoutAtB(from(partner, 5)), split);
  } else {
    NHR.MAILTYPE = 1;
    partnerAsSender(withoutAtB(from(partner, 5)), split);
    ownerAsReceiver();
  }
  textLine = sent ? 7 : 6;
  return true;
}

}  // namespace

CaptureType captureType(std::string_view typeName) {
  typeName = trimRight(typeName);
  if (typeName == "TAPCIS 5.x") return CaptureType::Tapcis5;
  if (typeName == "TAPCIS 6.x") return CaptureType::Tapcis6;
  if (typeName == "AUTOSIG") return CaptureType::Autosig;
  if (typeName == "OzWin I") return CaptureType::OzWin1;
  if (typeName == "OzWin II") return CaptureType::OzWin2;
  if (typeName == "OzCIS") return CaptureType::OzCis;
  return CaptureType::None;
}

bool isOz(CaptureType type) {
  return type == CaptureType::OzWin1 || type == CaptureType::OzWin2 || type == CaptureType::OzCis;
}

bool isOemText(CaptureType type) {
  return type == CaptureType::OzCis || type == CaptureType::Tapcis5 || type == CaptureType::Tapcis6 ||
         type == CaptureType::Autosig;
}

CaptureLines captureHeaderLines(const LineQueue& queue, std::size_t first,
                                const std::function<bool(std::size_t)>& startsAt) {
  CaptureLines lines;
  for (std::size_t i = first; i <= queue.size(); ++i) {
    // Entries that continue a source line are appended to it. The entry `first` must begin one,
    // because the count is raised only here and the index below is count - 1.
    if (beginsSourceLine(queue, i)) {
      // The test i > first keeps the message's own beginning from ending it at once.
      if (lines.count == CaptureLines::kLines || (i > first && startsAt(i))) break;
      ++lines.count;
    }
    std::string& line = lines.lines[static_cast<std::size_t>(lines.count - 1)];
    const std::string_view piece = tqText(queue[i - 1]);
    // The inner min keeps the subtraction from wrapping; once a line holds kCaptureLineKeep
    // characters, further pieces add nothing.
    line.append(piece.substr(0, std::min(piece.size(), kCaptureLineKeep - std::min(line.size(), kCaptureLineKeep))));
  }
  return lines;
}

std::size_t entryOfSourceLine(const LineQueue& queue, std::size_t first, int k) {
  std::size_t i = first;
  for (int line = 1; i <= queue.size(); ++i) {
    if (i > first && beginsSourceLine(queue, i)) ++line;
    if (line == k) return i;
  }
  // One past the last entry says that the message has no line k, so a loop from there to
  // queue.size() finds no text.
  return queue.size() + 1;
}

// A reply must lie below the message's own number, by at most 30000: for message 40000, reply
// 10000 is kept and 9999 becomes 0. Adding to the reply, not subtracting from the number, avoids
// wrapping for small numbers.
uint32_t keptReply(uint32_t reply, uint32_t number) {
  return reply != 0 && reply < number && reply + kReplyWindow >= number ? reply : 0;
}

// Hours stand at `pos`, minutes 3 and seconds 6 positions later; the separators are not looked at.
// Only the hour may be padded with a blank, and a field that is no number makes the whole time 0.
int32_t captureFixedTime(std::string_view line, std::size_t pos, bool seconds) {
  const std::string_view h = sub(line, pos, pos + 1), m = sub(line, pos + 3, pos + 4);
  const std::string_view s = seconds ? sub(line, pos + 6, pos + 7) : std::string_view("00");
  if (!allDigits(trim(h)) || !allDigits(m) || !allDigits(s)) return 0;
  return rt::clockTime(static_cast<int>(digitsOf(trim(h))), static_cast<int>(digitsOf(m)),
                       static_cast<int>(digitsOf(s)));
}

// Expects the form DD-MMM-YY from `pos` on, with any separators. The day may be padded with a
// blank; a day or year that is no number gives 0.
int32_t captureFixedDate(std::string_view line, std::size_t pos) {
  const std::string_view day = sub(line, pos, pos + 1), year = sub(line, pos + 7, pos + 8);
  if (!allDigits(trim(day)) || !allDigits(year)) return 0;
  return MonthNr(static_cast<int32_t>(digitsOf(trim(day))), static_cast<int32_t>(digitsOf(year)),
                 rt::toUpper(sub(line, pos + 3, pos + 5)));
}

// Brings day and hour to two digits and leaves the reading to the fixed-width functions. Once the
// date is read, an early return gives up only the time.
MessageDate captureFlexibleDate(std::string_view line) {
  MessageDate d;
  std::size_t p = at(line, 5) == ' ' ? 6 : 5;
  if (at(line, p) == ' ') return d;
  std::string date;
  // A dash in second place means a one-digit day: 8 characters get a leading 0 and p moves on by
  // 8. Otherwise the date takes 9.
  if (at(line, p + 1) == '-') {
    date = "0" + std::string(sub(line, p, p + 7));
    p += 8;
  } else {
    date = sub(line, p, p + 8);
    p += 9;
  }
  d.date = captureFixedDate(date, 1);
  // At most four blanks are passed over; with a fifth, the digit tests below fail and the time
  // stays unset.
  for (int blanks = 0; blanks < 4 && at(line, p) == ' '; ++blanks) ++p;
  std::string time;
  if (isDigit(at(line, p)) && at(line, p + 1) == ':') {
    time = "0";
    time += sub(line, p, p + 3);
    p += 4;
  } else if (isDigit(at(line, p)) && isDigit(at(line, p + 1)) && at(line, p + 2) == ':') {
    time = sub(line, p, p + 4);
    p += 5;
  } else {
    return d;
  }
  bool seconds = false;
  if (at(line, p) == ':' && isDigit(at(line, p + 1)) && isDigit(at(line, p + 2))) {
    time += sub(line, p, p + 2);
    p += 3;
    seconds = true;
  }
  // The time counts only before a blank or the line's end: "9:05pm" keeps the date and loses the
  // time.
  if (p <= line.size() && line[p - 1] != ' ') return d;  // a further character right after it
  d.time = captureFixedTime(time, 1, seconds);
  return d;
}

AddressParts splitCapturePartner(std::string_view text, PartnerSplit split) {
  text = trim(text);
  AddressParts parts;
  const bool full = split == PartnerSplit::Full;
  // Splits at the word INTERNET: the address is what follows its 8 letters and an optional colon,
  // the name what stands before it. "Sales >INTERNET:x" gives the name "Sales" and the address
  // "x".
  auto byInternet = [&parts, full](std::string_view t, std::size_t pos) {
    std::string_view rest = from(t, pos + 8);
    if (rest.starts_with(":")) rest.remove_prefix(1);
    parts.address = trim(rest);
    std::string_view name = sub(t, 1, pos - 1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '>' ||
                             (full && static_cast<unsigned char>(name.back()) == kBar)))
      name.remove_suffix(1);
    // The quotes are tested after the trailing blanks and ">" are gone, as only then is the
    // closing quote the last character.
    if (full && name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    parts.name = name;
  };
  if (std::size_t pos = wholeWord(text, "INTERNET")) {
    byInternet(text, pos);
    return parts;
  }
  FindCISAdress(CisMail, text, 60, parts.address, 60, parts.name);
  if (full && trim(parts.name).empty()) {
    if (std::size_t pos = wholeWord(parts.address, "INTERNET")) {
      // The copy is needed because byInternet() overwrites parts.address before it cuts the name
      // out of the same text.
      const std::string again = parts.address;
      byInternet(again, pos);
    }
  }
  return parts;
}

void classifyCapturePartners(std::string_view fromText, std::string_view toText) {
  const AddressParts s = splitCapturePartner(fromText), r = splitCapturePartner(toText);
  std::string sender = s.address, receiver = r.address;
  uint8_t type = 1;
  OwnAddr(OwnAddrClassify, 0, sender, type, receiver);
  NHR.MAILTYPE = type;
  NHR.S_CISADRESS = sender;
  NHR.R_CISADRESS = receiver;
  // The owner's side takes OwnerName whatever the capture calls it; only the partner's name comes
  // from the text.
  NHR.S_NAME = type == 2 ? std::string(OwnerName.clip()) : s.name;
  NHR.R_NAME = type == 2 ? r.name : std::string(OwnerName.clip());
}

bool parseCaptureForum(CaptureType type, const CaptureLines& lines, Targets& targets, int& textLine) {
  NewHR.clear();
  const std::string_view l1 = lines.line(1);
  // 1. The message number, from position 4 to the first blank.
  std::size_t blank = 0;
  // In "#: 12345 S3/Files" the blank is found at 9, so the number is positions 4 to 8. Without a
  // blank up to 15, everything from 4 to 15 has to be digits.
  for (std::size_t p = 4; p <= std::min<std::size_t>(15, l1.size()); ++p)
    if (l1[p - 1] == ' ') {
      blank = p;
      break;
    }
  const std::string_view numberText = blank ? sub(l1, 4, blank - 1) : sub(l1, 4, 15);
  const uint32_t number = allDigits(numberText) ? digitsOf(numberText) : 0;
  // digitsOf() cuts long runs short, so the length is tested as well; leading zeros count towards
  // the 7.
  if (!validForumNumber(number) || numberText.size() > 7) {
    skipMessage();
    return false;
  }
  NHR.MSGNUMBER = number;

  // 2. The forum: named in parentheses at the end of line 1, or the wizard's target.
  const bool named = isOz(type);
  std::size_t open = 0;
  std::string forum;
  if (named) {
    // Searching from the right finds the last parenthesis, so a section name may contain others
    // before it.
    for (std::size_t p = l1.size(); p >= 3; --p)
      if (l1[p - 1] == '(') {
        open = p;
        break;
      }
    const std::size_t close = open ? l1.find(')', open) : std::string_view::npos;
    if (open && close != std::string_view::npos) {
      // `close` is a 0-based index, which read as a 1-based position is the character before the
      // ")".
      std::string_view name = trim(sub(l1, open + 1, close));
      if (rt::toUpper(sub(name, 1, 4)) == "CIS:") name = trim(name.substr(4));
      forum = name;
    }
    // Without a usable forum name the parenthesis is left in the section text, and the chosen
    // target serves as the forum.
    if (forum.empty()) open = 0;
  }
  if (forum.empty()) forum = ImportTargetName.clip();
  NHR.FOR_DESCRIPTION = forum;
  if (!admitMessage(targets, KindForum, forum, number)) return false;

  // 3. The section: its number before the "/" and its name after it. A
  // name of the forum in brackets after two blanks is not part of it.
  std::string_view section;
  if (blank) section = open ? sub(l1, blank + 1, open - 1) : from(l1, blank + 1);
  if (!open) {
    if (tapcis5Layout(type)) section = withoutAtB(section);
    if (type != CaptureType::GoldenCompass && section.size() >= 4 && section[0] == '(' && section[2] == ')' &&
        section[3] == ' ')
      section.remove_prefix(4);
    if (std::size_t bracket = section.find("  ["); bracket != std::string_view::npos)
      section = section.substr(0, bracket);
  }
  section = trimLeft(section).substr(0, std::min<std::size_t>(trimLeft(section).size(), 30));
  if (std::size_t slash = section.find('/'); slash != std::string_view::npos) {
    // `slash` counts from 0, so as a 1-based position it is the last digit: "S12/Files" gives 12.
    // "S/Files" has no digits and gives 0, and a number above 255 becomes 255 to fit the byte.
    NHR.SECTIONNUMBER = slash + 1 < 3 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(digitsOf(sub(section, 2, slash)), 255));
    NHR.SEC_DESCRIPTION = trim(section.substr(slash + 1));
  } else {
    NHR.SEC_DESCRIPTION = trim(section);
  }

  // 4. The reply number of an OzWin II message from its "Par:" line.
  bool par = false;
  if (type == CaptureType::OzWin2) {
    const std::string_view l6 = lines.line(6);
    const std::size_t p = sub(l6, 1, 40).find("Par:");
    if (p != std::string_view::npos) {
      // Once the label is found, step 6 leaves the subject whole and looks for no number in it,
      // even if the one here is 0.
      par = true;
      NHR.REFNUMBER = static_cast<uint32_t>(vm::fmt::leadingNumber(sub(l6, p + 5, p + 12)));
    }
  }

  // 5. The date; forum messages have no time.
  NHR.DATE = tapcis5Layout(type) ? captureFlexibleDate(lines.line(2)).date : captureFixedDate(lines.line(2), 5);
  NHR.TIME = 0;

  // 6. The subject, and the number of the message replied to in front of it.
  const std::string_view l3 = lines.line(3);
  if (!l3.starts_with("Sb:")) {
    skipMessage();
    return false;
  }
  std::string_view heading = from(l3, 5);
  if (!par) {
    NHR.REFNUMBER = 0;
    const std::size_t start = at(l3, 5) == '#' ? 6 : isDigit(at(l3, 5)) ? 5 : 0;
    const std::size_t digits = std::to_string(number).size();
    // A reply number has no more digits than the message's own, which limits the search. For
    // message 12345, "Sb: #12300-Lunch" starts at 6 and meets the dash at 11, giving reply 12300
    // and heading "Lunch". A number that keptReply() refuses stays in the heading.
    for (std::size_t p = start; start && p <= start + digits; ++p) {
      if (at(l3, p) != '-' && at(l3, p) != ' ') continue;
      const std::string_view ref = sub(l3, start, p - 1);
      const uint32_t reply = keptReply(allDigits(ref) ? digitsOf(ref) : 0, number);
      if (reply != 0) {
        NHR.REFNUMBER = reply;
        heading = from(l3, p + 1);
      }
      break;
    }
  }
  heading = trim(heading);
  // The cut comes before the "#" and the line code are removed, so both count towards the 51
  // characters.
  heading = heading.substr(0, std::min(heading.size(), kHeadingMax));
  if (heading.starts_with("#")) heading.remove_prefix(1);
  if (tapcis5Layout(type)) heading = withoutAtB(heading);
  NHR.HEADING = trim(heading);

  // 7. Sender and receiver.
  const std::string_view l4 = lines.line(4), l5 = lines.line(5);
  if (!l4.starts_with("Fm:") || !l5.starts_with("To:")) {
    skipMessage();
    return false;
  }
  const AddressParts s = forumPartner(type, l4), r = forumPartner(type, l5);
  NHR.S_CISADRESS = s.address;
  NHR.S_NAME = s.name;
  NHR.R_CISADRESS = r.address;
  NHR.R_NAME = r.name;
  textLine = 7;
  return true;
}

bool parseCaptureMail(CaptureType type, const CaptureLines& lines, Targets& targets, uint32_t& counter,
                      int& textLine) {
  NewHR.clear();
  const std::string target = mailTarget();
  NHR.FOR_DESCRIPTION = target;
  // A refusal here returns without skipMessage(), unlike a header that does not fit its layout.
  if (!admitMessage(targets, KindMail, target)) return false;
  NHR.RECIPTYPE = "TO";
  bool ok = false;
  if (isOz(type)) {
    ok = ozMail(type, lines, textLine);
  } else if (tapcis5Layout(type)) {
    ok = tapcis5Mail(type, lines, textLine);
  } else {
    ok = lines.line(1).starts_with("#:") && tapcis6Mail(lines, textLine);
  }
  if (!ok) {
    skipMessage();
    return false;
  }
  // The number is drawn last, so a header that is refused uses none up.
  numberMail(counter);
  return true;
}

}  // namespace vm::import

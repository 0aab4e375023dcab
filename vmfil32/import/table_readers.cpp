/*
 * Turns the records of offline readers' message tables into NHR records. makeTableReader finds the
 * type name in kTableTypes and wraps that entry in a TableSource, through which the engine steps
 * over the table and has each live record converted. Each converter clears NHR, settles kind and
 * target, asks admitMessage and appends the finished record at the end. NHR and the table buffers
 * are globals that the helpers read and change in place, so the order of the calls matters.
 */
#include "vmfil32/import/table_readers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/text/datetime.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "vmfil32/formats/codepages.h"
#include "vmfil32/formats/forum_address.h"
#include "vmfil32/formats/forum_text.h"
#include "vmfil32/formats/html_text.h"
#include "vmfil32/formats/message_dates.h"
#include "vmfil32/formats/mimebody.h"
#include "vmfil32/formats/news_header.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/typereaders.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/purge_mark.h"
#include "vmfil32/store/source_files.h"

namespace vm::import {

using vm::fmt::sub;
using vm::fmt::trim;

namespace {

constexpr std::string_view kInternetPrefix = "INTERNET:";
// What is kept of an address after its prefix.
constexpr std::size_t kPrefixedAddressKeep = 51;

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number written in a character column: digits between blanks, else 0.
uint32_t wholeNumber(std::string_view text) {
  text = trim(text);
  // Nine digits, at most 999999999, fit 32 bits; longer text gives 0. " 42 " gives 42, while "-1"
  // gives 0 because of its sign.
  if (!allDigits(text) || text.size() > 9) return 0;
  return static_cast<uint32_t>(vm::fmt::leadingNumber(text));
}

// A numeric column as a message number; 0 for anything but a whole number in range.
uint32_t numberOf(double value) {
  // The range is tested before the cast because converting a NaN or an out-of-range double to an
  // integer is undefined in C++.
  if (!std::isfinite(value) || value < 1 || value >= kForumNumberLimit) return 0;
  return static_cast<uint32_t>(value);
}

// Clamps instead of wrapping: 300 becomes 255, 2.9 becomes 2, and a negative or non-finite value
// becomes 0.
uint8_t byteOf(double value) {
  if (!std::isfinite(value) || value < 0) return 0;
  return static_cast<uint8_t>(std::min(value, 255.0));
}

// The forum's own number of a message; a bad one is counted as skipped.
bool takeForumNumber(uint32_t number) {
  if (!validForumNumber(number)) {
    skipMessage();
    return false;
  }
  NHR.MSGNUMBER = number;
  return true;
}

// "dd-Mon-yy": the day at 1-2, the month name at 4-6, the year at 8-9.
int32_t navCisDate(std::string_view text) {
  const std::string_view day = trim(sub(text, 1, 2)), year = sub(text, 8, 9);
  // "05-Mar-96" hands MonthNr day 5, year 96 and "Mar". Trimming the day lets " 5-Mar-96" through
  // as well; a day or year with anything but digits gives 0 before MonthNr is asked.
  if (!allDigits(day) || !allDigits(year)) return 0;
  return MonthNr(static_cast<int32_t>(vm::fmt::leadingNumber(day)),
                 static_cast<int32_t>(vm::fmt::leadingNumber(year)), sub(text, 4, 6));
}

std::string oemText(std::string text) {
  OemToAnsi(text.size(), text, text.size());
  return text;
}

// An address that is no forum-service user id loses an "INTERNET:" prefix;
// a user id is brought to its stored form.
template <std::size_t N>
void stripInternetPrefix(rt::Str<N>& field, bool exactCase) {
  std::string address = field.clip();
  if (FixCisName(address.size(), address) == 0) {
    const std::string head(sub(address, 1, kInternetPrefix.size()));
    // With exactCase off, "Internet:abc" becomes "abc"; with it on, only the capitals match and
    // the same text stays whole.
    if ((exactCase ? head : rt::toUpper(head)) == kInternetPrefix)
      address = address.substr(kInternetPrefix.size(), kPrefixedAddressKeep);
  }
  field = address;
}

void stripInternetPrefixes(bool exactCase) {
  stripInternetPrefix(NHR.S_CISADRESS, exactCase);
  stripInternetPrefix(NHR.R_CISADRESS, exactCase);
}

// Mail: numbered from the counter, sent or received by the owner's
// addresses, the owner's name on the owner's side.
void takeMail(uint32_t& counter) {
  // Call this after the address and name fields are set: OwnAddr works on the stored addresses,
  // and the owner's name then replaces the one read from the table. Type 2 puts it on the sender's
  // side, any other value, the preset 1 included, on the recipient's.
  numberMail(counter);
  NHR.RECIPTYPE = "TO";
  uint8_t type = 1;
  OwnAddr(OwnAddrClassify, 0, NHR.S_CISADRESS, type, NHR.R_CISADRESS);
  NHR.MAILTYPE = type;
  if (type == 2) {
    NHR.S_NAME = OwnerName.clip();
  } else {
    NHR.R_NAME = OwnerName.clip();
  }
}

// The text of a forum or mail record, trimmed and (for mail) an internet
// message reduced to its body, then appended.
uint8_t appendWithText(MessageKind kind, std::string text) {
  // The cut comes first, to the same limit that StripChar is given. appendMessage takes no
  // arguments, so the rest of NHR must be filled before this function is called.
  if (text.size() > kMsgTextMax) text.resize(kMsgTextMax);
  StripChar(kind, kMsgTextMax, text);
  NHR_MSGTEXT = std::move(text);
  return appendMessage();
}

// ---- the reader the engine drives -------------------------------------

struct TableType {
  std::string_view name;
  // A function rather than a reference, because CISCOMM has two tables and ImportTargetKind picks
  // one at each call.
  vm::SourceTable& (*table)();
  uint8_t (*convert)(Targets& targets, uint32_t& counter);
};

const TableType kTableTypes[] = {
    {"NavCIS 1.6x", []() -> vm::SourceTable& { return NavCisFile; },
     [](Targets& t, uint32_t& c) { return ReadNavCisRecord(RequestNavCis16, t, c); }},
    {"NavCIS 1.7x-", []() -> vm::SourceTable& { return NavCisFile; },
     [](Targets& t, uint32_t& c) { return ReadNavCisRecord(RequestNavCis17, t, c); }},
    {"CISCOMM",
     []() -> vm::SourceTable& { return ImportTargetKind == KindMail ? CiscommMail : CiscommForum; },
     ReadCiscommRecord},
    {"OUI", []() -> vm::SourceTable& { return OuiFile; }, ReadOuiRecord},
};

// Adapts one kTableTypes entry to the engine's reader interface. It holds only a reference, which
// stays valid because the entries live as long as the program.
class TableSource : public SourceReader {
 public:
  explicit TableSource(const TableType& type) : type_(type) {}
  SourceShape shape() const override { return SourceShape::Table; }
  SourceFile& file() override { return type_.table(); }
  // Table records go through convertRecord, so this call reads nothing and reports at once that it
  // is done.
  uint8_t read(uint8_t& mode, Targets&, uint32_t&, uint8_t, double&) override {
    mode = ModeContinue;
    return ReaderDone;
  }
  int64_t records() override { return type_.table().records(); }
  int nextRecord() override { return type_.table().next(); }
  void convertRecord(Targets& targets, uint32_t& counter) override {
    if (type_.table().deleted()) {
      skipMessage();
      return;
    }
    type_.convert(targets, counter);
  }

 private:
  const TableType& type_;
};

}  // namespace

int32_t tableTime(std::string_view text) {
  std::string t(vm::fmt::trimLeft(ClipEnd(TextMail, text)));
  if (vm::fmt::at(t, 2) == ':') t.insert(0, 1, '0');
  const bool seconds = t.size() == 8;
  // The length is tested first, which keeps t[2] and t[5] inside the string. "9:05" has become
  // "09:05" by now and passes; "09:05:3" has seven characters and gives 0.
  if ((t.size() != 5 && !seconds) || t[2] != ':' || (seconds && t[5] != ':')) return 0;
  const std::string_view h = sub(t, 1, 2), m = sub(t, 4, 5), s = seconds ? sub(t, 7, 8) : "00";
  if (!allDigits(h) || !allDigits(m) || !allDigits(s)) return 0;
  const int hour = static_cast<int>(vm::fmt::leadingNumber(h)), minute = static_cast<int>(vm::fmt::leadingNumber(m));
  const int second = static_cast<int>(vm::fmt::leadingNumber(s));
  if (hour > 23 || minute > 59 || second > 59) return 0;
  return rt::clockTime(hour, minute, second);
}

void queueOuiHeader(std::string_view extra, LineQueue& queue) {
  bool crLf = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < extra.size(); ++i) {
    // The switch comes before the test, so the first CR LF already ends its line. The text A LF B
    // CR LF C queues "A" and "B"; from the CR on, a lone LF stays inside its line.
    if (extra[i] == '\r') crLf = true;
    if (crLf ? extra[i] == '\r' && i + 1 < extra.size() && extra[i + 1] == '\n' : extra[i] == '\n') {
      addSourceLine(queue, extra.substr(start, i - start));
      if (crLf) ++i;
      start = i + 1;
    }
  }
}

uint8_t ReadNavCisRecord(int32_t variant, Targets& targets, uint32_t& counter) {
  NewHR.clear();
  const MessageKind kind = HRE.INTERNAL != 0 ? KindForum : KindMail;
  const std::string target = kind == KindForum ? rt::toUpper(HRE.FORUM_NAME.clip()) : mailTarget();
  NHR.FOR_DESCRIPTION = target;
  const uint32_t number = kind == KindForum ? numberOf(HRE.MSG_NUMBER) : 0;
  // Admission comes before the fields are filled, so an unwanted record ends here without a text
  // conversion or a number taken from the counter.
  if (!admitMessage(targets, kind, target, number)) return 0;
  if (kind == KindForum) {
    if (!takeForumNumber(number)) return 0;
    NHR.REFNUMBER = numberOf(HRE.MSG_PARENT);
  } else {
    NHR.TIME = tableTime(HRE.MSG_TIME.view());
  }
  NHR.SECTIONNUMBER = byteOf(HRE.SEC_NUMBER);
  NHR.SEC_DESCRIPTION = ClipEnd(TextMail, HRE.SEC_NAME.view());
  NHR.HEADING = ClipEnd(TextMail, HRE.SUBJECT.view());
  NHR.S_CISADRESS = ClipEnd(TextMail, HRE.SEND_ID.view());
  NHR.S_NAME = ClipEnd(TextMail, HRE.SEND_NAME.view());
  NHR.R_CISADRESS = ClipEnd(TextMail, HRE.RECV_ID.view());
  NHR.R_NAME = ClipEnd(TextMail, HRE.RECV_NAME.view());
  // The delete mark wins when a record carries both.
  NHR.DUMMY = HRE.IS_DELETE == "T" ? PurgeMarkDelete : HRE.KEEP == "T" ? PurgeMarkKeep : PurgeMarkNormal;
  NHR.DATE = navCisDate(HRE.MSG_DATE.view());
  // Prefixes go before takeMail, so that OwnAddr classifies the bare addresses.
  stripInternetPrefixes(false);
  if (kind == KindMail) takeMail(counter);

  std::string text = HRE_MSG_TEXT.substr(0, std::min(HRE_MSG_TEXT.size(), kMsgTextMax));
  // Three cases: 1.6x text is split at NUL for both kinds, 1.7x- mail at LF, and 1.7x- forum text
  // is left as it is.
  if (variant == RequestNavCis16) {
    SepToCrLf(kMsgTextMax, text, '\0');
  } else if (kind == KindMail) {
    SepToCrLf(kMsgTextMax, text, '\n');
  }
  return appendWithText(kind, std::move(text));
}

uint8_t ReadCiscommRecord(Targets& targets, uint32_t& counter) {
  NewHR.clear();
  // The import's target decides the kind here, not the record, and it has to agree with the table
  // picked in kTableTypes: forum fields come from CCO, mail fields from CMA.
  const MessageKind kind = ImportTargetKind == KindMail ? KindMail : KindForum;
  const std::string target = ImportTargetName.clip();
  NHR.FOR_DESCRIPTION = target;
  const uint32_t number = kind == KindForum ? wholeNumber(CCO.MSG_NUMBER.view()) : 0;
  if (!admitMessage(targets, kind, target, number)) return 0;
  if (kind == KindForum) {
    if (!takeForumNumber(number)) return 0;
    NHR.REFNUMBER = wholeNumber(CCO.MSG_PARENT.view());
    NHR.SECTIONNUMBER = static_cast<uint8_t>(std::min<uint32_t>(wholeNumber(CCO.MSG_SECTNO.view()), 255));
    // Names, subject and text pass through oemText; the addresses do not.
    NHR.SEC_DESCRIPTION = oemText(CCO.MSG_SECT.clip());
    NHR.HEADING = oemText(CCO.MSG_SUBJEC.clip());
    NHR.S_NAME = oemText(CCO.MSG_SENDER.clip());
    NHR.S_CISADRESS = CCO.MSG_SENDID.clip();
    NHR.R_NAME = oemText(CCO.MSG_RECVR.clip());
    NHR.R_CISADRESS = CCO.MSG_RECVID.clip();
    NHR.DATE = CCO.MSG_DATE;
    stripInternetPrefixes(true);
    return appendWithText(kind, oemText(CCO_MSG_TEXT));
  }
  NHR.TIME = tableTime(CMA.MSG_TIME.view());
  NHR.HEADING = oemText(CMA.MSG_SUBJEC.clip());
  NHR.S_NAME = oemText(CMA.MSG_SENDER.clip());
  NHR.S_CISADRESS = ClipEnd(TextMail, CMA_MSG_SENDID);
  NHR.R_NAME = oemText(CMA.MSG_RECVR.clip());
  NHR.R_CISADRESS = ClipEnd(TextMail, CMA_MSG_RECVID);
  NHR.DATE = CMA.MSG_DATE;
  stripInternetPrefixes(false);
  takeMail(counter);
  return appendWithText(kind, oemText(CMA_MSG_TEXT));
}

uint8_t ReadOuiRecord(Targets& targets, uint32_t& counter) {
  NewHR.clear();
  LineQueue queue;
  queueOuiHeader(OUI_MSG_EXTRA, queue);
  if (queue.empty()) {
    skipMessage();
    return 0;
  }
  uint8_t bodyKind = BodyPlain;
  int32_t lines = 0;
  std::size_t bodyStart = 0;
  // Kind and header fields come out of the parse, so this converter can ask admitMessage only
  // afterwards. Mail then gets its target name from mailTarget; news is admitted under the name
  // the parse left in NHR.
  const uint8_t kind = ParseNewsHeader(bodyKind, importHeaderContext(targets), queue, nullptr, lines, counter,
                                       bodyStart, 1);
  if (kind != KindMail && kind != KindNews) {
    skipMessage();
    return 0;
  }
  if (kind == KindMail) NHR.FOR_DESCRIPTION = mailTarget();
  if (!admitMessage(targets, static_cast<MessageKind>(kind), NHR.FOR_DESCRIPTION.clip())) return 0;
  if (kind == KindMail) {
    numberMail(counter);
    NHR.RECIPTYPE = "TO";
  }
  NHR.SECTIONNUMBER = 1;
  NHR.SEC_DESCRIPTION = NHR.FOR_DESCRIPTION.clipped().substr(0, 30);

  std::string text = OUI_MSG_BODY.substr(0, std::min(OUI_MSG_BODY.size(), kMsgTextMax));
  if (bodyKind == BodyHtml) HtmlToText(text.size(), text);
  NHR_MSGTEXT = std::move(text);
  return appendMessage();
}

std::unique_ptr<SourceReader> makeTableReader(std::string_view typeName) {
  // Trailing blanks do not count, but the match is otherwise exact, case included; an unknown name
  // gives nullptr.
  typeName = rt::clipped(typeName);
  for (const TableType& t : kTableTypes)
    if (t.name == typeName) return std::make_unique<TableSource>(t);
  return nullptr;
}

}  // namespace vm::import

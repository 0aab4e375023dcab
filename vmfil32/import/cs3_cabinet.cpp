#include "vmfil32/import/cs3_cabinet.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/datetime.h"
#include "vmfil32/import/cabinet_bytes.h"
#include "vmfil32/import/cabinet_messages.h"
#include "vmfil32/import/typereaders.h"
#include "vmfil32/store/source_files.h"

// The layout (numbers little-endian, a string a length byte and that many
// characters; "n skipped" are bytes not used):
//
// File: "FCAB", 8 skipped, then the objects, each from its marker on.
//
// Object: 0 "~CS~FCR~"; 8 10 skipped; 18 a flag (0 for a message object);
// 19 94 skipped; 113 the type (2 forum message, 9 mail); 114 4 skipped;
// 118 the time (2: bits 0-4 seconds / 2, 5-10 minutes, 11-15 hours); 120
// the date (2: bits 0-4 day, 5-8 month, 9-15 years since 1970); 122 4
// skipped; 126 subject, sender name, sender address, section name, forum
// name and two strings more. Then
// - forum message: 2 skipped, a string, the section number (1), 4 skipped,
//   receiver name and address, 4 skipped, the message number and the
//   number replied to (4 each), 10 skipped, the text length T (4, its low
//   16 bits count) and T bytes of text;
// - mail: 2 skipped, a string, a count n, 1 skipped, n entries (a byte, a
//   4-byte number, a string and the string kept as the text of a mail
//   without its own, a byte), a string, 12 skipped, two strings, 3
//   skipped, a recipient count m, 1 skipped, m recipients (name, address, 3
//   skipped), the text length T and T bytes of text.

namespace vm::import {

namespace {

constexpr std::string_view kSignature = "FCAB";
constexpr uint32_t kFileHeader = 12;  // the signature and 8 bytes not used
constexpr std::string_view kMarker = "~CS~FCR~";
constexpr uint32_t kScanPerCall = 50000;
constexpr uint32_t kScanTail = 10;  // the pass ends when fewer bytes than this are left
constexpr uint32_t kShortestSpan = 120;  // a span is kept when its last byte lies further from its first
constexpr int kSpansPerCall = 9;
constexpr std::size_t kKeep = 75;  // characters kept of a string
constexpr std::size_t kTextKeep = 64000;

enum ObjectType : uint8_t {
  ObjectForum = 2,
  ObjectMail = 9,
};

const CabinetMailRules kMailRules{true, true, "CC"};

int32_t packedTime(uint16_t t) { return std::max(rt::clockTime(t >> 11, (t >> 5) & 63, (t & 31) * 2), 0); }
int32_t packedDate(uint16_t d) { return rt::dayNumber(1970 + (d >> 9), (d >> 5) & 15, d & 31); }

// An object: its marker's first byte and the byte after its last.
struct Span {
  uint32_t start, end;
};

// The fields of a message object both types share.
struct Common : CabinetHeader {
  std::string sectionName, forum;
};

class Cabinet {
 public:
  uint8_t check() {
    release();
    bytes_.startRawFile();
    if (bytes_.peek(kSignature.size()) != kSignature) return ReaderDone;
    bytes_.skip(std::min(kFileHeader, bytes_.left()));
    return ReaderMore;
  }

  uint8_t firstPass() {
    const uint32_t size = bytes_.size();
    const uint32_t stop = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t{bytes_.at()} + std::clamp<uint32_t>(size / 10, 1, kScanPerCall), size));
    for (;;) {
      if (size - bytes_.at() < kScanTail) {
        closeSpan(size);
        bytes_.startRawFile();
        return ReaderDone;
      }
      if (bytes_.at() >= stop) return ReaderMore;
      if (bytes_.find(kMarker, std::min(stop, size - kScanTail + 1))) {
        closeSpan(bytes_.at());
        open_ = true;
        openStart_ = bytes_.at();
        bytes_.skip(static_cast<uint32_t>(kMarker.size()));
      }
    }
  }

  uint8_t convert(Targets& targets, uint32_t& counter) {
    for (int k = 0; k < kSpansPerCall && next_ < spans_.size(); ++k) convertSpan(spans_[next_++], targets, counter);
    if (next_ < spans_.size()) return ReaderMore;
    if (damaged_ > 0)
      warnDamagedCabinet(damaged_ == 1 ? std::string("a message object is shorter than its fields")
                                       : std::to_string(damaged_) + " message objects are shorter than their fields",
                         damaged_);
    release();
    return ReaderDone;
  }

  uint32_t consumed() const { return bytes_.at(); }

  void release() {
    std::vector<Span>().swap(spans_);
    open_ = false;
    openStart_ = 0;
    next_ = 0;
    damaged_ = 0;
  }

 private:
  void closeSpan(uint32_t end) {
    if (open_ && end - 1 - openStart_ > kShortestSpan) spans_.push_back({openStart_, end});
    open_ = false;
  }

  void convertSpan(const Span& span, Targets& targets, uint32_t& counter) {
    // Every read stays within its own object, so the next one lies ahead.
    if (span.start < bytes_.at()) return;
    bytes_.bound(bytes_.size());
    bytes_.skip(span.start - bytes_.at());
    bytes_.bound(span.end);
    bytes_.clearShort();
    bytes_.skip(18);
    if (bytes_.u8() != 0) return;
    bytes_.skip(94);
    const uint8_t type = bytes_.u8();
    if (bytes_.isShort() || (type != ObjectForum && type != ObjectMail)) return;
    if (!kindSelected(type == ObjectForum ? KindForum : KindMail)) {
      skipMessage();
      return;
    }
    const Common common = readCommon();
    if (type == ObjectForum) {
      CabinetForumMessage message;
      if (readForum(common, message)) writeCabinetForum(message, targets);
    } else {
      CabinetMail mail;
      if (readMail(common, mail)) writeCabinetMail(mail, kMailRules, targets, counter);
    }
  }

  Common readCommon() {
    Common c;
    bytes_.skip(4);
    c.time = packedTime(bytes_.u16());
    c.date = packedDate(bytes_.u16());
    bytes_.skip(4);
    c.subject = bytes_.str(kKeep);
    c.senderName = bytes_.str(kKeep);
    c.senderAddress = bytes_.str(kKeep);
    c.sectionName = bytes_.str(kKeep);
    c.forum = bytes_.str(kKeep);
    bytes_.str(0);
    bytes_.str(0);
    return c;
  }

  // The text of T bytes at the cursor, or `otherwise` when T is missing or
  // runs past the object. In the last object, which ends with the file, a
  // text that runs past the file's end has been cut off: false (counted).
  bool text(std::string& out, const std::string& otherwise) {
    out = otherwise;
    if (bytes_.left() < 4) return true;
    const uint32_t length = bytes_.u32() & 0xFFFF;
    if (length <= bytes_.left()) {
      out = bytes_.bytes(length, kTextKeep);
    } else if (bytes_.end() == bytes_.size()) {
      bytes_.skip(length);
      return complete();
    }
    return true;
  }

  // False (counted) when the object is too short for its fields.
  bool complete() {
    if (!bytes_.isShort()) return true;
    ++damaged_;
    skipMessage();
    return false;
  }

  bool readForum(const Common& c, CabinetForumMessage& m) {
    bytes_.skip(2);
    bytes_.str(0);
    m.section = bytes_.u8();
    bytes_.skip(4);
    m.receiverName = bytes_.str(kKeep);
    m.receiverAddress = bytes_.str(kKeep);
    bytes_.skip(4);
    m.number = bytes_.u32();
    m.reply = bytes_.u32();
    bytes_.skip(10);
    if (!complete()) return false;
    static_cast<CabinetHeader&>(m) = c;
    m.sectionName = c.sectionName;
    m.forum = c.forum;
    return text(m.text, "");
  }

  bool readMail(const Common& c, CabinetMail& m) {
    bytes_.skip(2);
    bytes_.str(0);
    const uint8_t entries = bytes_.u8();
    bytes_.skip(1);
    std::string kept;
    for (uint8_t i = 0; i < entries && !bytes_.isShort(); ++i) {
      bytes_.u8();
      bytes_.u32();
      bytes_.str(0);
      kept = bytes_.str(kKeep);
      bytes_.u8();
    }
    bytes_.str(0);
    bytes_.skip(12);
    bytes_.str(0);
    bytes_.str(0);
    bytes_.skip(3);
    const uint8_t recipients = bytes_.u8();
    bytes_.skip(1);
    for (uint8_t i = 0; i < recipients && !bytes_.isShort(); ++i) {
      const std::string name = bytes_.str(kKeep), address = bytes_.str(kKeep);
      bytes_.skip(3);
      if (!bytes_.isShort()) queueRecipient(m.recipients, name, address, "TO");
    }
    if (!complete()) return false;
    static_cast<CabinetHeader&>(m) = c;
    return text(m.text, kept);
  }

  CabinetBytes bytes_;
  std::vector<Span> spans_;
  bool open_ = false;
  uint32_t openStart_ = 0;
  std::size_t next_ = 0;
  uint32_t damaged_ = 0;  // message objects of this file too short for their fields
};

Cabinet& cabinet() {
  static Cabinet c;
  return c;
}

}  // namespace

uint8_t ReadCs3Cabinet(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
  Cabinet& c = cabinet();
  uint8_t done = ReaderDone;
  if (mode == ModeFirstCall) {
    done = c.check();
  } else if (mode == ModeFirstPass) {
    done = c.firstPass();
  } else {
    done = c.convert(targets, counter);
    mode = ModeContinue;
  }
  progress = c.consumed();
  return done;
}

std::unique_ptr<SourceReader> makeCs3CabinetReader(std::string_view) {
  StreamReaderCalls calls;
  calls.file = &RawFile;
  calls.firstPass = true;
  calls.read = [](uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t, double& progress) {
    return ReadCs3Cabinet(mode, targets, counter, progress);
  };
  calls.release = [] { cabinet().release(); };
  return makeStreamReader(std::move(calls));
}

}  // namespace vm::import

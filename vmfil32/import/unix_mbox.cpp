#include "vmfil32/import/unix_mbox.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "vmfil32/formats/header_lines.h"
#include "vmfil32/formats/linequeue.h"
#include "vmfil32/formats/mail_header.h"
#include "vmfil32/formats/mimebody.h"
#include "vmfil32/formats/transfer_decode.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/source_files.h"

namespace vm::import {

namespace {

// No message start is looked for in the last 9 bytes of a file, and no
// header keyword in the last 8; the bytes themselves are always read.
constexpr std::size_t kStartMargin = 9;
constexpr std::size_t kKeywordMargin = 8;
// The look-ahead in which a header keyword is recognised.
constexpr std::size_t kKeywordWindow = 50;
// The first word of a header line ends within this many characters.
constexpr std::size_t kHeaderWordLimit = 49;
// Bounds that keep memory to one message whatever the file holds: the
// entries kept of one message (its text is cut at 64000 characters
// anyway) and the bytes of a header block still taken as one.
constexpr std::size_t kMaxEntries = 20000;
constexpr std::size_t kMaxBlockBytes = 1 << 20;

// Characters read in one go when nothing in them needs a closer look.
constexpr std::size_t kRunLength = 256;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Every header keyword has its colon within this many characters, but the
// separator "From ".
constexpr std::size_t kColonReach = 26;

// "From " in any case.
bool isFromBlank(std::string_view p) {
  return p.size() > 5 && (p[0] | 0x20) == 'f' && (p[1] | 0x20) == 'r' && (p[2] | 0x20) == 'o' &&
         (p[3] | 0x20) == 'm' && p[4] == ' ';
}

// The first letters of the header keywords, in either case.
bool mayStartKeyword(char c) {
  switch (c | 0x20) {
    case 'c': case 'd': case 'f': case 'i': case 'm': case 'n':
    case 'p': case 'r': case 's': case 't': case 'u': case 'x':
      return true;
    default:
      return false;
  }
}

// Bytes already read (a header block that turned out to be text), read again.
class TextCursor {
 public:
  explicit TextCursor(std::string_view text) : text_(text) {}
  bool have() const { return at_ < text_.size(); }
  char cur() const { return text_[at_]; }
  std::string_view peek(std::size_t n) const { return text_.substr(at_, n); }
  void advance(std::size_t n = 1) { at_ = std::min(text_.size(), at_ + n); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The line being built, cut into 400-character entries of a queue.
class LineBuilder {
 public:
  explicit LineBuilder(LineQueue& queue) : queue_(&queue) {}
  void put(char c) {
    if (line_.size() == kTqLineWidth) push(1);
    line_ += c;
    open_ = true;
  }
  void append(std::string_view text) {
    while (!text.empty()) {
      if (line_.size() == kTqLineWidth) push(1);
      const std::size_t n = std::min(text.size(), kTqLineWidth - line_.size());
      line_.append(text.data(), n);
      text.remove_prefix(n);
      open_ = true;
    }
  }
  void endLine() {
    push(0);
    open_ = false;
  }
  // A line with characters or a soft break in it ends here.
  void endOpenLine() {
    if (open_ || !line_.empty()) endLine();
  }
  void keepOpen() { open_ = true; }
  bool empty() const { return line_.empty(); }
  void reset() {
    line_.clear();
    open_ = false;
  }

 private:
  void push(uint8_t split) {
    if (queue_->size() < kMaxEntries) {
      TQ& e = queue_->emplace_back();
      e.LINE = line_;
      e.LEN = static_cast<uint32_t>(line_.size());
      e.SPLITLINE = split;
    }
    line_.clear();
  }

  LineQueue* queue_;
  std::string line_;
  bool open_ = false;
};

// One step of reading body text: a line end, a dropped CR, a soft break,
// an escape or a plain character.
template <class Cursor>
void decodeBodyStep(Cursor& in, LineBuilder& line) {
  const char c = in.cur();
  if (c == '\n') {
    line.endLine();
    in.advance();
    return;
  }
  const std::string_view p = in.peek(5);
  if (c == '\r' && p.size() >= 2 && p[1] == '\n') {
    in.advance();
    return;
  }
  if (c == '=' && p.size() >= 2) {
    if (p[1] == '\n' || (p[1] == '\r' && p.size() >= 3 && p[2] == '\n')) {
      line.keepOpen();
      in.advance(p[1] == '\n' ? 2 : 3);
      return;
    }
    if (p.size() >= 3) {
      const uint8_t b = DecodeQpHex(p.substr(1, 2));
      if (b != 0) {
        if (b == '=' && p.size() >= 5 && p.substr(3, 2) == "20") {
          line.put(' ');
          in.advance(5);
        } else {
          line.put(static_cast<char>(b));
          in.advance(3);
        }
        return;
      }
    }
  }
  line.put(c);
  in.advance();
}

enum class LineClass { End, Empty, Continuation, Header, Neither };

class Mailbox {
 public:
  void prepare() {
    source_.start(ImportFileSize, rawFileBlocks());
    tq_.clear();
    hq_.clear();
    raw_.clear();
    first_ = true;
    finished_ = false;
  }

  uint8_t call(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
    if (!finished_) readMessage(mode, targets, counter);
    progress = source_.consumed();
    return finished_ ? ReaderDone : ReaderMore;
  }

  void release() {
    LineQueue().swap(tq_);
    LineQueue().swap(hq_);
    std::string().swap(raw_);
  }

 private:
  void readMessage(uint8_t& mode, Targets& targets, uint32_t& counter) {
    tq_.clear();
    if (first_) {
      first_ = false;
      if (!findFirstKeyword()) {
        finished_ = true;
        return;
      }
      readHeaderBlock();
    }
    tq_.swap(hq_);
    hq_.clear();
    const bool next = readBody();
    store(mode, targets, counter);
    tq_.clear();
    if (!next) {
      finished_ = true;
      release();
    }
  }

  bool findFirstKeyword() {
    while (source_.have()) {
      if (source_.remaining() <= kStartMargin) return false;
      if (keywordHere()) return true;
      source_.advance();
    }
    return false;
  }

  // A header keyword at the position, not after a letter, in time before the end.
  bool keywordHere() const {
    if (isLetter(source_.prev()) || !mayStartKeyword(source_.cur()) || source_.remaining() <= kKeywordMargin)
      return false;
    const std::string_view p = source_.peek(kKeywordWindow);
    if (p.substr(0, kColonReach).find(':') == std::string_view::npos && !isFromBlank(p)) return false;
    return IsHeaderKeyword(p) != HeaderNone;
  }

  // The characters from the position on that are plain text: no line end,
  // no "=", and no letter that could begin a keyword after a non-letter.
  std::size_t plainRun() const {
    const std::string_view p = source_.peek(kRunLength);
    char before = source_.prev();
    std::size_t colon = p.find(':');
    std::size_t k = 0;
    for (; k < p.size(); ++k) {
      const char c = p[k];
      if (c == '\n' || c == '\r' || c == '=') break;
      if (!isLetter(before) && mayStartKeyword(c)) {
        // Every keyword has its colon within 26 characters, but "From ".
        if (k + kColonReach > p.size()) break;
        while (colon < k) colon = p.find(':', colon + 1);
        if (colon < k + kColonReach || isFromBlank(p.substr(k))) break;
      }
      before = c;
    }
    return k;
  }

  // What the line at the position is, judged from its first characters.
  LineClass classifyLine() const {
    if (!source_.have()) return LineClass::End;
    const std::string_view p = source_.peek(kHeaderWordLimit + 1);
    if (p[0] == '\n' || (p[0] == '\r' && p.size() > 1 && p[1] == '\n')) return LineClass::Empty;
    if (p[0] == ' ' || p[0] == '\t') return LineClass::Continuation;
    // The first word ends at a blank, a tab or the line's end.
    const std::size_t limit = std::min(p.size(), kHeaderWordLimit);
    for (std::size_t i = 2; i < limit; ++i) {
      const char c = p[i];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        return p[i - 1] == ':' ? LineClass::Header : LineClass::Neither;
    }
    if (p.size() < kHeaderWordLimit && p.size() > 2 && p.back() == ':') return LineClass::Header;
    return LineClass::Neither;
  }

  // Which of From, Date, To and Subject (1 to 4) begins the line at the position; 0 none.
  uint8_t lineKeyword() const {
    const uint8_t code = IsHeaderKeyword(source_.peek(kKeywordWindow));
    return code <= HeaderSubject ? code : 0;
  }

  // One line as it stands, into HQ and the block's bytes; false when cut
  // off by the block's byte bound.
  bool readRawLine(LineBuilder& line) {
    while (source_.have()) {
      if (raw_.size() >= kMaxBlockBytes) return false;
      const std::string_view p = source_.peek(kRunLength);
      const std::size_t run = std::min(p.find_first_of("\r\n"), p.size());
      if (run > 0) {
        raw_.append(p.data(), run);
        line.append(p.substr(0, run));
        source_.advance(run);
        continue;
      }
      const char c = source_.cur();
      raw_ += c;
      source_.advance();
      if (c == '\n') {
        line.endLine();
        return true;
      }
      if (c == '\r' && source_.have() && source_.cur() == '\n') continue;
      line.put(c);
    }
    line.endOpenLine();
    return true;
  }

  // The header block that begins at the keyword at the position, into HQ:
  // true when it is a message header block (it ended with an empty line
  // and at least three of From, Date, To and Subject begin its lines).
  bool readHeaderBlock() {
    hq_.clear();
    raw_.clear();
    LineBuilder line(hq_);
    bool seen[5] = {};
    seen[lineKeyword()] = true;
    if (!readRawLine(line)) return false;
    for (;;) {
      const LineClass kind = classifyLine();
      if (kind == LineClass::End || kind == LineClass::Neither || hq_.size() >= kMaxEntries) return false;
      if (kind == LineClass::Empty) {
        readRawLine(line);
        break;
      }
      if (kind == LineClass::Header) seen[lineKeyword()] = true;
      if (!readRawLine(line)) return false;
    }
    return seen[HeaderFrom] + seen[HeaderDate] + seen[HeaderTo] + seen[HeaderSubject] >= 3;
  }

  // The rest of the message into TQ: true when it ended at the header
  // block of the next message (waiting in HQ), false at the end of the file.
  bool readBody() {
    LineBuilder line(tq_);
    while (source_.have()) {
      if (std::size_t run = plainRun()) {
        line.append(source_.peek(run));
        source_.advance(run);
        continue;
      }
      if (!keywordHere()) {
        decodeBodyStep(source_, line);
        continue;
      }
      if (readHeaderBlock()) {
        if (!line.empty()) line.endLine();
        return true;
      }
      // Message text after all: read again as body, joined to the line it began in.
      TextCursor again(raw_);
      while (again.have()) decodeBodyStep(again, line);
      hq_.clear();
    }
    line.endOpenLine();
    return false;
  }

  void store(uint8_t& mode, Targets& targets, uint32_t& counter) {
    NewHR.clear();
    mode = ModeCollected;
    const HeaderContext ctx = importHeaderContext(targets);
    uint8_t bodyKind = BodyPlain;
    std::size_t bodyStart = 0;
    if (!ParseMailHeader(bodyKind, ctx, tq_, 1, bodyStart)) {
      skipMessage();
    } else {
      const std::string target = mailTarget();
      NHR.FOR_DESCRIPTION = target;
      if (admitMessage(targets, KindMail, target)) {
        mode = ModeAccepted;
        NHR.RECIPTYPE = "TO";
        numberMail(counter);
        NHR_MSGTEXT = bodyStart <= tq_.size() ? ConvertMsgBody(bodyKind, tq_, bodyStart, tq_.size()) : "";
        appendMessage();
      }
    }
    mode = ModeContinue;
  }

  SourceCursor source_;
  LineQueue tq_, hq_;
  std::string raw_;  // the bytes of the header block in HQ
  bool first_ = true;
  bool finished_ = false;
};

Mailbox& mailbox() {
  static Mailbox box;
  return box;
}

class UnixMboxSource : public SourceReader {
 public:
  SourceShape shape() const override { return SourceShape::Stream; }
  SourceFile& file() override { return RawFile; }
  uint8_t read(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t, double& progress) override {
    return ReadUnixMbox(mode, targets, counter, progress);
  }
  ~UnixMboxSource() override { mailbox().release(); }
};

}  // namespace

uint8_t ReadUnixMbox(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
  Mailbox& box = mailbox();
  if (mode == ModeFirstCall) {
    box.prepare();
    progress = 0;
    mode = ModeContinue;
    return ReaderDone;
  }
  return box.call(mode, targets, counter, progress);
}

std::unique_ptr<SourceReader> makeUnixMboxReader() { return std::make_unique<UnixMboxSource>(); }

}  // namespace vm::import

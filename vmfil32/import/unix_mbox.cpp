#include "vmfil32/import/unix_mbox.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "vmfil32/formats/header_lines.h"
#include "vmfil32/formats/linequeue.h"
#include "vmfil32/import/mail_lines.h"
#include "vmfil32/import/mbox_feed.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/typereaders.h"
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
static_assert(kMaxHeaderEntries < kMaxMessageEntries);

// Characters read in one go when nothing in them needs a closer look.
constexpr std::size_t kRunLength = 256;
// The characters of a line in which a separator's date is looked for.
constexpr std::size_t kSeparatorWindow = 200;
// How far the first call looks past empty lines for a separator line.
constexpr std::size_t kLeadLook = 4096;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// How long a call waits for the next prepared message.
constexpr int kFeedWaitMs = 5;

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

// The characters of the text up to its first line end.
std::string_view firstLine(std::string_view p) { return p.substr(0, lineEndIn(p)); }

// The line at the position, its line end passed over; its bytes also
// into `raw` when one is given.
void readLine(SourceCursor& source, LineBuilder& line, std::string* raw = nullptr) {
  while (source.have()) {
    const std::string_view p = source.peek(kRunLength);
    const std::size_t run = lineEndIn(p);
    if (raw) raw->append(p.data(), run > 0 ? run : p[0] == '\r' && p.size() > 1 && p[1] == '\n' ? 2 : 1);
    if (run == 0) {
      lineStep(source, line);
      return;
    }
    line.append(p.substr(0, run));
    source.advance(run);
  }
  line.endOpenLine();
}

// A header line past the bound a message keeps, dropped and counted.
void dropLine(SourceCursor& source, uint32_t& linesDropped) {
  LineBuilder dropped(nullptr);
  readLine(source, dropped);
  ++linesDropped;
}

// An empty or blank line at the position (a line start).
bool atBlankLine(const SourceCursor& source) {
  const std::string_view p = source.peek(kRunLength);
  const std::size_t k = std::min(p.find_first_not_of(' '), p.size());
  return k == p.size() || isLineEnd(p[k]);
}

enum class LineClass { End, Empty, Continuation, Header, Neither };

class Mailbox {
 public:
  void prepare() {
    feed_.reset();
    base_ = 0;
    source_.start(ImportFileSize, rawFileBlocks());
    tq_.clear();
    hq_.clear();
    raw_.clear();
    first_ = true;
    finished_ = false;
    separated_ = false;
  }

  uint8_t call(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
    if (feed_) {
      takeMessage(mode, targets, counter);
    } else if (!finished_) {
      readMessage(mode, targets, counter);
    }
    progress = static_cast<double>(feed_ ? feed_->position() : base_ + source_.consumed());
    return finished_ ? ReaderDone : ReaderMore;
  }

  void release() {
    feed_.reset();
    LineQueue().swap(tq_);
    LineQueue().swap(hq_);
    std::string().swap(raw_);
  }

 private:
  void readMessage(uint8_t& mode, Targets& targets, uint32_t& counter) {
    tq_.clear();
    if (first_) {
      first_ = false;
      if (!findFirstMessage()) {
        finished_ = true;
        return;
      }
      if (separated_ && startFeed()) return takeMessage(mode, targets, counter);
    }
    bool next = false;
    if (separated_) {
      next = readSeparated();
    } else {
      tq_.swap(hq_);
      hq_.clear();
      next = readBody();
    }
    store(mode, targets, counter);
    tq_.clear();
    if (!next) {
      finished_ = true;
      release();
    }
  }

  // The first call: after a byte order mark, either a separator line after
  // empty lines (the file is read by its separators) or the first header
  // keyword with its header block in HQ. False when the file holds none.
  bool findFirstMessage() {
    if (source_.peek(kByteOrderMark.size()) == kByteOrderMark) source_.advance(kByteOrderMark.size());
    const std::string_view lead = source_.peek(kLeadLook);
    const std::size_t start = std::min(lead.find_first_not_of(" \t\r\n"), lead.size());
    if (IsMboxSeparator(firstLine(lead.substr(start)))) {
      separated_ = true;
      source_.advance(start);
      return true;
    }
    if (!findFirstKeyword()) return false;
    readHeaderBlock();
    return true;
  }

  bool findFirstKeyword() {
    while (source_.have()) {
      if (source_.remaining() <= kStartMargin) return false;
      if (keywordHere()) return true;
      source_.advance();
    }
    return false;
  }

  // ---- Files with separator lines ----

  // The messages from the position on read and prepared on threads of
  // their own, when the file is large enough and threads can start.
  bool startFeed() {
    const MailboxFeedTuning tuning = mailboxFeedTuning();
    MailboxFeed::Setup setup;
    setup.path = RawFile.name();
    setup.first = source_.consumed();
    setup.size = ImportFileSize;
    setup.threads = tuning.threads;
    setup.sliceBytes = tuning.sliceBytes;
    setup.pegasusDates = importSourceHeaders().pegasusDates;
    if (setup.size < setup.first + 2 * setup.sliceBytes) return false;
    feed_ = MailboxFeed::start(setup);
    return feed_ != nullptr;
  }

  // The next prepared message stored (none while it is not ready yet).
  // Where the threads stopped, the file is read on from the end of the
  // last message stored, as if this reader had read it all.
  void takeMessage(uint8_t& mode, Targets& targets, uint32_t& counter) {
    if (const FedMail* m = feed_->next(kFeedWaitMs)) {
      ProgressLinesDropped += m->linesDropped;
      storePreparedMail(mode, targets, counter, m->mail);
      feed_->pop();
    }
    if (feed_->ended()) {
      base_ = feed_->position();
      source_ = SourceCursor();
      finished_ = true;
      release();
    } else if (feed_->stopped()) {
      base_ = feed_->position();
      feed_.reset();
      source_.start(static_cast<uint32_t>(ImportFileSize - base_), rawFileBlocks(base_));
      if (!source_.have()) {
        finished_ = true;
        release();
      }
    }
  }

  bool readSeparated() { return readSeparatedMessage(source_, tq_, ProgressLinesDropped); }

  // ---- Files without separator lines ----

  // A header keyword at the position, not after a letter, in time before the end.
  bool keywordHere() const {
    if (isLetter(source_.prev()) || !mayStartKeyword(source_.cur()) || source_.remaining() <= kKeywordMargin)
      return false;
    const std::string_view p = source_.peek(kKeywordWindow);
    if (p.substr(0, kColonReach).find(':') == std::string_view::npos && !isFromBlank(p)) return false;
    return IsHeaderKeyword(p) != HeaderNone;
  }

  // The characters from the position on that are plain text: no line end
  // and no letter that could begin a keyword after a non-letter.
  std::size_t plainRun() const {
    const std::string_view p = source_.peek(kRunLength);
    char before = source_.prev();
    std::size_t colon = p.find(':');
    std::size_t k = 0;
    for (; k < p.size(); ++k) {
      const char c = p[k];
      if (isLineEnd(c)) break;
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
    if (isLineEnd(p[0])) return LineClass::Empty;
    if (p[0] == ' ' || p[0] == '\t') return LineClass::Continuation;
    // The first word ends at a blank, a tab or the line's end.
    const std::size_t limit = std::min(p.size(), kHeaderWordLimit);
    for (std::size_t i = 2; i < limit; ++i) {
      const char c = p[i];
      if (c == ' ' || c == '\t' || isLineEnd(c)) return p[i - 1] == ':' ? LineClass::Header : LineClass::Neither;
    }
    if (p.size() < kHeaderWordLimit && p.size() > 2 && p.back() == ':') return LineClass::Header;
    return LineClass::Neither;
  }

  // Which of From, Date, To and Subject (1 to 4) begins the line at the position; 0 none.
  uint8_t lineKeyword() const {
    const uint8_t code = IsHeaderKeyword(source_.peek(kKeywordWindow));
    return code <= HeaderSubject ? code : 0;
  }

  // One line into HQ and into the block's bytes.
  void readRawLine(LineBuilder& line) { readLine(source_, line, &raw_); }

  // The header block that begins at the keyword at the position, into HQ:
  // true when it is a message header block (it ended with an empty line
  // and at least three of From, Date, To and Subject begin its lines). The
  // lines it cuts count once it is one; a block that is text after all is
  // read again as text, and counted there.
  bool readHeaderBlock() {
    hq_.clear();
    raw_.clear();
    uint32_t cut = 0;
    LineBuilder line(&hq_, &cut);
    bool seen[5] = {};
    seen[lineKeyword()] = true;
    readRawLine(line);
    for (;;) {
      const LineClass kind = classifyLine();
      if (kind == LineClass::End || kind == LineClass::Neither) return false;
      if (kind == LineClass::Empty) {
        readRawLine(line);
        break;
      }
      if (kind == LineClass::Header) seen[lineKeyword()] = true;
      if (hq_.size() < kMaxHeaderEntries) {
        readRawLine(line);
      } else {
        dropLine(source_, ProgressLinesDropped);
      }
    }
    const bool message = seen[HeaderFrom] + seen[HeaderDate] + seen[HeaderTo] + seen[HeaderSubject] >= 3;
    if (message) ProgressLinesDropped += cut;
    return message;
  }

  // The rest of the message into TQ: true when it ended at the header
  // block of the next message (waiting in HQ), false at the end of the file.
  bool readBody() {
    LineBuilder line(&tq_, &ProgressLinesDropped);
    while (source_.have()) {
      if (std::size_t run = plainRun()) {
        line.append(source_.peek(run));
        source_.advance(run);
        continue;
      }
      if (!keywordHere()) {
        lineStep(source_, line);
        continue;
      }
      if (readHeaderBlock()) {
        if (!line.empty()) line.endLine();
        return true;
      }
      // Message text after all: read again, joined to the line it began in.
      TextCursor again(raw_);
      while (again.have()) lineStep(again, line);
      hq_.clear();
    }
    line.endOpenLine();
    return false;
  }

  void store(uint8_t& mode, Targets& targets, uint32_t& counter) { storeMail(mode, targets, counter, tq_); }

  SourceCursor source_;
  uint64_t base_ = 0;  // the byte of the file at which source_ begins
  std::unique_ptr<MailboxFeed> feed_;
  LineQueue tq_, hq_;
  std::string raw_;  // the bytes of the header block in HQ
  bool first_ = true;
  bool finished_ = false;
  bool separated_ = false;  // the file is read by its separator lines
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

bool isSeparatorLine(std::string_view text) {
  return !text.empty() && text[0] == 'F' && IsMboxSeparator(firstLine(text.substr(0, kSeparatorWindow)));
}

bool readSeparatedMessage(SourceCursor& source, LineQueue& queue, uint32_t& linesDropped) {
  LineBuilder line(&queue, &linesDropped);
  readLine(source, line);
  bool header = true;
  while (source.have()) {
    if (isSeparatorLine(source.peek(kSeparatorWindow))) return true;
    if (!header) {
      readLine(source, line);
    } else if (atBlankLine(source)) {
      readLine(source, line);
      header = false;
    } else if (queue.size() < kMaxHeaderEntries) {
      readLine(source, line);
    } else {
      dropLine(source, linesDropped);
    }
  }
  return false;
}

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

std::unique_ptr<SourceReader> makeUnixMboxReader(std::string_view) { return std::make_unique<UnixMboxSource>(); }

}  // namespace vm::import

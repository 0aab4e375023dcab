#include "vmfil32/import/browser_mail.h"

#include <array>
#include <string>

#include "runtime/text/str.h"
#include "vmfil32/import/mail_lines.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/source_files.h"

namespace vm::import {

namespace {

// What differs between the types.
struct StoreKind {
  std::string_view type;
  std::string_view mark;  // what begins a message
  bool markAtLineStart;   // the mark counts only at the start of a line
  bool dropEncodedBlank;  // MailStoreRules::dropEncodedBlankAtLineEnd
};

constexpr std::string_view kRecordMark("\x7F\x00\x7F", 3);
constexpr StoreKind kKinds[] = {
    {"IE Mail", kRecordMark, false, true},
    {"Outlook Express Mail", kRecordMark, false, true},
    {"Netscape Mail", "From - ", true, false},
};

const StoreKind* kindOf(std::string_view typeName) {
  typeName = rt::clipped(typeName);
  for (const StoreKind& k : kKinds)
    if (k.type == typeName) return &k;
  return nullptr;
}

// The texts of which the first begins a message's header.
constexpr std::string_view kHeaderStarts[] = {"From:", "Date:", "To:", "Subject:"};
constexpr std::size_t kLongestHeaderStart = 8;

// No message is looked for in the last 9 bytes of a file.
constexpr std::size_t kStartMargin = 9;
// Characters read in one go when nothing in them needs a closer look.
constexpr std::size_t kRunLength = 256;

class BrowserMailbox {
 public:
  void prepare() {
    kind_ = kindOf(ImportTypeName.view());
    source_.start(ImportFileSize, rawFileBlocks());
    tq_.clear();
    finished_ = false;
    special_.fill(false);
    for (char c : {'\n', '\r', '\0'}) special_[static_cast<unsigned char>(c)] = true;
    if (kind_ && !kind_->markAtLineStart) special_[static_cast<unsigned char>(kind_->mark[0])] = true;
  }

  // Whether the first two blocks hold a message mark (or the file is empty).
  bool looksRight() const {
    if (!kind_) return false;
    if (!source_.have()) return true;
    const std::string_view window = source_.peek(2 * kSourceBlock);
    for (std::size_t at = window.find(kind_->mark); at != std::string_view::npos;
         at = window.find(kind_->mark, at + 1)) {
      if (!kind_->markAtLineStart || at == 0 || isLineEnd(window[at - 1])) return true;
    }
    return false;
  }

  uint8_t call(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
    if (!finished_) readMessage(mode, targets, counter);
    progress = source_.consumed();
    return finished_ ? ReaderDone : ReaderMore;
  }

  void release() { LineQueue().swap(tq_); }

 private:
  void readMessage(uint8_t& mode, Targets& targets, uint32_t& counter) {
    tq_.clear();
    if (!kind_ || !findHeader()) {
      finished_ = true;
      release();
      return;
    }
    collect();
    storeMail(mode, targets, counter, tq_, {kind_->dropEncodedBlank});
    tq_.clear();
    if (!source_.have()) {
      finished_ = true;
      release();
    }
  }

  bool atLineStart() const { return source_.consumed() == 0 || isLineEnd(source_.prev()); }

  bool atMark() const {
    return source_.cur() == kind_->mark[0] && (!kind_->markAtLineStart || atLineStart()) &&
           source_.peek(kind_->mark.size()) == kind_->mark;
  }

  bool atHeaderStart() const {
    const std::string_view p = source_.peek(kLongestHeaderStart);
    for (std::string_view h : kHeaderStarts)
      if (p.starts_with(h)) return true;
    return false;
  }

  // Walks to the next mark; false when none is left.
  bool toMark() {
    while (source_.have() && source_.remaining() > kStartMargin) {
      if (atMark()) return true;
      const std::string_view p = source_.peek(kRunLength);
      const std::size_t at = p.find(kind_->mark[0], 1);
      source_.advance(at == std::string_view::npos ? p.size() : at);
    }
    return false;
  }

  // The next message's header: after the next mark, the first of the
  // header starts before the mark after it. False when none is left.
  bool findHeader() {
    while (toMark()) {
      source_.advance(kind_->mark.size());
      while (source_.have() && source_.remaining() > kStartMargin && !atMark()) {
        if (atHeaderStart()) return true;
        source_.advance();
      }
    }
    return false;
  }

  // The characters from the position on that are plain text.
  std::size_t plainRun() const {
    const std::string_view p = source_.peek(kRunLength);
    std::size_t k = 0;
    while (k < p.size() && !special_[static_cast<unsigned char>(p[k])]) ++k;
    return k;
  }

  // The message's lines, from its header to the next mark or the end.
  void collect() {
    LineBuilder line(&tq_);
    while (source_.have() && !atMark()) {
      if (std::size_t run = plainRun()) {
        line.append(source_.peek(run));
        source_.advance(run);
        continue;
      }
      if (source_.cur() == '\0') {
        source_.advance();
        continue;
      }
      lineStep(source_, line);
    }
    line.endOpenLine();
  }

  SourceCursor source_;
  LineQueue tq_;
  const StoreKind* kind_ = nullptr;
  std::array<bool, 256> special_{};
  bool finished_ = false;
};

BrowserMailbox& mailbox() {
  static BrowserMailbox box;
  return box;
}

}  // namespace

bool browserMailType(std::string_view typeName) { return kindOf(typeName) != nullptr; }

uint8_t ReadBrowserMail(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
  BrowserMailbox& box = mailbox();
  if (mode == ModeFirstCall) {
    box.prepare();
    progress = 0;
    mode = ModeContinue;
    return box.looksRight() ? ReaderMore : ReaderDone;
  }
  return box.call(mode, targets, counter, progress);
}

std::unique_ptr<SourceReader> makeBrowserMailReader() {
  StreamReaderCalls calls;
  calls.file = &RawFile;
  calls.read = [](uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t, double& progress) {
    return ReadBrowserMail(mode, targets, counter, progress);
  };
  calls.release = [] { mailbox().release(); };
  calls.checksFormat = true;
  return makeStreamReader(std::move(calls));
}

}  // namespace vm::import

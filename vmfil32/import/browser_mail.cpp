#include "vmfil32/import/browser_mail.h"

#include <array>
#include <string>

#include "runtime/text/str.h"
#include "vmfil32/import/mail_lines.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/typereaders.h"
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

class BrowserMailbox : public MailFileReader {
 protected:
  bool prepare() override {
    kind_ = kindOf(ImportTypeName.view());
    special_.fill(false);
    for (char c : {'\n', '\r', '\0'}) special_[static_cast<unsigned char>(c)] = true;
    if (kind_ && !kind_->markAtLineStart) special_[static_cast<unsigned char>(kind_->mark[0])] = true;
    return kind_ && firstBlocksHold(kind_->mark, kind_->markAtLineStart);
  }

  bool findMessage() override { return kind_ && findHeader(); }
  bool collectMessage() override {
    collect();
    return source_.have();
  }
  void storeMessage(uint8_t& mode, Targets& targets, uint32_t& counter) override {
    storeMail(mode, targets, counter, tq_, {kind_->dropEncodedBlank});
  }

 private:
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
    LineBuilder line(&tq_, &ProgressLinesDropped);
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

  const StoreKind* kind_ = nullptr;
  std::array<bool, 256> special_{};
};

BrowserMailbox& mailbox() {
  static BrowserMailbox box;
  return box;
}

}  // namespace

bool browserMailType(std::string_view typeName) { return kindOf(typeName) != nullptr; }

uint8_t ReadBrowserMail(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
  return mailbox().read(mode, targets, counter, progress);
}

std::unique_ptr<SourceReader> makeBrowserMailReader(std::string_view) { return makeMailFileReader(mailbox()); }

}  // namespace vm::import

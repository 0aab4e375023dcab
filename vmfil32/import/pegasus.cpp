#include "vmfil32/import/pegasus.h"

#include <string>
#include <string_view>

#include "vmfil32/formats/header_lines.h"
#include "vmfil32/import/mail_lines.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/typereaders.h"
#include "vmfil32/store/source_files.h"

namespace vm::import {

namespace {

constexpr char kCtrlZ = '\x1A';
// What a line of the folder's own data ends with.
constexpr std::string_view kLineStarters("\n\0", 2);
// The look-ahead in which a header keyword is recognised.
constexpr std::size_t kKeywordWindow = 50;
// No message is looked for in the last 2 bytes of a folder.
constexpr std::size_t kStartMargin = 2;
// Characters read in one go when nothing in them needs a closer look.
constexpr std::size_t kRunLength = 256;

bool startsHeader(std::string_view line) { return IsHeaderKeyword(line.substr(0, kKeywordWindow)) != HeaderNone; }

// Where the first line of the text that starts with a header keyword begins.
std::size_t headerLineIn(std::string_view text, bool atLineStart) {
  if (atLineStart && startsHeader(text)) return 0;
  for (std::size_t at = text.find_first_of(kLineStarters); at != std::string_view::npos;
       at = text.find_first_of(kLineStarters, at + 1)) {
    if (startsHeader(text.substr(at + 1))) return at + 1;
  }
  return std::string_view::npos;
}

bool plainChar(char c) { return c != '\r' && c != '\n' && c != '\0'; }

class PegasusFolder : public MailFileReader {
 protected:
  // Whether the first two blocks hold a header line (or the file is empty).
  bool prepare() override {
    first_ = true;
    return !source_.have() || headerLineIn(source_.peek(2 * kSourceBlock), true) != std::string_view::npos;
  }

  bool findMessage() override {
    const bool found = first_ ? toFirstHeader() : toNextMessage();
    first_ = false;
    return found;
  }
  bool collectMessage() override {
    collect();
    return source_.have();
  }
  void storeMessage(uint8_t& mode, Targets& targets, uint32_t& counter) override {
    if (holdsText(tq_)) storeMail(mode, targets, counter, tq_);
  }

 private:
  bool beforeEnd() const { return source_.have() && source_.remaining() > kStartMargin; }

  // The first call: the folder's own data passed over, line by line.
  bool toFirstHeader() {
    while (beforeEnd()) {
      const std::string_view p = source_.peek(kSourceBlock);
      const bool lineStart = source_.consumed() == 0 || kLineStarters.find(source_.prev()) != std::string_view::npos;
      if (lineStart && startsHeader(p)) return true;
      const std::size_t end = p.find_first_of(kLineStarters);
      source_.advance(end == std::string_view::npos ? p.size() : end + 1);
    }
    return false;
  }

  // Every later call: the line ends, Ctrl-Z and NUL bytes before the message.
  bool toNextMessage() {
    while (beforeEnd()) {
      const char c = source_.cur();
      if (c != '\r' && c != '\n' && c != kCtrlZ && c != '\0') return true;
      source_.advance();
    }
    return false;
  }

  // A line end at the position (CR LF, LF or a CR before Ctrl-Z) is passed
  // over: true when a Ctrl-Z follows it, which is passed over too. A CR
  // alone is dropped.
  bool lineEnd(LineBuilder& line) {
    const std::string_view p = source_.peek(2);
    if (p[0] == '\r' && (p.size() < 2 || (p[1] != '\n' && p[1] != kCtrlZ))) {
      source_.advance();
      return false;
    }
    line.endLine();
    source_.advance(p[0] == '\r' && p[1] == '\n' ? 2 : 1);
    if (!source_.have() || source_.cur() != kCtrlZ) return false;
    source_.advance();
    return true;
  }

  // The message's lines, up to its separator or the end of the folder.
  void collect() {
    LineBuilder line(&tq_, &ProgressLinesDropped);
    while (source_.have()) {
      const std::string_view p = source_.peek(kRunLength);
      std::size_t run = 0;
      while (run < p.size() && plainChar(p[run])) ++run;
      if (run > 0) {
        line.append(p.substr(0, run));
        source_.advance(run);
      } else if (p[0] == '\0') {
        source_.advance();
      } else if (lineEnd(line)) {
        return;
      }
    }
    line.endOpenLine();
  }

  bool first_ = true;
};

PegasusFolder& folder() {
  static PegasusFolder f;
  return f;
}

}  // namespace

uint8_t ReadPegasusFolder(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
  return folder().read(mode, targets, counter, progress);
}

std::unique_ptr<SourceReader> makePegasusReader(std::string_view) { return makeMailFileReader(folder()); }

}  // namespace vm::import

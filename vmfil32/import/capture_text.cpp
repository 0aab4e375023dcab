#include "vmfil32/import/capture_text.h"

#include <algorithm>
#include <string>

#include "runtime/text/str.h"
#include "vmfil32/formats/codepages.h"
#include "vmfil32/formats/header_lines.h"
#include "vmfil32/formats/linequeue.h"
#include "vmfil32/formats/mimebody.h"
#include "vmfil32/import/capture_headers.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/source_files.h"
#include "vmfil32/store/tuning.h"

namespace vm::import {

namespace {

// Entries read into the queue before the reader looks for the next message start.
constexpr std::size_t kQueueFill = 2500;
// The characters of a source line that are kept.
constexpr std::size_t kLineKeep = 1200;
// Lines of one message beyond this many characters are not kept: its text
// is cut at 64000 characters anyway, and memory stays bounded.
constexpr std::size_t kMessageKeep = kMsgTextMax + 6 * kLineKeep + 2 * kTqLineWidth;

enum ParseState : uint8_t {
  StateInText = 0,
  StateBatchFull = 2,
  StateLooking = 99,
};

bool startsMessage(std::string_view line, CaptureType type, uint8_t kind) {
  if (kind == KindMail && isOz(type)) return line.starts_with("Date:  ");
  return line.starts_with("#:");
}

class Capture {
 public:
  void reset() {
    LineQueue().swap(queue_);
    carried_.clear();
    hasCarried_ = false;
    ended_ = false;
    type_ = captureType(ImportTypeName.view());
  }

  uint8_t batch(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind) {
    kind_ = kind;
    fill();
    walk(mode, targets, counter);
    mode = StateLooking;
    return ended_ && queue_.empty() ? ReaderDone : ReaderMore;
  }

 private:
  bool lineStart(std::size_t i) const { return i == 1 || queue_[i - 2].SPLITLINE == 0; }
  bool isStart(std::size_t i) const { return lineStart(i) && startsMessage(tqText(queue_[i - 1]), type_, kind_); }

  void queueLine(std::string line) {
    line.resize(std::min(rt::clipped(line).size(), kLineKeep));
    if (isOemText(type_)) OemToAnsi(line.size(), line, line.size());
    addSourceLine(queue_, line);
  }

  // Steps 1 and 2: the carried-over line, lines up to 2500 entries, then up
  // to the next message start, which is carried over.
  void fill() {
    std::size_t sinceStart = 0;
    if (hasCarried_) {
      queueLine(std::move(carried_));
      carried_.clear();
      hasCarried_ = false;
    }
    std::string line;
    while (!ended_) {
      if (!TextFile.next(line)) {
        ended_ = true;
        break;
      }
      const bool start = startsMessage(line, type_, kind_);
      if (start && queue_.size() >= kQueueFill) {
        carried_ = std::move(line);
        hasCarried_ = true;
        break;
      }
      if (start) sinceStart = 0;
      if (sinceStart > kMessageKeep) continue;
      sinceStart += std::min(line.size(), kLineKeep) + 2;
      queueLine(std::move(line));
    }
  }

  // The first six source lines of the message that starts at entry `first`.
  CaptureLines headerLines(std::size_t first) const {
    CaptureLines lines;
    for (std::size_t i = first; i <= queue_.size(); ++i) {
      if (lineStart(i)) {
        if (lines.count == 6 || (i > first && isStart(i))) break;
        ++lines.count;
      }
      lines.lines[static_cast<std::size_t>(lines.count - 1)] += tqText(queue_[i - 1]);
    }
    return lines;
  }

  // The entry of source line k of the message that starts at entry `first`.
  std::size_t entryOfLine(std::size_t first, int k) const {
    std::size_t i = first;
    for (int line = 1; i <= queue_.size(); ++i) {
      if (i > first && lineStart(i)) ++line;
      if (line == k) return i;
    }
    return queue_.size() + 1;
  }

  bool parse(std::size_t first, Targets& targets, uint32_t& counter, std::size_t& textFirst) {
    const CaptureLines lines = headerLines(first);
    int textLine = 0;
    const bool ok = kind_ == KindMail ? parseCaptureMail(type_, lines, targets, counter, textLine)
                                      : parseCaptureForum(type_, lines, targets, textLine);
    if (ok) textFirst = entryOfLine(first, textLine);
    return ok;
  }

  void write(std::size_t first, std::size_t last) {
    while (first <= last && isBlankEntry(queue_[first - 1])) ++first;
    uint8_t bodyKind = BodyPlain;
    if (kind_ == KindMail && first <= last && IsInternetHeader(tqText(queue_[first - 1])))
      bodyKind = ScanMimeHeader(queue_, last, first);
    NHR_MSGTEXT = ConvertMsgBody(bodyKind, queue_, first, last);
    appendMessage();
  }

  // Step 4: the messages of the queue, at most a batch of them unless the file has ended.
  void walk(uint8_t& mode, Targets& targets, uint32_t& counter) {
    const int32_t batchSize = std::max<int32_t>(SpeedVal(SpeedValue, 31), 1);
    const std::size_t n = queue_.size();
    std::size_t textFirst = 0, keepFrom = 0;
    int32_t written = 0;
    mode = StateLooking;
    for (std::size_t i = 1; i <= n; ++i) {
      if (!isStart(i)) continue;
      if (mode == StateInText) {
        write(textFirst, i - 1);
        if (++written >= batchSize && !ended_) {
          mode = StateBatchFull;
          keepFrom = i;
          break;
        }
      }
      if (!kindSelected(static_cast<MessageKind>(kind_))) {
        skipMessage();
        mode = StateLooking;
        continue;
      }
      mode = parse(i, targets, counter, textFirst) ? StateInText : StateLooking;
    }
    // The queue ends before a message start or at the end of the file: the
    // message in hand is complete.
    if (mode == StateInText) write(textFirst, n);
    if (mode == StateBatchFull) {
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(keepFrom - 1));
    } else if (ended_) {
      LineQueue().swap(queue_);
    } else {
      queue_.clear();
    }
  }

  LineQueue queue_;
  std::string carried_;
  bool hasCarried_ = false;
  bool ended_ = false;
  CaptureType type_ = CaptureType::None;
  uint8_t kind_ = KindForum;
};

Capture& capture() {
  static Capture c;
  return c;
}

uint8_t sniffNavCisSave() {
  static constexpr std::string_view kSeq[] = {"Subject:  ", "   From:  ", "     To:  "};
  std::string line;
  int matched = 0;
  while (TextFile.next(line)) {
    if (matched < 3) {
      matched = line.starts_with(kSeq[matched]) ? matched + 1 : 0;
      continue;
    }
    if (line.starts_with("   Date:  ")) return KindMail;
    if (line.starts_with("  Forum:  ")) return KindForum;
    matched = 0;
  }
  return 0;
}

uint8_t sniffCapture(CaptureType type) {
  std::string line;
  while (TextFile.next(line)) {
    if (line.starts_with("#:")) {
      if (!isOz(type)) return ImportTargetKind == KindMail ? KindMail : KindForum;
      std::string second, third;
      if (!TextFile.next(second) || !TextFile.next(third)) return 0;
      return third.starts_with("Sb:") ? KindForum : 0;
    }
    if (isOz(type) && line.starts_with("Date:  ")) {
      std::string next;
      if (!TextFile.next(next)) return 0;
      return next.starts_with("MgTo:") || next.starts_with("From:") ? KindMail : 0;
    }
  }
  return 0;
}

class CaptureTextSource : public SourceReader {
 public:
  SourceShape shape() const override { return SourceShape::Stream; }
  SourceFile& file() override { return TextFile; }
  bool capture() const override { return true; }
  uint8_t sniff() override { return SniffCaptureFile(ImportTypeName.view()); }
  uint8_t read(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind, double& progress) override {
    return ReadCaptureText(mode, targets, counter, kind, progress);
  }
};

}  // namespace

uint8_t SniffCaptureFile(std::string_view typeName) {
  typeName = rt::clipped(typeName);
  uint8_t kind = 0;
  if (typeName == "NavCIS Save format") {
    kind = sniffNavCisSave();
  } else if (CaptureType type = captureType(typeName); type != CaptureType::None) {
    kind = sniffCapture(type);
  }
  TextFile.rewind();
  return kind;
}

uint8_t ReadCaptureText(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind, double& progress) {
  Capture& c = capture();
  if (mode == ModeFirstCall) {
    c.reset();
    progress = 0;
    mode = StateLooking;
    return ReaderDone;
  }
  const uint8_t done = c.batch(mode, targets, counter, kind);
  progress = static_cast<double>(TextFile.position());
  return done;
}

std::unique_ptr<SourceReader> makeCaptureTextReader() { return std::make_unique<CaptureTextSource>(); }

}  // namespace vm::import

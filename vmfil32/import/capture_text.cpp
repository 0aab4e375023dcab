#include "vmfil32/import/capture_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/text/str.h"
#include "vmfil32/formats/codepages.h"
#include "vmfil32/formats/header_lines.h"
#include "vmfil32/formats/linequeue.h"
#include "vmfil32/formats/mimebody.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/typereaders.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/source_files.h"
#include "vmfil32/store/tuning.h"

namespace vm::import {

namespace {

// Entries read into the queue before the reader looks for the next message start.
constexpr std::size_t kQueueFill = 2500;
// Lines of one message beyond this many characters are not kept: its text
// is cut at 64000 characters anyway, and memory stays bounded.
constexpr std::size_t kMessageKeep = kMsgTextMax + 6 * kCaptureLineKeep + 2 * kTqLineWidth;

enum ParseState : uint8_t {
  StateInText = 0,
  StateBatchFull = 2,
  StateLooking = 99,
};

class Capture {
 public:
  void reset() {
    LineQueue().swap(queue_);
    carried_.clear();
    pending_.clear();
    hasPending_ = false;
    ended_ = false;
  }

  uint8_t batch(const CaptureFormat& format, uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind) {
    format_ = &format;
    kind_ = kind;
    fill();
    walk(mode, targets, counter);
    mode = StateLooking;
    format_ = nullptr;
    return ended_ && queue_.empty() ? ReaderDone : ReaderMore;
  }

 private:
  bool startLine(std::string_view line) const { return line.starts_with(format_->start); }
  bool follows(std::string_view line) const { return format_->follower.empty() || line.starts_with(format_->follower); }

  // Whether entry i begins a message: in the text of another one, a start
  // line needs its follower on the next line.
  bool isStart(std::size_t i, bool inText) const {
    if (!beginsSourceLine(queue_, i) || !startLine(tqText(queue_[i - 1]))) return false;
    if (!inText || format_->follower.empty()) return true;
    std::size_t next = i + 1;
    while (next <= queue_.size() && !beginsSourceLine(queue_, next)) ++next;
    return next <= queue_.size() && follows(tqText(queue_[next - 1]));
  }

  void queueLine(std::string line) {
    line.resize(std::min(rt::clipped(line).size(), kCaptureLineKeep));
    if (format_->oem) OemToAnsi(line.size(), line, line.size());
    addSourceLine(queue_, line);
  }

  // The next source line: one read ahead and not yet taken first.
  bool nextLine(std::string& line) {
    if (hasPending_) {
      line = std::move(pending_);
      pending_.clear();
      hasPending_ = false;
      return true;
    }
    if (!TextFile.next(line)) {
      ended_ = true;
      return false;
    }
    return true;
  }

  // Steps 1 and 2: the carried-over lines, lines up to 2500 entries, then up
  // to the next message start, which is carried over with its follower.
  void fill() {
    std::size_t sinceStart = 0;
    for (std::string& line : carried_) {
      sinceStart += std::min(line.size(), kCaptureLineKeep) + 2;
      queueLine(std::move(line));
    }
    carried_.clear();
    std::string line, follower;
    while (nextLine(line)) {
      bool start = startLine(line);
      bool paired = false;
      if (start && !format_->follower.empty()) {
        // A start line needs its follower; a line that is not one is looked at again.
        paired = nextLine(follower);
        start = paired && follows(follower);
        if (paired && !start) {
          pending_ = std::move(follower);
          hasPending_ = true;
          paired = false;
        }
      }
      if (start && queue_.size() >= kQueueFill) {
        carried_.push_back(std::move(line));
        if (paired) carried_.push_back(std::move(follower));
        break;
      }
      if (start) sinceStart = 0;
      for (std::string* l : {&line, paired ? &follower : nullptr}) {
        if (!l || sinceStart > kMessageKeep) continue;
        sinceStart += std::min(l->size(), kCaptureLineKeep) + 2;
        queueLine(std::move(*l));
      }
    }
  }

  bool parse(std::size_t first, Targets& targets, uint32_t& counter, std::size_t& textFirst) {
    const CaptureLines lines = captureHeaderLines(queue_, first, [this](std::size_t i) { return isStart(i, true); });
    int textLine = 0;
    const bool ok = format_->parse(lines, targets, counter, textLine);
    if (ok) textFirst = entryOfSourceLine(queue_, first, textLine);
    return ok;
  }

  // Step 4: the messages of the queue, at most a batch of them unless the file has ended.
  void walk(uint8_t& mode, Targets& targets, uint32_t& counter) {
    const int32_t batchSize = std::max<int32_t>(SpeedVal(SpeedValue, 31), 1);
    const std::size_t n = queue_.size();
    std::size_t textFirst = 0, keepFrom = 0;
    int32_t written = 0;
    mode = StateLooking;
    for (std::size_t i = 1; i <= n; ++i) {
      if (!isStart(i, mode == StateInText)) continue;
      if (mode == StateInText) {
        writeCaptureMessage(queue_, textFirst, i - 1, kind_);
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
    if (mode == StateInText) writeCaptureMessage(queue_, textFirst, n, kind_);
    if (mode == StateBatchFull) {
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(keepFrom - 1));
    } else if (ended_) {
      LineQueue().swap(queue_);
    } else {
      queue_.clear();
    }
  }

  LineQueue queue_;
  std::vector<std::string> carried_;  // the first line of the next message (and its follower)
  std::string pending_;               // a line read ahead and not yet taken
  bool hasPending_ = false;
  bool ended_ = false;
  const CaptureFormat* format_ = nullptr;
  uint8_t kind_ = KindForum;
};

Capture& capture() {
  static Capture c;
  return c;
}

// The capture-text types: forum messages and TAPCIS and AUTOSIG mail begin
// at "#:", OzWin and OzCIS mail at "Date:  ".
CaptureFormat captureTextFormat(CaptureType type, uint8_t kind) {
  CaptureFormat f;
  f.start = kind == KindMail && isOz(type) ? "Date:  " : "#:";
  f.oem = isOemText(type);
  if (kind == KindMail) {
    f.parse = [type](const CaptureLines& lines, Targets& targets, uint32_t& counter, int& textLine) {
      return parseCaptureMail(type, lines, targets, counter, textLine);
    };
  } else {
    f.parse = [type](const CaptureLines& lines, Targets& targets, uint32_t&, int& textLine) {
      return parseCaptureForum(type, lines, targets, textLine);
    };
  }
  return f;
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

uint8_t readCaptureFile(const std::function<CaptureFormat(uint8_t kind)>& format, uint8_t& mode,
                        Targets& targets, uint32_t& counter, uint8_t kind, double& progress) {
  if (mode == ModeFirstCall) {
    capture().reset();
    progress = 0;
    mode = ModeContinue;
    return ReaderDone;
  }
  const uint8_t done = capture().batch(format(kind), mode, targets, counter, kind);
  progress = static_cast<double>(TextFile.position());
  return done;
}

std::unique_ptr<SourceReader> makeCaptureFileReader(
    uint8_t (*read)(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind, double& progress)) {
  StreamReaderCalls calls;
  calls.file = &TextFile;
  calls.read = read;
  calls.sniff = [] { return SniffCaptureFile(ImportTypeName.view()); };
  return makeStreamReader(std::move(calls));
}

void writeCaptureMessage(LineQueue& queue, std::size_t first, std::size_t last, uint8_t kind) {
  while (first <= last && isBlankEntry(queue[first - 1])) ++first;
  uint8_t bodyKind = BodyPlain;
  if (kind == KindMail && first <= last && IsInternetHeader(tqText(queue[first - 1])))
    bodyKind = ScanMimeHeader(queue, last, first);
  NHR_MSGTEXT = ConvertMsgBody(bodyKind, queue, first, last);
  appendMessage();
}

uint8_t ReadCaptureText(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind, double& progress) {
  return readCaptureFile([](uint8_t k) { return captureTextFormat(captureType(ImportTypeName.view()), k); }, mode,
                         targets, counter, kind, progress);
}

std::unique_ptr<SourceReader> makeCaptureTextReader(std::string_view) { return makeCaptureFileReader(ReadCaptureText); }

}  // namespace vm::import

#include "vmfil32/import/goldencompass.h"

#include <algorithm>

#include "vmfil32/formats/codepages.h"
#include "vmfil32/formats/linequeue.h"
#include "vmfil32/formats/mimebody.h"
#include "vmfil32/import/capture_headers.h"
#include "vmfil32/import/capture_text.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/typereaders.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/source_files.h"
#include "vmfil32/store/tuning.h"

namespace vm::import {

namespace {

// A message starts here; none is looked for when fewer bytes remain.
constexpr std::string_view kStart = "#:";
constexpr std::size_t kStartMargin = 3;
// Mails converted in one call.
constexpr int32_t kMailBatch = 3;
// Characters looked at in one go.
constexpr std::size_t kRun = 4096;
// Lines of one message beyond this many characters are stepped over: its
// text is cut at 64000 characters anyway, and memory stays bounded.
constexpr std::size_t kMessageKeep = kMsgTextMax + 8 * kCaptureLineKeep;
// The end-of-file mark of DOS editors, not text when it ends the file.
constexpr char kEofMark = '\x1A';

bool isCode(std::string_view s, std::size_t p) {
  return p + 2 <= s.size() && s[p] == '@' && (s[p + 1] == 'b' || s[p + 1] == 'l');
}

class GoldenCompass {
 public:
  void prepare() {
    source_.start(ImportFileSize, rawFileBlocks());
    const std::string_view first = source_.peek(kSourceBlock);
    lineEnd_ = first.find('\n') != std::string_view::npos && first.find("\r\n") == std::string_view::npos
                   ? "\n"
                   : "\r\n";
    release();
    done_ = false;
  }

  uint8_t call(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind, double& progress) {
    const int32_t batch = kind == KindMail ? kMailBatch : std::max<int32_t>(SpeedVal(SpeedValue, 31), 1);
    for (int32_t n = 0; n < batch && !done_; ++n) {
      if (!findStart()) {
        done_ = true;
        break;
      }
      gather();
      convert(mode, targets, counter, kind);
    }
    progress = source_.consumed();
    if (done_) release();
    return done_ ? ReaderDone : ReaderMore;
  }

  void release() {
    LineQueue().swap(gc_);
    LineQueue().swap(text_);
  }

 private:
  // Step 1: to the next "#:"; false when the file is done.
  bool findStart() {
    while (source_.remaining() >= kStartMargin) {
      const std::string_view v = source_.peek(kRun);
      const std::size_t at = v.find(kStart);
      if (at != std::string_view::npos) {
        source_.advance(at);
        return source_.remaining() >= kStartMargin;
      }
      source_.advance(v.size() - 1);  // the last character may begin "#:"
    }
    return false;
  }

  // Steps 2 and 3: the lines of the message from the "#:" at hand up to the
  // next line that begins with "#:" or the end of the file.
  void gather() {
    gc_.clear();
    kept_ = 0;
    do {
      readLine();
    } while (source_.have() && source_.peek(kStart.size()) != kStart);
    if (!source_.have()) done_ = true;
  }

  // One line up to its line end, in 400-character entries.
  void readLine() {
    std::string entry;
    for (;;) {
      const std::string_view v = source_.peek(kRun);
      const std::size_t end = v.find(lineEnd_);
      std::size_t take = end == std::string_view::npos ? v.size() : end;
      // A CR at the end of a full look may begin the line end.
      if (end == std::string_view::npos && v.size() == kRun && v.back() == '\r') --take;
      for (std::string_view piece = v.substr(0, take); !piece.empty();) {
        if (entry.size() == kTqLineWidth) queue(entry, 1);
        const std::size_t n = std::min(piece.size(), kTqLineWidth - entry.size());
        entry.append(piece.data(), n);
        piece.remove_prefix(n);
      }
      source_.advance(take);
      if (end != std::string_view::npos) {
        source_.advance(lineEnd_.size());
        break;
      }
      if (!source_.have()) {
        if (gc_.empty() || entry != std::string_view(&kEofMark, 1)) break;
        return;  // the end-of-file mark alone
      }
    }
    queue(entry, 0);
  }

  void queue(std::string& entry, uint8_t split) {
    if (kept_ <= kMessageKeep) {
      TQ& e = gc_.emplace_back();
      e.LINE = entry;
      e.LEN = static_cast<uint32_t>(entry.size());
      e.SPLITLINE = split;
      kept_ += entry.size() + (split ? 0 : 2);
    }
    entry.clear();
  }

  // Step 4: the message in the GC queue parsed and written.
  void convert(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind) {
    mode = ModeCollected;
    for (TQ& e : gc_) {
      std::string line(tqText(e));
      OemToAnsi(line.size(), line, line.size());
      e.LINE = line;
    }
    if (!kindSelected(static_cast<MessageKind>(kind))) {
      skipMessage();
    } else {
      const CaptureLines lines = captureHeaderLines(gc_, 1, [](std::size_t) { return false; });
      int textLine = 0;
      const bool ok = kind == KindMail
                          ? parseCaptureMail(CaptureType::GoldenCompass, lines, targets, counter, textLine)
                          : parseCaptureForum(CaptureType::GoldenCompass, lines, targets, textLine);
      if (ok) {
        mode = ModeAccepted;
        resolveText(entryOfSourceLine(gc_, 1, textLine));
        writeCaptureMessage(text_, 1, text_.size(), kind);
      }
    }
    mode = ModeContinue;
  }

  // The text lines of the source lines from entry `first` on, into TQ.
  void resolveText(std::size_t first) {
    text_.clear();
    std::string line;
    for (std::size_t i = first; i <= gc_.size(); ++i) {
      line += tqText(gc_[i - 1]);
      if (gc_[i - 1].SPLITLINE && i < gc_.size()) continue;
      for (const std::string& piece : resolveLineCodes(line)) addSourceLine(text_, piece);
      line.clear();
    }
  }

  SourceCursor source_;
  std::string_view lineEnd_ = "\r\n";
  LineQueue gc_;    // the lines of the message in hand
  LineQueue text_;  // its text lines
  std::size_t kept_ = 0;
  bool done_ = true;
};

GoldenCompass& reader() {
  static GoldenCompass r;
  return r;
}

}  // namespace

std::vector<std::string> resolveLineCodes(std::string_view line) {
  std::vector<std::string> out;
  if (line.empty()) {
    out.emplace_back();
    return out;
  }
  if (line.starts_with("@l")) line.remove_prefix(2);
  if (line.size() >= 3) {
    if (line.ends_with("@b") || line.ends_with("@l")) {
      line.remove_suffix(2);
    } else if (line.ends_with("@b\n")) {
      line.remove_suffix(3);
    }
  }
  while (!line.empty()) {
    const std::size_t lf = line.find('\n');
    if (lf == std::string_view::npos) {
      out.emplace_back(line);
      break;
    }
    // The sequence that holds the first LF, and where it begins.
    std::size_t begin = lf, length = 1, empties = 1;
    const bool codeBefore = lf >= 2 && line.substr(lf - 2, 2) == "@b";
    if (lf >= 3 && line[lf - 1] == '\r' && isCode(line, lf - 3)) {
      begin = lf - 3;
      length = 4;
    } else if (codeBefore && line.substr(lf + 1, 2) == "@l") {
      begin = lf - 2;
      length = 5;
      empties = 2;
    } else if (codeBefore) {
      begin = lf - 2;
      length = 3;
    } else if (line.substr(lf + 1, 2) == "@l") {
      length = 3;
    }
    if (begin == 0) {
      out.insert(out.end(), empties, std::string());
    } else {
      out.emplace_back(line.substr(0, begin));
    }
    line.remove_prefix(begin + length);
  }
  return out;
}

uint8_t ReadGoldenCompass(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind, double& progress) {
  GoldenCompass& r = reader();
  if (mode == ModeFirstCall) {
    r.prepare();
    progress = 0;
    mode = ModeContinue;
    return ReaderDone;
  }
  return r.call(mode, targets, counter, kind, progress);
}

std::unique_ptr<SourceReader> makeGoldenCompassReader(std::string_view) {
  StreamReaderCalls calls;
  calls.file = &RawFile;
  calls.read = ReadGoldenCompass;
  calls.release = [] { reader().release(); };
  return makeStreamReader(std::move(calls));
}

}  // namespace vm::import

// Two small readers of made-up formats that follow the reader contract:
// a stream reader over RawFile and a record-table reader. The engine's
// tests import through them.
//
// Stream format: a line starting with "#" starts a message; every line up
// to the next such line is its body.
//   #F forum|number|subject     a forum message with the forum's number
//   #M mail database|subject|cc name,cc address   a received mail, one TempCC row
//   #N newsgroup|<message id>|subject             a newsgroup article, one TempID row
//   #X ...                       fails the format check (skipped)
// Table format: one record per line, "forum|number|subject"; a line "!"
// is a record that cannot be read.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vmfil32/formats/linequeue.h"
#include "vmfil32/import/reader.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/source_files.h"
#include "vmfil32/store/tuning.h"

namespace importtest {

// The result starts as one empty field and each bar adds another, so it is never empty: "a||b"
// gives "a", "", "b", and "" gives one empty field. The readers accept exactly three fields, so a
// bar inside a subject makes a fourth and the message is skipped.
inline std::vector<std::string> splitBar(const std::string& s) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == '|') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

class FakeStreamReader : public vm::import::SourceReader {
 public:
  vm::import::SourceShape shape() const override { return vm::import::SourceShape::Stream; }
  vm::SourceFile& file() override { return RawFile; }

  // The call with ModeFirstCall only sets up the stepping and returns; each later call converts
  // one batch and leaves the rest of the file for the next. All state between calls is in the
  // members, so the calls must go to the same object.
  uint8_t read(uint8_t& mode, vm::import::Targets& targets, uint32_t& counter, uint8_t,
               double& progress) override {
    using namespace vm::import;
    ++calls;
    if (mode == ModeFirstCall) {
      steps.start(ImportFileSize, rawFileBlocks());
      ramp.reset(SpeedVal(SpeedValue, 31));
      // Nothing consumed after the start means an empty source, so readLine must not ask for a
      // current character.
      eof_ = steps.consumed() == 0;
      finished_ = false;
      // A header held over from an earlier import would otherwise become the first message of this
      // one.
      pending_.reset();
      progress = 0;
      return ReaderMore;
    }
    ramp.beginCall();
    int32_t n = 0;
    int32_t limit = batchOverride > 0 ? batchOverride : 0;
    // With a fixed batch the ramp is not asked at all. The count n includes skipped messages, and
    // also a last call that finds no header.
    while (!finished_ && (limit > 0 ? n < limit : ramp.more(n))) {
      convertOne(mode, targets, counter);
      ++n;
    }
    perCall.push_back(n);
    progress = steps.consumed();
    return finished_ ? ReaderDone : ReaderMore;
  }

  vm::import::SourceStepping steps;
  vm::import::BatchRamp ramp;
  std::vector<int32_t> perCall;  // messages handled by each continuing call
  int calls = 0;
  int32_t batchOverride = 0;     // > 0: a fixed batch instead of the ramp

 private:
  // Returns a line without its line end, and false once nothing is left. "a\r\nb" gives "a", then
  // "b", then false; a final "\n" adds no empty line.
  bool readLine(std::string& line) {
    if (eof_) return false;
    line.clear();
    for (;;) {
      // The character has to be taken before next() steps past it, and it still counts when next()
      // reports the end.
      char c = steps.current();
      bool more = steps.next();
      if (c == '\n') {
        if (!more) eof_ = true;
        return true;
      }
      if (c != '\r') line += c;
      if (!more) {
        eof_ = true;
        return true;
      }
    }
  }

  // Reads one whole message before deciding on it. The end of a body shows only when the next
  // header has been read, so that header is kept in pending_ and opens the following call.
  void convertOne(uint8_t& mode, vm::import::Targets& targets, uint32_t& counter) {
    using namespace vm::import;
    std::string header, line;
    if (pending_) {
      header = *pending_;
      pending_.reset();
    } else {
      while (readLine(line))
        if (!line.empty() && line[0] == '#') {
          header = line;
          break;
        }
      // A found header holds at least its "#", so an empty one means that the end was reached.
      // Lines before the first header are dropped.
      if (header.empty()) {
        finished_ = true;
        return;
      }
    }
    LineQueue queue;
    while (readLine(line)) {
      if (!line.empty() && line[0] == '#') {
        pending_ = line;
        break;
      }
      addSourceLine(queue, line);
    }
    // The last line of a file can itself be a header. It is then waiting in pending_ although eof_
    // is set, and one more call must convert it.
    if (!pending_ && eof_) finished_ = true;

    mode = ModeCollected;
    NewHR.clear();
    // Three characters go, as in "#F ". A header no longer than that leaves one empty field and
    // ends in skipMessage.
    std::vector<std::string> f = splitBar(header.size() > 3 ? header.substr(3) : "");
    char kind = header.size() > 1 ? header[1] : ' ';
    bool ok = false;
    if (kind == 'F' && f.size() == 3) {
      uint32_t number = static_cast<uint32_t>(std::stoul(f[1]));
      // The assignment is intended: ok decides below whether a message is appended, and the fields
      // are filled only after admission.
      if ((ok = admitMessage(targets, KindForum, f[0], number))) {
        NHR.MSGNUMBER = number;
        NHR.FOR_DESCRIPTION = f[0];
        NHR.SECTIONNUMBER = 1;
        NHR.HEADING = f[2];
      }
    } else if (kind == 'M' && f.size() == 3) {
      if ((ok = admitMessage(targets, KindMail, f[0]))) {
        numberMail(counter);
        NHR.FOR_DESCRIPTION = f[0];
        NHR.HEADING = f[1];
        NHR.MAILTYPE = 1;
        NHR.RECIPTYPE = "TO";
        // The split is at the first comma. Without one, substr takes the whole field as the name
        // and the address is empty.
        auto comma = f[2].find(',');
        appendRecipient(NHR.REFNUMBER, f[2].substr(0, comma),
                        comma == std::string::npos ? "" : f[2].substr(comma + 1), "CC");
      }
    } else if (kind == 'N' && f.size() == 3) {
      if ((ok = admitMessage(targets, KindNews, f[0]))) {
        // The number is drawn first because the TempID row below must carry the same one as the
        // message.
        NHR.MSGNUMBER = drawNumber(counter);
        NHR.FOR_DESCRIPTION = f[0];
        NHR.SECTIONNUMBER = 1;
        NHR.HEADING = f[2];
        appendTempId(f[1], NHR.MSGNUMBER);
      }
    } else {
      skipMessage();
    }
    if (ok) {
      mode = ModeAccepted;
      std::string text;
      for (const TQ& e : queue) {
        text += tqText(e);
        // An entry marked SPLITLINE runs on into the next one, so a line break here would cut the
        // source line in two.
        if (!e.SPLITLINE) text += "\r\n";
      }
      NHR_MSGTEXT = text;
      appendMessage();
    }
    mode = ModeContinue;
  }

  // True until the first call has prepared the stepping, so that readLine gives nothing before
  // then.
  bool eof_ = true;
  bool finished_ = false;
  std::optional<std::string> pending_;
};

// A table whose records are the lines of a text file.
class LineTable : public vm::SourceFile {
 public:
  int open(const std::string& path) override {
    std::ifstream in(path, std::ios::binary);
    // On some systems a directory opens as a stream without error, hence the second test. A
    // refusal returns before any member changes.
    if (!in || std::filesystem::is_directory(path)) return 5;  // access denied
    lines_.clear();
    for (std::string l; std::getline(in, l);) lines_.push_back(l);
    name_ = path;
    next_ = 0;
    open_ = true;
    return 0;
  }
  void close() override { open_ = false; ++closes; }
  bool isOpen() const override { return open_; }
  const std::string& name() const override { return name_; }
  // Returns 0 for a record, 5 for an unreadable one and 33 past the last. The position moves on
  // even after a 5, so the caller can continue with the next record.
  int next() {
    if (next_ >= lines_.size()) return 33;
    current = lines_[next_++];
    return current == "!" ? 5 : 0;
  }
  int64_t records() const { return static_cast<int64_t>(lines_.size()); }
  std::string current;
  int closes = 0;

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::string name_;
  bool open_ = false;
};

class FakeTableReader : public vm::import::SourceReader {
 public:
  vm::import::SourceShape shape() const override { return vm::import::SourceShape::Table; }
  vm::SourceFile& file() override { return table; }
  // A table has nothing to stream; its records come through nextRecord and convertRecord.
  uint8_t read(uint8_t&, vm::import::Targets&, uint32_t&, uint8_t, double&) override {
    return vm::import::ReaderDone;
  }
  int64_t records() override { return table.records(); }
  int nextRecord() override { return table.next(); }
  // Works on the line that the last nextRecord left in table.current, so that call has to come
  // first.
  void convertRecord(vm::import::Targets& targets, uint32_t&) override {
    using namespace vm::import;
    // Counted before any check, so skipped and refused records are included.
    ++converted;
    std::vector<std::string> f = splitBar(table.current);
    if (f.size() != 3) return skipMessage();
    uint32_t number = static_cast<uint32_t>(std::stoul(f[1]));
    NewHR.clear();
    if (!admitMessage(targets, KindForum, f[0], number)) return;
    NHR.MSGNUMBER = number;
    NHR.FOR_DESCRIPTION = f[0];
    NHR.HEADING = f[2];
    NHR_MSGTEXT = "";
    appendMessage();
  }
  LineTable table;
  int converted = 0;
};

}  // namespace importtest

#include "vmfil32/import/eudora.h"

#include <string>
#include <vector>

#include "runtime/text/datetime.h"
#include "runtime/ui/message.h"
#include "vmfil32/formats/addresses.h"
#include "vmfil32/formats/header_lines.h"
#include "vmfil32/formats/mail_header.h"
#include "vmfil32/formats/message_dates.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/import/eudora_toc.h"
#include "vmfil32/import/mail_lines.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/typereaders.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/source_files.h"
#include "vmfil32/store/tuning.h"

namespace vm::import {

namespace {

// No message start is looked for in the last 14 bytes of a mailbox.
constexpr std::size_t kStartMargin = 14;
// Characters read in one go when nothing in them needs a closer look.
constexpr std::size_t kRunLength = 256;
// The date of a separator line begins after "From ???@??? " and the weekday.
constexpr std::size_t kSeparatorDate = 17;

bool digits(std::string_view t) {
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return !t.empty();
}

int32_t number(std::string_view t) {
  t = vm::fmt::trimLeft(t);
  int32_t v = 0;
  for (char c : t) v = v * 10 + (c - '0');
  return digits(t) ? v : -1;
}

// "Oct 03 14:31:00 1996": date 0 when it is not one.
MessageDate separatorDate(std::string_view d) {
  if (d.size() < 20 || d[3] != ' ' || d[6] != ' ' || d[9] != ':' || d[12] != ':' || d[15] != ' ') return {};
  const int32_t day = number(d.substr(4, 2)), year = number(d.substr(16, 4));
  const int32_t h = number(d.substr(7, 2)), m = number(d.substr(10, 2)), s = number(d.substr(13, 2));
  if (day < 0 || year < 0 || h < 0 || m < 0 || s < 0 || h > 23 || m > 59 || s > 59) return {};
  MessageDate out;
  out.date = MonthNr(day, year, d.substr(0, 3));
  if (out.date != 0) out.time = rt::clockTime(h, m, s);
  return out;
}

// The date of a separator line.
MessageDate separatorDateOf(std::string_view line) {
  return line.size() > kSeparatorDate ? separatorDate(line.substr(kSeparatorDate)) : MessageDate{};
}

class EudoraMailbox : public MailFileReader {
 public:
  void release() override {
    MailFileReader::release();
    std::vector<uint32_t>().swap(starts_);
  }

 protected:
  bool prepare() override {
    atStart_ = false;
    ramp_.reset(SpeedVal(SpeedValue, 31));
    next_ = 0;
    const TocState toc = ScanTocMarks(RawFile.name(), ImportFileSize, starts_, tocPath_);
    if (toc == TocState::Mismatch) mismatch();
    return firstBlocksHold(kEudoraSeparator, true);
  }

  // The messages of a call: one more than in the call before, up to the batch.
  void readCall(uint8_t& mode, Targets& targets, uint32_t& counter) override {
    ramp_.beginCall();
    for (int32_t done = 0; !finished() && ramp_.more(done); ++done) readMessage(mode, targets, counter);
  }

  bool findMessage() override { return atStart_ || toSeparator(); }
  // After a deleted message's separator the search goes on past its line.
  bool collectMessage() override {
    const End end = collect();
    atStart_ = end == End::Start;
    if (end == End::Deleted) {
      skipMessage();
      source_.advance();
    }
    return end != End::File;
  }
  void storeMessage(uint8_t& mode, Targets& targets, uint32_t& counter) override { store(mode, targets, counter); }

 private:
  // The table does not fit the mailbox: said once, and the mailbox read on
  // without it.
  void mismatch() {
    starts_.clear();
    next_ = 0;
    if (Mem.DoTask != TaskRunning)
      rt::ui::message("The table of contents " + tocPath_ + " does not match its mailbox " + RawFile.name() +
                          "!\r\nThe mailbox is read without it.",
                      "Warning!");
  }

  // The 1-based position of the character at hand.
  uint32_t position() const { return source_.consumed() + 1; }

  // What a separator at a line start is: without a table of contents the
  // start of a message. With one: a start where the table lists one; a
  // line that begins like a separator but bears no date is text; a dated
  // separator line that the table does not list begins a deleted message
  // (its bytes stay in a mailbox until it is compacted), unless the table
  // lists nothing after it or a start inside it: then the table does not
  // fit.
  enum class Separator { Text, Start, Deleted };
  Separator separatorHere() {
    if (starts_.empty()) return Separator::Start;
    const uint32_t at = position();
    if (next_ < starts_.size() && starts_[next_] == at) {
      ++next_;
      return Separator::Start;
    }
    const std::string_view p = source_.peek(kRunLength);
    const std::size_t length = lineEndIn(p);
    if (separatorDateOf(p.substr(0, length)).date == 0) return Separator::Text;
    if (next_ < starts_.size() && starts_[next_] > at + length) return Separator::Deleted;
    mismatch();
    return Separator::Start;
  }

  bool atSeparatorLine() const {
    return source_.cur() == 'F' && atLineStart() && source_.peek(kEudoraSeparator.size()) == kEudoraSeparator;
  }

  // At a line start: a listed start passed without a separator means the
  // table does not fit.
  void checkPassed() {
    if (next_ < starts_.size() && starts_[next_] < position()) mismatch();
  }

  // What is at the position, a line start: a separator of one kind, or text.
  Separator lineHere() {
    checkPassed();
    return source_.remaining() > kStartMargin && atSeparatorLine() ? separatorHere() : Separator::Text;
  }

  // Walks to the next message start, passing over deleted messages (each
  // counted as skipped); false when none is left.
  bool toSeparator() {
    while (source_.have() && source_.remaining() > kStartMargin) {
      const Separator here = lineHere();
      if (here == Separator::Start) return true;
      if (here == Separator::Deleted) skipMessage();
      const std::string_view p = source_.peek(kRunLength);
      const std::size_t end = lineEndIn(p);
      source_.advance(end < p.size() ? end + lineEndSize(p.substr(end)) : p.size());
    }
    return false;
  }

  // The message from its separator line to the next separator or the end
  // of the mailbox: what ended it.
  enum class End { File, Start, Deleted };
  End collect() {
    LineBuilder line(&tq_, &ProgressLinesDropped);
    bool lineStart = false;
    while (source_.have()) {
      if (lineStart) {
        const Separator here = lineHere();
        if (here == Separator::Start) return End::Start;
        if (here == Separator::Deleted) return End::Deleted;
      }
      const std::string_view p = source_.peek(kRunLength);
      const std::size_t run = lineEndIn(p);
      if (run > 0) {
        line.append(p.substr(0, run));
        source_.advance(run);
        lineStart = false;
        continue;
      }
      lineStep(source_, line);
      lineStart = true;
    }
    line.endOpenLine();
    return End::File;
  }

  // A message with a "Date:" line was received, one without was sent on
  // the date of its separator line. SplitAddress gives the address of
  // either side in lower case.
  void store(uint8_t& mode, Targets& targets, uint32_t& counter) {
    NewHR.clear();
    mode = ModeCollected;
    MailFields f;
    std::size_t bodyStart = 0;
    if (!ReadMailFields(tq_, 2, f, bodyStart)) {
      skipMessage();
      mode = ModeContinue;
      return;
    }
    NHR.HEADING = StripRe(f.subject);
    if (f.haveDate) {
      NHR.MAILTYPE = 1;
      ParseHeaderDate(f.date);
      SplitAddress(RoleSender, vm::fmt::trimLeft(f.from));
      ownerAsReceiver();
    } else {
      NHR.MAILTYPE = 2;
      const MessageDate sent = separatorDateOf(tqText(tq_.front()));
      NHR.DATE = sent.date;
      NHR.TIME = sent.time;
      ownerAsSender();
      if (f.haveTo) SplitAddress(RoleReceiver, receiverValue(f.to));
    }
    const BodyForm body = BodyFormOf(f.mime, tq_, tq_.size(), bodyStart);
    storeParsedMail(mode, targets, counter, tq_, body, bodyStart);
  }

  std::vector<uint32_t> starts_;  // TOQ: the message starts the table lists
  std::size_t next_ = 0;          // the first of them not reached yet
  std::string tocPath_;
  BatchRamp ramp_;
  bool atStart_ = false;  // the position is at the separator of the next message
};

EudoraMailbox& mailbox() {
  static EudoraMailbox box;
  return box;
}

}  // namespace

uint8_t ReadEudoraMbx(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
  return mailbox().read(mode, targets, counter, progress);
}

std::unique_ptr<SourceReader> makeEudoraReader(std::string_view) { return makeMailFileReader(mailbox()); }

}  // namespace vm::import

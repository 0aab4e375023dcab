/*
 * Gives the import readers their shared ground: adapters that turn callbacks and block files into
 * sources, a two-block window for walking through them, and the steps for one message. A
 * BlockReader fills SourceStepping, which slides its window as characters are consumed;
 * SourceCursor sits on top and adds whether a character is at hand. For a message, admitMessage
 * settles the target or counts a skip, the owner and number helpers fill the global NHR, and
 * appendMessage stores it. NHR, the import settings and the append count are shared by all
 * callers, so one message must be finished before the next is begun.
 */
#include "vmfil32/import/reader.h"

#include <algorithm>

#include "vmfil32/formats/textbits.h"
#include "vmfil32/import/filetypes.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/import_writes.h"
#include "runtime/records/error.h"
#include "vmfil32/store/source_files.h"

namespace vm::import {

namespace {

// Forwards the reader contract to the callbacks it owns. Optional ones are tested before use, but
// file and read are used unchecked, so both must be set.
class StreamReader : public SourceReader {
 public:
  explicit StreamReader(StreamReaderCalls calls) : calls_(std::move(calls)) {}
  ~StreamReader() override {
    // Runs once, when the engine drops the reader, so the callbacks must not rely on state that
    // dies earlier.
    if (calls_.release) calls_.release();
  }
  SourceShape shape() const override { return calls_.wholeFile ? SourceShape::WholeFile : SourceShape::Stream; }
  SourceFile& file() override { return *calls_.file; }
  bool hasFirstPass() const override { return calls_.firstPass; }
  bool checksFormat() const override { return calls_.firstPass || calls_.checksFormat; }
  bool capture() const override { return static_cast<bool>(calls_.sniff); }
  uint8_t sniff() override { return calls_.sniff ? calls_.sniff() : 0; }
  uint8_t read(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind, double& progress) override {
    return calls_.read(mode, targets, counter, kind, progress);
  }

 private:
  StreamReaderCalls calls_;
};

}  // namespace

std::unique_ptr<SourceReader> makeStreamReader(StreamReaderCalls calls) {
  return std::make_unique<StreamReader>(std::move(calls));
}

// The returned function keeps a reference to the file and a pointer to its buffer, so both must
// outlive it. Block 2 with from = 128 is read at byte 20128.
BlockReader blockFileBlocks(BlockFile& file, const char* buffer, uint64_t from) {
  return [&file, buffer, from](uint64_t n, char* out) -> long {
    int got = file.read(static_cast<int64_t>(from + n * kSourceBlock), static_cast<int>(kSourceBlock));
    // Code 33 is the end of the file, not a failure, so it yields the count read instead of -1.
    if (got <= 0 && rt::errorCode() != 0 && rt::errorCode() != 33) return -1;
    std::copy(buffer, buffer + kSourceBlock, out);
    return got;
  };
}

BlockReader rawFileBlocks(uint64_t from) { return blockFileBlocks(RawFile, DOS.CHAR.data(), from); }

void SourceStepping::start(uint32_t sourceSize, BlockReader reader) {
  reader_ = std::move(reader);
  size_ = sourceSize;
  position_ = 0;
  consumed_ = 0;
  nextBlock_ = 0;
  failed_ = false;
  lastTwo_ = {' ', ' '};
  buffer_.fill(' ');
  // A missing reader counts as a failed read.
  if (!reader_ || reader_(0, buffer_.data()) < 0) {
    buffer_.fill(' ');
    failed_ = true;
    size_ = 0;  // nothing can be stepped over
    return;
  }
  nextBlock_ = 1;
  // A source of exactly 10000 bytes fits the first block; 10001 needs the second.
  if (size_ > kSourceBlock) {
    if (reader_(1, buffer_.data() + kSourceBlock) < 0) {
      buffer_.fill(' ');
      failed_ = true;
      size_ = 0;
      return;
    }
    nextBlock_ = 2;
  }
  next();
}

// The window slides only when a step leaves the first character of the second half. With 25000
// bytes and position 10001, block 2 is loaded, the position drops to 1 and the step ends at 2,
// which is source byte 10002.
bool SourceStepping::next() {
  if (failed_ || consumed_ >= size_) return false;
  ++consumed_;
  if (position_ > kSourceBlock && nextBlock_ * kSourceBlock < size_) {
    std::array<char, kSourceBlock> block;
    block.fill(' ');
    if (reader_(nextBlock_, block.data()) < 0) {
      failed_ = true;
      // Takes back the count made above, so consumed still matches the character at the position.
      --consumed_;
      return false;
    }
    ++nextBlock_;
    std::copy(buffer_.begin() + kSourceBlock, buffer_.end(), buffer_.begin());
    std::copy(block.begin(), block.end(), buffer_.begin() + kSourceBlock);
    position_ = static_cast<uint16_t>(position_ - kSourceBlock);
  }
  ++position_;
  return true;
}

bool SourceStepping::skip(std::size_t n) {
  while (n > 0) {
    if (failed_ || consumed_ >= size_) return false;
    // Steps that read no block: up to the end of the first half, or to the
    // end of the source when no further block exists.
    const bool moreBlocks = nextBlock_ * kSourceBlock < size_;
    // Position 10001 is the furthest reachable without a slide while blocks remain; a room of 0
    // hands that step to next(). Skipping 30 from 9990 goes 11 to 10001, one through next() to 2,
    // then 18 to 20.
    const std::size_t room = position_ <= kSourceBlock ? kSourceBlock + 1 - position_
                             : moreBlocks            ? 0
                                                     : 2 * kSourceBlock - position_;
    const std::size_t k = std::min({n, room, static_cast<std::size_t>(size_ - consumed_)});
    if (k == 0) {
      if (!next()) return false;
      --n;
      continue;
    }
    position_ = static_cast<uint16_t>(position_ + k);
    consumed_ += static_cast<uint32_t>(k);
    n -= k;
  }
  return true;
}

// The view points into the buffer, so a later step that slides the window changes what it shows.
// It can also run into bytes past the source's end; SourceCursor::peek cuts those off.
std::string_view SourceStepping::ahead(std::size_t n) const {
  if (position_ == 0) return {};
  std::size_t from = position_ - 1u;
  return std::string_view(buffer_.data() + from, std::min(n, buffer_.size() - from));
}

void SourceStepping::shiftLastTwo() {
  if (consumed_ == 1) {
    lastTwo_ = {' ', current()};
  } else {
    lastTwo_ = {lastTwo_[1], current()};
  }
}

void SourceCursor::start(uint32_t size, BlockReader blocks) {
  steps_.start(size, std::move(blocks));
  // An empty or unreadable source leaves consumed at 0, so nothing is at hand.
  have_ = steps_.consumed() == 1;
  prev_ = ' ';
}

std::string_view SourceCursor::peek(std::size_t n) const {
  return have_ ? steps_.ahead(std::min(n, remaining())) : std::string_view{};
}

void SourceCursor::advance(std::size_t n) {
  if (!have_ || n == 0) return;
  const std::string_view p = peek(n);
  // Taken before the skip, which may slide the buffer under the view.
  prev_ = p[p.size() - 1];
  if (p.size() < n) {
    have_ = false;
    steps_.skip(p.size());
    return;
  }
  // With 3 bytes left, advance(3) moves two steps and fails on the third, which marks the end.
  have_ = steps_.skip(n);
}

std::string LastTwoChars(uint8_t op, SourceStepping& s) {
  if (op == 2) {
    s.shiftLastTwo();
    return std::string(s.lastTwo());
  }
  if (op == 3) return std::string(s.lastTwo());
  return "  ";
}

void SkipBlanks(std::size_t& position, std::size_t limit, std::string_view text) {
  limit = std::min(limit, text.size());
  // Position 0 is treated as 1. The unsigned comparison keeps bytes above 127 from passing as
  // blanks.
  for (std::size_t p = std::max<std::size_t>(position, 1); p <= limit; ++p) {
    if (static_cast<unsigned char>(text[p - 1]) > 32) {
      position = p;
      return;
    }
  }
}

void BatchRamp::reset(int32_t batchSize) {
  calls_ = 0;
  batch_ = std::max(batchSize, 1);
}

void BatchRamp::beginCall() { ++calls_; }

// With a batch of 3, successive calls convert up to 1, 2, 3 and 3 messages; before the first
// beginCall none is allowed.
bool BatchRamp::more(int32_t converted) const {
  return converted < calls_ && converted < batch_;
}

bool kindSelected(MessageKind kind) {
  switch (kind) {
    case KindMail:
      return ImportMailMsg != 0;
    case KindForum:
      return ImportForumMsg != 0;
    case KindNews:
      return ImportNewsgroupMsg != 0;
  }
  return false;
}

SourceHeaders importSourceHeaders() {
  const ImportType* type = importTypeNamed(ImportTypeName.view());
  return type ? type->headers : SourceHeaders{};
}

HeaderContext importHeaderContext(Targets& targets) {
  HeaderContext ctx;
  ctx.source = importSourceHeaders();
  ctx.ownerName = OwnerName.clip();
  ctx.ownerAddress = OwnerAddress.clip();
  ctx.targetKnown = [&targets](std::string_view name) {
    uint32_t id = 0;
    uint8_t kind = 0, active = 0;
    return TargetReg(TargetKnown, targets, name, id, kind, active) != 0;
  };
  ctx.classifyMail = [](std::string& sender, std::string& receiver) -> uint8_t {
    // The answer stays 1 unless OwnAddr changes it.
    uint8_t type = 1;
    OwnAddr(OwnAddrClassify, 0, sender, type, receiver);
    return type;
  };
  return ctx;
}

std::string mailTarget() { return OwnerDatabase.clip(); }

void ownerAsSender() {
  NHR.S_NAME = OwnerName.clip();
  NHR.S_CISADRESS = vm::fmt::lowerText(OwnerAddress.clip());
}

void ownerAsReceiver() {
  NHR.R_NAME = OwnerName.clip();
  NHR.R_CISADRESS = vm::fmt::lowerText(OwnerAddress.clip());
}

// WasImported is asked last because it needs the id that the lookup fills in. Each refusal counts
// one skip here, so callers must not count it again.
bool admitMessage(Targets& targets, MessageKind kind, std::string_view targetName,
                  uint32_t msgNumber) {
  if (!kindSelected(kind)) {
    skipMessage();
    return false;
  }
  uint32_t id = 0;
  uint8_t dbKind = kind, active = 0;
  // A database of the name that is of another kind (a forum message
  // naming a mail database) cannot store the message.
  if (TargetReg(TargetFind, targets, targetName, id, dbKind, active) == 0 || active == 0 ||
      dbKind != kind || ImportFilter == FilterCreateOnly ||
      (kind == KindForum && ImportReimport == 0 && WasImported(id, msgNumber))) {
    skipMessage();
    return false;
  }
  NHR.INTERNAL = id;
  return true;
}

void skipMessage() { ++ProgressSkipped; }

uint32_t drawNumber(uint32_t& counter) { return counter++; }

void numberMail(uint32_t& counter) {
  NHR.MSGNUMBER = drawNumber(counter);
  // Copied rather than drawn again: a counter at 7 gives 7 to both fields and moves to 8.
  NHR.REFNUMBER = NHR.MSGNUMBER;
}

namespace {
int64_t gAppended = 0;
}  // namespace

uint8_t appendMessage() {
  const uint8_t ok = vm::appendTemporary(NewHR);
  // Failed appends are not counted, nor are the TempCC rows of appendRecipient.
  if (ok) ++gAppended;
  return ok;
}

int64_t appendedMessages() { return gAppended; }
void resetAppendedMessages() { gAppended = 0; }

uint8_t appendRecipient(uint32_t mailId, std::string_view name, std::string_view address,
                        std::string_view recipType) {
  TempCC.clear();
  CCT.MAILID = mailId;
  CCT.R_NAME = name;
  CCT.R_CISADRESS = address;
  CCT.RECIPTYPE = recipType;
  return vm::appendTemporary(TempCC);
}

}  // namespace vm::import

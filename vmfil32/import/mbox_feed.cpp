#include "vmfil32/import/mbox_feed.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "vmfil32/import/unix_mbox.h"

namespace vm::import {

namespace {

// Slices prepared ahead of the ticks, per thread.
constexpr std::size_t kAheadPerThread = 4;
// The bytes looked through at a time for a slice's first separator line.
constexpr std::size_t kSearchChunk = 64 * 1024;
// The characters of a line in which a separator's date is looked for.
constexpr std::size_t kSeparatorLook = 200;

std::atomic<MailboxReadHook> gReadHook{nullptr};

MailboxFeedTuning& tuning() {
  static MailboxFeedTuning t;
  return t;
}

// Reads up to len bytes at offset: the bytes read, or -1 when a read failed.
long readAt(int fd, uint64_t offset, char* out, std::size_t len) {
  if (MailboxReadHook hook = gReadHook.load(); hook && !hook(offset)) return -1;
  std::size_t done = 0;
  while (done < len) {
    const ssize_t n = ::pread(fd, out + done, len - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

// The blocks of the file from byte `from` on, as the reader's blocks of the
// source file are read: the bytes past the file's end are blanks.
BlockReader fileBlocks(int fd, uint64_t from) {
  return [fd, from](uint64_t n, char* out) -> long {
    const long got = readAt(fd, from + n * kSourceBlock, out, kSourceBlock);
    if (got < 0) return -1;
    std::memset(out + got, ' ', kSourceBlock - static_cast<std::size_t>(got));
    return got;
  };
}

// Whether a line begins at byte i of text (the byte before it is at i - 1):
// after a LF, or after a CR that no LF follows (the reader's line ends are
// LF, CR LF and CR alone).
bool lineBeginsAt(std::string_view text, std::size_t i) {
  return text[i - 1] == '\n' || (text[i - 1] == '\r' && text[i] != '\n');
}

}  // namespace

MailboxFeedTuning mailboxFeedTuning() {
  MailboxFeedTuning t = tuning();
  if (t.threads < 0) t.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1);
  return t;
}

void setMailboxFeedTuning(const MailboxFeedTuning& t) { tuning() = t; }

void setMailboxReadHook(MailboxReadHook hook) { gReadHook.store(hook); }

struct MailboxFeed::Slice {
  bool empty = false;    // no message begins in it
  bool failed = false;   // a read failed: the messages before the failure stand
  uint64_t begin = 0;    // where its first message begins
  std::vector<FedMail> mails;
};

namespace {

// The slice [from, limit) of the file: where its first message begins (0),
// that none begins in it (1), or that a read failed (-1). A message begins
// at a separator line that begins a line.
int firstMessageIn(int fd, uint64_t size, uint64_t from, uint64_t limit, uint64_t& at) {
  std::string bytes;
  for (uint64_t base = from; base < limit; base += kSearchChunk) {
    // The byte before the chunk, the chunk, and the look of a separator past it.
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kSearchChunk + kSeparatorLook + 1, size - base + 1));
    bytes.resize(want);
    const long got = readAt(fd, base - 1, bytes.data(), want);
    if (got < 0) return -1;
    std::memset(bytes.data() + got, ' ', want - static_cast<std::size_t>(got));
    const std::string_view text(bytes);
    const std::size_t end = static_cast<std::size_t>(std::min<uint64_t>(kSearchChunk, limit - base)) + 1;
    for (std::size_t i = 1; i < end; ++i) {
      const void* f = std::memchr(text.data() + i, 'F', end - i);
      if (!f) break;
      i = static_cast<std::size_t>(static_cast<const char*>(f) - text.data());
      if (lineBeginsAt(text, i) && isSeparatorLine(text.substr(i))) {
        at = base + i - 1;
        return 0;
      }
    }
  }
  return 1;
}

}  // namespace

std::unique_ptr<MailboxFeed> MailboxFeed::start(const Setup& setup) {
  if (setup.threads <= 0 || setup.sliceBytes == 0 || setup.first >= setup.size) return nullptr;
  std::unique_ptr<MailboxFeed> feed(new MailboxFeed(setup));
  if (feed->fd_ < 0 || !feed->started_) return nullptr;
  return feed;
}

namespace {

int64_t slicesOf(const MailboxFeed::Setup& setup) {
  return static_cast<int64_t>((setup.size - setup.first + setup.sliceBytes - 1) / setup.sliceBytes);
}

std::size_t slotsFor(const MailboxFeed::Setup& setup) {
  return std::min<std::size_t>(static_cast<std::size_t>(slicesOf(setup)),
                               kAheadPerThread * static_cast<std::size_t>(setup.threads));
}

}  // namespace

MailboxFeed::MailboxFeed(const Setup& setup)
    : setup_(setup), ring_(slicesOf(setup), slotsFor(setup)), position_(setup.first) {
  fd_ = ::open(setup.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  started_ = ring_.start(setup.threads, [this](std::size_t, int64_t index, Slice& s) { prepare(index, s); }) > 0;
}

MailboxFeed::~MailboxFeed() {
  ring_.stop();
  if (fd_ >= 0) ::close(fd_);
}

void MailboxFeed::prepare(int64_t index, Slice& s) {
  s.mails.clear();
  s.empty = s.failed = false;
  const uint64_t from = setup_.first + static_cast<uint64_t>(index) * setup_.sliceBytes;
  const uint64_t limit = std::min(setup_.size, from + setup_.sliceBytes);
  s.begin = setup_.first;
  if (index > 0) {
    const int found = firstMessageIn(fd_, setup_.size, from, limit, s.begin);
    s.empty = found == 1;
    s.failed = found < 0;
    if (found != 0) return;
  }
  SourceCursor source;
  source.start(static_cast<uint32_t>(setup_.size - s.begin), fileBlocks(fd_, s.begin));
  LineQueue queue;
  while (source.have() && !source.failed()) {
    if (s.begin + source.consumed() >= limit || ring_.stopping()) return;
    queue.clear();
    FedMail m;
    readSeparatedMessage(source, queue, m.linesDropped);
    if (source.failed()) break;
    m.mail = prepareMail(queue, setup_.pegasusDates);
    m.end = s.begin + source.consumed();
    s.mails.push_back(std::move(m));
  }
  s.failed = source.failed();
}

const FedMail* MailboxFeed::next(int waitMs) {
  const rt::RingWait wait(std::max(waitMs, 0));  // a negative wait is none
  while (!ended_ && !stopped_) {
    if (ring_.allTaken()) {
      // Every slice taken: the last message ended the file.
      (position_ >= setup_.size ? ended_ : stopped_) = true;
      break;
    }
    Slice& s = ring_.currentSlot();
    if (!ring_.ready(wait)) return nullptr;
    // A slice begins where the one before ended, else the file changed.
    if (nextMessage_ == 0 && !s.empty && s.begin != position_) {
      stopped_ = true;
      break;
    }
    if (nextMessage_ < s.mails.size()) return &s.mails[nextMessage_];
    if (s.failed) {
      stopped_ = true;
      break;
    }
    s.mails.clear();
    ring_.advance();
    nextMessage_ = 0;
  }
  return nullptr;
}

void MailboxFeed::pop() {
  position_ = ring_.currentSlot().mails[nextMessage_].end;
  ++nextMessage_;
}

}  // namespace vm::import

// The messages of a mailbox read by its separator lines, read and prepared
// on threads of their own ahead of the import's ticks. The file is cut into
// slices of bytes; each thread reads a slice through a descriptor of its
// own, from the first separator line that begins a line in it on, message
// after message as the mailbox reader reads them (readSeparatedMessage),
// up to the first message that begins past the slice (which it reads whole,
// however far it runs), and prepares each message as the storing of mail
// would (prepareMail: its header parsed, its text decoded). That is a
// function of the message's bytes alone, so the ticks take the prepared
// messages in file order and store them as the reader would have stored
// what it read itself. Numbers, targets, skip rules and the records stay
// with the ticks. The slices go round a ring of slots (rt::WorkRing: the
// order, the waits and the threads).
//
// Where the threads cannot go on as the reader would, the feed stops at
// the last message taken and says where it ended, so that the ticks read
// on from there themselves: a read that fails, or slices that do not meet
// where the one before ended (the file changed under the threads).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/records/workring.h"
#include "vmfil32/import/mail_lines.h"

namespace vm::import {

// The threads that prepare a mailbox's messages (0: the reader reads and
// prepares every message on its own thread), and the bytes of a slice.
// The default takes as many threads as the cores allow, up to four, and
// slices of a megabyte; a file of fewer than two slices is read without
// threads. Tests set their own.
struct MailboxFeedTuning {
  int threads = -1;  // -1: as the cores allow
  uint64_t sliceBytes = 1 << 20;
};
MailboxFeedTuning mailboxFeedTuning();
void setMailboxFeedTuning(const MailboxFeedTuning& tuning);
// Tests: called by a thread before each block it reads (its offset in the
// file); false makes the read fail. nullptr: none.
using MailboxReadHook = bool (*)(uint64_t offset);
void setMailboxReadHook(MailboxReadHook hook);

// A prepared message and the bytes of the file up to its end.
struct FedMail {
  PreparedMail mail;
  uint32_t linesDropped = 0;  // header lines past the bound, and long lines cut
  uint64_t end = 0;
};

class MailboxFeed {
 public:
  struct Setup {
    std::string path;
    uint64_t first = 0;  // where the first message (its separator line) begins
    uint64_t size = 0;   // the bytes the import reads of the file
    int threads = 1;
    uint64_t sliceBytes = 1 << 20;
    bool pegasusDates = false;
  };
  // Null when the file cannot be opened or no thread can start.
  static std::unique_ptr<MailboxFeed> start(const Setup& setup);
  ~MailboxFeed();  // stops the threads and waits for them
  MailboxFeed(const MailboxFeed&) = delete;
  MailboxFeed& operator=(const MailboxFeed&) = delete;

  // The next message in file order once it is prepared, waiting up to
  // `waitMs` for it; nullptr while it is not ready, once every message has
  // been taken (ended()) and once the feed has stopped (stopped()). It stays
  // the next one until pop().
  const FedMail* next(int waitMs);
  void pop();
  bool ended() const { return ended_; }
  // The threads could not go on: the file is to be read on from position().
  bool stopped() const { return stopped_; }
  // The end of the last message taken (where the first begins before).
  uint64_t position() const { return position_; }

  struct Slice;

 private:
  explicit MailboxFeed(const Setup& setup);
  void prepare(int64_t index, Slice& s);

  Setup setup_;
  int fd_ = -1;
  rt::WorkRing<Slice> ring_;  // slices of bytes
  bool started_ = false;  // a thread started
  std::size_t nextMessage_ = 0;
  uint64_t position_ = 0;
  bool ended_ = false;
  bool stopped_ = false;
};

}  // namespace vm::import

// The word occurrences of purged messages. A purge deletes messages first
// and takes their occurrences out of the master index afterwards; each
// word's count in the word list is lowered in the same transaction as the
// removal of its occurrences, so that every commit leaves the word list
// counting what the master index holds. From the first deletion it commits
// until its occurrences are all out, the database carries
// MarkPurgedWordsPending: a purge that ends before (a crash) leaves the
// mark and the occurrences of messages that have no header any more, which
// is how the next purge, the next open of the database or the indexing
// state check find them and finish the removal.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "runtime/records/recordfile.h"

namespace rt {
class JobLock;
}

namespace vm {
class TickBudget;
}

namespace vm::words {

// Occurrences removed per word ID that the word list does not count yet.
using RemovedWords = std::map<int32_t, int32_t>;

// The occurrences of message `id` leave MasIdx (open, in the caller's
// transaction), added up per word in `removed`. The number removed, or -1
// after the report of a failed delete (the transaction rolled back).
int64_t removeOccurrences(uint32_t id, RemovedWords& removed);

// Up to `limit` words of `removed` (0: all), the lowest IDs first, leave it
// and lose their removed occurrences from their count in WordList (open,
// in the transaction of the removal); a word left at 0 or below goes. The
// words changed, or -1 after the report of a failed write (the transaction
// rolled back).
int64_t lowerWordCounts(RemovedWords& removed, std::size_t limit = 0);

// The messages that the master index leads to and that have no header any
// more: its message IDs in ascending order, each once (a skip over its
// message key, RecordFile::distinctValues), looked up a slice at a time on
// the header key of the database kind (MasIdx and the headers, Mail or
// MsgNmbr, open). Read outside any transaction, so the look-ups see what
// is committed.
class OrphanedMessages {
 public:
  explicit OrphanedMessages(uint8_t kind);
  ~OrphanedMessages();
  OrphanedMessages(const OrphanedMessages&) = delete;
  OrphanedMessages& operator=(const OrphanedMessages&) = delete;

  // Looks at further messages while the budget lasts (a slice at least);
  // true once every message has been looked at, or after a read error.
  bool step(const TickBudget& budget);
  bool failed() const { return failed_; }
  // The messages found so far, in ascending order.
  const std::vector<uint32_t>& found() const { return found_; }
  // How far through the message IDs of the master index it is, 0 to 1.
  double share() const;

 private:
  bool slice();

  rt::RecordFile& headers_;
  const rt::Key& idKey_;
  int64_t after_ = -1;    // the last message looked at
  uint32_t highest_ = 0;  // the highest message ID of the master index
  bool started_ = false, done_ = false, failed_ = false;
  std::vector<uint32_t> found_;
};

// The job lock on the active database's directory held by whoever removes
// the occurrences of purged messages, so that none takes the mark of a
// running purge for that of one that ended early: a purge from its start
// to its end, and the repair below. False when another holder has it (a
// lock file that cannot be opened leaves it untaken, and true).
bool lockPurgedWords(rt::JobLock& lock);

// When the active database carries MarkPurgedWordsPending and no purge
// runs on it: the occurrences of its messages that are gone leave the word
// index with their words' counts, and the mark goes. Nothing happens while
// another user holds the word index or the headers (an indexing run); the
// mark then waits. Opens and closes the files it needs (counted).
void finishPurgedWords();

}  // namespace vm::words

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
#include <memory>
#include <vector>

#include "runtime/records/joblock.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "vmfil32/store/repairbox.h"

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
  // `slice`: the messages looked up at once (a step does one at least).
  explicit OrphanedMessages(uint8_t kind, std::size_t slice = 8192);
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
  std::size_t slice_;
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

// The repair of a database that carries MarkPurgedWordsPending, as a job
// on its window's timer: it looks for the messages gone (OrphanedMessages,
// within each tick's budget), then takes their occurrences out a stretch at
// a time, lowering their words' counts in the stretch's transaction, which
// commits on its own thread; when all are out, the mark goes. Stopped, it
// rolls back the stretch it has not committed: every commit leaves the
// word list counting what the master index holds, the occurrences left
// lead to messages that are gone (a search keeps only the messages that
// have a header), and the mark stays for the next repair.
class PurgedWordsRepair : public BoxJob {
 public:
  explicit PurgedWordsRepair(JobHost& host);
  ~PurgedWordsRepair() override;
  PurgedWordsRepair(const PurgedWordsRepair&) = delete;
  PurgedWordsRepair& operator=(const PurgedWordsRepair&) = delete;

  // When the active database carries the mark and no purge runs on it:
  // takes the job lock, opens the files (counted) and shows the status;
  // true when the repair is to run. Nothing runs while another user holds
  // the word index or the headers (an indexing run): the mark then waits.
  bool begin();
  // BoxJob: a tick within its budget; a stop. jobEnded() of the host when
  // the job is over.
  void tick() override;
  void stop() override;

  bool over() const { return phase_ == Over; }
  // Every occurrence of a message gone has left, and the mark with them.
  bool repaired() const { return repaired_; }
  // The messages whose occurrences have left so far (committed).
  std::size_t removedMessages() const { return committedAt_; }

 private:
  enum Phase { Looking, Removing, Lowering, Committing, Over };
  bool look(const TickBudget& budget);
  bool remove(const TickBudget& budget);
  bool lower(const TickBudget& budget);
  bool committed();
  void end();
  void showRemoval();

  JobHost& host_;
  rt::JobId job_;
  uint8_t kind_ = 0;
  uint32_t database_ = 0;
  Phase phase_ = Over;
  bool filesOpen_ = false, repaired_ = false;
  rt::JobLock lock_;
  std::unique_ptr<OrphanedMessages> orphans_;
  std::vector<uint32_t> messages_;  // the messages gone, ascending
  std::size_t at_ = 0;              // the next one whose occurrences leave
  std::size_t committedAt_ = 0;     // at_ as of the last commit
  int64_t stretch_ = 0;             // occurrences removed in the open transaction
  RemovedWords removed_;            // and their words
  rt::BackgroundCommit commit_;
};

// The repair of the active database in the box of the opening (a modal
// box with a bar and Abort), when it carries MarkPurgedWordsPending.
// Stopped by the user, the mark stays for the next open.
void finishPurgedWords();

}  // namespace vm::words

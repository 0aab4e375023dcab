// The word indexer: builds and keeps the word index of the active database,
// the word list (WordList: each word with the number of messages that hold
// it) and the master index (MasIdx: one record per message and word).
//
// A run is a state machine that its progress window drives, one bounded
// step per timer tick:
//   1 take the words of the purge list out (they go to the stop list),
//   4 delete the pairs of the words taken out, 5 delete those words
//   (a failed deletion ends the run failed; the purge list is kept then,
//   so that the next run takes its words out again),
//   8 prepare, 9 index messages in record order and flush.
// The messages are read and prepared (their words found) on threads of
// their own (textfeed.h) and taken in file order on the ticks. Pairs and
// word counts collect in memory and are written by a flush when 1,000,000
// pairs are waiting (each flush is a commit of several syncs to disk and
// rewrites the counts of most of the words met, and the next flush waits
// for both: 50,000 pairs a flush spent most of a run in them, and 200,000
// still a fifth); each flush is one transaction over the word list and
// the master index, so a failed write leaves both as they were before it;
// the resume position and its count of messages go into the database's
// Forums record in the same transaction, so a run that ends anywhere (a
// crash included) resumes exactly after what its flushes stored. A flush
// writes its words on a tick and then its pairs and its commit on the
// transaction's own thread, while the ticks go on indexing the next
// stretch in memory. A full run marks the database (MarkWordIndexIncomplete)
// before it removes the old index and clears the mark only when it, or the
// partial run that resumes it, has indexed every message. It removes the old
// master index and leaves the new one's word key to one build at its end;
// both run on a thread of their own while the ticks wait for them. Windows
// that had the index files open when the run began have them open again
// when it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/records/keybuild.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/threadreads.h"
#include "runtime/records/transaction.h"
#include "vmfil32/store/jobhost.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/wordindex/indexbook.h"
#include "vmfil32/wordindex/textfeed.h"
#include "vmfil32/wordindex/wordtable.h"

namespace vm::words {

enum IndexMode : uint8_t {
  IndexPartial = 0,
  IndexFull = 1,
  IndexPurgeOnly = 2,  // only the purge list waits
};

enum IndexState : int {
  StatePurgeList = 1,
  StateDeletePairs = 4,
  StateDeleteWords = 5,
  StatePrepare = 8,
  StateIndex = 9,
  StateBuildKeys = 10,  // the end of a run: the keys left to the end are being built
  StateEnded = 0,
};

// How much a tick does and when a flush starts (tests shrink them).
struct IndexerLimits {
  int tickMilliseconds = 30;     // work per tick
  int messagesPerTick = 0;       // 0: as many as the time allows; else a tick waits for them
  size_t flushPairs = 1000000;   // pairs that start a flush
  uint32_t commonAfter = 10000;  // messages indexed before common words may move
  int prepareThreads = -1;       // threads preparing the texts; -1 as the cores allow, 0 none
};

// What the progress window shows, besides what every job asks (JobHost:
// the bar in percent of the cleanup's step). jobEnded: the run is over.
class IndexerHost : public virtual JobHost {
 public:
  // The counters, and the bar at count of total.
  virtual void showCounters(int64_t count, int64_t total) = 0;
  // While words are taken out: the caption instead of the counters, and the
  // bar of the current step.
  virtual void showCleanup(bool on) = 0;
  virtual void enableBreak(bool on) = 0;
};

class WordIndexer {
 public:
  WordIndexer(IndexerHost& host, uint8_t mode, const IndexBook& book, uint8_t kind,
              IndexerLimits limits = {});
  ~WordIndexer();
  WordIndexer(const WordIndexer&) = delete;
  WordIndexer& operator=(const WordIndexer&) = delete;

  // Reads the options and sets the circumflex rule. False (result 2, after
  // the box) when the options cannot be read: nothing opens.
  bool start();
  // The window's open event: asks before a full run destroys an index,
  // opens the files and picks the first state; may end the run at once.
  void open();
  // One step of the current state.
  void tick();
  // Break: true when the run ends (it is refused while a flush runs, while
  // words are being taken out, while the old index of a full run is being
  // removed and while the last keys are built). Refused while a flush runs,
  // it holds the run at the end of that flush (breakHeld()), so that it is
  // taken when asked again.
  bool requestBreak();
  bool breakHeld() const { return breakHeld_; }

  bool ended() const { return state_ == StateEnded; }
  int state() const { return state_; }
  uint8_t result() const { return result_; }
  const IndexBook& book() const { return book_; }
  bool flushing() const { return flushPhase_ != 0; }
  int64_t count() const { return count_; }
  int64_t total() const { return total_; }

 private:
  struct WordEntry {
    int32_t id = 0;
    int32_t count = 0;
    int64_t position = 0;      // in WordList; 0 while not written
    uint8_t dirty = 0;         // 1 count raised, 2 new word
    bool stop = false;         // a stop word: never indexed
    uint32_t lastMessage = 0;  // the message last counted
  };
  using WordMap = WordTable<WordEntry>;
  using WordNode = WordMap::Node;

  // indexer.cpp
  void prepare();
  bool takeOutLeftovers();
  // Whether the run may index more texts than about one flush holds.
  bool manyTexts();
  // The count of the texts to index, once it has come (waited for while
  // the tick's time lasts): total_ is set. False while it runs.
  bool takeTotal();
  void indexStep();
  bool mustWait(const PreparedMessage& m) const;
  bool indexMessage(const PreparedMessage& m);
  void indexWord(const PreparedWord& pw, uint32_t message);
  WordNode* lookUp(const PreparedWord& pw);
  bool isCommon(int32_t count) const;
  void moveToStopList(const std::string& word, WordEntry& entry);
  void writeStopWords();
  void writeMovedStopWords();
  int64_t lastPairPosition();
  bool feedFailed();
  void beginFlush();
  bool flushStep();
  bool writeWords();
  bool commitFlush();
  void flushFailed(const std::string& file, uint32_t message);
  void flushEnded();
  bool movesToTakeOut() const;
  void endMoves();
  void endRun();
  void completeEnd();
  void finishRun();
  bool openFiles();
  void endRefused();
  void deleteOldIndex();
  void closeFiles();
  void giveBackOpens();
  bool timeUp(int done) const;

  // wordremoval.cpp
  void purgeList();
  void deletePairs();
  void deleteWords();
  void beginCleanup(int state);
  bool cleanupCommitted();
  void beginCleanupTick();
  void endCleanupTick();
  void deleteFailed(bool commit = false);  // of a deletion, or of the commit of a tick's deletions
  void endPurgeList();

  IndexerHost& host_;
  uint8_t mode_;
  IndexBook book_;
  uint8_t kind_;
  IndexerLimits limits_;
  rt::JobId job_;
  int state_ = StateEnded;
  uint8_t result_ = 2;
  bool started_ = false;
  bool filesOpen_ = false;
  // The index files other windows held open when the run began, and how often.
  std::vector<std::pair<int, int32_t>> heldElsewhere_;

  // Options of the run.
  bool indexNumbers_ = true;
  bool indexFooters_ = false;
  bool commonWords_ = true;

  // Indexing.
  std::unique_ptr<TextFeed> feed_;
  // The count of the texts to index, on its thread on a large file: the
  // indexing waits for it (total_ is the bar's total and decides flushes).
  std::unique_ptr<rt::RecordCount> totalCount_;
  int64_t lastRead_ = 0;        // position of the MsgText record read last
  uint32_t position_ = 0;       // the resume position in memory
  uint32_t indexed_ = 0;        // messages indexed
  uint32_t indexedAtPosition_ = 0;
  int64_t count_ = 0, total_ = 0;
  int64_t savedCount_ = 0, savedTotal_ = 0;
  bool textsDone_ = false;
  int32_t lastWordId_ = 0;
  bool consult_ = false;        // WordList may hold words
  WordMap words_;  // the words met and the stop words, one look-up a word
  uint32_t highestIndexed_ = 0;  // no message above it has committed pairs in the master index
  std::vector<WordNode*> dirtyWords_;  // of the stretch being indexed
  std::vector<MasIdxRecord> pairs_;
  std::vector<uint32_t> stretchMessages_;  // the messages of pairs_
  bool stretchInOrder_ = true;  // ascending: pairs_ is in key order
  std::unordered_set<uint32_t> pendingMessages_;  // messages with pairs not yet committed
  bool readError_ = false;
  int64_t bookRow_ = 0;  // the database's Forums record, written with each flush

  // Flushing: the stretch a flush writes.
  int flushPhase_ = 0;  // 0 none, 1 words, 2 pairs and commit on the transaction's thread
  size_t flushNext_ = 0;
  std::vector<WordNode*> flushWords_;
  std::vector<MasIdxRecord> flushPairs_;
  std::vector<uint32_t> flushMessages_;
  int64_t flushRead_ = 0;      // the position it stores
  uint32_t flushIndexed_ = 0;  // and the messages indexed up to it
  bool breakHeld_ = false;
  std::vector<std::string> stopsToWrite_;  // moved to the stop list, for the next flush
  std::unique_ptr<rt::Transaction> txn_;
  bool error_ = false;
  bool rollbackFailed_ = false;
  bool fullKeysLeft_ = false;  // a full run builds the master index's word key at its end
  bool oldIndexRemoved_ = false;  // a full run has begun removing the index it replaces
  bool countKeyLeft_ = false;  // the word list's count key is built at the end
  bool ending_ = false;
  bool finalFlush_ = false;  // the end of the run waits for this flush
  std::unique_ptr<rt::KeyBuild> build_;
  std::unique_ptr<rt::TableDrop> drop_;  // the old master index of a full run being removed

  // Taking words out.
  std::vector<int32_t> moved_;  // word ids, sorted
  size_t movedNext_ = 0;
  int64_t scanFrom_ = 0, scanTo_ = 0;  // positions of the master index walked
  // Where the key is left to the end: the last position that may hold a pair
  // of a word moved so far, and whether the flush committing when a word
  // moved holds some (its end is that position then).
  int64_t movedPairsTo_ = 0;
  bool movedInFlush_ = false;
  int32_t movedCount_ = 0;
  bool cleanupInterrupted_ = false;
  bool movesAtEnd_ = false;  // the run ends once the words are out
  bool leftoversChecked_ = false;
  std::unique_ptr<rt::Transaction> cleanupTxn_;  // the deletions of a tick
  bool removalFailed_ = false;  // a deletion failed: the run ends failed
  bool tickFailed_ = false;     // a deletion of this tick's transaction failed (and was shown)
  bool pairsLeft_ = false;      // of the words being taken out: they stay in the word list
  bool purgeListTaken_ = false;  // the words being taken out are the purge list's
  int32_t purgeIdsTo_ = 0;  // the highest word id of the purge list while it is kept
};

}  // namespace vm::words

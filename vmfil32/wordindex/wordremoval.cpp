// Taking words out of the word index while the indexer runs: the words the
// user deleted in the word list (waiting in the purge list) and the words so
// common that the indexer moved them to the stop list. Each goes to the stop
// list; its pairs leave the master index and its record the word list.
#include <algorithm>

#include "runtime/records/error.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/wordindex/indexer.h"

namespace vm::words {

namespace {

constexpr int64_t kPairsPerStatement = 5000;  // deleted through the word key
constexpr int64_t kPositionsPerStatement = 50000;  // pairs walked a statement where that key waits for its build
constexpr int kCleanupTimeoutSeconds = 5;

}  // namespace

// A deletion failed (its box says so) and the cleanup goes on; the run ends
// failed. Pairs left in the master index keep their words in the word list.
void WordIndexer::deleteFailed(bool commit) {
  removalFailed_ = true;
  if (state_ == StateDeletePairs) pairsLeft_ = true;
  // A deletion that failed may undo the tick's transaction, whose commit
  // then fails too: its box has been shown.
  if (commit && tickFailed_) return;
  tickFailed_ = true;
  rt::RecordFile& file = state_ == StateDeletePairs ? MasIdx : WordList;
  rt::ui::message("Record delete error!\r\n" + rt::errorText(), file.name());
}

// The purge list is emptied once its words are out. While a deletion of
// them failed it stays for the next run, which takes them out again, and
// no new word takes the id of one of them meanwhile; a full run builds the
// index anew without them.
void WordIndexer::endPurgeList() {
  purgeListTaken_ = false;
  if (removalFailed_ && mode_ != IndexFull) return;
  if (PurgeIdx.empty() == rt::NoError) purgeIdsTo_ = 0;
}

void WordIndexer::beginCleanup(int state) {
  state_ = state;
  movedNext_ = 0;
  scanFrom_ = 0;
  scanTo_ = 0;
  host_.enableBreak(false);
  host_.showCleanup(true);
  host_.showProgress(0, static_cast<double>(moved_.size()));
  if (state == StateDeletePairs) {
    host_.showStatus("Deleting orphaned word indexes");
    // Without the word key the index is walked by position, up to the last
    // flush that may hold pairs of the words moved.
    if (fullKeysLeft_) {
      const int64_t last = lastPairPosition();  // INT64_MAX: it cannot be read, nothing is walked
      if (last != INT64_MAX) scanTo_ = movedInFlush_ ? last : std::min(movedPairsTo_, last);
    }
  } else {
    host_.showStatus("Purging deleted index words");
  }
}

// State 1: the purge list's words go to the stop list.
void WordIndexer::purgeList() {
  host_.showCleanup(true);
  host_.showStatus("Moving deleted index words to Ignore list");
  int64_t sum = 0;
  purgeListTaken_ = true;
  PurgeIdx.set(nullptr);
  while (PurgeIdx.next() == rt::NoError) {
    purgeIdsTo_ = std::max(purgeIdsTo_, PUR.WORDID);
    WOR.WORDID = PUR.WORDID;
    if (WordList.get(WOR_by_WordId) != rt::NoError) continue;
    sum += int32_t{WOR.WORDCOUNT};
    int32_t id = WOR.WORDID;
    auto at = std::lower_bound(moved_.begin(), moved_.end(), id);
    if (at == moved_.end() || *at != id) moved_.insert(at, id);
    std::string word = WOR.THEWORD.clip();
    STO.THEWORD = word;
    if (StopWords.get(STO_BY_THEWORD) != rt::NoError) {
      STO.THEWORD = word;
      UppDat(StopWords, UpdAdd, UpdRelease);
    }
  }
  if (sum == 0 || MasIdx.hasRecords() <= 0) {
    endPurgeList();
    moved_.clear();
    host_.showCleanup(false);
    state_ = StatePrepare;
    return;
  }
  beginCleanup(mode_ == IndexFull ? StateDeleteWords : StateDeletePairs);
}

// The deletions of a tick go in one transaction, committed on the
// transaction's thread (each deletion on its own committed with its syncs):
// whether the tick may go on, the commit of the tick before it over.
bool WordIndexer::cleanupCommitted() {
  if (cleanupTxn_ && cleanupTxn_->committing()) {
    if (!cleanupTxn_->awaitCommit([this] { return !timeUp(0); })) return false;
    if (cleanupTxn_->finishCommit()) deleteFailed(true);
  }
  cleanupTxn_.reset();
  return true;
}

void WordIndexer::beginCleanupTick() {
  tickFailed_ = false;
  cleanupTxn_ = std::make_unique<rt::Transaction>(std::vector<rt::RecordFile*>{&MasIdx, &WordList},
                                                  kCleanupTimeoutSeconds);
  if (cleanupTxn_->error()) cleanupTxn_.reset();  // the deletions commit one by one then
}

void WordIndexer::endCleanupTick() {
  if (cleanupTxn_ && cleanupTxn_->startCommit()) deleteFailed(true);
}

// State 4: the pairs of the words taken out leave the master index.
void WordIndexer::deletePairs() {
  if (!cleanupCommitted()) return;
  const bool done = fullKeysLeft_ ? scanFrom_ >= scanTo_ : movedNext_ >= moved_.size();
  if (done) {
    beginCleanup(StateDeleteWords);
    return;
  }
  beginCleanupTick();
  if (fullKeysLeft_) {
    // The word key is built at the end of this run: walk the index by position.
    std::vector<int64_t> ids(moved_.begin(), moved_.end());
    while (scanFrom_ < scanTo_) {
      int64_t upTo = MasIdx.rangeEnd(scanFrom_, kPositionsPerStatement);
      if (upTo < 0) {  // the words whose pairs are left stay listed
        deleteFailed();
        scanFrom_ = scanTo_;
        break;
      }
      upTo = std::min(scanTo_, upTo);
      if (MasIdx.eraseInRange(scanFrom_, upTo, "WORDID", ids) < 0) deleteFailed();
      scanFrom_ = upTo;
      host_.showProgress(static_cast<double>(scanFrom_), static_cast<double>(scanTo_));
      if (timeUp(0)) break;
    }
  } else {
    while (movedNext_ < moved_.size()) {
      MAS.WORDID = static_cast<uint32_t>(moved_[movedNext_]);
      int64_t n = MasIdx.eraseByKey(MAS_by_WordId, 1, kPairsPerStatement);
      if (n < 0) deleteFailed();
      if (n < kPairsPerStatement) {
        ++movedNext_;
        host_.showProgress(static_cast<double>(movedNext_), static_cast<double>(moved_.size()));
      }
      if (timeUp(0)) break;
    }
  }
  endCleanupTick();
}

// State 5: the words leave the word list, unless some of their pairs could
// not leave the master index: a word stays listed until its pairs are gone,
// so that a later run finds it again and no new word takes its id.
void WordIndexer::deleteWords() {
  if (!cleanupCommitted()) return;
  if (movedNext_ < moved_.size() && !pairsLeft_) {
    beginCleanupTick();
    while (movedNext_ < moved_.size()) {
      WOR.WORDID = moved_[movedNext_++];
      if (WordList.eraseByKey(WOR_by_WordId, 1) < 0) deleteFailed();
      if (timeUp(0)) break;
    }
    endCleanupTick();
    host_.showProgress(static_cast<double>(movedNext_), static_cast<double>(moved_.size()));
    return;
  }
  // The words taken out are stop words from now on: nothing writes them again.
  for (WordNode& n : words_.nodes())
    if (!n.entry.stop && std::binary_search(moved_.begin(), moved_.end(), n.entry.id)) {
      n.entry.stop = true;
      n.entry.dirty = 0;
      n.entry.position = 0;
    }
  moved_.clear();
  movedNext_ = 0;
  pairsLeft_ = false;
  if (purgeListTaken_) endPurgeList();
  host_.enableBreak(true);
  host_.showCleanup(false);
  if (movesAtEnd_) {
    movesAtEnd_ = false;
    completeEnd();
    return;
  }
  if (cleanupInterrupted_) {
    cleanupInterrupted_ = false;
    count_ = savedCount_;
    total_ = savedTotal_;
    position_ = static_cast<uint32_t>(lastRead_);
    indexedAtPosition_ = indexed_;
    host_.showCounters(count_, total_);
    host_.showStatus("Indexing messages");
    state_ = StateIndex;
    if (textsDone_) endRun();
    return;
  }
  if (mode_ == IndexPurgeOnly) {
    endRun();
    return;
  }
  state_ = StatePrepare;
}

}  // namespace vm::words

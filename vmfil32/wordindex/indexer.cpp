#include "vmfil32/wordindex/indexer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "runtime/records/error.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/wordrules.h"
#include "vmfil32/wordindex/fixup.h"
#include "vmfil32/wordindex/textprep.h"
#include "vmfil32/wordindex/wordscan.h"

namespace vm::words {

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point gTickStart;

constexpr int kProgressEvery = 50;
constexpr int kFlushTimeoutSeconds = 5;
// About the distinct words of a message: the texts whose pairs fill a flush.
constexpr int64_t kPairsPerText = 100;

// The status a run ends with: done, failed after it began to change the
// index, or ended before it changed anything.
constexpr const char* kRunFinished = "Indexing finished!";
constexpr const char* kRunFailed = "Indexing failed!";
constexpr const char* kFlushing = "Flushing Buffers/Building Indexes";
constexpr const char* kRunNotDone = "Indexing did not take place.";

bool option(uint8_t item) {
  std::string text;
  uint8_t b = 0;
  int32_t l = 0;
  LPVars(DirGet, item, text, b, l);
  return b != 0;
}

// Whether the word index of the active database holds records.
bool indexFilled() {
  return rt::tableRecords(BuildFileName(FnWordList)) > 0 ||
         rt::tableRecords(BuildFileName(FnMasIdx)) > 0;
}

void corruptBox(const std::string& first, const std::string& what) {
  rt::ui::message(first, "Unexpected Error");
  rt::ui::message(what + "|The data set is corrupt.|Please restore from a backup.", "Corrupt Data");
}

}  // namespace

WordIndexer::WordIndexer(IndexerHost& host, uint8_t mode, const IndexBook& book, uint8_t kind,
                         IndexerLimits limits)
    : host_(host), mode_(mode), book_(book), kind_(kind), limits_(limits), job_(rt::newJobId()) {}

WordIndexer::~WordIndexer() {
  rt::JobScope scope(job_);
  txn_.reset();  // an unfinished flush is rolled back
  cleanupTxn_.reset();
  if (build_) build_->finish();
  drop_.reset();
  if (filesOpen_) closeFiles();
  giveBackOpens();
}

bool WordIndexer::timeUp(int done) const {
  if (limits_.messagesPerTick > 0 && done >= limits_.messagesPerTick) return true;
  return Clock::now() - gTickStart >= std::chrono::milliseconds(limits_.tickMilliseconds);
}

bool WordIndexer::start() {
  // The options are kept in memory by the options store; reading them fails
  // only when that store stops the program.
  indexNumbers_ = option(WordIndexNumbers);
  bool forumCommon = option(WordForumStopWords), newsCommon = option(WordNewsStopWords),
       mailCommon = option(WordMailStopWords), forumFooters = option(WordForumFooters),
       newsFooters = option(WordNewsFooters);
  commonWords_ = kind_ == KindMail ? mailCommon : kind_ == KindNewsgroup ? newsCommon : forumCommon;
  indexFooters_ = kind_ == KindMail || (kind_ == KindNewsgroup ? newsFooters : forumFooters);
  StartWordHash[static_cast<unsigned char>('^')] = 1;
  started_ = true;
  return true;
}

// Every file of the run, all or none: false, with none open, when an open
// is refused.
bool WordIndexer::openFiles() {
  auto headers = [this](uint8_t action) {
    if (kind_ == KindMail)
      OP_CLOSE(action, FnMail);
    else
      OP_CLOSE(action, FnMsgNmbr, FnThreads);
  };
  OP_CLOSE(OpOpenExclusive, FnMsgText, FnMasIdx, FnPurgeIdx, FnStopWords, FnWordList);
  if (vm::openRefused()) return false;
  headers(OpOpenExclusive);
  bool refused = vm::openRefused();
  if (!refused) {
    OP_CLOSE(OpOpenShared, FnForums);
    refused = vm::openRefused();
    if (refused) headers(OpCloseCounted);
  }
  if (refused) {
    OP_CLOSE(OpCloseCounted, FnMsgText, FnMasIdx, FnPurgeIdx, FnStopWords, FnWordList);
    return false;
  }
  filesOpen_ = true;
  return true;
}

// An open of the run was refused (another user holds the file, or it
// cannot be made for want of room; its box said so): the run ends at once
// as not done. At its opening it has read or written nothing of the index;
// a full run refused the new files once its old index is gone has failed,
// the index incomplete and marked so.
void WordIndexer::endRefused() {
  if (filesOpen_) closeFiles();
  host_.showStatus(oldIndexRemoved_ ? kRunFailed : kRunNotDone);
  result_ = 2;
  state_ = StateEnded;
  host_.jobEnded();
}

void WordIndexer::closeFiles() {
  feed_.reset();
  OP_CLOSE(OpCloseCounted, FnMsgText, FnMasIdx, FnPurgeIdx, FnStopWords, FnWordList, FnForums);
  if (kind_ == KindMail)
    OP_CLOSE(OpCloseCounted, FnMail);
  else
    OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnThreads);
  filesOpen_ = false;
  giveBackOpens();
}

// The index files are open again as often as other windows had them open
// when the run began (the new files, after a full run).
void WordIndexer::giveBackOpens() {
  for (const auto& [number, held] : heldElsewhere_)
    for (int32_t open = fileOpenCount(number); open < held; ++open)
      OP_CLOSE(OpOpenShared, number);
  heldElsewhere_.clear();
}

void WordIndexer::open() {
  rt::JobScope scope(job_);
  if (!started_ && !start()) return;
  // Other windows (the message browses) may hold the index files open; a
  // full run removes and rebuilds them, which closes them for every holder.
  for (int n : {FnWordList, FnMasIdx, FnPurgeIdx})
    heldElsewhere_.emplace_back(n, fileOpenCount(n));
  if (mode_ == IndexFull && !rt::ui::unattended() && book_.recsLastTime != 0) {
    OP_CLOSE(OpOpenShared, FnWordList, FnMasIdx);
    if (vm::openRefused()) return endRefused();
    bool filled = WordList.hasRecords() > 0 || MasIdx.hasRecords() > 0;
    int answer = rt::ui::ButtonYes;
    if (filled)
      answer = rt::ui::message(
          "This will DELETE the current Wordlist & Master Index.|All messages in the file will "
          "be indexed.|Are you SURE you want to continue?",
          "Warning", rt::ui::Icon::Question, rt::ui::ButtonYes | rt::ui::ButtonNo, rt::ui::ButtonNo);
    OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
    if (answer != rt::ui::ButtonYes) {
      result_ = 2;
      state_ = StateEnded;
      host_.jobEnded();
      return;
    }
  }
  OP_CLOSE(OpOpenShared, FnPurgeIdx);
  if (vm::openRefused()) return endRefused();
  bool purge = PurgeIdx.hasRecords() > 0;
  OP_CLOSE(OpCloseCounted, FnPurgeIdx);
  if (purge) {
    state_ = StatePurgeList;
  } else {
    state_ = StatePrepare;
    if (mode_ == IndexFull) {
      OP_CLOSE(OpDeleteFile, FnPurgeIdx);
      // An index to lose: every file of the run opens before it goes.
      if (indexFilled() && !openFiles()) return endRefused();
      deleteOldIndex();
      host_.showStatus("Preparing for Word Indexing");
      return;  // the new files open when the old index is gone
    }
  }
  if (!openFiles()) endRefused();
}

// A full run builds from nothing. The master index may hold many millions
// of records, and removing it reads every page of it: it goes on a thread of
// its own while the ticks wait (prepare()).
void WordIndexer::deleteOldIndex() {
  // From here until the run has ended the index is incomplete, whatever
  // ends the run: the mark and the blank position say so to the next start.
  vm::setDatabaseMark(Mem.ForumNumber, MarkWordIndexIncomplete, true);
  oldIndexRemoved_ = true;
  removalFailed_ = false;  // what a failed deletion left goes with the old index
  book_ = IndexBook{0, 0, 1};
  OP_CLOSE(OpOpenShared, FnForums);
  putIndexBook(indexBookRow(Mem.ForumNumber), book_);
  OP_CLOSE(OpCloseCounted, FnForums);
  OP_CLOSE(OpDeleteFile, FnWordList);
  OP_CLOSE(OpCloseForced, FnMasIdx);
  drop_ = std::make_unique<rt::TableDrop>(std::vector<std::string>{BuildFileName(FnMasIdx)});
}

void WordIndexer::tick() {
  rt::JobScope scope(job_);
  gTickStart = Clock::now();
  switch (state_) {
    case StatePurgeList: purgeList(); break;
    case StateDeletePairs: deletePairs(); break;
    case StateDeleteWords: deleteWords(); break;
    case StatePrepare: prepare(); break;
    case StateBuildKeys:
      if (build_->done()) finishRun();
      break;
    case StateIndex:
      if (totalCount_) {
        if (takeTotal()) host_.showCounters(count_, total_);
      } else if (flushPhase_ == 1) {
        flushStep();
      } else if (flushPhase_ == 2) {
        // The next stretch while the flush commits; then the flush's end,
        // waited for while the tick's time lasts.
        if (!ending_) indexStep();
        if (flushPhase_ == 2 && txn_->awaitCommit([this] { return !timeUp(0); })) flushStep();
      } else {
        indexStep();
      }
      break;
    default: break;
  }
}

bool WordIndexer::requestBreak() {
  rt::JobScope scope(job_);
  if (state_ == StateEnded) return true;
  if (flushPhase_ && !ending_) breakHeld_ = true;
  if (flushPhase_ || drop_ || movesToTakeOut() || state_ == StateDeletePairs ||
      state_ == StateDeleteWords || state_ == StateBuildKeys)
    return false;
  breakHeld_ = false;
  endRun();
  return true;
}

// ---- state 8 ------------------------------------------------------------

void WordIndexer::prepare() {
  if (drop_) {
    if (!drop_->done()) return;
    drop_->finish();  // what is left is removed below, the slow way
    drop_.reset();
    if (filesOpen_) {
      OP_CLOSE(OpOpenExclusive, FnWordList, FnMasIdx);
      if (vm::openRefused()) return endRefused();
    } else if (!openFiles()) {
      return endRefused();
    }
  } else if (mode_ == IndexFull && filesOpen_ &&
             (WordList.hasRecords() > 0 || MasIdx.hasRecords() > 0)) {
    // A full run that took the purge list out first builds from nothing.
    deleteOldIndex();
    host_.showStatus("Preparing for Word Indexing");
    return;
  }
  if (mode_ == IndexFull && filesOpen_ && (WordList.hasRecords() > 0 || MasIdx.hasRecords() > 0)) {
    OP_CLOSE(OpDeleteFile, FnWordList, FnMasIdx);
    OP_CLOSE(OpOpenExclusive, FnWordList, FnMasIdx);
    if (vm::openRefused()) return endRefused();
  }
  if (mode_ != IndexFull && !leftoversChecked_) {
    leftoversChecked_ = true;
    if (takeOutLeftovers()) return;  // then prepared again
  }
  host_.showStatus("Preparing for Word Indexing");

  for (WordNode& n : words_.nodes()) n.entry.stop = false;
  StopWords.set(&STO_BY_THEWORD);
  while (StopWords.next() == rt::NoError) {
    const std::string word = rt::toUpper(STO.THEWORD.clipped());
    words_(word, wordHash(word)).entry.stop = true;
  }

  if (mode_ == IndexFull) {
    position_ = 0;
    indexed_ = 0;
    book_.lastMsgId = 0;
    book_.recsLastTime = 0;
    // The word key of the master index is built once, at the end.
    if (MasIdx.hasRecords() == 0 && MasIdx.dropKey(MAS_by_WordId.index()) == rt::NoError)
      fullKeysLeft_ = true;
    movedPairsTo_ = 0;
    movedInFlush_ = false;
  } else {
    indexed_ = book_.recsLastTime;
    position_ = book_.lastMsgId;
  }
  indexedAtPosition_ = indexed_;
  // Messages above the highest one in the master index need not be looked
  // up there (each flush raises it); when it cannot be read, all are.
  MasIdx.set(&MAS_by_SysID);
  int last = MasIdx.previous();
  highestIndexed_ = last == rt::NoError                 ? uint32_t{MAS.SYSID}
                    : last == rt::ErrRecordNotAvailable ? 0
                                                        : UINT32_MAX;
  total_ = 0;
  totalCount_ = std::make_unique<rt::RecordCount>(MsgText, position_);

  consult_ = WordList.hasRecords() > 0;
  lastWordId_ = 0;
  if (consult_) {
    WordList.set(&WOR_by_WordId);
    if (WordList.previous() == rt::NoError) lastWordId_ = int32_t{WOR.WORDID};
  }
  lastWordId_ = std::max(lastWordId_, purgeIdsTo_);  // a kept purge list names words by id
  book_.needsUpdate = 1;
  bookRow_ = indexBookRow(Mem.ForumNumber);
  // A run over many texts leaves the count key to the end: each flush
  // changes the counts of most words. A few new texts change a few words,
  // and keeping the key costs less than its removal's commit and its build.
  countKeyLeft_ = manyTexts() && WordList.dropKey(WOR_by_WordCount.index()) == rt::NoError;
  // The texts are read from here on (after the changes to the stores above).
  FeedSetup feed;
  feed.kind = kind_;
  feed.indexFooters = indexFooters_;
  feed.indexNumbers = indexNumbers_;
  feed.consult = consult_;
  feed.after = position_;
  feed.threads = limits_.prepareThreads >= 0
                     ? limits_.prepareThreads
                     : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1);
  feed_ = std::make_unique<TextFeed>(feed);

  flushPhase_ = 0;
  count_ = 0;
  host_.showCleanup(false);
  takeTotal();
  host_.showCounters(count_, total_);
  host_.showStatus("Indexing messages");
  state_ = StateIndex;
}

// Whether the run may index more texts than about one flush holds (by their
// positions, which bound their number).
bool WordIndexer::manyTexts() {
  if (mode_ == IndexFull) return true;
  const int64_t last = MsgText.lastPosition();
  return last < 0 || (last - int64_t{position_}) * kPairsPerText > int64_t(limits_.flushPairs);
}

bool WordIndexer::takeTotal() {
  if (!totalCount_) return true;
  if (!totalCount_->await([this] { return !timeUp(0); })) return false;
  total_ = std::max<int64_t>(totalCount_->finish(), 0);
  totalCount_.reset();
  return true;
}

// A full run takes the words it moved to the stop list out at its end: one
// that ended before (a crash) left them in the index. The partial run that
// resumes it takes them out first; true when it does.
bool WordIndexer::takeOutLeftovers() {
  if ((vm::databaseMarks(Mem.ForumNumber) & MarkWordIndexIncomplete) == 0 || WordList.hasRecords() <= 0)
    return false;
  std::vector<std::string> stops;
  StopWords.set(&STO_BY_THEWORD);
  while (StopWords.next() == rt::NoError) stops.push_back(STO.THEWORD.clip());
  for (const std::string& word : stops) {
    WOR.THEWORD = word;
    if (WordList.get(WOR_by_theWord) != rt::NoError) continue;
    const int32_t id = WOR.WORDID;
    auto at = std::lower_bound(moved_.begin(), moved_.end(), id);
    if (at == moved_.end() || *at != id) moved_.insert(at, id);
  }
  if (moved_.empty()) return false;
  beginCleanup(StateDeletePairs);
  return true;
}

// ---- state 9: indexing --------------------------------------------------

// Whether the message cannot be taken while a flush commits on its own
// thread: whether it was indexed before is asked of the master index,
// which is the commit's until it has ended.
bool WordIndexer::mustWait(const PreparedMessage& m) const {
  return flushPhase_ == 2 && m.id <= highestIndexed_ && !pendingMessages_.count(m.id);
}

void WordIndexer::indexStep() {
  if (breakHeld_) return;  // until Break is asked again
  int done = 0;
  while (!timeUp(done)) {
    // A full stretch waits in memory while a flush runs, else it is flushed.
    const bool full = pairs_.size() >= limits_.flushPairs && total_ - count_ > 50;
    if (flushPhase_ == 2 && (movesToTakeOut() || full)) return;
    if (full) break;
    // A tick with a number of messages waits for them; one by time waits
    // while its time lasts.
    const int wait = limits_.messagesPerTick > 0 ? -1 : 1;
    const PreparedMessage* m = feed_->next(wait);
    if (!m) {
      if (feedFailed()) return;
      if (!feed_->ended()) continue;
      textsDone_ = true;
      break;
    }
    if (mustWait(*m)) return;
    ++done;
    lastRead_ = m->position;
    ++count_;
    if (count_ % kProgressEvery == 0 || count_ >= total_) host_.showCounters(count_, total_);
    if (indexMessage(*m)) ++indexed_;
    feed_->pop();
    if (readError_) {
      endRun();
      return;
    }
    if (movesToTakeOut()) break;
    if (pairs_.size() >= limits_.flushPairs && total_ - count_ > 50) break;
  }
  if (textsDone_ && !movesToTakeOut()) {
    host_.showCounters(count_, total_);
    if (flushPhase_ == 0) endRun();  // else once the flush has ended
    return;
  }
  bool manyPairs = pairs_.size() >= limits_.flushPairs && total_ - count_ > 50;
  if ((manyPairs || movesToTakeOut()) && flushPhase_ == 0) {
    host_.showCounters(count_, total_);
    beginFlush();
    flushStep();  // its words in this tick, while its time lasts
  }
}

// A read of the texts or the word list failed: the run ends, with nothing
// after the last flush counted as indexed.
bool WordIndexer::feedFailed() {
  if (!feed_->error()) return false;
  const std::string id = std::to_string(feed_->errorMessage());
  if (feed_->errorFile() == "Wordlist") {
    corruptBox("Unexpected file error:Wordlist(Get)|" + feed_->errorText() + "|on Message#" + id +
                   "|Word=" + feed_->errorWord(),
               "There is unwritten data in memory.");
    readError_ = true;
  } else {
    rt::ui::message("Unexpected file error:" + feed_->errorFile() + "|" + feed_->errorText() +
                        "|on Message#" + id,
                    "Unexpected Error");
    error_ = true;
  }
  endRun();
  return true;
}

bool WordIndexer::indexMessage(const PreparedMessage& m) {
  const uint32_t id = m.id;
  if (pendingMessages_.count(id)) return false;
  if (id <= highestIndexed_) {
    MAS.SYSID = id;
    if (MasIdx.getPrefix(MAS_by_SysID, 1) == rt::NoError) return false;  // indexed already
  }
  if (!m.header) return false;
  const PreparedWord* words = feed_->words(m);
  const size_t first = pairs_.size();
  for (uint32_t k = 0; k < m.words && !readError_; ++k) indexWord(words[k], id);
  // The pairs of a stretch go in key order: sorted a message at a time, and
  // the whole stretch sorted again only when its messages came out of order.
  std::sort(pairs_.begin() + static_cast<std::ptrdiff_t>(first), pairs_.end(),
            [](const MasIdxRecord& a, const MasIdxRecord& b) {
              return uint32_t{a.WORDID} < uint32_t{b.WORDID};
            });
  if (!stretchMessages_.empty() && id < stretchMessages_.back()) stretchInOrder_ = false;
  pendingMessages_.insert(id);
  stretchMessages_.push_back(id);
  return true;
}

bool WordIndexer::isCommon(int32_t count) const {
  return commonWords_ && indexed_ > limits_.commonAfter && count > static_cast<int32_t>(indexed_ / 4);
}

// The word's entry: met before, read from the word list (the text feed
// looked it up), or new.
WordIndexer::WordNode* WordIndexer::lookUp(const PreparedWord& pw) {
  const std::string_view word = feed_->text(pw);
  if (WordNode* n = words_.find(word, pw.hash)) return n;
  WordEntry entry;
  if (consult_ && pw.storedId != 0) {
    entry.id = pw.storedId;
    entry.count = pw.storedCount;
    entry.position = pw.storedPosition;
    return words_.add(word, pw.hash, entry);
  }
  entry.id = ++lastWordId_;
  entry.count = 0;
  entry.dirty = 2;
  WordNode* node = words_.add(word, pw.hash, entry);
  dirtyWords_.push_back(node);
  return node;
}

void WordIndexer::indexWord(const PreparedWord& pw, uint32_t message) {
  WordNode* node = lookUp(pw);
  WordEntry* w = &node->entry;
  if (w->stop) return;
  if (w->lastMessage == message) return;  // a word counts once a message
  if (isCommon(w->count)) {
    moveToStopList(node->word, *w);
    return;
  }
  w->lastMessage = message;
  if (w->dirty == 0) {
    w->dirty = 1;
    dirtyWords_.push_back(node);
  }
  ++w->count;
  MasIdxRecord pair;
  pair.SYSID = message;
  pair.WORDID = static_cast<uint32_t>(w->id);
  pairs_.push_back(pair);
}

void WordIndexer::moveToStopList(const std::string& word, WordEntry& entry) {
  host_.showStatus("Moving Word to Stop List...");
  // The word goes to the stop list with the flush that follows (in its
  // transaction), before its pairs leave the index.
  stopsToWrite_.push_back(word);
  entry.stop = true;
  auto at = std::lower_bound(moved_.begin(), moved_.end(), entry.id);
  if (at == moved_.end() || *at != entry.id) moved_.insert(at, entry.id);
  movedCount_ = entry.count;
  // Its pairs not yet flushed are never written (beginFlush); those of the
  // flushes before are walked for at the end of a full run.
  if (fullKeysLeft_) {
    if (flushPhase_ != 0)
      movedInFlush_ = true;
    else
      movedPairsTo_ = std::max(movedPairsTo_, lastPairPosition());
  }
}

// The master index's last position: 0 when it is empty, INT64_MAX when it
// cannot be read (the end, whatever it is).
int64_t WordIndexer::lastPairPosition() {
  MasIdx.set(nullptr);
  const int e = MasIdx.previous();
  return e == rt::NoError ? MasIdx.position() : e == rt::ErrRecordNotAvailable ? 0 : INT64_MAX;
}

// The words moved while a flush committed go to the stop list at its end,
// before any of their pairs leave the index: in one transaction (one
// commit each held the tick for a hundred milliseconds when the common
// words of a run moved together).
void WordIndexer::writeMovedStopWords() {
  if (stopsToWrite_.empty()) return;
  rt::Transaction words({&StopWords}, kFlushTimeoutSeconds);
  writeStopWords();  // each word commits on its own when the transaction could not begin
  if (words.error() == 0 && words.commit() != 0)
    rt::ui::message("Record add error!\r\n" + rt::errorText(), StopWords.name());
}

void WordIndexer::writeStopWords() {
  for (const std::string& word : stopsToWrite_) {
    STO.THEWORD = word;
    if (StopWords.get(STO_BY_THEWORD) != rt::NoError) {
      STO.THEWORD = word;
      UppDat(StopWords, UpdAdd, UpdRelease);
    }
  }
  stopsToWrite_.clear();
}

// ---- flushing -----------------------------------------------------------

// The stretch indexed so far becomes the flush's; the next one begins empty.
void WordIndexer::beginFlush() {
  host_.showStatus(kFlushing);
  if (!stretchInOrder_)
    std::sort(pairs_.begin(), pairs_.end(), [](const MasIdxRecord& a, const MasIdxRecord& b) {
      uint32_t as = a.SYSID, bs = b.SYSID, aw = a.WORDID, bw = b.WORDID;
      return as != bs ? as < bs : aw < bw;
    });
  stretchInOrder_ = true;
  // The pairs of words waiting to be taken out would leave again.
  if (!moved_.empty())
    std::erase_if(pairs_, [this](const MasIdxRecord& p) {
      return std::binary_search(moved_.begin(), moved_.end(), static_cast<int32_t>(p.WORDID));
    });
  flushPairs_.swap(pairs_);
  flushWords_.swap(dirtyWords_);
  flushMessages_.swap(stretchMessages_);
  pairs_.clear();
  dirtyWords_.clear();
  stretchMessages_.clear();
  flushRead_ = lastRead_;
  flushIndexed_ = indexed_;
  flushPhase_ = 1;
  flushNext_ = 0;
}

// Phase 1 writes the words on the ticks; phase 2 hands the pairs and the
// commit to the transaction's thread, which writes them while the ticks
// index the next stretch.
bool WordIndexer::flushStep() {
  if (flushPhase_ == 1 && !txn_) {
    std::vector<rt::RecordFile*> files{&MasIdx, &WordList, &StopWords};
    if (bookRow_) files.push_back(&Forums);
    txn_ = std::make_unique<rt::Transaction>(files, kFlushTimeoutSeconds);
    if (txn_->error()) {
      flushFailed("MASIDX", uint32_t(flushPairs_.empty() ? 0 : flushPairs_.front().SYSID));
      return false;
    }
  }
  if (flushPhase_ == 1) {
    if (!writeWords()) return false;
    if (flushNext_ < flushWords_.size()) return true;
    writeStopWords();
    // The position after this flush commits with it.
    if (bookRow_ && !putIndexBook(bookRow_, IndexBook{uint32_t(flushRead_), flushIndexed_, 1})) {
      flushFailed("Forums", static_cast<uint32_t>(flushRead_));
      return false;
    }
    for (WordNode* node : flushWords_) node->entry.dirty = 0;
    // The pairs and the commit write every page the flush changed (tens of
    // megabytes on a large index): on the transaction's thread.
    rt::RowsBeforeCommit rows;
    rows.file = &MasIdx;
    const auto* bytes = reinterpret_cast<const char*>(flushPairs_.data());
    rows.images.assign(bytes, bytes + flushPairs_.size() * sizeof(MasIdxRecord));
    if (txn_->startCommit({std::move(rows)})) {
      flushFailed("MASIDX(Build)", flushPairs_.empty() ? 0 : uint32_t{flushPairs_.back().SYSID});
      return false;
    }
    flushPhase_ = 2;
    return true;
  }
  if (flushPhase_ == 2) {
    if (!txn_->commitEnded()) return true;
    if (!commitFlush()) return false;
    flushEnded();
  }
  return true;
}

bool WordIndexer::writeWords() {
  static const std::vector<std::string> kCountOnly{"WORDCOUNT"};
  constexpr size_t kSlice = 512;
  while (flushNext_ < flushWords_.size()) {
    size_t end = std::min(flushWords_.size(), flushNext_ + kSlice);
    std::vector<WordListRecord> added, changed;
    std::vector<int64_t> changedAt;
    std::vector<WordNode*> addedNodes;
    for (size_t i = flushNext_; i < end; ++i) {
      WordNode* node = flushWords_[i];
      WordListRecord r;
      r.WORDID = node->entry.id;
      r.THEWORD = node->word;
      r.WORDCOUNT = node->entry.count;
      if (node->entry.dirty == 2) {
        added.push_back(r);
        addedNodes.push_back(node);
      } else {
        changed.push_back(r);
        changedAt.push_back(node->entry.position);
      }
    }
    std::vector<int64_t> positions;
    if (WordList.insertRows(reinterpret_cast<const char*>(added.data()), added.size(), &positions) ||
        WordList.putRows(reinterpret_cast<const char*>(changed.data()), changedAt.data(),
                         changed.size(), &kCountOnly)) {
      flushFailed("Wordlist", static_cast<uint32_t>(flushRead_));
      return false;
    }
    for (size_t k = 0; k < addedNodes.size(); ++k) addedNodes[k]->entry.position = positions[k];
    flushNext_ = end;
    if (timeUp(0)) break;
  }
  return true;
}

bool WordIndexer::commitFlush() {
  if (txn_->finishCommit()) {
    const uint32_t first = flushPairs_.empty() ? 0 : uint32_t{flushPairs_.front().SYSID};
    const uint32_t last = flushPairs_.empty() ? 0 : uint32_t{flushPairs_.back().SYSID};
    // The pairs that failed to go in, or the commit.
    if (txn_->rowsFailed())
      flushFailed("MASIDX", first);
    else
      flushFailed("MASIDX(Build)", last);
    return false;
  }
  txn_.reset();
  return true;
}

void WordIndexer::flushFailed(const std::string& file, uint32_t message) {
  std::string why = rt::errorText();
  rt::ui::message("Unexpected file error:" + file + "|" + why + "|on Message#" +
                      std::to_string(message),
                  "Unexpected Error");
  rt::ui::message("Will try to rollback changes.", "Rollback");
  int e = txn_ ? txn_->rollback() : 0;
  txn_.reset();
  if (e) {
    rt::ui::message("Unable to rollback changes.|The data set is corrupt.|Please restore from a backup.",
                    "Corrupt Data");
    rollbackFailed_ = true;
    position_ = 0;
  } else {
    rt::ui::message("Rollback was sucessfull.", "Rollback Complete");
  }
  error_ = true;
  flushPhase_ = 0;
  stopsToWrite_.clear();  // the words keep their pairs
  flushPairs_.clear();
  flushWords_.clear();
  pairs_.clear();
  dirtyWords_.clear();
  if (finalFlush_)
    completeEnd();
  else
    endRun();
}

void WordIndexer::flushEnded() {
  writeMovedStopWords();
  flushWords_.clear();
  if (!flushPairs_.empty())
    highestIndexed_ = std::max<uint32_t>(highestIndexed_, flushPairs_.back().SYSID);
  flushPairs_.clear();
  if (movedInFlush_) {
    movedInFlush_ = false;
    movedPairsTo_ = std::max(movedPairsTo_, lastPairPosition());
  }
  for (uint32_t id : flushMessages_) pendingMessages_.erase(id);
  flushMessages_.clear();
  flushPhase_ = 0;
  position_ = static_cast<uint32_t>(flushRead_);  // as the flush stored it
  indexedAtPosition_ = flushIndexed_;
  const bool more = !pairs_.empty() || !dirtyWords_.empty();
  const bool moving = movesToTakeOut() && !ending_;
  // Words to take out, or the end of the run: what was indexed meanwhile
  // goes first.
  if ((moving || finalFlush_) && more) {
    beginFlush();
    return;
  }
  if (moving) {
    savedCount_ = count_;
    savedTotal_ = total_;
    cleanupInterrupted_ = true;
    beginCleanup(StateDeletePairs);
    return;
  }
  if (finalFlush_) {
    endMoves();
    return;
  }
  host_.showStatus("Indexing messages");
  if (textsDone_) endRun();
}

// Whether words moved to the stop list wait to be taken out after the
// flush: in a partial run. A full run takes them out once, at its end: its
// index is incomplete until then anyway, and without the word key each
// taking out walks the whole master index.
bool WordIndexer::movesToTakeOut() const { return !moved_.empty() && !fullKeysLeft_; }

// The end of a run, after the words a full run moved are taken out.
void WordIndexer::endMoves() {
  if (!moved_.empty() && !error_ && !readError_ && filesOpen_) {
    movesAtEnd_ = true;
    beginCleanup(StateDeletePairs);
    return;
  }
  completeEnd();
}

// ---- the end of a run -----------------------------------------------------

void WordIndexer::endRun() {
  if (ending_) return;
  ending_ = true;
  if (!error_ && (flushPhase_ || !pairs_.empty() || !dirtyWords_.empty())) {
    // What is queued is flushed first, after the flush that runs.
    host_.showStatus(kFlushing);
    if (!flushPhase_) beginFlush();
    finalFlush_ = true;
    state_ = StateIndex;
    return;
  }
  endMoves();
}

void WordIndexer::completeEnd() {
  finalFlush_ = false;
  if (!error_ && lastRead_ && pairs_.empty() && dirtyWords_.empty() && flushPairs_.empty() && moved_.empty()) {
    position_ = static_cast<uint32_t>(lastRead_);
    indexedAtPosition_ = indexed_;
  }
  if (rollbackFailed_) {
    book_.lastMsgId = 0;
    book_.recsLastTime = 0;
  } else if (position_ != 0) {
    book_.lastMsgId = position_;
    book_.recsLastTime = indexedAtPosition_;
  }
  // The keys left to the end are built on a thread of their own; the ticks
  // wait for them.
  std::vector<rt::RecordFile*> left;
  if (filesOpen_ && countKeyLeft_) left.push_back(&WordList);
  if (filesOpen_ && fullKeysLeft_) left.push_back(&MasIdx);
  state_ = StateBuildKeys;
  if (left.empty()) {
    finishRun();
    return;
  }
  // The run's end is said once the keys are built (seconds for a big index).
  host_.showStatus(kFlushing);
  build_ = std::make_unique<rt::KeyBuild>(left);
}

void WordIndexer::finishRun() {
  bool keys = !build_ || build_->finish() == rt::NoError;
  build_.reset();
  if (!keys) {
    // The keys stay incomplete: the next open of the files builds them.
    rt::ui::message(std::string("Unexpected file error:") + (fullKeysLeft_ ? "MASIDX" : "Wordlist") +
                        "(Build)|" + rt::errorText(),
                    "Unexpected Error");
  }
  if (keys) book_.needsUpdate = 0;
  // Every message indexed and every word taken out: the index is complete again.
  const bool failed = error_ || readError_ || removalFailed_ || !keys;
  host_.showStatus(failed ? kRunFailed : kRunFinished);
  if (textsDone_ && !failed) vm::setDatabaseMark(Mem.ForumNumber, MarkWordIndexIncomplete, false);
  if (filesOpen_) closeFiles();
  result_ = failed ? 2 : 1;
  state_ = StateEnded;
  host_.jobEnded();
}

}  // namespace vm::words

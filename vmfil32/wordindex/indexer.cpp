#include "vmfil32/wordindex/indexer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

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

bool option(uint8_t item) {
  std::string text;
  uint8_t b = 0;
  int32_t l = 0;
  LPVars(DirGet, item, text, b, l);
  return b != 0;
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

void WordIndexer::openFiles() {
  OP_CLOSE(OpOpenExclusive, FnMsgText, FnMasIdx, FnPurgeIdx, FnStopWords, FnWordList);
  OP_CLOSE(OpOpenShared, FnForums);
  filesOpen_ = true;
}

void WordIndexer::closeFiles() {
  texts_.reset();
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
      host_.finished();
      return;
    }
  }
  OP_CLOSE(OpOpenShared, FnPurgeIdx);
  bool purge = PurgeIdx.hasRecords() > 0;
  OP_CLOSE(OpCloseCounted, FnPurgeIdx);
  if (purge) {
    state_ = StatePurgeList;
  } else {
    state_ = StatePrepare;
    if (mode_ == IndexFull) {
      OP_CLOSE(OpDeleteFile, FnPurgeIdx);
      deleteOldIndex();
      host_.showStatus("Preparing for Word Indexing");
      return;  // the files open when the old index is gone
    }
  }
  openFiles();
}

// A full run builds from nothing. The master index may hold many millions
// of records, and removing it reads every page of it: it goes on a thread of
// its own while the ticks wait (prepare()).
void WordIndexer::deleteOldIndex() {
  // From here until the run has ended the index is incomplete, whatever
  // ends the run: the mark and the blank position say so to the next start.
  vm::setDatabaseMark(Mem.ForumNumber, MarkWordIndexIncomplete, true);
  OP_CLOSE(OpOpenShared, FnForums);
  putIndexBook(indexBookRow(Mem.ForumNumber), IndexBook{0, 0, 1});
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
      if (flushPhase_) {
        flushStep();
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
  if (flushPhase_ || drop_ || !moved_.empty() || state_ == StateDeletePairs ||
      state_ == StateDeleteWords || state_ == StateBuildKeys)
    return false;
  endRun();
  return true;
}

// ---- state 8 ------------------------------------------------------------

void WordIndexer::prepare() {
  if (drop_) {
    if (!drop_->done()) return;
    drop_->finish();  // what is left is removed below, the slow way
    drop_.reset();
    if (filesOpen_)
      OP_CLOSE(OpOpenExclusive, FnWordList, FnMasIdx);
    else
      openFiles();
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
  }
  host_.showStatus("Preparing for Word Indexing");
  if (kind_ == KindMail)
    OP_CLOSE(OpOpenExclusive, FnMail);
  else
    OP_CLOSE(OpOpenExclusive, FnMsgNmbr, FnThreads);

  for (auto& [word, entry] : words_) entry.stop = false;
  StopWords.set(&STO_BY_THEWORD);
  while (StopWords.next() == rt::NoError) words_[rt::toUpper(STO.THEWORD.clipped())].stop = true;
  headings_.clear();

  texts_ = std::make_unique<rt::Cursor>(MsgText, nullptr);
  if (mode_ == IndexFull) {
    position_ = 0;
    indexed_ = 0;
    book_.lastMsgId = 0;
    book_.recsLastTime = 0;
    // The word key of the master index is built once, at the end.
    if (MasIdx.hasRecords() == 0 && MasIdx.dropKey(MAS_by_WordId.index()) == rt::NoError)
      fullKeysLeft_ = true;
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
  if (position_ != 0) {
    std::string image(MsgText.recordSize(), '\0');
    texts_->seekAfter(image.data(), position_);
    total_ = MsgText.recordsAfter(position_);
  } else {
    texts_->toStart();
    total_ = MsgText.records();
  }
  if (total_ < 0) total_ = 0;

  consult_ = WordList.hasRecords() > 0;
  lastWordId_ = 0;
  if (consult_) {
    WordList.set(&WOR_by_WordId);
    if (WordList.previous() == rt::NoError) lastWordId_ = int32_t{WOR.WORDID};
  }
  book_.needsUpdate = 1;
  bookRow_ = indexBookRow(Mem.ForumNumber);
  // The count key is not kept by the run's writes; it is built at the end.
  countKeyLeft_ = WordList.dropKey(WOR_by_WordCount.index()) == rt::NoError;
  flushPhase_ = 0;
  count_ = 0;
  host_.showCleanup(false);
  host_.showCounters(count_, total_);
  host_.showStatus("Indexing messages");
  state_ = StateIndex;
}

// ---- state 9: indexing --------------------------------------------------

void WordIndexer::indexStep() {
  rt::Row row;
  int done = 0;
  while (!timeUp(done)) {
    int e = texts_->next(row);
    if (e) {
      textsDone_ = true;
      break;
    }
    ++done;
    lastRead_ = row.position;
    ++count_;
    if (count_ % kProgressEvery == 0 || count_ >= total_) host_.showCounters(count_, total_);
    if (indexMessage(row)) ++indexed_;
    if (readError_) {
      endRun();
      return;
    }
    if (!moved_.empty()) break;
    if (pairs_.size() >= limits_.flushPairs && total_ - count_ > 50) break;
  }
  if (textsDone_ && moved_.empty()) {
    host_.showCounters(count_, total_);
    endRun();
    return;
  }
  bool manyPairs = pairs_.size() >= limits_.flushPairs && total_ - count_ > 50;
  if (manyPairs || !moved_.empty()) {
    host_.showCounters(count_, total_);
    host_.showStatus("Flushing Buffers/Building Indexes");
    flushPhase_ = 1;
    flushNext_ = 0;
  }
}

bool WordIndexer::indexMessage(const rt::Row& row) {
  MsgTextRecord text;
  std::memcpy(&text, row.image.data(), sizeof text);
  uint32_t id = text.MSGNUMBER;
  if (stretchMessages_.count(id)) return false;
  if (id <= highestIndexed_) {
    MAS.SYSID = id;
    if (MasIdx.getPrefix(MAS_by_SysID, 1) == rt::NoError) return false;  // indexed already
  }
  std::string_view body = row.memos.empty() ? std::string_view{} : clipped(row.memos[0]);
  TextSpan span{1, static_cast<int>(body.size())};
  if (kind_ == KindMail) {
    MAI.MAILID = id;
    if (Mail.get(MAI_IdKey) != rt::NoError) return false;
    indexText(clipped(MAI.SUBJECT.view()), id);
    span = mailHeaderSkip(body);
  } else {
    MSG.MSGNUMBER = id;
    if (MsgNmbr.get(MSG_IdKey) != rt::NoError) return false;
    if (const std::string* h = heading(MSG.THREADNUMBER)) indexText(*h, id);
    if (!indexFooters_) span = footerCut(body);
  }
  if (!span.empty())
    indexText(body.substr(static_cast<size_t>(span.first - 1),
                          static_cast<size_t>(span.last - span.first + 1)),
              id);
  stretchMessages_.insert(id);
  return true;
}

// The heading of a thread, read once a run (other users cannot change it
// while the run holds the threads file); nullptr when the thread is missing.
const std::string* WordIndexer::heading(uint32_t thread) {
  auto it = headings_.find(thread);
  if (it == headings_.end()) {
    if (headings_.size() >= 50000) headings_.clear();
    THR.THREADNUMBER = thread;
    if (Threads.get(THR_ThreadKey) != rt::NoError) return nullptr;
    it = headings_.emplace(thread, std::string(clipped(THR.HEADING()))).first;
  }
  return &it->second;
}

void WordIndexer::indexText(std::string_view text, uint32_t message) {
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  int n = static_cast<int>(text.size()), i = 0, j = 0;
  std::string word;
  while (!readError_ && NextWordSpan(t, n, i, j)) {
    int length = j - i + 1;
    if (length >= 2 && length <= 39) {
      word.assign(text.data() + i, static_cast<size_t>(length));
      for (char& c : word) c = static_cast<char>(rt::upper(static_cast<unsigned char>(c)));
      if (indexableWord(word, indexNumbers_)) indexWord(word, message);
    }
    i = j + 1;
  }
}

bool WordIndexer::isCommon(int32_t count) const {
  return commonWords_ && indexed_ > limits_.commonAfter && count > static_cast<int32_t>(indexed_ / 4);
}

// The word's entry, read from the word list or made new when not met yet;
// nullptr after a read error (the run ends).
WordIndexer::WordMap::value_type* WordIndexer::lookUp(const std::string& word, uint32_t message) {
  auto it = words_.find(word);
  if (it != words_.end()) return &*it;
  WordEntry entry;
  if (consult_) {
    WOR.THEWORD = word;
    int e = WordList.get(WOR_by_theWord);
    if (e == rt::NoError) {
      entry.id = WOR.WORDID;
      entry.count = WOR.WORDCOUNT;
      entry.position = WordList.position();
      return &*words_.emplace(word, entry).first;
    }
    if (e != rt::ErrRecordNotFound) {
      corruptBox("Unexpected file error:Wordlist(Get)|" + rt::errorText() + "|on Message#" +
                     std::to_string(message) + "|Word=" + word,
                 "There is unwritten data in memory.");
      readError_ = true;
      return nullptr;
    }
  }
  entry.id = ++lastWordId_;
  entry.count = 0;
  entry.dirty = 2;
  auto* node = &*words_.emplace(word, entry).first;
  dirtyWords_.push_back(node);
  return node;
}

void WordIndexer::indexWord(const std::string& word, uint32_t message) {
  WordMap::value_type* node = lookUp(word, message);
  if (!node) return;
  WordEntry* w = &node->second;
  if (w->stop) return;
  if (w->lastMessage == message) return;  // a word counts once a message
  if (isCommon(w->count)) {
    moveToStopList(word, *w);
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
  STO.THEWORD = word;
  if (StopWords.get(STO_BY_THEWORD) != rt::NoError) {
    STO.THEWORD = word;
    UppDat(StopWords, UpdAdd, UpdRelease);
  }
  entry.stop = true;
  auto at = std::lower_bound(moved_.begin(), moved_.end(), entry.id);
  if (at == moved_.end() || *at != entry.id) moved_.insert(at, entry.id);
  movedCount_ = entry.count;
}

// ---- flushing -----------------------------------------------------------

bool WordIndexer::flushStep() {
  if (flushPhase_ == 1 && !txn_) {
    std::sort(pairs_.begin(), pairs_.end(), [](const MasIdxRecord& a, const MasIdxRecord& b) {
      uint32_t as = a.SYSID, bs = b.SYSID, aw = a.WORDID, bw = b.WORDID;
      return as != bs ? as < bs : aw < bw;
    });
    std::vector<rt::RecordFile*> files{&MasIdx, &WordList};
    if (bookRow_) files.push_back(&Forums);
    txn_ = std::make_unique<rt::Transaction>(files, kFlushTimeoutSeconds);
    if (txn_->error()) {
      flushFailed("MASIDX", uint32_t(pairs_.empty() ? 0 : pairs_.front().SYSID));
      return false;
    }
  }
  if (flushPhase_ == 1) {
    if (!writePairs()) return false;
    if (flushNext_ < pairs_.size()) return true;
    flushPhase_ = 2;
    flushNext_ = 0;
    return true;
  }
  if (flushPhase_ == 2) {
    if (!writeWords()) return false;
    if (flushNext_ < dirtyWords_.size()) return true;
    // The position after this flush commits with it.
    if (bookRow_ && !putIndexBook(bookRow_, IndexBook{uint32_t(lastRead_), indexed_, 1})) {
      flushFailed("Forums", static_cast<uint32_t>(lastRead_));
      return false;
    }
    // The commit writes every page the flush changed (tens of megabytes on
    // a large index): it runs on a thread of its own while the ticks wait.
    if (txn_->startCommit()) {
      flushFailed("MASIDX(Build)", pairs_.empty() ? 0 : uint32_t{pairs_.back().SYSID});
      return false;
    }
    flushPhase_ = 3;
    return true;
  }
  if (flushPhase_ == 3) {
    // Waiting within the tick's time saves a timer interval a flush.
    if (!txn_->awaitCommit([this] { return !timeUp(0); })) return true;
    if (!commitFlush()) return false;
    flushEnded();
  }
  return true;
}

bool WordIndexer::writePairs() {
  constexpr size_t kSlice = 512;  // on a large index each pair may write a page of its own
  while (flushNext_ < pairs_.size()) {
    size_t n = std::min(kSlice, pairs_.size() - flushNext_);
    if (MasIdx.insertRows(reinterpret_cast<const char*>(pairs_.data() + flushNext_), n)) {
      flushFailed("MASIDX", pairs_[flushNext_].SYSID);
      return false;
    }
    flushNext_ += n;
    if (timeUp(0)) break;
  }
  return true;
}

bool WordIndexer::writeWords() {
  static const std::vector<std::string> kCountOnly{"WORDCOUNT"};
  constexpr size_t kSlice = 512;
  while (flushNext_ < dirtyWords_.size()) {
    size_t end = std::min(dirtyWords_.size(), flushNext_ + kSlice);
    std::vector<WordListRecord> added, changed;
    std::vector<int64_t> changedAt;
    std::vector<WordMap::value_type*> addedNodes;
    for (size_t i = flushNext_; i < end; ++i) {
      auto* node = dirtyWords_[i];
      WordListRecord r;
      r.WORDID = node->second.id;
      r.THEWORD = node->first;
      r.WORDCOUNT = node->second.count;
      if (node->second.dirty == 2) {
        added.push_back(r);
        addedNodes.push_back(node);
      } else {
        changed.push_back(r);
        changedAt.push_back(node->second.position);
      }
    }
    std::vector<int64_t> positions;
    if (WordList.insertRows(reinterpret_cast<const char*>(added.data()), added.size(), &positions) ||
        WordList.putRows(reinterpret_cast<const char*>(changed.data()), changedAt.data(),
                         changed.size(), &kCountOnly)) {
      flushFailed("Wordlist", static_cast<uint32_t>(lastRead_));
      return false;
    }
    for (size_t k = 0; k < addedNodes.size(); ++k) addedNodes[k]->second.position = positions[k];
    flushNext_ = end;
    if (timeUp(0)) break;
  }
  return true;
}

bool WordIndexer::commitFlush() {
  if (txn_->finishCommit()) {
    flushFailed("MASIDX(Build)", pairs_.empty() ? 0 : uint32_t{pairs_.back().SYSID});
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
  pairs_.clear();
  dirtyWords_.clear();
  if (finalFlush_)
    completeEnd();
  else
    endRun();
}

void WordIndexer::flushEnded() {
  for (auto* node : dirtyWords_) node->second.dirty = 0;
  dirtyWords_.clear();
  if (!pairs_.empty()) highestIndexed_ = std::max<uint32_t>(highestIndexed_, pairs_.back().SYSID);
  pairs_.clear();
  stretchMessages_.clear();
  flushPhase_ = 0;
  position_ = static_cast<uint32_t>(lastRead_);  // as the flush stored it
  indexedAtPosition_ = indexed_;
  if (!moved_.empty() && !ending_) {
    savedCount_ = count_;
    savedTotal_ = total_;
    cleanupInterrupted_ = true;
    beginCleanup(StateDeletePairs);
    return;
  }
  if (finalFlush_) {
    completeEnd();
    return;
  }
  host_.showStatus("Indexing messages");
  if (textsDone_) endRun();
}

// ---- the end of a run -----------------------------------------------------

void WordIndexer::endRun() {
  if (ending_) return;
  ending_ = true;
  if (!error_ && (!pairs_.empty() || !dirtyWords_.empty())) {
    // What is queued is flushed first, a slice a tick like every flush.
    host_.showStatus("Flushing Buffers/Building Indexes");
    if (!flushPhase_) {
      flushPhase_ = 1;
      flushNext_ = 0;
    }
    finalFlush_ = true;
    state_ = StateIndex;
    return;
  }
  completeEnd();
}

void WordIndexer::completeEnd() {
  finalFlush_ = false;
  if (!error_ && lastRead_ && pairs_.empty() && dirtyWords_.empty() && moved_.empty()) {
    position_ = static_cast<uint32_t>(lastRead_);
    indexedAtPosition_ = indexed_;
  }
  host_.showStatus("Indexing finished!");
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
  build_ = std::make_unique<rt::KeyBuild>(left);
}

void WordIndexer::finishRun() {
  bool keys = !build_ || build_->finish() == rt::NoError;
  build_.reset();
  if (keys) book_.needsUpdate = 0;
  // Every message indexed: the index is complete again.
  if (textsDone_ && !error_ && !readError_ && keys)
    vm::setDatabaseMark(Mem.ForumNumber, MarkWordIndexIncomplete, false);
  if (filesOpen_) closeFiles();
  result_ = !error_ && !readError_ && keys ? 1 : 2;
  state_ = StateEnded;
  host_.finished();
}

}  // namespace vm::words

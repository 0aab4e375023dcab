#include "vmfil32/wordindex/indexer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "runtime/records/transaction.h"
#include "tests/vmfil32/wordindex/index_fixture.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/file_numbers.h"
#include "vmfil32/store/wordrules.h"

namespace {

using indextest::Index;
using Messages = std::set<uint32_t>;
using vm::words::IndexFull;
using vm::words::IndexPartial;
using vm::words::IndexPurgeOnly;

class Indexer : public indextest::IndexTest {
 protected:
  // A hundred messages, each of its own word and of EVERYWHERE, which the
  // limits returned move to the stop list early; they flush while more than
  // 50 messages are left.
  vm::words::IndexerLimits addEverywhereMessages() {
    for (uint32_t id = 1; id <= 100; ++id) addMessage(id, "everywhere w" + std::to_string(id * 1000), true, 0);
    vm::words::IndexerLimits limits;
    limits.commonAfter = 8;
    limits.flushPairs = 6;
    limits.messagesPerTick = 1;
    return limits;
  }
  // EVERYWHERE is out of the index, each message keeps its own word.
  void expectEverywhereTakenOut() {
    std::map<std::string, int32_t> counts;
    Index index = stored(&counts);
    EXPECT_EQ(index.count("EVERYWHERE"), 0u);
    EXPECT_EQ(counts.count("EVERYWHERE"), 0u);
    for (uint32_t id = 1; id <= 100; ++id) EXPECT_EQ(index["W" + std::to_string(id * 1000)], (Messages{id}));
    expectConsistent();
  }
};

// Ticks a started run until it indexes: a full run's first ticks wait while
// the old master index is removed on a thread of its own.
void tickUntilIndexing(vm::words::WordIndexer& ix) {
  while (ix.state() != vm::words::StateIndex && !ix.ended()) {
    ix.tick();
    std::this_thread::yield();
  }
  ASSERT_EQ(ix.state(), vm::words::StateIndex);
}

TEST_F(Indexer, FullRunIndexesHeadingsAndTextsOncePerMessage) {
  OP_CLOSE(OpOpenShared, FnStopWords);
  STO.THEWORD = "THE";
  StopWords.add();
  OP_CLOSE(OpCloseCounted, FnStopWords);
  addMessage(1001, "Hello hello world\r\nThe ^caret 1999 12345 x\r\n\r\n-- \r\nSignature");
  addMessage(1002, "World again");
  addMessage(1003, "Orphan text", /*header=*/false);
  EXPECT_EQ(run(IndexFull), 1);

  Index index = stored();
  EXPECT_EQ(index["HELLO"], (Messages{1001}));
  EXPECT_EQ(index["WORLD"], (Messages{1001, 1002}));
  EXPECT_EQ(index["THREAD"], (Messages{1001, 1002}));
  EXPECT_EQ(index["CARET"], (Messages{1001}));
  EXPECT_EQ(index["1999"], (Messages{1001}));
  for (const char* absent : {"THE", "12345", "X", "SIGNATURE", "ORPHAN", "^CARET"})
    EXPECT_EQ(index.count(absent), 0u) << absent;
  expectConsistent();
  EXPECT_EQ(book.lastMsgId, textPosition(1003));
  EXPECT_EQ(book.recsLastTime, 2u);
  EXPECT_EQ(book.needsUpdate, 0);
  EXPECT_EQ(StartWordHash[static_cast<unsigned char>('^')], 1);
  EXPECT_TRUE(host.saw("Indexing finished!"));
}

// A message browse keeps the word list and the master index open (its key
// word tab and its searches read them). A full run removes and rebuilds
// both, which closes them for every window: they are open again afterwards
// as often as they were before the run.
TEST_F(Indexer, TheWindowsThatHadTheIndexOpenHaveItOpenAfterARun) {
  addMessage(1001, "Hello world");
  EXPECT_EQ(run(IndexFull), 1);
  OP_CLOSE(OpOpenShared, FnWordList, FnMasIdx);  // a browse
  uint32_t id = 1002;
  for (uint8_t mode : {IndexFull, IndexPartial, IndexFull}) {
    addMessage(id++, "More words");
    boxes.answers = {rt::ui::ButtonYes};  // the full run's question
    EXPECT_EQ(run(mode), 1);
    EXPECT_EQ(vm::fileOpenCount(FnWordList), 1);
    EXPECT_EQ(vm::fileOpenCount(FnMasIdx), 1);
    EXPECT_TRUE(MasIdx.isOpen());
    MAS.SYSID = id - 1;
    EXPECT_EQ(MasIdx.getPrefix(MAS_by_SysID, 1), 0) << "the browse reads the new index";
  }
  OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
}

TEST_F(Indexer, PartialRunIndexesExactlyTheNewMessages) {
  addMessage(1, "alpha beta");
  addMessage(2, "beta gamma");
  ASSERT_EQ(run(IndexFull), 1);
  Index before = stored();

  uint8_t state = 7;
  uint32_t pos = book.lastMsgId, count = book.recsLastTime;
  LPIndexFixup(state, pos, count, 1, 0);
  EXPECT_EQ(state, FixupNothing);
  count = 0;  // below half of the messages: counted again
  LPIndexFixup(state, pos, count, 1, 0);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(run(IndexPartial), 1);  // nothing new
  EXPECT_EQ(stored(), before);

  addMessage(3, "gamma delta");
  addMessage(4, "delta alpha");
  LPIndexFixup(state, pos, count, 1, 0);
  EXPECT_EQ(state, FixupPartial);
  EXPECT_EQ(run(IndexPartial), 1);
  EXPECT_EQ(host.total, 2);
  Index index = stored();
  EXPECT_EQ(index["ALPHA"], (Messages{1, 4}));
  EXPECT_EQ(index["DELTA"], (Messages{3, 4}));
  EXPECT_EQ(index["GAMMA"], (Messages{2, 3}));
  expectConsistent();
  EXPECT_EQ(book.recsLastTime, 4u);
}

TEST_F(Indexer, PartialTotalCountsTheTextsAfterThePositionAfterAPurge) {
  for (uint32_t id = 1; id <= 6; ++id) addMessage(id, "word" + std::string(1, char('a' + id)));
  ASSERT_EQ(run(IndexFull), 1);
  // Four of the indexed messages are purged, two new ones arrive.
  for (uint32_t id = 1; id <= 4; ++id) {
    TXT.MSGNUMBER = id;
    ASSERT_EQ(MsgText.get(TXT_IdKey), 0);
    ASSERT_EQ(MsgText.erase(), 0);
  }
  addMessage(7, "newword");
  addMessage(8, "newer");
  EXPECT_EQ(run(IndexPartial), 1);
  EXPECT_EQ(host.total, 2);
  EXPECT_EQ(host.count, 2);
  EXPECT_EQ(stored()["NEWER"], (Messages{8}));
}

TEST_F(Indexer, MailSubjectAndBodyWithoutHeaders) {
  kind = 2;
  Mem.ForumType = 2;
  addMail(9, "Subject line", "From: a@b.c\r\nMessage-ID: <abcdef@b.c>\r\n\r\nBody words");
  addMail(10, "Html mail", "Content-Type: text/html; charset=iso-8859-1; more\r\n\r\n<p>skipped</p>");
  ASSERT_EQ(run(IndexFull), 1);
  Index index = stored();
  EXPECT_EQ(index["SUBJECT"], (Messages{9}));
  EXPECT_EQ(index["BODY"], (Messages{9}));
  EXPECT_EQ(index["HTML"], (Messages{10}));
  EXPECT_EQ(index.count("SKIPPED"), 0u);
  EXPECT_EQ(index.count("FROM"), 0u);
}

TEST_F(Indexer, BreakKeepsWhatIsIndexedAndTheNextRunResumes) {
  for (uint32_t id = 1; id <= 10; ++id) addMessage(id, "common w" + std::to_string(id * 111));
  vm::words::IndexerLimits oneATick;
  oneATick.messagesPerTick = 1;
  oneATick.tickMilliseconds = 1 << 30;  // the message, never the clock, ends a tick
  {
    indextest::Host h;
    vm::words::WordIndexer ix(h, IndexFull, book, kind, oneATick);
    ix.start();
    ix.open();
    ASSERT_NO_FATAL_FAILURE(tickUntilIndexing(ix));
    for (int i = 0; i < 4; ++i) ix.tick();
    EXPECT_TRUE(ix.requestBreak());
    EXPECT_FALSE(ix.requestBreak()) << "refused while the last keys are built";
    while (!ix.ended()) ix.tick();
    EXPECT_TRUE(h.done);
    EXPECT_EQ(ix.result(), 1);
    book = ix.book();
  }
  EXPECT_EQ(book.lastMsgId, textPosition(4));
  EXPECT_EQ(book.recsLastTime, 4u);
  EXPECT_EQ(stored()["COMMON"], (Messages{1, 2, 3, 4}));
  ASSERT_EQ(run(IndexPartial), 1);
  EXPECT_EQ(stored()["COMMON"], (Messages{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  expectConsistent();
}

TEST_F(Indexer, BreakIsRefusedWhileAFlushRuns) {
  for (uint32_t id = 1; id <= 80; ++id) addMessage(id, "some text here");
  vm::words::IndexerLimits small;
  small.flushPairs = 9;
  small.messagesPerTick = 5;
  indextest::Host h;
  vm::words::WordIndexer ix(h, IndexFull, book, kind, small);
  ix.start();
  ix.open();
  ASSERT_NO_FATAL_FAILURE(tickUntilIndexing(ix));
  // The ticks index until nine pairs wait, then start the flush: within the
  // first few messages, long before the last fifty.
  while (!ix.flushing()) {
    ASSERT_LT(ix.count(), 30);
    ix.tick();
  }
  // The flush writes its words a tick at a time and then waits for its
  // commit, which runs on a thread of its own: Break is refused all the
  // while, however many ticks that takes (the commit ends, or fails, within
  // the transaction's timeout), and holds the indexing of the next stretch.
  const int64_t indexed = ix.count();
  while (ix.flushing()) {
    EXPECT_FALSE(ix.requestBreak());
    EXPECT_TRUE(ix.breakHeld());
    ix.tick();
  }
  EXPECT_EQ(ix.count(), indexed);
  EXPECT_TRUE(ix.requestBreak());
}

TEST_F(Indexer, AFailedFlushLeavesTheIndexAsBeforeIt) {
  addMessage(1, "first message");
  ASSERT_EQ(run(IndexFull), 1);
  for (uint32_t id = 2; id <= 201; ++id) addMessage(id, "more words w" + std::to_string(id));
  // Five pairs a message (the heading's three words with MORE and the Wn):
  // a flush every 20 messages while more than 50 are left.
  vm::words::IndexerLimits small;
  small.flushPairs = 100;
  // A partial run's pairs go to the recent ones while fewer than 350 would
  // be there: the failing flush first moves the 300 of the three before it
  // into the master index, then writes its own there.
  struct Restore {
    int64_t limit = rt::recentLimit();
    ~Restore() { rt::setRecentLimit(limit); }
  } restore;
  rt::setRecentLimit(350);
  const int64_t fullRunPairs = rows("IDX029");
  sql("CREATE TRIGGER full_disk BEFORE INSERT ON IDX029 WHEN NEW.SYSID = 65 "
      "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
  EXPECT_EQ(run(IndexPartial, small), 2);
  Index index = stored();
  Messages written;
  for (uint32_t id = 2; id <= 61; ++id) written.insert(id);
  EXPECT_EQ(index["MORE"], written);  // the fourth flush (62 to 81) is rolled back
  EXPECT_EQ(rows("IDX029"), fullRunPairs) << "with its move of the recent pairs";
  expectConsistent();
  EXPECT_EQ(book.lastMsgId, textPosition(61));
  EXPECT_EQ(book.recsLastTime, 61u);
  ASSERT_EQ(boxes.shown.size(), 3u);
  EXPECT_EQ(boxes.shown[0].caption, "Unexpected Error");
  EXPECT_EQ(boxes.shown[0].text, "Unexpected file error:MASIDX|add: disk full|on Message#62");
  EXPECT_EQ(boxes.shown[2].text, "Rollback was sucessfull.");
  EXPECT_EQ(host.statuses.back(), "Indexing failed!");

  sql("DROP TRIGGER full_disk;");
  ASSERT_EQ(run(IndexPartial, small), 1);
  for (uint32_t id = 62; id <= 201; ++id) written.insert(id);
  EXPECT_EQ(stored()["MORE"], written);
  EXPECT_GT(rows("IDX029"), fullRunPairs + 300) << "the recent pairs moved on the way";
  expectConsistent();
}

TEST_F(Indexer, AFailedWordWriteRollsBackThePairsToo) {
  addMessage(1, "first message");
  ASSERT_EQ(run(IndexFull), 1);
  addMessage(2, "brand new words");
  sql("CREATE TRIGGER no_words BEFORE INSERT ON IDX028 BEGIN SELECT RAISE(ABORT, 'no room'); END;");
  EXPECT_EQ(run(IndexPartial), 2);
  Index index = stored();
  EXPECT_EQ(index.count("BRAND"), 0u);
  EXPECT_EQ(index["FIRST"], (Messages{1}));
  expectConsistent();
  EXPECT_EQ(book.lastMsgId, textPosition(1));
}

TEST_F(Indexer, PurgedWordsGoToTheStopListAndLeaveTheIndex) {
  addMessage(1, "keep drop");
  addMessage(2, "drop keep also");
  ASSERT_EQ(run(IndexFull), 1);
  purge({"DROP", "DROP"});  // twice: added to the stop list once

  uint8_t state = 7;
  uint32_t pos = book.lastMsgId, count = book.recsLastTime;
  LPIndexFixup(state, pos, count, 1, 0);
  EXPECT_EQ(state, FixupPurgeOnly);
  EXPECT_EQ(run(IndexPurgeOnly), 1);
  EXPECT_TRUE(host.saw("Moving deleted index words to Ignore list"));
  EXPECT_FALSE(host.saw("Indexing messages"));
  std::map<std::string, int32_t> counts;
  Index index = stored(&counts);
  EXPECT_EQ(index.count("DROP"), 0u);
  EXPECT_EQ(counts.count("DROP"), 0u);
  EXPECT_EQ(index["KEEP"], (Messages{1, 2}));
  OP_CLOSE(OpOpenShared, FnStopWords, FnPurgeIdx);
  EXPECT_EQ(StopWords.records(), 1);
  EXPECT_EQ(PurgeIdx.records(), 0);
  OP_CLOSE(OpCloseCounted, FnStopWords, FnPurgeIdx);
  LPIndexFixup(state, pos, count, 1, 0);
  EXPECT_EQ(state, FixupNothing);

  // A full run with a word waiting in the purge list: the word goes to the
  // stop list and the index is built again from nothing, without it.
  purge({"ALSO"});
  boxes.answers.push_back(rt::ui::ButtonYes);  // delete the current index
  EXPECT_EQ(run(IndexFull), 1);
  EXPECT_EQ(boxes.shown.back().caption, "Warning");
  index = stored();
  EXPECT_EQ(index.count("ALSO"), 0u);
  EXPECT_EQ(index["KEEP"], (Messages{1, 2}));
  expectConsistent();
  OP_CLOSE(OpOpenShared, FnStopWords);
  EXPECT_EQ(StopWords.records(), 2);
  OP_CLOSE(OpCloseCounted, FnStopWords);
}

// Purged words whose deletion fails (the box says so; the cleanup goes on):
// a partial run still indexes its messages but ends failed and keeps the
// purge list, and the next run takes the words out. A word whose pairs
// could not leave stays in the word list with them, so that the next run
// finds it; no new word takes the id of a word still in the purge list. A
// full run builds the index anew without the words and ends finished.
TEST_F(Indexer, PurgedWordsWhoseDeletionFailsAreTakenOutByTheNextRun) {
  struct Case {
    const char* what;
    uint8_t mode;
    const char* trigger;  // "DROPID": the word id of DROP<n>
    const rt::RecordFile* failing;  // the caption of the boxes
    size_t boxes;
    std::set<std::string> listed, indexed;  // of DROP<n> and ALSO<n>, after the failed run
    uint8_t result;
  } cases[] = {
      {"the pairs cannot leave", IndexPartial, "BEFORE DELETE ON IDX029", &MasIdx, 2, {"DROP", "ALSO"},
       {"DROP", "ALSO"}, 2},
      {"one word cannot leave the word list", IndexPartial,
       "BEFORE DELETE ON IDX028 WHEN OLD.WORDID = DROPID", &WordList, 1, {"DROP"}, {}, 2},
      {"a full run", IndexFull, "BEFORE DELETE ON IDX028", &WordList, 2, {}, {}, 1},
  };
  uint32_t next = 1;
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.what);
    const std::string drop = "DROP" + std::to_string(n), also = "ALSO" + std::to_string(n),
                      fresh = "FRESH" + std::to_string(n);
    // ALSO<n> has the highest word id.
    addMessage(next++, drop + " keep", true, 0);
    addMessage(next++, drop + " " + also, true, 0);
    ASSERT_EQ(run(book.recsLastTime ? IndexPartial : IndexFull), 1);
    const int32_t dropId = purge({drop, also})[0];
    const uint32_t freshMessage = next++;
    addMessage(freshMessage, fresh, true, 0);
    std::string trigger = c.trigger;
    if (size_t at = trigger.find("DROPID"); at != std::string::npos) trigger.replace(at, 6, std::to_string(dropId));
    sql("CREATE TRIGGER no_room " + trigger + " BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    boxes.shown.clear();
    if (c.mode == IndexFull) boxes.answers = {rt::ui::ButtonYes};  // over an index it asks first
    EXPECT_EQ(run(c.mode), c.result);
    EXPECT_EQ(host.statuses.back(), c.result == 1 ? "Indexing finished!" : "Indexing failed!");
    std::vector<std::string> deleteBoxes;
    for (const rt::ui::MessageBox& b : boxes.shown)
      if (b.text.rfind("Record delete error!\r\n", 0) == 0) deleteBoxes.push_back(b.caption);
    EXPECT_EQ(deleteBoxes, std::vector<std::string>(c.boxes, c.failing->name()));
    std::map<std::string, int32_t> counts;
    Index index = stored(&counts);
    for (const std::string w : {"DROP", "ALSO"}) {
      const std::string word = w + std::to_string(n);
      EXPECT_EQ(counts.count(word), c.listed.count(w)) << word << " in the word list";
      EXPECT_EQ(index.count(word), c.indexed.count(w)) << word << " in the master index";
    }
    EXPECT_EQ(index[fresh], (Messages{freshMessage})) << "the run indexed its messages";
    EXPECT_EQ(purgeListed(), c.result == 1 ? 0 : 2);

    sql("DROP TRIGGER IF EXISTS no_room;");  // a full run removed it with the old index
    ASSERT_EQ(run(IndexPartial), 1);
    counts.clear();
    index = stored(&counts);
    EXPECT_EQ(counts.count(drop) + counts.count(also) + index.count(drop) + index.count(also), 0u);
    EXPECT_EQ(index[fresh], (Messages{freshMessage}));
    EXPECT_EQ(index["KEEP"].count(next - 3), 1u);
    expectConsistent();
    EXPECT_EQ(purgeListed(), 0);
  }
}

TEST_F(Indexer, CommonWordsMoveToTheStopListOnlyAfterEnoughMessages) {
  for (uint32_t id = 1; id <= 12; ++id)
    addMessage(id, "everywhere w" + std::to_string(id * 1000) + (id % 2 ? " often" : ""));
  vm::words::IndexerLimits limits;
  limits.commonAfter = 8;
  limits.flushPairs = 7;
  for (uint8_t mode : {IndexFull, IndexPartial}) {
    SCOPED_TRACE(mode);
    if (mode == IndexPartial) {
      OP_CLOSE(OpOpenShared, FnStopWords);
      StopWords.set(nullptr);
      while (StopWords.next() == 0) StopWords.erase();
      OP_CLOSE(OpCloseCounted, FnStopWords);
      book = {};
      ASSERT_EQ(run(IndexFull, vm::words::IndexerLimits{}), 1);  // all words counted
      limits.commonAfter = 0;
      for (uint32_t id = 13; id <= 14; ++id) addMessage(id, "everywhere again");
    }
    ASSERT_EQ(run(mode, limits), 1);
    EXPECT_TRUE(host.saw("Moving Word to Stop List..."));
    std::map<std::string, int32_t> counts;
    Index index = stored(&counts);
    EXPECT_EQ(index.count("EVERYWHERE"), 0u);
    EXPECT_EQ(counts.count("EVERYWHERE"), 0u);
    EXPECT_FALSE(index["W12000"].empty());
    expectConsistent();
    OP_CLOSE(OpOpenShared, FnStopWords);
    STO.THEWORD = "EVERYWHERE";
    EXPECT_EQ(StopWords.get(STO_BY_THEWORD), 0);
    OP_CLOSE(OpCloseCounted, FnStopWords);
  }
  EXPECT_EQ(stored()["AGAIN"], (Messages{13, 14}));
}

// A full run walks for the pairs of the words it moved only as far as the
// flushes before their moves: a word moved after many flushes is taken out
// of all of them, and the pairs of moved words not yet flushed are never
// written.
TEST_F(Indexer, AFullRunTakesOutAWordMovedEarlyAndOneMovedLate) {
  // Flushes while more than 50 messages are left; "later" is common from
  // message 161 on.
  for (uint32_t id = 1; id <= 300; ++id)
    addMessage(id, "everywhere w" + std::to_string(id * 1000) + (id > 120 ? " later" : ""), true, 0);
  vm::words::IndexerLimits limits;
  limits.commonAfter = 8;
  limits.flushPairs = 20;
  limits.messagesPerTick = 1;
  ASSERT_EQ(run(IndexFull, limits), 1);
  std::map<std::string, int32_t> counts;
  Index index = stored(&counts);
  for (const auto& [word, messages] : index) EXPECT_NE(word[0], '#') << "pairs of a word taken out";
  OP_CLOSE(OpOpenShared, FnStopWords);
  for (const char* moved : {"EVERYWHERE", "LATER"}) {
    EXPECT_EQ(index.count(moved), 0u) << moved;
    EXPECT_EQ(counts.count(moved), 0u) << moved;
    STO.THEWORD = moved;
    EXPECT_EQ(StopWords.get(STO_BY_THEWORD), 0) << moved << " in the stop list";
  }
  OP_CLOSE(OpCloseCounted, FnStopWords);
  for (uint32_t id = 1; id <= 300; ++id) EXPECT_EQ(index["W" + std::to_string(id * 1000)], (Messages{id}));
  expectConsistent();
}

// A full run takes the words it moved to the stop list out at its end. One
// that ends before (as a crash ends it) leaves them in the index with their
// pairs; the partial run that resumes it takes them out first.
TEST_F(Indexer, TheRunResumingAFullRunTakesOutTheWordsThatRunMoved) {
  const vm::words::IndexerLimits limits = addEverywhereMessages();
  {
    indextest::Host h;
    vm::words::WordIndexer ix(h, IndexFull, book, kind, limits);
    ix.start();
    ix.open();
    while (ix.count() < 30) ix.tick();
  }  // ended as by a crash: the flush under way is rolled back
  EXPECT_EQ(stored().count("EVERYWHERE"), 1u);
  OP_CLOSE(OpOpenShared, FnForums);
  FOR.ID = indextest::kDatabase;
  ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
  book = {FOR.LASTMSGID, FOR.RECSLASTTIME, FOR.WORDLISTINDEXNEEDSUPDATE};
  OP_CLOSE(OpCloseCounted, FnForums);
  ASSERT_EQ(run(IndexPartial, limits), 1);
  expectEverywhereTakenOut();
}

// A full run whose taking out of the words it moved fails at its end ends
// failed, its index still marked incomplete, and the partial run after it
// takes them out.
TEST_F(Indexer, WordsAFullRunCouldNotTakeOutAreTakenOutByTheRunAfterIt) {
  const vm::words::IndexerLimits limits = addEverywhereMessages();
  host = indextest::Host{};
  vm::words::WordIndexer ix(host, IndexFull, book, kind, limits);
  ix.start();
  ix.open();
  tickUntilIndexing(ix);  // the new master index is there
  while (ix.flushing()) ix.tick();
  sql("CREATE TRIGGER no_room BEFORE DELETE ON IDX029 BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!ix.ended() && std::chrono::steady_clock::now() < deadline) ix.tick();
  EXPECT_EQ(ix.result(), 2);
  EXPECT_EQ(host.statuses.back(), "Indexing failed!");
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().text.rfind("Record delete error!\r\n", 0), 0u) << boxes.shown.back().text;
  EXPECT_EQ(stored().count("EVERYWHERE"), 1u) << "listed with its pairs";
  EXPECT_EQ(vm::databaseMarks(indextest::kDatabase) & MarkWordIndexIncomplete, MarkWordIndexIncomplete);

  sql("DROP TRIGGER no_room;");
  book = ix.book();
  ASSERT_EQ(run(IndexPartial, limits), 1);
  expectEverywhereTakenOut();
  EXPECT_EQ(vm::databaseMarks(indextest::kDatabase) & MarkWordIndexIncomplete, 0);
}

// The texts are prepared on threads of their own; on the indexer's thread
// alone the same runs make the same index: every pair, every word's ID and
// count. A full and a partial run (which looks the words up in the word
// list) of each kind, over many chunks of texts, with repeated words,
// headings or subjects, footers, header blocks and messages without header.
class PreparedOnThreads : public indextest::IndexTest {
 protected:
  struct Word {
    int32_t id, count;
    std::set<uint32_t> messages;
    bool operator==(const Word&) const = default;
  };
  using Snapshot = std::map<std::string, Word>;

  Snapshot snapshot() {
    std::map<std::string, int32_t> counts;
    Index index = stored(&counts);
    Snapshot s;
    OP_CLOSE(OpOpenShared, FnWordList);
    for (const auto& [word, messages] : index) {
      WOR.THEWORD = word;
      EXPECT_EQ(WordList.get(WOR_by_theWord), 0) << word;
      s[word] = {WOR.WORDID, counts[word], messages};
    }
    OP_CLOSE(OpCloseCounted, FnWordList);
    return s;
  }

  void addMessages(uint32_t from, uint32_t to) {
    rt::Transaction adds({&MsgText, &MsgNmbr, &Mail}, 5);
    for (uint32_t id = from; id <= to; ++id) {
      std::string text;
      for (uint32_t k = 0; k < 12; ++k) text += "w" + std::to_string((id * 31 + k * k * 7) % 997) + " ";
      text += "again w" + std::to_string(id % 13) + " again\r\n";
      if (kind == 2) {
        text = (id % 3 ? "Message-ID: <" + std::to_string(id) + "@x>\r\nTo: a@b\r\n\r\n" : "") + text;
        addMail(id, "subject s" + std::to_string(id % 17), text);
      } else {
        text += id % 4 ? "\r\n\r\n-- \r\nsignature " + std::to_string(id) + "\r\n" : "";
        addMessage(id, text, id % 23 != 0);
      }
    }
    ASSERT_EQ(adds.commit(), 0);
  }

  uint8_t runWith(uint8_t mode, int threads) {
    vm::words::IndexerLimits limits;
    limits.prepareThreads = threads;
    limits.flushPairs = 3000;  // a few flushes a run
    boxes.answers = {rt::ui::ButtonYes};  // a full run over an index asks first
    return run(mode, limits);
  }

  void sameIndexBothWays() {
    addMessages(1, 300);
    ASSERT_EQ(runWith(IndexFull, 0), 1);
    addMessages(301, 500);
    ASSERT_EQ(runWith(IndexPartial, 0), 1);
    const Snapshot oneThread = snapshot();
    ASSERT_EQ(runWith(IndexFull, 4), 1);
    EXPECT_EQ(snapshot(), oneThread) << "full run, threads";
    addMessages(501, 700);
    ASSERT_EQ(runWith(IndexPartial, 4), 1);
    const Snapshot threads = snapshot();
    ASSERT_EQ(runWith(IndexFull, 0), 1);
    EXPECT_EQ(threads, snapshot()) << "partial run, threads";
    EXPECT_GT(threads.size(), 800u);
    expectConsistent();
  }
};

TEST_F(PreparedOnThreads, ForumTextsMakeTheSameIndex) { sameIndexBothWays(); }

TEST_F(PreparedOnThreads, MailTextsMakeTheSameIndex) {
  kind = 2;
  Mem.ForumType = 2;
  sameIndexBothWays();
}

}  // namespace

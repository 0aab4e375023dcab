// Word-indexing runs ended as a crash would (SIGKILL of a process that runs
// them, at a moment found by the run's own progress): afterwards the start
// check tells what is left to do, and the run it recommends completes an
// index equal to the one the messages make, pair by pair and count by count.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/peer/peer_process.h"
#include "tests/vmfil32/wordindex/index_fixture.h"
#include "vmfil32/store/database_marks.h"

namespace {

using indextest::Index;
using vm::words::IndexFull;
using vm::words::IndexPartial;

constexpr int kMessages = 300;
constexpr size_t kFlushPairs = 120;
constexpr uint32_t kCommonAfter = 40;

// The words of message i: five of a vocabulary of 60, and "COMMON" in one
// message of five, a word the common-word rule (more than a quarter of the
// messages indexed) keeps while the counts are right, and moves to the stop
// list once the messages indexed are counted short.
std::vector<std::string> wordsOf(int i) {
  std::vector<std::string> w;
  for (int k = 0; k < 5; ++k) {
    int v = (i * 7 + k * 13) % 60;
    w.push_back(std::string("W") + char('A' + v / 26) + char('A' + v % 26));
  }
  if (i % 5 == 0) w.push_back("COMMON");
  return w;
}

class IndexCrash : public indextest::IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    Mem.DoTask = TaskRunning;  // no question before a full run
    limits.tickMilliseconds = 5;
    limits.messagesPerTick = 10;
    limits.flushPairs = kFlushPairs;
    limits.commonAfter = kCommonAfter;
  }

  // Messages first..last, each with its words (and of no thread, so no
  // heading), and the index they make.
  void addMessages(int first, int last) {
    for (int i = first; i <= last; ++i) {
      const uint32_t id = static_cast<uint32_t>(1000 + i);
      std::string text;
      for (const std::string& w : wordsOf(i)) text += w + " ";
      addMessage(id, text, true, 0);
      for (const std::string& w : wordsOf(i)) expected[w].insert(id);
      ++messages;
    }
  }
  // The stored bookkeeping into `book`, as the indexing window reads it.
  void readBook() {
    OP_CLOSE(OpOpenShared, FnForums);
    FOR.ID = indextest::kDatabase;
    ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
    book = {FOR.LASTMSGID, FOR.RECSLASTTIME, FOR.WORDLISTINDEXNEEDSUPDATE};
    OP_CLOSE(OpCloseCounted, FnForums);
  }
  void storeBook() { ASSERT_TRUE(vm::words::storeIndexBook(indextest::kDatabase, book)); }
  // A run in the child, ended at `point`; this program holds no file then.
  void crashAt(uint8_t mode, const std::string& point) {
    for (int number = 1; number <= FnLast; ++number)
      if (vm::fileEntry(number)) OP_CLOSE(OpCloseForced, number);
    testpeer::PeerProcess child(VM_WORDINDEX_PEER,
                                {root, std::to_string(mode), point, std::to_string(kFlushPairs),
                                 std::to_string(kCommonAfter)});
    const std::string said = child.line();
    const int status = child.end();
    OP_CLOSE(OpOpenShared, FnMsgNmbr, FnMsgText, FnThreads, FnMail);
    ASSERT_EQ(said, "at " + point);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }
  // The quick check of the next start.
  uint8_t check() {
    readBook();
    OP_CLOSE(OpOpenShared, FnForums);
    FOR.ID = indextest::kDatabase;
    EXPECT_EQ(Forums.get(FOR_ForumKey), 0);
    uint8_t state = 7;
    uint32_t position = FOR.LASTMSGID, count = FOR.RECSLASTTIME;
    LPIndexFixup(state, position, count, 1, 0);
    OP_CLOSE(OpCloseCounted, FnForums);
    return state;
  }

  void killAndComplete(uint8_t mode, const char* point, uint8_t says);

  vm::words::IndexerLimits limits;
  Index expected;
  uint32_t messages = 0;
  int next = 1;  // the number of the next message added
};

// A run of `mode` over an index of every message so far (a partial run
// meets as many new ones) is killed at `point`: the next start's check says
// `says`, and the run it recommends (with the bookkeeping of the database
// list) completes the index.
void IndexCrash::killAndComplete(uint8_t mode, const char* point, uint8_t says) {
  SCOPED_TRACE(std::string(mode == IndexFull ? "full, " : "partial, ") + point);
  addMessages(next, next + kMessages / 2 - 1);
  next += kMessages / 2;
  readBook();
  ASSERT_EQ(run(IndexFull, limits), 1);
  storeBook();
  if (mode == IndexPartial) {
    addMessages(next, next + kMessages / 2 - 1);
    next += kMessages / 2;
  }
  crashAt(mode, point);
  const uint8_t said = check();
  EXPECT_EQ(said, says);
  if (said != FixupNothing) {
    readBook();
    ASSERT_EQ(run(said == FixupFull ? IndexFull : IndexPartial, limits), 1);
    storeBook();
  }
  EXPECT_EQ(check(), FixupNothing);
  EXPECT_EQ(vm::databaseMarks(indextest::kDatabase), 0);
  std::map<std::string, int32_t> counts;
  EXPECT_EQ(stored(&counts), expected);
  for (const auto& [word, messages] : expected)
    EXPECT_EQ(counts[word], static_cast<int32_t>(messages.size())) << word;
  readBook();
  EXPECT_EQ(book.recsLastTime, messages);
  OP_CLOSE(OpOpenShared, FnStopWords);
  EXPECT_EQ(StopWords.hasRecords(), 0);
  OP_CLOSE(OpCloseCounted, FnStopWords);
}

TEST_F(IndexCrash, AFullRunKilledAnywhereIsResumedOrRunAgain) {
  killAndComplete(IndexFull, "removal", FixupFull);
  killAndComplete(IndexFull, "indexing", FixupPartial);
  killAndComplete(IndexFull, "flush", FixupPartial);
  killAndComplete(IndexFull, "keys", FixupPartial);
}

TEST_F(IndexCrash, APartialRunKilledAnywhereResumesAfterWhatItStored) {
  killAndComplete(IndexPartial, "indexing", FixupPartial);
  killAndComplete(IndexPartial, "flush", FixupPartial);
  killAndComplete(IndexPartial, "keys", FixupNothing);
}

}  // namespace

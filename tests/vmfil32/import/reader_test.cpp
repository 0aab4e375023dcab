/*
 * Checks what the source readers build on: stepping through a source block by block, looking back
 * and ahead, the growing batch of each call, and the rules that admit, number and collect
 * messages. The stepping tests serve blocks from memory and compare every character shown with the
 * source, so a lost or repeated byte is noticed. The ReaderRules tests work on stored databases
 * and a target queue that the fixture sets up. The last one reads a real file the way a stream
 * reader is driven: one first call, then continuing calls until it reports the end.
 */
#include "vmfil32/import/reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/vmfil32/import/fake_readers.h"
#include "tests/vmfil32/import/import_fixture.h"
#include "tests/vmfil32/import/memory_blocks.h"
#include "vmfil32/import/support.h"
#include "vmfil32/import/targets.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/import_files.h"

namespace {

using vm::import::kSourceBlock;
using vm::import::SourceStepping;

// A source of `size` bytes whose every byte differs from its neighbours
// and from a blank.
std::string pattern(std::size_t size) {
  std::string s(size, ' ');
  // Neighbours lie 7 letters apart, or 8 where i / 26 goes up, counted round the alphabet: 0, 1, 2
  // give a, h, o, and 25, 26 give t, b. That shift also keeps one row of 26 from equalling the
  // next.
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return s;
}

using importtest::memoryBlocks;

// Every character the stepping shows, from the first call to the end.
std::string stepAll(SourceStepping& s, bool& positionsInRange) {
  std::string seen;
  positionsInRange = true;
  // Nothing was loaded, so there is no current character to show.
  if (s.consumed() == 0) return seen;
  do {
    seen += s.current();
    if (s.position() < 1 || s.position() > 2 * kSourceBlock) positionsInRange = false;
    // The count includes the character now shown, so it is 1 before the first step.
    if (s.consumed() != seen.size()) positionsInRange = false;
  } while (s.next());
  return seen;
}

TEST(SourceStepping, EveryByteOfTheSourceIsSteppedOverOnceAtAnySize) {
  // The sizes lie on and just beside block boundaries, where a load made too early, too late or
  // twice would drop or repeat bytes.
  for (std::size_t size : {std::size_t{1}, std::size_t{2}, kSourceBlock - 1, kSourceBlock,
                           kSourceBlock + 1, kSourceBlock + 2, 2 * kSourceBlock,
                           2 * kSourceBlock + 1, 2 * kSourceBlock + 2, 3 * kSourceBlock + 1,
                           5 * kSourceBlock + 17}) {
    SCOPED_TRACE(size);
    std::string src = pattern(size);
    SourceStepping s;
    s.start(static_cast<uint32_t>(size), memoryBlocks(src));
    bool inRange = false;
    std::string seen = stepAll(s, inRange);
    EXPECT_EQ(seen.size(), src.size());
    EXPECT_TRUE(seen == src);
    EXPECT_TRUE(inRange);
    EXPECT_EQ(s.consumed(), size);
    EXPECT_TRUE(s.atEnd());
    EXPECT_FALSE(s.next());
    EXPECT_EQ(s.consumed(), size);
  }
}

TEST(SourceStepping, SkippingLandsWhereSteppingDoes) {
  const std::string src = pattern(4 * kSourceBlock + 123);
  for (std::size_t stride : {std::size_t{1}, std::size_t{7}, std::size_t{256}, kSourceBlock - 1, kSourceBlock + 3}) {
    SCOPED_TRACE(stride);
    SourceStepping s;
    s.start(static_cast<uint32_t>(src.size()), memoryBlocks(src));
    std::size_t at = 0;  // the character at the position, 0-based
    // A skip past the end returns false but still moves to the last character. With a stride of
    // one block and 3, four skips succeed, and the fifth would pass the 4 blocks and 123 bytes, so
    // it leaves the whole size consumed.
    while (s.skip(stride)) {
      at += stride;
      ASSERT_EQ(s.consumed(), at + 1);
      ASSERT_EQ(s.current(), src[at]);
      const std::string_view rest = std::string_view(src).substr(at, 50);
      ASSERT_EQ(s.ahead(rest.size()), rest);
    }
    EXPECT_EQ(s.consumed(), src.size());
    EXPECT_TRUE(s.atEnd());
  }
}

TEST(SourceStepping, ASmallSourceIsOneBlockAndTheSecondHalfStaysBlank) {
  std::string src = pattern(kSourceBlock);
  SourceStepping s;
  s.start(static_cast<uint32_t>(src.size()), memoryBlocks(src));
  EXPECT_EQ(s.buffer().substr(0, kSourceBlock), src);
  EXPECT_EQ(s.buffer().substr(kSourceBlock), std::string(kSourceBlock, ' '));
  EXPECT_EQ(s.position(), 1);
  // The start already stands on the first character, so one is consumed before any step.
  EXPECT_EQ(s.consumed(), 1u);
}

TEST(SourceStepping, ALookAheadIsNeverSplitByABlockBoundary) {
  std::string src = pattern(3 * kSourceBlock);
  SourceStepping s;
  s.start(static_cast<uint32_t>(src.size()), memoryBlocks(src));
  // The run goes 400 characters into the third block, so the 100 characters ahead straddle two
  // boundaries in every possible way. The source is long enough that a look-ahead never meets its
  // end.
  for (std::size_t i = 0; i + 100 <= 2 * kSourceBlock + 500; ++i) {
    ASSERT_EQ(s.ahead(100), src.substr(i, 100)) << i;
    ASSERT_TRUE(s.next());
  }
}

// The start needs both halves of the buffer, so a failure at 0 or 1 leaves nothing to step over. A
// failure at 2 still shows the first character of the second block, and the step after it ends the
// source: one block and 1 character. A failure at 3 ends one block later in the same way.
TEST(SourceStepping, AFailedReadEndsTheSource) {
  struct Case {
    int64_t failAt;
    std::size_t steppedOver;
  } cases[] = {{0, 0}, {1, 0}, {2, kSourceBlock + 1}, {3, 2 * kSourceBlock + 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failAt);
    std::string src = pattern(4 * kSourceBlock);
    SourceStepping s;
    s.start(static_cast<uint32_t>(src.size()), memoryBlocks(src, c.failAt));
    bool inRange = false;
    std::string seen = stepAll(s, inRange);
    EXPECT_EQ(seen.size(), c.steppedOver);
    EXPECT_TRUE(seen == src.substr(0, seen.size()));
    EXPECT_TRUE(s.atEnd());
    if (c.steppedOver == 0) {
      EXPECT_EQ(s.buffer(), std::string(2 * kSourceBlock, ' '));
    }
  }
}

TEST(SourceStepping, LastTwoCharsHoldsTheLastTwoStepsAndABlankAtTheStart) {
  std::string src = "ab\ncd";
  SourceStepping s;
  s.start(static_cast<uint32_t>(src.size()), memoryBlocks(src));
  std::vector<std::string> windows;
  do windows.push_back(vm::import::LastTwoChars(2, s));
  while (s.next());
  EXPECT_EQ(windows, (std::vector<std::string>{" a", "ab", "b\n", "\nc", "cd"}));
  // Unlike 2, which takes in the current character, 3 gives the held pair without moving it on. 1
  // gives two blanks yet leaves the pair alone, so the next 3 still gives "cd".
  EXPECT_EQ(vm::import::LastTwoChars(3, s), "cd");
  EXPECT_EQ(vm::import::LastTwoChars(1, s), "  ");
  EXPECT_EQ(vm::import::LastTwoChars(3, s), "cd");
}

// Positions count from 1 and the limit is included. In "a   b" from 2, limit 5 reaches the b, but
// limit 4 finds nothing and the position stays 2. Tabs and control characters count as blanks,
// while \xe9 does not, so characters must be compared as unsigned.
TEST(SkipBlanks, MovesToTheFirstCharacterAboveBlankWithinTheLimit) {
  struct Case {
    const char* text;
    std::size_t from, limit, expected;
  } cases[] = {
      {"  \tx y", 1, 6, 4}, {"x", 1, 1, 1},        {"   ", 1, 3, 1},  {"a   b", 2, 4, 2},
      {"a   b", 2, 5, 5},   {"  \x01\x1f z", 1, 9, 6}, {"ab", 5, 9, 5}, {"  \xe9", 1, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::size_t p = c.from;
    vm::import::SkipBlanks(p, c.limit, c.text);
    EXPECT_EQ(p, c.expected);
  }
}

// Each beginCall raises the allowance by one until it reaches the batch, so batch 3 gives 1, 2, 3,
// 3, 3. A batch of 0 still lets one message through on each call; otherwise a reader would never
// get on.
TEST(BatchRamp, EachCallConvertsOneMoreUpToTheBatchSize) {
  struct Case {
    int32_t batch;
    std::vector<int32_t> perCall;
  } cases[] = {{3, {1, 2, 3, 3, 3}}, {1, {1, 1, 1}}, {50, {1, 2, 3, 4}}, {0, {1, 1}}};
  for (const Case& c : cases) {
    vm::import::BatchRamp r;
    r.reset(c.batch);
    for (std::size_t call = 0; call < c.perCall.size(); ++call) {
      r.beginCall();
      int32_t n = 0;
      while (r.more(n)) ++n;
      EXPECT_EQ(n, c.perCall[call]) << "batch " << c.batch << " call " << call;
    }
  }
}

// Sets up one database for each rule: a forum that takes no imports, a mail database, and a forum
// whose message 77 is recorded as already imported.
class ReaderRules : public importtest::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    loadSettings();
    ASSERT_EQ(ImportOpenTemp(OpenTempPrepare), 1);
    row(400001, "Closed Forum", 5, KindForum, 1);
    row(400002, "My Mail", 6, KindMail);
    row(400003, "Old Forum", 7, KindForum);
    SaveFile.clear();
    IMP.FORUMNUMBER = 400003;
    IMP.MSGNUMBER = 77;
    ASSERT_EQ(SaveFile.add(), 0);
    ASSERT_EQ(TargetReg(TargetLoad, queue), 1);
  }
  void TearDown() override {
    TargetReg(TargetEmpty, queue);
    ImportTest::TearDown();
  }
  void row(uint32_t id, const char* name, uint32_t dirNumber, uint8_t kind, uint8_t noImport = 0) {
    Forums.clear();
    FOR.ID = id;
    FOR.DESCRIPTION = name;
    FOR.DIRNUMBER = dirNumber;
    FOR.TYPE = kind;
    FOR.NOIMPORT = noImport;
    // A failure here leaves only this helper; SetUp goes on, and googletest then skips the test
    // body.
    ASSERT_EQ(Forums.add(), 0);
  }
  bool registered(const std::string& name) {
    uint32_t id = 0;
    uint8_t kind = 0, active = 0;
    (void)id, (void)kind, (void)active;
    return TargetReg(TargetKnown, queue, name, id, kind, active) == 1;
  }
  vm::import::Targets queue;
};

TEST_F(ReaderRules, MessagesAreSkippedByKindTargetFilterAndReimport) {
  struct Case {
    const char* what;
    MessageKind kind;
    const char* target;
    uint32_t number;
    uint8_t mail, forum, news, filter, reimport;
    bool admitted, registeredAfter;
  } cases[] = {
      {"forum, all selected", KindForum, "New Forum", 5, 1, 1, 1, FilterAll, 0, true, true},
      {"forum kind not selected", KindForum, "Other Forum", 5, 1, 0, 1, FilterAll, 0, false,
       false},
      {"news kind not selected", KindNews, "comp.lang.c", 0, 1, 1, 0, FilterAll, 0, false, false},
      {"news, all selected", KindNews, "comp.lang.c++", 0, 0, 0, 1, FilterAll, 0, true, true},
      {"mail to the mail database", KindMail, "My Mail", 0, 1, 0, 0, FilterAll, 0, true, true},
      {"mail kind not selected", KindMail, "My Mail", 0, 0, 1, 1, FilterAll, 0, false, true},
      {"database takes no imports", KindForum, "Closed Forum", 5, 1, 1, 1, FilterAll, 0, false,
       true},
      {"creation only registers", KindForum, "Fresh Forum", 5, 1, 1, 1, FilterCreateOnly, 0, false,
       true},
      {"creation only, news", KindNews, "alt.fresh", 0, 1, 1, 1, FilterCreateOnly, 0, false, true},
      {"already imported", KindForum, "Old Forum", 77, 1, 1, 1, FilterAll, 0, false, true},
      {"already imported, reimport", KindForum, "Old Forum", 77, 1, 1, 1, FilterAll, 1, true,
       true},
      {"another number of it", KindForum, "Old Forum", 78, 1, 1, 1, FilterAll, 0, true, true},
      {"forum message naming the mail database", KindForum, "My Mail", 5, 1, 1, 1, FilterAll, 0,
       false, true},
      {"article naming a forum", KindNews, "Old Forum", 0, 1, 1, 1, FilterAll, 0, false, true},
      {"mail naming a forum", KindMail, "Old Forum", 0, 1, 1, 1, FilterAll, 0, false, true},
      {"mail naming no database", KindMail, "Unknown Mail", 0, 1, 1, 1, FilterAll, 0, false,
       true},
  };
  // The cases share one queue, so each new name appears only once, to show whether its own case
  // registered it. A kind that is not selected is refused before its name is registered; the other
  // refusals leave the name known.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportMailMsg = c.mail;
    ImportForumMsg = c.forum;
    ImportNewsgroupMsg = c.news;
    ImportFilter = c.filter;
    ImportReimport = c.reimport;
    uint32_t skippedBefore = ProgressSkipped;
    // Cleared so that a nonzero INTERNAL below can only come from this case's admission.
    NewHR.clear();
    EXPECT_EQ(vm::import::admitMessage(queue, c.kind, c.target, c.number), c.admitted);
    EXPECT_EQ(ProgressSkipped - skippedBefore, c.admitted ? 0u : 1u);
    EXPECT_EQ(registered(c.target), c.registeredAfter);
    EXPECT_EQ(NHR.INTERNAL != 0, c.admitted);
  }
  EXPECT_TRUE(boxes.shown.empty());
}

// One draw fills both numbers: 250010 goes to each, the next draw gives 250011, and the counter is
// left at the next free number, 250012.
TEST_F(ReaderRules, AMailTakesOneNumberForBothItsNumbers) {
  uint32_t counter = 250010;
  vm::import::numberMail(counter);
  EXPECT_EQ(NHR.MSGNUMBER, 250010u);
  EXPECT_EQ(NHR.REFNUMBER, 250010u);
  EXPECT_EQ(vm::import::drawNumber(counter), 250011u);
  EXPECT_EQ(counter, 250012u);
}

TEST_F(ReaderRules, AMessageAcrossABlockBoundaryIsCollectedUnchanged) {
  ImportForumMsg = 1;
  // The first message takes 22 + (block - 40) + 2 bytes, which is 16 short of a block. The 23-byte
  // "#F" line of the second message therefore has 16 bytes in the first block and 7 in the next.
  std::string filler = "#F Big Forum|1|first\r\n" + std::string(kSourceBlock - 40, 'x') + "\r\n";
  std::string body = "line one across the boundary " + std::string(60, 'y') + "\r\nlast line\r\n";
  std::string src = filler + "#F Big Forum|2|second\r\n" + body;
  std::string path = file("src/big.txt");
  // The unnamed stream closes at the end of this statement, so the bytes are in the file before
  // RawFile opens it.
  std::ofstream(path, std::ios::binary) << src;
  ASSERT_EQ(RawFile.open(path), 0);
  ImportFileSize = static_cast<uint32_t>(src.size());
  importtest::FakeStreamReader reader;
  uint8_t mode = vm::import::ModeFirstCall;
  uint32_t counter = 250000;
  double progress = 0;
  reader.read(mode, queue, counter, 0, progress);
  mode = vm::import::ModeContinue;
  uint8_t done = 0;
  // The limit of 10 makes a reader that never reports the end fail the check below instead of
  // hanging the test.
  for (int i = 0; i < 10 && !done; ++i) {
    done = reader.read(mode, queue, counter, 0, progress);
    EXPECT_EQ(mode, vm::import::ModeContinue);
  }
  RawFile.close();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(progress, static_cast<double>(src.size()));
  EXPECT_EQ(reader.perCall.front(), 1);
  ASSERT_EQ(NewHR.records(), 2);
  ASSERT_EQ(NewHR.set(), 0);
  ASSERT_EQ(NewHR.next(), 0);
  // The second next passes the filler message, so the checks below look at the one whose heading
  // line was split.
  ASSERT_EQ(NewHR.next(), 0);
  EXPECT_EQ(NHR.MSGNUMBER, 2u);
  EXPECT_EQ(NHR_MSGTEXT, body);
}

}  // namespace

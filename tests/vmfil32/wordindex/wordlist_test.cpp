/*
 * Tests the list of indexed words, where the user marks words to be purged, from the logic object
 * up to the real window. Opening the list loads the marks from the purge list, toggling changes
 * them in memory, and closing writes them back if they were changed. A later indexing run takes
 * the marked words out of the index and puts them on the stop list. Since such runs rewrite the
 * same files, several tests check how the list behaves when a run is active here or in another
 * process. The fixture builds a real index from four messages before each test.
 */
#include "vmfil32/wordindex/wordlist.h"

#include <sqlite3.h>

#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/ui/listview.h"
#include "runtime/ui/procedure.h"
#include "runtime/ui/registry.h"
#include "tests/peer/peer_process.h"
#include "tests/runtime/ui/ui_driver.h"
#include "tests/vmfil32/wordindex/index_fixture.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/wordindex/stopwords.h"
#include "vmfil32/wordindex/wordlist_window.h"

namespace {

using vm::words::WordListLogic;

class WordListTest : public indextest::IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    vm::setLocatorClock(nullptr);
    Mem.Description = "Test base";
    Mem.WordListIndexNeedsUpdate = 0;
    // ALPHA in four messages, BRAVO in three, CHARLIE in two, DELTA in one.
    addMessage(1, "alpha bravo charlie delta");
    addMessage(2, "alpha bravo charlie");
    addMessage(3, "alpha bravo");
    addMessage(4, "alpha");
    // The index has to be complete before a list is opened, so a failed run ends the setup here.
    ASSERT_EQ(run(vm::words::IndexFull), 1);
    // words() and counts() walk only the rows the list holds, so the page is made larger than
    // these few words need.
    logic.list().setPageSize(50);
  }

  std::vector<std::string> words() {
    std::vector<std::string> out;
    for (int i = 0; i < logic.list().rows(); ++i)
      out.push_back(std::get<std::string>(logic.list().row(i).cells[0]));
    return out;
  }
  // The second cell holds the number of messages with the word, as an integer and not as text.
  std::vector<int64_t> counts() {
    std::vector<int64_t> out;
    for (int i = 0; i < logic.list().rows(); ++i)
      out.push_back(std::get<int64_t>(logic.list().row(i).cells[1]));
    return out;
  }
  std::string selectedWord() {
    const rt::ui::ListRow* r = logic.list().selected();
    return r ? std::get<std::string>(r->cells[0]) : std::string();
  }
  void select(const std::string& word) {
    auto w = words();
    auto at = std::find(w.begin(), w.end(), word);
    ASSERT_NE(at, w.end()) << word;
    logic.list().select(static_cast<int>(at - w.begin()));
  }
  // A mark shows only in the row's colour, so the foreground value of the first cell is what tells
  // a marked row.
  bool rowMarked(const std::string& word) {
    auto w = words();
    auto at = std::find(w.begin(), w.end(), word);
    EXPECT_NE(at, w.end()) << word;
    const auto& row = logic.list().row(static_cast<int>(at - w.begin()));
    return row.colors.at(0).normalFg == 255;
  }
  // Returns 0 for a word that is not in the index. The file is opened and closed in counted pairs,
  // so this also works while the list has it open. The id is copied before the close because WOR
  // is a shared buffer.
  int32_t idOf(const std::string& word) {
    OP_CLOSE(OpOpenShared, FnWordList);
    WordList.clear();
    WOR.THEWORD = word;
    int32_t id = WordList.get(WOR_by_theWord) == 0 ? int32_t{WOR.WORDID} : 0;
    OP_CLOSE(OpCloseCounted, FnWordList);
    return id;
  }
  // The word ids in the purge list, in record order.
  std::vector<int32_t> purgeList() {
    std::vector<int32_t> ids;
    OP_CLOSE(OpOpenShared, FnPurgeIdx);
    // Goes back to the start of the file without a key, so the loop reads in record order until
    // next() reports an error or the end.
    PurgeIdx.set(nullptr);
    while (PurgeIdx.next() == 0) ids.push_back(int32_t{PUR.WORDID});
    OP_CLOSE(OpCloseCounted, FnPurgeIdx);
    return ids;
  }
  void addPurge(int32_t id) {
    OP_CLOSE(OpOpenShared, FnPurgeIdx);
    PurgeIdx.clear();
    PUR.WORDID = id;
    ASSERT_EQ(PurgeIdx.append(), 0);
    OP_CLOSE(OpCloseCounted, FnPurgeIdx);
  }
  // Whether the purge list's table exists in the word-index store.
  bool purgeFileExists() {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((root + "/words/F1/vellamor.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='IDX033'", -1,
                       &st, nullptr);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return found;
  }

  WordListLogic logic;
};

TEST_F(WordListTest, ByCountAndByWordWithTheLocator) {
  ASSERT_TRUE(logic.open());
  EXPECT_EQ(logic.caption(), " Test base Word List [" + std::to_string(WordList.records()) + "]");
  EXPECT_TRUE(logic.deleteEnabled());
  auto c = counts();
  // Counts rise down the list, so ALPHA, found in all four messages, comes last.
  EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
  auto w = words();
  for (const char* word : {"ALPHA", "BRAVO", "CHARLIE", "DELTA"})
    EXPECT_NE(std::find(w.begin(), w.end(), word), w.end()) << word;
  EXPECT_EQ(c.back(), 4);
  EXPECT_EQ(w.back(), "ALPHA");

  // The tab keeps the selected word.
  select("CHARLIE");
  // The row number changes with the order, so the selection has to follow the word and not the
  // position.
  logic.setSortOrder(vm::words::SortByWord);
  EXPECT_EQ(selectedWord(), "CHARLIE");
  w = words();
  EXPECT_TRUE(std::is_sorted(w.begin(), w.end()));
  EXPECT_EQ(w.front(), "ALPHA");

  // By word the locator is the start of a word; by count a number.
  EXPECT_TRUE(logic.typeAhead('C'));
  EXPECT_EQ(selectedWord(), "CHARLIE");
  logic.setSortOrder(vm::words::SortByCount);
  vm::setLocatorClock(nullptr);
  // The digit is read as a count: 3 leads to BRAVO, which is in three messages.
  EXPECT_TRUE(logic.typeAhead('3'));
  EXPECT_EQ(selectedWord(), "BRAVO");
  EXPECT_EQ(std::get<int64_t>(logic.list().selected()->cells[1]), 3);
  EXPECT_FALSE(logic.typeAhead(-1));
}

TEST_F(WordListTest, MarksToggleAndBecomeThePurgeList) {
  const int32_t delta = idOf("DELTA"), bravo = idOf("BRAVO");
  // Has to be written before the list opens, as that is when the marks are loaded.
  addPurge(delta);  // marked earlier, not yet processed
  ASSERT_TRUE(logic.open());
  EXPECT_TRUE(logic.marked(delta));
  EXPECT_TRUE(rowMarked("DELTA"));
  EXPECT_FALSE(logic.marksChanged());

  select("BRAVO");
  ASSERT_TRUE(logic.toggleMark());
  EXPECT_TRUE(rowMarked("BRAVO"));
  ASSERT_TRUE(logic.toggleMark());  // twice: unmarked again
  EXPECT_FALSE(rowMarked("BRAVO"));
  EXPECT_FALSE(logic.marked(bravo));
  // After two toggles the marks are the same as those loaded, yet they count as changed: the flag
  // remembers that something was toggled and does not compare the sets.
  EXPECT_TRUE(logic.marksChanged());
  ASSERT_TRUE(logic.toggleMark());
  logic.close();
  auto ids = purgeList();
  // The purge list is read in record order, which need not follow the ids, so both sides are
  // sorted.
  std::sort(ids.begin(), ids.end());
  std::vector<int32_t> expected{delta, bravo};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WordListTest, UnchangedMarksLeaveThePurgeListAndNoMarksRemoveIt) {
  const int32_t delta = idOf("DELTA");
  addPurge(delta);
  ASSERT_TRUE(logic.open());
  // Nothing was toggled, so closing does not rewrite the file and the earlier mark survives.
  logic.close();
  EXPECT_EQ(purgeList(), std::vector<int32_t>{delta});

  ASSERT_TRUE(logic.open());
  select("DELTA");
  ASSERT_TRUE(logic.toggleMark());
  EXPECT_FALSE(logic.marked(delta));
  logic.close();
  // With the last mark gone the table itself is removed, not just emptied.
  EXPECT_FALSE(purgeFileExists());
}

TEST_F(WordListTest, AMarkWhoseNumberNowNamesAnotherWordIsDropped) {
  // The ids are taken while both words still carry their own numbers; after the change below DELTA
  // can no longer be looked up.
  const int32_t delta = idOf("DELTA"), bravo = idOf("BRAVO");
  ASSERT_TRUE(logic.open());
  select("DELTA");
  ASSERT_TRUE(logic.toggleMark());
  select("BRAVO");
  ASSERT_TRUE(logic.toggleMark());
  // An indexing run numbers the words anew while the list is open: DELTA's
  // number now belongs to another word, which must not be purged.
  WOR.WORDID = delta;
  // Finds DELTA's record by its number. Writing ZULU into it leaves the number in place under
  // another word, so on closing the mark no longer fits and only BRAVO is saved.
  ASSERT_EQ(WordList.get(WOR_by_WordId), 0);
  WOR.THEWORD = "ZULU";
  ASSERT_EQ(WordList.put(), 0);
  logic.close();
  EXPECT_EQ(purgeList(), std::vector<int32_t>{bravo});

  // While a run of this program works, a close that cannot wait leaves the
  // purge list as it was.
  ASSERT_TRUE(logic.open());
  select("BRAVO");
  // This removes the only mark, so a normal close would drop the purge list. That BRAVO is still
  // there afterwards shows that the close wrote nothing.
  ASSERT_TRUE(logic.toggleMark());
  IndexingInProgress = 1;
  logic.close();
  IndexingInProgress = 0;
  EXPECT_EQ(purgeList(), std::vector<int32_t>{bravo});
}

TEST_F(WordListTest, MarkedWordsLeaveTheIndexWithTheNextRun) {
  ASSERT_TRUE(logic.open());
  select("CHARLIE");
  ASSERT_TRUE(logic.toggleMark());
  logic.close();
  ASSERT_EQ(purgeList(), std::vector<int32_t>{idOf("CHARLIE")});

  // These are the values the last run left behind, so there are no new messages to index and the
  // purge list is the only reason for a run.
  uint32_t position = book.lastMsgId, count = book.recsLastTime;
  uint8_t state = 0;
  OP_CLOSE(OpOpenShared, FnForums);
  FOR.ID = indextest::kDatabase;
  // The database's own record has to be in the buffer before the fixup is asked what to do.
  ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
  LPIndexFixup(state, position, count, 1, 0);
  OP_CLOSE(OpCloseCounted, FnForums);
  EXPECT_EQ(state, FixupPurgeOnly);

  ASSERT_EQ(run(vm::words::IndexPurgeOnly), 1);
  indextest::Index index = stored();
  EXPECT_EQ(index.count("CHARLIE"), 0u);
  EXPECT_EQ(index["ALPHA"].size(), 4u);
  EXPECT_EQ(idOf("CHARLIE"), 0);
  // The purged word is now a stop word, so later runs will not bring it back into the index.
  OP_CLOSE(OpOpenShared, FnStopWords);
  STO.THEWORD = "CHARLIE";
  EXPECT_EQ(StopWords.get(STO_BY_THEWORD), 0);
  OP_CLOSE(OpCloseCounted, FnStopWords);
  EXPECT_TRUE(purgeList().empty());
  expectConsistent();

  ASSERT_TRUE(logic.open());
  auto w = words();
  EXPECT_EQ(std::find(w.begin(), w.end(), "CHARLIE"), w.end());
  // The run used up the purge list, so a newly opened list starts without marks.
  EXPECT_TRUE(logic.marks().empty());
}

TEST_F(WordListTest, AStaleCountKeyIsBuiltAndTheFlagsCleared) {
  // The need for a new count key is noted in memory and in the database record, and both flags are
  // set here.
  Mem.WordListIndexNeedsUpdate = 1;
  OP_CLOSE(OpOpenShared, FnForums, FnWordList);
  FOR.ID = indextest::kDatabase;
  ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
  FOR.WORDLISTINDEXNEEDSUPDATE = 1;
  ASSERT_EQ(Forums.put(), 0);
  // The key is really dropped, so the sorted counts below can only come from opening the list
  // having built it again.
  ASSERT_EQ(WordList.dropKey(WOR_by_WordCount.index()), 0);
  OP_CLOSE(OpCloseCounted, FnForums, FnWordList);

  ASSERT_TRUE(logic.open());
  EXPECT_EQ(Mem.WordListIndexNeedsUpdate, 0);
  auto c = counts();
  EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
  EXPECT_EQ(c.back(), 4);
  logic.close();
  // The flag is read back from the file, since the value still in the buffer would not prove that
  // it was saved.
  OP_CLOSE(OpOpenShared, FnForums);
  FOR.ID = indextest::kDatabase;
  ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
  EXPECT_EQ(FOR.WORDLISTINDEXNEEDSUPDATE, 0);
  OP_CLOSE(OpCloseCounted, FnForums);
}

TEST_F(WordListTest, AnIndexingRunKeepsTheWindowOutAndItsMarksIn) {
  IndexingInProgress = 1;
  EXPECT_FALSE(logic.open());
  EXPECT_EQ(lastBox(), (storetest::Box{"Word Index Busy",
                                       "The word index is being built right now.|Please open the "
                                       "Word List again when indexing is done."}));
  // The refusal must leave no file open, or the running index build could be blocked.
  EXPECT_EQ(vm::fileOpenCount(FnWordList), 0);

  IndexingInProgress = 0;
  ASSERT_TRUE(logic.open());
  EXPECT_TRUE(logic.mayClose());
  select("DELTA");
  ASSERT_TRUE(logic.toggleMark());
  IndexingInProgress = 1;  // a run started meanwhile
  // Emptied so that the box checked next can only come from mayClose.
  boxes.shown.clear();
  // Unlike close(), which gives up the changes when it cannot save them, mayClose holds the window
  // open. The marks stay in memory and are saved once the run is over.
  EXPECT_FALSE(logic.mayClose());
  EXPECT_EQ(lastBox().first, "Word Index Busy");
  IndexingInProgress = 0;
  EXPECT_TRUE(logic.mayClose());
  logic.close();
  EXPECT_EQ(purgeList(), std::vector<int32_t>{idOf("DELTA")});
}

TEST_F(WordListTest, AnotherUsersIndexingRunKeepsTheWindowOut) {
  // The other process holds the file itself, so the refusal comes without IndexingInProgress being
  // set here, and with a different text.
  testpeer::PeerProcess peer(VM_IDS_PEER, {"exclusive", root, "29"});
  ASSERT_EQ(peer.line(), "open");
  EXPECT_FALSE(logic.open());
  EXPECT_EQ(lastBox(), (storetest::Box{"Word Index Busy",
                                       "The word index of this database is in use by another "
                                       "user.|The Word List cannot be shown now."}));
  EXPECT_EQ(vm::fileOpenCount(FnWordList), 0);
}

TEST_F(WordListTest, TheWindowMarksAndClosesWithEsc) {
  SemaFore(SemaWordList);
  auto window = [] {
    const int id = rt::ui::TmGetId("NotToolsGroup", "", "WordList");
    rt::ui::Procedure* p = id ? rt::ui::Procedure::find(id) : nullptr;
    return p ? qobject_cast<vm::words::WordListWindow*>(p->object()) : nullptr;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return window() != nullptr; }, uitest::kWaitMs));
  vm::words::WordListWindow* w = window();
  // The caption gets its count when the list has been opened, so waiting for it makes sure that
  // the rows are there.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->windowTitle().startsWith(" Test base Word List ["); }, uitest::kWaitMs));
  EXPECT_TRUE(w->deleteButton()->isEnabled());
  rt::ui::ListEngine& list = *w->listView()->engine();
  ASSERT_GT(list.rows(), 0);
  // Each row carries its word id as extra data. It is read first because the window and its rows
  // are gone by the time the purge list is checked.
  const int32_t first = std::any_cast<int32_t>(list.row(0).data);
  list.select(0);
  // The delete button removes nothing yet; it only toggles the mark of the selected row.
  w->deleteButton()->click();
  EXPECT_TRUE(w->logic().marked(first));
  QTest::keyClick(w->listView()->table(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window() == nullptr; }, uitest::kWaitMs));
  // Esc reports 2, as for a cancelled window, but the marks are saved all the same.
  EXPECT_EQ(GlobalResponse, 2);
  EXPECT_EQ(purgeList(), std::vector<int32_t>{first});
  EXPECT_EQ(vm::fileOpenCount(FnWordList), 0);
}

// A word put on the stop list stays in the index it is in, and later runs
// skip it.
TEST_F(WordListTest, AStopWordAddedLaterIsSkippedFromThenOn) {
  vm::words::StopListLogic stops;
  ASSERT_TRUE(stops.open(0));
  ASSERT_EQ(stops.insert([](vm::words::StopWordForm& form) { EXPECT_TRUE(form.ok("Delta")); }), 1);
  stops.close();
  // Brings the stop word together with a new word: DELTA keeps message 1 only, while ECHO gets
  // message 5, which proves that the message was indexed.
  addMessage(5, "delta echo");
  ASSERT_EQ(run(vm::words::IndexPartial), 1);
  indextest::Index index = stored();
  EXPECT_EQ(index["DELTA"], std::set<uint32_t>{1});
  EXPECT_EQ(index["ECHO"], std::set<uint32_t>{5});
  expectConsistent();
}

}  // namespace

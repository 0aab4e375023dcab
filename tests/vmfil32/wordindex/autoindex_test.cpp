#include "vmfil32/wordindex/autoindex.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "runtime/ui/procedure.h"
#include "runtime/ui/registry.h"
#include "tests/runtime/ui/ui_driver.h"
#include "tests/vmfil32/wordindex/index_fixture.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/stephandover.h"
#include "vmfil32/wordindex/indexwindow.h"

namespace {

using vm::words::AutoIndex;

struct Report {
  int calls = 0;
  int32_t seconds = -1;
  uint8_t result = 0, step = 0;
  uint32_t database = 0;
};

class AutoIndexTest : public indextest::IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    vm::words::IndexerLimits fast;
    fast.tickMilliseconds = 5;
    vm::words::setIndexerLimits(&fast);
    vm::tasks::setStepReport([this](int32_t s, uint8_t r, uint8_t step, uint32_t db) {
      ++report.calls;
      report = Report{report.calls, s, r, step, db};
      return uint8_t{14};
    });
  }
  void TearDown() override {
    vm::tasks::setStepReport({});
    vm::words::setIndexerLimits(nullptr);
    while (NextTask(TaskOpIsBusy)) NextTask(TaskOpBusyDown);
    IndexTest::TearDown();
  }

  AutoIndex* window() {
    int id = rt::ui::TmGetId("NotToolsGroup", "", "AutoIndex");
    rt::ui::Procedure* p = id ? rt::ui::Procedure::find(id) : nullptr;
    return p ? qobject_cast<AutoIndex*>(p->object()) : nullptr;
  }
  AutoIndex* open() {
    SemaFore(SemaAutoIndex);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window() != nullptr; }, uitest::kWaitMs));
    return window();
  }
  bool gone() {
    return QTest::qWaitFor([&] { return window() == nullptr; }, uitest::kWaitMs);
  }
  // The progress window of a run the user started, once it shows the run's
  // end (Break has become Close); nullptr when it does not come.
  static vm::words::IndexProgress* shownEnd() {
    vm::words::IndexProgress* found = nullptr;
    (void)QTest::qWaitFor([&] {
      for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<vm::words::IndexProgress*>(t); p && !p->closing() && p->breakButton()->text() == "&Close")
          found = p;
      return found != nullptr;
    }, uitest::kWaitMs);
    return found;
  }
  // The user closes the end of the run; the indexing window goes with it.
  bool closeReport() {
    vm::words::IndexProgress* end = shownEnd();
    if (!end) return false;
    end->breakButton()->click();
    return gone();
  }
  void readRecord() {
    OP_CLOSE(OpOpenShared, FnForums);
    FOR.ID = indextest::kDatabase;
    ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
    OP_CLOSE(OpCloseCounted, FnForums);
  }

  Report report;
};

TEST_F(AutoIndexTest, FullRunFromTheWindowStoresTheBookkeeping) {
  for (uint32_t id = 1; id <= 30; ++id) addMessage(id, "word" + std::to_string(id) + " shared");
  AutoIndex* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->statusText().toStdString(), "Full indexing needed!");
  EXPECT_FALSE(w->partialButton()->isEnabled());
  EXPECT_EQ(IndexingInProgress, 0);
  w->fullButton()->click();
  EXPECT_EQ(IndexingInProgress, 1);
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1);
  // The end stays on screen until the user closes it; the run is over by then.
  vm::words::IndexProgress* end = shownEnd();
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->statusText().toStdString(), "Indexing finished!");
  EXPECT_EQ(end->shownCount(), 30);
  EXPECT_EQ(end->shownTotal(), 30);
  EXPECT_EQ(IndexingInProgress, 0);
  readRecord();
  EXPECT_EQ(FOR.RECSLASTTIME, 30u) << "stored when the run ended";
  uitest::pump();
  EXPECT_EQ(window(), w) << "the indexing window waits for its progress window";
  end->breakButton()->click();
  ASSERT_TRUE(gone());
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
  EXPECT_TRUE(boxes.shown.empty());
  readRecord();
  EXPECT_EQ(FOR.RECSLASTTIME, 30u);
  EXPECT_EQ(FOR.LASTMSGID, textPosition(30));
  EXPECT_EQ(FOR.WORDLISTINDEXNEEDSUPDATE, 0);
  EXPECT_EQ(stored()["SHARED"].size(), 30u);

  // Opened again: nothing to do.
  w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->statusText().toStdString(), "No indexing needed!");
  EXPECT_EQ(w->result(), 1);
  w->cancel();
  ASSERT_TRUE(gone());
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
}

// The count "Out of" the total that the indexing window shows at the end:
// every message of a full run, the messages added since of a partial one.
TEST_F(AutoIndexTest, TheIndexingWindowCountsTheMessagesItIndexed) {
  struct Run {
    uint32_t added;
    bool full;
    int shown;  // count and total at the end
  } runs[] = {{30, true, 30}, {5, false, 5}, {0, true, 35}};  // the last anew over the index
  uint32_t next = 1;
  for (const Run& r : runs) {
    SCOPED_TRACE(r.shown);
    for (uint32_t i = 0; i < r.added; ++i, ++next) addMessage(next, "word" + std::to_string(next));
    AutoIndex* w = open();
    ASSERT_NE(w, nullptr);
    boxes.answers = {rt::ui::ButtonYes};  // a full run over an index asks first
    (r.full ? w->fullButton() : w->partialButton())->click();
    vm::words::IndexProgress* end = shownEnd();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->shownCount(), r.shown);
    EXPECT_EQ(end->shownTotal(), r.shown);
    ASSERT_TRUE(closeReport());
    readRecord();
    EXPECT_EQ(FOR.RECSLASTTIME, next - 1) << "the index holds every message";
  }
}

// Break ends the run and both windows close at once: the user asked to stop.
TEST_F(AutoIndexTest, BreakEndsTheRunAndClosesAtOnce) {
  for (uint32_t id = 1; id <= 50; ++id) addMessage(id, "word" + std::to_string(id));
  vm::words::IndexerLimits slow;
  slow.messagesPerTick = 1;
  vm::words::setIndexerLimits(&slow);
  AutoIndex* w = open();
  ASSERT_NE(w, nullptr);
  w->fullButton()->click();
  vm::words::IndexProgress* progress = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<vm::words::IndexProgress*>(t); p && p->indexer().state() == vm::words::StateIndex)
        progress = p;
    return progress != nullptr;
  }, uitest::kWaitMs));
  progress->breakButton()->click();
  ASSERT_TRUE(gone());
  EXPECT_EQ(IndexingInProgress, 0);
  readRecord();
  EXPECT_LT(FOR.RECSLASTTIME, 50u);
}

TEST_F(AutoIndexTest, ScheduledStepNeedingNothingReportsAtOnce) {
  Mem.DoTask = TaskRunning;
  ASSERT_NE(open(), nullptr);
  ASSERT_TRUE(gone());
  EXPECT_EQ(report.calls, 1);
  EXPECT_EQ(report.result, 1);
  EXPECT_EQ(report.seconds, 0);
  EXPECT_EQ(report.step, 4);
  EXPECT_EQ(report.database, indextest::kDatabase);
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
}

TEST_F(AutoIndexTest, ScheduledStepOnAnEmptyIndexRunsAFullIndexWithoutAsking) {
  addMessage(1, "scheduled words");
  addMessage(2, "more scheduled");
  Mem.DoTask = TaskRunning;
  ASSERT_NE(open(), nullptr);
  ASSERT_TRUE(gone());
  EXPECT_EQ(report.result, 1);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(stored()["SCHEDULED"].size(), 2u);
  EXPECT_EQ(IndexingInProgress, 0);
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
}

TEST_F(AutoIndexTest, RecountAfterDeletedWordsRecommendsAPartialRun) {
  addMessage(1, "alpha beta");
  book = {};
  ASSERT_EQ(run(vm::words::IndexFull), 1);
  vm::words::storeIndexBook(indextest::kDatabase, book);
  OP_CLOSE(OpOpenShared, FnWordList, FnPurgeIdx);
  WOR.THEWORD = "ALPHA";
  ASSERT_EQ(WordList.get(WOR_by_theWord), 0);
  PurgeIdx.clear();
  PUR.WORDID = WOR.WORDID;
  PurgeIdx.add();
  OP_CLOSE(OpCloseCounted, FnWordList, FnPurgeIdx);
  AutoIndex* w = open();
  ASSERT_NE(w, nullptr);
  w->recount();
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().caption, "Recommended Action");
  EXPECT_EQ(boxes.shown.back().text, "Partial indexing recommended!");
  EXPECT_TRUE(w->partialButton()->isEnabled());
  w->partialButton()->click();
  ASSERT_TRUE(closeReport());
  EXPECT_EQ(stored().count("ALPHA"), 0u);
  readRecord();
  EXPECT_EQ(FOR.WORDLISTINDEXNEEDSUPDATE, 0);
}

TEST_F(AutoIndexTest, TheRunWritesOnlyItsOwnFieldsOfTheDatabaseRecord) {
  addMessage(1, "gamma");
  AutoIndex* w = open();
  ASSERT_NE(w, nullptr);
  // Another window renames the database while the run goes on.
  OP_CLOSE(OpOpenShared, FnForums);
  FOR.ID = indextest::kDatabase;
  ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
  FOR.DESCRIPTION = "Renamed meanwhile";
  ASSERT_EQ(Forums.put(), 0);
  OP_CLOSE(OpCloseCounted, FnForums);
  FOR.DESCRIPTION = "Test base";  // the window's copy is older
  w->full();
  ASSERT_TRUE(closeReport());
  readRecord();
  EXPECT_EQ(FOR.DESCRIPTION.clip(), "Renamed meanwhile");
  EXPECT_EQ(FOR.RECSLASTTIME, 1u);
}

}  // namespace

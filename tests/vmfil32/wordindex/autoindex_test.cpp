#include "vmfil32/wordindex/autoindex.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <thread>

#include "runtime/records/keybuild.h"
#include "runtime/records/threadreads.h"
#include "runtime/ui/procedure.h"
#include "runtime/ui/registry.h"
#include "tests/runtime/records/held_work.h"
#include "tests/peer/peer_process.h"
#include "tests/runtime/records/full_disk.h"
#include "tests/runtime/ui/ui_driver.h"
#include "tests/vmfil32/wordindex/index_fixture.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/filetable.h"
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
  // A scheduled word-indexing step over the active database: its result as
  // reported to the task engine.
  uint8_t runScheduled() {
    Mem.DoTask = TaskRunning;
    report = Report{};
    EXPECT_NE(open(), nullptr);
    EXPECT_TRUE(gone());
    Mem.DoTask = TaskIdle;
    EXPECT_EQ(report.calls, 1);
    EXPECT_EQ(report.step, 4);
    return report.result;
  }
  // The fixture's texts stay open; the run's files are closed.
  static void expectRunFilesClosed() {
    for (int n : {FnMsgText, FnStopWords, FnWordList, FnMasIdx, FnPurgeIdx, FnForums})
      EXPECT_EQ(vm::fileOpenCount(n), n == FnMsgText ? 1 : 0) << n;
  }
  void readRecord() {
    OP_CLOSE(OpOpenShared, FnForums);
    FOR.ID = indextest::kDatabase;
    ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
    OP_CLOSE(OpCloseCounted, FnForums);
  }
  // The database's word-index bookkeeping: its position, the messages
  // indexed at it and its marks.
  struct Bookkeeping {
    uint32_t position = 0, indexed = 0;
    int32_t marks = 0;
    bool operator==(const Bookkeeping&) const = default;
    friend void PrintTo(const Bookkeeping& b, std::ostream* os) {
      *os << "position " << b.position << ", indexed " << b.indexed << ", marks " << b.marks;
    }
  };
  Bookkeeping bookkeeping() {
    readRecord();
    return {static_cast<uint32_t>(FOR.LASTMSGID), static_cast<uint32_t>(FOR.RECSLASTTIME),
            vm::databaseMarks(indextest::kDatabase)};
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

// The keys a full run leaves to its end take seconds to build on a big
// index: until they are built the run says so, and its end comes after.
TEST_F(AutoIndexTest, TheEndOfARunIsShownOnceItsKeysAreBuilt) {
  for (uint32_t id = 1; id <= 10; ++id) addMessage(id, "word" + std::to_string(id));
  // Each work of the run on a thread of its own (the old index removed, the
  // keys built) waits until the test lets it go.
  static std::atomic<int> works{0}, allowed{0};
  works = allowed = 0;
  rt::setStoreWorkStartHook([] {
    const int work = ++works;
    while (work > allowed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  AutoIndex* w = open();
  ASSERT_NE(w, nullptr);
  w->fullButton()->click();
  std::string during;
  bool running = false;
  for (int work = 1; work <= 3 && during != "Flushing Buffers/Building Indexes"; ++work) {
    if (!QTest::qWaitFor([&] { return works >= work; }, uitest::kWaitMs)) break;
    uitest::pump();
    for (QWidget* t : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<vm::words::IndexProgress*>(t)) {
        during = p->statusText().toStdString();
        running = p->breakButton()->text() != "&Close";
      }
    allowed = work;
  }
  allowed = 100;
  rt::setStoreWorkStartHook(nullptr);
  EXPECT_EQ(during, "Flushing Buffers/Building Indexes");
  EXPECT_TRUE(running) << "the run is not over while its keys are built";
  vm::words::IndexProgress* end = shownEnd();
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->statusText().toStdString(), "Indexing finished!");
  EXPECT_EQ(stored()["WORD7"].size(), 1u);
  EXPECT_TRUE(closeReport());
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

// The texts of a large file (every file here: the limit is 0) are counted
// on a thread of their own: while the open's count is held at its start
// the event loop runs, the status is blank and no run can start; then the
// window recommends what a count in the open recommends, and the full run
// counts every message (its own count on a thread too). A count that fails
// recommends nothing, as a failed count in the open does.
TEST_F(AutoIndexTest, TheOpenWaitsForTheCountOfALargeTextFile) {
  struct Case {
    bool fails;
    const char* advice;
  } cases[] = {{true, "No indexing needed!"}, {false, "Full indexing needed!"}};
  for (uint32_t id = 1; id <= 30; ++id) addMessage(id, "word" + std::to_string(id));
  static std::string store;
  store = std::filesystem::path(MsgText.name()).parent_path() / "vellamor.db";
  static bool fails = false;
  const heldwork::HeldWork held(1, [] {
    if (fails) std::filesystem::rename(store, store + ".away");
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.advice);
    held.holdAgain();
    fails = c.fails;
    AutoIndex* w = open();
    ASSERT_NE(w, nullptr);
    int fired = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++fired; });
    other.start(5);
    QTest::qWait(100);
    EXPECT_GT(fired, 3);
    EXPECT_EQ(held.started(), 1);
    EXPECT_EQ(w->statusText().toStdString(), "");
    EXPECT_FALSE(w->partialButton()->isEnabled());
    EXPECT_FALSE(w->fullButton()->isEnabled());
    w->full();
    EXPECT_EQ(IndexingInProgress, 0) << "no run before the advice";
    held.letGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->statusText().isEmpty(); }, uitest::kWaitMs));
    if (c.fails) std::filesystem::rename(store + ".away", store);
    EXPECT_EQ(w->statusText().toStdString(), c.advice);
    EXPECT_TRUE(w->fullButton()->isEnabled());
    EXPECT_TRUE(boxes.shown.empty());
    if (c.fails) {
      EXPECT_EQ(w->result(), 1);
      w->cancel();
      ASSERT_TRUE(gone());
      continue;
    }
    w->fullButton()->click();
    vm::words::IndexProgress* end = shownEnd();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->statusText().toStdString(), "Indexing finished!");
    EXPECT_EQ(end->shownCount(), 30);
    EXPECT_EQ(end->shownTotal(), 30);
    ASSERT_TRUE(closeReport());
  }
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
  purge({"ALPHA"});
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

// An open of the run that another program's indexing run holds (the stop
// list) or that a full disk cannot make, the busy question answered Cancel:
// the run ends at once as not done, before it reads or writes anything, so
// the index, the database's bookkeeping and its marks stay as they were.
TEST_F(AutoIndexTest, ARunWhoseOpensAreRefusedEndsNotDoneAndLeavesTheIndex) {
  struct Case {
    const char* what;
    bool fullDisk;  // else the stop list is held by another program
    bool overIndex;
    uint8_t mode;
    bool scheduled;
  } cases[] = {
      {"a first full run on a full disk", true, false, vm::words::IndexFull, false},
      {"a partial run beside a run elsewhere", false, true, vm::words::IndexPartial, false},
      {"a full run over an index beside a run elsewhere", false, true, vm::words::IndexFull, false},
      {"a scheduled step beside a run elsewhere", false, true, vm::words::IndexPartial, true},
  };
  uint32_t next = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::ui::noteUserAction();  // each run is an action of its own
    for (uint32_t end = next + 5; next < end; ++next)
      addMessage(next, "word" + std::to_string(next) + " shared");
    if (c.overIndex && book.recsLastTime == 0) {
      ASSERT_EQ(run(vm::words::IndexFull), 1);
      vm::words::storeIndexBook(indextest::kDatabase, book);
      addMessage(next, "unindexed"), ++next;
    }
    // A first run finds no files of the index.
    const indextest::Index before = c.overIndex ? stored() : indextest::Index{};
    const Bookkeeping was = bookkeeping();
    std::unique_ptr<testpeer::PeerProcess> other;
    std::unique_ptr<fulldisk::FullDisk> disk;
    if (c.fullDisk) {
      disk = std::make_unique<fulldisk::FullDisk>(root + "/words");
      disk->leaveRoom(0);
    } else {
      other = std::make_unique<testpeer::PeerProcess>(
          VM_IDS_PEER, std::vector<std::string>{"exclusive", root, std::to_string(FnStopWords)});
      ASSERT_EQ(other->line(), "open");
    }
    boxes.shown.clear();
    boxes.answers = {rt::ui::ButtonYes};  // a full run over an index asks first; Cancel when busy
    uint8_t result = 0;
    std::string status;
    if (c.scheduled) {
      result = runScheduled();
    } else {
      vm::words::IndexBook kept = book;
      auto done = [&](uint8_t r, const vm::words::IndexBook& b) {
        result = r;
        kept = b;
        for (QWidget* t : QApplication::topLevelWidgets())
          if (auto* p = qobject_cast<vm::words::IndexProgress*>(t))
            status = p->statusText().toStdString();
      };
      INDEXFILE1(c.mode, 4, book, indextest::kDatabase, kind, done);
      ASSERT_TRUE(QTest::qWaitFor([&] { return result != 0; }, uitest::kWaitMs));
      EXPECT_EQ(status, "Indexing did not take place.");
      vm::words::storeIndexBook(indextest::kDatabase, kept);  // as the indexing window does
      EXPECT_TRUE(QTest::qWaitFor([] {
        for (QWidget* t : QApplication::topLevelWidgets())
          if (auto* p = qobject_cast<vm::words::IndexProgress*>(t); p && !p->closing())
            return false;
        return true;
      }, uitest::kWaitMs)) << "the window closes";
      const std::string caption = c.fullDisk ? "Disk Full" : "Database Busy";
      ASSERT_FALSE(boxes.shown.empty());
      EXPECT_EQ(boxes.shown.back().caption, caption);
      for (const rt::ui::MessageBox& b : boxes.shown)
        EXPECT_TRUE(b.caption == caption || b.caption == "Warning") << b.caption;
    }
    other.reset();
    disk.reset();
    EXPECT_EQ(result, 2);
    EXPECT_EQ(IndexingInProgress, 0);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(bookkeeping(), was);
    expectRunFilesClosed();
  }
}

// What a failure on the way does to the index, and what the user sees: the
// flush of a partial run that meets a full disk (rolled back), the keys of
// a full run that cannot be built at its end for want of room, the new
// files of a full run over an index that another program takes once the old
// index is gone (the busy question answered Cancel), and the deletion of a
// word of the purge list on a full disk (the word stays, and so does the
// purge list, for the next run to take it out). Each run ends failed:
// result 2 (what a scheduled step reports), the end of the run on screen
// says so, and what its flushes did not store is indexed by the next run.
TEST_F(AutoIndexTest, ARunThatFailsOnItsWayEndsFailedAndSaysSo) {
  enum Failure { FlushOnFullDisk, KeysOnFullDisk, NewFilesHeld, PurgeOnFullDisk };
  struct Case {
    const char* what;
    Failure failure;
    uint8_t mode;
    bool scheduled;
    std::vector<std::string> captions;  // of the boxes shown
  } cases[] = {
      {"a first full run whose keys meet a full disk", KeysOnFullDisk, vm::words::IndexFull, false,
       {"Unexpected Error"}},
      {"a partial run whose flush meets a full disk", FlushOnFullDisk, vm::words::IndexPartial, false,
       {"Unexpected Error", "Rollback", "Rollback Complete"}},
      {"a scheduled step whose flush meets a full disk", FlushOnFullDisk, vm::words::IndexPartial, true, {}},
      {"a full run whose new files are taken meanwhile", NewFilesHeld, vm::words::IndexFull, false,
       {"Warning", "Database Busy"}},
      {"a run of the purge list whose deletion meets a full disk", PurgeOnFullDisk,
       vm::words::IndexPurgeOnly, false, {"MasIdx"}},
  };
  // The work threads of the run (the old index removed, the keys built)
  // begin with the failure.
  static fulldisk::FullDisk* disk = nullptr;
  static std::unique_ptr<testpeer::PeerProcess> other;
  static std::string home;
  home = root;
  uint32_t next = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::ui::noteUserAction();  // each run is an action of its own
    for (uint32_t end = next + 5; next < end; ++next)
      addMessage(next, "word" + std::to_string(next) + " shared");
    if (c.failure == PurgeOnFullDisk) purge({"WORD1"});
    // The index stays as it was where the failure undoes or keeps what the
    // run wrote. The first case finds no files of the index: its old index
    // is removed on no thread of its own.
    const bool kept = c.failure == FlushOnFullDisk || c.failure == PurgeOnFullDisk;
    const indextest::Index before = kept ? stored() : indextest::Index{};
    const Bookkeeping was = bookkeeping();
    auto fullDisk = std::make_unique<fulldisk::FullDisk>(root + "/words");
    disk = fullDisk.get();
    if (c.failure == PurgeOnFullDisk) {
      // The journal an earlier transaction left may hold the few pages of the
      // deletion: the disk has no room for them either.
      std::error_code ec;
      std::filesystem::resize_file(root + "/words/F1/vellamor.db-journal", 0, ec);
    }
    if (kept) disk->leaveRoom(0);
    if (c.failure == KeysOnFullDisk) rt::setStoreWorkStartHook([] { disk->leaveRoom(0); });
    if (c.failure == NewFilesHeld)
      rt::setStoreWorkStartHook([] {
        if (other) return;
        other = std::make_unique<testpeer::PeerProcess>(
            VM_IDS_PEER, std::vector<std::string>{"exclusive", home, std::to_string(FnWordList)});
        EXPECT_EQ(other->line(), "open");
      });
    boxes.shown.clear();
    boxes.answers = {rt::ui::ButtonYes};  // a full run over an index asks first; Cancel when busy
    uint8_t result = 0;
    if (c.scheduled) {
      result = runScheduled();
    } else {
      vm::words::IndexBook kept = book;
      INDEXFILE1(c.mode, 4, book, indextest::kDatabase, kind, [&](uint8_t r, const vm::words::IndexBook& b) {
        result = r;
        kept = b;
      });
      vm::words::IndexProgress* end = shownEnd();
      ASSERT_NE(end, nullptr) << "the end stays on screen";
      EXPECT_EQ(end->statusText().toStdString(), "Indexing failed!");
      end->breakButton()->click();
      vm::words::storeIndexBook(indextest::kDatabase, kept);  // as the indexing window does
    }
    rt::setStoreWorkStartHook(nullptr);
    other.reset();
    fullDisk.reset();
    disk = nullptr;
    EXPECT_EQ(result, 2);
    EXPECT_EQ(IndexingInProgress, 0);
    std::vector<std::string> captions;
    // A record error's caption is the file's name.
    for (const rt::ui::MessageBox& b : boxes.shown)
      captions.push_back(b.caption == BuildFileName(FnMasIdx) ? "MasIdx" : b.caption);
    EXPECT_EQ(captions, c.captions);
    const std::string firstText = boxes.shown.empty() ? "" : boxes.shown[0].text;
    if (c.failure == KeysOnFullDisk) {
      EXPECT_EQ(firstText.rfind("Unexpected file error:MASIDX(Build)|", 0), 0u) << firstText;
    }
    if (c.failure == PurgeOnFullDisk) {
      EXPECT_EQ(firstText.rfind("Record delete error!\r\n", 0), 0u) << firstText;
    }
    readRecord();
    const int32_t incomplete = vm::databaseMarks(indextest::kDatabase) & MarkWordIndexIncomplete;
    if (kept) {
      // Rolled back or kept: as before the run, which the next one does again.
      EXPECT_EQ(stored(), before);
      EXPECT_EQ(bookkeeping(), was);
    } else {
      // A full run that failed leaves the index incomplete and marked so.
      EXPECT_EQ(incomplete, MarkWordIndexIncomplete);
      EXPECT_EQ(FOR.WORDLISTINDEXNEEDSUPDATE, 1);
    }
    if (c.failure == PurgeOnFullDisk) {
      EXPECT_EQ(purgeListed(), 1) << "kept for the next run";
    }
    if (c.failure == NewFilesHeld) {
      EXPECT_EQ(FOR.LASTMSGID, 0u);
      EXPECT_TRUE(stored().empty());
    }
    expectRunFilesClosed();
    // The next run completes the index.
    book = {uint32_t{FOR.LASTMSGID}, uint32_t{FOR.RECSLASTTIME}, int32_t{FOR.WORDLISTINDEXNEEDSUPDATE}};
    boxes.shown.clear();
    ASSERT_EQ(run(incomplete && FOR.LASTMSGID == 0 ? vm::words::IndexFull : vm::words::IndexPartial), 1);
    vm::words::storeIndexBook(indextest::kDatabase, book);
    EXPECT_EQ(stored()["SHARED"].size(), next - 1);
    EXPECT_EQ(vm::databaseMarks(indextest::kDatabase) & MarkWordIndexIncomplete, 0);
    if (c.failure == PurgeOnFullDisk) {
      EXPECT_EQ(stored().count("WORD1"), 0u);
      EXPECT_EQ(purgeListed(), 0);
    }
  }
}

}  // namespace

// A scheduled run from end to end over the real windows and a simulated
// clock: an import procedure and a task defined in the Task Manager's
// browses and forms, the task found due by the scheduler tick, the task
// processing window counting down, the unattended import of a mailbox, the
// duplicate merging, purge and word indexing of the database that received
// it, the task log, the database's invariants and a search of the new
// words; and the runs that end otherwise: a step window closed early, a task
// due while the Import Wizard is open, the program ending after a run.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "runtime/text/datetime.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/registry.h"
#include "tests/runtime/ui/ui_driver.h"
#include "tests/vellam32/frame/framed_fixture.h"
#include "tests/vellam32/frame/taskmanager_fixture.h"
#include "tests/vmfil32/import/dialog_driver.h"
#include "tests/vmfil32/import/store_invariants.h"
#include "tests/vmfil32/tasks/taskrows_fixture.h"
#include "vellam32/browse/browsemail.h"
#include "vellam32/frame/frameitems.h"
#include "vellam32/frame/mainframe.h"
#include "vellam32/maintenance/duplicates_window.h"
#include "vellam32/maintenance/purgemess_window.h"
#include "vmfil32/forms/taskbrowse_window.h"
#include "vmfil32/import/wizard_window.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/schedule.h"
#include "vmfil32/tasks/starttask.h"
#include "vmfil32/tasks/starttask_window.h"
#include "vmfil32/tasks/taskclock.h"
#include "vmfil32/wordindex/autoindex.h"
#include "vmfil32/wordindex/prosearch_session.h"

namespace {

namespace fs = std::filesystem;
using frametest::FramedTest;
using frametest::pump;
using frametest::runningWindow;
using frametest::waitFor;
using vm::TaskBrowseWindow;

constexpr uint32_t kProcedure = 400001;
constexpr uint32_t kTask = 500001;
using frametest::kNoon;
using Rows = tasktest::TaskRows;

// A purge window that the user closes at once: its first tick asks it to
// close, and no tick moves its job on.
class ClosedAtItsFirstTick : public v32::PurgeMessWindow {
 protected:
  void onTimer() override {
    if (!asked_) rt::ui::postTo(this, rt::ui::EvCloseWindow);
    asked_ = true;
  }

 private:
  bool asked_ = false;
};

class ScheduledRun : public frametest::TaskManagerTest {
 protected:
  void SetUp() override {
    TaskManagerTest::SetUp();
    start = InitProgram();
    ASSERT_NE(start, InitAbort);
    vm::registerSemaWindow(SemaImportWizard, [] { return new vm::import::ImportMeny; });
    vm::registerSemaWindow(SemaStartTask, [] { return new vm::tasks::StartTaskWindow; });
    vm::registerSemaWindow(SemaBrowseTasks, [] { return new TaskBrowseWindow(vm::TaskBrowseKind::Tasks); });
    vm::registerSemaWindow(SemaBrowseBatch, [] { return new TaskBrowseWindow(vm::TaskBrowseKind::Batches); });
    vm::registerSemaWindow(SemaAutoIndex, [] { return new vm::words::AutoIndex; });
    v32::registerProgramWindow("BrowseMail", [] { return new v32::BrowseMailWindow; });
    v32::registerProgramWindow("PurgeMess", [] { return new v32::PurgeMessWindow; });
    v32::registerProgramWindow("Duplicates", [] { return new v32::DuplicatesWindow; });
    plentyOfSpace();
    src = home + "/src";
    fs::create_directories(src);
    fs::copy_file(fs::path(VM_FIXTURES) / "mbox/unix.mbx", src + "/inbox.mbx");
    int32_t v = 0;
    Konfig(KonfigSet1, CfgImportPath, v, src);
    mail = addOwnerMailDatabase();
    v = static_cast<int32_t>(mail);
    std::string t;
    Konfig(KonfigSet1, CfgMailDatabase, v, t);
    // the database is word-indexed by scheduled runs
    OP_CLOSE(OpOpenShared, FnForums);
    FOR.ID = mail;
    ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
    FOR.INDEXTYPE = 1;
    ASSERT_EQ(Forums.put(), 0);
    OP_CLOSE(OpCloseCounted, FnForums);
  }
  void openOverTheBrowse() {
    openFrame(start);
    ASSERT_TRUE(waitFor([] { return mailBrowse() != nullptr; }));
  }
  // A task of the procedure, due at noon today, with the given clean-up steps.
  void storeTask(bool purge) {
    OP_CLOSE(OpOpenShared, FnTasks, FnFileList, FnBatches, FnTaskImports);
    ASSERT_NO_FATAL_FAILURE(Rows::mailboxProcedure(kProcedure, src, "inbox.mbx", mail));
    ASSERT_NO_FATAL_FAILURE(Rows::link(kTask, kProcedure, 0));
    TasksRecord t = Rows::activeTask(kTask, purge ? "P" : "", true);
    t.DESCRIPTION = "Nightly import";
    t.RUNNEXTDATE = now.date;
    t.RUNNEXTTIME = vm::tasks::storedTime(kNoon);
    ASSERT_NO_FATAL_FAILURE(Rows::store(t));
    procedure = kProcedure;
    OP_CLOSE(OpCloseCounted, FnTasks, FnFileList, FnBatches, FnTaskImports);
  }

  // What `read` returns with the file open for it.
  template <class Read>
  static auto whileOpen(int file, Read read) {
    OP_CLOSE(OpOpenShared, file);
    auto out = read();
    OP_CLOSE(OpCloseCounted, file);
    return out;
  }
  struct Item {
    uint32_t type;
    uint8_t result;
    bool finished;
    bool operator==(const Item&) const = default;
  };
  static std::vector<Item> items() {
    std::vector<Item> out;
    for (const TaskLogItemsRecord& i : whileOpen(FnTaskLogItems, Rows::itemLines))
      out.push_back({uint32_t{i.TYPE}, uint8_t{i.RESULTCODE}, i.DATEFINISHED != 0});
    return out;
  }
  static std::vector<TaskLogRecord> runs() { return whileOpen(FnTaskLog, Rows::runLines); }
  static TasksRecord task(uint32_t id) {
    return whileOpen(FnTasks, [id] { return Rows::stored(id); });
  }
  ForumsRecord mailRow() {
    ForumsRecord row{};
    OP_CLOSE(OpOpenShared, FnForums);
    EXPECT_TRUE(vm::rowById(mail, row));
    OP_CLOSE(OpCloseCounted, FnForums);
    return row;
  }
  // The mails of the database whose text holds the word, by the word index.
  std::vector<uint32_t> search(const char* word) {
    ProSearchQueues q;
    OP_CLOSE(OpOpenShared, FnMail, FnMsgText, FnWordList, FnMasIdx);
    vm::ProSearchSession session{q, 2};
    session.begin();
    WordList.clear();
    WOR.THEWORD = word;
    std::vector<uint32_t> out;
    if (WordList.get(WOR_by_theWord) == 0) {
      vm::FoundWordQ found{WordList.position()};
      session.lookupDone(found);
      if (session.takeWords(vm::ProSearchSession::List::And) && session.getMessages())
        for (const SearchResultEntry& r : q.results) out.push_back(r.SYSID);
    }
    session.finish(1);
    OP_CLOSE(OpCloseCounted, FnMail, FnMsgText, FnWordList, FnMasIdx);
    return out;
  }
  uint32_t mailWithSubject(const char* subject) {
    OP_CLOSE(OpOpenShared, FnMail);
    Mail.set(nullptr);
    uint32_t id = 0;
    while (id == 0 && Mail.next() == 0)
      if (MAI.SUBJECT.clip() == subject) id = MAI.MAILID;
    OP_CLOSE(OpCloseCounted, FnMail);
    return id;
  }

  uint8_t start = 0;
  std::string src;
  uint32_t mail = 0;
};

TEST_F(ScheduledRun, ATaskDefinedInTheTaskManagerRunsItsImportAndEveryCleanUpStep) {
  openOverTheBrowse();
  defineProcedure();
  defineTask();
  ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
  TaskMonitor();
  EXPECT_EQ(Mem.DoTask, TaskIdle) << "not due before 12:00";
  dueAndCountedDown();
  ASSERT_TRUE(runEnded());
  pump();

  EXPECT_TRUE(boxes.shown.empty()) << "an unattended run shows no box";
  const std::vector<TaskLogRecord> log = runs();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(+log[0].DATEFINISHED, 0);
  EXPECT_EQ(log[0].RESULTCODE, ResultOK);
  // In key order: the import, the purge (which counts), the word index,
  // the duplicate merging; each finished and OK.
  EXPECT_EQ(items(), (std::vector<Item>{{TaskStepImport, ResultOK, true},
                                        {TaskStepPurge, ResultOK, true},
                                        {TaskStepIndex, ResultOK, true},
                                        {TaskStepDuplicates, ResultOK, true}}));
  const ForumsRecord db = mailRow();
  OP_CLOSE(OpOpenShared, FnForums);
  EXPECT_EQ(storecheck::problems(db), std::vector<std::string>{});
  OP_CLOSE(OpCloseCounted, FnForums);
  EXPECT_EQ(storecheck::headers(db).size(), 5u);
  EXPECT_EQ(Mem.ForumNumber, mail) << "the default database is active again";
  const uint32_t lunch = mailWithSubject("Lunch on Friday");
  ASSERT_NE(lunch, 0u);
  EXPECT_EQ(search("NOON"), std::vector<uint32_t>{lunch});
  // A task that does not repeat is inactive after its run.
  OP_CLOSE(OpOpenShared, FnTasks);
  Tasks.set(&TAS_IDKEY);
  ASSERT_EQ(Tasks.next(), 0);
  EXPECT_EQ(TAS.ACTIVE, 0);
  EXPECT_EQ(+TAS.LASTRUNDATE, now.date);
  OP_CLOSE(OpCloseCounted, FnTasks);
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
}

TEST_F(ScheduledRun, AStepWindowClosedBeforeItsEndDeactivatesTheTask) {
  storeTask(true);
  // The purge window is closed at its first tick, before its job has done anything.
  v32::registerProgramWindow("PurgeMess", [] { return new ClosedAtItsFirstTick; });
  openOverTheBrowse();
  dueAndCountedDown();
  ASSERT_TRUE(runEnded());
  EXPECT_EQ(items(), (std::vector<Item>{{TaskStepImport, ResultOK, true}, {TaskStepPurge, ResultNotRun, false}}));
  const std::vector<TaskLogRecord> log = runs();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].RESULTCODE, ResultError) << "a run that ended early";
  EXPECT_EQ(task(kTask).ACTIVE, 0) << "the task must be activated again";
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
}

TEST_F(ScheduledRun, ATaskDueWhileTheImportWizardIsOpenWaitsForIt) {
  storeTask(false);
  openOverTheBrowse();
  rt::ui::postToFrame(rt::ui::EvAccepted, v32::ButtonImport);
  ASSERT_TRUE(waitFor([] { return runningWindow<vm::import::ImportMeny>("ImportMeny") != nullptr; }));
  now.time = kNoon;
  TaskMonitor();
  EXPECT_EQ(Mem.DoTask, TaskIdle) << "the wizard holds the scheduler off";
  pump();
  EXPECT_EQ(startTask(), nullptr);
  rt::ui::postTo(runningWindow<vm::import::ImportMeny>("ImportMeny"), rt::ui::EvCloseWindow);
  ASSERT_TRUE(waitFor([] { return runningWindow<vm::import::ImportMeny>("ImportMeny") == nullptr; }));
  ASSERT_TRUE(waitFor([] { return mailBrowse() != nullptr && NextTask(TaskOpIsBusy) == 0; }));
  dueAndCountedDown();
  ASSERT_TRUE(runEnded());
  EXPECT_EQ(items(), (std::vector<Item>{{TaskStepImport, ResultOK, true}}));
}

TEST_F(ScheduledRun, TheProgramEndsAfterTheRunWhenSetTo) {
  storeTask(false);
  int32_t on = 1;
  std::string t;
  Konfig(KonfigSet2, CfgExitAfterTask, on, t);
  openOverTheBrowse();
  dueAndCountedDown();
  ASSERT_TRUE(waitFor([this] { return !frame || !frame->isVisible(); })) << "the frame closed";
  EXPECT_EQ(Mem.DoTask, TaskIdle);
  EXPECT_EQ(items(), (std::vector<Item>{{TaskStepImport, ResultOK, true}}));
}

}  // namespace

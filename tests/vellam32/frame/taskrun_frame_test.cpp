// Scheduled runs through the frame: the task engine's events reach the
// frame's logic, which opens the import and step windows; a run goes on
// when a step's database or window is missing.
#include <gtest/gtest.h>

#include "tests/vellam32/frame/fake_host.h"
#include "tests/vellam32/frame/frame_fixture.h"
#include "tests/vmfil32/tasks/taskrows_fixture.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/startup.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/tasks/cleanup.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

using frametest::FakeHost;
using frametest::FrameTest;

class FrameTaskRun : public FrameTest, protected tasktest::TaskRows {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InitProgram();
    host.logic = &logic;
    vm::tasks::setFramePoster([this](int e) { host.post(e, 0); });
    for (int f : {FnTasks, FnBatches, FnTaskImports, FnTaskLog, FnTaskLogItems})
      OP_CLOSE(OpOpenShared, f);
    procedure(400001);
    link(500001, 400001, 0);
    store(activeTask(500001, "P", true));
  }
  void TearDown() override {
    vm::tasks::setFramePoster({});
    v32::restoreNormalCursor();
    FrameTest::TearDown();
  }
  // The task processing window's start of the run; `noted` as if an import
  // had noted them.
  void startRun(std::vector<int32_t> noted = {}) {
    ASSERT_NO_FATAL_FAILURE(TaskRows::startRun(500001));
    for (int32_t db : noted) CleanUp(CleanUpOpAddDatabase, 0, nullptr, 0, 0, 0, db);
    host.run(200);
  }
  // The first run's result.
  static uint8_t runResult() {
    const std::vector<TaskLogRecord> runs = runLines();
    EXPECT_FALSE(runs.empty());
    if (runs.empty()) return 0;
    EXPECT_NE(runs[0].DATEFINISHED, 0) << "the run was finished";
    return runs[0].RESULTCODE;
  }

  FakeHost host;
  v32::FrameLogic logic{host, 0};
};

TEST_F(FrameTaskRun, AStepWhoseDatabaseIsGoneIsAnErrorAndTheRunGoesOn) {
  registerAllWindows();
  addDatabase(250001, "Office Mail", 1, KindMail);
  logic.open();
  host.run();
  // The import notes a database that has no row any more (250000) and the
  // open one; the purge window reports for the database made active.
  vm::registerSemaWindow(SemaImportWizard, [] {
    CleanUp(CleanUpOpAddDatabase, 0, nullptr, 0, 0, 0, 250001);
    CleanUp(CleanUpOpAddDatabase, 0, nullptr, 0, 0, 0, 250000);
    StoreBatchResult(ResultOK, 4);
    return static_cast<rt::ui::Window*>(nullptr);
  });
  std::vector<uint32_t> purged;
  v32::registerProgramWindow("PurgeMess", [&]() -> rt::ui::Window* {
    purged.push_back(Mem.ForumNumber);
    uint8_t next = CleanUp(CleanUpOpStepResult, 0, nullptr, 9, ResultOK, TaskStepPurge,
                           static_cast<int32_t>(Mem.ForumNumber));
    EXPECT_EQ(next, TaskStepsDone);
    host.post(EvTasksDone, 0);
    return nullptr;
  });
  startRun();
  EXPECT_EQ(purged, std::vector<uint32_t>{250001});
  EXPECT_EQ(Mem.DoTask, TaskIdle);
  EXPECT_EQ(itemResults(1), (std::vector<std::pair<uint32_t, uint8_t>>{{TaskStepImport, ResultOK},
                                                                {TaskStepPurge, ResultError}}));
  EXPECT_EQ(runResult(), ResultError);
  EXPECT_EQ(Mem.ForumNumber, 250001u) << "the default database is open again";
  EXPECT_EQ(probes.made["BrowseMail"], 2);
}

TEST_F(FrameTaskRun, WindowsThatCannotStartEndTheirStepsWithAnError) {
  addDatabase(250001, "Office Mail", 1, KindMail);
  logic.open();
  host.run();
  // No Import Wizard and no purge window: the import is an error, and the
  // run ends; with a database noted all the same, its purge is an error too.
  vm::registerSemaWindow(SemaImportWizard, {});
  v32::registerProgramWindow("PurgeMess", {});
  startRun();
  EXPECT_EQ(Mem.DoTask, TaskIdle);
  EXPECT_EQ(itemResults(1), (std::vector<std::pair<uint32_t, uint8_t>>{{TaskStepImport, ResultError}}));
  host.log.clear();
  startRun({250001});
  EXPECT_EQ(Mem.DoTask, TaskIdle);
  EXPECT_TRUE(host.wasPosted(EvTasksDone));
  EXPECT_EQ(itemResults(2), (std::vector<std::pair<uint32_t, uint8_t>>{{TaskStepImport, ResultError},
                                                                 {TaskStepPurge, ResultError}}));
}

}  // namespace

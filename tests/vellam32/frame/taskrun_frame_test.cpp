// Scheduled runs through the frame: the task engine's events reach the
// frame's logic, which opens the import and step windows; a run goes on
// when a step's database or window is missing.
#include <gtest/gtest.h>

#include "tests/vellam32/frame/fake_host.h"
#include "tests/vellam32/frame/frame_fixture.h"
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

class FrameTaskRun : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InitProgram();
    host.logic = &logic;
    vm::tasks::setFramePoster([this](int e) { host.post(e, 0); });
    for (int f : {FnTasks, FnBatches, FnTaskImports, FnTaskLog, FnTaskLogItems})
      OP_CLOSE(OpOpenShared, f);
    Batches.clear();
    BAT.ID = 400001;
    BAT.TYPE = 1;
    ASSERT_EQ(Batches.add(), 0);
    TaskImports.clear();
    TIM.TASKID = 500001;
    TIM.BATCHID = 400001;
    ASSERT_EQ(TaskImports.add(), 0);
    Tasks.clear();
    TAS.ID = 500001;
    TAS.ACTIVE = 1;
    TAS.DOPURGE = 1;
    for (uint8_t& d : TAS.DAYS) d = 1;
    ASSERT_EQ(Tasks.add(), 0);
  }
  void TearDown() override {
    vm::tasks::setFramePoster({});
    v32::restoreNormalCursor();
    FrameTest::TearDown();
  }
  // The task processing window's start of the run; `noted` as if an import
  // had noted them.
  void startRun(std::vector<int32_t> noted = {}) {
    Tasks.clear();
    TAS.ID = 500001;
    ASSERT_EQ(Tasks.get(TAS_IDKEY), 0);
    TasksRecord t = TAS;
    Mem.DoTask = TaskRunning;
    NextTask(TaskOpStart, static_cast<int32_t>(sizeof t), &t);
    for (int32_t db : noted) CleanUp(CleanUpOpAddDatabase, 0, nullptr, 0, 0, 0, db);
    host.run(200);
  }
  // The log items of a run: type and result.
  std::vector<std::pair<uint32_t, uint8_t>> items(uint32_t run = 1) {
    std::vector<std::pair<uint32_t, uint8_t>> out;
    TaskLogItems.set(&TLI_IDKEY);
    while (TaskLogItems.next() == 0)
      if (TLI.TASKLOGID == run) out.emplace_back(uint32_t{TLI.TYPE}, uint8_t{TLI.RESULTCODE});
    return out;
  }
  uint8_t runResult() {
    TaskLog.set(&TLO_IDKEY);
    EXPECT_EQ(TaskLog.next(), 0);
    EXPECT_NE(TLO.DATEFINISHED, 0) << "the run was finished";
    return TLO.RESULTCODE;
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
  EXPECT_EQ(items(), (std::vector<std::pair<uint32_t, uint8_t>>{{TaskStepImport, ResultOK},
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
  EXPECT_EQ(items(1), (std::vector<std::pair<uint32_t, uint8_t>>{{TaskStepImport, ResultError}}));
  host.log.clear();
  startRun({250001});
  EXPECT_EQ(Mem.DoTask, TaskIdle);
  EXPECT_TRUE(host.wasPosted(EvTasksDone));
  EXPECT_EQ(items(2), (std::vector<std::pair<uint32_t, uint8_t>>{{TaskStepImport, ResultError},
                                                                 {TaskStepPurge, ResultError}}));
}

}  // namespace

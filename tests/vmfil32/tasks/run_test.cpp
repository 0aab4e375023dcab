// Whole scheduled runs driven through the task engine with a simulated
// clock: the import phase, the clean-up steps, the log and the task update.
#include <gtest/gtest.h>

#include "tests/vmfil32/tasks/task_fixture.h"

namespace {

using namespace tasktest;

struct Line {
  uint32_t type, batch;
  uint8_t result;
  bool finished;
  bool operator==(const Line&) const = default;
};

std::vector<Line> linesOf(const std::vector<TaskLogItemsRecord>& items, uint32_t log) {
  std::vector<Line> out;
  for (const auto& i : items)
    if (i.TASKLOGID == log)
      out.push_back({uint32_t{i.TYPE}, uint32_t{i.BATCHID}, i.RESULTCODE, i.DATEFINISHED != 0});
  return out;
}

class TaskRun : public TaskTest {};

TEST_F(TaskRun, TwoProceduresAndThreeStepTypesGiveTheLogRowsAndTheStepOrder) {
  database(300001, 1);  // indexed by tasks
  database(300002, 0);
  procedure(400001, "Mail in");
  procedure(400002, "News in");
  TasksRecord t = task(500001, hhmm(13, 0), "DPCI");
  for (uint8_t& d : t.DAYS) d = 1;  // daily
  store(t);
  link(500001, 400002);  // added out of order: procedures run by ascending ID
  link(500001, 400001);
  imports[400001] = {{300002, 300001}, ResultOK, 42};
  imports[400002] = {{300002}, ResultOK, 7};

  const Now started = clock;
  startRun(500001);
  ASSERT_TRUE(drive());

  EXPECT_EQ(imported, (std::vector<uint32_t>{400001, 400002}));
  // All duplicate merging (ascending database), all purges, then indexing for
  // the indexed database; no count, since a purge counts as well.
  EXPECT_EQ(steps, (std::vector<StepRun>{{TaskStepDuplicates, 300001},
                                         {TaskStepDuplicates, 300002},
                                         {TaskStepPurge, 300001},
                                         {TaskStepPurge, 300002},
                                         {TaskStepIndex, 300001}}));
  EXPECT_EQ(postedCount(EvTasksDone), 0) << "the last step window posts it";
  EXPECT_EQ(postedCount(EvImportsDone), 1);

  auto runs = runLines();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(+runs[0].TASKLOGID, 1u);
  EXPECT_EQ(+runs[0].TASKID, 500001u);
  EXPECT_EQ(+runs[0].DATESTARTED, started.date);
  EXPECT_GT(+runs[0].TIMESTARTED, storedTime(started.time));
  EXPECT_EQ(+runs[0].RESULTCODE, ResultOK);

  auto items = itemLines();
  // The run ends with the last step's report.
  EXPECT_EQ(+runs[0].DATEFINISHED, +items[3].DATEFINISHED);
  EXPECT_EQ(+runs[0].TIMEFINISHED, +items[3].TIMEFINISHED);
  EXPECT_EQ(linesOf(items, 1), (std::vector<Line>{{1, 400001, ResultOK, true},
                                                  {1, 400002, ResultOK, true},
                                                  {TaskStepPurge, 0, ResultOK, true},
                                                  {TaskStepIndex, 0, ResultOK, true},
                                                  {TaskStepDuplicates, 0, ResultOK, true}}));
  // A step type's line runs from its first step's start to its last step's end.
  const TaskLogItemsRecord& dup = items[4];
  EXPECT_LT(moment(dup.DATESTARTED, dup.TIMESTARTED), moment(items[2].DATESTARTED, items[2].TIMESTARTED));
  EXPECT_LE(moment(dup.DATEFINISHED, dup.TIMEFINISHED), moment(items[2].DATESTARTED, items[2].TIMESTARTED));

  EXPECT_EQ(+linkRow(500001, 400001).EVENTTIME, 42);
  EXPECT_EQ(+linkRow(500001, 400002).RESULTCODE, ResultOK);
  TasksRecord after = stored(500001);
  EXPECT_EQ(+after.RUNNEXTDATE, started.date + 1);
  EXPECT_EQ(+after.RUNNEXTTIME, storedTime(hhmm(13, 0))) << "the time of day is kept";
  EXPECT_EQ(+after.LASTRUNDATE, started.date);
  EXPECT_EQ(+after.RESULTCODE, ResultOK);
  EXPECT_EQ(+after.ACTIVE, 1);
  EXPECT_EQ(Mem.DoTask, TaskIdle);

  // The next run takes the next log number and starts from fresh results.
  imports[400001].result = ResultError;
  startRun(500001);
  ASSERT_TRUE(drive());
  EXPECT_EQ(+runLines().back().TASKLOGID, 2u);
  EXPECT_EQ(linesOf(itemLines(), 2)[0], (Line{1, 400001, ResultError, true}));
  EXPECT_EQ(+linkRow(500001, 400001).EVENTTIME, 0);
}

TEST_F(TaskRun, AFailedProcedureIsAnErrorAndTheRunGoesOnUntilAProcedureIsMissing) {
  database(300001);
  procedure(400001, "First");
  procedure(400002, "Second");
  // 400003 is linked but its procedure was deleted; 400004 is never reached.
  procedure(400004, "Fourth");
  TasksRecord t = task(500001, 0);
  t.RUNNEXTDATE = 0;  // a one-off run-now request
  t.RUNNOWDATE = today();
  t.RUNNOWTIME = storedTime(hhmm(12, 58));
  store(t);
  for (uint32_t b : {400001u, 400002u, 400003u, 400004u}) link(500001, b);
  imports[400001] = {{300001}, ResultError, 3};
  imports[400002] = {{}, ResultOK, 5};

  startRun(500001);
  ASSERT_TRUE(drive());
  EXPECT_EQ(imported, (std::vector<uint32_t>{400001, 400002}));
  EXPECT_EQ(steps, std::vector<StepRun>{}) << "the task does no clean-up";
  EXPECT_EQ(postedCount(EvTasksDone), 1) << "CleanUp(3) ends the run itself";
  EXPECT_EQ(linesOf(itemLines(), 1), (std::vector<Line>{{1, 400001, ResultError, true},
                                                        {1, 400002, ResultOK, true},
                                                        {1, 400003, ResultNotRun, false}}));
  EXPECT_EQ(+runLines()[0].RESULTCODE, ResultError);
  TasksRecord after = stored(500001);
  EXPECT_EQ(+after.RESULTCODE, ResultError);
  // A run-now run without a next date ends the task; its last run is the
  // start of the run.
  EXPECT_EQ(+after.ACTIVE, 0);
  EXPECT_EQ(+after.RUNNOWDATE, 0);
  EXPECT_EQ(+after.RUNNOWTIME, 0);
  EXPECT_EQ(+after.LASTRUNDATE, +runLines()[0].DATESTARTED);
  EXPECT_EQ(+after.LASTRUNTIME, +runLines()[0].TIMESTARTED);
  EXPECT_EQ(+after.RUNNEXTTIME, 0);
}

TEST_F(TaskRun, AWindowClosedBeforeItsStepEndedDeactivatesTheTask) {
  struct Case {
    const char* what;
    bool importClosed;
    std::optional<StepRun> stepClosed;
    std::vector<StepRun> stepsRun;
  } cases[] = {
      {"import closed early", true, std::nullopt, {}},
      {"purge closed early", false, StepRun{TaskStepPurge, 300002},
       {{TaskStepPurge, 300001}, {TaskStepPurge, 300002}}},
  };
  uint32_t id = 500000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++id;
    database(id - 500000 + 300000);  // 300001, 300002
    procedure(id + 1000, "Import");
    TasksRecord t = task(id, hhmm(12, 0), "PC");
    t.DAYS[2] = 1;  // weekly, and a run-now request as well
    t.RUNNOWDATE = today();
    t.RUNNOWTIME = storedTime(hhmm(12, 30));
    store(t);
    link(id, id + 1000);
    imports[id + 1000] = {{300001, 300002}, ResultOK, 1, c.importClosed};
    closeEarlyAt = c.stepClosed;
    steps.clear();
    posted.clear();
    startRun(id);
    ASSERT_TRUE(drive());
    EXPECT_EQ(steps, c.stepsRun);
    EXPECT_EQ(postedCount(EvTasksDone), 1);
    TasksRecord after = stored(id);
    EXPECT_EQ(+after.ACTIVE, 0);
    EXPECT_EQ(+after.RUNNOWDATE, 0);
    EXPECT_EQ(+after.RUNNOWTIME, 0);
    TaskLogRecord run = runLines().back();
    EXPECT_NE(+run.DATEFINISHED, 0);
    EXPECT_EQ(+run.RESULTCODE, ResultError);
    EXPECT_EQ(Mem.DoTask, TaskIdle);
  }
  // The import closed early left its procedure's line unfinished.
  EXPECT_EQ(linesOf(itemLines(), 1), (std::vector<Line>{{1, 501001, ResultNotRun, false}}));
}

TEST_F(TaskRun, ADatabaseWhoseRowIsGoneGetsItsStepsAndDoesNotStallTheRun) {
  database(300001, 1);
  procedure(400001, "Import");
  store(task(500001, hhmm(12, 0), "DPCI"));
  link(500001, 400001);
  // 300009 received messages and was deleted before the clean-up.
  imports[400001] = {{300009, 300001}, ResultOK, 1};
  Mem.ForumNumber = 0;
  startRun(500001);
  ASSERT_TRUE(drive());
  // Its row gone, the step windows cannot switch to it and report for the
  // database active before; the engine settles the step it handed out.
  EXPECT_EQ(steps, (std::vector<StepRun>{{TaskStepDuplicates, 300001},
                                         {TaskStepDuplicates, 300009},
                                         {TaskStepPurge, 300001},
                                         {TaskStepPurge, 300009},
                                         {TaskStepIndex, 300001}}));
  EXPECT_TRUE(cleanUpSteps().empty()) << "the queue is freed at the end";
  EXPECT_EQ(+runLines()[0].RESULTCODE, ResultOK);
}

TEST_F(TaskRun, TheEngineIsQuietOutsideARunAndHoldsItsRecords) {
  // Run mode 0: CleanUp does nothing at all.
  EXPECT_EQ(CleanUp(CleanUpOpAbort), 0);
  EXPECT_EQ(CleanUp(CleanUpOpStepResult, 0, nullptr, 1, ResultOK, TaskStepPurge, 1), 0);
  EXPECT_TRUE(posted.empty());

  BatchesRecord b{};
  b.ID = 7;
  b.DATABASE = 300001;
  NextTask(TaskOpSetBatch, static_cast<int32_t>(sizeof b), &b);
  BatchesRecord out{};
  NextTask(TaskOpGetBatch, static_cast<int32_t>(sizeof out), &out);
  EXPECT_EQ(+out.DATABASE, 300001u);
  NextTask(TaskOpClear);
  NextTask(TaskOpGetBatch, static_cast<int32_t>(sizeof out), &out);
  EXPECT_EQ(+out.ID, 0u);

  // TaskOpPostNext posts nothing while a run is being wound up; without a
  // run, RunNextBatch and StoreBatchResult do nothing.
  Mem.DoTask = TaskEnding;
  NextTask(TaskOpPostNext);
  Mem.DoTask = TaskRunning;
  RunNextBatch();
  StoreBatchResult(ResultOK, 5);
  EXPECT_TRUE(posted.empty());
  NextTask(TaskOpPostNext);
  EXPECT_EQ(posted, (std::vector<int>{EvNextTaskStep}));
  // A stray report without a run sends the frame back to interactive use.
  EXPECT_EQ(CleanUp(CleanUpOpAbort), TaskStepsDone);
  EXPECT_EQ(postedCount(EvTasksDone), 1);
  EXPECT_TRUE(runLines().empty());
}

}  // namespace

// The rows of the scheduled-task files written and read straight through
// the record layer, for every test that sets up or checks a scheduled run
// (the task engine's, the task form's, the frame's): import procedures, a
// procedure that imports a mailbox, the links of tasks to procedures, tasks,
// the run log and its items, and a run started as the task processing
// window starts it. The files must be open. A fixture derives from TaskRows
// to call them by their names.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vmfil32/import/filelists.h"
#include "vmfil32/import/filetypes.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/tasks/nexttask.h"

namespace tasktest {

struct TaskRows {
  // An import procedure (type 1).
  static void procedure(uint32_t id, const std::string& description = {}) {
    Batches.clear();
    BAT.ID = id;
    BAT.TYPE = 1;
    BAT.DESCRIPTION = description;
    ASSERT_EQ(Batches.add(), 0);
  }
  // The procedure "Inbox": the Unix mailbox `file` of directory `dir`,
  // chosen by name, into the mail database `mailbox` (FileList open too).
  static void mailboxProcedure(uint32_t id, const std::string& dir, const char* file, uint32_t mailbox) {
    Batches.clear();
    BAT.ID = id;
    BAT.TYPE = 1;
    BAT.DESCRIPTION = "Inbox";
    BAT.FILETYPE = TypeUnixMail;
    BAT.IMPPATH = dir;
    BAT.SELMETHOD = SelectFiles;
    BAT.MAILBOX = mailbox;
    BAT.MAILMSG = 1;
    ASSERT_EQ(Batches.add(), 0);
    ImportFileNames = file;
    ASSERT_EQ(SaveFileList(SelectFiles, id), 1);
    ImportFileNames = "";
  }
  // Task `task` runs procedure `batch`; `result` is the link's result code.
  static void link(uint32_t task, uint32_t batch, uint8_t result) {
    TaskImports.clear();
    TIM.TASKID = task;
    TIM.BATCHID = batch;
    TIM.RESULTCODE = result;
    ASSERT_EQ(TaskImports.add(), 0);
  }
  static TaskImportsRecord linkRow(uint32_t task, uint32_t batch) {
    TaskImports.clear();
    TIM.TASKID = task;
    TIM.BATCHID = batch;
    EXPECT_EQ(TaskImports.get(TIM_TASKKEY), 0);
    return TIM;
  }

  // An active task with the clean-up steps named by their letters (D
  // duplicates, P purge, C count, I index), on every weekday if `everyDay`.
  static TasksRecord activeTask(uint32_t id, const std::string& steps = "", bool everyDay = false) {
    TasksRecord t{};
    t.ID = id;
    t.ACTIVE = 1;
    t.DODUPELIM = steps.find('D') != std::string::npos;
    t.DOPURGE = steps.find('P') != std::string::npos;
    t.DOCOUNT = steps.find('C') != std::string::npos;
    t.DOINDEX = steps.find('I') != std::string::npos;
    if (everyDay)
      for (uint8_t& d : t.DAYS) d = 1;
    return t;
  }
  static void store(const TasksRecord& t) {
    TAS = t;
    ASSERT_EQ(Tasks.add(), 0);
  }
  static TasksRecord stored(uint32_t id) {
    Tasks.clear();
    TAS.ID = id;
    EXPECT_EQ(Tasks.get(TAS_IDKEY), 0);
    return TAS;
  }

  // The run log and its items, in key order.
  static std::vector<TaskLogRecord> runLines() {
    std::vector<TaskLogRecord> out;
    TaskLog.set(&TLO_IDKEY);
    while (TaskLog.next() == 0) out.push_back(TLO);
    return out;
  }
  static std::vector<TaskLogItemsRecord> itemLines() {
    std::vector<TaskLogItemsRecord> out;
    TaskLogItems.set(&TLI_IDKEY);
    while (TaskLogItems.next() == 0) out.push_back(TLI);
    return out;
  }
  // The type and result of each item of run `run` (0: of every run).
  static std::vector<std::pair<uint32_t, uint8_t>> itemResults(uint32_t run = 0) {
    std::vector<std::pair<uint32_t, uint8_t>> out;
    for (const TaskLogItemsRecord& i : itemLines())
      if (run == 0 || i.TASKLOGID == run) out.emplace_back(uint32_t{i.TYPE}, uint8_t{i.RESULTCODE});
    return out;
  }

  // Starts a run of a stored task as the task processing window does.
  static void startRun(uint32_t id) {
    Tasks.clear();
    TAS.ID = id;
    ASSERT_EQ(Tasks.get(TAS_IDKEY), 0);
    TasksRecord t = TAS;
    Mem.DoTask = TaskRunning;
    NextTask(TaskOpStart, static_cast<int32_t>(sizeof t), &t);
  }
};

}  // namespace tasktest

// The task log as the ShowLog window shows it: for a chosen task its logged
// runs (TaskLog by TLO_BYTASK, page by page through the list engine) and, for
// the highlighted run, its step lines (TaskLogItems), with durations and
// results in words. The window is a thin widget over TaskLogLogic.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/listengine.h"

namespace vm::tasks {

// The hundredths of a second from a start to a finish (dates as day numbers,
// times stored one-based); 0 when the finish is not after the start or there
// is no finish (finish date 0).
int64_t logDuration(int32_t startDate, int32_t startTime, int32_t finishDate, int32_t finishTime);
// A duration above 0 and below one day as "hh:mm:ss"; any other as "N.A.".
std::string durationText(int64_t hundredths);
// "Not run" (0), "OK" (1), "Error" (2); blank for any other code.
std::string logResultText(uint8_t code);

// A stored (one-based) time of day in a time picture of the preferences; a
// stored 0 is blank and midnight shows as midnight.
std::string storedTimeText(int32_t stored, const std::string& picture);

struct TaskChoice {
  std::string description;
  uint32_t id = 0;
};

// The window's own fields of a run row.
struct RunRowData {
  uint32_t taskLogId = 0;
  uint8_t result = 0;
};

// One line of the detail list.
struct LogDetailRow {
  std::string typeDesc;     // "Import" or "CleanUp"
  std::string description;  // the procedure's description or the step's name
  std::string duration;
  std::string result;
  rt::ui::CellColors colors;  // the same for every column
  uint32_t taskLogId = 0;
  uint32_t type = 0;          // the display order (1 to 5)
  uint32_t stepType = 0;      // TLI.TYPE
  uint32_t batchId = 0;
  int32_t dateStarted = 0;
  int32_t timeStarted = 0;
  int64_t position = 0;
};

class TaskLogLogic {
 public:
  explicit TaskLogLogic(rt::ui::ListEngine* runs = nullptr);
  ~TaskLogLogic();
  TaskLogLogic(const TaskLogLogic&) = delete;
  TaskLogLogic& operator=(const TaskLogLogic&) = delete;

  // Opens the task files, builds the task choice and chooses the first task
  // in alphabetical order (none when there are no tasks).
  void open();
  void close();

  rt::ui::ListEngine& runs() { return *runs_; }
  const std::vector<TaskChoice>& tasks() const { return tasks_; }
  uint32_t chosenTask() const { return chosen_; }
  const std::string& chosenDescription() const { return description_; }

  // The description typed or chosen in "Task list". The same description as
  // before changes nothing (true). An unknown one clears the choice, beeps
  // and returns false; a known one reloads the runs and the details.
  bool choose(const std::string& description);
  // Whether the run and detail groups are enabled: the chosen task has runs.
  bool groupsEnabled() const { return enabled_; }

  // Reloads the detail rows for the highlighted run (none: emptied).
  void runHighlighted();
  const std::vector<LogDetailRow>& details() const { return details_; }

 private:
  void loadTasks();
  void loadRuns();
  rt::ui::Fill fillRun(rt::ui::ListRow& row) const;

  std::unique_ptr<rt::ui::ListEngine> own_;
  rt::ui::ListEngine* runs_;
  std::vector<TaskChoice> tasks_;
  std::vector<LogDetailRow> details_;
  std::string description_;
  std::string datePicture_, timePicture_;
  int32_t deleteColor_ = 255;
  uint32_t chosen_ = 0;
  bool enabled_ = false;
  bool open_ = false;
};

}  // namespace vm::tasks

/*
 * Fills the two levels of the task log from the record files: the runs of the chosen task through
 * a list engine, and the step lines of the highlighted run. open() must come first, because until
 * then choose() refuses and runHighlighted() only empties the details. From there control runs one
 * way: choose() settles the task, loadRuns() limits the list engine to it, and runHighlighted()
 * reads the steps of the selected row. The record buffers are shared, so the readers clear a file
 * and set its key fields before they position in it.
 */
#include "vmfil32/tasks/tasklogview.h"

#include <algorithm>
#include <cstdio>

#include "runtime/text/cp1252.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picture.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/pictures.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/taskclock.h"

namespace vm::tasks {
namespace {

// One day in hundredths of a second: 24 * 60 * 60 * 100.
constexpr int64_t kDay = 8640000;

struct StepKind {
  uint32_t type;
  const char* typeDesc;
  const char* description;  // nullptr: the procedure's description
  uint32_t order;
};

// The last number decides the place in the detail list, whatever order the records are read in. A
// step type without an entry is left out of the list, since runHighlighted() skips it.
constexpr StepKind kSteps[] = {
    {TaskStepImport, "Import", nullptr, 1},
    {TaskStepDuplicates, "CleanUp", "Merging Duplicate Persons", 2},
    {TaskStepPurge, "CleanUp", "Purging messages", 3},
    {TaskStepCount, "CleanUp", "Counting messages", 4},
    {TaskStepIndex, "CleanUp", "Word indexing", 5},
};

const StepKind* stepKind(uint32_t type) {
  for (const StepKind& k : kSteps)
    if (k.type == type) return &k;
  return nullptr;
}

// Lowers ASCII A to Z only. Descriptions that differ in the case of an accented letter therefore
// do not match in choose().
std::string lower(std::string_view s) {
  std::string out(rt::clipped(s));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string batchDescription(uint32_t batchId) {
  Batches.clear();
  BAT.ID = batchId;
  // Batch 0 is not looked up, and a failed read gives an empty text, not whatever the buffer
  // holds.
  return batchId != 0 && Batches.get(BAT_IDKEY) == 0 ? BAT.DESCRIPTION.clip() : std::string();
}

// Looks at a single record, the first from the task's place in the key. The ID is compared again
// because, for a task without runs, that record can belong to another task.
bool hasRuns(uint32_t taskId) {
  TaskLog.clear();
  TLO.TASKID = taskId;
  TaskLog.setFrom(TLO_BYTASK);
  return TaskLog.next() == 0 && TLO.TASKID == taskId;
}

}  // namespace

// Both times carry the same one-based offset, so it cancels out. Across midnight, a start on day
// 100 at 8639001 and a finish on day 101 at 1001 give 1001 + 8640000 - 8639001 = 2000, which is 20
// seconds. A finish earlier on the same day comes out negative, and durationText() shows that as
// "N.A.".
int64_t logDuration(int32_t startDate, int32_t startTime, int32_t finishDate, int32_t finishTime) {
  if (finishDate == 0) return 0;
  if (finishDate == startDate) return int64_t{finishTime} - startTime;
  if (startDate < finishDate)
    return int64_t{finishTime} + int64_t{finishDate} * kDay - int64_t{startDate} * kDay - startTime;
  return 0;
}

std::string durationText(int64_t hundredths) {
  // The upper limit keeps the hours at 23 or less. Fractions are cut: 366199 gives 3661 seconds
  // and so "01:01:01", and 1 to 99 hundredths show as "00:00:00".
  if (hundredths <= 0 || hundredths >= kDay) return "N.A.";
  const int64_t seconds = hundredths / 100;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

std::string logResultText(uint8_t code) {
  switch (code) {
    case ResultNotRun: return "Not run";
    case ResultOK: return "OK";
    case ResultError: return "Error";
    default: return {};
  }
}

std::string storedTimeText(int32_t stored, const std::string& picture) {
  // Decided on the stored value, before the conversion: a converted midnight is 0 too and could no
  // longer be told from a missing time.
  if (stored <= 0) return {};
  const int32_t clock = clockOfStored(stored);
  // the runtime shows a time of 0 as blank: midnight is the same time a day on
  return rt::fromQt(rt::ui::formatTime(clock == 0 ? static_cast<int32_t>(kDay) : clock, picture));
}

// A list engine passed in stays the caller's and must outlive this object, as close() still clears
// it. own_ is declared before runs_, so it is already set when runs_ takes its pointer.
TaskLogLogic::TaskLogLogic(rt::ui::ListEngine* runs)
    : own_(runs ? nullptr : std::make_unique<rt::ui::ListEngine>()), runs_(runs ? runs : own_.get()) {
  using rt::ui::ListColumn;
  using rt::ui::Picture;
  runs_->setColumns({ListColumn{QStringLiteral("Date started"), 52, Picture::text(15)},
                     ListColumn{QStringLiteral("Time started"), 44, Picture::text(10)},
                     ListColumn{QStringLiteral("Date finished"), 52, Picture::text(15)},
                     ListColumn{QStringLiteral("Time finished"), 44, Picture::text(10)},
                     ListColumn{QStringLiteral("Duration"), 40, Picture::text(10)},
                     ListColumn{QStringLiteral("Result"), 30, Picture::text(7)}});
}

TaskLogLogic::~TaskLogLogic() { close(); }

void TaskLogLogic::open() {
  if (open_) return;
  for (int f : {FnTasks, FnBatches, FnTaskLog, FnTaskLogItems}) OP_CLOSE(OpOpenShared, f);
  // Set before the tasks are loaded, because choose() at the end returns false while this is
  // false.
  open_ = true;
  std::string description;
  SetDate(description, datePicture_);
  SetTime(description, timePicture_);
  deleteColor_ = configuredValue(CfgDeleteColor);
  rt::ui::ListSource source;
  source.file = &TaskLog;
  source.key = &TLO_BYTASK;
  // One key part is fixed, the task ID that loadRuns() puts into the buffer.
  source.rangeParts = 1;
  source.fill = [this](rt::ui::ListRow& row) { return fillRun(row); };
  runs_->setSource(std::move(source));
  loadTasks();
  if (!tasks_.empty()) choose(tasks_.front().description);
}

void TaskLogLogic::close() {
  if (!open_) return;
  runs_->clear();
  details_.clear();
  for (int f : {FnTasks, FnBatches, FnTaskLog, FnTaskLogItems}) OP_CLOSE(OpCloseCounted, f);
  open_ = false;
}

void TaskLogLogic::loadTasks() {
  tasks_.clear();
  Tasks.clear();
  Tasks.set(&TAS_IDKEY);
  while (Tasks.next() == 0) tasks_.push_back({TAS.DESCRIPTION.clip(), uint32_t{TAS.ID}});
  // The sort is stable, so names that differ only in ASCII case keep the order of TAS_IDKEY.
  std::stable_sort(tasks_.begin(), tasks_.end(), [](const TaskChoice& a, const TaskChoice& b) {
    return lower(a.description) < lower(b.description);
  });
}

bool TaskLogLogic::choose(const std::string& typed) {
  if (!open_) return false;
  const std::string wanted(rt::clipped(typed));
  // After a failed choice description_ is empty. Without the test of chosen_, an empty text would
  // then pass as unchanged and return true.
  if (chosen_ != 0 && wanted == description_) return true;
  // An exact match goes first: with both "Daily" and "daily" present each finds itself, while
  // "DAILY" gets the first of them in the list.
  auto found = std::find_if(tasks_.begin(), tasks_.end(),
                            [&](const TaskChoice& t) { return t.description == wanted; });
  if (found == tasks_.end())
    found = std::find_if(tasks_.begin(), tasks_.end(),
                         [&](const TaskChoice& t) { return lower(t.description) == lower(wanted); });
  if (found == tasks_.end()) {
    description_.clear();
    chosen_ = 0;
    enabled_ = false;
    runs_->clear();
    details_.clear();
    rt::ui::beep();
    return false;
  }
  description_ = found->description;
  chosen_ = found->id;
  loadRuns();
  return true;
}

void TaskLogLogic::loadRuns() {
  TaskLog.clear();
  TLO.TASKID = chosen_;
  runs_->setRange(1, TaskLog.buffer());
  // a list not laid out yet shows no row: it still gets its first one
  if (runs_->pageSize() < 1) runs_->setPageSize(1);
  runs_->fillFirst();
  enabled_ = runs_->rows() > 0 || hasRuns(chosen_);
  runHighlighted();
}

// Works on the record in TLO. The row keeps the log ID in its data because TLO may hold another
// record by the time runHighlighted() needs it.
rt::ui::Fill TaskLogLogic::fillRun(rt::ui::ListRow& row) const {
  const uint8_t result = TLO.RESULTCODE;
  row.cells = {rt::fromQt(rt::ui::formatDate(TLO.DATESTARTED, datePicture_)),
               storedTimeText(TLO.TIMESTARTED, timePicture_),
               rt::fromQt(rt::ui::formatDate(TLO.DATEFINISHED, datePicture_)),
               storedTimeText(TLO.TIMEFINISHED, timePicture_),
               durationText(logDuration(TLO.DATESTARTED, TLO.TIMESTARTED, TLO.DATEFINISHED, TLO.TIMEFINISHED)),
               logResultText(result)};
  rt::ui::CellColors colors;
  if (result == ResultError) colors.normalFg = colors.selectedBg = deleteColor_;
  row.colors.assign(row.cells.size(), colors);
  row.data = RunRowData{uint32_t{TLO.TASKLOGID}, result};
  return rt::ui::Fill::Take;
}

void TaskLogLogic::runHighlighted() {
  details_.clear();
  const rt::ui::ListRow* row = open_ && enabled_ ? runs_->selected() : nullptr;
  // The pointer form of any_cast gives null, not an exception, when the row holds other data; the
  // details then stay empty.
  const auto* run = row ? std::any_cast<RunRowData>(&row->data) : nullptr;
  if (!run) return;
  TaskLogItems.clear();
  TLI.TASKLOGID = run->taskLogId;
  TaskLogItems.setFrom(TLI_IDKEY);
  // setFrom() only sets the starting place, so the first record of another run has to end the
  // loop.
  while (TaskLogItems.next() == 0 && TLI.TASKLOGID == run->taskLogId) {
    const StepKind* kind = stepKind(TLI.TYPE);
    if (!kind) continue;
    LogDetailRow line;
    line.taskLogId = TLI.TASKLOGID;
    line.stepType = TLI.TYPE;
    line.type = kind->order;
    line.batchId = TLI.BATCHID;
    line.dateStarted = TLI.DATESTARTED;
    line.timeStarted = TLI.TIMESTARTED;
    line.position = TaskLogItems.position();
    line.typeDesc = kind->typeDesc;
    line.duration =
        durationText(logDuration(TLI.DATESTARTED, TLI.TIMESTARTED, TLI.DATEFINISHED, TLI.TIMEFINISHED));
    line.result = logResultText(TLI.RESULTCODE);
    if (TLI.RESULTCODE == ResultError) line.colors.normalFg = line.colors.selectedBg = deleteColor_;
    details_.push_back(std::move(line));
  }
  // the procedure names afterwards: reading Batches leaves TaskLogItems' place alone
  for (LogDetailRow& line : details_) {
    const StepKind* kind = stepKind(line.stepType);
    line.description = kind->description ? kind->description : batchDescription(line.batchId);
  }
  // Steps of the same kind, such as several imports, stay in the order they were read.
  std::stable_sort(details_.begin(), details_.end(),
                   [](const LogDetailRow& a, const LogDetailRow& b) { return a.type < b.type; });
}

}  // namespace vm::tasks

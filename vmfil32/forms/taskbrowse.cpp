/*
 * Drives two similar list windows, one of scheduled tasks and one of import batches, from a single
 * class. A table row per kind supplies the file, key and titles; the list engine walks the file
 * and calls fillRow() to turn the record in the file's buffer into cells. Insert, change and
 * remove prepare that buffer, run the form callback on it and then update the list. open() must
 * come before these calls, and close() undoes it.
 */
#include "vmfil32/forms/taskbrowse.h"

#include "runtime/text/cp1252.h"
#include "runtime/ui/picture.h"
#include "runtime/ui/registry.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/pictures.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/tasklogview.h"

namespace vm {
namespace {

struct KindTable {
  const char* name;
  const char* other;       // the other browse of the Task Manager
  const char* title;       // on opening
  const char* newTitle;    // after a form stored
  int fileNumber;
  rt::RecordFile* file;
  const rt::Key* key;
};

// The row is picked by kind on each call, so a new kind needs a row here as well as branches in
// columnsOf() and fillRow().
const KindTable& table(TaskBrowseKind kind) {
  static const KindTable tasks{.name = "BrowseTasks",
                               .other = "BrowseBatch",
                               .title = " Scheduled Tasks [",
                               .newTitle = " Scheduled Tasks [",
                               .fileNumber = FnTasks,
                               .file = &Tasks,
                               .key = &TAS_IDKEY};
  static const KindTable batches{.name = "BrowseBatch",
                                 .other = "BrowseTasks",
                                 .title = " Predefined Import Procedures [",
                                 .newTitle = " Batch List [",
                                 .fileNumber = FnBatches,
                                 .file = &Batches,
                                 .key = &BAT_IDKEY};
  return kind == TaskBrowseKind::Tasks ? tasks : batches;
}

std::vector<rt::ui::ListColumn> columnsOf(TaskBrowseKind kind) {
  using rt::ui::ListColumn;
  using rt::ui::Picture;
  if (kind == TaskBrowseKind::Batches) return {ListColumn{QStringLiteral("Description"), 200, Picture::text(50)}};
  // The order must match the cells fillRow() builds: six for a task, one for a batch.
  return {ListColumn{QStringLiteral("Description"), 120, Picture::text(50)},
          ListColumn{QStringLiteral("Active"), 26, Picture::text(6)},
          ListColumn{QStringLiteral("Next date"), 44, Picture::text(15)},
          ListColumn{QStringLiteral("Next time"), 34, Picture::text(10)},
          ListColumn{QStringLiteral("Last date"), 44, Picture::text(15)},
          ListColumn{QStringLiteral("Last time"), 34, Picture::text(10)}};
}

}  // namespace

// Uses the caller's engine when there is one and otherwise creates its own. own_ has to be
// initialised before list_, which may point into it.
TaskBrowseLogic::TaskBrowseLogic(TaskBrowseKind kind, rt::ui::ListEngine* engine, Form form)
    : kind_(kind),
      own_(engine ? nullptr : std::make_unique<rt::ui::ListEngine>()),
      list_(engine ? engine : own_.get()),
      form_(std::move(form)) {
  list_->setColumns(columnsOf(kind_));
  rt::ui::ListSource source;
  source.file = table(kind_).file;
  source.key = table(kind_).key;
  // The callback captures this, so the engine must not fill rows once this object is gone.
  source.fill = [this](rt::ui::ListRow& row) { return fillRow(row); };
  list_->setSource(std::move(source));
}

TaskBrowseLogic::~TaskBrowseLogic() { close(); }

void TaskBrowseLogic::open() {
  if (open_) return;
  open_ = true;
  // The file is opened before recount() and fillFirst() read it.
  OP_CLOSE(OpOpenShared, table(kind_).fileNumber);
  NextTask(TaskOpBusyUp);
  std::string description;
  // The picture members are set up before the first fill because fillRow() formats dates and times
  // with them.
  SetDate(description, datePicture_);
  SetTime(description, timePicture_);
  recount();
  list_->fillFirst();
}

void TaskBrowseLogic::close() {
  if (!open_) return;
  open_ = false;
  // Reverses open(): the list is emptied while the file is still open, then the busy count goes
  // down and the file is closed.
  list_->clear();
  // The event is posted when no id is found for the other browse, so closing one while the other
  // is still registered does not send it.
  if (rt::ui::TmGetId("", "", table(kind_).other) == 0) tasks::postToFrame(EvReopenDatabase);
  NextTask(TaskOpBusyDown);
  OP_CLOSE(OpCloseCounted, table(kind_).fileNumber);
}

void TaskBrowseLogic::recount() {
  const int64_t n = table(kind_).file->records();
  // A negative count is shown as 0.
  records_ = n < 0 ? 0 : n;
}

std::string TaskBrowseLogic::title() const {
  // With 3 batches the title is " Predefined Import Procedures [3]", and " Batch List [3]" once a
  // form has stored something.
  return std::string(changed_ ? table(kind_).newTitle : table(kind_).title) +
         std::to_string(records_) + "]";
}

rt::ui::Fill TaskBrowseLogic::fillRow(rt::ui::ListRow& row) const {
  if (kind_ == TaskBrowseKind::Batches) {
    row.cells = {BAT.DESCRIPTION.clip()};
    row.data = TaskBrowseRow{BAT.ID};
  } else {
    // A date of 0 means none and gives an empty cell.
    auto date = [this](int32_t d) { return d ? rt::fromQt(rt::ui::formatDate(d, datePicture_)) : std::string(); };
    auto time = [this](int32_t t) { return tasks::storedTimeText(t, timePicture_); };
    row.cells = {TAS.DESCRIPTION.clip(), std::string(TAS.ACTIVE ? " Yes  " : "  No  "),
                 date(TAS.RUNNEXTDATE), time(TAS.RUNNEXTTIME), date(TAS.LASTRUNDATE),
                 time(TAS.LASTRUNTIME)};
    row.data = TaskBrowseRow{TAS.ID};
  }
  row.colors.assign(row.cells.size(), rt::ui::CellColors{});
  return rt::ui::Fill::Take;
}

uint32_t TaskBrowseLogic::selectedId() const {
  const rt::ui::ListRow* row = list_->selected();
  // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the result
  // is 0 both without a selection and for a foreign row.
  const auto* data = row ? std::any_cast<TaskBrowseRow>(&row->data) : nullptr;
  return data ? data->id : 0;
}

// The selected record, read again into the file's buffer.
bool TaskBrowseLogic::take() {
  const rt::ui::ListRow* row = list_->selected();
  // Reading again gives the form the record as it is now. If the read fails, change() and remove()
  // stop before opening the form.
  return row && table(kind_).file->getPosition(row->position) == rt::NoError;
}

bool TaskBrowseLogic::formOn(int32_t request) {
  // A missing callback counts as a cancelled form: title, count and list stay as they are.
  if (!form_ || !form_(request)) return false;
  changed_ = true;
  recount();
  return true;
}

bool TaskBrowseLogic::insert() {
  // Empties the buffer so that the form does not start with values of the record read last.
  table(kind_).file->clear();
  if (!formOn(RequestInsert)) return false;
  list_->fillFromBuffer();  // on the new record
  return true;
}

bool TaskBrowseLogic::change() {
  if (!take() || !formOn(RequestChange)) return false;
  // The record may now sort or read differently, so the rows are read again.
  list_->refresh();
  return true;
}

bool TaskBrowseLogic::remove() {
  if (!take() || !formOn(RequestDelete)) return false;
  list_->refresh();
  return true;
}

}  // namespace vm

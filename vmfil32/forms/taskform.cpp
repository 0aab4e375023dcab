/*
 * Reads typed dates and times, and holds one task with its list of procedures while it is edited.
 * The constructor copies the task from TAS into task_, keeps an image of the record and loads the
 * linked procedures; the setters then change task_ and edited_ in memory and keep the activity and
 * repeat rules. Nothing reaches the task files before complete(), which checks the task, writes it
 * and its links in one transaction and then stores the switch for all tasks. TAS, TIM and BAT are
 * shared record buffers, so they are filled again right before each use.
 */
#include "vmfil32/forms/taskform.h"

#include <algorithm>
#include <cstring>

#include <QDate>
#include <QLocale>
#include <QTime>

#include "runtime/records/transaction.h"
#include "runtime/text/datetime.h"
#include "runtime/text/str.h"
#include "runtime/ui/message.h"
#include "vmfil32/forms/batchform_window.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/taskclock.h"

namespace vm {
namespace {

constexpr int kFrameSeconds = 5;
constexpr int kMaxMonthDay = 31;

// Stands in when the constructor is given no procedure form.
bool openForm(int32_t request) {
  GlobalRequest = request;
  UpdateBatch();
  return GlobalResponse == 1;
}

// The one place that ties a box to its field; cleanUp reads and setCleanUp writes through the
// member pointer it returns.
uint8_t TasksRecord::*stepField(CleanUpBox box) {
  switch (box) {
    case CleanUpBox::Duplicates: return &TasksRecord::DODUPELIM;
    case CleanUpBox::Purge: return &TasksRecord::DOPURGE;
    case CleanUpBox::Count: return &TasksRecord::DOCOUNT;
    case CleanUpBox::Index: break;
  }
  return &TasksRecord::DOINDEX;
}

// The stored procedure of that ID into BAT; false when there is none.
bool readProcedure(uint32_t id) {
  // BAT is overwritten even when the answer is false, so a caller must first copy whatever it
  // still needs from it.
  Batches.clear();
  BAT.ID = id;
  return id != 0 && Batches.get(BAT_IDKEY) == rt::NoError && BAT.TYPE == 1;
}

}  // namespace

int32_t parseDateText(const std::string& text, const std::string& picture) {
  const QString t = QString::fromLatin1(rt::clip(text).c_str()).trimmed();
  if (t.isEmpty()) return 0;
  QDate d;
  // The picture decides the order of day and month: 2-11 before the year is February 11 in the
  // first form and November 2 in the second.
  if (picture == "mm-dd-yyyy") d = QDate::fromString(t, QStringLiteral("M-d-yyyy"));
  else if (picture == "dd-mm-yyyy") d = QDate::fromString(t, QStringLiteral("d-M-yyyy"));
  else d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
  // With an empty picture the year-first form has been tried already; the system's short date is
  // the second attempt.
  if (!d.isValid() && picture.empty()) d = QLocale::system().toDate(t, QLocale::ShortFormat);
  if (!d.isValid()) return -1;
  const int32_t day = rt::dayNumber(d.year(), d.month(), d.day());
  return day > 0 ? day : -1;
}

int32_t parseTimeText(const std::string& text) {
  // Upper case lets "1:30 pm" match: the 24-hour formats refuse "1:30 PM" and a 12-hour one reads
  // it as 13:30. The stored form counts from one, so midnight stays different from the 0 of a
  // blank text.
  const QString t = QString::fromLatin1(rt::clip(text).c_str()).trimmed().toUpper();
  if (t.isEmpty()) return 0;
  for (const char* format : {"H:mm", "H:mm:ss", "h:mmAP", "h:mm AP", "h:mm:ssAP", "h:mm:ss AP"}) {
    const QTime time = QTime::fromString(t, QString::fromLatin1(format));
    if (time.isValid())
      return tasks::storedTime(rt::clockTime(time.hour(), time.minute(), time.second()));
  }
  return -1;
}

TaskForm::TaskForm(int32_t request, ProcedureForm procedureForm)
    : request_(request), procedureForm_(procedureForm ? std::move(procedureForm) : openForm) {
  OP_CLOSE(OpOpenShared, FnTasks, FnTaskImports, FnBatches, FnControl);
  if (request_ == RequestInsert) {
    Tasks.clear();
    TAS.ACTIVE = 1;
  }
  // Takes the image of the record as it was before editing. The position returned here goes back
  // to SaveRec with image_ and queue_ when the task is changed or deleted.
  position_ = SaveRec(&TAS, sizeof TAS, &image_, sizeof image_, queue_, Tasks, UpdPut, 1, "",
                      request_);
  task_ = TAS;
  allOff_ = configuredValue(CfgTasksOff) != 0;
  if (request_ != RequestInsert) loadProcedures();
  // A run on exit counts when the task is active, not all tasks are off and both fields are set.
  // Otherwise both are cleared, so that a date without a time does not linger.
  runOnExit_ = !allOff_ && task_.ACTIVE == 1 && task_.RUNNOWDATE != 0 && task_.RUNNOWTIME != 0;
  if (!runOnExit_) task_.RUNNOWDATE = task_.RUNNOWTIME = 0;
  applyActivityRule();
}

TaskForm::~TaskForm() { OP_CLOSE(OpCloseCounted, FnTasks, FnTaskImports, FnBatches, FnControl); }

std::string TaskForm::title() const {
  switch (request_) {
    case RequestChange: return " Update Task";
    case RequestDelete: return " Delete Task";
    default: return " Add New Task";
  }
}

std::string TaskForm::okTip() const {
  switch (request_) {
    case RequestChange: return " Accept update of Task";
    case RequestDelete: return " Confirm deletion of Task";
    default: return " Accept new Task";
  }
}

void TaskForm::loadProcedures() {
  rt::Cursor links(TaskImports, &TIM_TASKKEY);
  TaskImportsRecord probe{};
  probe.TASKID = task_.ID;
  // The probe holds the task's ID and zeros, which places the cursor at the start of that task's
  // links; one equal key part ends the loop where the next task's links begin.
  links.seek(reinterpret_cast<const char*>(&probe));
  links.setEqualParts(1);
  rt::Row row;
  while (links.next(row) == rt::NoError) {
    TaskImportsRecord link{};
    // Copies no more than the record holds; if the stored image is shorter, the rest of link stays
    // zero.
    std::memcpy(static_cast<void*>(&link), row.image.data(), std::min(row.image.size(), sizeof link));
    // A link without a readable procedure enters neither list, so changeTask does not touch it.
    if (!readProcedure(link.BATCHID)) continue;
    loaded_.push_back({BAT.DESCRIPTION.clip(), task_.ID, link.BATCHID, LinkUnchanged});
  }
  edited_ = loaded_;
}

// A task without a next date and time, and without a run on exit, is inactive.
void TaskForm::applyActivityRule() {
  if (repeatEnabled() || runOnExit_) {
    // Undoes the rule's own work and nothing else. Clearing the next time of an active task makes
    // it inactive, and entering one again makes it active; a task the user switched off stays off,
    // because the flag is then false.
    if (ruleDeactivated_) task_.ACTIVE = 1;
    ruleDeactivated_ = false;
    return;
  }
  if (task_.ACTIVE != 0) ruleDeactivated_ = true;
  task_.ACTIVE = 0;
}

bool TaskForm::cleanUp(CleanUpBox box) const { return task_.*stepField(box) != 0; }

void TaskForm::setDescription(const std::string& text) { task_.DESCRIPTION = text; }

void TaskForm::setDeactivated(bool on) {
  ruleDeactivated_ = false;
  if (on) {
    task_.ACTIVE = 0;
    runOnExit_ = false;
    return;
  }
  // Switched on as a trial: if the rule switches it off again at once, there was no run
  // information.
  task_.ACTIVE = 1;
  applyActivityRule();
  if (task_.ACTIVE == 0) {
    ruleDeactivated_ = false;  // the user has been told: it stays off
    rt::ui::message(" A Task without run information cannot be active!", " Warning! ");
  }
}

void TaskForm::setAllOff(bool on) {
  allOff_ = on;
  // A task that had nothing but the run on exit becomes inactive through the rule below. Taking
  // the tick away later does not bring the run on exit back.
  if (on) runOnExit_ = false;
  applyActivityRule();
}

void TaskForm::setRunOnExit(bool on) {
  runOnExit_ = on;
  if (on) task_.ACTIVE = 1;
  applyActivityRule();
}

void TaskForm::setNextDate(int32_t date) {
  task_.RUNNEXTDATE = std::max(date, 0);
  applyActivityRule();
}

void TaskForm::setNextTime(int32_t stored) {
  task_.RUNNEXTTIME = std::max(stored, 0);
  applyActivityRule();
}

void TaskForm::setWeekday(int day, bool on) {
  if (day < 0 || day > 6) return;
  task_.DAYS[day] = on ? 1 : 0;
  // Looks at the whole week after the change, so clearing the last weekday leaves the month days
  // alone.
  if (std::any_of(std::begin(task_.DAYS), std::end(task_.DAYS), [](uint8_t d) { return d != 0; }))
    std::fill(std::begin(task_.MONTHDAYS), std::end(task_.MONTHDAYS), uint8_t{0});
}

bool TaskForm::setMonthDay(int entry, int day) {
  if (entry < 0 || entry > 4 || day < 0 || day > kMaxMonthDay) return false;
  task_.MONTHDAYS[entry] = static_cast<uint8_t>(day);
  if (day != 0) std::fill(std::begin(task_.DAYS), std::end(task_.DAYS), uint8_t{0});
  return true;
}

void TaskForm::setCleanUp(CleanUpBox box, bool on) { task_.*stepField(box) = on ? 1 : 0; }

bool TaskForm::listed(uint32_t batchId) const {
  return std::any_of(edited_.begin(), edited_.end(),
                     [batchId](const TaskProcedure& p) { return p.BATCHID == batchId; });
}

bool TaskForm::dropProcedure(uint32_t batchId) {
  // readProcedure stands last because it fills BAT, from which the description is taken below.
  if (!editable() || listed(batchId) || !readProcedure(batchId)) return false;
  TaskProcedure p{BAT.DESCRIPTION.clip(), task_.ID, batchId, LinkAdded};
  // Keeps the list in ascending order of BATCHID, which lower_bound relies on: dropping 5 into 3
  // and 7 gives 3, 5, 7.
  auto at = std::lower_bound(edited_.begin(), edited_.end(), batchId,
                             [](const TaskProcedure& q, uint32_t id) { return q.BATCHID < id; });
  edited_.insert(at, std::move(p));
  return true;
}

void TaskForm::removeProcedure(int row) {
  if (!editable() || row < 0 || row >= static_cast<int>(edited_.size())) return;
  // Takes the procedure off the edited list; its link stays in the file until changeTask finds it
  // missing here.
  edited_.erase(edited_.begin() + row);
}

bool TaskForm::insertProcedure() {
  if (!editable()) return false;
  Batches.clear();
  // BAT.ID is passed by value, so it survives the clearing of BAT when the procedure is read
  // again.
  return procedureForm_(RequestInsert) && dropProcedure(BAT.ID);
}

bool TaskForm::updateProcedure(int row) {
  if (!editable() || row < 0 || row >= static_cast<int>(edited_.size())) return false;
  if (!readProcedure(edited_[static_cast<size_t>(row)].BATCHID)) return false;
  if (!procedureForm_(RequestChange)) return false;
  // the procedure is read again: a list behind the form may have used BAT
  if (readProcedure(edited_[static_cast<size_t>(row)].BATCHID))
    edited_[static_cast<size_t>(row)].DESCRIPTION = BAT.DESCRIPTION.clip();
  return true;
}

void TaskForm::selectProcedures() { tasks::postToFrame(EvOpenBatches); }

TaskForm::Outcome TaskForm::complete() {
  if (editable()) {
    const tasks::Now now = tasks::now();
    task_.RUNNOWDATE = runOnExit_ ? now.date : 0;
    task_.RUNNOWTIME = runOnExit_ ? tasks::storedTime(now.time) : 0;
    // Leaves before an ID is taken or a transaction begun, so the user can add the time and press
    // OK again.
    if (task_.RUNNEXTDATE != 0 && task_.RUNNEXTTIME == 0) return Outcome::NeedsTime;
    if (task_.ACTIVE != 0 && edited_.empty()) {
      // Without a procedure a run would import nothing and so clean up nothing.
      task_.ACTIVE = 0;
      runOnExit_ = false;
      task_.RUNNOWDATE = task_.RUNNOWTIME = 0;
      rt::ui::message(" A Task without import procedures cannot be active!|The task is stored inactive.",
                      " Warning! ");
    }
  }
  if (request_ == RequestInsert) {
    // An insert that is refused further on has used up its number; the next OK takes a new one.
    task_.ID = NextNr();  // from the control file, before the task files are taken
    if (task_.ID == 0) return Outcome::Refused;
  }
  rt::beginTransaction({&Tasks, &TaskImports}, kFrameSeconds);
  if (CheckTransaction() != 0) return Outcome::Refused;
  bool written = request_ == RequestDelete   ? deleteTask()
                 : request_ == RequestChange ? changeTask()
                                             : insertTask();
  if (!written) {
    // A failed step may already have ended the transaction, so it is rolled back here only if one
    // is still open.
    if (rt::inTransaction()) rt::rollbackTransaction();
    return Outcome::Refused;
  }
  if (rt::commitTransaction() != rt::NoError) {
    CheckTransaction();  // reports the failed commit
    return Outcome::Refused;
  }
  // Written after the commit, so a refused form leaves the setting for all tasks as it was.
  int32_t off = allOff_ ? 1 : 0;
  std::string text;
  Konfig(KonfigSet2, CfgTasksOff, off, text);
  return Outcome::Done;
}

bool TaskForm::insertTask() {
  TAS = task_;
  if (!UppDat(Tasks, UpdAdd, UpdRollback)) return false;
  for (const TaskProcedure& p : edited_)
    if (!addLink(p.BATCHID)) return false;
  return true;
}

bool TaskForm::changeTask() {
  TAS = task_;
  const std::string result = SaveRec(&TAS, sizeof TAS, &image_, sizeof image_, queue_, Tasks,
                                     UpdPut, 0, position_, request_);
  if (result != "OK") {
    if (result.empty()) task_ = TAS;  // changed meanwhile: the stored task is shown now
    return false;
  }
  // The links: removed are those loaded and no longer listed, added those
  // listed and not loaded; the others stay as they are.
  for (TaskProcedure& p : loaded_)
    p.STATUS = listed(p.BATCHID) ? LinkUnchanged : LinkRemoved;
  for (TaskProcedure& p : edited_) {
    const bool wasLoaded = std::any_of(loaded_.begin(), loaded_.end(),
                                       [&p](const TaskProcedure& q) { return q.BATCHID == p.BATCHID; });
    p.STATUS = wasLoaded ? LinkUnchanged : LinkAdded;
  }
  for (const TaskProcedure& p : loaded_)
    if (p.STATUS == LinkRemoved && !removeLink(p.BATCHID)) return false;
  for (const TaskProcedure& p : edited_)
    if (p.STATUS == LinkAdded && !addLink(p.BATCHID)) return false;
  return true;
}

bool TaskForm::deleteTask() {
  // The links go first, matched on the first key part, the task's ID, and then the task itself. If
  // either step fails, complete() refuses the whole deletion.
  TaskImports.clear();
  TIM.TASKID = task_.ID;
  if (!BulkErased(TaskImports, TaskImports.eraseByKey(TIM_TASKKEY, 1), UpdRollback)) return false;
  TAS = task_;
  return SaveRec(&TAS, sizeof TAS, &image_, sizeof image_, queue_, Tasks, UpdDelete, 0, position_,
                 request_) == "OK";
}

bool TaskForm::addLink(uint32_t batchId) {
  TaskImports.clear();
  TIM.TASKID = task_.ID;
  TIM.BATCHID = batchId;
  if (TaskImports.get(TIM_TASKKEY) == rt::NoError) return true;  // there already
  // The lookup has used the buffer, so the link is built afresh before it is added.
  TaskImports.clear();
  TIM.TASKID = task_.ID;
  TIM.BATCHID = batchId;
  return UppDat(TaskImports, UpdAdd, UpdRollback) == 1;
}

bool TaskForm::removeLink(uint32_t batchId) {
  TaskImports.clear();
  TIM.TASKID = task_.ID;
  TIM.BATCHID = batchId;
  // The lookup also brings the link into the buffer for the delete that follows.
  if (TaskImports.get(TIM_TASKKEY) != rt::NoError) return true;  // gone already
  return UppDat(TaskImports, UpdDelete, UpdRollback) == 1;
}

}  // namespace vm

// The task form (UpdateTask): adds, changes or deletes one scheduled task:
// its description, its next run and how it repeats (weekly on weekdays or
// monthly on up to five days, never both), the predefined import
// procedures it runs and the clean-up steps after them. A task without run
// information cannot be active, nor can one without a procedure, which
// would run nothing (it is stored inactive, after a box that says so).
// The task and its TaskImports links are
// written in one transaction; a change brings the links in line with the
// edited list by the difference between the list as loaded and as edited.
// TaskForm is the logic without a screen; UpdateTask shows it as a modal
// form on the caller's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vmfil32/store/globals.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/task_files.h"

namespace vm {

// A date typed in a picture of the preferences ("mm-dd-yyyy", "dd-mm-yyyy",
// "yyyy-mm-dd", or "" for the system's short date, which also takes
// "yyyy-mm-dd"): its day number, 0 for a blank text, -1 for a text that is
// no date.
int32_t parseDateText(const std::string& text, const std::string& picture);
// A time of day typed as hh:mm or hh:mm:ss (24 hours, or 12 with AM or PM
// after it): its stored (one-based) form, 0 for a blank text, -1 for a text
// that is no time.
int32_t parseTimeText(const std::string& text);

// What becomes of a procedure's link when the form is saved.
enum LinkStatus : uint8_t {
  LinkUnchanged = 0,
  LinkAdded = 1,
  LinkRemoved = 3,
};

struct TaskProcedure {
  std::string DESCRIPTION;  // the procedure's BAT.DESCRIPTION
  uint32_t TASKID = 0;
  uint32_t BATCHID = 0;
  uint8_t STATUS = LinkUnchanged;
};

// The clean-up steps the form ticks.
enum class CleanUpBox { Duplicates, Purge, Count, Index };

class TaskForm {
 public:
  // The procedure form on this thread with a request (1 add, 2 change the
  // procedure in BAT); true when it saved, with the procedure in BAT.
  using ProcedureForm = std::function<bool(int32_t request)>;

  // request 1 add (the record cleared, active), 2 change or 3 delete (TAS
  // holds the task as read). Opens the files it uses.
  explicit TaskForm(int32_t request, ProcedureForm procedureForm = {});
  ~TaskForm();
  TaskForm(const TaskForm&) = delete;
  TaskForm& operator=(const TaskForm&) = delete;

  int32_t request() const { return request_; }
  std::string title() const;
  std::string okTip() const;
  bool editable() const { return request_ != RequestDelete; }

  const TasksRecord& task() const { return task_; }
  bool deactivated() const { return task_.ACTIVE == 0; }
  bool allOff() const { return allOff_; }
  bool runOnExit() const { return runOnExit_; }
  // The repeat groups: only for a task with a next date and a next time.
  bool repeatEnabled() const { return task_.RUNNEXTDATE != 0 && task_.RUNNEXTTIME != 0; }
  bool cleanUp(CleanUpBox box) const;
  // The edited list of procedures (those to be removed are no longer in it).
  const std::vector<TaskProcedure>& procedures() const { return edited_; }

  // ---- what the user does ----
  void setDescription(const std::string& text);
  // " Deactivate this task ": unticked, the task is active unless it has no
  // run information (then the warning box, and it stays inactive).
  void setDeactivated(bool on);
  void setAllOff(bool on);
  void setRunOnExit(bool on);
  // The next date (day number, 0 none) and stored time of day (0 none).
  void setNextDate(int32_t date);
  void setNextTime(int32_t stored);
  // A weekday (0 Sunday ... 6 Saturday) ticked clears the month days.
  void setWeekday(int day, bool on);
  // A month day (entry 0-4) of 1-31, or 0 for none; a day not 0 clears the
  // weekdays. False, with nothing changed, for a day outside 0-31.
  bool setMonthDay(int entry, int day);
  void setCleanUp(CleanUpBox box, bool on);

  // A procedure dropped from the procedures browse (by BAT.ID): added
  // unless it is listed already or is not a stored procedure.
  bool dropProcedure(uint32_t batchId);
  void removeProcedure(int row);
  // "&Insert" and "&Update" of the procedures page: the procedure form.
  bool insertProcedure();
  bool updateProcedure(int row);
  // "&Select": the procedures browse, from which procedures are dropped here.
  void selectProcedures();

  enum class Outcome {
    NeedsTime,  // a next date without a next time: the focus goes to the time
    Refused,    // not stored (after its box): the form stays open
    Done,       // stored
  };
  // "OK". An active task without a procedure is stored inactive, after the
  // box " A Task without import procedures cannot be active!".
  Outcome complete();

 private:
  void loadProcedures();
  void applyActivityRule();
  bool listed(uint32_t batchId) const;
  bool insertTask();
  bool changeTask();
  bool deleteTask();
  bool addLink(uint32_t batchId);
  bool removeLink(uint32_t batchId);

  int32_t request_;
  ProcedureForm procedureForm_;
  TasksRecord task_{};
  TasksRecord image_{};
  ImageQueue queue_;
  std::string position_;
  std::vector<TaskProcedure> loaded_, edited_;
  bool allOff_ = false;
  bool runOnExit_ = false;
  bool ruleDeactivated_ = false;  // inactive only for want of run information
};

}  // namespace vm

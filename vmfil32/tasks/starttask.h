// The task processing window's logic (StartTask): it announces the due task
// and gives the user one minute to choose what happens. When the countdown
// ends with "Run now" chosen and no window that excludes runs is open, it
// sets the run mode to 2 and starts the run (TaskOpStart) at the next tick;
// the other choices postpone the task, skip this run, deactivate the task
// or switch the scheduler off for the rest of the program's run. Any end
// but a started run returns the program to interactive use.
//
// The countdown is measured on the engine's monotonic clock (elapsedNow),
// so a change of the date or time meanwhile neither shortens nor lengthens it.
#pragma once

#include <cstdint>
#include <string>

#include "vmfil32/store/task_files.h"

namespace vm::tasks {

enum StartTaskOption : uint8_t {
  OptionRunNow = 0,
  OptionPostpone = 1,
  OptionSkip = 2,
  OptionDeactivateTask = 3,
  OptionTasksOff = 4,  // " Deactivate task manager"
};

// The countdown: 60 seconds.
inline constexpr int64_t kCountdown = 6000;

class StartTaskLogic {
 public:
  enum class State : uint8_t { Counting = 1, Starting = 2, Closed = 3 };

  // Looks the due task up again (FindDueTask); false when none is due any
  // more: the window closes at once.
  bool open();
  const TasksRecord& task() const { return task_; }
  // The list row: the task's description, its next date and stored time
  // (today and now for a run-now request).
  std::string description() const { return task_.DESCRIPTION.clip(); }
  int32_t rowDate() const { return rowDate_; }
  int32_t rowTime() const { return rowTime_; }

  const std::string& title() const { return title_; }
  uint8_t option() const { return option_; }
  int hours() const { return hours_; }
  bool hoursEnabled() const { return option_ == OptionPostpone; }
  State state() const { return state_; }
  // 1 when the run started, else 2 (GlobalResponse on closing).
  int32_t response() const { return response_; }
  // The whole seconds left of the countdown.
  int remainingSeconds() const;

  // An option chosen (before OK): a postponement by one hour is set at once
  // for " Postpone"; any other option clears it.
  void choose(uint8_t option);
  // The hours of the postponement changed (1 to 24; 0 changes nothing).
  void setHours(int hours);
  // A timer tick: the title, the end of the countdown, the run's start.
  void tick();
  // "OK" and "Abort".
  void ok();
  void abort();
  // The window closes: a run that did not start leaves the program to the
  // user again (EvDatabasesChanged to the frame, run mode 0).
  void close();

 private:
  void postpone();
  void noPostponement();
  void startRun();
  void skip();
  void setTitle(int seconds);
  void finish(int32_t response);

  TasksRecord task_{};
  int32_t rowDate_ = 0, rowTime_ = 0;
  std::string title_;
  uint8_t option_ = OptionRunNow;
  int hours_ = 0;
  int64_t end_ = 0;
  State state_ = State::Counting;
  int32_t response_ = 2;
  bool closed_ = false;
};

}  // namespace vm::tasks

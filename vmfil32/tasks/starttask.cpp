/*
 * Counts down before a due task and decides whether it starts. After open has loaded the task, the
 * state stays Counting until tick or ok moves it to Starting or Closed. In Starting, the next tick
 * passes the task to NextTask. The remaining options change the stored task, the settings or the
 * postponement that TaskMonitor reads. Finally, close publishes the response and, unless it is 1,
 * frees the run mode for the scheduler.
 */
#include "vmfil32/tasks/starttask.h"

#include <cstdio>

#include "runtime/text/datetime.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/schedule.h"
#include "vmfil32/tasks/taskclock.h"

namespace vm::tasks {
namespace {

constexpr int32_t kDay = rt::kHundredthsPerDay;

bool runNowRequest(const TasksRecord& t) { return t.RUNNOWDATE != 0 && t.RUNNOWTIME != 0; }

}  // namespace

bool StartTaskLogic::open() {
  end_ = elapsedNow() + kCountdown;
  setTitle(static_cast<int>(kCountdown / 100));
  if (!FindDueTask(static_cast<int32_t>(sizeof task_), &task_)) {
    finish(2);
    return false;
  }
  if (runNowRequest(task_)) {
    const Now n = now();
    rowDate_ = n.date;
    rowTime_ = storedTime(n.time);
  } else {
    rowDate_ = task_.RUNNEXTDATE;
    rowTime_ = task_.RUNNEXTTIME;
  }
  return true;
}

int StartTaskLogic::remainingSeconds() const {
  const int64_t left = end_ - elapsedNow();
  // Whole seconds, rounded down: 499 hundredths left give 4.
  return left <= 0 ? 0 : static_cast<int>(left / 100);
}

void StartTaskLogic::setTitle(int seconds) {
  char text[64];
  std::snprintf(text, sizeof text, " Task processing starts in %02d seconds", seconds);
  title_ = text;
}

void StartTaskLogic::choose(uint8_t option) {
  if (option > OptionTasksOff || state_ != State::Counting) return;
  option_ = option;
  if (option_ == OptionPostpone) {
    hours_ = 1;
    postpone();
  } else {
    // Leaving the postpone option also withdraws the postponement that choosing it had set at
    // once.
    hours_ = 0;
    noPostponement();
  }
}

void StartTaskLogic::setHours(int hours) {
  if (option_ != OptionPostpone || hours < 1 || hours > 24 || state_ != State::Counting) return;
  hours_ = hours;
  postpone();
}

void StartTaskLogic::postpone() {
  const Now n = now();
  int64_t at = int64_t{storedTime(n.time)} + int64_t{hours_} * rt::kHundredthsPerHour;
  int32_t date = n.date;
  // At 23:30 with 2 hours the sum is 25:30, which becomes 1:30 on the next day. As hours_ is at
  // most 24, carrying a single day is enough.
  if (at > kDay) {
    at -= kDay;
    ++date;
  }
  PostponedDate = date;
  PostponedTime = static_cast<int32_t>(at);
  title_ = " Task processing postponed " + std::to_string(hours_) + " hour(s)";
}

void StartTaskLogic::noPostponement() {
  // A moment this far in the past lets the comparison in TaskMonitor pass at every tick.
  PostponedDate = 1;
  PostponedTime = 1;
}

void StartTaskLogic::tick() {
  if (state_ == State::Starting) {
    // The run begins one tick after startRun, which has already set the mode to TaskRunning; the
    // start op needs that, since CleanUp ignores calls in idle mode.
    NextTask(TaskOpStart, static_cast<int32_t>(sizeof task_), &task_);
    finish(1);
    return;
  }
  if (state_ != State::Counting) return;
  const int left = remainingSeconds();
  if (left % 5 == 0 && option_ != OptionPostpone) setTitle(left);
  if (elapsedNow() < end_) return;
  // When time runs out only OptionRunNow has an effect. Skipping, deactivating and switching tasks
  // off are carried out by ok alone.
  if (option_ == OptionRunNow && NextTask(TaskOpIsBusy) == 0)
    startRun();
  else
    finish(2);
}

void StartTaskLogic::startRun() {
  Mem.DoTask = TaskRunning;
  title_ = " Task processing starting up!";
  state_ = State::Starting;
  response_ = 1;
}

void StartTaskLogic::ok() {
  if (state_ != State::Counting) return;
  switch (option_) {
    case OptionRunNow:
      if (NextTask(TaskOpIsBusy) == 0) return startRun();
      rt::ui::message("Another Task is already active!", " Task Start Error ");
      break;
    case OptionPostpone: break;  // the postponement set by the choice holds
    case OptionSkip: skip(); break;
    case OptionDeactivateTask:
      changeStoredTask(task_.ID, [](TasksRecord& t) { t.ACTIVE = 0; });
      break;
    case OptionTasksOff: {
      int32_t on = 1;
      std::string text;
      Konfig(KonfigSet2, CfgTasksOff, on, text);
      break;
    }
    default: break;
  }
  finish(2);
}

void StartTaskLogic::skip() {
  if (!runNowRequest(task_)) {
    ScheduleNextRun(static_cast<int32_t>(sizeof task_), &task_);
    return;
  }
  // Only the run-now request is withdrawn; a regular date stays as it is, and a task without one
  // is deactivated.
  changeStoredTask(task_.ID, [](TasksRecord& t) {
    t.RUNNOWDATE = 0;
    t.RUNNOWTIME = 0;
    if (t.RUNNEXTDATE == 0) {
      t.RUNNEXTTIME = 0;
      t.ACTIVE = 0;
    }
  });
}

void StartTaskLogic::abort() {
  if (state_ != State::Counting) return;
  noPostponement();
  finish(2);
}

void StartTaskLogic::finish(int32_t response) {
  response_ = response;
  state_ = State::Closed;
}

void StartTaskLogic::close() {
  if (closed_) return;
  closed_ = true;
  // startRun had already set the response to 1, but no tick has passed the task on. Without this
  // change the mode would stay at TaskRunning, and TaskMonitor would find no further task.
  if (state_ == State::Starting) response_ = 2;  // closed before the run could start
  if (response_ != 1) {
    postToFrame(EvDatabasesChanged);
    Mem.DoTask = TaskIdle;
  }
  GlobalResponse = response_;
}

}  // namespace vm::tasks

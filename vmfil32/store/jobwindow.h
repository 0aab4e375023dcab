// The window of a job that runs on its timer: the base of the import,
// merge, rebuild, word indexing and maintenance windows. It starts the job
// once (on the open event, and for some jobs on the first focus gain if
// that comes first), turns each timer tick into a step of the job, sends
// every close request (CloseWindow, CloseDown) to the job's close path and
// EvDeferredAction to its deferred work, and gives the job its own events
// and its timer.
#pragma once

#include <QWidget>

#include "runtime/ui/window.h"
#include "vmfil32/store/jobhost.h"

namespace vm {

class JobWindow : public rt::ui::Window, public virtual JobHost {
 public:
  // When the job starts: on the open event, or on the first of the open
  // event and the first focus gain.
  enum class Start { OnOpen, OnOpenOrFocus };

 protected:
  explicit JobWindow(Start start, QWidget* parent = nullptr);

  // The job's side of the window: its start (once), a timer tick, a close
  // request by its number, and EvDeferredAction (nothing by default).
  virtual void startJob() = 0;
  virtual void tickJob() = 0;
  virtual void closeJob(int number) = 0;
  virtual void deferredJob() {}

  // rt::ui::Window
  void onOpen() override;
  void onFirstFocus() override;
  void onTimer() override;
  void onCloseRequest(int number) override;
  void onUserEvent(int number, int control) override;

  // JobHost
  void postToSelf(int event) override;
  void runTimer(bool on) override;

 private:
  void startOnce();

  Start start_;
  bool started_ = false;
};

}  // namespace vm

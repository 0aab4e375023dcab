// The starter of a worker window (the merge dialog, the rebuild window):
// it starts its worker once, hides while the worker runs, shows itself
// again with only "Abort" when the worker ends early (EvWorkerDone), and
// closes when the worker ran to its end (CloseWindow). It never waits for
// the worker: on closing it asks the worker's group to close and looks
// again a moment later until the group is gone. Starting a worker raises
// the task busy counter, so that no scheduled task starts meanwhile; the
// close lowers it only when a start raised it.
#pragma once

#include <functional>

namespace vm::import {

class WorkerStarter {
 public:
  class Host {
   public:
    virtual ~Host() = default;
    // Whether the worker is registered now; bring it to the front.
    virtual bool workerRunning() = 0;
    virtual void bringWorkerToFront() = 0;
    // Starts the worker; false when there is none to start.
    virtual bool startWorker() = 0;
    virtual void postToSelf(int event) = 0;
    // The same after a short delay: the "look again" of the closing loop.
    virtual void postToSelfLater(int event) = 0;
    virtual void postToFrame(int event) = 0;
    // Whether windows of the worker's group are registered; when so, asks
    // them to close.
    virtual bool closeWorkerGroup() = 0;
    virtual void setShown(bool shown) = 0;
    // What the window shows changed.
    virtual void refresh() = 0;
    // The window ends: position stored, registration removed, closed.
    virtual void leave() = 0;
  };

  explicit WorkerStarter(Host& host) : host_(host) {}
  ~WorkerStarter() { busyDown(); }
  WorkerStarter(const WorkerStarter&) = delete;
  WorkerStarter& operator=(const WorkerStarter&) = delete;

  bool started() const { return started_; }
  bool controlsEnabled() const { return enabled_; }
  bool shown() const { return shown_; }

  // A worker that runs already is brought to the front. Otherwise `handOver`
  // gives the worker its job (false: nothing starts) and the worker starts;
  // `undo` takes the job back when it could not start.
  void start(const std::function<bool()>& handOver, const std::function<void()>& undo);
  // EvWorkerDone: the worker ended early.
  void workerDone();
  // "Abort".
  void abort();
  // CloseWindow (the worker's end, "Abort", the close box) and CloseDown.
  void closeRequest(int number);
  // EvDeferredAction: closes once no worker is left.
  void deferred();
  // The task busy counter back down, when a start raised it.
  void busyDown();

 private:
  Host& host_;
  bool started_ = false;
  bool enabled_ = true;
  bool shown_ = true;
  bool busy_ = false;
  bool left_ = false;
};

}  // namespace vm::import

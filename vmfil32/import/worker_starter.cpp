/*
 * Runs the worker through a few flags and posted events, with no waiting loop of its own. The
 * closing goes round through closeRequest and deferred until the worker's group is gone, and left_
 * turns away any later start or close.
 */
#include "vmfil32/import/worker_starter.h"

#include "runtime/ui/event.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/nexttask.h"

namespace vm::import {

void WorkerStarter::busyDown() {
  // Both deferred and the destructor come here; busy_ lets only the first call lower the counter.
  if (!busy_) return;
  busy_ = false;
  NextTask(TaskOpBusyDown);
}

void WorkerStarter::start(const std::function<bool()>& handOver, const std::function<void()>& undo) {
  if (started_ || left_) return;
  if (host_.workerRunning()) {
    host_.bringWorkerToFront();
    return;
  }
  if (!handOver()) return;
  if (!host_.startWorker()) {
    undo();
    return;
  }
  if (!busy_) {
    busy_ = true;
    NextTask(TaskOpBusyUp);
  }
  started_ = true;
  enabled_ = false;
  shown_ = false;
  host_.setShown(false);
  host_.refresh();
}

// started_ stays set, so start does nothing from here on.
void WorkerStarter::workerDone() {
  enabled_ = true;
  shown_ = true;
  host_.setShown(true);
  host_.refresh();
}

void WorkerStarter::abort() { host_.postToSelf(rt::ui::EvCloseWindow); }

void WorkerStarter::closeRequest(int number) {
  if (left_) return;
  host_.postToSelf(EvDeferredAction);
  if (number == rt::ui::EvCloseWindow) host_.postToFrame(EvReopenDatabase);
}

void WorkerStarter::deferred() {
  if (left_) return;
  // The posted CloseDown returns through closeRequest, which reopens the database for CloseWindow
  // only.
  if (host_.closeWorkerGroup()) {
    host_.postToSelfLater(rt::ui::EvCloseDown);
    return;
  }
  left_ = true;
  busyDown();
  host_.leave();
}

}  // namespace vm::import

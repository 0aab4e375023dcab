#include "vellam32/frame/rebuildmeny.h"

#include "runtime/ui/event.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/tasks/nexttask.h"

namespace v32 {

RebuildMenu::RebuildMenu(Host& host) : host_(host) {
  GlobalRequest = 0;
  GlobalResponse = 0;
}

RebuildMenu::~RebuildMenu() { busyDown(); }

void RebuildMenu::busyDown() {
  if (!busy_) return;
  busy_ = false;
  NextTask(TaskOpBusyDown);
}

void RebuildMenu::start(int32_t request) {
  if (started_ || left_) return;
  if (host_.workerRunning()) {
    host_.bringWorkerToFront();
    return;
  }
  GlobalRequest = request;
  if (!host_.startWorker()) {
    GlobalRequest = 0;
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

void RebuildMenu::workerDone() {
  enabled_ = true;
  shown_ = true;
  host_.setShown(true);
  host_.refresh();
}

void RebuildMenu::abort() { host_.postToSelf(rt::ui::EvCloseWindow); }

void RebuildMenu::closeRequest(int number) {
  if (left_) return;
  host_.postToSelf(EvDeferredAction);
  if (number == rt::ui::EvCloseWindow) host_.postToFrame(EvReopenDatabase);
}

void RebuildMenu::deferred() {
  if (left_) return;
  if (host_.closeWorkerGroup()) {
    host_.postToSelfLater(rt::ui::EvCloseDown);
    return;
  }
  left_ = true;
  busyDown();
  host_.leave();
}

}  // namespace v32

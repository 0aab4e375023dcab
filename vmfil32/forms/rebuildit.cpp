/*
 * Drives a rebuild run from timer ticks and leads it to an orderly end. The constructor takes the
 * request and opens the files, opened() starts the timer, and tick() runs steps until the run
 * reports done. Both a finished job and an early end pass through a posted CloseDown, whose
 * handling calls close() and then jobEnded(). started_, finished_ and closed_ guard against
 * starting, reporting or closing twice.
 */
#include "vmfil32/forms/rebuildit.h"

#include "runtime/ui/event.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/userevents.h"

namespace vm {

namespace {

int32_t takeRequest() {
  int32_t request = GlobalRequest;
  GlobalRequest = 0;
  return request;
}

}  // namespace

// request_ is declared before run_, so it already holds the taken request when run_ is built from
// it.
RebuildWorker::RebuildWorker(Host& host)
    : host_(host),
      request_(takeRequest()),
      run_(request_, [this](int line, const std::string& text) { host_.status(line, text); }) {
  OP_CLOSE(OpOpenShared, FnForums, FnControl);
}

RebuildWorker::~RebuildWorker() { close(); }

const char* RebuildWorker::title() const {
  return request_ == RequestRebuild ? " Rebuilding database list" : " Next ID check";
}

const char* RebuildWorker::waitText() const {
  return request_ == RequestRebuild ? "Please wait .." : "Checking for highest ID number";
}

void RebuildWorker::opened() {
  if (started_) return;
  started_ = true;
  host_.runTimer(true);
}

void RebuildWorker::tick() {
  if (closed_ || finished_) return;
  if (run_.step() != RebuildStepDone) {
    run_.runStep();
    return;
  }
  host_.runTimer(false);
  // With this set, the closing that follows does not also report an early end to the starter.
  finished_ = true;
  host_.postToStarter(rt::ui::EvCloseWindow);
  host_.postToSelf(rt::ui::EvCloseDown);
}

void RebuildWorker::abort() { host_.postToSelf(EvDeferredAction); }

void RebuildWorker::closeRequest(int number) {
  if (number == rt::ui::EvCloseDown) {
    host_.runTimer(false);
    close();
    host_.jobEnded();
    return;
  }
  // Ended before its work was done: the starter shows itself again.
  if (!finished_) host_.postToStarter(EvWorkerDone);
  finished_ = true;
  host_.postToSelf(rt::ui::EvCloseDown);
}

void RebuildWorker::close() {
  if (closed_) return;
  closed_ = true;
  TestOpenFailed = 0;
  run_.stop();
  run_.closeLog();
  OP_CLOSE(OpCloseCounted, FnForums, FnControl);
}

}  // namespace vm

#include "vmfil32/store/jobwindow.h"

#include "runtime/ui/event.h"
#include "vmfil32/store/userevents.h"

namespace vm {

namespace {
constexpr int kTickHundredths = 1;  // each tick works to the job's own time budget
}

JobWindow::JobWindow(Start start, QWidget* parent) : rt::ui::Window(parent), start_(start) {}

void JobWindow::startOnce() {
  if (started_) return;
  started_ = true;
  startJob();
}

void JobWindow::onOpen() { startOnce(); }

void JobWindow::onFirstFocus() {
  if (start_ == Start::OnOpenOrFocus) startOnce();
}

void JobWindow::onTimer() { tickJob(); }

void JobWindow::onCloseRequest(int number) { closeJob(number); }

void JobWindow::onUserEvent(int number, int /*control*/) {
  if (number == EvDeferredAction) deferredJob();
  // EvBringToFront and every other number: no action.
}

void JobWindow::postToSelf(int event) { rt::ui::postTo(this, event); }

void JobWindow::runTimer(bool on) { setTimer(on ? kTickHundredths : 0); }

}  // namespace vm

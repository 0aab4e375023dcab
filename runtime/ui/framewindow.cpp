/*
 * Runs the main window, which holds the MDI area and receives numbered events as window kFrameId.
 * A click on the close box is refused in closeEvent() and posted as EvCloseWindow; by default
 * onEvent() answers with closeFrame(), whose second close is accepted because closing_ is set.
 */
#include "runtime/ui/framewindow.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

namespace rt::ui {
namespace {
FrameWindow* gFrame = nullptr;
}

FrameWindow::FrameWindow() : Procedure(this, kFrameId), mdi_(new QMdiArea(this)) {
  setCentralWidget(mdi_);
  setModalsByParent(false);
  gFrame = this;
}

FrameWindow::~FrameWindow() {
  if (gFrame == this) gFrame = nullptr;
}

FrameWindow* FrameWindow::instance() { return gFrame; }

Window* FrameWindow::activeChild() const {
  QMdiSubWindow* sub = mdi_->activeSubWindow();
  return sub ? qobject_cast<Window*>(sub->widget()) : nullptr;
}

void FrameWindow::closeFrame() {
  if (closing_) return;
  // Set before close(), which calls closeEvent() at once and would otherwise be refused and posted
  // again.
  closing_ = true;
  markClosed();
  close();
}

void FrameWindow::onEvent(int number, int control) {
  if (number == EvCloseWindow || number == EvCloseDown)
    closeFrame();
  else
    onUserEvent(number, control);
}

bool FrameWindow::event(QEvent* e) {
  if (e->type() == NumberedEvent::eventType()) {
    deliver(*static_cast<NumberedEvent*>(e));
    return true;
  }
  return QMainWindow::event(e);
}

void FrameWindow::closeEvent(QCloseEvent* e) {
  if (closing_) {
    e->accept();
    return;
  }
  e->ignore();
  postTo(this, EvCloseWindow);
}

}  // namespace rt::ui

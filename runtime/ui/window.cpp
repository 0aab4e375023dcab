#include "runtime/ui/window.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include "runtime/ui/event.h"
#include "runtime/ui/framewindow.h"
#include "runtime/ui/help.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/units.h"

namespace rt::ui {

Window::Window(QWidget* parent) : QWidget(parent), Procedure(this) {
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  help->setContext(Qt::WidgetWithChildrenShortcut);
  connect(help, &QShortcut::activated, this, [this] {
    if (!helpTopic_.empty()) showHelp(helpTopic_);
  });
}

Window::~Window() {
  if (registered_) TmDestroy(windowId());
}

void Window::setRegistration(std::string group, std::string name) {
  group_ = std::move(group);
  name_ = std::move(name);
}

void Window::setTimer(int hundredths) {
  timerHundredths_ = hundredths > 0 ? hundredths : 0;
  if (timerHundredths_ == 0) {
    if (timer_) timer_->stop();
    return;
  }
  if (!timer_) {
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &Window::tick);
  }
  timer_->start(timerHundredths_ * 10);
}

// Each tick goes through the window's event queue, so it waits like any
// other event while a dialog runs under the window; one tick at most waits.
void Window::tick() {
  if (tickPending_ || closed()) return;
  tickPending_ = true;
  postTo(this, EvTimer);
}

QMdiSubWindow* Window::subWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

QWidget* Window::outerWidget() const {
  if (QMdiSubWindow* sub = subWindow()) return sub;
  return const_cast<Window*>(this);
}

void Window::setGeometryDu(const QRect& du) { setFittedGeometry(DialogUnits(font()).toPixels(du)); }

void Window::setFittedGeometry(const QRect& px) {
  QRect place = fittedToArea(px, placeArea());
  place.setSize(neededSize(place.size()));
  outerWidget()->setGeometry(place);
}

// The outer size grown to what the window's contents need: the minimum of
// the sub-window's layout, and of the window's own layout inside the
// sub-window's borders and title (which a height-for-width layout of the
// window does not always pass on).
QSize Window::neededSize(QSize outer) const {
  QWidget* o = outerWidget();
  QSize size = fittedSize(*o, outer);
  if (o != this) {
    const QSize frame = o->size() - this->size();
    size = size.expandedTo(fittedSize(*this, outer - frame) + frame);
  }
  return size;
}

QRect Window::placeArea() const {
  if (QMdiSubWindow* sub = subWindow()) {
    if (QMdiArea* area = sub->mdiArea()) return QRect(QPoint(0, 0), area->viewport()->size());
    return {};
  }
  const QScreen* s = screen();
  return s ? s->availableGeometry() : QRect();
}

QRect Window::geometryDu() const { return DialogUnits(font()).fromPixels(outerWidget()->geometry()); }

void Window::setMinimumSizeDu(int width, int height) {
  setMinimumSize(DialogUnits(font()).toPixels(QSize(width, height)));
}

bool Window::isIconized() const { return outerWidget()->isMinimized(); }

void Window::bringToFront() {
  QWidget* outer = outerWidget();
  if (outer->isMinimized()) outer->showNormal();
  if (QMdiSubWindow* sub = subWindow()) {
    if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
  } else {
    raise();
    activateWindow();
  }
  postTo(this, EvBroughtForward);
}

void Window::closeWindow() {
  if (closing_) return;
  closing_ = true;
  if (timer_) timer_->stop();
  if (registered_) TmDestroy(windowId());
  registered_ = false;
  onClosing();
  markClosed();
  emit windowClosed(windowId());
  if (QMdiSubWindow* sub = subWindow())
    sub->close();
  else
    close();
}

void Window::opened() {
  if (opened_) return;
  // Laid out in its fonts by now: never smaller than its contents need.
  if (QWidget* o = outerWidget(); !o->isMinimized() && !o->isMaximized()) o->resize(neededSize(o->size()));
  opened_ = true;
  if (!name_.empty()) {
    TmCreate(group_, "", name_, windowId(), 1, static_cast<uint16_t>(windowId()));
    registered_ = true;
  }
  onOpen();
}

void Window::activated() {
  if (!closed()) postTo(this, EvGainFocus);
}

void Window::onCloseRequest(int) { closeWindow(); }

void Window::onEvent(int number, int control) {
  switch (number) {
    case EvOpenWindow: opened(); break;
    case EvCloseWindow:
    case EvCloseDown: onCloseRequest(number); break;
    case EvBringToFront:
      if (answersBringToFront_) bringToFront();
      break;
    case EvBroughtForward: {
      QWidget* f = focusWidget();
      (f ? f : this)->setFocus();
      break;
    }
    case EvGainFocus:
      if (!focusedOnce_) {
        focusedOnce_ = true;
        onFirstFocus();
      } else {
        postTo(this, EvRefocus);
      }
      break;
    case EvRefocus: onRefocus(); break;
    case EvTimer:
      tickPending_ = false;
      onTimer();
      break;
    default: onUserEvent(number, control); break;
  }
}

void Window::placeEvent(QEvent* e) {
  if (e->type() != QEvent::Move && e->type() != QEvent::Resize) return;
  if (opened_ && !closing_ && !isIconized()) emit placeChanged();
}

bool Window::eventFilter(QObject* watched, QEvent* e) {
  if (watched == subWindow()) placeEvent(e);
  return QWidget::eventFilter(watched, e);
}

bool Window::event(QEvent* e) {
  if (isWindow()) placeEvent(e);
  if (e->type() == NumberedEvent::eventType()) {
    deliver(*static_cast<NumberedEvent*>(e));
    return true;
  }
  // An MDI child learns of its activation from its sub-window (startWindow).
  if (e->type() == QEvent::WindowActivate && isWindow()) activated();
  return QWidget::event(e);
}

void Window::closeEvent(QCloseEvent* e) {
  if (closing_) {
    e->accept();
    return;
  }
  e->ignore();
  postTo(this, EvCloseWindow);
}

int startWindow(const std::function<Window*()>& factory, int stackSize) {
  Window* w = factory ? factory() : nullptr;
  if (!w) return 0;
  w->setStackSize(stackSize);
  if (FrameWindow* frame = FrameWindow::instance()) {
    QMdiSubWindow* sub = frame->mdiArea()->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->installEventFilter(w);
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, w,
                     [w](Qt::WindowStates before, Qt::WindowStates now) {
                       if ((now & Qt::WindowActive) && !(before & Qt::WindowActive))
                         w->activated();
                     });
    sub->show();
  } else {
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
  }
  postTo(w, EvOpenWindow);
  return w->windowId();
}

}  // namespace rt::ui

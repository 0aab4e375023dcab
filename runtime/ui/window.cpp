#include "runtime/ui/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

#include "runtime/ui/event.h"
#include "runtime/ui/framewindow.h"
#include "runtime/ui/help.h"
#include "runtime/ui/listview.h"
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

void Window::fitFirstSize() {
  if (opened_) fitSize();
}

// Laid out in its fonts by now.
void Window::fitSize() {
  QWidget* o = outerWidget();
  if (o->isMinimized() || o->isMaximized()) return;
  QSize size = neededSize(o->size());
  if (builtInPlace_) size.rwidth() += listsMissingWidth();
  if (size != o->size()) setFittedGeometry(QRect(o->geometry().topLeft(), size));
}

void Window::opened() {
  if (opened_) return;
  fitSize();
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

// The width that the widest shortfall of a list showing its columns whole
// asks for.
int Window::listsMissingWidth() const {
  int missing = 0;
  for (const ListView* list : findChildren<ListView*>())
    if (list->isVisibleTo(this)) missing = std::max(missing, list->wholeWidth() - list->width());
  return missing;
}

// A window whose contents come to need more room (a page with longer
// captions, a box shown) grows to hold them; it never shrinks on its own.
void Window::growToContents() {
  QWidget* o = outerWidget();
  if (!opened_ || closing_ || o->isMinimized() || o->isMaximized()) return;
  const QSize need = neededSize(o->size());
  if (need != o->size()) setFittedGeometry(QRect(o->geometry().topLeft(), need));
}

bool Window::event(QEvent* e) {
  if (e->type() == QEvent::LayoutRequest) {
    const bool done = QWidget::event(e);  // lays the window out anew
    growToContents();
    return done;
  }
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

namespace {

// A widget's place in global coordinates.
QRect globalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The frame's client area in global coordinates; empty while no frame runs.
QRect clientArea() {
  FrameWindow* frame = FrameWindow::instance();
  if (!frame || !frame->isVisible()) return {};
  return globalRect(frame->mdiArea()->viewport());
}

// What a dialog is centred over: a dialog that runs now (it owns what opens
// over it), else the window whose handler runs (outside handlers the active
// MDI child, where the user acts), else an active top-level window, else the
// frame's client area.
QRect ownerRect() {
  const QWidget* frame = FrameWindow::instance();
  if (const QWidget* modal = QApplication::activeModalWidget()) return globalRect(modal->window());
  Procedure* p = Procedure::current();
  if (!p && frame) p = FrameWindow::instance()->activeChild();
  if (const auto* w = dynamic_cast<const Window*>(p); w && !w->closing()) return globalRect(w->outerWidget());
  const QWidget* active = QApplication::activeWindow();
  if (active && active != frame) return globalRect(active);
  return clientArea();
}

// The window system's title bar and borders around a top-level window, as
// the frame (or, without one, the active window) wears them.
QMargins decoration() {
  const QWidget* w = FrameWindow::instance();
  if (!w || !w->isVisible()) w = QApplication::activeWindow();
  if (!w) return {};
  const QRect outer = w->frameGeometry(), inner = w->geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

}  // namespace

QRect dialogPlace(QSize size) {
  const QMargins frame = decoration();
  QRect over = ownerRect();
  const QScreen* screen = QGuiApplication::screenAt(over.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect desk = screen ? screen->availableGeometry() : QRect();
  if (!over.isValid()) over = desk;
  QRect area = clientArea();
  if (!area.isValid() || size.width() + frame.left() + frame.right() > area.width() ||
      size.height() + frame.top() + frame.bottom() > area.height())
    area = desk;
  // Moved into the area, never cut: one larger than the area shows its top
  // left corner, title bar and all.
  area = area.marginsRemoved(frame);
  QRect place(QPoint(0, 0), size);
  place.moveCenter(over.center());
  place.moveLeft(std::max(area.left(), std::min(place.left(), area.left() + area.width() - size.width())));
  place.moveTop(std::max(area.top(), std::min(place.top(), area.top() + area.height() - size.height())));
  return place;
}

}  // namespace rt::ui

/*
 * Queues numbered events for a window found by number or for an object given directly. Both
 * postEvent() and the timer of repostLater() end in postTo().
 */
#include "runtime/ui/event.h"

#include <QCoreApplication>
#include <QTimer>

#include "runtime/ui/procedure.h"

namespace rt::ui {

namespace {

Procedure* target(int windowId) {
  return windowId == kOwnWindow ? Procedure::current() : Procedure::find(windowId);
}

}  // namespace

bool postTo(QObject* object, int number, int control) {
  if (!object) return false;
  // Qt's queue owns the event from here and deletes it.
  QCoreApplication::postEvent(object, new NumberedEvent(number, control));
  return true;
}

bool postEvent(int number, int control, int windowId) {
  Procedure* p = target(windowId);
  return p && postTo(p->object(), number, control);
}

bool postToFrame(int number, int control) { return postEvent(number, control, kFrameId); }

void repostLater(int number, int control, int windowId, int delayMs) {
  // Resolved now, because another procedure may be current when the timer fires.
  Procedure* p = target(windowId);
  if (!p) return;
  QObject* object = p->object();
  // The object is the timer's context: the re-post is dropped when it is gone.
  QTimer::singleShot(delayMs, object, [object, number, control] { postTo(object, number, control); });
}

}  // namespace rt::ui

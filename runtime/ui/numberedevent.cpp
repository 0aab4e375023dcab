/*
 * Gives numbered events a Qt event type of their own, registered on first use and then kept.
 */
#include "runtime/ui/numberedevent.h"

namespace rt::ui {

NumberedEvent::NumberedEvent(int number, int control)
    : QEvent(eventType()), number_(number), control_(control) {}

QEvent::Type NumberedEvent::eventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace rt::ui

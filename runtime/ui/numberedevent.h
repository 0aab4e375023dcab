// The numbered event as it travels to a window: its number and a control
// number (0 for a window event), and the window numbers a post names. What
// posts it, and the runtime's own numbers, are in event.h.
#pragma once

#include <QEvent>

namespace rt::ui {

// Window numbers: the frame is 1; 0 in a post means the poster's own window.
constexpr int kFrameId = 1;
constexpr int kOwnWindow = 0;

class NumberedEvent : public QEvent {
 public:
  explicit NumberedEvent(int number, int control = 0);
  static QEvent::Type eventType();
  int number() const { return number_; }
  int control() const { return control_; }

 private:
  int number_;
  int control_;
};

}  // namespace rt::ui

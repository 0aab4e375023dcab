// The frame's window procedure: the program's MDI application window.
//
// The frame is window number 1: events posted to kFrameId reach its
// onEvent(). Every window started while the frame runs becomes an MDI child
// of its MDI area. Like every window, the frame turns its close box into a
// CloseWindow (513) to itself and holds its events while a dialog runs under
// it; it closes when it calls closeFrame().
#pragma once

#include <QMainWindow>

#include "runtime/ui/procedure.h"

class QMdiArea;

namespace rt::ui {

class Window;

class FrameWindow : public QMainWindow, public Procedure {
  Q_OBJECT

 public:
  FrameWindow();
  ~FrameWindow() override;

  // The frame that runs now, or nullptr.
  static FrameWindow* instance();
  QMdiArea* mdiArea() const { return mdi_; }
  // The window of the active MDI child, or nullptr.
  Window* activeChild() const;
  // Closes the frame now.
  void closeFrame();

 protected:
  // Every numbered event, inside the frame's handler. The default closes the
  // frame on CloseWindow and CloseDown and passes the rest to onUserEvent().
  void onEvent(int number, int control) override;
  virtual void onUserEvent(int /*number*/, int /*control*/) {}
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QMdiArea* mdi_;
  bool closing_ = false;
};

}  // namespace rt::ui

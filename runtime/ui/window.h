// The window procedure of every window the user opens from the frame.
//
// A Window is an MDI child of the frame (a top-level window when no frame
// runs, as in tests). It is started by startWindow(), which makes it on the
// GUI thread, shows it and posts it the open event; on that event it enters
// the window registry under its group and name (when it has one). Its
// numbered events, close requests, timer ticks, bring-to-front and refocus
// all arrive through onEvent() on the window's own handler, one at a time,
// and are held back while a dialog runs under the window (see Procedure).
//
// The close box does not close the window: it posts CloseWindow (513) to it,
// and the window decides (onCloseRequest; the default closes it). A window
// closes itself with closeWindow(), which leaves the registry, calls
// onClosing() to store positions, and deletes the window later.
#pragma once

#include <QRect>
#include <QWidget>
#include <functional>
#include <string>

#include "runtime/ui/procedure.h"

class QMdiSubWindow;
class QTimer;

namespace rt::ui {

class Window : public QWidget, public Procedure {
  Q_OBJECT

 public:
  explicit Window(QWidget* parent = nullptr);
  ~Window() override;

  // The registry entry made on the open event; no name: not registered.
  void setRegistration(std::string group, std::string name);
  const std::string& group() const { return group_; }
  const std::string& registeredName() const { return name_; }
  bool registered() const { return registered_; }
  // Whether EvBringToFront brings the window forward (most windows do).
  void setAnswersBringToFront(bool on) { answersBringToFront_ = on; }
  // The stack size the window was started with, kept for the record.
  int stackSize() const { return stackSize_; }
  void setStackSize(int bytes) { stackSize_ = bytes; }
  // The help topic that F1 opens.
  void setHelpTopic(std::string topic) { helpTopic_ = std::move(topic); }
  const std::string& helpTopic() const { return helpTopic_; }

  // A timer tick (EvTimer) every `hundredths` of a second; 0 stops it.
  // While a dialog runs under the window, ticks wait (at most one is kept).
  void setTimer(int hundredths);
  int timer() const { return timerHundredths_; }

  // Position and size in dialog units of the window's font: of the MDI
  // sub-window within the frame's MDI area, or of the top-level window.
  // The window is placed within its area and never smaller than its
  // contents need (which wins where the area is too small for them); once
  // open, it grows as its contents come to need more (a page shown).
  void setGeometryDu(const QRect& du);
  QRect geometryDu() const;
  // Where the window may lie, in the coordinates of its place: the frame's
  // client area (the MDI area's viewport) or the screen's available area.
  QRect placeArea() const;
  // Sets the place in pixels, fitted as setGeometryDu fits it.
  void setFittedGeometry(const QRect& px);
  void setMinimumSizeDu(int width, int height);
  // Whether the window opens at a built-in place (no place of the user's):
  // it then opens wide enough for its lists to show their columns whole,
  // within its area. On unless set off.
  void setBuiltInPlace(bool on) { builtInPlace_ = on; }
  // Gives the open window its first size: never smaller than its contents
  // need and, at a built-in place, wide enough for its lists. It runs as the
  // window opens; a window that takes its place as it opens gets it then
  // (restorePlace gives it). Nothing before the window is open.
  void fitFirstSize();
  bool isIconized() const;
  // The MDI sub-window that holds this window, or the window itself.
  QWidget* outerWidget() const;
  QMdiSubWindow* subWindow() const;

  // Restores an iconized window, makes it the active one and posts
  // EvBroughtForward (521) to it, which gives it the focus.
  void bringToFront();
  // Closes the window now: leaves the registry, onClosing(), deletes it later.
  void closeWindow();
  bool closing() const { return closing_; }

 signals:
  void windowClosed(int windowId);
  // The user moved or sized the open window (not while it is iconized).
  void placeChanged();

 protected:
  // Every numbered event, inside the window's handler. The default handles
  // the runtime's events and passes all others to onUserEvent(); overrides
  // call it for the numbers they leave alone.
  void onEvent(int number, int control) override;
  virtual void onOpen() {}                            // after registering
  virtual void onCloseRequest(int number);            // 513, 514: closes
  virtual void onFirstFocus() {}                      // the first time it gets the focus
  virtual void onRefocus() {}                         // EvRefocus: focus again, later times
  virtual void onTimer() {}                           // EvTimer
  virtual void onUserEvent(int /*number*/, int /*control*/) {}
  virtual void onClosing() {}                         // before it goes: store positions

  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  friend int startWindow(const std::function<Window*()>& factory, int stackSize);
  void opened();
  void activated();
  void tick();
  void placeEvent(QEvent* e);
  void fitSize();
  void growToContents();
  int listsMissingWidth() const;
  QSize neededSize(QSize outer) const;

  std::string group_, name_, helpTopic_;
  bool registered_ = false;
  bool answersBringToFront_ = true;
  bool opened_ = false;
  bool focusedOnce_ = false;
  bool closing_ = false;
  bool tickPending_ = false;
  bool builtInPlace_ = true;
  int stackSize_ = 0;
  int timerHundredths_ = 0;
  QTimer* timer_ = nullptr;
};

// Starts a window: makes it with `factory` on the GUI thread, records the
// stack size, puts it into the frame's MDI area when a frame runs, shows it
// and posts it the open event. Returns its number.
int startWindow(const std::function<Window*()>& factory, int stackSize);

// Where a dialog or another top-level window of the program (a form, the
// help viewer) opens at `size`, its size without the window system's title
// bar and borders: centred over its owner (a dialog that runs now, else the
// window whose handler runs, else the active window), with its title bar and
// borders inside the frame's client area while a frame runs (inside the
// screen's available area when none runs or the dialog is larger than the
// client area). It is moved, never cut: one larger than the screen shows its
// top left corner.
QRect dialogPlace(QSize size);

}  // namespace rt::ui

// The event side of every window: its number, the numbered events it
// receives, and the events it holds back while a dialog runs under it.
//
// Every window procedure (the frame, each MDI child) is a Procedure. Its
// number is the window's address: the registry gives it by name (TmGetId)
// and numbered events are posted to it. The frame is 1, each started window
// takes the next free number, and numbers are never reused, so an event for
// a window that has closed reaches no other.
//
// A window that is inside a modal dialog or message box holds back its
// numbered events, close requests and timer ticks (also those posted to its
// controls) until the dialog returns, so that no window is destroyed or
// re-entered under its own call stack. A window is inside a dialog while
// one of its handlers is running (its code is on the stack: see Busy), since
// an event can reach it then only through an event loop run under that
// handler (a message box, any Qt dialog, a drag), whether or not the modal
// depth (rt::ui::modalDepth()) counts it; and while the modal depth is above
// 0 and a modal widget shown on top of it belongs to it (parented to it; not
// for the frame, which is the parent of every box shown while it is the
// active window). The held events are posted again, in their order, when
// the modal depth returns to 0 and when the window's last running handler
// returns.
#pragma once

#include <QPointer>
#include <deque>

class QObject;

namespace rt::ui {

class NumberedEvent;

class Procedure {
 public:
  // `self` is the QObject that receives the window's events.
  explicit Procedure(QObject* self);
  Procedure(QObject* self, int fixedId);  // the frame: kFrameId
  virtual ~Procedure();
  Procedure(const Procedure&) = delete;
  Procedure& operator=(const Procedure&) = delete;

  int windowId() const { return id_; }
  QObject* object() const { return self_; }
  // A dialog or message box runs under this window now.
  bool insideModal() const;
  // Gone: every event for it is dropped from now on.
  bool closed() const { return closed_; }
  // Events held back now (for tests and diagnostics).
  int heldCount() const { return static_cast<int>(held_.size()); }

  // Marks a handler of this window as running for its lifetime. The base
  // classes run every event, timer tick and list hook inside one; a slot of
  // a window that may open a dialog should run inside one as well. When the
  // last one ends, the events held meanwhile are posted again.
  class Busy {
   public:
    explicit Busy(Procedure* p);
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    Procedure* p_;
  };

  static Procedure* find(int windowId);
  // The window whose handler runs innermost now; nullptr outside handlers.
  static Procedure* current();
  // The window that `o` belongs to (o itself or one of its parents).
  static Procedure* owning(QObject* o);

  // Admits a numbered event for `target` (the window's object or one of its
  // controls): false when it is dropped (window closed) or held back (the
  // window is inside a dialog). True: the caller handles it now, inside Busy.
  bool admit(QObject* target, const NumberedEvent& e);

 protected:
  // Numbered events for the window itself, admitted and running inside Busy.
  virtual void onEvent(int number, int control) = 0;
  // Delivers a numbered event for the window itself; for the object's event().
  void deliver(const NumberedEvent& e);
  void markClosed() { closed_ = true; }
  // Whether a modal widget parented to the window puts it inside a dialog.
  void setModalsByParent(bool on) { modalsByParent_ = on; }

 private:
  struct Held {
    QPointer<QObject> target;
    int number;
    int control;
  };
  friend void releaseHeldEvents();
  void releaseHeld();

  QObject* self_;
  int id_;
  int busy_ = 0;
  bool closed_ = false;
  bool modalsByParent_ = true;
  std::deque<Held> held_;
};

// Posts every held event again; run when the modal depth returns to 0.
void releaseHeldEvents();

}  // namespace rt::ui

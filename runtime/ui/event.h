// Numbered events: the only way windows signal each other.
//
// An event carries its number and a control number (0 for a window event)
// and nothing else; everything else travels through the globals, the browse
// context and the record files. Events are posted, never sent: the receiver
// handles them when its window next returns to the event loop. An event for
// a window that is gone is dropped.
#pragma once

#include "runtime/ui/numberedevent.h"

class QObject;

namespace rt::ui {

// Events of the runtime that the windows rely on.
enum RuntimeEvent : int {
  EvAccepted = 1,
  EvCloseWindow = 513,  // a request to close; the window decides
  EvCloseDown = 514,    // the same, when the program ends
  EvOpenWindow = 515,   // the window is open; it registers now
  EvGainFocus = 518,
  EvBroughtForward = 521,  // a window posts it to itself after coming to the front
  EvTimer = 523,
  EvCompleted = 549,
  EvSized = 561,
  EvBringToFront = 546,
  EvRefocus = 1024,
};

// Posts `number` to a window by its number (kFrameId for the frame,
// kOwnWindow for the window whose handler is running). False when there is
// no such window (the event is dropped).
bool postEvent(int number, int control = 0, int windowId = kOwnWindow);
bool postToFrame(int number, int control = 0);
// Posts to an object directly: a control of a window (its list) or a window.
bool postTo(QObject* target, int number, int control = 0);
// Posts `number` to a window after a short delay; for the "repeat until the
// windows are gone" loops, which must never spin.
constexpr int kRepostDelayMs = 50;
void repostLater(int number, int control = 0, int windowId = kOwnWindow,
                 int delayMs = kRepostDelayMs);

}  // namespace rt::ui

// Drives windows in tests: key presses and waiting for the event loop.
//
// The test program links Qt's core test support (QTest::qWait, qWaitFor)
// but not the QtTest library, so keys are sent here the way a keyboard
// delivers them: a press and a release to the widget with the focus.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <QtCore/qtestsupport_core.h>

namespace uitest {

inline void keyClick(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                     const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &release);
}

// A click (or a double click) of the left button at `at` in `w`.
inline void mouseClick(QWidget* w, QPoint at, bool twice = false) {
  QPoint global = w->mapToGlobal(at);
  auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
    QMouseEvent e(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  if (!twice) return;
  send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
}

// The dialog the user faces: the modal one, else a form shown modal to the
// window that opened it only (rt::ui::runOwnedForm); nullptr when none is.
inline QDialog* frontDialog() {
  if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) return d;
  QDialog* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) shown = d;
  return shown;
}

// Lets posted events run, and windows closed meanwhile go.
inline void pump() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The longest a test waits for something that must happen (a window, the
// end of a job): reached only when the test fails, so it is generous
// enough for a loaded machine and a sanitized build.
constexpr int kWaitMs = 60000;

// Runs the event loop until `done` holds (true) or kWaitMs passed (false).
template <class Pred>
bool waitFor(Pred done, int timeoutMs = kWaitMs) {
  return QTest::qWaitFor(done, timeoutMs);
}

}  // namespace uitest

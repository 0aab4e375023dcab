// Drives a modal dialog in a test: runs the action that opens it, and the
// drive on the dialog once it is up, whether the action opens it at once
// or through an event that arrives later. A dialog the drive leaves open is
// rejected after kWaitMs, so a failing test cannot hang.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

#include "tests/runtime/ui/ui_driver.h"

namespace uitest {

// True when a dialog (another than the one modal before) came up and was driven.
inline bool driveModal(const std::function<void(QDialog*)>& drive,
                       const std::function<void()>& open) {
  QPointer<QWidget> before = QApplication::activeModalWidget();
  bool driven = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (driven || !d || d == before) return;
    driven = true;
    QPointer<QDialog> guard = d;
    QTimer::singleShot(kWaitMs, d, [guard] {
      if (guard) guard->reject();
    });
    drive(d);
  });
  poll.start();
  open();
  return driven || QTest::qWaitFor([&] { return driven; }, kWaitMs);
}

}  // namespace uitest

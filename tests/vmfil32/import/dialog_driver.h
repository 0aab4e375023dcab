// Drives a modal dialog from a test: once the dialog is up (the code that
// opens it runs exec()), `drive` gets it; a dialog the drive leaves open is
// rejected after five seconds, so that a failing test cannot hang.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace importtest {

inline void whenDialogOpens(std::function<void(QDialog*)> drive) {
  QTimer::singleShot(0, [drive = std::move(drive)] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    QPointer<QDialog> guard = dlg;
    QTimer::singleShot(5000, [guard] {
      if (guard) guard->reject();
    });
    drive(dlg);
  });
}

}  // namespace importtest

#include "runtime/ui/ownedform.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>

#include "runtime/ui/message.h"
#include "runtime/ui/procedure.h"

namespace rt::ui {

int runOwnedForm(QDialog& dialog) {
  Procedure* opener = Procedure::current();
  QPointer<QWidget> owner = opener ? qobject_cast<QWidget*>(opener->object()) : nullptr;
  // Above the frame (or the opener's own top-level window), never behind it.
  QWidget* above = owner ? owner->window() : QApplication::activeWindow();
  if (above && !dialog.parentWidget()) {
    // A place already given stays; without one the dialog opens centred
    // over the window it stays above.
    const bool placed = dialog.testAttribute(Qt::WA_Moved);
    const QRect place = dialog.geometry();
    dialog.setParent(above, dialog.windowFlags() | Qt::Dialog);
    if (placed)
      dialog.setGeometry(place);
    else
      dialog.resize(place.size());
  }
  dialog.setWindowModality(Qt::NonModal);
  if (owner) owner->setEnabled(false);
  int result = QDialog::Rejected;
  {
    ModalScope modal;
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, [&loop, &result](int r) {
      result = r;
      loop.quit();
    });
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    loop.exec(QEventLoop::DialogExec);
  }
  if (owner) owner->setEnabled(true);
  return result;
}

}  // namespace rt::ui

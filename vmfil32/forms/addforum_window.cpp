/*
 * Runs a modal window with a single name entry and answers through both its return value and
 * GlobalResponse. GlobalRequest is consumed at the start and decides what OK does: an insert
 * builds a fresh Forums row from the entry and hands it to vm::addForumDatabase, while another
 * request just closes the window. A failed insert keeps the window open for another try.
 */
#include "vmfil32/forms/addforum_window.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/help.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

constexpr uint8_t kPlaceSlot = 21;  // of the first window position table
constexpr int kNameLength = 20;

}  // namespace

uint8_t AddForumDatabase(uint8_t kind, const std::string& name) {
  NextTask(12);
  // Kept in a local because the global is zeroed at once, while the OK handler still needs the
  // request.
  const int32_t request = GlobalRequest;
  GlobalRequest = 0;
  GlobalResponse = 0;
  if (request == RequestInsert) {
    Forums.clear();
    FOR.DESCRIPTION = name;
  }

  QDialog dialog;
  dialog.setObjectName(QStringLiteral("P24$QUICKWINDOW"));
  rt::ui::setHelpKey(&dialog, "~Using_the_ImportWizard_to_import");
  dialog.setWindowTitle(QStringLiteral(" Add New Forum"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* group = new QGroupBox(QStringLiteral("Add new database"));
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(new QLabel(QStringLiteral(" Forum database name ")));
  auto* nameEdit = new QLineEdit(rt::toQt(FOR.DESCRIPTION.clip()));
  nameEdit->setObjectName(QStringLiteral("name"));
  nameEdit->setMaxLength(kNameLength);
  nameEdit->setToolTip(QStringLiteral("Forum name"));
  nameEdit->setFont(vm::configuredFont(CfgEntryFont));
  groupLayout->addWidget(nameEdit);
  layout->addWidget(group);
  auto* ok = new QPushButton(QStringLiteral(" OK"));
  ok->setObjectName(QStringLiteral("ok"));
  ok->setToolTip(QStringLiteral("Save new Forum"));
  ok->setDefault(true);
  layout->addWidget(ok, 0, Qt::AlignRight);
  vm::restorePlace(dialog, vm::PositionTable::First, kPlaceSlot);

  // Not the same as `accepted`: OK on a request other than insert accepts the dialog without
  // adding anything.
  bool added = false;
  // The handler refers to locals of this function, which works because exec() returns before they
  // go out of scope.
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
    if (request != RequestInsert) {
      dialog.accept();
      return;
    }
    // The new row is made of its name alone: FOR is shared, and a list
    // behind the form may have read another row into it meanwhile.
    Forums.clear();
    FOR.DESCRIPTION = rt::fromQt(nameEdit->text());
    if (FOR.DESCRIPTION.blank()) {
      // A blank name only beeps; like a refused one, it leads back to the entry.
      rt::ui::beep();
    } else if (vm::addForumDatabase(kind)) {
      added = true;
      dialog.accept();
      return;
    }
    nameEdit->setFocus();
  });
  nameEdit->setFocus();
  const bool accepted = dialog.exec() == QDialog::Accepted;

  NextTask(14);
  vm::storePlace(dialog, vm::PositionTable::First, kPlaceSlot);
  // Cancelling is 2 here but 0 in the return value.
  GlobalResponse = accepted ? 1 : 2;
  // The number a cancelled add would have taken is left out.
  if (!added) NextDirNumber = NextDirNumber + 1;
  return accepted ? 1 : 0;
}

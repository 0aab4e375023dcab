/*
 * Renames one database through a modal Qt dialog, while other users may change the same record.
 * DatabaseRename reads the row by its ID and keeps its own copy, the row's position, and the image
 * and queue that go to SaveRec both at opening and at saving. ChangeDatabaseName builds the dialog
 * around that object, and the OK button closes it only when save() reports Stored.
 */
#include "vellam32/frame/dbrename.h"

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/help.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {

DatabaseRename::DatabaseRename(uint32_t id) {
  Forums.clear();
  FOR.ID = id;
  if (Forums.get(FOR_ForumKey) != 0) return;
  loaded_ = true;
  position_ = Forums.position();
  edited_ = FOR;
  // This call (1, no position) and the one in save() (0, with the position) share image_ and
  // queue_, so it has to run before any save.
  SaveRec(&FOR, sizeof FOR, &image_, sizeof image_, queue_, Forums, UpdPut, 1, "", RequestChange);
  GlobalRequest = 0;
}

std::string DatabaseRename::name() const { return edited_.DESCRIPTION.clip(); }

DatabaseRename::Outcome DatabaseRename::save(const std::string& newName) {
  // An empty text and one of spaces alone both give npos; spaces in front of a real name are kept.
  if (newName.find_first_not_of(' ') == std::string::npos) {
    rt::ui::beep();
    return Outcome::Invalid;
  }
  // The record buffer is shared: the form's record goes back into it first.
  FOR = edited_;
  FOR.DESCRIPTION = newName.substr(0, kDatabaseNameLength);
  const std::string result = SaveRec(&FOR, sizeof FOR, &image_, sizeof image_, queue_, Forums,
                                     UpdPut, 0, std::to_string(position_), RequestChange);
  // After any other refusal edited_ keeps the earlier name, so the form goes back to that and
  // drops the rejected text.
  if (result.empty()) edited_ = FOR;  // changed meanwhile: the stored record is shown now
  return result == "OK" ? Outcome::Stored : Outcome::Refused;
}

uint8_t ChangeDatabaseName(uint32_t id) {
  DatabaseRename rename(id);
  if (!rename.loaded()) return 0;

  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral(" Change Database Name"));
  rt::ui::setHelpKey(&dialog, "~Rebuilding_the_database_lists");
  auto* layout = new QVBoxLayout(&dialog);
  auto* group = new QGroupBox(QStringLiteral(" Database name "));
  auto* groupLayout = new QVBoxLayout(group);
  auto* edit = new QLineEdit(rt::toQt(rename.name()));
  edit->setObjectName(QStringLiteral("name"));
  edit->setMaxLength(kDatabaseNameLength);
  edit->setToolTip(QStringLiteral("Database name"));
  edit->setFont(vm::configuredFont(CfgEntryFont));
  groupLayout->addWidget(edit);
  layout->addWidget(group);
  auto* ok = new QPushButton(QStringLiteral(" OK"));
  ok->setObjectName(QStringLiteral("ok"));
  ok->setToolTip(QStringLiteral("Save new name"));
  ok->setDefault(true);
  layout->addWidget(ok, 0, Qt::AlignRight);
  // Capturing by reference works because exec() below runs the event loop while rename and edit
  // still exist.
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
    switch (rename.save(rt::fromQt(edit->text()))) {
      case DatabaseRename::Outcome::Stored: dialog.accept(); return;
      case DatabaseRename::Outcome::Refused: edit->setText(rt::toQt(rename.name())); break;
      case DatabaseRename::Outcome::Invalid: break;
    }
    edit->setFocus();
  });
  edit->setFocus();
  return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace v32

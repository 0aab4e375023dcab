#include "vmfil32/forms/mailform_window.h"
#include "vmfil32/forms/mailform.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "runtime/records/transaction.h"
#include "runtime/text/cp1252.h"
#include "runtime/ui/help.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

constexpr uint8_t kPlaceSlot = 2;  // of the second window position table

}  // namespace

uint8_t UpDateBox(uint32_t& nextDir, uint32_t* idOut, std::string* name) {
  NextTask(12);
  const int32_t request = GlobalRequest;
  int32_t response = 2;
  GlobalRequest = 0;
  GlobalResponse = 0;
  if (request != 2) {
    if (idOut) Forums.clear();
    if (name) FOR.DESCRIPTION = *name;
  }
  OP_CLOSE(OpOpenShared, FnControl);  // Control

  vm::MailDatabaseForm form(request);
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("P1$QUICKWINDOW"));
  rt::ui::setHelpKey(&dialog, "~Mail_Database_Setup");
  dialog.setWindowTitle(form.title());
  auto* layout = new QVBoxLayout(&dialog);
  auto* instructions = new QLabel(rt::toQt(GetMenuText(9)));
  instructions->setObjectName(QStringLiteral("instructions"));
  instructions->setWordWrap(true);
  if (QColor background = vm::configuredColor(CfgReadOnlyColor); background.isValid()) {
    QPalette palette = instructions->palette();
    palette.setColor(QPalette::Window, background);
    instructions->setPalette(palette);
    instructions->setAutoFillBackground(true);
  }
  const QFont entryFont = vm::configuredFont(CfgEntryFont);
  layout->addWidget(instructions);
  auto entry = [&](const QString& group, const std::string& text, int length, const QString& tip) {
    auto* box = new QGroupBox(group);
    auto* boxLayout = new QVBoxLayout(box);
    auto* edit = new QLineEdit(rt::toQt(text));
    edit->setMaxLength(length);
    edit->setFont(entryFont);
    edit->setToolTip(tip);
    boxLayout->addWidget(edit);
    layout->addWidget(box);
    return edit;
  };
  QLineEdit* nameEdit = entry(QStringLiteral(" Mail database name "), form.name, 40,
                              QStringLiteral("Mail database name"));
  nameEdit->setObjectName(QStringLiteral("name"));
  QLineEdit* addressEdit = entry(QStringLiteral(" Default mail address "), form.address, 60,
                                 QStringLiteral("Default mail address"));
  addressEdit->setObjectName(QStringLiteral("address"));
  nameEdit->setEnabled(form.nameEditable());
  addressEdit->setEnabled(form.nameEditable());
  auto* alternatives = new QGroupBox(QStringLiteral(" Alternative mail addresses "));
  auto* altLayout = new QVBoxLayout(alternatives);
  std::vector<QLineEdit*> altEdits;
  for (int i = 0; i < vm::kAltAddresses; ++i) {
    auto* edit = new QLineEdit(rt::toQt(form.alternatives[i]));
    edit->setMaxLength(60);
    edit->setFont(entryFont);
    edit->setToolTip(QStringLiteral("Alternative mail address"));
    edit->setObjectName(QStringLiteral("alt%1").arg(i + 1));
    altLayout->addWidget(edit);
    altEdits.push_back(edit);
  }
  layout->addWidget(alternatives);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("ok"));
  ok->setToolTip(form.okHint());
  ok->setDefault(true);
  layout->addWidget(ok);
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
    form.name = rt::fromQt(nameEdit->text());
    form.address = rt::fromQt(addressEdit->text());
    for (int i = 0; i < vm::kAltAddresses; ++i)
      form.alternatives[i] = rt::fromQt(altEdits[i]->text());
    if (form.complete(nextDir) == vm::MailDatabaseForm::Outcome::Done) {
      dialog.accept();
    } else {
      nameEdit->setFocus();
    }
  });
  vm::restorePlace(dialog, vm::PositionTable::Second, kPlaceSlot);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  vm::storePlace(dialog, vm::PositionTable::Second, kPlaceSlot);
  if (accepted) {
    response = 1;
    if (idOut) {
      *idOut = FOR.ID;
      if (name) *name = FOR.DESCRIPTION.clip();
      int32_t id = static_cast<int32_t>(FOR.ID);
      std::string unused;
      Konfig(KonfigSet1, CfgMailDatabase, id, unused);
    }
  }
  OP_CLOSE(OpCloseCounted, FnControl);
  NextTask(14);
  GlobalResponse = response;
  return accepted ? 1 : 0;
}

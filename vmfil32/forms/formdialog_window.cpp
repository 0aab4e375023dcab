/*
 * Provides the common way to run a form: runForm() exchanges request and response through globals,
 * and the two dialog runners differ only in the function that executes the dialog between
 * restoring and storing its place. TabbedFormDialog builds the frame and leaves the pages and the
 * reactions to OK and page changes to derived classes.
 */
#include "vmfil32/forms/formdialog_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/help.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/menu_texts.h"

#include "runtime/ui/message.h"
#include "runtime/ui/ownedform.h"
#include "vmfil32/store/globals.h"

namespace vm {

void runForm(const std::function<bool(int32_t request)>& run) {
  // Taken and cleared before the form runs, so a form opened from inside it does not find the same
  // request.
  const int32_t request = GlobalRequest;
  GlobalRequest = 0;
  GlobalResponse = 0;
  const bool accepted = run(request);
  // Set last, because a nested form may have left its own response here.
  GlobalResponse = accepted ? 1 : 2;
}

namespace {

bool runPlaced(QDialog& dialog, PositionTable table, uint8_t slot, int (*run)(QDialog&)) {
  restorePlace(dialog, table, slot);
  const bool ok = run(dialog) == QDialog::Accepted;
  // A minimized dialog has no useful place, so the one stored earlier is kept.
  if (!dialog.isMinimized()) storePlace(dialog, table, slot);
  return ok;
}

int execModal(QDialog& dialog) {
  rt::ui::ModalScope modal;
  return dialog.exec();
}

}  // namespace

bool runDialog(QDialog& dialog, PositionTable table, uint8_t slot) {
  return runPlaced(dialog, table, slot, execModal);
}

bool runOwnedDialog(QDialog& dialog, PositionTable table, uint8_t slot) {
  return runPlaced(dialog, table, slot, rt::ui::runOwnedForm);
}

TabbedFormDialog::TabbedFormDialog(const char* objectName, const QString& title,
                                   const char* helpTopic, const QString& okTip,
                                   std::initializer_list<uint8_t> texts) {
  setObjectName(QString::fromLatin1(objectName));
  setWindowTitle(title);
  rt::ui::setHelpKey(this, helpTopic);
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("tabs"));
  layout->addWidget(tabs_, 1);
  auto* group = new QGroupBox(QStringLiteral(" Instructions "), this);
  instructions_ = explanationBox(group, "instructions", texts);
  (new QVBoxLayout(group))->addWidget(instructions_);
  layout->addWidget(group);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("ok"));
  ok_->setToolTip(okTip);
  ok_->setDefault(true);
  buttons->addWidget(ok_);
  layout->addLayout(buttons);
  // Connected while there are no pages yet: the first page a derived constructor adds already
  // triggers pageChosen(), so instructions_ has to exist by now.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int page) { pageChosen(page); });
  connect(ok_, &QPushButton::clicked, this, [this] { ok(); });
}

void TabbedFormDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return reject();
  // Other keys go to QDialog, where Enter presses the default button, OK.
  QDialog::keyPressEvent(e);
}

void TabbedFormDialog::showText(uint8_t text) { instructions_->setPlainText(rt::toQt(GetMenuText(text))); }

}  // namespace vm

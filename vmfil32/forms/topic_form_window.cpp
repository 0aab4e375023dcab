/*
 * Shows the topic form as a modal dialog and turns its outcome into GlobalResponse. The request is
 * taken from GlobalRequest, and TopicForm takes the topic from COD, so the caller sets both first.
 * OK hands the typed name to the form, which decides whether the dialog closes or stays open for
 * another try.
 */
#include "vmfil32/forms/topic_form_window.h"
#include "vmfil32/forms/topic_form.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "runtime/records/transaction.h"
#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/help.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/store/windowsettings.h"

namespace vm {
namespace {

// Runs during static initialization, so the semaphore code is known before the program's own code
// asks for it; the call reports 0 whatever the form's result.
[[maybe_unused]] const bool updateTopicRegistered =
    registerSemaProcedure(SemaUpdateTopic, [] { return UpdateTopic(), uint8_t{0}; });

}  // namespace
}  // namespace vm

namespace {

constexpr uint8_t kPlaceSlot = 19;  // of the first window position table
constexpr int kFormHeight = 75;     // dialog units

// Escape closes the form; OK is the default button.
class TopicDialog : public QDialog {
 protected:
  // Other keys go on to QDialog, which lets Enter press the default button.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) return reject();
    QDialog::keyPressEvent(e);
  }
};

}  // namespace

void UpdateTopic() {
  const int32_t request = GlobalRequest;
  GlobalRequest = 0;
  GlobalResponse = 0;
  // Stays 2 for Escape, for closing the window and for Abandoned; only an accepted dialog makes it
  // 1.
  int32_t response = 2;
  {
    // Declared before the dialog, so it is destroyed after it and the button's handler, which
    // holds it by reference, cannot outlive it.
    vm::TopicForm form(request);
    TopicDialog dialog;
    dialog.setObjectName(QStringLiteral("P9$QUICKWINDOW"));
    dialog.setWindowTitle(rt::toQt(form.title()));
    rt::ui::setHelpKey(&dialog, "~Topics");
    auto* layout = new QHBoxLayout(&dialog);
    auto* prompt = new QLabel(QStringLiteral(" Topic "));
    auto* name = new QLineEdit(rt::toQt(form.name()));
    name->setObjectName(QStringLiteral("name"));
    // The same 40 at which the form cuts the name, so what is seen is what is stored.
    name->setMaxLength(40);
    name->setFont(vm::configuredFont(CfgTextFont));
    name->setToolTip(QStringLiteral("Topic"));
    name->setStatusTip(rt::toQt(form.title()));
    name->setEnabled(form.nameEditable());
    prompt->setBuddy(name);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("ok"));
    ok->setToolTip(rt::toQt(form.okHint()));
    ok->setDefault(true);
    layout->addWidget(prompt);
    layout->addWidget(name, 1);
    layout->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
      switch (form.complete(rt::fromQt(name->text()))) {
        case vm::TopicForm::Outcome::Done: dialog.accept(); return;
        case vm::TopicForm::Outcome::Abandoned: dialog.reject(); return;
        // After another user's change the form holds the stored name, which replaces the typed
        // one; otherwise the typed name comes back.
        case vm::TopicForm::Outcome::Refused: name->setText(rt::toQt(form.name())); break;
        case vm::TopicForm::Outcome::Incomplete: break;
      }
      // Reached only when the dialog stays open; the two closing outcomes have returned.
      name->setFocus();
      name->selectAll();
    });
    vm::restorePlace(dialog, vm::PositionTable::First, kPlaceSlot);
    // The slot's width, the form's own height, centred where the slot's size was.
    const QSize size(dialog.width(), rt::ui::DialogUnits(dialog.font()).toPixelsY(kFormHeight));
    dialog.setGeometry(rt::ui::dialogPlace(rt::ui::fittedSize(dialog, size)));
    name->setFocus();
    {
      rt::ui::ModalScope modal;
      if (dialog.exec() == QDialog::Accepted) response = 1;
    }
    if (!dialog.isMinimized()) vm::storePlace(dialog, vm::PositionTable::First, kPlaceSlot);
  }
  // Set after the block, when the form has already closed its files and nothing in it can change
  // the answer.
  GlobalResponse = response;
}

/*
 * Shows the path rules in a modal Qt dialog and reduces the outcome to 1 or 0. Typing goes to the
 * logic's edit, Tab or Enter to its accept, and the OK button to its confirm. After the first two
 * the button is set again from okEnabled(), so the logic alone decides when OK can be pressed.
 */
#include "vmfil32/forms/pathdialog_window.h"
#include "vmfil32/forms/pathdialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/globals.h"

namespace vm {

namespace {

// The window of the dialog: a thin layer over PathDialogLogic.
class PathDialog : public QDialog {
 public:
  explicit PathDialog(PathDialogLogic& logic) : logic_(logic) {
    setObjectName("NewPath");
    setWindowTitle("Update file path");
    auto* prompt = new QLabel(rt::toQt(logic.prompt()), this);
    entry_ = new QLineEdit(rt::toQt(logic.entry()), this);
    entry_->setObjectName("entry");
    entry_->setMaxLength(static_cast<int>(PathDialogLogic::kEntrySize));
    entry_->setToolTip(rt::toQt(logic.hint()));
    entry_->setStatusTip(entry_->toolTip());
    entry_->setMinimumWidth(entry_->fontMetrics().averageCharWidth() * 60);
    // Qt would use Tab to move the focus and Enter to press a default button; the filter sees
    // these keys before the entry does.
    entry_->installEventFilter(this);
    prompt->setBuddy(entry_);
    auto* explanation = new QLabel(rt::toQt(logic.explanation()), this);
    explanation->setWordWrap(true);
    explanation->setFrameShape(QFrame::StyledPanel);
    explanation->setMargin(6);

    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("ok");
    ok_->setToolTip("Save changes");
    ok_->setEnabled(false);
    ok_->setAutoDefault(false);
    exit_ = new QPushButton("E&xit", this);
    exit_->setObjectName("exit");
    exit_->setToolTip("Exit Vellamor");
    exit_->setAutoDefault(false);
    // A click on Exit leaves the entry untested: no box on the way out.
    exit_->setFocusPolicy(Qt::TabFocus);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(entry_);
    layout->addWidget(explanation);
    layout->addLayout(buttons);

    connect(entry_, &QLineEdit::textEdited, this, [this](const QString& text) {
      logic_.edit(rt::fromQt(text));
      showOk();
    });
    connect(ok_, &QPushButton::clicked, this, [this] {
      // accept() here is QDialog's, which ends exec(); a refused path leaves the dialog open for
      // another try.
      if (logic_.confirm()) accept();
    });
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == entry_ && e->type() == QEvent::KeyPress) {
      int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
          key == Qt::Key_Enter) {
        acceptEntry();
        // Swallowing the key keeps the focus where acceptEntry put it.
        return true;
      }
    }
    return QDialog::eventFilter(watched, e);
  }

 private:
  void acceptEntry() {
    bool found = logic_.accept();
    // OK is enabled before it is given the focus, because Qt gives no keyboard focus to a disabled
    // button.
    showOk();
    if (found) {
      ok_->setDefault(true);
      ok_->setFocus();
    } else {
      entry_->setFocus();
    }
  }
  void showOk() {
    ok_->setEnabled(logic_.okEnabled());
    if (!logic_.okEnabled()) ok_->setDefault(false);
  }

  PathDialogLogic& logic_;
  QLineEdit* entry_;
  QPushButton* ok_;
  QPushButton* exit_;
};

}  // namespace
}  // namespace vm

// Qt stacks override cursors, one per set call, so the loop removes them until none is left; a
// single restore could leave a wait cursor over the dialog.
uint8_t NewPath(uint8_t mode) {
  if (mode != NewPathData && mode != NewPathWordIndex) return 0;
  // The dialog keeps a reference to logic, so logic is declared first and outlives it.
  vm::PathDialogLogic logic(mode);
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  vm::PathDialog dialog(logic);
  rt::ui::ModalScope modal;
  return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

/*
 * Shows a person in a modal dialog and saves the changed names while the caller waits.
 * UpdatePersonName() takes the request from GlobalRequest, runs the dialog over a PersonNameForm
 * and turns the dialog's result into GlobalResponse. OK, Abort and the timer each hand an Outcome
 * to outcome(), which sets the state of the widgets and decides whether the dialog closes, stays
 * or waits for another tick. A save that returns Running is carried on by step() from the timer.
 */
#include "vellam32/maintenance/personname_window.h"

#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/help.h"
#include "runtime/ui/message.h"
#include "vellam32/maintenance/personname.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/windowsettings.h"

namespace {

using vm::maintenance::PersonNameForm;

constexpr uint8_t kPlaceSlot = 20;  // of the first window position table
constexpr int kTickMs = 10;

// The length limits the text and also sets the minimum width, up to 40 average characters: a field
// of 13 is 13 wide, one of 100 is 40 wide. The font is set first because the width is measured
// with it.
QLineEdit* field(const char* name, const char* tip, int length, bool readOnly) {
  auto* f = new QLineEdit;
  f->setObjectName(QString::fromLatin1(name));
  f->setToolTip(QString::fromLatin1(tip));
  f->setMaxLength(length);
  f->setFont(vm::configuredFont(CfgTextFont));
  f->setMinimumWidth(f->fontMetrics().averageCharWidth() * std::min(length, 40));
  if (readOnly) {
    f->setReadOnly(true);
    vm::setReadOnlyLook(f);
  }
  return f;
}

class NameDialog : public QDialog {
 public:
  explicit NameDialog(PersonNameForm& form) : form_(form) {
    setObjectName(QStringLiteral("UpdatePersonName"));
    setWindowTitle(rt::toQt(form.title()));
    rt::ui::setHelpKey(this, form.helpTopic());
    auto* layout = new QVBoxLayout(this);
    auto* stringGroup = new QGroupBox(QStringLiteral(" Address string "));
    auto* stringLayout = new QVBoxLayout(stringGroup);
    string_ = field("personstring", "Full address - cannot be changed", 100, true);
    stringLayout->addWidget(string_);
    layout->addWidget(stringGroup);
    auto* nameGroup = new QGroupBox(QStringLiteral(" Name and address "));
    auto* names = new QFormLayout(nameGroup);
    last_ = field("lastname", "Lastname - can be changed", 25, false);
    first_ = field("firstname", "Firstname - can be changed", 25, false);
    address_ = field("address", "Address - cannot be changed", 60, true);
    names->addRow(QStringLiteral("Lastname:"), last_);
    names->addRow(QStringLiteral("Firstname:"), first_);
    names->addRow(QStringLiteral("Address:"), address_);
    layout->addWidget(nameGroup);
    auto* countGroup = new QGroupBox(QStringLiteral(" Messages "));
    auto* counts = new QFormLayout(countGroup);
    sent_ = field("sent", "Messages sent - cannot be changed", 13, true);
    received_ = field("received", "Messages received - cannot be changed", 13, true);
    counts->addRow(QStringLiteral("Sent:"), sent_);
    counts->addRow(QStringLiteral("Received:"), received_);
    layout->addWidget(countGroup);
    bar_ = new QProgressBar;
    bar_->setObjectName(QStringLiteral("progress"));
    bar_->hide();
    layout->addWidget(bar_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    abort_ = vm::jobButton(this, QStringLiteral("abort"), "&Abort", "Abort the change of the name");
    abort_->hide();
    ok_ = new QPushButton(QStringLiteral("OK"));
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setToolTip(QStringLiteral("Save changes"));
    ok_->setDefault(true);
    buttons->addWidget(abort_);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    timer_.setInterval(kTickMs);
    // The timer waits while a step runs: a box the step shows (a failed
    // commit) has an event loop of its own, in which the next tick would
    // step again under it.
    connect(&timer_, &QTimer::timeout, this, [this] {
      timer_.stop();
      // The timer starts again in outcome() for Running alone, so no tick follows any other
      // result.
      outcome(form_.step(vm::TickBudget()));
    });
    // With the last name unchanged, complete() saves and commits within this click; a changed one
    // returns Running and leaves the message headers to the ticks.
    connect(ok_, &QPushButton::clicked, this,
            [this] { outcome(form_.complete(rt::fromQt(last_->text()), rt::fromQt(first_->text()))); });
    connect(abort_, &QPushButton::clicked, this, [this] {
      form_.abort();
      outcome(PersonNameForm::Outcome::Stays);
    });
    display(form.shown());
    last_->setFocus();
  }

  // accept(), reject() and the window's close box all end here, so the timer is stopped and the
  // place stored however the dialog closes. After a finished save abort() finds nothing running.
  void done(int result) override {
    timer_.stop();
    form_.abort();  // a save still running leaves nothing behind
    if (!isMinimized()) vm::storePlace(*this, vm::PositionTable::First, kPlaceSlot);
    QDialog::done(result);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) return reject();
    QDialog::keyPressEvent(e);
  }

 private:
  // Overwrites what stands in the fields. After a failed save the form's record holds the names as
  // typed, or the stored record when another user changed it meanwhile.
  void display(const PersonRecord& p) {
    string_->setText(rt::toQt(p.PERSONSTRING.clip()));
    last_->setText(rt::toQt(p.LASTNAME.clip()));
    first_->setText(rt::toQt(p.FIRSTNAME.clip()));
    address_->setText(rt::toQt(p.ADDRESS.clip()));
    sent_->setText(QString::number(p.FROMCOUNT));
    received_->setText(QString::number(p.TOCOUNT));
  }

  // For Running this is called again after each tick, which moves the bar and restarts the timer
  // that the tick handler stopped.
  void outcome(PersonNameForm::Outcome o) {
    using O = PersonNameForm::Outcome;
    const bool running = o == O::Running;
    last_->setEnabled(!running);
    first_->setEnabled(!running);
    ok_->setEnabled(!running);
    abort_->setVisible(running);
    bar_->setVisible(running);
    switch (o) {
      case O::Saved: return accept();
      case O::Closes: return reject();
      case O::Running:
        bar_->setRange(0, static_cast<int>(std::min<int64_t>(form_.total(), INT32_MAX)));
        // The total comes from the person's message counts, while done() counts headers read, so
        // it is capped. A mail partner with 30 sent and 20 received has a total of (30 + 20) * 2 =
        // 100.
        bar_->setValue(static_cast<int>(std::min(form_.done(), form_.total())));
        if (!timer_.isActive()) timer_.start();
        return;
      case O::Stays:
        // Abort can arrive between two ticks, with the timer still active.
        timer_.stop();
        display(form_.shown());
        last_->setFocus();
        last_->selectAll();
        return;
    }
  }

  // Not owned: UpdatePersonName() declares the form before the dialog, so the form is destroyed
  // after it.
  PersonNameForm& form_;
  QLineEdit *string_, *last_, *first_, *address_, *sent_, *received_;
  QProgressBar* bar_;
  QPushButton *ok_, *abort_;
  QTimer timer_;
};

}  // namespace

void UpdatePersonName() {
  const int32_t request = GlobalRequest;
  GlobalRequest = 0;
  GlobalResponse = 0;
  int32_t response = 2;
  {
    // The constructor copies PER and takes the image that the later save is compared with, so PER
    // must already hold the person here.
    PersonNameForm form(request);
    NameDialog dialog(form);
    vm::restorePlace(dialog, vm::PositionTable::First, kPlaceSlot);
    rt::ui::ModalScope modal;
    if (dialog.exec() == QDialog::Accepted) response = 1;
  }
  // Written after the block, when dialog and form are destroyed, so nothing they do to
  // GlobalResponse reaches the caller.
  GlobalResponse = response;
}

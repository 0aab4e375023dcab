#include "vmfil32/import/importit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/import/storing.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/text_utils.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/nexttask.h"

namespace vm::import {

namespace {

constexpr int kImportSlot = 17;  // shared with the wizard

int16_t slotValue(int v) { return static_cast<int16_t>(std::clamp(v, -1, 2000)); }

QLineEdit* counterField(QWidget* parent) {
  auto* f = new QLineEdit(parent);
  f->setReadOnly(true);
  f->setMaxLength(6);
  return f;
}

}  // namespace

ImportIt::ImportIt(ReaderFactory readers, QWidget* parent)
    : rt::ui::Window(parent), engine_(*this, std::move(readers)) {
  engine_.setStoring(std::make_unique<StoringPass>());
  setRegistration("ImportGroup", "ImportIt");
  engine_.setBatchResult(StoreBatchResult);  // the result of a scheduled run's import
  setAnswersBringToFront(false);
  setHelpTopic("~Importing_Mail_and_Messages");
  setWindowTitle(rt::toQt(Mem.DoTask != TaskIdle ? "Scheduled import" : " Import Wizard"));

  auto* grid = new QGridLayout;
  heading_ = new QLabel(rt::toQt(ImportTypeName.clip() + " Import Processing"), this);
  sourcePrompt_ = new QLabel(rt::toQt(" Converting from: "), this);
  targetPrompt_ = new QLabel(rt::toQt(" Converting to: "), this);
  source_ = new QLineEdit(this);
  target_ = new QLineEdit(this);
  source_->setReadOnly(true);
  target_->setReadOnly(true);
  existing_ = counterField(this);
  skipped_ = counterField(this);
  converted_ = counterField(this);
  newCount_ = counterField(this);
  existing_->setEnabled(false);
  newCount_->setEnabled(false);
  grid->addWidget(heading_, 0, 0, 1, 2);
  grid->addWidget(sourcePrompt_, 1, 0);
  grid->addWidget(source_, 1, 1);
  grid->addWidget(targetPrompt_, 2, 0);
  grid->addWidget(target_, 2, 1);
  const char* names[] = {"Existing messages in database:", "Messages skipped:",
                         "Messages converted:", "New messages imported:"};
  QLineEdit* fields[] = {existing_, skipped_, converted_, newCount_};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(rt::toQt(names[i]), this), 3 + i, 0);
    grid->addWidget(fields[i], 3 + i, 1);
  }
  for (QLineEdit* f : {source_, target_, existing_, skipped_, converted_, newCount_})
    setReadOnlyLook(f);
  status_ = new QLabel(this);
  grid->addWidget(status_, 7, 0, 1, 2);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 32767);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  bar_->setFixedHeight(7);
  grid->addWidget(bar_, 8, 0, 1, 2);
  abort_ = new QPushButton(tr("Abort"), this);
  grid->addWidget(abort_, 9, 1, Qt::AlignRight);
  setLayout(grid);
  connect(abort_, &QPushButton::clicked, this, [this] {
    Busy busy(this);
    engine_.abort();
  });

  WinSlot slot;
  WindowPos(LayoutGet, kImportSlot, &slot);
  if (slot.W > 0 && slot.H > 0) setGeometryDu(QRect(slot.X, slot.Y, slot.W, slot.H));

  engine_.open();
  abort_->setFocus();
}

ImportIt::~ImportIt() { engine_.close(); }

QLineEdit* ImportIt::valueField(int i) const {
  QLineEdit* fields[] = {source_, target_, existing_, skipped_, converted_, newCount_};
  return i >= 0 && i < 6 ? fields[i] : nullptr;
}

QString ImportIt::statusText() const { return status_->text(); }
int ImportIt::progressValue() const { return bar_->value(); }
int ImportIt::progressMaximum() const { return bar_->maximum(); }

void ImportIt::onOpen() {
  if (!started_) {
    started_ = true;
    engine_.start();
  }
}

void ImportIt::onFirstFocus() { onOpen(); }

void ImportIt::onRefocus() {
  showCounters();
  update();
}

void ImportIt::onTimer() { engine_.tick(); }

void ImportIt::onCloseRequest(int number) {
  if (number == rt::ui::EvCloseDown) {
    if (!engine_.closeDown()) return;
    if (!isIconized()) {
      QRect du = geometryDu();
      WinSlot slot{slotValue(du.x()), slotValue(du.y()), slotValue(du.width()),
                   slotValue(du.height())};
      WindowPos(LayoutStore, kImportSlot, &slot);
    }
    leave();
    return;
  }
  engine_.closeRequest();
}

void ImportIt::onUserEvent(int number, int /*control*/) {
  if (number == EvDeferredAction) engine_.closeRequest();
  // EvBringToFront and every other number: no action.
}

void ImportIt::leave() {
  engine_.close();
  rt::ui::Window::closeWindow();
}

void ImportIt::postToWizard(int event) { rt::ui::postEvent(event, 0, std::string("ImportMeny")); }

void ImportIt::postToSelf(int event) { rt::ui::postTo(this, event); }

void ImportIt::setTimer(bool on) { rt::ui::Window::setTimer(on ? 1 : 0); }

void ImportIt::showStatus(const std::string& text) { status_->setText(rt::toQt(text)); }

void ImportIt::showProgress(double value, double total) {
  int32_t divisor = 1;
  int16_t range = 0;
  CalcMax(total, divisor, range);
  divisor_ = std::max<int32_t>(divisor, 1);
  bar_->setRange(0, range);
  bar_->setValue(static_cast<int>(std::min(value, total) / divisor_));
}

void ImportIt::showCounters() {
  source_->setText(rt::toQt(ProgressSource.clip()));
  target_->setText(rt::toQt(ProgressTarget.clip()));
  existing_->setText(QString::number(ProgressExisting));
  skipped_->setText(QString::number(ProgressSkipped));
  converted_->setText(QString::number(ProgressConverted));
  newCount_->setText(QString::number(ProgressNew));
  if (!storingShown_ && engine_.state() == StateStoring) {
    storingShown_ = true;
    sourcePrompt_->setText(rt::toQt(" Importing from: "));
    targetPrompt_->setText(rt::toQt(" Importing to: "));
    existing_->setEnabled(true);
    newCount_->setEnabled(true);
  }
}

void ImportIt::closeWindow() { rt::ui::Window::closeWindow(); }

}  // namespace vm::import

#include "vmfil32/store/barscale.h"
#include "vmfil32/store/repairbox.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace vm {

namespace {
constexpr int kTickMs = 10;  // each tick works to the job's own time budget
constexpr int kStatusWidth = 40;  // characters the status line is laid out for
}  // namespace

// The dialog: its status line, bar and Abort; a close by the window system
// or Escape is a press of Abort. A box without Abort asks for no close
// button (a window manager may show one all the same: its close does nothing).
struct RepairBox::Dialog : QDialog {
  explicit Dialog(RepairBox& box) : box_(box) {
    setObjectName(QStringLiteral("RepairBox"));
    auto* layout = new QVBoxLayout(this);
    status = new QLabel(this);
    status->setMinimumWidth(fontMetrics().averageCharWidth() * kStatusWidth);
    bar = new QProgressBar(this);
    bar->setRange(0, box_.busy_ ? 0 : 1);
    bar->setValue(0);
    bar->setTextVisible(false);
    layout->addWidget(status);
    layout->addWidget(bar);
    if (box_.abortable_)
      layout->addLayout(abortRow());
    else
      setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    timer.setInterval(kTickMs);
    connect(&timer, &QTimer::timeout, this, [this] { box_.job_->tick(); });
  }
  QHBoxLayout* abortRow() {
    abort = new QPushButton(QStringLiteral("Abort"), this);
    abort->setToolTip(QStringLiteral("End this session"));
    connect(abort, &QPushButton::clicked, this, [this] { box_.stop(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(abort);
    return buttons;
  }
  void reject() override { box_.stop(); }

  RepairBox& box_;
  QLabel* status = nullptr;
  QProgressBar* bar = nullptr;
  QPushButton* abort = nullptr;
  QTimer timer;
};

RepairBox::RepairBox(std::string caption, bool abortable)
    : caption_(std::move(caption)), abortable_(abortable) {}

RepairBox::~RepairBox() = default;

void RepairBox::run(BoxJob& job) {
  job_ = &job;
  ended_ = stopped_ = false;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    while (!ended_) job.tick();
    job_ = nullptr;
    return;
  }
  dialog_ = std::make_unique<Dialog>(*this);
  dialog_->setWindowTitle(rt::toQt(caption_));
  dialog_->status->setText(rt::toQt(status_));
  dialog_->setGeometry(rt::ui::dialogPlace(dialog_->sizeHint()));
  if (timer_) dialog_->timer.start();
  if (!ended_) {
    rt::ui::ModalScope modal;
    dialog_->exec();
  }
  dialog_.reset();
  job_ = nullptr;
}

void RepairBox::stop() {
  if (ended_ || !job_ || !abortable_) return;
  stopped_ = true;
  if (dialog_) dialog_->abort->setEnabled(false);
  job_->stop();
}

// A close request is a stop; the box has no other events of its own.
void RepairBox::postToSelf(int event) {
  if (event == rt::ui::EvCloseWindow || event == rt::ui::EvCloseDown) stop();
}

void RepairBox::runTimer(bool on) {
  timer_ = on;
  if (!dialog_) return;
  if (on)
    dialog_->timer.start();
  else
    dialog_->timer.stop();
}

void RepairBox::showStatus(const std::string& text) {
  status_ = text;
  if (dialog_) dialog_->status->setText(rt::toQt(text));
}

void RepairBox::showProgress(double value, double total) {
  busy_ = false;
  if (!dialog_) return;
  int32_t divisor = 1;
  int16_t range = 0;
  CalcMax(total, divisor, range);
  const double d = std::max<int32_t>(divisor, 1);
  dialog_->bar->setRange(0, std::max<int>(range, 1));
  dialog_->bar->setValue(static_cast<int>(std::clamp(value, 0.0, total) / d));
}

void RepairBox::showBusy() {
  busy_ = true;
  if (dialog_) dialog_->bar->setRange(0, 0);
}

void RepairBox::jobEnded() {
  ended_ = true;
  timer_ = false;
  if (!dialog_) return;
  dialog_->timer.stop();
  dialog_->done(QDialog::Accepted);
}

}  // namespace vm

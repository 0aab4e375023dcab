/*
 * Runs an address book export in small portions on a window's timer, so the window stays
 * responsive. Both the end of the run and Abort lead through closeWindow() to onClosing(), which
 * finishes the run and reports its result. gRunning holds the current window, so a new export can
 * end the one before it.
 */
#include "vmfil32/forms/copyaddress_window.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "vmfil32/store/tickbudget.h"

namespace vm {

using exporting::AddressBookResult;
using exporting::AddressBookRun;

namespace {
// A QPointer turns null by itself when the window is deleted.
QPointer<CopyAddressWindow> gRunning;
}  // namespace

CopyAddressWindow* runningCopyAddress() { return gRunning.data(); }

CopyAddressWindow::CopyAddressWindow(std::unique_ptr<AddressBookRun> run, CopyAddressEnded ended)
    : run_(std::move(run)), ended_(std::move(ended)) {
  setObjectName(QStringLiteral("P1$PROGRESSWINDOW"));
  setWindowTitle(QStringLiteral(" Copying .."));
  setHelpTopic("~Export_Address_Book");
  auto* layout = new QVBoxLayout(this);
  counter_ = new QLabel(rt::toQt(run_->progressText()));
  counter_->setObjectName(QStringLiteral("counter"));
  counter_->setAlignment(Qt::AlignCenter);
  // Room for twice the sample text, so the window keeps its width as the counter grows.
  counter_->setMinimumWidth(counter_->fontMetrics().horizontalAdvance(QStringLiteral("0000000 msg")) * 2);
  layout->addWidget(counter_);
  abort_ = new QPushButton(QStringLiteral("Abort"));
  abort_->setObjectName(QStringLiteral("abort"));
  layout->addWidget(abort_, 0, Qt::AlignHCenter);
  connect(abort_, &QPushButton::clicked, this, [this] {
    if (!closing()) closeWindow();
  });
  setTimer(1);
}

CopyAddressWindow::~CopyAddressWindow() = default;

QString CopyAddressWindow::counterText() const { return counter_->text(); }

void CopyAddressWindow::onTimer() {
  if (closing()) return;
  const TickBudget budget;
  bool more = true;
  // The step comes before the budget check, so each tick makes progress even if the budget is
  // tiny.
  do more = run_->step();
  while (more && !budget.spent());
  counter_->setText(rt::toQt(run_->progressText()));
  if (!more) closeWindow();
}

void CopyAddressWindow::onClosing() {
  // The timer stops first, so no tick can step a finished run.
  setTimer(0);
  if (gRunning == this) gRunning = nullptr;
  run_->finish();
  if (ended_) {
    CopyAddressEnded ended = std::move(ended_);
    ended(run_->result());
  }
}

AddressBookResult CopyAddress(int32_t format, const std::string& fileName, CopyAddressEnded ended) {
  // A run still going ends first, its file closed.
  if (gRunning && !gRunning->closing()) gRunning->closeWindow();
  auto run = std::make_unique<AddressBookRun>();
  if (!run->start(format, fileName)) return run->result();
  // Copied before the run moves into the window, which leaves this pointer empty.
  AddressBookResult started = run->result();
  rt::ui::startWindow(
      [&] {
        gRunning = new CopyAddressWindow(std::move(run), std::move(ended));
        return gRunning.data();
      },
      0);
  return started;
}

}  // namespace vm

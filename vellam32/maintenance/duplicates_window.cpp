/*
 * Puts a duplicate merging session on screen and passes calls both ways. The hooks of JobWindow
 * for opening, timer, closing and deferred work go straight to the session, and so do the Start
 * and Abort buttons. The session answers through the view methods, which set the texts, numbers,
 * bar and buttons. The window keeps no job state of its own beyond the scale of the progress bar.
 */
#include "vellam32/maintenance/duplicates_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/registry.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

constexpr uint8_t kPlaceSlot = 11;  // of the first window position table
// Largest maximum the bar is given; showProgress() scales bigger totals down to fit.
constexpr int64_t kBarRange = 32767;

// In the order of the values in showNumbers(), as one index selects prompt, field and tip.
const char* const kTips[4] = {"Number of persons before duplicate elimination",
                              "Number of persons without related messages", "Number of duplicate persons",
                              "Number of remaining persons"};

// Runs during static initialisation, so the window can be created by name without any explicit
// call.
const bool duplicatesRegistered =
    registerProgramWindow("Duplicates", [] { return new DuplicatesWindow; });

}  // namespace

// The session receives this window as its view while the widget pointers are still null, so view
// calls that touch them have to wait until the constructor body has run.
DuplicatesWindow::DuplicatesWindow() : JobWindow(Start::OnOpen), session_(*this) {
  (void)duplicatesRegistered;
  setObjectName("Duplicates");
  setRegistration(std::string(rt::ui::NotToolsGroup), "Duplicates");
  heading_ = new QLabel(this);
  QFont bold = heading_->font();
  bold.setBold(true);
  heading_->setFont(bold);
  auto* grid = new QGridLayout;
  for (int i = 0; i < 4; ++i) {
    prompts_[i] = new QLabel(this);
    numbers_[i] = new QLineEdit(this);
    numbers_[i]->setObjectName(QStringLiteral("number%1").arg(i + 1));
    numbers_[i]->setReadOnly(true);
    numbers_[i]->setAlignment(Qt::AlignRight);
    numbers_[i]->setToolTip(QString::fromLatin1(kTips[i]));
    vm::setReadOnlyLook(numbers_[i]);
    // Room for seven digits plus a margin of 12 pixels.
    numbers_[i]->setFixedWidth(numbers_[i]->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    grid->addWidget(prompts_[i], i, 0);
    grid->addWidget(numbers_[i], i, 1);
  }
  grid->setColumnStretch(2, 1);
  status_ = new QLineEdit(this);
  status_->setObjectName("status");
  status_->setReadOnly(true);
  vm::setReadOnlyLook(status_);
  bar_ = new QProgressBar(this);
  bar_->setTextVisible(false);
  bar_->setFixedHeight(bar_->fontMetrics().height() / 2 + 2);
  bar_->setRange(0, kBarRange);
  start_ = vm::jobButton(this, "start", "S&tart", "Start the duplicate elimination process");
  abort_ = vm::jobButton(this, "abort", "Abort", "End this session");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(start_);
  buttons->addWidget(abort_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  layout->addLayout(grid);
  layout->addWidget(status_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
  layout->addStretch();
  connect(start_, &QPushButton::clicked, this, [this] { session_.start(); });
  connect(abort_, &QPushButton::clicked, this, [this] { session_.abort(); });
}

QString DuplicatesWindow::statusText() const { return status_->text(); }
QString DuplicatesWindow::number(int i) const { return numbers_[i]->text(); }

void DuplicatesWindow::startJob() {
  if (!session_.open()) {
    // A session that does not open ends the window before any stored place is applied.
    closeWindow();
    return;
  }
  if (Mem.DoTask == TaskIdle) vm::restorePlace(*this, vm::PositionTable::First, kPlaceSlot);
}

void DuplicatesWindow::tickJob() { session_.timer(); }

// The number is ignored and nothing closes here: the session decides, and ends the window through
// closeNow().
void DuplicatesWindow::closeJob(int /*number*/) { session_.closeRequest(); }

void DuplicatesWindow::deferredJob() { session_.deferred(); }

void DuplicatesWindow::showTexts(const std::string& title, const vm::maintenance::DuplicateTexts& texts) {
  setWindowTitle(rt::toQt(title));
  setHelpTopic(texts.helpTopic);
  heading_->setText(QString::fromLatin1(texts.heading));
  for (int i = 0; i < 4; ++i) prompts_[i]->setText(QString::fromLatin1(texts.prompts[i]));
}

void DuplicatesWindow::showStatus(const std::string& text) { status_->setText(rt::toQt(text)); }

// Scales value and total by one divisor so that the maximum stays within kBarRange. A total of
// 100000 gives 100000 / 32767 + 1 = 4, hence a range of 0 to 25000, and a value of 50000 shows as
// 12500. Without the + 1 the divisor 3 would give 33333, which is too large.
void DuplicatesWindow::showProgress(double value, double total) {
  const auto all = static_cast<int64_t>(total);
  divisor_ = all > kBarRange ? all / kBarRange + 1 : 1;
  // At least 1, because Qt shows a bar with the range 0 to 0 as a busy indicator.
  bar_->setRange(0, static_cast<int>(std::max<int64_t>(1, all / divisor_)));
  const int v = static_cast<int>(static_cast<int64_t>(value) / divisor_);
  // Several steps of a large job can fall on the same scaled value, which needs no update; a value
  // past the maximum leaves the bar where it is.
  if (v != bar_->value() && v <= bar_->maximum()) bar_->setValue(v);
  // endProgress() hides the bar, so the next progress report has to bring it back.
  bar_->show();
}

void DuplicatesWindow::endProgress() { bar_->hide(); }

void DuplicatesWindow::showNumbers(const vm::maintenance::DuplicateNumbers& n) {
  const int64_t values[4] = {n.existing, n.removed, n.merged, n.remaining};
  for (int i = 0; i < 4; ++i) numbers_[i]->setText(QString::number(values[i]));
}

void DuplicatesWindow::showStart(bool shown) {
  start_->setVisible(shown);
  // Abort stays visible whatever the argument; only Start comes and goes.
  abort_->setVisible(true);
}

// Posted as an event to this window, so the action runs after the current call instead of inside
// it.
void DuplicatesWindow::postDeferred() { rt::ui::postEvent(EvDeferredAction, 0, windowId()); }

void DuplicatesWindow::storePlace() {
  if (!isIconized()) vm::storePlace(*this, vm::PositionTable::First, kPlaceSlot);
}

void DuplicatesWindow::closeNow() { closeWindow(); }

}  // namespace v32

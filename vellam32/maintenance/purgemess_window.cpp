/*
 * Ties the widgets to a PurgeSession in both directions. Button clicks, the opening, the timer and
 * the closing of the window are passed down to the session, while the session and its job call
 * back through the PurgeWindowHost methods to change texts, numbers, bar and buttons. The widgets
 * must exist before the session opens, since opening it already fills them and may start a
 * scheduled job at once. The window itself decides only its place, the weeks entry and when Start
 * can be pressed.
 */
#include "vellam32/maintenance/purgemess_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/registry.h"
#include "vellam32/frame/programwindows.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {

namespace {

constexpr uint8_t kPlaceSlot = 12;            // of the first window position table
const QRect kDefaultPlace(20, 20, 200, 120);  // dialog units, until a place is stored

// Set during static initialisation, which enters the window's factory under its name.
const bool purgeMessRegistered =
    registerProgramWindow("PurgeMess", [] { return new PurgeMessWindow; });

}  // namespace

PurgeMessWindow::PurgeMessWindow() : JobWindow(Start::OnOpen) {
  (void)purgeMessRegistered;
  setRegistration(std::string(rt::ui::NotToolsGroup), "PurgeMess");
  setHelpTopic("~Purging_Deleted_Messages");
  auto* layout = new QVBoxLayout(this);
  heading_ = new QLabel;
  QFont bold = heading_->font();
  bold.setBold(true);
  heading_->setFont(bold);
  layout->addWidget(heading_);
  auto* grid = new QGridLayout;
  grid->setColumnStretch(2, 1);
  for (int i = 0; i < 3; ++i) {
    prompts_[i] = new QLabel;
    numbers_[i] = new QLineEdit;
    numbers_[i]->setReadOnly(true);
    numbers_[i]->setAlignment(Qt::AlignRight);
    vm::setReadOnlyLook(numbers_[i]);
    // Room for eight digits in the field's own font plus 12 pixels; a longer number is still held
    // but not shown whole.
    const QFontMetrics metrics(numbers_[i]->font());
    numbers_[i]->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("00000000")) + 12);
    grid->addWidget(prompts_[i], i, 0);
    grid->addWidget(numbers_[i], i, 1);
  }
  layout->addLayout(grid);
  bar_ = new QProgressBar;
  bar_->setTextVisible(false);
  bar_->setMaximumHeight(bar_->fontMetrics().height() / 2 + 2);
  bar_->hide();
  layout->addWidget(bar_);
  auto* agedRow = new QHBoxLayout;
  aged_ = new QCheckBox(QStringLiteral("Purge threads older than .."));
  weeks_ = new QSpinBox;
  weeks_->setRange(0, 999);
  weeks_->setEnabled(false);
  vm::setReadOnlyLook(weeks_);
  weeksLabel_ = new QLabel(QStringLiteral("weeks"));
  agedRow->addWidget(aged_);
  agedRow->addWidget(weeks_);
  agedRow->addWidget(weeksLabel_);
  agedRow->addStretch();
  layout->addLayout(agedRow);
  status_ = new QLineEdit;
  status_->setReadOnly(true);
  vm::setReadOnlyLook(status_);
  layout->addWidget(status_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  start_ = new QPushButton(QStringLiteral("S&tart"));
  abort_ = new QPushButton(QStringLiteral("Abort"));
  abort_->setToolTip(QStringLiteral("End this session"));
  abort_->hide();
  buttons->addWidget(start_);
  buttons->addWidget(abort_);
  layout->addLayout(buttons);
  layout->addStretch(1);
  // The host base is private, so the conversion has to be made here, inside the class; make_unique
  // could not make it from *this.
  vm::maintenance::PurgeWindowHost& host = *this;
  session_ = std::make_unique<vm::maintenance::PurgeSession>(host);
  connect(start_, &QPushButton::clicked, this, [this] { pressStart(); });
  connect(abort_, &QPushButton::clicked, this, [this] { session_->abort(); });
  connect(aged_, &QCheckBox::toggled, this, [this](bool on) { agedToggled(on); });
}

PurgeMessWindow::~PurgeMessWindow() = default;

QString PurgeMessWindow::statusText() const { return status_->text(); }
QString PurgeMessWindow::numberText(int i) const { return numbers_[i]->text(); }
QString PurgeMessWindow::promptText(int i) const { return prompts_[i]->text(); }

// The session is opened first because scheduled() is only known afterwards. A scheduled run stays
// at the default place.
void PurgeMessWindow::startJob() {
  session_->open();
  setGeometryDu(kDefaultPlace);
  if (!session_->scheduled()) vm::restorePlace(*this, vm::PositionTable::First, kPlaceSlot);
  start_->setFocus();
}

// Until the job is started, a tick only asks whether the opening numbers have come; later ticks
// run the job.
void PurgeMessWindow::tickJob() { session_->tick(); }

// Harmless after the session has closed itself, as its close() returns at once the second time.
void PurgeMessWindow::closeJob(int /*number*/) { session_->close(); }

// A scheduled window's place is not stored, so it cannot replace the one the user chose.
void PurgeMessWindow::onClosing() {
  if (!session_->scheduled() && !isIconized())
    vm::storePlace(*this, vm::PositionTable::First, kPlaceSlot);
}

// Start is disabled before the call because the session may ask a question there. Only Cancelled
// (no job lock, or the question declined) enables it again.
void PurgeMessWindow::pressStart() {
  start_->setEnabled(false);
  const int weeks = aged_->isChecked() ? weeks_->value() : 0;
  if (session_->start(weeks) == vm::maintenance::PurgeSession::Started::Cancelled)
    start_->setEnabled(true);
}

// Ticking the box turns 0 into 999 weeks (6993 days), so a shorter age has to be entered
// deliberately; unticking returns to 0.
void PurgeMessWindow::agedToggled(bool on) {
  if (on && weeks_->value() == 0) weeks_->setValue(999);
  if (!on) weeks_->setValue(0);
  weeks_->setEnabled(on);
  if (on) {
    // A default palette sets no colours of its own, so the inherited ones return.
    weeks_->setPalette(QPalette());
    weeks_->setAutoFillBackground(false);
  } else {
    vm::setReadOnlyLook(weeks_);
  }
}

void PurgeMessWindow::showStatus(const std::string& text) { status_->setText(rt::toQt(text)); }

// A total of 0 becomes the range 0 to 1, as Qt shows a busy bar for 0 to 0. The value is capped
// because QProgressBar ignores one beyond its maximum: 5 of 3 shows as 3.
void PurgeMessWindow::showProgress(double value, double total) {
  const auto range = static_cast<int64_t>(total);
  bar_->setRange(0, static_cast<int>(std::clamp<int64_t>(range, 1, std::numeric_limits<int>::max())));
  bar_->setValue(static_cast<int>(std::min<int64_t>(static_cast<int64_t>(value), bar_->maximum())));
  bar_->show();
}

void PurgeMessWindow::endProgress() { bar_->hide(); }

void PurgeMessWindow::showNumbers(int64_t first, int64_t second, int64_t third) {
  const int64_t values[3] = {first, second, third};
  for (int i = 0; i < 3; ++i) numbers_[i]->setText(QString::number(values[i]));
}

// In a mail purge, roundMailTimes switches the button off at its end and deleteObsoletePersonMail
// switches it on again.
void PurgeMessWindow::enableAbort(bool on) { abort_->setEnabled(on); }

// Only sets a flag; the session finishes or closes in afterJob, once the job's own call has
// returned.
void PurgeMessWindow::jobEnded() { session_->jobEnded(); }

void PurgeMessWindow::showTexts(const Texts& t) {
  setWindowTitle(rt::toQt(t.title));
  heading_->setText(rt::toQt(t.heading));
  for (int i = 0; i < 3; ++i) {
    prompts_[i]->setText(rt::toQt(t.prompts[static_cast<size_t>(i)]));
    numbers_[i]->setToolTip(rt::toQt(t.tooltips[static_cast<size_t>(i)]));
  }
  start_->setToolTip(rt::toQt(t.startTip));
  for (QWidget* w : std::initializer_list<QWidget*>{aged_, weeks_, weeksLabel_})
    w->setVisible(t.agedOption);
}

void PurgeMessWindow::setTitle(const std::string& title) { setWindowTitle(rt::toQt(title)); }

void PurgeMessWindow::showRunning() {
  start_->hide();
  abort_->show();
  abort_->setEnabled(true);
  aged_->setEnabled(false);
}

// Used when the user declines to delete the database: Start stays visible beside Abort.
void PurgeMessWindow::focusAbort() {
  abort_->show();
  abort_->setFocus();
}

// The click handler is unchanged: with no job running, the session's abort() goes straight on to
// close().
void PurgeMessWindow::showFinished() {
  abort_->setText(QStringLiteral("&Close"));
  abort_->setEnabled(true);
  abort_->show();
  abort_->setFocus();
}

// The qualified name reaches the free function; unqualified, the method would call itself.
void PurgeMessWindow::postToFrame(int event) { rt::ui::postToFrame(event); }

void PurgeMessWindow::postToWindow(const std::string& name, int event) {
  rt::ui::postEvent(event, 0, name);
}

void PurgeMessWindow::leave() { Window::closeWindow(); }

}  // namespace v32

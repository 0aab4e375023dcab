/*
 * Builds the progress rows in a caller's grid and limits how often the bar is redrawn. A reported
 * value is stored first, then drawn at once or left to a single-shot timer that draws whatever
 * value is newest when it fires. Counter texts are copied from the progress globals only when
 * showCounters runs. PanelWindow passes its status and progress calls on to the panel, so
 * makePanel has to come before them.
 */
#include "vmfil32/import/progress_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "runtime/text/cp1252.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/barscale.h"
#include "vmfil32/store/field_look.h"

namespace vm::import {

namespace {

// The values index fields_, and Existing to New must stay in the order of the captions in the
// constructor, which pairs them by Existing + i.
enum Field { Source, Target, Existing, Skipped, Converted, New };

constexpr int kLineChars = 40;  // the source and target lines show this much at least

QLineEdit* counterField(QWidget* parent) {
  auto* f = new QLineEdit(parent);
  f->setReadOnly(true);
  f->setMaxLength(6);
  return f;
}

}  // namespace

// Takes nine grid rows from `row` on: two prompts, four counters, status, bar and button. The
// widgets are children of `parent`, which deletes them; the panel only keeps pointers.
ProgressPanel::ProgressPanel(QWidget* parent, QGridLayout* grid, int row, const char* fromPrompt,
                             const char* toPrompt) {
  sourcePrompt_ = new QLabel(rt::toQt(fromPrompt), parent);
  targetPrompt_ = new QLabel(rt::toQt(toPrompt), parent);
  for (int i = 0; i < 6; ++i) fields_[i] = counterField(parent);
  for (int i : {Source, Target}) {
    // Lifts the six-character limit set by counterField, which would cut the names short.
    fields_[i]->setMaxLength(32767);
    fields_[i]->setMinimumWidth(fields_[i]->fontMetrics().averageCharWidth() * kLineChars);
  }
  // These two stay greyed until showStoring enables them.
  fields_[Existing]->setEnabled(false);
  fields_[New]->setEnabled(false);
  grid->addWidget(sourcePrompt_, row, 0);
  grid->addWidget(fields_[Source], row, 1);
  grid->addWidget(targetPrompt_, row + 1, 0);
  grid->addWidget(fields_[Target], row + 1, 1);
  const char* names[] = {"Existing messages in database:", "Messages skipped:",
                         "Messages converted:", "New messages imported:"};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(rt::toQt(names[i]), parent), row + 2 + i, 0);
    grid->addWidget(fields_[Existing + i], row + 2 + i, 1);
  }
  for (QLineEdit* f : fields_) setReadOnlyLook(f);
  status_ = new QLabel(parent);
  grid->addWidget(status_, row + 6, 0, 1, 2);
  bar_ = new QProgressBar(parent);
  bar_->setRange(0, 32767);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  bar_->setFixedHeight(7);
  grid->addWidget(bar_, row + 7, 0, 1, 2);
  // As a child of the bar, the timer goes when the bar goes, so no late timeout reaches a deleted
  // bar.
  barTimer_ = new QTimer(bar_);
  barTimer_->setSingleShot(true);
  QObject::connect(barTimer_, &QTimer::timeout, bar_, [this] { showBar(); });
  abort_ = new QPushButton(QObject::tr("Abort"), parent);
  grid->addWidget(abort_, row + 8, 1, Qt::AlignRight);
}

void ProgressPanel::showStoring(const char* fromPrompt, const char* toPrompt) {
  sourcePrompt_->setText(rt::toQt(fromPrompt));
  targetPrompt_->setText(rt::toQt(toPrompt));
  fields_[Existing]->setEnabled(true);
  fields_[New]->setEnabled(true);
}

void ProgressPanel::showStatus(const std::string& text) { status_->setText(rt::toQt(text)); }

// With the last drawing 20 ms ago, a value in between starts the timer for the remaining 30 ms.
// Further calls in that time only replace the stored value, as the running timer is not restarted
// and so cannot be put off forever.
void ProgressPanel::showProgress(double value, double total) {
  barValue_ = value;
  barTotal_ = total;
  if (value <= 0 || value >= total || !barShown_.isValid() || barShown_.elapsed() >= kBarEveryMs)
    showBar();
  else if (!barTimer_->isActive())
    barTimer_->start(static_cast<int>(kBarEveryMs - barShown_.elapsed()));
}

// Stops a pending timer, since this drawing already shows the newest value, and restarts the clock
// that showProgress measures from.
void ProgressPanel::showBar() {
  barTimer_->stop();
  int32_t divisor = 1;
  int16_t range = 0;
  CalcMax(barTotal_, divisor, range);
  // Keeps the division below from dividing by zero. With a divisor of 10, a value of 500 sets the
  // bar to 50; a value above the total is held at the total.
  const double d = std::max<int32_t>(divisor, 1);
  bar_->setRange(0, range);
  bar_->setValue(static_cast<int>(std::min(barValue_, barTotal_) / d));
  barShown_.start();
}

void ProgressPanel::showCounters() {
  fields_[Source]->setText(rt::toQt(ProgressSource.clip()));
  fields_[Target]->setText(rt::toQt(ProgressTarget.clip()));
  fields_[Existing]->setText(QString::number(ProgressExisting));
  fields_[Skipped]->setText(QString::number(ProgressSkipped));
  fields_[Converted]->setText(QString::number(ProgressConverted));
  fields_[New]->setText(QString::number(ProgressNew));
}

QLineEdit* ProgressPanel::valueField(int i) const { return i >= 0 && i < 6 ? fields_[i] : nullptr; }
QString ProgressPanel::statusText() const { return status_->text(); }
int ProgressPanel::progressValue() const { return bar_->value(); }
int ProgressPanel::progressMaximum() const { return bar_->maximum(); }

PanelWindow::~PanelWindow() = default;

void PanelWindow::makePanel(QWidget* parent, QGridLayout* grid, int row, const char* fromPrompt,
                            const char* toPrompt, std::function<void()> abort) {
  panel_ = std::make_unique<ProgressPanel>(parent, grid, row, fromPrompt, toPrompt);
  // The Busy object lives until `abort` returns, so it covers the whole call.
  QObject::connect(panel_->abortButton(), &QPushButton::clicked, this, [this, abort = std::move(abort)] {
    Busy busy(this);
    abort();
  });
}

void PanelWindow::onRefocus() {
  showCounters();
  update();
}

void PanelWindow::showStatus(const std::string& text) { panel_->showStatus(text); }

void PanelWindow::showProgress(double value, double total) { panel_->showProgress(value, total); }

}  // namespace vm::import

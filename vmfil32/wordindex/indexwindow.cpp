/*
 * Runs one word indexing job in a window and shows how far it is. INDEXFILE1 fixes the limits and
 * starts the window, startJob opens the indexer, and timer ticks then move it on step by step. The
 * indexer reports back through the host methods, which only change widgets, and ends through
 * jobEnded, which hands the result to the caller's callback. The flag over_ separates a running
 * job from a finished one and changes what the button does.
 */
#include "vmfil32/wordindex/indexwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <optional>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/globals.h"

namespace vm::words {

namespace {

// While this holds a value it replaces the limits worked out from the speed as a whole, tick time
// included.
std::optional<IndexerLimits> gLimits;

}  // namespace

IndexerLimits limitsFor(int32_t speed) {
  if (gLimits) return *gLimits;
  IndexerLimits l;
  // Speeds outside 1 to 7 are clamped, so the tick stays between 15 ms and 45 ms.
  l.tickMilliseconds = 10 + 5 * std::clamp(speed, 1, 7);  // 30 ms at the default speed 4
  return l;
}

void setIndexerLimits(const IndexerLimits* limits) {
  if (limits)
    gLimits = *limits;
  else
    gLimits.reset();
}

// The indexer receives this window as its host before the labels and the bar exist, so it must
// report nothing until the constructor has ended.
IndexProgress::IndexProgress(uint8_t mode, int32_t speed, const IndexBook& book, uint8_t kind,
                             IndexDone done, IndexerLimits limits)
    : JobWindow(Start::OnOpen), indexer_(*this, mode, book, kind, limits), done_(std::move(done)) {
  (void)speed;
  setHelpTopic("~Professional_Word_Indexing");
  std::string title = Mem.DoTask != TaskIdle ? " Scheduled Word Indexing [" : " Word Indexing [";
  setWindowTitle(rt::toQt(title + Mem.Description.clip() + "]"));
  auto* grid = new QVBoxLayout;
  status_ = new QLabel(this);
  status_->setMinimumWidth(status_->fontMetrics().averageCharWidth() * 45);
  setReadOnlyLook(status_);
  grid->addWidget(status_);
  counters_ = new QWidget(this);
  auto* row = new QHBoxLayout(counters_);
  row->setContentsMargins(0, 0, 0, 0);
  count_ = new QLabel("0", counters_);
  total_ = new QLabel("0", counters_);
  row->addWidget(count_);
  row->addWidget(new QLabel(rt::toQt("Out of "), counters_));
  row->addWidget(total_);
  row->addStretch();
  grid->addWidget(counters_);
  cleanup_ = new QLabel(rt::toQt("Word delete cleanup process"), this);
  cleanup_->hide();
  grid->addWidget(cleanup_);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  grid->addWidget(bar_);
  break_ = new QPushButton(rt::toQt("Break"), this);
  grid->addWidget(break_, 0, Qt::AlignRight);
  setLayout(grid);
  connect(break_, &QPushButton::clicked, this, [this] {
    Busy busy(this);
    pressBreak();
  });
}

IndexProgress::~IndexProgress() = default;

QString IndexProgress::statusText() const { return status_->text(); }
int IndexProgress::progressValue() const { return bar_->value(); }
bool IndexProgress::countersShown() const { return !counters_->isHidden(); }
int IndexProgress::shownCount() const { return count_->text().toInt(); }
int IndexProgress::shownTotal() const { return total_->text().toInt(); }

void IndexProgress::startJob() {
  indexer_.open();
  // The opening may already have ended the run through jobEnded; the timer must then stay off, and
  // ticking_ stays false.
  if (over_) return;
  ticking_ = true;
  runTimer(true);
}

void IndexProgress::tickJob() {
  if (over_) return;
  indexer_.tick();
  // A Break refused while a flush ran is taken once that flush has ended.
  if (!over_ && indexer_.breakHeld()) indexer_.requestBreak();
}

void IndexProgress::closeJob(int /*number*/) { pressBreak(); }

// Serves both the button and close requests: during the run it asks the indexer to stop,
// afterwards it closes the window.
void IndexProgress::pressBreak() {
  if (over_) {
    closeWindow();
    return;
  }
  if (indexer_.requestBreak()) broken_ = true;
}

void IndexProgress::showStatus(const std::string& text) { status_->setText(rt::toQt(text)); }

void IndexProgress::showProgress(double value, double total) {
  const auto done = static_cast<int64_t>(value);
  const auto all = static_cast<int64_t>(total);
  // Whole percent, rounded down and capped: 30 of 120 gives 25, 150 of 120 gives 100. A total of
  // zero shows 0 and avoids the division.
  bar_->setValue(all > 0 ? static_cast<int>(std::min<int64_t>(done * 100 / all, 100)) : 0);
}

void IndexProgress::showCounters(int64_t count, int64_t total) {
  count_->setText(QString::number(count));
  total_->setText(QString::number(total));
  showProgress(static_cast<double>(count), static_cast<double>(total));
}

void IndexProgress::showCleanup(bool on) {
  counters_->setHidden(on);
  cleanup_->setVisible(on);
  bar_->setValue(0);
}

void IndexProgress::enableBreak(bool on) { break_->setEnabled(on); }

// Setting over_ first makes a repeated call return at once, so the callback runs at most once.
void IndexProgress::jobEnded() {
  if (over_) return;
  over_ = true;
  runTimer(false);
  // The callback is moved to a local, so the member no longer holds it while it runs.
  IndexDone done = std::move(done_);
  if (done) done(indexer_.result(), indexer_.book());
  // The window stays only for an unscheduled run that got past its opening and was not broken off.
  if (!ticking_ || broken_ || Mem.DoTask != TaskIdle) {
    closeWindow();
    return;
  }
  // The click handler needs no change, because pressBreak closes the window once over_ is set. The
  // button is enabled again in case the indexer had disabled it.
  break_->setText(rt::toQt("&Close"));
  break_->setEnabled(true);
  break_->setFocus();
}

}  // namespace vm::words

int INDEXFILE1(uint8_t mode, int32_t speed, const vm::words::IndexBook& book, uint32_t database,
               uint8_t kind, vm::words::IndexDone done) {
  (void)database;  // the run works on the active database's files
  vm::words::IndexerLimits limits = vm::words::limitsFor(speed);
  // The lambda copies book and done, so the window does not depend on the caller's objects still
  // existing when it is built.
  return rt::ui::startWindow(
      [=]() -> rt::ui::Window* { return new vm::words::IndexProgress(mode, speed, book, kind, done, limits); },
      0);
}

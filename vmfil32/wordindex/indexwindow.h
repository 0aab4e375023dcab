// The progress window of a word indexing run (INDEXFILE1): a thin widget
// over WordIndexer. It shows the status line, the count "Out of " the total
// and a bar in percent (or the caption of the word cleanup), and the Break
// button; its timer ticks are the indexer's steps. A run the user started
// that goes on to its end leaves the window on screen, "Indexing finished!"
// over the counters ("Indexing failed!" when a write, a key build or an open
// failed on its way), until the user closes it (Break becomes Close); a run
// ended by Break, declined or refused at its start or scheduled closes the
// window.
#pragma once

#include <functional>

#include "vmfil32/store/jobwindow.h"
#include "vmfil32/wordindex/indexer.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vm::words {

// Called when the run is over, with its result (1 done, 2 failed or
// declined) and the bookkeeping to store.
using IndexDone = std::function<void(uint8_t result, const IndexBook& book)>;

class IndexProgress : public JobWindow, private IndexerHost {
  Q_OBJECT
 public:
  IndexProgress(uint8_t mode, int32_t speed, const IndexBook& book, uint8_t kind, IndexDone done,
                IndexerLimits limits);
  ~IndexProgress() override;

  WordIndexer& indexer() { return indexer_; }
  QPushButton* breakButton() const { return break_; }
  QString statusText() const;
  int progressValue() const;
  bool countersShown() const;
  // The count and the total the window shows ("Out of").
  int shownCount() const;
  int shownTotal() const;

 private:
  // JobWindow: every close request is a press of Break.
  void startJob() override;
  void tickJob() override;
  void closeJob(int number) override;
  // IndexerHost
  void showStatus(const std::string& text) override;
  void showProgress(double value, double total) override;
  void showCounters(int64_t count, int64_t total) override;
  void showCleanup(bool on) override;
  void enableBreak(bool on) override;
  void jobEnded() override;
  void pressBreak();

  WordIndexer indexer_;
  IndexDone done_;
  QLabel* status_ = nullptr;
  QWidget* counters_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* total_ = nullptr;
  QLabel* cleanup_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* break_ = nullptr;
  bool over_ = false;
  bool ticking_ = false;  // the run went past its opening
  bool broken_ = false;   // ended by Break
};

// The limits of the runs started from now on (tests shrink them); the
// tick's time follows the speed setting unless a test sets it.
void setIndexerLimits(const IndexerLimits* limits);
IndexerLimits limitsFor(int32_t speed);

}  // namespace vm::words

// Starts an indexing run of the active database in its progress window:
// mode 0 partial, 1 full, 2 purge list only; speed 1 to 7 (Konfig item 28)
// sets the work of a tick. `done` gets the result and the bookkeeping when
// the run is over (the window may stay for the user to close); it is called
// at once, with 2, when the options cannot be read. Returns the window's
// number.
int INDEXFILE1(uint8_t mode, int32_t speed, const vm::words::IndexBook& book, uint32_t database,
                uint8_t kind, vm::words::IndexDone done);

// AutoIndex: the automatic indexing window, the one way into the word
// indexer. It checks how far the active database's word index is behind
// (LPIndexFixup), recommends a partial or a full run, runs the one the user
// chooses (or, in a scheduled run, the one needed, without asking), stores
// the database's bookkeeping when the run ends and closes after every run,
// once the run's progress window has closed (the user closes the report of
// a run that went on to its end).
#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>

#include "runtime/ui/window.h"
#include "vmfil32/store/catalogue_files.h"

class QLineEdit;
class QPushButton;

namespace rt {
class RecordCount;
}

namespace vm::words {

struct IndexBook;

class AutoIndex : public rt::ui::Window {
  Q_OBJECT
 public:
  AutoIndex();
  ~AutoIndex() override;

  void partial();
  void full();
  void recount();
  void cancel();

  QPushButton* partialButton() const { return partial_; }
  QPushButton* fullButton() const { return full_; }
  QString statusText() const;
  uint8_t state() const { return state_; }
  uint8_t result() const { return result_; }

 protected:
  void onOpen() override;
  void onTimer() override;
  void onCloseRequest(int number) override;

 private:
  bool readRecord(const char* notPossible);
  // The check of the index (LPIndexFixup) with the message texts counted on
  // a thread of their own when the file is large: the window waits for the
  // count across ticks, its buttons but Cancel disabled, and then checks
  // with the database's record as it was when the check began.
  void startFixup(uint8_t quick, uint8_t recount);
  void endFixup();
  void decided();
  void showState();
  void run(uint8_t mode);
  void indexed(uint8_t result, const IndexBook& book);
  void progressClosed();
  void raiseBusy();
  void leave();

  QLineEdit* status_ = nullptr;
  QPushButton* partial_ = nullptr;
  QPushButton* full_ = nullptr;
  QPushButton* recount_ = nullptr;
  QPushButton* cancel_ = nullptr;
  uint8_t state_ = 99;
  uint8_t mode_ = 0;
  uint8_t result_ = 2;
  int32_t elapsed_ = 0;
  bool elapsedSet_ = false;
  int phase_ = 0;  // scheduled: 1 run on the next tick, 2 running, 3 close on the next tick
  bool running_ = false;
  bool indexed_ = false;                   // the run has ended
  QPointer<rt::ui::Window> progress_;      // the run's progress window
  bool busyRaised_ = false;
  bool filesOpen_ = false;
  bool left_ = false;
  std::unique_ptr<rt::RecordCount> texts_;  // the count the check waits for
  ForumsRecord checked_{};                  // the record the check began with
  uint8_t quick_ = 1, recountFlag_ = 0;
  bool opening_ = false;                    // the check of the window's open
};

}  // namespace vm::words

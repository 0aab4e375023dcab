// The session of the Duplicates window around its job: the texts of the
// database's kind, Start and Abort (with the question before a stop that
// leaves counts to repair), the timer, the time taken, and in a scheduled
// run the report of the step, the restart for the next database of the
// same step and the hand-over of the next step to the frame. The busy
// counter of the task engine is raised while the session works and
// lowered once, only when the session raised it.
#pragma once

#include <cstdint>
#include <string>

#include "vellam32/maintenance/duplicatesjob.h"

namespace vm::maintenance {

// The texts of a database kind: help topic, heading and the four prompts.
struct DuplicateTexts {
  const char* helpTopic;
  const char* heading;
  const char* prompts[4];
};
const DuplicateTexts& duplicateTexts(uint8_t kind);

// What the session asks of its window.
class DuplicatesView : public DuplicatesHost {
 public:
  virtual void showTexts(const std::string& title, const DuplicateTexts& texts) = 0;
  virtual void showStart(bool shown) = 0;  // Start shown, else Abort
  virtual void postDeferred() = 0;         // EvDeferredAction to the window itself
  virtual void storePlace() = 0;
  virtual void closeNow() = 0;
};

class DuplicatesSession : public DuplicatesHost {
 public:
  explicit DuplicatesSession(DuplicatesView& view);
  ~DuplicatesSession() override;

  // Opens the files and shows the texts; a scheduled run begins at once.
  // False when the active database is of no known kind.
  bool open();
  void start();          // Start pressed
  void timer();          // a tick of the window's timer
  void abort();          // Abort pressed
  void closeRequest();   // the window is asked to close
  void deferred();       // EvDeferredAction: the end of the window

  const DuplicatesJob& job() const { return job_; }
  uint8_t nextStep() const { return next_; }
  int32_t seconds() const { return seconds_; }

  // DuplicatesHost: passed on to the view, and the end of the job.
  void showStatus(const std::string& text) override { view_.showStatus(text); }
  void postToSelf(int event) override { view_.postToSelf(event); }
  void runTimer(bool on) override { view_.runTimer(on); }
  void showProgress(double value, double total) override { view_.showProgress(value, total); }
  void endProgress() override { view_.endProgress(); }
  void showNumbers(const DuplicateNumbers& n) override { view_.showNumbers(n); }
  void jobEnded() override;

 private:
  bool scheduled() const;
  void begin();
  void showTexts();
  void raiseBusy();
  void finish();
  void stop();

  DuplicatesView& view_;
  DuplicatesJob job_;
  uint8_t next_ = 0;
  int32_t seconds_ = 0;
  bool busyRaised_ = false;
  bool ended_ = false;
};

}  // namespace vm::maintenance

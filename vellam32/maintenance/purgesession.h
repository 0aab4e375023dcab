// What the PurgeMess window does around its job, without a screen: the
// request it was started with, its texts for the job and the database's
// kind, the question before a database marked delete is removed whole, the
// stopwatch, the end of a job (the completion time, the recount events, the
// report of a scheduled step and the restart for the next database of the
// same run) and the close. A job the user started that runs to its end
// leaves the window on screen with its numbers and the time it took until
// the user closes it; a scheduled one goes on or closes at once. The busy
// counter of the task engine is raised when the window opens and lowered,
// once, when it closes. From its start to its close a job holds the
// database's job lock: a purge or count that another program runs over the
// database refuses it at its start.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/records/joblock.h"
#include "vellam32/maintenance/purgejob.h"

namespace vm::maintenance {

// The window's side: the job's host, its texts and its frame.
class PurgeWindowHost : public PurgeHost {
 public:
  struct Texts {
    std::string title, heading;
    std::array<std::string, 3> prompts, tooltips;
    std::string startTip;
    bool agedOption = false;  // "Purge threads older than .." shown
  };
  virtual void showTexts(const Texts& texts) = 0;
  virtual void setTitle(const std::string& title) = 0;
  // Start hidden and Abort shown from the start of the job on.
  virtual void showRunning() = 0;
  virtual void focusAbort() = 0;
  // The job has run to its end: Abort becomes the button that closes the
  // window, which stays until the user closes it.
  virtual void showFinished() = 0;
  // Events to the frame, and to the window registered under a name.
  virtual void postToFrame(int event) = 0;
  virtual void postToWindow(const std::string& name, int event) = 0;
  virtual void leave() = 0;
};

class PurgeSession {
 public:
  explicit PurgeSession(PurgeWindowHost& host);
  ~PurgeSession();

  // The window opened: the request, the files, the texts; a scheduled run
  // starts at once. The job's numbers show once they are counted: until
  // then the timer runs, and a start waits for them.
  void open();
  enum class Started { Running, Cancelled, DatabaseRemoved };
  // The user pressed Start; `weeks` > 0 with the aged-thread option.
  // Cancelled also when another purge or count of the database runs (after
  // its box): the window stays idle.
  Started start(int weeks);
  void tick();
  // Abort: the job stops (after the word-index steps of committed
  // deletions) and the window closes; after the end it only closes.
  void abort();
  // The job ended (from the job's host, inside its tick): the finish or
  // the close follow once the job's call has returned.
  void jobEnded();
  // CloseWindow or CloseDown: ends what runs and closes.
  void close();

  PurgeJob* job() const { return job_.get(); }
  int32_t request() const { return request_; }
  bool scheduled() const { return scheduled_; }
  uint8_t nextStep() const { return next_; }
  int32_t seconds() const { return seconds_; }
  bool closed() const { return closed_; }
  // The job ran to its end and the window shows what it did.
  bool finished() const { return finished_; }

 private:
  void prepare();
  bool numbersShown(bool waitForThem);
  bool takeLock();
  void scheduledStart();
  void afterJob();
  void finish();
  void showFinish();
  bool restart();
  uint8_t stepCode() const;
  uint8_t stopwatchSlot() const;

  PurgeWindowHost& host_;
  std::unique_ptr<PurgeJob> job_;
  rt::JobLock lock_;  // the database's, from the start of the job to the close
  int32_t request_ = 0;
  bool scheduled_ = false;
  bool busyRaised_ = false;
  bool started_ = false;
  bool closed_ = false;
  bool jobOver_ = false;
  bool finished_ = false;
  bool numbersPending_ = false;  // the job's numbers at opening are still being counted
  uint8_t next_ = 0;
  int32_t seconds_ = 0;
};

}  // namespace vm::maintenance

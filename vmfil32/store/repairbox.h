// The box in which the opening of a database finishes what a job that
// ended early (a crash) left half done: the word occurrences of purged
// messages, the counts of an interrupted import. The opening waits for it
// (the database is used only afterwards), so the box is modal: a status
// line, a bar and "Abort", over the window that opens the database. The
// job runs on the box's timer, one budget a tick, through the JobHost of
// every long job; Abort (or closing the box) stops it, and what it wrote
// stays. A job that cannot be stopped (the rebuild of keys a file cannot
// be used without) runs in a box without Abort. The header keeps Qt out of
// the jobs that use it.
#pragma once

#include <memory>
#include <string>

#include "vmfil32/store/jobhost.h"

namespace vm {

// What the box drives: a tick of the work, and a stop. Either ends the job
// through jobEnded() of its host, the box, when it is over.
class BoxJob {
 public:
  virtual ~BoxJob() = default;
  virtual void tick() = 0;
  virtual void stop() = 0;

 protected:
  BoxJob() = default;
  BoxJob(const BoxJob&) = default;
  BoxJob& operator=(const BoxJob&) = default;
};

class RepairBox : public JobHost {
 public:
  // `caption` is the box's title; a box that is not `abortable` has no
  // Abort, asks the window system for no close button, and Escape and a
  // close request do nothing.
  explicit RepairBox(std::string caption, bool abortable = true);
  ~RepairBox() override;
  RepairBox(const RepairBox&) = delete;
  RepairBox& operator=(const RepairBox&) = delete;

  // Shows the box and runs the job's ticks until it has ended; returns
  // then. Without a screen (no widget application) the ticks run one
  // after another.
  void run(BoxJob& job);
  // Whether the user stopped the job (Abort, or the box's close button).
  bool stopped() const { return stopped_; }

  // JobHost
  void postToSelf(int event) override;
  void runTimer(bool on) override;
  void showStatus(const std::string& text) override;
  void showProgress(double value, double total) override;
  void jobEnded() override;
  // The bar without a total, moving: for work that tells nothing of its progress.
  void showBusy();

  struct Dialog;

 private:
  void stop();

  std::string caption_;
  bool abortable_ = true;
  bool busy_ = false;
  std::unique_ptr<Dialog> dialog_;
  BoxJob* job_ = nullptr;
  bool timer_ = false, ended_ = false, stopped_ = false;
  std::string status_;
};

}  // namespace vm

// What a job that runs on its window's timer (an import, a merge, a word
// indexing run, a rebuild, a purge or another maintenance job) asks of
// that window: events to the window itself and its timer, the status line,
// the progress bar, and the end. Each job's host adds what only its window
// shows (counters, numbers, buttons) and where it reports its end.
#pragma once

#include <string>

namespace vm {

class JobHost {
 public:
  virtual ~JobHost() = default;
  // A numbered event to the job's own window: its close path runs through them.
  virtual void postToSelf(int event) = 0;
  // The window's timer: a tick every hundredth of a second (each does the
  // work its budget allows), or none.
  virtual void runTimer(bool on) = 0;
  // The status line; a window without one leaves the text out.
  virtual void showStatus(const std::string& text) { (void)text; }
  // The progress bar at `value` of `total` (bytes, records or steps); the
  // window scales both to its bar. A window without a bar leaves it out.
  virtual void showProgress(double value, double total) {
    (void)value;
    (void)total;
  }
  // The job is over (run to its end, failed or stopped): its window closes,
  // or stays to show what the job did.
  virtual void jobEnded() = 0;

 protected:
  JobHost() = default;
  JobHost(const JobHost&) = default;
  JobHost& operator=(const JobHost&) = default;
};

}  // namespace vm

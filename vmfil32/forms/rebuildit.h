// The rebuild worker RebuildIt: the library window that the rebuild window
// of the program starts (entry point 215) for one job, the rebuild of the
// database list (RequestRebuild) or the next-ID check (RequestNextId). Its
// timer runs one step of the work a tick (RebuildRun); when the work is
// done it tells its starter with CloseWindow, and when it ends early
// (Abort, a close request) with EvWorkerDone. RebuildWorker is the logic
// without a screen; the window (rebuildit_window.h) is its Host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vmfil32/store/jobhost.h"
#include "vmfil32/store/rebuild.h"

namespace vm {

class RebuildWorker {
 public:
  // What the worker asks of its window, besides what every job asks
  // (JobHost). jobEnded: the window ends, its registration goes and it
  // closes.
  class Host : public virtual JobHost {
   public:
    // A numbered event to the starter (RebuildMeny, by name).
    virtual void postToStarter(int event) = 0;
    // Status line 1-4 shows the text.
    virtual void status(int line, const std::string& text) = 0;
  };

  // Copies and clears GlobalRequest; opens the database list and the
  // control file.
  explicit RebuildWorker(Host& host);
  // The closing routine, when it has not run.
  ~RebuildWorker();
  RebuildWorker(const RebuildWorker&) = delete;
  RebuildWorker& operator=(const RebuildWorker&) = delete;

  int32_t request() const { return request_; }
  const char* title() const;
  const char* waitText() const;
  uint8_t step() const { return run_.step(); }

  // The window is open (the first open or focus): the timer starts.
  void opened();
  // A timer tick: the whole work of the current step; after the last one
  // the starter is told the work is done and the worker closes down.
  void tick();
  // Abort: the worker ends early, after the step that runs now.
  void abort();
  // CloseWindow, CloseDown and EvDeferredAction.
  void closeRequest(int number);
  // The closing routine: the test-open flag cleared, the log and the files
  // closed. Runs once.
  void close();

 private:
  Host& host_;
  int32_t request_;
  RebuildRun run_;
  bool started_ = false;
  bool finished_ = false;  // the starter was told the work is done
  bool closed_ = false;
};

}  // namespace vm

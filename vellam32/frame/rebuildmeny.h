// The rebuild window RebuildMeny behind "&Rebuild Utility": it explains the
// rebuild and starts the library's rebuild worker RebuildIt for one of two
// jobs, the check of the ID counter against the highest ID in use ("Next
// ID") or the rebuild of the database list from the database directories
// ("Rebuild"). While the worker runs the window hides; a worker that ran to
// its end sends CloseWindow and the window closes (the frame then opens the
// default database again), one that ended early sends EvWorkerDone and the
// window shows itself again, with only "Abort" in place of the start
// buttons. The window never waits for the worker: on closing it asks the
// worker's group to close and looks again until the worker is gone.
//
// RebuildMenu is the logic without a screen; RebuildMenyWindow
// (rebuildmeny_window.h) is its Host.
#pragma once

#include <cstdint>

namespace v32 {

class RebuildMenu {
 public:
  class Host {
   public:
    virtual ~Host() = default;
    // Whether the worker is registered now; bring it to the front.
    virtual bool workerRunning() = 0;
    virtual void bringWorkerToFront() = 0;
    // Starts the worker (its request in GlobalRequest); false when there is
    // none to start.
    virtual bool startWorker() = 0;
    virtual void postToSelf(int event) = 0;
    // The same after a short delay: the "look again" of the closing loop.
    virtual void postToSelfLater(int event) = 0;
    virtual void postToFrame(int event) = 0;
    // Whether windows of the worker's group are registered; when so, asks
    // them to close.
    virtual bool closeWorkerGroup() = 0;
    virtual void setShown(bool shown) = 0;
    // The logic changed what the window shows.
    virtual void refresh() = 0;
    // The window ends: position stored, registration removed, closed.
    virtual void leave() = 0;
  };

  // Clears GlobalRequest and GlobalResponse.
  explicit RebuildMenu(Host& host);
  // Lowers the task busy counter when the window raised it.
  ~RebuildMenu();
  RebuildMenu(const RebuildMenu&) = delete;
  RebuildMenu& operator=(const RebuildMenu&) = delete;

  bool startButtonsShown() const { return !started_; }
  bool abortShown() const { return started_; }
  bool controlsEnabled() const { return enabled_; }
  bool shown() const { return shown_; }

  // "Next ID" (RequestNextId) or "Rebuild" (RequestRebuild). A worker that
  // runs already is brought to the front instead. Starting one raises the
  // task busy counter, so that no scheduled task starts meanwhile.
  void start(int32_t request);
  // EvWorkerDone: the worker ended early.
  void workerDone();
  // "Abort".
  void abort();
  // CloseWindow (the worker's end, "Abort", the close box) and CloseDown.
  void closeRequest(int number);
  // EvDeferredAction: closes once no worker is left.
  void deferred();

 private:
  void busyDown();

  Host& host_;
  bool started_ = false;
  bool enabled_ = true;
  bool shown_ = true;
  bool busy_ = false;  // the task busy counter was raised
  bool left_ = false;
};

}  // namespace v32

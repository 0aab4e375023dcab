// The rebuild window RebuildMeny behind "&Rebuild Utility": it explains the
// rebuild and starts the library's rebuild worker RebuildIt for one of two
// jobs, the check of the ID counter against the highest ID in use ("Next
// ID") or the rebuild of the database list from the database directories
// ("Rebuild"). The window starts, hides and closes around its worker as
// every starter of a worker does (vm::import::WorkerStarter): a worker that
// ran to its end sends CloseWindow and the window closes (the frame then
// opens the default database again), one that ended early sends
// EvWorkerDone and the window shows itself again, with only "Abort" in
// place of the start buttons.
//
// RebuildMenu is the logic without a screen; RebuildMenyWindow
// (rebuildmeny_window.h) is its Host.
#pragma once

#include <cstdint>

#include "vmfil32/import/worker_starter.h"

namespace v32 {

class RebuildMenu {
 public:
  using Host = vm::import::WorkerStarter::Host;

  // Clears GlobalRequest and GlobalResponse.
  explicit RebuildMenu(Host& host);
  RebuildMenu(const RebuildMenu&) = delete;
  RebuildMenu& operator=(const RebuildMenu&) = delete;

  bool startButtonsShown() const { return !starter_.started(); }
  bool abortShown() const { return starter_.started(); }
  bool controlsEnabled() const { return starter_.controlsEnabled(); }
  bool shown() const { return starter_.shown(); }

  // "Next ID" (RequestNextId) or "Rebuild" (RequestRebuild), handed to the
  // worker in GlobalRequest.
  void start(int32_t request);
  void workerDone() { starter_.workerDone(); }
  void abort() { starter_.abort(); }
  void closeRequest(int number) { starter_.closeRequest(number); }
  void deferred() { starter_.deferred(); }

 private:
  vm::import::WorkerStarter starter_;
};

}  // namespace v32

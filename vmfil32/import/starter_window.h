// The window of a starter of a worker window (the merge dialog, the rebuild
// window): the WorkerStarter's host over the window registry. The worker is
// found by its registered name and closed with its group ImportGroup, the
// window posts to itself and to the frame, hides and shows as a whole, and
// keeps its place in a slot of the second window position table.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/ui/window.h"
#include "vmfil32/import/worker_starter.h"

namespace vm::import {

class StarterWindow : public rt::ui::Window, public virtual WorkerStarter::Host {
 public:
  StarterWindow(std::string worker, uint8_t placeSlot, QWidget* parent = nullptr);

 protected:
  // The place of the slot; called once the window is laid out.
  void restorePlace();

  bool workerRunning() override;
  void bringWorkerToFront() override;
  void postToSelf(int event) override;
  void postToSelfLater(int event) override;
  void postToFrame(int event) override;
  bool closeWorkerGroup() override;
  void setShown(bool shown) override;
  void leave() override;

 private:
  std::string worker_;
  uint8_t slot_;
};

}  // namespace vm::import

/*
 * Carries out a starter's requests through the window registry: the worker is addressed by its
 * registered name, while the window's own events go to its pointer or its window ID.
 */
#include "vmfil32/import/starter_window.h"

#include "runtime/ui/event.h"
#include "runtime/ui/registry.h"
#include "vmfil32/store/windowsettings.h"

namespace vm::import {

StarterWindow::StarterWindow(std::string worker, uint8_t placeSlot, QWidget* parent)
    : rt::ui::Window(parent), worker_(std::move(worker)), slot_(placeSlot) {}

void StarterWindow::restorePlace() { vm::restorePlace(*this, vm::PositionTable::Second, slot_); }

// An ID of 0 stands for no such window.
bool StarterWindow::workerRunning() { return rt::ui::TmGetId("", "", worker_) != 0; }

void StarterWindow::bringWorkerToFront() { rt::ui::postEvent(rt::ui::EvBringToFront, 0, worker_); }

void StarterWindow::postToSelf(int event) { rt::ui::postTo(this, event); }

void StarterWindow::postToSelfLater(int event) { rt::ui::repostLater(event, 0, windowId()); }

void StarterWindow::postToFrame(int event) { rt::ui::postToFrame(event); }

bool StarterWindow::closeWorkerGroup() { return rt::ui::closeGroup(rt::ui::ImportGroup); }

void StarterWindow::setShown(bool shown) { outerWidget()->setVisible(shown); }

// The place is stored first, while the window still has it; closing comes last.
void StarterWindow::leave() {
  vm::storePlace(*this, vm::PositionTable::Second, slot_);
  closeWindow();
}

}  // namespace vm::import

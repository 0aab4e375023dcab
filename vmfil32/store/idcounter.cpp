#include "vmfil32/store/idcounter.h"

#include <algorithm>
#include <limits>

#include "runtime/records/error.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/control_areas.h"

namespace {

uint32_t* gHeldCopy = nullptr;
int gLockWaitSeconds = 1;

}  // namespace

void vm::holdIdCounter(uint32_t* copy) { gHeldCopy = copy; }
void vm::setIdCounterWait(int seconds) { gLockWaitSeconds = seconds; }
uint32_t* vm::heldIdCounter() { return gHeldCopy; }

uint32_t NextNr() {
  uint32_t* held = gHeldCopy;
  uint32_t id = 0;
  // Without a hold of its own the process waits briefly for another
  // user's: a job that holds the counter keeps Control locked.
  int e = held ? rt::NoError : Control.lock(gLockWaitSeconds);
  if (e == rt::NoError) {
    e = vm::ctl::inWriteTransaction([&id, held]() -> int {
      int err = vm::ctl::read(CtlConfig1);
      if (err == rt::ErrRecordNotFound) {
        Control.clear();
        CTL.ID = CtlConfig1;
        CTL.NEXTNUMBER = vm::ctl::kFirstId;
        err = Control.add();
      }
      if (err) return err;
      uint32_t next = std::max({uint32_t{CTL.NEXTNUMBER}, vm::ctl::kFirstId, held ? *held : 0u});
      // The counter never wraps round to IDs that were given out before.
      if (next == std::numeric_limits<uint32_t>::max())
        return rt::fail(rt::ErrIo, "The ID counter has reached its highest value");
      CTL.NEXTNUMBER = next + 1;
      if ((err = Control.put())) return err;
      id = next;
      return 0;
    });
    if (!held) Control.unlock();
  }
  if (e == rt::NoError && id != 0) {
    if (held) *held = id + 1;
    return id;
  }
  rt::ui::message(rt::errorText() + "\r\n" + "Next ID cannot be generated!", "Control File Error",
                  rt::ui::Icon::Information);
  return 0;
}

#include "vmfil32/store/idcounter.h"

#include <limits>

#include "runtime/records/error.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/control_areas.h"

uint32_t NextNr() {
  uint32_t id = 0;
  int e = vm::ctl::inWriteTransaction([&id]() -> int {
    int err = vm::ctl::read(CtlConfig1);
    if (err == rt::ErrRecordNotFound) {
      Control.clear();
      CTL.ID = CtlConfig1;
      CTL.NEXTNUMBER = vm::ctl::kFirstId;
      err = Control.add();
    }
    if (err) return err;
    uint32_t next = CTL.NEXTNUMBER;
    if (next < vm::ctl::kFirstId) next = vm::ctl::kFirstId;
    // The counter never wraps round to IDs that were given out before.
    if (next == std::numeric_limits<uint32_t>::max())
      return rt::fail(rt::ErrIo, "The ID counter has reached its highest value");
    CTL.NEXTNUMBER = next + 1;
    if ((err = Control.put())) return err;
    id = next;
    return 0;
  });
  if (e == rt::NoError && id != 0) return id;
  rt::ui::message(rt::errorText() + "\r\n" + "Next ID cannot be generated!", "Control File Error",
                  rt::ui::Icon::Information);
  return 0;
}

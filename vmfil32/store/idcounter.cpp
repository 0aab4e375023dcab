#include "vmfil32/store/idcounter.h"

#include <algorithm>
#include <limits>

#include "runtime/records/error.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/control_areas.h"

namespace {

uint32_t* gHeldCopy = nullptr;
int gLockWaitSeconds = 1;

// The block of IDs this process reserved: [next, end).
int gBlockScopes = 0;
uint32_t gBlockNext = 0, gBlockEnd = 0;

// Reservations and give-backs run as a job of their own, so that they
// commit at once whatever transaction the caller has open.
rt::JobId blockJob() {
  static const rt::JobId job = rt::newJobId();
  return job;
}

// Takes `count` IDs (fewer at the counter's highest value) from record 1,
// never below `floor`: the first in `first`, one above the last in `end`.
// Inside a transaction of the current job the read and the write are part of it.
int takeIds(uint32_t count, uint32_t floor, uint32_t& first, uint32_t& end) {
  return vm::ctl::inWriteTransaction([&]() -> int {
    int err = vm::ctl::read(CtlConfig1);
    if (err == rt::ErrRecordNotFound) {
      Control.clear();
      CTL.ID = CtlConfig1;
      CTL.NEXTNUMBER = vm::ctl::kFirstId;
      err = Control.add();
    }
    if (err) return err;
    const uint32_t next = std::max({uint32_t{CTL.NEXTNUMBER}, vm::ctl::kFirstId, floor});
    // The counter never wraps round to IDs that were given out before.
    const uint32_t room = std::numeric_limits<uint32_t>::max() - next;
    if (room == 0) return rt::fail(rt::ErrIo, "The ID counter has reached its highest value");
    CTL.NEXTNUMBER = next + std::min(count, room);
    if ((err = Control.put())) return err;
    first = next;
    end = CTL.NEXTNUMBER;
    return 0;
  });
}

// Without a hold of its own the process waits briefly for another user's:
// a job that holds the counter keeps Control locked.
int takeIdsLocked(uint32_t count, uint32_t& first, uint32_t& end) {
  int e = Control.lock(gLockWaitSeconds);
  if (e != rt::NoError) return e;
  e = takeIds(count, 0, first, end);
  Control.unlock();
  return e;
}

// The next ID of the block, reserving a new block when it is used up.
int fromBlock(uint32_t& id) {
  if (gBlockNext >= gBlockEnd) {
    rt::JobScope scope(blockJob());
    uint32_t first = 0, end = 0;
    if (int e = takeIdsLocked(vm::kIdBlockSize, first, end)) return e;
    gBlockNext = first;
    gBlockEnd = end;
  }
  id = gBlockNext++;
  return 0;
}

// The unused rest of the block back to the counter, when the counter still
// stands at the block's end; otherwise the rest is skipped numbers.
void giveBackBlock() {
  const uint32_t next = gBlockNext, end = gBlockEnd;
  gBlockNext = gBlockEnd = 0;
  if (next >= end) return;
  rt::JobScope scope(blockJob());
  if (Control.lock(gLockWaitSeconds) != rt::NoError) return;
  vm::ctl::inWriteTransaction([next, end]() -> int {
    if (int err = vm::ctl::read(CtlConfig1)) return err;
    if (uint32_t{CTL.NEXTNUMBER} != end) return 0;
    CTL.NEXTNUMBER = next;
    return Control.put();
  });
  Control.unlock();
  rt::clearError();
}

}  // namespace

void vm::holdIdCounter(uint32_t* copy) { gHeldCopy = copy; }
void vm::setIdCounterWait(int seconds) { gLockWaitSeconds = seconds; }
uint32_t* vm::heldIdCounter() { return gHeldCopy; }

vm::IdBlockScope::IdBlockScope() { ++gBlockScopes; }
vm::IdBlockScope::~IdBlockScope() {
  if (--gBlockScopes == 0) giveBackBlock();
}
uint32_t vm::reservedIdsEnd() { return gBlockEnd; }

uint32_t NextNr() {
  uint32_t* held = gHeldCopy;
  uint32_t id = 0, end = 0;
  int e = rt::NoError;
  if (held) {
    e = takeIds(1, *held, id, end);
    if (e == rt::NoError) *held = id + 1;
  } else if (gBlockScopes > 0 && !rt::inTransactionOver(Control)) {
    e = fromBlock(id);
  } else {
    e = takeIdsLocked(1, id, end);
  }
  if (e == rt::NoError && id != 0) return id;
  rt::ui::message(rt::errorText() + "\r\n" + "Next ID cannot be generated!", "Control File Error",
                  rt::ui::Icon::Information);
  return 0;
}

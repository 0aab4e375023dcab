#include "vmfil32/tasks/nexttask.h"

namespace {

int32_t gBusy = 0;  // the task busy counter

}  // namespace

uint8_t NextTask(uint8_t op, int32_t /*length*/, void* /*buffer*/) {
  switch (op) {
    case TaskOpBusyUp:
      ++gBusy;
      return 0;
    case TaskOpIsBusy:
      return gBusy > 0 ? 1 : 0;
    case TaskOpBusyDown:
      if (gBusy > 0) --gBusy;
      return 0;
    default:
      return 0;
  }
}

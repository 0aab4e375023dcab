/*
 * Hands the chosen rebuild job to the worker through GlobalRequest, which the second callback sets
 * back to 0.
 */
#include "vellam32/frame/rebuildmeny.h"

#include "vmfil32/store/globals.h"

namespace v32 {

RebuildMenu::RebuildMenu(Host& host) : starter_(host) {
  GlobalRequest = 0;
  GlobalResponse = 0;
}

void RebuildMenu::start(int32_t request) {
  starter_.start(
      [request] {
        GlobalRequest = request;
        return true;
      },
      [] { GlobalRequest = 0; });
}

}  // namespace v32

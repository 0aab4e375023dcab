/*
 * Keeps one tick budget and one clock source for the process in two separate relaxed atomics: each
 * can be replaced while jobs run, but a change orders no other memory.
 */
#include "vmfil32/store/tickbudget.h"

#include <algorithm>
#include <atomic>

namespace vm {
namespace {
std::atomic<int> gBudgetMs{kDefaultTickBudgetMs};
std::atomic<TickClockSource> gClock{nullptr};
}  // namespace

int tickBudgetMilliseconds() { return gBudgetMs.load(std::memory_order_relaxed); }

void setTickBudgetMilliseconds(int milliseconds) {
  gBudgetMs.store(std::max(0, milliseconds), std::memory_order_relaxed);
}

void setTickClock(TickClockSource source) { gClock.store(source, std::memory_order_relaxed); }

TickClock::time_point tickClockNow() {
  // Loaded once, so the pointer tested is also the pointer called.
  const TickClockSource source = gClock.load(std::memory_order_relaxed);
  return source ? source() : TickClock::now();
}

}  // namespace vm

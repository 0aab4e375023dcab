// The time budget of one timer tick of a long job (import, storing, purge,
// count, duplicate merging, merge, message sets). A job does batch after
// batch within one tick while its budget lasts, so the window stays
// responsive and the job runs at the rate its code allows rather than at
// the rate of its timer. A job always does one batch a tick, so a budget
// of 0 gives one batch a tick. The budget and the clock it is measured on
// are one for the whole process; tests and benchmarks may change them.
#pragma once

#include <chrono>

namespace vm {

inline constexpr int kDefaultTickBudgetMs = 25;

// The budget of one tick in milliseconds.
int tickBudgetMilliseconds();
// Sets the budget (0 or more); tests use it to force short or long ticks.
void setTickBudgetMilliseconds(int milliseconds);

using TickClock = std::chrono::steady_clock;
// The clock budgets are measured on; tests give one they advance themselves
// (nullptr: the steady clock again).
using TickClockSource = TickClock::time_point (*)();
void setTickClock(TickClockSource source);
TickClock::time_point tickClockNow();

// Started at the top of a tick; spent() once the budget has run out.
class TickBudget {
 public:
  using Clock = TickClock;

  TickBudget() : TickBudget(tickBudgetMilliseconds()) {}
  explicit TickBudget(int milliseconds)
      : end_(tickClockNow() + std::chrono::milliseconds(milliseconds)) {}

  bool spent() const { return tickClockNow() >= end_; }

 private:
  Clock::time_point end_;
};

}  // namespace vm

// The time budget of one timer tick of a long job (import, storing, purge,
// count, duplicate merging, merge, message sets). A job does batch after
// batch within one tick while its budget lasts, so the window stays
// responsive and the job runs at the rate its code allows rather than at
// the rate of its timer. The budget is one value for the whole process;
// tests and benchmarks may change it.
#pragma once

#include <chrono>

namespace vm {

inline constexpr int kDefaultTickBudgetMs = 25;

// The budget of one tick in milliseconds.
int tickBudgetMilliseconds();
// Sets the budget (at least 1 ms); tests use it to force short or long ticks.
void setTickBudgetMilliseconds(int milliseconds);

// Started at the top of a tick; spent() once the budget has run out.
class TickBudget {
 public:
  using Clock = std::chrono::steady_clock;

  TickBudget() : TickBudget(tickBudgetMilliseconds()) {}
  explicit TickBudget(int milliseconds)
      : end_(Clock::now() + std::chrono::milliseconds(milliseconds)) {}

  bool spent() const { return Clock::now() >= end_; }

 private:
  Clock::time_point end_;
};

}  // namespace vm

// The clock of the task engine and the scheduler, and how the task files
// keep their times of day.
//
// Times of day in Tasks, TaskLog and TaskLogItems, in the quiet-period
// settings (CfgTaskBlockFrom, CfgTaskBlockTo) and in the postponement are
// stored one-based: the hundredths of a second after midnight plus 1. So 1
// is midnight, a task may run at 00:00, and 0 stays "no time" (no run-now
// request, no quiet period, nothing to show).
//
// Moments and durations are computed in 64 bits (day number times a day's
// hundredths plus the time), so no day arithmetic can overflow.
#pragma once

#include <cstdint>
#include <functional>

namespace vm::tasks {

// The date and the time of day now: a day number and hundredths after
// midnight (zero-based, as the runtime's clock gives them).
struct Now {
  int32_t date = 0;
  int32_t time = 0;
};

// The engine's clock; the runtime's local clock until another is set (the
// tests set a simulated one). An empty function sets the local clock again.
using ClockSource = std::function<Now()>;
void setClock(ClockSource clock);
Now now();

// A monotonic count of hundredths of a second, by which waits (the task
// processing window's countdown) are measured: never set back with the
// date and time. The steady clock until another is set (the tests set a
// simulated one); an empty function sets the steady clock again.
using ElapsedSource = std::function<int64_t()>;
void setElapsedClock(ElapsedSource clock);
int64_t elapsedNow();

// A stored (one-based) time of day from hundredths after midnight, and back;
// a stored 0 gives 0.
constexpr int32_t storedTime(int32_t hundredths) { return hundredths + 1; }
constexpr int32_t clockOfStored(int32_t stored) { return stored > 0 ? stored - 1 : 0; }

// The stored time of day now.
int32_t storedNow();

// A moment in hundredths since the day-number origin, from a date and a
// stored time (a stored 0 counts as midnight).
int64_t moment(int32_t date, int32_t stored);

}  // namespace vm::tasks

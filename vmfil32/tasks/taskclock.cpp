#include "vmfil32/tasks/taskclock.h"

#include <chrono>

#include "runtime/text/datetime.h"

namespace vm::tasks {
namespace {

Now localNow() {
  // Read the date on both sides of the time, so that midnight between the
  // two reads cannot pair today's time with yesterday's date.
  Now n;
  do {
    n.date = rt::today();
    n.time = rt::clockNow();
  } while (n.date != rt::today());
  return n;
}

ClockSource& clock() {
  static ClockSource c = localNow;
  return c;
}

int64_t steadyHundredths() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10;
}

ElapsedSource& elapsed() {
  static ElapsedSource c = steadyHundredths;
  return c;
}

}  // namespace

void setElapsedClock(ElapsedSource c) { elapsed() = c ? std::move(c) : ElapsedSource(steadyHundredths); }

int64_t elapsedNow() { return elapsed()(); }

void setClock(ClockSource c) { clock() = c ? std::move(c) : ClockSource(localNow); }

Now now() { return clock()(); }

int32_t storedNow() { return storedTime(now().time); }

int64_t moment(int32_t date, int32_t stored) {
  return int64_t{date} * rt::kHundredthsPerDay + clockOfStored(stored);
}

}  // namespace vm::tasks

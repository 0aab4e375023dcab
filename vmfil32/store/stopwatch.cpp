/*
 * Times jobs in numbered slots: StartStop stores the clock's date and time at a start and again at
 * a stop, and elapsedSeconds turns the two pairs into whole seconds.
 */
#include "vmfil32/store/stopwatch.h"

#include <limits>
#include <tuple>

#include "runtime/text/datetime.h"

namespace {

struct Stopwatch {
  int32_t startTime = 0, startDate = 0, stopTime = 0, stopDate = 0;
};

// One element more than kStopwatches, so slot numbers index it directly; element 0 stays unused.
Stopwatch gSlots[kStopwatches + 1];
vm::StopwatchClock gClock;

// Today and the time now, read so that both belong to the same day.
std::pair<int32_t, int32_t> localNow() {
  // Midnight between the two reads would pair the old date with a time near 0, so a changed date
  // repeats both.
  for (;;) {
    int32_t date = rt::today();
    int32_t time = rt::clockNow();
    if (rt::today() == date) return {date, time};
  }
}

std::pair<int32_t, int32_t> now() { return gClock ? gClock() : localNow(); }

}  // namespace

int32_t StartStop(uint8_t op, uint8_t slot) {
  if (slot < 1 || slot > kStopwatches) return 0;
  Stopwatch& s = gSlots[slot];
  if (op == StopwatchStart) {
    std::tie(s.startDate, s.startTime) = now();
    return 0;
  }
  if (op != StopwatchStop) return 0;
  std::tie(s.stopDate, s.stopTime) = now();
  // Start date 0 marks a slot never started.
  if (s.startDate == 0) return 0;
  int64_t seconds = vm::elapsedSeconds(s.startDate, s.startTime, s.stopDate, s.stopTime);
  if (seconds < 0) return 0;
  if (seconds > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(seconds);
}

namespace vm {

std::string completionText(int32_t seconds) {
  return "The time for completion was: " + std::to_string(seconds) + " seconds";
}

int64_t elapsedSeconds(int32_t startDate, int32_t startTime, int32_t stopDate, int32_t stopTime) {
  // From day 100, 8639900 to day 101, 100: 8640000 - 8639800 = 200 hundredths, 2 seconds.
  int64_t hundredths = (int64_t{stopDate} - startDate) * rt::kHundredthsPerDay +
                       (int64_t{stopTime} - startTime);
  return hundredths / 100;
}

void setStopwatchClock(StopwatchClock clock) { gClock = std::move(clock); }

}  // namespace vm

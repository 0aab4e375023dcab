// Twenty stopwatches, by which the job windows report how long a job took
// (completionText, in a box when CfgShowTime is set). Slot users: 1 automatic indexing, 2 import window, 4 standard
// text search, 5 mail text search, 6 and 9 duplicate merging, 7 and 8 purge
// and count.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

enum StopwatchOp : uint8_t {
  StopwatchStart = 1,  // the slot's start := now; result 0
  StopwatchStop = 2,   // the slot's stop := now; result the whole seconds in between
};

constexpr int kStopwatches = 20;

// Returns the op's result; 0 for another op, a slot outside 1-20 and a
// slot that was never started. A stop before its start (the clock was set
// back) gives 0; a span too long for the result gives its highest value.
int32_t StartStop(uint8_t op, uint8_t slot);

namespace vm {

// "The time for completion was: " + the seconds + " seconds".
std::string completionText(int32_t seconds);

// The whole seconds from one date and time to another (dates in days, times
// in hundredths of a second after midnight), in 64-bit arithmetic, so spans
// of any number of days come out right; negative when the stop is earlier.
int64_t elapsedSeconds(int32_t startDate, int32_t startTime, int32_t stopDate, int32_t stopTime);

// The clock the stopwatches read, as (date, time); the local clock unless
// set. Tests set their own; an empty function restores the local clock.
using StopwatchClock = std::function<std::pair<int32_t, int32_t>()>;
void setStopwatchClock(StopwatchClock clock);

}  // namespace vm

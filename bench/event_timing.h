// The event loop's longest stop, for the benchmarks that drive a real
// window and its timer: the time of the longest event delivered from the
// loop itself (not from inside another event's handling). A benchmark that
// names a job's state (stateOf) also gets the state at the start of that
// event, the longest event while the job was not idle, the seconds spent
// in events per state and the seconds from entering each state to leaving
// it.
#pragma once

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>

namespace bench {

// The length from which an event or a tick is told of: 100 ms, or the
// milliseconds in VM_BENCH_LONG_MS.
inline double longSeconds() {
  const char* ms = std::getenv("VM_BENCH_LONG_MS");
  return (ms ? std::atof(ms) : 100.0) / 1e3;
}

class TimingApp : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (depth_++ > 0) {
      const bool r = QApplication::notify(receiver, event);
      --depth_;
      return r;
    }
    const int state = stateOf ? stateOf() : kNoState;
    const auto t0 = std::chrono::steady_clock::now();
    if (state != lastState_) {
      if (lastState_ != kNoState) wallIn[lastState_] += std::chrono::duration<double>(t0 - since_).count();
      lastState_ = state;
      since_ = t0;
      ++entered[state];
    }
    const bool r = QApplication::notify(receiver, event);
    const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (d > longest) {
      longest = d;
      longestState = state;
    }
    if (state != kNoState && state != idleState) longestRunning = std::max(longestRunning, d);
    if (state != kNoState) secondsIn[state] += d;
    if (d > longSeconds() && longEvent) longEvent(receiver, event, state, d);
    --depth_;
    return r;
  }

  static constexpr int kNoState = -1;
  std::function<int()> stateOf;  // the job's state now, or kNoState without a job
  int idleState = 0;
  double longest = 0;
  int longestState = kNoState;  // the job's state at the start of that event
  double longestRunning = 0;    // the longest event while the job was not idle
  std::map<int, double> secondsIn;  // the seconds of events that began in each state
  std::map<int, double> wallIn;     // the seconds from entering each state to leaving it
  std::map<int, int> entered;       // how often each state was entered
  // Told of every event over longSeconds(): the receiver, the event, the state and the seconds.
  std::function<void(QObject*, QEvent*, int, double)> longEvent;

  // Ends the count of the state now: its seconds go to wallIn.
  void closeState() {
    const auto now = std::chrono::steady_clock::now();
    if (lastState_ != kNoState) wallIn[lastState_] += std::chrono::duration<double>(now - since_).count();
    lastState_ = kNoState;
  }

 private:
  int depth_ = 0;
  int lastState_ = kNoState;
  std::chrono::steady_clock::time_point since_;
};

}  // namespace bench

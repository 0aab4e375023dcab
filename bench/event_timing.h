// The event loop's longest stop, for the benchmarks that drive a real
// window and its timer: the time of the longest event delivered from the
// loop itself (not from inside another event's handling). A benchmark that
// names a job's state (stateOf) also gets the state at the start of that
// event, the longest event while the job was not idle, and the seconds
// spent in events per state.
#pragma once

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

namespace bench {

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
    const bool r = QApplication::notify(receiver, event);
    const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (d > longest) {
      longest = d;
      longestState = state;
    }
    if (state != kNoState && state != idleState) longestRunning = std::max(longestRunning, d);
    if (state != kNoState) secondsIn[state] += d;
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

 private:
  int depth_ = 0;
};

}  // namespace bench

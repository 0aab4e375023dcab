// Holds the record layer's work on threads of its own (the counts of
// rt::RecordCount, key builds, removals) at its start until the test lets
// it go, or for 10 s at most, with every count of a file sent to such a
// thread (rt::setCountInPlaceLimit(0)); all undone when the holder goes.
// One holder at a time: the hook is process-wide.
#pragma once

#include <atomic>
#include <chrono>
#include <climits>
#include <thread>

#include "runtime/records/keybuild.h"
#include "runtime/records/threadreads.h"

namespace heldwork {

class HeldWork {
 public:
  // Only the first `held` starts wait, the rest run at once; `then`, when
  // given, runs on the thread of each held start once it is let go.
  explicit HeldWork(int held = INT_MAX, void (*then)() = nullptr) {
    state().held = held;
    state().then = then;
    holdAgain();
    rt::setCountInPlaceLimit(0);
    rt::setStoreWorkStartHook([] {
      State& s = state();
      if (++s.started > s.held) return;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!s.letGo && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (s.then) s.then();
    });
  }
  ~HeldWork() {
    letGo();
    rt::setStoreWorkStartHook(nullptr);
    rt::setCountInPlaceLimit(20000);
  }
  HeldWork(const HeldWork&) = delete;
  HeldWork& operator=(const HeldWork&) = delete;

  // The held work, and every start after it, runs.
  void letGo() const { state().letGo = true; }
  // The next starts wait again, counted from none.
  void holdAgain() const {
    state().started = 0;
    state().letGo = false;
  }
  bool released() const { return state().letGo; }
  int started() const { return state().started; }

 private:
  struct State {
    std::atomic<int> started{0};
    std::atomic<bool> letGo{false};
    int held = INT_MAX;
    void (*then)() = nullptr;
  };
  static State& state() {
    static State s;
    return s;
  }
};

}  // namespace heldwork

// Work prepared on threads of their own ahead of one taking thread, which
// takes the results in order. The items 0 .. items-1 go round a ring of
// slots (item i in slot i % slots): each thread claims the next item while
// its slot is free (the item `slots` before it has been taken), prepares it
// into the slot and marks it prepared; the taking thread waits for the
// current item (not at all, up to a deadline, or until it is prepared),
// reads its slot, and steps on to the next item, which frees the slot for a
// thread that waits for room. A slow item so holds back at most `slots`
// items behind it, however many threads there are. What a slot holds and
// how an item is prepared belong to the user of the ring (the word
// indexer's text feed, the mailbox feed of the import); it keeps only the
// order, the waits and the threads' lives. stop() (and the destructor) ends
// the threads: one waiting for room at once, one preparing once its item is
// done (a long preparation asks stopping() now and then), and waits for them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace rt {

// How long the taking thread waits for the current item: `ms` 0 not at
// all, above 0 up to a deadline set when the wait is made (one deadline for
// every item a call steps over), below 0 until it is prepared.
struct RingWait {
  explicit RingWait(int waitMs = 0)
      : ms(waitMs), until(waitMs > 0 ? std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs)
                                     : std::chrono::steady_clock::time_point{}) {}
  int ms;
  std::chrono::steady_clock::time_point until;
};

template <class Slot>
class WorkRing {
 public:
  // Prepares item `index` into its slot, on thread number `thread` (from 0).
  using Prepare = std::function<void(std::size_t thread, int64_t index, Slot& slot)>;

  // The items and the slots (at least one) of the ring; no thread yet.
  WorkRing(int64_t items, std::size_t slots) : items_(items), slots_(slots), ready_(new std::atomic<bool>[slots]{}) {}
  ~WorkRing() { stop(); }
  WorkRing(const WorkRing&) = delete;
  WorkRing& operator=(const WorkRing&) = delete;

  // Starts up to `threads` threads that prepare the items, once: the number
  // that started (a thread the system refuses is left out; those that
  // started do the work). Without any, the taking thread prepares each
  // item itself (prepared()).
  int start(int threads, Prepare prepare) {
    prepare_ = std::move(prepare);
    for (int i = 0; i < threads; ++i) {
      try {
        threads_.emplace_back([this, i] { work(static_cast<std::size_t>(i)); });
      } catch (const std::system_error&) {
        break;
      }
    }
    return static_cast<int>(threads_.size());
  }
  // Stops the threads and waits for them.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    room_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }
  bool stopping() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
  }

  // The taking side.
  int64_t current() const { return current_; }
  bool allTaken() const { return current_ >= items_; }
  Slot& currentSlot() { return slot(current_); }
  const Slot& currentSlot() const { return slot(current_); }
  // Whether the current item is prepared, waiting for it as `wait` says.
  bool ready(const RingWait& wait = RingWait()) {
    std::atomic<bool>& done = readyAt(current_);
    if (done.load(std::memory_order_acquire)) return true;
    if (wait.ms == 0) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    const auto isDone = [&] { return done.load(std::memory_order_acquire); };
    if (wait.ms < 0) {
      prepared_.wait(lock, isDone);
      return true;
    }
    return prepared_.wait_until(lock, wait.until, isDone);
  }
  // Item `index` is in its slot (under the lock, so that a wait for it
  // cannot miss it).
  void prepared(int64_t index) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      readyAt(index).store(true, std::memory_order_release);
    }
    prepared_.notify_all();
  }
  // The current item is taken: its slot is free for the item `slots` after it.
  void advance() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      readyAt(current_).store(false, std::memory_order_relaxed);
      ++current_;
    }
    room_.notify_all();
  }

 private:
  Slot& slot(int64_t index) { return slots_[static_cast<std::size_t>(index) % slots_.size()]; }
  const Slot& slot(int64_t index) const { return slots_[static_cast<std::size_t>(index) % slots_.size()]; }
  std::atomic<bool>& readyAt(int64_t index) { return ready_[static_cast<std::size_t>(index) % slots_.size()]; }

  void work(std::size_t thread) {
    for (;;) {
      int64_t index = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [&] {
          return stop_ || claimed_ >= items_ || claimed_ < current_ + static_cast<int64_t>(slots_.size());
        });
        if (stop_ || claimed_ >= items_) return;
        index = claimed_++;
      }
      prepare_(thread, index, slot(index));
      prepared(index);
    }
  }

  const int64_t items_;
  std::vector<Slot> slots_;
  std::unique_ptr<std::atomic<bool>[]> ready_;  // by slot, under the lock when set
  Prepare prepare_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable room_;      // a slot came free, or the ring stops
  std::condition_variable prepared_;  // an item is ready
  int64_t claimed_ = 0;               // items handed to threads
  int64_t current_ = 0;               // the item being taken
  bool stop_ = false;
};

}  // namespace rt

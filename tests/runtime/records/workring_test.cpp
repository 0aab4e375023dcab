// The ring of work prepared ahead of a taking thread: the order of the
// results whatever the threads' speeds and the ring's size, no slot reused
// before its item is taken, the waits of the taking side, and a stop while
// threads wait for room.
#include "runtime/records/workring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Item {
  int64_t index = -1;
  int64_t value = 0;
};

TEST(WorkRing, TakesEveryItemOnceInOrderWithSlowItemsAndFewSlots) {
  struct Case {
    std::size_t slots;
    int threads;
    int64_t items;
  };
  for (const Case& k : {Case{1, 3, 20}, Case{2, 5, 40}, Case{3, 1, 12}, Case{8, 2, 30}}) {
    SCOPED_TRACE(testing::Message() << k.slots << " slots, " << k.threads << " threads");
    rt::WorkRing<Item> ring(k.items, k.slots);
    std::vector<std::atomic<int>> times(static_cast<std::size_t>(k.items));
    std::atomic<int64_t> taken{0};
    std::atomic<bool> ahead{false};
    ASSERT_EQ(ring.start(k.threads,
                         [&](std::size_t, int64_t index, Item& slot) {
                           // Its slot is free: the item `slots` before it was taken.
                           if (index >= taken.load() + static_cast<int64_t>(k.slots)) ahead = true;
                           if (index % 4 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(3));
                           slot.index = index;
                           slot.value = index * 7 + 1;
                           ++times[static_cast<std::size_t>(index)];
                         }),
              k.threads);
    for (int64_t i = 0; i < k.items; ++i) {
      ASSERT_FALSE(ring.allTaken());
      ASSERT_TRUE(ring.ready(rt::RingWait(-1)));
      ASSERT_EQ(ring.current(), i);
      EXPECT_EQ(ring.currentSlot().index, i);
      EXPECT_EQ(ring.currentSlot().value, i * 7 + 1);
      taken = i + 1;
      ring.advance();
    }
    EXPECT_TRUE(ring.allTaken());
    ring.stop();
    EXPECT_FALSE(ahead.load());
    for (const auto& t : times) EXPECT_EQ(t.load(), 1);
  }
}

TEST(WorkRing, WaitsAsToldAndStopsThreadsThatWaitForRoom) {
  rt::WorkRing<Item> ring(100, 1);
  std::mutex gate;
  std::unique_lock<std::mutex> held(gate);
  std::atomic<int> prepared{0};
  ASSERT_EQ(ring.start(3,
                       [&](std::size_t, int64_t index, Item& slot) {
                         std::lock_guard<std::mutex> pass(gate);
                         slot.index = index;
                         ++prepared;
                       }),
            3);
  EXPECT_FALSE(ring.ready());                  // no wait
  EXPECT_FALSE(ring.ready(rt::RingWait(20)));  // up to a deadline
  held.unlock();
  ASSERT_TRUE(ring.ready(rt::RingWait(-1)));  // until it is
  EXPECT_EQ(ring.currentSlot().index, 0);
  // The one slot is full: the other threads wait for room until the stop.
  ring.stop();
  EXPECT_EQ(prepared.load(), 1);
  EXPECT_EQ(ring.current(), 0);
}

}  // namespace

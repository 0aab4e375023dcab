#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "runtime/records/keybuild.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/store.h"
#include "runtime/records/threadreads.h"
#include "tests/runtime/records/sample_file.h"

namespace {

using sample::Record;

class RecordCountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = sample::freshDir("count");
    file.setName(dir + "/IDX077.TPS");
    ASSERT_EQ(file.create(), 0) << rt::errorText();
    ASSERT_EQ(file.open(), 0) << rt::errorText();
    // Ten records, the second and the seventh erased: positions 1-10, eight records.
    for (uint32_t id = 1; id <= 10; ++id) {
      file.clear();
      rec.ID = id;
      ASSERT_EQ(file.add(), 0) << rt::errorText();
      if (id == 2 || id == 7) {
        ASSERT_EQ(file.erase(), 0);
      }
    }
  }
  void TearDown() override {
    rt::setCountInPlaceLimit(20000);
    rt::setStoreWorkStartHook(nullptr);
    rt::setWriteWait(5000);
  }

  Record rec;
  rt::RecordFile file{sample::decl(), &rec};
  std::string dir;
};

// What a count gives, at once on a file of few positions and on a thread
// beyond the limit: the records at every position, or above one, as
// records() and recordsAfter() count them, and their error when another
// user's write holds the store past the wait for it.
TEST_F(RecordCountTest, CountsAtOnceOrOnAThreadAsTheFileCountsItself) {
  struct Case {
    int64_t limit;  // positions counted at once
    int64_t after;
    bool busy;
    bool thread;  // counted on a thread (also when the last position cannot be read)
  } cases[] = {
      {20000, 0, false, false}, {20000, 5, false, false}, {0, 0, false, true}, {0, 5, false, true},
      {8, 0, false, true},      {5, 5, false, false},     {20000, 0, true, true}, {0, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", after " << c.after << (c.busy ? ", busy" : ""));
    rt::setCountInPlaceLimit(c.limit);
    sqlite3* other = nullptr;
    if (c.busy) {
      rt::setWriteWait(100);
      ASSERT_EQ(sqlite3_open((dir + "/vellamor.db").c_str(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    const int64_t expected = c.after ? file.recordsAfter(c.after) : file.records();
    const int expectedError = rt::errorCode();
    const std::string expectedText = rt::errorText();
    EXPECT_EQ(expected, c.busy ? -1 : c.after ? 4 : 8);
    rt::clearError();
    // A count on a thread waits at its start until it has been seen running.
    static std::atomic<bool> release{false};
    release = false;
    rt::setStoreWorkStartHook([] {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    rt::RecordCount count(file, c.after);
    EXPECT_EQ(count.done(), !c.thread);
    release = true;
    EXPECT_EQ(count.finish(), expected);
    EXPECT_EQ(rt::errorCode(), expectedError);
    EXPECT_EQ(rt::errorText(), expectedText);
    if (other) {
      sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(other);
      rt::setWriteWait(5000);
    }
  }
}

// A count on its thread held at its start: the calling thread goes on and
// writes meanwhile; the count then gives what was committed when it began.
TEST_F(RecordCountTest, AHeldCountLetsTheCallerGoOnAndCountsWhatIsCommittedWhenItBegins) {
  rt::setCountInPlaceLimit(0);
  static std::atomic<bool> held{false}, release{false};
  held = false;
  release = false;
  rt::setStoreWorkStartHook([] {
    held = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  rt::RecordCount count(file);
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(count.done());
  EXPECT_FALSE(count.await([] { return false; }));
  file.clear();
  rec.ID = 11;
  ASSERT_EQ(file.add(), 0) << rt::errorText();
  EXPECT_FALSE(count.done());
  release = true;
  EXPECT_TRUE(count.await([] { return true; }));
  EXPECT_EQ(count.finish(), 9);
  EXPECT_EQ(rt::errorCode(), 0);
}

}  // namespace

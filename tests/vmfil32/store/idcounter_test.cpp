#include "vmfil32/store/idcounter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/records/transaction.h"
#include "tests/vmfil32/store/control_fixture.h"
#include "vmfil32/store/control_areas.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/settings.h"

namespace {

using storetest::Box;

class IdCounter : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    OP_CLOSE(OpOpenShared, FnControl);
  }
  void loadSettings() {
    int32_t v = 0;
    std::string t;
    ASSERT_EQ(Konfig(KonfigLoad1, 0, v, t), 1);
  }
};

TEST_F(IdCounter, GivesConsecutiveIdsFromTheFirstIdOn) {
  loadSettings();
  storetest::StoredControl control(root);
  EXPECT_EQ(NextNr(), 250000u);
  EXPECT_EQ(control.counter(), 250001u);
  EXPECT_EQ(NextNr(), 250001u);
  EXPECT_EQ(NextNr(), 250002u);
  EXPECT_EQ(control.counter(), 250003u);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(IdCounter, NeverGivesAnIdBelowTheFirst) {
  storetest::StoredControl control(root);
  uint8_t zeros[200] = {};
  struct Case {
    bool stored;
    uint32_t counter, given;
  } cases[] = {{true, 1000, 250000}, {true, 0, 250000}, {true, 250000, 250000},
               {true, 4000000000u, 4000000000u}, {false, 0, 250000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    control.erase(CtlConfig1);
    if (c.stored) control.write(CtlConfig1, zeros, c.counter);
    std::memset(CTL.CTLFIELD, 0x77, sizeof CTL.CTLFIELD);  // left in the buffer by another store
    EXPECT_EQ(NextNr(), c.given);
    EXPECT_EQ(control.counter(), c.given + 1);
  }
  // A record the counter added has a clear settings area.
  EXPECT_EQ(control.area(CtlConfig1), std::string(200, '\0'));
}

TEST_F(IdCounter, ACounterAtItsHighestValueGivesNoMore) {
  storetest::StoredControl control(root);
  uint8_t zeros[200] = {};
  control.write(CtlConfig1, zeros, std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(NextNr(), 0u);
  EXPECT_EQ(lastBox().first, "Control File Error");
  EXPECT_EQ(control.counter(), std::numeric_limits<uint32_t>::max());
}

TEST_F(IdCounter, WithoutTheControlFileOpenNoIdIsGiven) {
  OP_CLOSE(OpCloseForced, FnControl);
  EXPECT_EQ(NextNr(), 0u);
  EXPECT_EQ(lastBox(),
            Box("Control File Error", rt::standardErrorText(rt::ErrFileNotOpen) +
                                          "\r\nNext ID cannot be generated!"));
  boxes.shown.clear();
  for (uint8_t mode : {TaskRunning, TaskEnding}) {
    Mem.DoTask = mode;
    EXPECT_EQ(NextNr(), 0u);
  }
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(IdCounter, InsideAJobsTransactionTheCounterGoesWithIt) {
  loadSettings();
  storetest::StoredControl control(root);
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit);
    ASSERT_EQ(rt::beginTransaction({&Control}, 5), 0);
    EXPECT_EQ(NextNr(), 250000u);
    EXPECT_EQ(NextNr(), 250001u);
    EXPECT_TRUE(rt::inTransaction());
    ASSERT_EQ(commit ? rt::commitTransaction() : rt::rollbackTransaction(), 0);
  }
  EXPECT_EQ(control.counter(), 250002u);
  EXPECT_EQ(NextNr(), 250002u);
}

// While a job reserves blocks, its IDs come from a block reserved in a
// commit of its own: a rolled-back transaction of the job takes nothing
// back and no ID is given twice; a transaction over Control takes its IDs
// inside it, above the block; the unused rest of a block goes back only
// when nobody took an ID after it.
TEST_F(IdCounter, WithinABlockScopeIdsComeFromABlockReservedOutsideTheJobsTransaction) {
  loadSettings();
  OP_CLOSE(OpOpenShared, FnPerson);
  storetest::StoredControl control(root);
  const uint32_t end = 250000 + vm::kIdBlockSize;
  {
    vm::IdBlockScope ids;
    ASSERT_EQ(rt::beginTransaction({&Person}, 5), 0);
    EXPECT_EQ(NextNr(), 250000u);
    EXPECT_EQ(NextNr(), 250001u);
    EXPECT_EQ(vm::reservedIdsEnd(), end);
    ASSERT_EQ(rt::rollbackTransaction(), 0);
    EXPECT_EQ(control.counter(), end);
    EXPECT_EQ(NextNr(), 250002u);
    ASSERT_EQ(rt::beginTransaction({&Person, &Control}, 5), 0);
    EXPECT_EQ(NextNr(), end);
    ASSERT_EQ(rt::commitTransaction(), 0);
    EXPECT_EQ(NextNr(), 250003u);
  }
  EXPECT_EQ(control.counter(), end + 1);
  EXPECT_EQ(vm::reservedIdsEnd(), 0u);
  {
    vm::IdBlockScope ids;
    vm::IdBlockScope nested;
    EXPECT_EQ(NextNr(), end + 1);
    EXPECT_EQ(control.counter(), end + 1 + vm::kIdBlockSize);
  }
  EXPECT_EQ(control.counter(), end + 2);
  EXPECT_EQ(NextNr(), end + 2);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(IdCounter, TwoUsersTakingIdsAtOnceNeverReceiveTheSameId) {
  loadSettings();
  constexpr int kEach = 150;
  // The three users wait long for each other's holds: on a loaded machine a
  // commit can take longer than the one second a user normally waits.
  vm::setIdCounterWait(60);
  struct Restore {
    ~Restore() { vm::setIdCounterWait(1); }
  } restore;
  std::vector<std::unique_ptr<storetest::Peer>> peers;
  for (int i = 0; i < 2; ++i)
    peers.push_back(std::make_unique<storetest::Peer>(
        std::vector<std::string>{"ids", root, std::to_string(kEach), "60"}));
  std::vector<uint32_t> ids;
  for (int i = 0; i < kEach; ++i) ids.push_back(NextNr());
  for (auto& p : peers)
    for (std::string line = p->line(); line != "done" && !line.empty(); line = p->line()) {
      ASSERT_EQ(line.rfind("box", 0), std::string::npos) << line;
      ids.push_back(static_cast<uint32_t>(std::stoul(line)));
    }
  ASSERT_EQ(ids.size(), 3u * kEach);
  std::set<uint32_t> unique(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), ids.size());
  EXPECT_EQ(*unique.begin(), 250000u);
  EXPECT_EQ(*unique.rbegin(), 250000u + 3 * kEach - 1);
  EXPECT_EQ(storetest::StoredControl(root).counter(), 250000u + 3 * kEach);
}

TEST_F(IdCounter, SettingsSavedWhileAnotherUserTakesIdsKeepTheCounter) {
  loadSettings();
  constexpr int kIds = 150;
  storetest::Peer other({"ids", root, std::to_string(kIds), "60"});
  int32_t v = 0;
  std::string t;
  std::set<uint32_t> ids;
  // A save after each ID the other user reports, while it goes on taking more.
  for (std::string line = other.line(); line != "done" && !line.empty(); line = other.line()) {
    ids.insert(static_cast<uint32_t>(std::stoul(line)));
    ASSERT_EQ(Konfig(KonfigSave1, 0, v, t), 1);
  }
  EXPECT_EQ(ids.size(), size_t{kIds});
  EXPECT_EQ(storetest::StoredControl(root).counter(), 250000u + kIds);
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace

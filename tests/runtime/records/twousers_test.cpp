// Two processes on the same record files: holds, exclusive opens and
// transactions that die before or during their commit.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "tests/peer/peer_process.h"
#include "tests/runtime/records/sample_file.h"

namespace {

class Peer : public testpeer::PeerProcess {
 public:
  explicit Peer(std::vector<std::string> args) : PeerProcess(VM_RECORDS_PEER, std::move(args)) {}
};

struct Files {
  sample::Record rec1, rec2;
  rt::RecordFile f1{sample::decl(), &rec1}, f2{sample::decl(), &rec2};
  std::string dir1 = sample::freshDir("two"), dir2 = sample::freshDir("two");
  Files() {
    f1.setName(dir1 + "/IDX077.TPS");
    f2.setName(dir2 + "/IDX077.TPS");
    EXPECT_EQ(f1.create(), 0);
    EXPECT_EQ(f2.create(), 0);
  }
  std::set<uint32_t> ids(rt::RecordFile& f, sample::Record& r) {
    std::set<uint32_t> s;
    EXPECT_EQ(f.open(), 0) << rt::errorText();
    f.set(nullptr);
    while (f.next() == 0) s.insert(uint32_t{r.ID});  // a packed field binds no reference
    f.close();
    return s;
  }
};

TEST(TwoUsers, AHeldRecordIsRefusedUntilItsHolderIsGone) {
  Files fs;
  ASSERT_EQ(fs.f1.open(), 0);
  fs.f1.clear();
  fs.rec1.ID = 7;
  ASSERT_EQ(fs.f1.add(), 0);
  Peer peer({"hold", fs.dir1, "7"});
  ASSERT_EQ(peer.line(), "0");
  fs.f1.holdNext(1);
  EXPECT_EQ(fs.f1.get(fs.f1.key(0)), rt::ErrRecordHeld);
  // A record the peer does not hold can be held.
  fs.f1.clear();
  fs.rec1.ID = 8;
  ASSERT_EQ(fs.f1.add(), 0);
  fs.f1.holdNext(1);
  EXPECT_EQ(fs.f1.get(fs.f1.key(0)), 0);
  // The peer dies: its hold goes with it.
  peer.kill();
  fs.f1.clear();
  fs.rec1.ID = 7;
  fs.f1.holdNext(1);
  EXPECT_EQ(fs.f1.get(fs.f1.key(0)), 0);
}

TEST(TwoUsers, ExclusiveOpensDenyOtherUsers) {
  Files fs;
  {
    Peer peer({"exclusive", fs.dir1});
    ASSERT_EQ(peer.line(), "0");
    EXPECT_EQ(fs.f1.open(), rt::ErrAccessDenied);
    EXPECT_EQ(fs.f1.open(rt::OpenMode::ReadOnly), rt::ErrAccessDenied);
  }
  ASSERT_EQ(fs.f1.open(rt::OpenMode::DenyWrite), 0);
  Peer writer({"shared", fs.dir1});
  EXPECT_EQ(writer.line(), std::to_string(rt::ErrAccessDenied));
  fs.f1.close();
  ASSERT_EQ(fs.f1.open(), 0);
  Peer second({"shared", fs.dir1});
  EXPECT_EQ(second.line(), "0");
  EXPECT_EQ(rt::removeTable(fs.f1.name()), rt::ErrFileAlreadyOpen);
  fs.f1.close();
  EXPECT_FALSE(rt::removeWholeStore({fs.f1.name()})) << "another process has the store open";
  EXPECT_TRUE(rt::tableExists(fs.f1.name()));
}

TEST(TwoUsers, ATransactionKilledBeforeCommitLeavesEveryFileAsBefore) {
  Files fs;
  Peer peer({"written", fs.dir1, fs.dir2});
  ASSERT_EQ(peer.line(), "written");
  peer.kill();
  EXPECT_TRUE(fs.ids(fs.f1, fs.rec1).empty());
  EXPECT_TRUE(fs.ids(fs.f2, fs.rec2).empty());
}

TEST(TwoUsers, ATransactionKilledAnywhereIsAllOrNothingAcrossDirectories) {
  Files fs;
  uint32_t lastSeen = 0;
  for (int round = 0; round < 4; ++round) {
    Peer peer({"loop", fs.dir1, fs.dir2});
    for (int i = 0; i < 3; ++i) lastSeen = std::max(lastSeen, uint32_t(std::stoul(peer.line())));
    std::this_thread::sleep_for(std::chrono::microseconds(1500 * round));
    peer.kill();
    // Each run starts its ids at 1 again, so only the sets' equality is checked.
    std::set<uint32_t> a = fs.ids(fs.f1, fs.rec1), b = fs.ids(fs.f2, fs.rec2);
    EXPECT_EQ(a, b) << "round " << round;
    EXPECT_GE(a.size(), lastSeen);
    ASSERT_EQ(fs.f1.create(), 0);
    ASSERT_EQ(fs.f2.create(), 0);
  }
}

// Files of static storage left open (one holding a record) are closed by
// their destructors after the layer's own state has ended; under the
// sanitizers any use of freed state there makes the peer fail.
TEST(TwoUsers, AProcessEndingWithFilesOpenEndsCleanly) {
  Files fs;
  Peer peer({"exit-open", fs.dir1, fs.dir2});
  EXPECT_EQ(peer.line(), "open");
  int status = peer.end();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The peer's hold and opens went with it.
  ASSERT_EQ(fs.f1.open(rt::OpenMode::Exclusive), 0);
  fs.f1.clear();
  fs.rec1.ID = 1;
  fs.f1.holdNext(1);
  EXPECT_EQ(fs.f1.get(fs.f1.key(0)), 0);
}

// A disposable store is made anew only by a process that finds no other
// process using it.
TEST(TwoUsers, ADisposableStoreIsKeptWhileAnotherProcessHasItOpen) {
  Files fs;
  ASSERT_EQ(fs.f1.open(), 0);
  fs.f1.clear();
  fs.rec1.ID = 7;
  ASSERT_EQ(fs.f1.add(), 0);
  fs.f1.close();
  rt::setDisposableDir(fs.dir1, {"IDX077.TPS"});
  Peer peer({"shared", fs.dir1});
  ASSERT_EQ(peer.line(), "0");
  EXPECT_EQ(fs.ids(fs.f1, fs.rec1), std::set<uint32_t>{7});
  int status = peer.end();
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(fs.f1.open(), rt::ErrFileNotFound);  // made anew, empty
  rt::setDisposableDir("", {});
}

}  // namespace

// The disposable directory's store: while it holds its own tables alone it
// commits without syncs and is made anew at a process's first open (moved
// aside when it cannot be read); every other store keeps its syncs, its
// records and its errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/records/recordfile.h"
#include "runtime/records/store.h"
#include "runtime/records/transaction.h"
#include "tests/runtime/records/sample_file.h"
#include "tests/runtime/records/store_damage.h"

namespace {

using sample::Record;

using storedamage::contents;
using storedamage::damage;
using storedamage::Damage;
using storedamage::synchronous;

class DisposableStore : public ::testing::Test {
 protected:
  void SetUp() override {
    temp = sample::freshDir("temp");
    data = sample::freshDir("data");
    rt::setDisposableDir(temp, {"IDX077.TPS"});
    inTemp.setName(temp + "/IDX077.TPS");
    inData.setName(data + "/IDX077.TPS");
  }
  void TearDown() override { rt::setDisposableDir("", {}); }

  // A file with `n` records, then closed (its store with it).
  void fill(rt::RecordFile& f, Record& r, uint32_t n = 300) {
    ASSERT_EQ(f.create(), 0) << rt::errorText();
    ASSERT_EQ(f.open(), 0) << rt::errorText();
    for (uint32_t id = 1; id <= n; ++id) {
      f.clear();
      r.ID = id;
      r.NAME = "name";
      ASSERT_EQ(f.add(), 0) << rt::errorText();
    }
    f.close();
    ASSERT_EQ(rt::db::findStore(f.name().substr(0, f.name().rfind('/'))), nullptr);
  }

  int64_t recordsAfterOpen(rt::RecordFile& f) {
    int e = f.open();
    int64_t n = e ? -e : f.records();
    f.close();
    return n;
  }

  std::string temp, data;
  Record rec1, rec2, rec3;
  rt::RecordFile inTemp{sample::decl(), &rec1}, inData{sample::decl(), &rec2};
};

TEST_F(DisposableStore, CommitsWithoutSyncsOnItsConnectionsAndInTransactionsOverIt) {
  ASSERT_EQ(inTemp.create(), 0);
  ASSERT_EQ(inData.create(), 0);
  ASSERT_EQ(inTemp.open(), 0);
  ASSERT_EQ(inData.open(), 0);
  EXPECT_EQ(synchronous(*inTemp.store()), 0);
  EXPECT_EQ(synchronous(*inData.store()), 2);
  // The disposable store as the connection's main database and as an attached one.
  uint32_t id = 0;
  for (auto order : {std::vector<rt::RecordFile*>{&inTemp, &inData}, {&inData, &inTemp}}) {
    rt::Transaction t(order, 5);
    ASSERT_EQ(t.error(), 0) << rt::errorText();
    EXPECT_EQ(rt::db::route(*inTemp.store()).conn, rt::db::route(*inData.store()).conn);
    EXPECT_EQ(synchronous(*inTemp.store()), 0);
    EXPECT_EQ(synchronous(*inData.store()), 2);
    inTemp.clear();
    rec1.ID = ++id;
    ASSERT_EQ(inTemp.add(), 0);
    ASSERT_EQ(t.commit(), 0) << rt::errorText();
    EXPECT_EQ(inTemp.records(), id);
  }

  // A table that does not belong there makes it an ordinary store from then on.
  rt::RecordFile other(sample::decl(), &rec3);
  other.setName(temp + "/IDX003.TPS");
  ASSERT_EQ(other.create(), 0);
  EXPECT_EQ(synchronous(*inTemp.store()), 2);
  rt::Transaction t({&inTemp, &inData}, 5);
  ASSERT_EQ(t.error(), 0) << rt::errorText();
  EXPECT_EQ(synchronous(*inTemp.store()), 2);
}

TEST_F(DisposableStore, IsMadeAnewAtTheFirstOpenOfAProcessOnly) {
  fill(inTemp, rec1);
  EXPECT_EQ(recordsAfterOpen(inTemp), 300) << "the process's own records stay";
  rt::db::forgetSeenStores();  // as the next process
  EXPECT_EQ(recordsAfterOpen(inTemp), -rt::ErrFileNotFound);
  EXPECT_EQ(rt::tablesIn(temp), std::vector<std::string>{});
  ASSERT_EQ(inTemp.create(), 0);
  EXPECT_EQ(recordsAfterOpen(inTemp), 0);
}

// The directory set as disposable also holds a file of another kind (a
// database's, say): an ordinary store, its records kept, with full syncs.
TEST_F(DisposableStore, AStoreHoldingAnyOtherTableIsLeftAsItIs) {
  rt::RecordFile other(sample::decl(), &rec3);
  other.setName(temp + "/IDX003.TPS");
  fill(other, rec3, 5);
  fill(inTemp, rec1, 7);
  rt::db::forgetSeenStores();
  ASSERT_EQ(other.open(), 0);
  EXPECT_EQ(other.records(), 5);
  EXPECT_EQ(synchronous(*other.store()), 2);
  EXPECT_EQ(recordsAfterOpen(inTemp), 7);
}

TEST_F(DisposableStore, AnUnreadableOneIsMovedAsideAndMadeAnewAnyOtherReportsItsDamage) {
  for (Damage d : {Damage::Header, Damage::Schema}) {
    SCOPED_TRACE(d == Damage::Header ? "header" : "schema");
    fill(inTemp, rec1);
    fill(inData, rec2);
    damage(temp + "/vellamor.db", d);
    damage(data + "/vellamor.db", d);
    const std::string tempBefore = contents(temp + "/vellamor.db");
    const std::string dataBefore = contents(data + "/vellamor.db");
    rt::db::forgetSeenStores();

    EXPECT_EQ(inTemp.open(), rt::ErrFileNotFound) << rt::errorText();
    EXPECT_EQ(contents(temp + "/vellamor.db.damaged"), tempBefore);
    EXPECT_TRUE(std::filesystem::exists(temp + "/vellamor.db.damaged-journal"));
    ASSERT_EQ(inTemp.create(), 0) << rt::errorText();
    ASSERT_EQ(inTemp.open(), 0) << rt::errorText();
    inTemp.clear();
    rec1.ID = 7;
    EXPECT_EQ(inTemp.add(), 0) << rt::errorText();
    inTemp.close();

    EXPECT_EQ(inData.open(), rt::ErrBadFormat);
    EXPECT_EQ(contents(data + "/vellamor.db"), dataBefore);
    EXPECT_FALSE(std::filesystem::exists(data + "/vellamor.db.damaged"));
    std::filesystem::remove(data + "/vellamor.db");
  }
}

}  // namespace

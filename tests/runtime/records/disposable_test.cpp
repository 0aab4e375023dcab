// The disposable directory's store: commits without syncs, and a damaged one
// is made anew at its first open, while every other store keeps its syncs
// and reports its damage.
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
    rt::setDisposableDir(temp);
    inTemp.setName(temp + "/IDX077.TPS");
    inData.setName(data + "/IDX077.TPS");
  }
  void TearDown() override { rt::setDisposableDir(""); }

  // A file with a few records, then closed (its store with it).
  void fill(rt::RecordFile& f, Record& r) {
    ASSERT_EQ(f.create(), 0) << rt::errorText();
    ASSERT_EQ(f.open(), 0) << rt::errorText();
    for (uint32_t id = 1; id <= 300; ++id) {
      f.clear();
      r.ID = id;
      r.NAME = "name";
      ASSERT_EQ(f.add(), 0) << rt::errorText();
    }
    f.close();
    ASSERT_EQ(rt::db::findStore(f.name().substr(0, f.name().rfind('/'))), nullptr);
  }

  std::string temp, data;
  Record rec1, rec2;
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
}

TEST_F(DisposableStore, ADamagedOneIsMadeAnewEmptyAtItsFirstOpenAnyOtherReportsItsDamage) {
  for (Damage d : {Damage::Header, Damage::Page}) {
    SCOPED_TRACE(d == Damage::Header ? "header" : "page");
    fill(inTemp, rec1);
    fill(inData, rec2);
    damage(temp + "/vellamor.db", d);
    damage(data + "/vellamor.db", d);
    const std::string before = contents(data + "/vellamor.db");
    rt::db::forgetStoreChecks();  // as a process that has not opened it yet

    // The damaged disposable store is gone: the file is created anew and takes records.
    EXPECT_EQ(inTemp.open(), rt::ErrFileNotFound) << rt::errorText();
    EXPECT_EQ(rt::tableRecords(inTemp.name()), -1);
    ASSERT_EQ(inTemp.create(), 0) << rt::errorText();
    ASSERT_EQ(inTemp.open(), 0) << rt::errorText();
    inTemp.clear();
    rec1.ID = 7;
    EXPECT_EQ(inTemp.add(), 0) << rt::errorText();
    EXPECT_EQ(inTemp.records(), 1);
    inTemp.close();

    EXPECT_EQ(inData.open(), rt::ErrBadFormat);
    EXPECT_FALSE(inData.isOpen());
    EXPECT_EQ(contents(data + "/vellamor.db"), before);
    std::filesystem::remove(data + "/vellamor.db");
  }
}

TEST_F(DisposableStore, IsCheckedOnlyAtItsFirstOpenInTheProcess) {
  fill(inTemp, rec1);
  damage(temp + "/vellamor.db", Damage::Header);
  rt::db::forgetStoreChecks();
  EXPECT_EQ(inTemp.open(), rt::ErrFileNotFound);
  ASSERT_EQ(inTemp.create(), 0);
  // Damage from now on is this process's own: reported, never repaired behind its back.
  ASSERT_EQ(rt::db::findStore(temp), nullptr);
  damage(temp + "/vellamor.db", Damage::Header);
  EXPECT_EQ(inTemp.open(), rt::ErrBadFormat);
  EXPECT_EQ(rt::tableRecords(inTemp.name()), -1);
}

}  // namespace

#include "vmfil32/store/tuning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vmfil32/store/default_tuning.h"
#include "vmfil32/store/settings.h"

namespace {

const uint8_t kNumbers[] = {26, 27, 29, 30, 31};

std::vector<int32_t> values() {
  std::vector<int32_t> v;
  for (uint8_t n : kNumbers) v.push_back(SpeedVal(SpeedValue, n));
  return v;
}

void setSpeeds(int32_t dupElim, int32_t countPurge, int32_t findText, int32_t import) {
  std::string unused;
  Konfig(KonfigSet2, CfgSpeedDupElim, dupElim, unused);
  Konfig(KonfigSet2, CfgSpeedCountPurge, countPurge, unused);
  Konfig(KonfigSet2, CfgSpeedFindText, findText, unused);
  Konfig(KonfigSet2, CfgSpeedImport, import, unused);
}

class Tuning : public ::testing::Test {
 protected:
  storetest::TuningKept tuning;
};

TEST_F(Tuning, BatchSizesFollowTheSpeedsAndAreNeverZero) {
  // Before the first derivation: the values of the default speed.
  EXPECT_EQ(values(), (std::vector<int32_t>{500, 275, 10, 50, 25}));

  // A speed outside 1-7 before any derivation: the reader batch keeps a usable value.
  setSpeeds(0, 0, 0, 0);
  ASSERT_EQ(SpeedVal(SpeedDerive), 1);
  EXPECT_EQ(values(), (std::vector<int32_t>{500, 300, 4, 4, 25}));

  struct Case {
    int32_t speed;
    std::vector<int32_t> expected;
  } cases[] = {
      {1, {50, 50, 1, 8, 10}},        {2, {100, 100, 3, 16, 20}},  {3, {250, 200, 7, 30, 20}},
      {4, {500, 275, 10, 50, 25}},    {5, {750, 350, 20, 70, 25}}, {6, {1000, 500, 30, 85, 50}},
      {7, {1250, 700, 40, 100, 50}},
      {9, {500, 300, 4, 4, 50}},  // out of range: the fallbacks; the reader batch stays as it was
      {-1, {500, 300, 4, 4, 50}},
  };
  for (const Case& c : cases) {
    setSpeeds(c.speed, c.speed, c.speed, c.speed);
    ASSERT_EQ(SpeedVal(SpeedDerive), 1);
    EXPECT_EQ(values(), c.expected) << c.speed;
  }

  EXPECT_EQ(SpeedVal(SpeedValue, 28), 0);  // the indexer takes its speed directly
  EXPECT_EQ(SpeedVal(SpeedValue, 32), 0);
  EXPECT_EQ(SpeedVal(1, 26), 0);
  EXPECT_EQ(SpeedVal(4, 26), 0);
}

}  // namespace

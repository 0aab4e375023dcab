// Tuning values: the batch sizes of the long jobs, derived from the speeds
// (1 to 7) that the user chooses in the preferences (Konfig items 26-30).
// Each value is numbered by the item it derives from:
//
//   value  from item           per timer tick / call                 1..7 give                            else
//   26     CfgSpeedDupElim     persons merged as duplicates          50 100 250 500 750 1000 1250         500
//   27     CfgSpeedCountPurge  records purged or counted             50 100 200 275 350 500 700           300
//   29     CfgSpeedFindText    messages of the standard text search  1 3 7 10 20 30 40                    4
//   30     CfgSpeedImport      messages stored by import and merge   8 16 30 50 70 85 100                 4
//   31     CfgSpeedImport      messages converted per reader call    10 20 20 25 25 50 50                 unchanged
//
// Item 28 (CfgSpeedIndexing) is taken by the indexer directly. Before the
// first derivation the values are those of the default speed 4 (500, 275,
// 10, 50, 25), and a value is never 0, so no batch loop can stall.
#pragma once

#include <cstdint>

enum SpeedOp : uint8_t {
  SpeedDerive = 2,  // derive every value from the settings in memory; result 1
  SpeedValue = 3,   // the value of the given number (26, 27, 29, 30, 31); any other number gives 0
};

// Any other op gives 0.
int32_t SpeedVal(uint8_t op, uint8_t number = 0);

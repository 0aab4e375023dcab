/*
 * Checks the busy counter that NextTask keeps between calls, and calls that just return 0.
 */
#include "vmfil32/tasks/nexttask.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskBusyCounter, CountsOpenWindowsAndNeverFallsBelowZero) {
  struct Step {
    uint8_t op;
    uint8_t busyAfter;
  } steps[] = {
      {TaskOpBusyDown, 0},  // the start-up lowers it before anything raised it
      {TaskOpBusyDown, 0}, {TaskOpBusyUp, 1},   {TaskOpBusyUp, 1},
      {TaskOpBusyDown, 1}, {TaskOpBusyDown, 0}, {TaskOpBusyDown, 0},
      {TaskOpBusyUp, 1},   {TaskOpBusyDown, 0},
  };
  // The query gives a flag, not the count: after two raises it reads 1 until the second lowering.
  for (const Step& s : steps) {
    EXPECT_EQ(NextTask(s.op), 0);
    EXPECT_EQ(NextTask(TaskOpIsBusy), s.busyAfter);
  }
  EXPECT_EQ(NextTask(TaskOpGetBatch, 177, nullptr), 0);
  EXPECT_EQ(NextTask(99), 0);
}

}  // namespace

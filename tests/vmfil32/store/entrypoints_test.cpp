/*
 * Exercises SemaFore, which turns a numeric code into a window start or a procedure call, and the
 * stopwatch that times jobs in numbered slots. Windows and procedures reach SemaFore through
 * registration, which refuses a code of the wrong kind. The stopwatch takes its time from a
 * replaceable clock, so the tests can move it at will. Registrations and the clock are shared by
 * the whole process and outlast a single call.
 */
#include "vmfil32/store/entrypoints.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <limits>

#include "runtime/records/error.h"
#include "runtime/ui/message.h"
#include "runtime/ui/procedure.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/window.h"
#include "vmfil32/store/stopwatch.h"

namespace {

class Started : public rt::ui::Window {
 public:
  Started() { setRegistration(std::string(rt::ui::NotToolsGroup), "UserPanel"); }
};

TEST(EntryPoints, AStartCodeStartsItsWindowOnceWhileItIsOpen) {
  int made = 0;
  Started* last = nullptr;
  ASSERT_TRUE(vm::registerSemaWindow(SemaUserPanel, [&]() -> rt::ui::Window* {
    ++made;
    return last = new Started;
  }));
  EXPECT_EQ(SemaFore(SemaUserPanel), 0);
  ASSERT_EQ(made, 1);
  // Started sets no stack size itself; the 40000 comes from the start code.
  EXPECT_EQ(last->stackSize(), 40000);
  QCoreApplication::processEvents();  // the open event
  ASSERT_TRUE(last->registered());
  EXPECT_EQ(SemaFore(SemaUserPanel), 0);  // brought to the front instead
  QCoreApplication::processEvents();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(rt::ui::TmGetId(rt::ui::NotToolsGroup, "", "UserPanel"), last->windowId());

  // Once closed, the window no longer counts as open, so the next start makes a second one, and
  // last points to that.
  last->closeWindow();
  EXPECT_EQ(SemaFore(SemaUserPanel), 0);
  EXPECT_EQ(made, 2);
  last->closeWindow();
  QCoreApplication::processEvents();
}

TEST(EntryPoints, CodesCallTheirProceduresAndOnlySomeGiveTheirResult) {
  int calls = 0;
  ASSERT_TRUE(vm::registerSemaProcedure(SemaFFromToMsg, [&] { ++calls; return uint8_t{2}; }));
  ASSERT_TRUE(vm::registerSemaProcedure(SemaRunNextBatch, [&] { ++calls; return uint8_t{5}; }));
  EXPECT_EQ(SemaFore(SemaFFromToMsg), 2);
  // The procedure returned 5 and did run, as the count shows, but this code does not pass its
  // result on.
  EXPECT_EQ(SemaFore(SemaRunNextBatch), 0);
  EXPECT_EQ(calls, 2);

  // An error left over from earlier would make the transaction check report a failure.
  rt::clearError();
  EXPECT_EQ(SemaFore(SemaCheckTransaction), 0);  // the transaction just opened is fine
  rt::ui::MessageRecorder boxes;
  rt::setError(rt::ErrTransaction, "Transaction Error: the files are in use by another user");
  EXPECT_EQ(SemaFore(SemaCheckTransaction), 1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Warning!");

  // Codes that are not held, and held codes with nothing registered, do nothing.
  for (uint8_t code : {0, 1, 216, 220, 222, 255}) EXPECT_EQ(SemaFore(code), 0) << int(code);
  // An empty function removes the registration and still counts as accepted.
  ASSERT_TRUE(vm::registerSemaWindow(SemaImportWizard, {}));  // the library's own, taken back
  for (uint8_t code : {SemaImportWizard, SemaDeleteDatabase})
    EXPECT_EQ(SemaFore(code), 0) << int(code);
  EXPECT_EQ(calls, 2);
}

TEST(EntryPoints, RegistrationsMustMatchWhatTheCodeDoes) {
  auto window = []() -> rt::ui::Window* { return nullptr; };
  auto procedure = [] { return uint8_t{0}; };
  EXPECT_FALSE(vm::registerSemaWindow(SemaUpdateTopic, window));
  EXPECT_FALSE(vm::registerSemaWindow(216, window));
  EXPECT_FALSE(vm::registerSemaProcedure(SemaRebuildIt, procedure));
  EXPECT_FALSE(vm::registerSemaProcedure(220, procedure));
  EXPECT_TRUE(vm::registerSemaProcedure(SemaTaskMonitor, procedure));
  // Codes that start no window, held or not, report a stack of 0.
  struct Stack {
    uint8_t code;
    int bytes;
  } stacks[] = {{SemaStartUpWizard, 30000}, {SemaShowLog, 25000}, {SemaRebuildIt, 40000},
                {SemaWordList, 30000},      {SemaAutoIndex, 50000}, {SemaUpdateTopic, 0},
                {216, 0}};
  for (const Stack& s : stacks) EXPECT_EQ(vm::semaStackSize(s.code), s.bytes) << int(s.code);
}

TEST(Stopwatch, ElapsedSecondsAcrossMidnightAndManyDays) {
  // Times count hundredths of a second from midnight, 8640000 to a day. The second case is thus
  // 8640000 - 8639900 + 100 = 200 hundredths, or 2 seconds. In the fifth, even the seconds,
  // 2592043200, exceed a signed 32-bit number.
  const int32_t d = 80000;
  struct Case {
    int32_t startDate, startTime, stopDate, stopTime;
    int64_t seconds;
  } cases[] = {
      {d, 100, d, 1099, 9},                          // whole seconds only
      {d, 8639900, d + 1, 100, 2},                   // 23:59:59.00 to 00:00:01.00
      {d, 3600000, d + 2, 3600000, 172800},          // 10:00 to 10:00 two days later
      {d, 0, d + 400, 0, 400LL * 86400},             // more hundredths than a 32-bit number holds
      {d, 0, d + 30000, 4320000, 30000LL * 86400 + 43200},
      {d, 500, d, 100, -4},                          // a stop before the start
  };
  for (const Case& c : cases)
    EXPECT_EQ(vm::elapsedSeconds(c.startDate, c.startTime, c.stopDate, c.stopTime), c.seconds);
}

TEST(Stopwatch, SlotsTimeTheirJobsApart) {
  std::pair<int32_t, int32_t> now{80000, 8639900};
  // The clock reads now by reference, so each assignment below moves the time.
  vm::setStopwatchClock([&] { return now; });
  EXPECT_EQ(StartStop(StopwatchStop, 3), 0);  // never started
  EXPECT_EQ(StartStop(StopwatchStart, 1), 0);
  now = {80000, 8640000 - 1};
  EXPECT_EQ(StartStop(StopwatchStart, 20), 0);
  now = {80001, 100};
  // Slot 1 ran 200 hundredths and slot 20 only 101, cut to 1 second; starting one does not disturb
  // the other.
  EXPECT_EQ(StartStop(StopwatchStop, 1), 2);
  EXPECT_EQ(StartStop(StopwatchStop, 20), 1);
  now = {80000, 0};  // the clock was set back
  EXPECT_EQ(StartStop(StopwatchStop, 1), 0);
  now = {80000 + 30000, 0};  // a span longer than the result holds
  EXPECT_EQ(StartStop(StopwatchStart, 2), 0);
  now = {80000 + 30000 + 25000, 0};
  // That is 2160000000 seconds, above the limit of 2147483647, so the result stops at the maximum
  // instead of wrapping.
  EXPECT_EQ(StartStop(StopwatchStop, 2), std::numeric_limits<int32_t>::max());  // 25000 days
  for (uint8_t slot : {0, 21}) {
    EXPECT_EQ(StartStop(StopwatchStart, slot), 0);
    EXPECT_EQ(StartStop(StopwatchStop, slot), 0);
  }
  EXPECT_EQ(StartStop(3, 1), 0);
  // The clock must be taken back before the test ends, because it refers to the local now. After
  // that the exact time is unknown, so only a result that is not negative can be expected.
  vm::setStopwatchClock({});
  EXPECT_EQ(StartStop(StopwatchStart, 5), 0);
  EXPECT_GE(StartStop(StopwatchStop, 5), 0);
}

}  // namespace

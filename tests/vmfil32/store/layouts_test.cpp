/*
 * Exercises the three layout tables behind WindowPos, WindowPos2 and ListCol, both in memory and
 * as records of the control file. A request code picks what a call does: load, save, store, get or
 * reset. The tables outlive a single call, so a test loads them first, changes them with
 * LayoutStore and reads them back with LayoutGet. StoredControl reads the records directly, which
 * tells what was saved from what is only in memory.
 */
#include "vmfil32/store/layouts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/vmfil32/store/control_fixture.h"
#include "vmfil32/store/control_areas.h"

namespace {

using storetest::Box;

// Takes the table function as an argument so that one helper reads both window tables. Slots count
// from 1; a get of slot 0 fills nothing in.
std::vector<int> slotOf(uint8_t (*table)(uint8_t, uint8_t, WinSlot*), uint8_t slot) {
  WinSlot s;
  table(LayoutGet, slot, &s);
  return {s.X, s.Y, s.W, s.H};
}

std::vector<int> columnsOf(uint8_t slot) {
  std::vector<int> list;
  ListCol(LayoutGet, &list, slot, 5);
  return list;
}

// Value `field` of slot `slot` in a stored table of `slots` slots.
int16_t storedValue(const std::string& area, int slots, int field, int slot) {
  int16_t v;
  // The area holds all slots of field 0, then all of field 1, and so on, two bytes each. H of slot
  // 25 in a table of 25 is at 2 * (3 * 25 + 24) = 198, the last value of 200 bytes.
  std::memcpy(&v, area.data() + 2 * (field * slots + slot - 1), 2);
  return v;
}

class Layouts : public storetest::StoreTest {
 protected:
  void loadAll() {
    ASSERT_EQ(WindowPos(LayoutLoad), 1);
    ASSERT_EQ(WindowPos2(LayoutLoad), 1);
    ASSERT_EQ(ListCol(LayoutLoad), 1);
  }
  void saveAll() {
    ASSERT_EQ(WindowPos(LayoutSave), 1);
    ASSERT_EQ(WindowPos2(LayoutSave), 1);
    ASSERT_EQ(ListCol(LayoutSave), 1);
  }
  // Gives every table values that differ from the built-in ones.
  void changeAll() {
    WinSlot s{10, 20, 30, 40};
    WindowPos(LayoutStore, 2, &s);
    WindowPos2(LayoutStore, 25, &s);
    // Three widths leave columns 4 and 5 of slot 7 at their built-in 45.
    std::vector<int> widths{11, 22, 33};
    ListCol(LayoutStore, &widths, 7, 3);
  }
  // Reads the very slots changeAll writes, so one table left changed is enough to fail it.
  void expectBuiltIn() {
    EXPECT_EQ(slotOf(WindowPos, 2), (std::vector<int>{0, 0, 479, 221}));
    EXPECT_EQ(slotOf(WindowPos2, 25), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(columnsOf(7), (std::vector<int>{90, 45, 35, 45, 45}));
  }
};

TEST_F(Layouts, AFreshLoadStoresAndTakesTheBuiltInTables) {
  loadAll();
  expectBuiltIn();
  EXPECT_EQ(slotOf(WindowPos, 3), (std::vector<int>{408, 0, 120, 282}));
  EXPECT_EQ(slotOf(WindowPos2, 1), (std::vector<int>{0, 0, 310, 120}));
  EXPECT_EQ(columnsOf(10), (std::vector<int>{40, 20, 115, 180, 180}));
  EXPECT_EQ(columnsOf(3), (std::vector<int>{0, 0, 0, 0, 0}));

  storetest::StoredControl control(root);
  for (uint8_t r : {CtlWindowDefaults, CtlWindows, CtlColumnDefaults, CtlColumns, CtlWindow2Defaults,
                    CtlWindows2})
    EXPECT_TRUE(control.read(r)) << int(r);
  EXPECT_EQ(control.area(CtlWindowDefaults), control.area(CtlWindows));
  std::string first = control.area(CtlWindows);
  EXPECT_EQ(storedValue(first, 25, 0, 3), 408);  // X of slot 3
  EXPECT_EQ(storedValue(first, 25, 3, 25), 105);  // H of slot 25
  EXPECT_EQ(storedValue(control.area(CtlColumns), 20, 4, 19), 42);  // column 5 of slot 19
}

TEST_F(Layouts, AWindowStoresOnlyTheValuesItCanTakeAgain) {
  loadAll();
  struct Case {
    WinSlot given;
    std::vector<int> stored;
  } cases[] = {
      {{2500, 5, 6, 7}, {0, 5, 6, 7}},         // X of 2000 or more keeps the old X
      {{-3, 1, 2, 3}, {0, 1, 2, 3}},           // so does a negative one
      {{1999, 0, 2000, -1}, {1999, 0, 2, 3}},  // 0 and 1999 are taken
  };
  // The cases build on each other: in the last one W and H keep the 2 and 3 that the second case
  // stored.
  for (const Case& c : cases) {
    WinSlot g = c.given;
    EXPECT_EQ(WindowPos(LayoutStore, 1, &g), 1);
    EXPECT_EQ(slotOf(WindowPos, 1), c.stored);
  }
  EXPECT_EQ(slotOf(WindowPos2, 1), (std::vector<int>{0, 0, 310, 120}));  // the tables are apart

  // Slots 26 and 0 are outside the table: the calls still return 1 but neither write slot 25 nor
  // touch the caller's values.
  WinSlot untouched{1, 2, 3, 4};
  EXPECT_EQ(WindowPos(LayoutStore, 26, &untouched), 1);
  EXPECT_EQ(WindowPos(LayoutGet, 0, &untouched), 1);
  EXPECT_EQ(slotOf(WindowPos, 25), (std::vector<int>{0, 0, 272, 105}));
  EXPECT_EQ(int{untouched.X}, 1);
}

TEST_F(Layouts, AListStoresItsWidthsWithinBounds) {
  loadAll();
  // A width under 5 becomes 5, while one above 600 keeps the old width: 700 leaves the built-in 20
  // in column 2.
  std::vector<int> shown{3, 700, 600, 6, -4};
  EXPECT_EQ(ListCol(LayoutStore, &shown, 10, 5), 1);
  EXPECT_EQ(columnsOf(10), (std::vector<int>{5, 20, 600, 6, 5}));
  std::vector<int> twoShown{70, 80};
  EXPECT_EQ(ListCol(LayoutStore, &twoShown, 9, 4), 1);  // a list of two columns gives two
  EXPECT_EQ(columnsOf(9), (std::vector<int>{70, 80, 50, 50, 30}));

  std::vector<int> list{1, 1};
  ListCol(LayoutGet, &list, 18, 2);
  EXPECT_EQ(list, (std::vector<int>{100, 50}));

  // Slots 1 and 2 take and give five layout values as they are.
  ListSlot group{{1, 700, 3, 4, -5}};
  EXPECT_EQ(ListCol(LayoutStore, nullptr, 2, 5, &group), 1);
  ListSlot back;
  ListCol(LayoutGet, nullptr, 2, 5, &back);
  EXPECT_EQ(std::memcmp(&back, &group, sizeof group), 0);
  ListCol(LayoutGet, nullptr, 1, 5, &back);
  EXPECT_EQ(int{back.WIDTH[4]}, 192);
}

TEST_F(Layouts, TheListEngineTakesAndGivesItsWidthsThroughTheStore) {
  loadAll();
  rt::ui::ColumnWidthStore& store = vm::listColumns();
  EXPECT_EQ(store.columnWidths(7, 6), (std::vector<int>{90, 45, 35, 45, 45, 0}));
  store.storeColumnWidths(7, {3, 900, 50, 60, 70, 80});
  // The 3 was raised to 5 and the 900 refused, so column 2 is still 45.
  EXPECT_EQ(store.columnWidths(7, 3), (std::vector<int>{5, 45, 50}));
  // There are 20 slots; this one beyond them gives zeros.
  EXPECT_EQ(store.columnWidths(21, 2), (std::vector<int>{0, 0}));
  store.storeColumnWidths(1, {9, 8});
  EXPECT_EQ(store.columnWidths(1, 5), (std::vector<int>{9, 8, 175, 80, 192}));
}

TEST_F(Layouts, SavedTablesComeBackAtTheNextStart) {
  loadAll();
  changeAll();
  saveAll();
  // Without this the values read below could simply be those still in memory.
  WindowPos(LayoutReset);  // memory only
  loadAll();
  EXPECT_EQ(slotOf(WindowPos, 2), (std::vector<int>{10, 20, 30, 40}));
  EXPECT_EQ(slotOf(WindowPos2, 25), (std::vector<int>{10, 20, 30, 40}));
  EXPECT_EQ(columnsOf(7), (std::vector<int>{11, 22, 33, 45, 45}));
  // The defaults records stay as they were first written.
  storetest::StoredControl control(root);
  EXPECT_EQ(storedValue(control.area(CtlWindowDefaults), 25, 2, 2), 479);
}

TEST_F(Layouts, AnOlderStoredVersionResetsAllThreeTablesAndTheEndOfTheRunStoresThem) {
  loadAll();
  changeAll();
  saveAll();
  loadAll();
  EXPECT_FALSE(vm::resetLayoutsIfOlder(393));
  EXPECT_FALSE(vm::resetLayoutsIfOlder(400));
  EXPECT_EQ(columnsOf(7), (std::vector<int>{11, 22, 33, 45, 45}));
  EXPECT_TRUE(vm::resetLayoutsIfOlder(381));
  expectBuiltIn();
  saveAll();  // the frame at the end of the run
  // Changes only memory, so the built-in values after the next load must come from the records.
  changeAll();
  loadAll();
  expectBuiltIn();
  EXPECT_TRUE(vm::resetLayoutsIfOlder(0));
}

TEST_F(Layouts, ASaveWhoseRecordAnotherUserHoldsWritesNothing) {
  loadAll();
  changeAll();
  storetest::StoredControl control(root);
  std::string before = control.area(CtlWindows);
  storetest::Peer other({"hold", root, std::to_string(CtlWindows)});
  // Waiting for the line makes sure the record is held before the save is tried.
  ASSERT_EQ(other.line(), "held");
  EXPECT_EQ(WindowPos(LayoutSave), 1);
  EXPECT_EQ(lastBox(), storetest::heldBox());
  EXPECT_EQ(control.area(CtlWindows), before);
  EXPECT_EQ(WindowPos2(LayoutSave), 1);  // another record: saved
  EXPECT_EQ(storedValue(control.area(CtlWindows2), 25, 0, 25), 10);
}

TEST_F(Layouts, ASaveThatCannotWriteSaysTheControlFileIsNotAvailable) {
  loadAll();
  storetest::Peer other({"busy", root});
  ASSERT_EQ(other.line(), "busy");
  // Here the result is 0, whereas a save that meets a held record returns 1 and only shows its
  // box.
  EXPECT_EQ(ListCol(LayoutSave), 0);
  EXPECT_EQ(lastBox(), storetest::unavailableBox());
}

}  // namespace

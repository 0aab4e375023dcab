// Window positions and list column widths, kept across program runs.
//
// WindowPos and WindowPos2 keep two independent tables of 25 window slots,
// ListCol one table of 20 list slots of five column widths. Each table lives
// in library memory: it is loaded once at start, windows take their values
// when they open and give them back when they close, and the frame saves all
// three tables when the program ends (a window the user moves or sizes also
// has them saved a moment later, vm::PlaceKeeper). Each has a built-in default table,
// which is also written once into a defaults record and never read back.
//
// Values are in the units the windows report and take them: dialog units.
//
//   table          current record  defaults record
//   WindowPos      3               2
//   WindowPos2     8               7
//   ListCol        6               5
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/ui/columnwidths.h"

#pragma pack(push, 1)

// A window's position and size (the 8-byte group of WindowPos).
struct WinSlot {
  int16_t X = 0;
  int16_t Y = 0;
  int16_t W = 0;
  int16_t H = 0;
};
static_assert(sizeof(WinSlot) == 8);

// Five widths in one group: how list slots 1 and 2 are given and taken
// (the splitter values of the forum browse and of the mail browse).
struct ListSlot {
  int16_t WIDTH[5] = {};
};
static_assert(sizeof(ListSlot) == 10);

#pragma pack(pop)

enum LayoutOp : uint8_t {
  LayoutLoad = 1,   // fill the built-in defaults, then read the current record (add it when missing)
  LayoutStore = 2,  // a window or list gives its values to its slot (memory)
  LayoutGet = 3,    // a window or list takes its slot's values (ListCol: "apply")
  LayoutSave = 4,   // rewrite the current record from memory
  LayoutReset = 5,  // the table := the built-in defaults (memory; saved by the next save)
};

constexpr int kWindowSlots = 25;
constexpr int kListSlots = 20;
constexpr int kListColumns = 5;

// Window tables. Store: each value from 0 to 1999 replaces the slot's value;
// a negative value or one of 2000 or more leaves it. Get: the slot's values
// into the group. Results: 1, or 0 when a load could not read the current
// record or a save could not write it (after the "Fatal Error!" box). A save
// whose record cannot be held (the hold says why) writes nothing and gives 1.
// A slot outside 1-25 and any other op do nothing.
uint8_t WindowPos(uint8_t op, uint8_t slot = 0, WinSlot* values = nullptr);
uint8_t WindowPos2(uint8_t op, uint8_t slot = 0, WinSlot* values = nullptr);

// The list column table. `list` stands for the list control: the widths of
// its columns in order, as it shows them (store) or is to show them (get).
// Slots 1 and 2 give and take their five values through `group` instead.
// Store: the widths of columns 1 to `count` (at most 5); a width of 5 or
// less is stored as 5, one above 600 leaves the stored width. Get: sets the
// widths of columns 1 to `count` from the slot (the list grows to `count`
// when it is shorter). Results as for the window tables; a slot outside
// 1-20 and any other op do nothing.
uint8_t ListCol(uint8_t op, std::vector<int>* list = nullptr, uint8_t slot = 0, uint8_t count = 0,
                ListSlot* group = nullptr);

namespace vm {

// ListCol as the store that the lists take their widths from and give them
// back to. Slots 1 and 2 pass their five values as they are.
rt::ui::ColumnWidthStore& listColumns();

// Whether a slot holds its built-in values still (no window has given it a
// place of its own): of the first (1) or second (2) window table, or of the
// column table.
bool windowSlotIsBuiltIn(uint8_t table, uint8_t slot);
bool listSlotIsBuiltIn(uint8_t slot);

// Saves the three tables unless a transaction of this process is open
// (whose stores a save would wait for); false when it did not save.
bool saveLayoutsWhenFree();

// Resets all three tables to their built-in defaults (in memory) when the
// stored program version is older than this one; true when it did. The next
// save of the tables then stores the defaults.
bool resetLayoutsIfOlder(int32_t storedVersion);

}  // namespace vm

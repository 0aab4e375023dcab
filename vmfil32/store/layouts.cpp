/*
 * Keeps three layout tables, two of window positions and one of list column widths, in memory and
 * in control records. Loading fills a table from its record, or from the built-in defaults when
 * there is none; storing and getting touch only memory, and saving writes the whole table back.
 * The tables share one shape of 100 values, so one load and one save serve them all, and
 * WindowPos, WindowPos2 and ListCol choose the step by an operation code. ListColumnStore offers
 * the column table to the list controls through their own interface.
 */
#include "vmfil32/store/layouts.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "runtime/records/error.h"
#include "runtime/records/transaction.h"
#include "vmfil32/store/control_areas.h"
#include "vmfil32/store/version.h"

namespace {

constexpr std::size_t kValues = vm::ctl::kAreaSize / sizeof(int16_t);  // 100 SHORTs per area
using Values = std::array<int16_t, kValues>;

// A table of slots as stored: field-major, so value `field` of slot `s`
// (1-based) lies at field * slots + s - 1 (the window tables: X[25], Y[25],
// W[25], H[25]; the column table: column 1 [20], column 2 [20], ...).
struct Table {
  uint8_t defaultsRecord;
  uint8_t currentRecord;
  int slots;
  // The built-in values: the start of a load, the source of a reset, and what slotIsBuiltIn()
  // compares with.
  Values defaults;
  Values values;

  // With 25 slots, field 2 (W) of slot 3 lies at 2 * 25 + 3 - 1 = 52. The index is not checked
  // here, so callers test the slot first; slot 0 of field 0 would give -1.
  int16_t& at(int field, int slot) { return values[static_cast<std::size_t>(field * slots + slot - 1)]; }
};

constexpr int kWindowFields = 4;

// The built-in defaults, written slot by slot and stored field by field.
template <int Slots, int Fields>
Values fieldMajor(const int16_t (&bySlot)[Slots][Fields]) {
  // The table has to fill the area exactly: 25 slots of 4 fields, or 20 slots of 5 columns.
  static_assert(Slots * Fields == kValues);
  Values v{};
  // Here s counts from 0: the third row of kWindowDefaults has W 120, which goes to 2 * 25 + 2 =
  // 52, where at(2, 3) finds it.
  for (int s = 0; s < Slots; ++s)
    for (int f = 0; f < Fields; ++f) v[static_cast<std::size_t>(f * Slots + s)] = bySlot[s][f];
  return v;
}

// One row for each slot, in the order X, Y, W, H. A row's position is its slot number, so
// inserting one would shift the slots behind it away from their stored values.
const int16_t kWindowDefaults[kWindowSlots][kWindowFields] = {
    {0, 0, 324, 147}, {0, 0, 479, 221}, {408, 0, 120, 282}, {304, 0, 116, 209}, {0, 0, 403, 282},
    {0, 0, 300, 209}, {0, 0, 289, 158}, {0, 0, 280, 110},   {0, 0, 272, 100},   {0, 0, 293, 117},
    {0, 0, 407, 207}, {0, 0, 407, 207}, {0, 0, 389, 220},   {0, 0, 191, 84},    {0, 0, 200, 100},
    {0, 0, 165, 100}, {0, 0, 407, 207}, {0, 0, 333, 206},   {0, 0, 145, 133},   {0, 0, 231, 158},
    {0, 0, 162, 64},  {0, 0, 528, 282}, {0, 0, 420, 209},   {0, 0, 300, 120},   {0, 0, 272, 105},
};

const int16_t kWindow2Defaults[kWindowSlots][kWindowFields] = {
    {0, 0, 310, 120}, {0, 0, 353, 215}, {0, 0, 407, 207}, {0, 0, 272, 100}, {0, 0, 407, 207},
    {0, 0, 100, 90},  {0, 0, 270, 236}, {0, 0, 316, 110}, {0, 0, 285, 158}, {0, 0, 373, 222},
    {0, 0, 237, 125}, {0, 0, 272, 124}, {0, 0, 145, 70},  {0, 0, 189, 124}, {0, 0, 216, 110},
    {0, 0, 255, 235}, {0, 0, 318, 190}, {0, 0, 267, 138}, {0, 0, 267, 184}, {0, 0, 250, 64},
    {0, 0, 272, 167}, {0, 0, 407, 207}, {0, 0, 363, 207}, {0, 0, 173, 107}, {0, 0, 0, 0},
};

const int16_t kColumnDefaults[kListSlots][kListColumns] = {
    {53, 76, 175, 80, 192},  {53, 76, 175, 80, 192},   {0, 0, 0, 0, 0},      {0, 0, 0, 0, 0},
    {120, 120, 120, 100, 0}, {120, 120, 120, 100, 0},  {90, 45, 35, 45, 45}, {95, 95, 45, 45, 0},
    {62, 45, 50, 50, 30},    {40, 20, 115, 180, 180},  {40, 20, 115, 180, 180}, {75, 75, 120, 10, 0},
    {120, 180, 10, 0, 0},    {0, 0, 0, 0, 0},          {125, 25, 0, 0, 0},   {100, 35, 0, 0, 0},
    {100, 150, 0, 0, 0},     {100, 50, 0, 0, 0},       {105, 28, 42, 42, 42}, {125, 25, 0, 0, 0},
};

Table gWindows{CtlWindowDefaults, CtlWindows, kWindowSlots, fieldMajor(kWindowDefaults), {}};
Table gWindows2{CtlWindow2Defaults, CtlWindows2, kWindowSlots, fieldMajor(kWindow2Defaults), {}};
Table gColumns{CtlColumnDefaults, CtlColumns, kListSlots, fieldMajor(kColumnDefaults), {}};

uint8_t load(Table& t) {
  // Set first, so that the table holds usable values even when the control record cannot be read.
  t.values = t.defaults;
  vm::ctl::Session control;
  vm::ctl::ensure(t.defaultsRecord, t.defaults.data());  // written for the record, never read
  int e = vm::ctl::read(t.currentRecord);
  if (e == rt::NoError) {
    std::memcpy(t.values.data(), CTL.CTLFIELD, vm::ctl::kAreaSize);
    return 1;
  }
  // A missing record is added with the defaults. Should the second read fail, the defaults set
  // above stay in force and the load still counts as done.
  if (e == rt::ErrRecordNotFound && vm::ctl::ensure(t.currentRecord, t.defaults.data()) == 0) {
    // Another user may have added it first: take what is stored now.
    if (vm::ctl::read(t.currentRecord) == rt::NoError)
      std::memcpy(t.values.data(), CTL.CTLFIELD, vm::ctl::kAreaSize);
    return 1;
  }
  return vm::ctl::unavailable();
}

uint8_t save(Table& t) {
  vm::ctl::Session control;
  auto result = vm::ctl::rewrite(t.currentRecord, [&](ControlRecord& rec) {
    std::memcpy(rec.CTLFIELD, t.values.data(), vm::ctl::kAreaSize);
  });
  // Every result other than Failed counts as saved.
  return result == vm::ctl::Rewrite::Failed ? vm::ctl::unavailable() : 1;
}

uint8_t windowPos(Table& t, uint8_t op, uint8_t slot, WinSlot* values) {
  // A slot out of range or a null pointer makes store and get do nothing, yet they still return 1.
  bool slotOk = slot >= 1 && slot <= kWindowSlots && values;
  switch (op) {
    case LayoutLoad: return load(t);
    case LayoutStore:
      if (slotOk) {
        const int16_t given[kWindowFields] = {values->X, values->Y, values->W, values->H};
        // Each value is judged by itself: from 0 to 1999 it is taken, otherwise the old one stays.
        // Storing X -8 and W 300 changes W and keeps X.
        for (int f = 0; f < kWindowFields; ++f)
          if (given[f] >= 0 && given[f] < 2000) t.at(f, slot) = given[f];
      }
      return 1;
    case LayoutGet:
      if (slotOk) *values = WinSlot{t.at(0, slot), t.at(1, slot), t.at(2, slot), t.at(3, slot)};
      return 1;
    case LayoutSave: return save(t);
    // Only the memory is reset; the stored record keeps its values until the next save.
    case LayoutReset: t.values = t.defaults; return 1;
    default: return 1;
  }
}

constexpr int kMinWidth = 5;
constexpr int kMaxWidth = 600;

// Widths up to 5 become 5, those up to 600 are taken, and larger ones leave the old width: 3, 250,
// 700 stores 5 and 250 and keeps the third column.
void storeColumns(uint8_t slot, const std::vector<int>& list, int count) {
  count = std::min({count, kListColumns, static_cast<int>(list.size())});
  for (int c = 0; c < count; ++c) {
    int w = list[static_cast<std::size_t>(c)];
    if (w <= kMinWidth) {
      gColumns.at(c, slot) = kMinWidth;
    } else if (w <= kMaxWidth) {
      gColumns.at(c, slot) = static_cast<int16_t>(w);
    }
  }
}

void applyColumns(uint8_t slot, std::vector<int>& list, int count) {
  count = std::clamp(count, 0, kListColumns);
  // The list grows to hold the columns but is never shortened; entries past `count` keep their
  // values.
  if (static_cast<int>(list.size()) < count) list.resize(static_cast<std::size_t>(count), 0);
  for (int c = 0; c < count; ++c) list[static_cast<std::size_t>(c)] = gColumns.at(c, slot);
}

// These two slots pass their widths in a ListSlot, all columns at once; the others use a vector
// and a count.
bool isLayoutSlot(uint8_t slot) { return slot == 1 || slot == 2; }

class ListColumnStore : public rt::ui::ColumnWidthStore {
 public:
  std::vector<int> columnWidths(int slot, int count) override {
    // Starts with zeros, which remain for columns past the fifth and for a slot out of range.
    std::vector<int> widths(static_cast<std::size_t>(std::max(count, 0)), 0);
    if (slot < 1 || slot > kListSlots) return widths;
    auto s = static_cast<uint8_t>(slot);
    if (isLayoutSlot(s)) {
      ListSlot group;
      ListCol(LayoutGet, nullptr, s, kListColumns, &group);
      for (std::size_t c = 0; c < widths.size() && c < kListColumns; ++c) widths[c] = group.WIDTH[c];
    } else {
      ListCol(LayoutGet, &widths, s, static_cast<uint8_t>(std::min(count, kListColumns)));
      // Restores the requested length: a count of -1 becomes 255 as uint8_t, for which
      // applyColumns() grows the list to five columns.
      widths.resize(static_cast<std::size_t>(std::max(count, 0)));
    }
    return widths;
  }

  bool widthsOfTheUser(int slot) override {
    return slot >= 1 && slot <= kListSlots && !vm::listSlotIsBuiltIn(static_cast<uint8_t>(slot));
  }

  void storeColumnWidths(int slot, const std::vector<int>& widths) override {
    if (slot < 1 || slot > kListSlots) return;
    auto s = static_cast<uint8_t>(slot);
    int count = std::min(static_cast<int>(widths.size()), kListColumns);
    if (isLayoutSlot(s)) {
      ListSlot group;
      ListCol(LayoutGet, nullptr, s, kListColumns, &group);  // values not given keep theirs
      for (int c = 0; c < count; ++c)
        group.WIDTH[c] = static_cast<int16_t>(std::clamp(widths[static_cast<std::size_t>(c)], -32768, 32767));
      ListCol(LayoutStore, nullptr, s, kListColumns, &group);
    } else {
      // ListCol takes a pointer to a list it may change, so it gets a copy of the const one.
      std::vector<int> copy = widths;
      ListCol(LayoutStore, &copy, s, static_cast<uint8_t>(count));
    }
  }
};

}  // namespace

uint8_t WindowPos(uint8_t op, uint8_t slot, WinSlot* values) {
  return windowPos(gWindows, op, slot, values);
}

uint8_t WindowPos2(uint8_t op, uint8_t slot, WinSlot* values) {
  return windowPos(gWindows2, op, slot, values);
}

uint8_t ListCol(uint8_t op, std::vector<int>* list, uint8_t slot, uint8_t count, ListSlot* group) {
  bool slotOk = slot >= 1 && slot <= kListSlots;
  switch (op) {
    case LayoutLoad: return load(gColumns);
    case LayoutStore:
    case LayoutGet:
      if (!slotOk) return 1;
      if (isLayoutSlot(slot)) {
        if (group)
          for (int c = 0; c < kListColumns; ++c) {
            if (op == LayoutStore) {
              // Taken as given: the limits of storeColumns() apply only to the slots that use a
              // list.
              gColumns.at(c, slot) = group->WIDTH[c];
            } else {
              group->WIDTH[c] = gColumns.at(c, slot);
            }
          }
      } else if (list) {
        if (op == LayoutStore) {
          storeColumns(slot, *list, count);
        } else {
          applyColumns(slot, *list, count);
        }
      }
      return 1;
    case LayoutSave: return save(gColumns);
    case LayoutReset: gColumns.values = gColumns.defaults; return 1;
    default: return 1;
  }
}

namespace vm {

rt::ui::ColumnWidthStore& listColumns() {
  static ListColumnStore store;
  return store;
}

namespace {

// Compares the values in memory, so widths or positions set by hand to exactly the defaults count
// as built in. One differing field is enough for false, as is a slot out of range.
bool slotIsBuiltIn(const Table& t, int fields, uint8_t slot) {
  if (slot < 1 || slot > t.slots) return false;
  for (int f = 0; f < fields; ++f) {
    const auto i = static_cast<std::size_t>(f * t.slots + slot - 1);
    if (t.values[i] != t.defaults[i]) return false;
  }
  return true;
}

}  // namespace

bool windowSlotIsBuiltIn(uint8_t table, uint8_t slot) {
  // Any table number other than 2 means the first window table.
  return slotIsBuiltIn(table == 2 ? gWindows2 : gWindows, kWindowFields, slot);
}

bool listSlotIsBuiltIn(uint8_t slot) { return slotIsBuiltIn(gColumns, kListColumns, slot); }

bool saveLayoutsWhenFree() {
  // Nothing is written while a transaction is open; false tells the caller that the save is still
  // to be done. True does not report how the three saves went.
  if (rt::anyTransactionOpen()) return false;
  WindowPos(LayoutSave);
  WindowPos2(LayoutSave);
  ListCol(LayoutSave);
  return true;
}

// Works on memory only, so it belongs after the load, which would overwrite the reset values. An
// equal or newer stored version keeps the user's layouts.
bool resetLayoutsIfOlder(int32_t storedVersion) {
  if (storedVersion >= ProgramVersion) return false;
  WindowPos(LayoutReset);
  WindowPos2(LayoutReset);
  ListCol(LayoutReset);
  return true;
}

}  // namespace vm

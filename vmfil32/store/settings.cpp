/*
 * Holds two groups of settings in memory as byte images of their control records, and a third as a
 * plain array. Tables map each item number of the first two groups to an offset and a kind, so the
 * same load, save, set and get routines serve both. Konfig picks the routine and the group from
 * the operation number. Setting an item changes memory only; it reaches the record when the group
 * is saved.
 */
#include "vmfil32/store/settings.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>

#include "vmfil32/store/control_areas.h"

namespace {

using vm::ctl::kAreaSize;

// A Font item covers two neighbouring fields, the name and the size right behind it; the other
// kinds cover one.
enum class Kind { Long, Path, Font };

// Describes one item by its place in the area. The offset counts bytes, so the tables depend on
// the packed structs in the header.
struct ItemLayout {
  uint8_t item;
  std::size_t offset;
  Kind kind;
  int32_t defaultValue;  // given to a LONG item stored as 0; 0 = none
};

// Path and Font rows pass 0 as the default, because applyDefaults reads that column for Long items
// only.
#define VM_ITEM(group, field, item, kind, def) {item, offsetof(group, field), Kind::kind, def}

// The rows may stand in any order, since findItem searches by number. A new item needs a row here
// as well as its number and struct field.
const ItemLayout kGroup1Items[] = {
    VM_ITEM(ConfigGroup1, ShowToolTips, CfgShowToolTips, Long, 1),
    VM_ITEM(ConfigGroup1, LocatorDelay, CfgLocatorDelay, Long, 15),
    VM_ITEM(ConfigGroup1, Stored4, CfgStored4, Long, 1),
    VM_ITEM(ConfigGroup1, DefaultDatabase, CfgDefaultDatabase, Long, 0),
    VM_ITEM(ConfigGroup1, Stored9, CfgStored9, Long, 1),
    VM_ITEM(ConfigGroup1, DateFormat, CfgDateFormat, Long, 17),
    VM_ITEM(ConfigGroup1, ProgramVersion, CfgProgramVersion, Long, 0),
    VM_ITEM(ConfigGroup1, ImportFileType, CfgImportFileType, Long, 17),
    VM_ITEM(ConfigGroup1, TimeFormat, CfgTimeFormat, Long, 7),
    VM_ITEM(ConfigGroup1, TreeFormat, CfgTreeFormat, Long, 2),
    VM_ITEM(ConfigGroup1, ImportPath, CfgImportPath, Path, 0),
    VM_ITEM(ConfigGroup1, MailDatabase, CfgMailDatabase, Long, 0),
};

const ItemLayout kGroup2Items[] = {
    VM_ITEM(ConfigGroup2, TabColor, CfgTabColor, Long, 255),
    VM_ITEM(ConfigGroup2, ReadOnlyColor, CfgReadOnlyColor, Long, 0xC0C0C0),
    VM_ITEM(ConfigGroup2, KeepColor, CfgKeepColor, Long, 0x800000),
    VM_ITEM(ConfigGroup2, DeleteColor, CfgDeleteColor, Long, 255),
    VM_ITEM(ConfigGroup2, SpeedDupElim, CfgSpeedDupElim, Long, 4),
    VM_ITEM(ConfigGroup2, SpeedCountPurge, CfgSpeedCountPurge, Long, 4),
    VM_ITEM(ConfigGroup2, SpeedIndexing, CfgSpeedIndexing, Long, 4),
    VM_ITEM(ConfigGroup2, SpeedFindText, CfgSpeedFindText, Long, 4),
    VM_ITEM(ConfigGroup2, SpeedImport, CfgSpeedImport, Long, 4),
    VM_ITEM(ConfigGroup2, ShowTime, CfgShowTime, Long, 0),
    VM_ITEM(ConfigGroup2, ListFont, CfgListFont, Font, 0),
    VM_ITEM(ConfigGroup2, TextFont, CfgTextFont, Font, 0),
    VM_ITEM(ConfigGroup2, EntryFont, CfgEntryFont, Font, 0),
    VM_ITEM(ConfigGroup2, TreeFont, CfgTreeFont, Font, 0),
    VM_ITEM(ConfigGroup2, TreeFloating, CfgTreeFloating, Long, 0),
    VM_ITEM(ConfigGroup2, ForumTab, CfgForumTab, Long, 1),
    VM_ITEM(ConfigGroup2, MailTab, CfgMailTab, Long, 1),
    VM_ITEM(ConfigGroup2, NoAutoTree, CfgNoAutoTree, Long, 0),
    VM_ITEM(ConfigGroup2, FrameNotMaximized, CfgFrameNotMaximized, Long, 0),
    VM_ITEM(ConfigGroup2, TaskBlockFrom, CfgTaskBlockFrom, Long, 0),
    VM_ITEM(ConfigGroup2, TaskBlockTo, CfgTaskBlockTo, Long, 0),
    VM_ITEM(ConfigGroup2, TasksOff, CfgTasksOff, Long, 0),
    VM_ITEM(ConfigGroup2, ExitAfterTask, CfgExitAfterTask, Long, 0),
    VM_ITEM(ConfigGroup2, WrapColumn, CfgWrapColumn, Long, 78),
    VM_ITEM(ConfigGroup2, Stored59, CfgStored59, Long, 1),
    VM_ITEM(ConfigGroup2, HardCR, CfgHardCR, Long, 0),
};

#undef VM_ITEM

// Also the distance from a font's name to its size: ListFont starts at 40, so its size is at 40 +
// 20 = 60.
constexpr std::size_t kFontNameSize = sizeof(FontSetting::NAME);
constexpr std::size_t kPathSize = sizeof(ConfigGroup1::ImportPath);
const char kDefaultFontName[] = "Arial";
constexpr int32_t kDefaultFontSize = 8;

// A stored group: its record, its items and its area as memory holds it.
struct Group {
  uint8_t record;
  const ItemLayout* first;
  const ItemLayout* last;
  bool holdsCounter;  // record 1 also holds the ID counter
  uint8_t area[kAreaSize];
};

// Both areas start as zeros and hold real settings only after load.
Group gGroup1{CtlConfig1, std::begin(kGroup1Items), std::end(kGroup1Items), true, {}};
Group gGroup2{CtlConfig2, std::begin(kGroup2Items), std::end(kGroup2Items), false, {}};

constexpr uint8_t kGroup3First = CfgMailExport, kGroup3Last = CfgNewsExport;
// One slot for each number from 61 to 63, zero at start because it is static.
int32_t gGroup3[kGroup3Last - kGroup3First + 1];

// Copies bytes instead of casting the pointer, because packed fields can lie at odd offsets such
// as 167.
int32_t longAt(const uint8_t* area, std::size_t offset) {
  int32_t v;
  std::memcpy(&v, area + offset, sizeof v);
  return v;
}

void setLongAt(uint8_t* area, std::size_t offset, int32_t v) {
  std::memcpy(area + offset, &v, sizeof v);
}

// Fills the whole field: longer text is cut, shorter text is padded with spaces, and no end mark
// is written. "Arial" in a 20-byte field becomes 5 letters and 15 spaces.
void setTextAt(uint8_t* area, std::size_t offset, std::size_t width, std::string_view text) {
  std::size_t n = std::min(text.size(), width);
  std::memcpy(area + offset, text.data(), n);
  std::memset(area + offset + n, ' ', width - n);
}

const ItemLayout* findItem(const Group& g, uint8_t item) {
  for (const ItemLayout* s = g.first; s != g.last; ++s)
    if (s->item == item) return s;
  return nullptr;
}

// A first byte of 0 means unset for every font. A name of nothing but spaces counts as unset for
// the tree font only; the other fonts keep it.
bool fontNameUnset(const uint8_t* name, uint8_t item) {
  if (name[0] == 0) return true;
  if (item != CfgTreeFont) return false;
  for (std::size_t i = 0; i < kFontNameSize; ++i)
    if (name[i] != ' ') return false;
  return true;
}

// Fills in missing values in memory only. The name and the size of a font are tested separately,
// so a stored name with size 0 keeps the name and gets size 8. Paths have no default and are left
// alone.
void applyDefaults(Group& g) {
  for (const ItemLayout* s = g.first; s != g.last; ++s) {
    if (s->kind == Kind::Long) {
      if (longAt(g.area, s->offset) == 0 && s->defaultValue != 0)
        setLongAt(g.area, s->offset, s->defaultValue);
    } else if (s->kind == Kind::Font) {
      if (fontNameUnset(g.area + s->offset, s->item))
        setTextAt(g.area, s->offset, kFontNameSize, kDefaultFontName);
      if (longAt(g.area, s->offset + kFontNameSize) == 0)
        setLongAt(g.area, s->offset + kFontNameSize, kDefaultFontSize);
    }
  }
}

// Makes sure the record exists, then reads, completes and rewrites it in one held step. Whichever
// way this ends, the area in memory has its defaults applied, so later reads find usable values.
uint8_t load(Group& g) {
  vm::ctl::Session control;
  const uint8_t zeros[kAreaSize] = {};
  // When the add fails, the held read below reports it.
  vm::ctl::ensure(g.record, zeros, g.holdsCounter ? vm::ctl::kFirstId : 0);
  // The order matters: the stored area is copied out first, completed in memory and then copied
  // back, so that record and memory end up the same.
  auto result = vm::ctl::rewrite(g.record, [&](ControlRecord& rec) {
    std::memcpy(g.area, rec.CTLFIELD, kAreaSize);
    applyDefaults(g);
    std::memcpy(rec.CTLFIELD, g.area, kAreaSize);
    if (g.holdsCounter && rec.NEXTNUMBER < vm::ctl::kFirstId) rec.NEXTNUMBER = vm::ctl::kFirstId;
  });
  if (result == vm::ctl::Rewrite::NotHeld) {
    // Another user holds the record: this run works with the stored items.
    if (vm::ctl::read(g.record) == 0) std::memcpy(g.area, CTL.CTLFIELD, kAreaSize);
    applyDefaults(g);
    return 1;
  }
  // Nothing could be stored, but the defaults still go into memory before the failure is reported.
  if (result == vm::ctl::Rewrite::Failed) {
    applyDefaults(g);
    return vm::ctl::unavailable();
  }
  return 1;
}

// Writes the whole area, reserved bytes included, as memory holds it. The group must have been
// loaded before, or the zeros from the start would replace the stored settings.
uint8_t save(Group& g) {
  vm::ctl::Session control;
  auto result = vm::ctl::rewrite(
      g.record, [&](ControlRecord& rec) { std::memcpy(rec.CTLFIELD, g.area, kAreaSize); });
  return result == vm::ctl::Rewrite::Failed ? vm::ctl::unavailable() : 1;
}

// An item of another group stops the program when `strict`, else does nothing.
uint8_t set(Group& g, uint8_t item, int32_t value, const std::string& text, bool strict) {
  const ItemLayout* s = findItem(g, item);
  if (!s) {
    if (strict) vm::ctl::invalidItem();
    return 1;
  }
  switch (s->kind) {
    case Kind::Long:
      setLongAt(g.area, s->offset, value);
      break;
    case Kind::Path:
      // Tested before anything is written, so a path that is too long leaves the old one in place.
      if (!vm::ctl::pathFits(text, kPathSize)) return 0;
      setTextAt(g.area, s->offset, kPathSize, rt::clipped(text));
      break;
    case Kind::Font:
      setTextAt(g.area, s->offset, kFontNameSize, text);
      setLongAt(g.area, s->offset + kFontNameSize, value);
      break;
  }
  return 1;
}

// Changes only the arguments that belong to the item's kind: a Long leaves text alone, a Path
// leaves value alone, and an unknown item leaves both.
uint8_t get(const Group& g, uint8_t item, int32_t& value, std::string& text, bool strict) {
  const ItemLayout* s = findItem(g, item);
  if (!s) {
    if (strict) vm::ctl::invalidItem();
    return 1;
  }
  const char* at = reinterpret_cast<const char*>(g.area) + s->offset;
  switch (s->kind) {
    case Kind::Long:
      value = longAt(g.area, s->offset);
      break;
    case Kind::Path:
      text = vm::ctl::fieldText(at, kPathSize);
      break;
    case Kind::Font:
      text = vm::ctl::fieldText(at, kFontNameSize);
      value = longAt(g.area, s->offset + kFontNameSize);
      break;
  }
  return 1;
}

// Turns an item number into its slot, for example 62 into index 1. Numbers outside the group give
// null, which both callers test.
int32_t* group3Item(uint8_t item) {
  return item >= kGroup3First && item <= kGroup3Last ? &gGroup3[item - kGroup3First] : nullptr;
}

}  // namespace

// Both value and text are references because the set operations read them and the get operations
// write them. Callers must pass variables even for a load or save, which ignore them.
uint8_t Konfig(uint8_t op, uint8_t item, int32_t& value, std::string& text) {
  switch (op) {
    case KonfigLoad1: return load(gGroup1);
    case KonfigSet1: return set(gGroup1, item, value, text, true);
    case KonfigGet1: return get(gGroup1, item, value, text, true);
    case KonfigSave1: return save(gGroup1);
    case KonfigLoad2: return load(gGroup2);
    case KonfigSet2: return set(gGroup2, item, value, text, false);
    case KonfigGet2: return get(gGroup2, item, value, text, false);
    case KonfigSave2: return save(gGroup2);
    case KonfigSet3:
      if (int32_t* v = group3Item(item)) *v = value;
      return 1;
    case KonfigGet3:
      if (int32_t* v = group3Item(item)) value = *v;
      return 1;
    default: return 1;
  }
}

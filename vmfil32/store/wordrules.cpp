/*
 * Keeps four 256-entry tables indexed by character code and stores them as one run of 1024 bytes
 * cut into control records. Loading starts from the built-in rules, lays the stored slices over
 * them and creates records that are absent; saving writes the tables back slice by slice. The
 * tables are plain globals without a lock.
 */
#include "vmfil32/store/wordrules.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "runtime/records/error.h"
#include "runtime/text/upper.h"
#include "vmfil32/store/control_areas.h"

uint8_t StartWordHash[256];
uint8_t InWordHash[256];
uint8_t EndWordHash[256];
uint8_t IsJunkHash[256];

namespace {

constexpr std::size_t kTableSize = 256;
constexpr std::size_t kRulesSize = 4 * kTableSize;  // the four tables end to end
// This order is the stored layout: byte 300 is entry 44 of StartWordHash (300 / 256 = 1, remainder
// 44). Reordering would misread existing records.
uint8_t* const kStored[4] = {IsJunkHash, StartWordHash, InWordHash, EndWordHash};
constexpr std::size_t kStartOfStart = kTableSize;   // where StartWordHash begins in the 1024 bytes

struct Range {
  int from, to;  // character codes, inclusive
};

void setEntries(uint8_t* table, std::initializer_list<Range> ranges, uint8_t value = 1) {
  for (Range r : ranges)
    for (int c = r.from; c <= r.to; ++c) table[c] = value;
}

// Byte `k` of the 1024 stored bytes.
uint8_t& storedByte(std::size_t k) { return kStored[k / kTableSize][k % kTableSize]; }

// The bytes of record `n` within the 1024: [first, first + count).
std::size_t sliceStart(uint8_t n) { return (n - CtlWordRulesFirst) * vm::ctl::kAreaSize; }
// The last slice may be shorter than a control area, as the 1024 bytes end first.
std::size_t sliceSize(uint8_t n) {
  return std::min(vm::ctl::kAreaSize, kRulesSize - sliceStart(n));
}

void copyOut(uint8_t n, uint8_t* area) {
  for (std::size_t i = 0; i < sliceSize(n); ++i) area[i] = storedByte(sliceStart(n) + i);
}

// The rules of a stored slice, IsJunkHash aside.
void copyIn(uint8_t n, const uint8_t* area) {
  // The first 256 bytes are passed over, so IsJunkHash keeps its built-in values whatever a record
  // holds.
  for (std::size_t i = 0; i < sliceSize(n); ++i)
    if (sliceStart(n) + i >= kStartOfStart) storedByte(sliceStart(n) + i) = area[i];
}

// DefaultWordRules writes mainly the codes it lists, so the tables are cleared first to drop
// earlier entries.
void builtInRules() {
  for (uint8_t* t : kStored) std::memset(t, 0, kTableSize);
  DefaultWordRules();
}

}  // namespace

void DefaultWordRules() {
  setEntries(IsJunkHash, {{43, 43}, {45, 46}, {48, 57}}, 1);
  setEntries(IsJunkHash, {{58, 58}, {77, 77}, {80, 80}, {88, 88}, {91, 91}, {93, 93},
                          {135, 135}, {160, 160}, {163, 163}, {180, 180}},
             2);
  setEntries(IsJunkHash, {{65, 70}, {72, 72}}, 3);
  setEntries(StartWordHash, {{0, 47}, {58, 64}, {91, 91}, {93, 93}, {95, 96}, {123, 126},
                             {133, 135}, {145, 148}, {160, 160}, {180, 180}});
  setEntries(InWordHash, {{0, 45}, {47, 47}, {59, 64}, {91, 91}, {93, 93}, {96, 96}, {123, 125},
                          {133, 135}, {160, 160}, {180, 180}});
  InWordHash[46] = 0;
  // EndWordHash is InWordHash plus a few codes, so the copy must follow the last change to
  // InWordHash. Code 46, for example, ends as 0 there but 1 here.
  std::memcpy(EndWordHash, InWordHash, kTableSize);
  setEntries(EndWordHash, {{46, 46}, {58, 58}, {95, 95}, {126, 126}, {145, 148}});
}

void LoadWordRules() {
  rt::resetUpperCaseMap();
  builtInRules();
  vm::ctl::Session control;
  bool unreadable = false;
  for (uint8_t n = CtlWordRulesFirst; n <= CtlWordRulesLast; ++n) {
    int e = vm::ctl::read(n);
    if (e == rt::NoError) {
      copyIn(n, CTL.CTLFIELD);
    } else if (e == rt::ErrRecordNotFound) {
      uint8_t area[vm::ctl::kAreaSize] = {};
      // copyIn touches only its own slice, so this one still holds the built-in rules, and those
      // become the new record.
      copyOut(n, area);
      vm::ctl::ensure(n, area);
    } else {
      unreadable = true;
    }
  }
  // One unreadable record discards the slices already copied in, so stored and built-in rules are
  // not mixed.
  if (unreadable) builtInRules();
}

bool SaveWordRules() {
  vm::ctl::Session control;
  // A failed record does not stop the loop; the remaining slices are still written and the result
  // is false.
  bool all = true;
  for (uint8_t n = CtlWordRulesFirst; n <= CtlWordRulesLast; ++n)
    if (vm::ctl::rewrite(n, [n](ControlRecord& rec) { copyOut(n, rec.CTLFIELD); }) !=
        vm::ctl::Rewrite::Done)
      all = false;
  return all;
}

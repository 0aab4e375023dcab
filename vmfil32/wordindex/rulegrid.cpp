/*
 * Holds a 256-row working copy of the three word-rule tables, filled either from the tables or
 * from one set of saved records. Edits go through toggle(), which keeps the inside and end rules
 * consistent, and toTables() puts the result into the shared tables. Saved sets are read by one
 * cursor loop that hands each record to a callback, used both to list the names and to fill a
 * grid.
 */
#include "vmfil32/wordindex/rulegrid.h"

#include <algorithm>
#include <bitset>

#include "runtime/records/error.h"
#include "runtime/text/str.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/store/wordrules.h"
#include "vmfil32/wordindex/database_indexes.h"

namespace vm::words {
namespace {

uint8_t* const kTables[3] = {StartWordHash, InWordHash, EndWordHash};  // by RuleColumn

// Reads the active database's saved sets in key order, one call per record.
// Nothing when no database is active or it has no saved sets.
template <class Each>
void readWordDef(Each each) {
  const std::string dirnamn = rt::clip(Mem.Dirnamn.view());
  if (Mem.ForumNumber == 0 || dirnamn.empty()) return;
  FileAtPath sets(FnWordDef, dirnamn, rt::OpenMode::ReadOnly);
  if (sets.error()) return;
  rt::Cursor c(sets.file(), &sets.file().key(0));
  rt::Row row;
  WordDefRecord r;
  while (c.next(row) == rt::NoError) {
    std::copy_n(row.image.data(), sizeof r, reinterpret_cast<char*>(&r));
    each(r);
  }
}

}  // namespace

RuleGrid::RuleGrid() { fromTables(); }

std::vector<std::string> RuleGrid::setNames() {
  std::vector<std::string> names{kCurrentRuleSet};
  readWordDef([&](const WordDefRecord& r) {
    std::string name = r.SETNAME.clip();
    // Key order puts a set's records side by side, so comparing with the last name is enough: 256
    // records of one set add one name.
    if (names.back() != name) names.push_back(std::move(name));
  });
  return names;
}

void RuleGrid::load(const std::string& set) {
  set_ = set;
  if (set == kCurrentRuleSet || !fromWordDef(set)) fromTables();
}

void RuleGrid::fromTables() {
  for (int c = 0; c < 256; ++c) {
    rows_[c].code = static_cast<uint8_t>(c);
    for (int k = 0; k < 3; ++k) rows_[c].rule[k] = kTables[k][c] ? 1 : 0;
  }
}

bool RuleGrid::fromWordDef(const std::string& set) {
  // Filled apart from rows_, so a set that turns out incomplete leaves the grid as it was.
  Rows rows;
  std::bitset<256> seen;
  size_t records = 0;
  readWordDef([&](const WordDefRecord& r) {
    if (r.SETNAME.clip() != set) return;
    ++records;
    seen.set(r.ID);
    rows[r.ID] = RuleRow{r.ID, {r.STARTWORD ? uint8_t{1} : uint8_t{0},
                                r.INWORD ? uint8_t{1} : uint8_t{0},
                                r.ENDWORD ? uint8_t{1} : uint8_t{0}}};
  });
  // Both tests are needed: 256 records with one code twice leave another code unseen, and 257
  // records can cover every code and still hold a duplicate.
  if (records != 256 || !seen.all()) return false;
  rows_ = rows;
  return true;
}

bool RuleGrid::toggle(uint8_t code, RuleColumn column) {
  RuleRow& r = rows_[code];
  uint8_t& rule = r.rule[column];
  if (column == RuleEnd && rule == 1 && r.rule[RuleInside] == 1) return false;
  rule = rule ? 0 : 1;
  // A character that cannot stand inside a word cannot end one.
  if (column == RuleInside && rule == 1) r.rule[RuleEnd] = 1;
  return true;
}

// A nonzero table byte counts as 1, so a table holding 2 where the grid holds 1 is no difference.
bool RuleGrid::differsFromTables() const {
  for (const RuleRow& r : rows_)
    for (int k = 0; k < 3; ++k)
      if (r.rule[k] != (kTables[k][r.code] ? 1 : 0)) return true;
  return false;
}

void RuleGrid::toTables() const {
  for (const RuleRow& r : rows_)
    for (int k = 0; k < 3; ++k) kTables[k][r.code] = r.rule[k];
}

}  // namespace vm::words

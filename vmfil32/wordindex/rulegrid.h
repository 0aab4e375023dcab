// The rule grid of the word index setup: for each of the 256 character codes
// whether the character may start a word, stand inside one and end one, as
// the user edits them before they become the word-rule tables. A grid is
// loaded from the tables in memory ("Current Selection") or from a rule set
// saved in the active database's WordDef file (256 records a set); clicks
// change only the grid, and the tables change when the grid is applied.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vm::words {

// The name that stands for the tables in memory.
inline constexpr const char* kCurrentRuleSet = "Current Selection";

enum RuleColumn : uint8_t { RuleStart, RuleInside, RuleEnd };

// 1 = not allowed, 0 = allowed, as in the tables.
struct RuleRow {
  uint8_t code = 0;
  uint8_t rule[3] = {};  // by RuleColumn
};

class RuleGrid {
 public:
  using Rows = std::array<RuleRow, 256>;

  RuleGrid();

  // The names of the saved sets, "Current Selection" first, in key order.
  static std::vector<std::string> setNames();

  // Loads a set: a saved set when it holds exactly one record for each
  // code, otherwise (always for "Current Selection") the tables in memory.
  void load(const std::string& set);
  const std::string& setName() const { return set_; }
  const Rows& rows() const { return rows_; }

  // A click on a cell. Start toggles. Inside: allowed -> not allowed makes
  // the end not allowed too; not allowed -> allowed changes the inside only.
  // End toggles, except that it cannot become allowed while the inside is
  // not: false then, and nothing changes.
  bool toggle(uint8_t code, RuleColumn column);

  // Whether the grid differs from the tables in memory.
  bool differsFromTables() const;
  // Copies the grid into StartWordHash, InWordHash and EndWordHash.
  void toTables() const;

 private:
  void fromTables();
  bool fromWordDef(const std::string& set);

  Rows rows_;
  std::string set_ = kCurrentRuleSet;
};

}  // namespace vm::words

// Where lists keep their column widths between runs.
//
// Each list takes its widths from a numbered slot when its window opens and
// gives them back when it closes. Widths are in dialog units. The store
// decides what it keeps (the list only hands over what it shows).
#pragma once

#include <vector>

namespace rt::ui {

class ColumnWidthStore {
 public:
  virtual ~ColumnWidthStore() = default;
  // The stored widths of the slot's first `count` columns; 0 where none is stored.
  virtual std::vector<int> columnWidths(int slot, int count) = 0;
  // Takes the widths of the slot's first columns as the list shows them now.
  virtual void storeColumnWidths(int slot, const std::vector<int>& widths) = 0;
  // Whether the slot's widths are the user's own (kept as they are) rather
  // than built-in ones, which a column widens to show its values whole.
  virtual bool widthsOfTheUser(int /*slot*/) { return true; }
};

}  // namespace rt::ui

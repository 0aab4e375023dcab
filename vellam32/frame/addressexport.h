// What the address book export window decides, apart from its widgets: the
// layouts the active database's kind offers, the layout remembered for the
// kind and the file name each proposes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vmfil32/export/copyaddress.h"

namespace v32 {

class AddressExportLogic {
 public:
  // For the active database's kind, at the layout remembered for it.
  AddressExportLogic();

  const std::vector<vm::exporting::FormatChoice>& choices() const { return choices_; }
  // The row of the current layout in choices().
  int currentRow() const;
  int32_t format() const { return format_; }
  // The name proposed for the current layout.
  std::string proposedName() const;
  // Takes the layout of the row and remembers it for the kind; false for a
  // row that is none.
  bool choose(int row);

 private:
  uint8_t kind_;
  int32_t format_;
  std::vector<vm::exporting::FormatChoice> choices_;
};

}  // namespace v32

/*
 * Offers the address book layouts for the active database's kind and stores each one picked, so
 * that a later window starts with it.
 */
#include "vellam32/frame/addressexport.h"

#include "vmfil32/store/globals.h"
#include "vmfil32/store/record_kinds.h"

namespace v32 {

AddressExportLogic::AddressExportLogic()
    : kind_(activeKind()),
      format_(vm::exporting::storedExportFormat(kind_)),
      choices_(vm::exporting::exportFormats(kind_)) {}

int AddressExportLogic::currentRow() const {
  for (std::size_t i = 0; i < choices_.size(); ++i)
    if (choices_[i].format == format_) return static_cast<int>(i);
  // A stored layout that the kind does not offer shows as row 0, while format_ keeps the stored
  // value until a row is chosen.
  return 0;
}

std::string AddressExportLogic::proposedName() const { return vm::exporting::proposedAddressBook(format_); }

bool AddressExportLogic::choose(int row) {
  if (row < 0 || row >= static_cast<int>(choices_.size())) return false;
  format_ = choices_[static_cast<std::size_t>(row)].format;
  vm::exporting::storeExportFormat(kind_, format_);
  return true;
}

}  // namespace v32

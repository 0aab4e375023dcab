/*
 * Runs each service through the function bound for it, or through a built-in fallback when none
 * is, so a context with nothing bound can still be used.
 */
#include "vmfil32/formats/import_context.h"

#include "vmfil32/formats/textbits.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/import_writes.h"

bool HeaderContext::isTargetKnown(std::string_view name) const { return targetKnown && targetKnown(name); }

uint8_t HeaderContext::classify(std::string& senderAddress, std::string& receiverAddress) const {
  if (classifyMail) return classifyMail(senderAddress, receiverAddress);
  // Both addresses are overwritten; the receiver passed in plays no part here.
  senderAddress = vm::fmt::lowerText(senderAddress);
  receiverAddress = ownerAddressLower();
  return 1;
}

void HeaderContext::messageId(std::string_view id, uint32_t number) const {
  if (addMessageId) {
    addMessageId(id, number);
  } else {
    appendTempId(id, number);
  }
}

std::string HeaderContext::ownerAddressLower() const { return vm::fmt::lowerText(vm::fmt::trim(ownerAddress)); }

void appendTempId(std::string_view id, uint32_t number) {
  // TID is the shared record buffer, so both fields are set before the append.
  TID.IDSTRING = id;
  TID.MSGNUMBER = number;
  vm::appendTemporary(TempID);
}

/*
 * Keeps one process-wide merge definition that one caller fills and another copies out, and shows
 * the message box that refuses databases of different kinds.
 */
#include "vmfil32/import/mergedef.h"

#include <algorithm>
#include <cstring>

#include "runtime/ui/message.h"

namespace {

MergeDefinition& stored() {
  static MergeDefinition block;
  return block;
}

}  // namespace

void MergeDef(uint8_t mode, int32_t length, MergeDefinition& block) {
  // A negative length copies nothing, and a length of 400 is cut to 330, so neither block is
  // overrun.
  const auto n = static_cast<std::size_t>(std::clamp<int32_t>(length, 0, sizeof(MergeDefinition)));
  if (mode == MergeDefStore) std::memcpy(static_cast<void*>(&stored()), &block, n);
  if (mode == MergeDefLoad) std::memcpy(static_cast<void*>(&block), &stored(), n);
}

void refuseMergeOfKinds() {
  rt::ui::message(
      "You cannot merge different kinds of databases - they both will have to be either Mail, "
      "Forum or Newsgroup!",
      "Illegal selection!", rt::ui::Icon::Information);
}

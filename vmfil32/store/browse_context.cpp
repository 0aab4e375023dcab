/*
 * Keeps one static group for each browse and moves raw bytes in or out through a single copy
 * routine.
 */
#include "vmfil32/store/browse_context.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

MailContextGroup gMailContext;
ContextGroup gContext;

void copyContext(uint8_t op, void* stored, std::size_t storedSize, int32_t length, void* group) {
  // This test must precede the cast below: a negative length would turn into a huge size_t and
  // pass as a full-size copy.
  if (!group || length <= 0) return;
  std::size_t n = std::min(storedSize, static_cast<std::size_t>(length));
  if (op == ContextStore) {
    std::memcpy(stored, group, n);
  } else if (op == ContextFetch) {
    std::memcpy(group, stored, n);
  }
}

}  // namespace

void MailContext(uint8_t op, int32_t length, void* group) {
  copyContext(op, &gMailContext, sizeof gMailContext, length, group);
}

void Context(uint8_t op, int32_t length, void* group) {
  copyContext(op, &gContext, sizeof gContext, length, group);
}

// A source held in memory, read in blocks as the readers read RawFile.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "vmfil32/import/reader.h"

namespace importtest {

// Blocks of an in-memory source; block `failAt` cannot be read.
inline vm::import::BlockReader memoryBlocks(const std::string& src, int64_t failAt = -1) {
  using vm::import::kSourceBlock;
  return [src, failAt](uint64_t n, char* out) -> long {
    if (static_cast<int64_t>(n) == failAt) return -1;
    std::memset(out, ' ', kSourceBlock);
    if (n * kSourceBlock >= src.size()) return 0;
    std::size_t len = std::min(kSourceBlock, src.size() - n * kSourceBlock);
    std::memcpy(out, src.data() + n * kSourceBlock, len);
    return static_cast<long>(len);
  };
}

}  // namespace importtest

// The bytes of a filing cabinet as its readers take them: a forward cursor
// over the source, read in 10000-byte blocks through SourceCursor, whose
// every read is bounded by an end the reader sets (the end of the file, of
// a header block or of an object). A read that would pass the end takes
// nothing, leaves the cursor at the end and marks it short, so a damaged
// length or count can neither read outside the file nor loop without end;
// the reader checks isShort() where a group of fields ends. Numbers are
// little-endian and unsigned; a string is a length byte and that many
// bytes. A block that cannot be read ends the source where it begins.
//
// Also here: what both cabinet readers tell the user about a damaged file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vmfil32/import/reader.h"

namespace vm::import {

class CabinetBytes {
 public:
  // From the first byte of a source of `size` bytes, bounded by its end.
  void start(uint32_t size, BlockReader blocks);
  // The same on the open RawFile, whose size bounds ImportFileSize.
  void startRawFile();

  uint32_t at() const { return in_.consumed(); }  // bytes consumed: the offset of the next byte
  uint32_t size() const { return size_; }  // the bytes of the source that can be read
  uint32_t end() const { return end_; }
  uint32_t left() const { return end_ - at(); }
  // Reads stop at `end` (never beyond the source); the end before is returned.
  uint32_t bound(uint32_t end);
  bool isShort() const { return short_; }
  void clearShort() { short_ = false; }

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  void skip(uint32_t n);
  // A string of which the first `keep` characters are returned; one that
  // runs past the end is blank.
  std::string str(std::size_t keep);
  // `n` bytes, of which the first `keep` are returned.
  std::string bytes(uint32_t n, std::size_t keep);
  // Up to `n` bytes from the cursor on, without moving it (at most 10000).
  std::string_view peek(std::size_t n) const;
  // Moves to the first place before `before` where `pattern` begins and
  // lies within the end (true), or to `before` (false).
  bool find(std::string_view pattern, uint32_t before);

 private:
  // Takes `n` bytes, or marks the cursor short and moves to the end.
  bool take(uint32_t n);
  void advance(uint32_t n);
  uint32_t number(int width);

  SourceCursor in_;
  uint32_t size_ = 0;
  uint32_t end_ = 0;
  bool short_ = false;
};

// The box about a damaged cabinet (ProgressSource names the file): `what`
// is wrong with it, and `skipped` of its messages were counted as skipped.
void warnDamagedCabinet(std::string_view what, uint32_t skipped);

}  // namespace vm::import

/*
 * Checks a cursor that reads numbers, strings and patterns from a source delivered in blocks. Each
 * test builds a string, wraps it with over() and compares the values read with the position
 * reached. Two limits run through the tests: the bound, which can be moved, and the source's size,
 * which shrinks when a block cannot be read. Crossing either marks the cursor short until
 * clearShort().
 */
#include "vmfil32/import/cabinet_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vmfil32/import/memory_blocks.h"

namespace {

using importtest::memoryBlocks;
using vm::import::CabinetBytes;
using vm::import::kSourceBlock;

// The default failAt of -1 makes no block fail; a number from 0 up names the block that cannot be
// read.
CabinetBytes over(const std::string& src, int64_t failAt = -1) {
  CabinetBytes b;
  b.start(static_cast<uint32_t>(src.size()), memoryBlocks(src, failAt));
  return b;
}

// A read that does not fit takes nothing, ends at the bound and marks the
// cursor short; what was read before stays.
TEST(CabinetBytes, ReadsThatDoNotFitStopAtTheEnd) {
  // The literals are split because a hex escape would swallow the letters a to f after it. str(2)
  // returns two characters but passes the length byte and all three letters, ending at 4.
  CabinetBytes b = over(std::string("\x03" "abc" "\x05" "de" "\x01\x02", 9));
  EXPECT_EQ(b.str(2), "ab");
  EXPECT_FALSE(b.isShort());
  EXPECT_EQ(b.at(), 4u);
  EXPECT_EQ(b.str(10), "");  // its length 5 runs past the end
  EXPECT_TRUE(b.isShort());
  EXPECT_EQ(b.at(), 9u);
  EXPECT_EQ(b.u8(), 0);

  b = over(std::string("\x01\x02\x03\x04\x05\x06", 6));
  b.bound(3);
  EXPECT_EQ(b.u16(), 0x0201);
  EXPECT_EQ(b.u16(), 0);
  EXPECT_TRUE(b.isShort());
  EXPECT_EQ(b.at(), 3u);
  b.clearShort();
  // bound() returns the bound it replaces, here 3.
  EXPECT_EQ(b.bound(100), 3u);
  EXPECT_EQ(b.end(), 6u);  // never beyond the source
  // bytes(3, 2) passes three bytes and returns the first two.
  EXPECT_EQ(b.bytes(3, 2), "\x04\x05");
  EXPECT_EQ(b.left(), 0u);
  b.skip(1);
  EXPECT_TRUE(b.isShort());
}

TEST(CabinetBytes, NumbersAcrossBlockBoundariesReadWhole) {
  // The four bytes are split 3 + 1, 1 + 3, 2 + 2 and 1 + 3 between neighbouring blocks.
  for (std::size_t at : {kSourceBlock - 3, kSourceBlock - 1, 2 * kSourceBlock - 2, 3 * kSourceBlock - 1}) {
    SCOPED_TRACE(at);
    std::string src(at, 'x');
    src += std::string("\x78\x56\x34\x12", 4) + "\x04" "text" "z";
    CabinetBytes b = over(src);
    b.skip(static_cast<uint32_t>(at));
    EXPECT_EQ(b.u32(), 0x12345678u);
    EXPECT_EQ(b.str(10), "text");
    EXPECT_EQ(b.bytes(1, 1), "z");
    EXPECT_FALSE(b.isShort());
    EXPECT_EQ(b.left(), 0u);
  }
}

TEST(CabinetBytes, LongSkipsAndLongReadsCrossBlocks) {
  std::string src(5 * kSourceBlock + 7, 'a');
  src.replace(4 * kSourceBlock + 3, 4, "\x04\x03\x02\x01");
  CabinetBytes b = over(src);
  b.skip(4 * kSourceBlock + 3);
  EXPECT_EQ(b.u32(), 0x01020304u);
  b = over(src);
  b.bound(3 * kSourceBlock);
  b.skip(2 * kSourceBlock + 5);
  b.skip(kSourceBlock);  // past the bound: to the bound, short
  EXPECT_TRUE(b.isShort());
  EXPECT_EQ(b.at(), 3 * kSourceBlock);
  b.clearShort();
  b.bound(b.size());
  // The cursor moves from 3 to 4 blocks less one byte, so the eight bytes kept are four fillers
  // and the number.
  b.skip(kSourceBlock - 1);
  EXPECT_EQ(b.bytes(static_cast<uint32_t>(kSourceBlock + 3), 8), "aaaa\x04\x03\x02\x01");
  EXPECT_EQ(b.left(), 5u);
}

// A block that cannot be read ends the source where it begins.
TEST(CabinetBytes, AnUnreadableBlockEndsTheSource) {
  const std::string src(4 * kSourceBlock, 'y');
  CabinetBytes b = over(src, 2);
  EXPECT_EQ(b.bytes(static_cast<uint32_t>(src.size()), 0), "");
  EXPECT_TRUE(b.isShort());
  EXPECT_LE(b.size(), 2 * kSourceBlock);
  EXPECT_EQ(b.at(), b.size());
  EXPECT_EQ(over(src, 0).size(), 0u);
}

TEST(CabinetBytes, FindStopsAtEachPatternThatBeginsBeforeItsLimit) {
  const std::string marker = "~CS~FCR~";
  std::string src(3 * kSourceBlock, '.');
  const std::size_t places[] = {5, kSourceBlock - 4, 2 * kSourceBlock - 8, 2 * kSourceBlock - 1};
  for (std::size_t p : places) src.replace(p, marker.size(), marker);
  // The second marker begins at 107, on the closing tilde of the first.
  src.replace(100, 15, "~CS~FCR~CS~FCR~");  // overlapping: both found when stepped one by one
  CabinetBytes b = over(src);
  std::vector<uint32_t> found;
  while (b.find(marker, b.size())) {
    found.push_back(b.at());
    b.skip(1);
  }
  EXPECT_EQ(found, (std::vector<uint32_t>{5, 100, 107, kSourceBlock - 4, 2 * kSourceBlock - 8, 2 * kSourceBlock - 1}));
  EXPECT_EQ(b.at(), b.size());

  b = over(src);
  b.skip(6);
  // A marker beginning at 100 is not before the limit 100, but it is before 101.
  EXPECT_FALSE(b.find(marker, 100));
  EXPECT_EQ(b.at(), 100u);
  EXPECT_TRUE(b.find(marker, 101));
  b = over(src.substr(0, 2 * kSourceBlock + 3));
  b.skip(2 * kSourceBlock - 7);
  EXPECT_FALSE(b.find(marker, b.size()));  // the last one lies past the end
}

}  // namespace

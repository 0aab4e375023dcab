/*
 * Reads the numbers, strings and raw bytes of a cabinet file through a forward cursor, where
 * `end_` bounds what a field may use and `size_` what the source can deliver. A field first asks
 * take() whether it fits and then moves on with advance(), which lowers both limits when a block
 * cannot be read. The short mark outlasts later reads, so a caller can read a group of fields and
 * look at it once.
 */
#include "vmfil32/import/cabinet_bytes.h"

#include <algorithm>

#include "runtime/ui/message.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/source_files.h"

namespace vm::import {

void CabinetBytes::start(uint32_t size, BlockReader blocks) {
  in_.start(size, std::move(blocks));
  size_ = in_.have() ? size : 0;
  end_ = size_;
  short_ = false;
}

void CabinetBytes::startRawFile() {
  const int64_t real = RawFile.size();
  start(static_cast<uint32_t>(std::clamp<int64_t>(real, 0, ImportFileSize)), rawFileBlocks());
}

uint32_t CabinetBytes::bound(uint32_t end) {
  const uint32_t before = end_;
  // An end behind the cursor becomes the cursor's own position, so left() cannot wrap below zero:
  // at offset 50, bound(30) sets 50. Handing the returned value back to bound() restores the outer
  // limit.
  end_ = std::clamp(end, at(), size_);
  return before;
}

// The cursor steps over at most a look-ahead (one block) at a time.
void CabinetBytes::advance(uint32_t n) {
  while (n > 0 && in_.have()) {
    const uint32_t step = std::min<uint32_t>(n, static_cast<uint32_t>(kSourceBlock));
    in_.advance(step);
    n -= step;
  }
  // Nothing at hand before the end: a block could not be read, and the
  // source ends here.
  if (!in_.have()) {
    size_ = std::min(size_, at());
    end_ = std::min(end_, size_);
  }
}

// Success leaves the cursor where it is, so the caller still has to advance over the bytes.
bool CabinetBytes::take(uint32_t n) {
  if (n <= left()) return true;
  short_ = true;
  advance(left());
  return false;
}

std::string_view CabinetBytes::peek(std::size_t n) const {
  return at() >= end_ ? std::string_view{} : in_.peek(std::min<std::size_t>(n, end_ - at()));
}

uint32_t CabinetBytes::number(int width) {
  if (!take(static_cast<uint32_t>(width))) return 0;
  const std::string_view b = peek(static_cast<std::size_t>(width));
  // The field fits the bound, but peek() can still give fewer bytes when a block cannot be read.
  if (b.size() < static_cast<std::size_t>(width)) {
    short_ = true;
    return 0;
  }
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
  advance(static_cast<uint32_t>(width));
  return v;
}

uint8_t CabinetBytes::u8() { return static_cast<uint8_t>(number(1)); }
uint16_t CabinetBytes::u16() { return static_cast<uint16_t>(number(2)); }
uint32_t CabinetBytes::u32() { return number(4); }

void CabinetBytes::skip(uint32_t n) {
  if (take(n)) advance(n);
}

std::string CabinetBytes::str(std::size_t keep) {
  const uint8_t n = u8();
  // A mark left by an earlier read counts too: the string is then blank and only its length byte
  // is consumed.
  return short_ ? std::string() : bytes(n, keep);
}

std::string CabinetBytes::bytes(uint32_t n, std::size_t keep) {
  if (!take(n)) return {};
  std::string out;
  out.reserve(std::min<std::size_t>(n, keep));
  while (n > 0) {
    const std::string_view piece = peek(std::min<uint32_t>(n, static_cast<uint32_t>(kSourceBlock)));
    if (piece.empty()) break;  // the source ended at an unreadable block
    if (out.size() < keep) out.append(piece.substr(0, keep - out.size()));
    advance(static_cast<uint32_t>(piece.size()));
    n -= static_cast<uint32_t>(piece.size());
  }
  if (n > 0) short_ = true;
  return out;
}

bool CabinetBytes::find(std::string_view pattern, uint32_t before) {
  before = std::min(before, end_);
  while (at() < before) {
    // The view reaches pattern.size() - 1 bytes past `before`, so a match on the last allowed byte
    // is seen whole. A pattern of 4 in a view of 10000 moves on by 9997, and the last 3 bytes are
    // searched again.
    const std::string_view view = peek(std::min<std::size_t>(before - at() + pattern.size() - 1, kSourceBlock));
    if (view.size() < pattern.size()) break;
    const std::size_t p = view.find(pattern);
    if (p != std::string_view::npos && p < before - at()) {
      advance(static_cast<uint32_t>(p));
      return true;
    }
    // No match begins before the view's last pattern.size() - 1 bytes.
    advance(std::min<uint32_t>(static_cast<uint32_t>(view.size() - pattern.size() + 1), before - at()));
  }
  if (at() < before) advance(before - at());
  return false;
}

void warnDamagedCabinet(std::string_view what, uint32_t skipped) {
  const std::string count = skipped == 1 ? "1 message was" : std::to_string(skipped) + " messages were";
  rt::ui::message(ProgressSource.clip() + " is damaged: " + std::string(what) + ".\r\n" + count + " skipped!",
                  "Warning!", rt::ui::Icon::Exclamation);
}

}  // namespace vm::import

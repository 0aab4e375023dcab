#include "vmfil32/import/eudora_toc.h"

#include <filesystem>
#include <system_error>

#include "runtime/text/upper.h"
#include "vmfil32/import/reader.h"
#include "vmfil32/store/source_files.h"

namespace vm::import {

namespace {

constexpr std::size_t kMarkRun = 6;
// The offset's four bytes begin this many bytes after the mark's first.
constexpr std::size_t kOffsetAt = 38;
constexpr std::size_t kMarkRecord = kOffsetAt + 4;
constexpr char kMarkByte = '\xFF';

uint32_t le32(std::string_view b) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[static_cast<std::size_t>(i)]);
  return v;
}

// The marks of the open TocFile of `size` bytes: their offsets, in order.
// False when a mark's record is cut short by the end of the file.
bool readMarks(uint32_t size, std::vector<uint32_t>& offsets) {
  SourceCursor toc;
  toc.start(size, blockFileBlocks(TocFile, TOC.CHAR.data()));
  while (toc.have()) {
    const std::string_view p = toc.peek(kSourceBlock);
    const std::size_t at = p.find(kMarkByte);
    if (at == std::string_view::npos) {
      toc.advance(p.size());
      continue;
    }
    toc.advance(at);
    std::size_t run = 0;
    while (toc.have() && toc.cur() == kMarkByte) {
      toc.advance();
      ++run;
    }
    if (run < kMarkRun) continue;
    // The mark's record from its first byte: the last six of the run.
    const std::string_view rest = toc.peek(kMarkRecord - kMarkRun);
    if (rest.size() < kMarkRecord - kMarkRun) return false;
    offsets.push_back(le32(rest.substr(kOffsetAt - kMarkRun, 4)));
    toc.advance(rest.size());
  }
  return true;
}

// Whether the offsets (the first aside) lie within the mailbox, in order.
bool fits(const std::vector<uint32_t>& offsets, uint32_t mailboxSize) {
  for (std::size_t i = 1; i < offsets.size(); ++i)
    if (offsets[i] >= mailboxSize || (i > 1 && offsets[i] <= offsets[i - 1])) return false;
  return true;
}

}  // namespace

std::string TocPathOf(std::string_view mailboxPath) {
  const std::filesystem::path mailbox{std::string(mailboxPath)};
  const std::string name = mailbox.filename().string();
  if (name.size() < 4 || name[name.size() - 4] != '.') return {};
  const std::string want = name.substr(0, name.size() - 3) + "TOC";
  std::error_code ec;
  const std::filesystem::path dir = mailbox.parent_path().empty() ? "." : mailbox.parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (rt::compareNoCase(entry.path().filename().string(), want) == 0 && entry.is_regular_file(ec))
      return entry.path().string();
  }
  return {};
}

TocState ScanTocMarks(std::string_view mailboxPath, uint32_t mailboxSize, std::vector<uint32_t>& starts,
                      std::string& tocPath) {
  starts.clear();
  tocPath = TocPathOf(mailboxPath);
  if (tocPath.empty()) return TocState::Absent;
  TocFile.close();
  if (TocFile.open(tocPath) != 0) return TocState::Absent;
  const int64_t size = TocFile.size();
  std::vector<uint32_t> offsets;
  const bool whole = size >= static_cast<int64_t>(kMarkRecord) && size <= UINT32_MAX &&
                     readMarks(static_cast<uint32_t>(size), offsets);
  TocFile.close();
  if (size == 0) return TocState::Absent;
  if (!whole || !fits(offsets, mailboxSize)) return TocState::Mismatch;
  for (std::size_t i = 0; i < offsets.size(); ++i) starts.push_back(i == 0 ? 1 : offsets[i] + 1);
  return TocState::Read;
}

}  // namespace vm::import

// The companion table of contents of a Eudora mailbox: the file beside the
// mailbox whose name is the mailbox's with its three-character extension
// replaced by "TOC" (found without regard to case: In.mbx has IN.TOC or
// in.toc), read in 10000-byte blocks through TocFile. A message mark is a
// run of six bytes 0xFF that no seventh follows (in a longer run the last
// six count); the four bytes 38 bytes after the mark's first byte hold the
// 0-based offset of a message in the mailbox, least significant byte first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vm::import {

enum class TocState : uint8_t {
  Absent,    // no table of contents (or the mailbox name has no three-character extension)
  Read,      // the table lists the messages' starts
  Mismatch,  // the table does not fit its mailbox: too short, or offsets past its end or out of order
};

// The path of the mailbox's table of contents in its directory; "" when
// there is none.
std::string TocPathOf(std::string_view mailboxPath);

// ScanTocMarks: empties `starts` and fills it with the 1-based positions of
// the message starts the table of contents of the mailbox lists, in the
// table's order: 1 for the first mark (whatever its offset), the offset + 1
// for every later one. `tocPath` gets the table's path. A table that
// does not fit a mailbox of `mailboxSize` bytes leaves `starts` empty.
TocState ScanTocMarks(std::string_view mailboxPath, uint32_t mailboxSize, std::vector<uint32_t>& starts,
                      std::string& tocPath);

}  // namespace vm::import

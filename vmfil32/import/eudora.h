// The reader of Eudora mailboxes (the source type "Eudora"). Every message
// begins with a separator line "From ???@???" followed by a weekday and the
// date ("From ???@??? Thu Oct 03 14:31:00 1996") at the start of the file
// or of a line; since a line of a message's text can begin so too, the
// reader first reads the mailbox's table of contents (eudora_toc.h) and,
// when there is one, takes a separator only where the table lists a
// message start. A separator line with its date that the table does not
// list begins a deleted message (Eudora leaves its bytes in the mailbox
// until the mailbox is compacted), which is skipped; a line that merely
// begins like a separator is text. A table that does not fit its mailbox
// (cut short, offsets past its end or out of order, a listed start that is
// no separator, a dated separator line after the last listed start) is
// reported once, and the mailbox is read on without it.
//
// Lines end with LF, CR LF or CR alone; the last line is kept. A message
// with a "Date:" line was received by the owner, one without it was sent
// by the owner on the date of its separator line, to its "To:" receiver
// (without a final "(X)"). The header's encoded words and the body's
// declared form are decoded as in every mailbox. The number of messages a
// call stores grows by one per call up to SpeedVal item 31.
#pragma once

#include <cstdint>
#include <memory>

#include "vmfil32/import/reader.h"

namespace vm::import {

// The separator that begins every message.
inline constexpr std::string_view kEudoraSeparator = "From ???@???";

// One call of the reader on the open RawFile of ImportFileSize bytes: mode
// 199 prepares the file, reads the table of contents and is done (true)
// when the first two blocks hold no separator at a line start (another
// format; an empty file is none); mode 99 reads and stores the call's
// messages and is true when the file is finished. `progress` is the bytes
// consumed.
uint8_t ReadEudoraMbx(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress);

}  // namespace vm::import

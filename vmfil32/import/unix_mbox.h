// The reader of text mailboxes ("Unix Mail", "Becky Mail", "Agent Mail").
//
// A file whose first line (after a byte order mark and empty lines) is a
// separator line (IsMboxSeparator: "From ", a sender and a date) is read by
// its separator lines: a message begins at each one and nowhere else, so a
// forwarded header or a "From " line of text inside a body stays text. In a
// file without separator lines a message begins wherever a block of header
// lines begins that holds at least three of the headers From, Date, To and
// Subject and ends with an empty line; header-like blocks that fail this
// test (a quoted header, a forwarded fragment) stay text.
//
// Lines end with LF, CR LF or CR alone. Lines are queued as they stand: the
// header parser unfolds the header and decodes its encoded words, and the
// body is decoded by what the message declares (ParseMailHeader,
// ConvertMsgBody). A header keeps at most kMaxHeaderEntries entries, and a
// line at most kMaxLineLength characters; the lines after them, and the
// rest of a longer line, are dropped and counted in ProgressLinesDropped,
// and the body is kept. One message is stored per call, into NewHR for the
// chosen mail database.
//
// A file read by its separator lines that is large enough has its messages
// read and prepared on threads of their own ahead of the calls
// (MailboxFeed); each call then stores the next prepared message. Where the
// threads cannot go on, the calls read on from the last message stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "vmfil32/formats/linequeue.h"
#include "vmfil32/import/reader.h"

namespace vm::import {

// The header entries one message keeps.
inline constexpr std::size_t kMaxHeaderEntries = 4000;

// One call of the mailbox reader on the open RawFile of ImportFileSize
// bytes: mode 199 prepares the file (true); mode 99 reads and stores one
// message and is true when the file is finished. `progress` is the bytes
// consumed.
uint8_t ReadUnixMbox(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress);

// Whether the text begins with a separator line (its first 200 characters
// looked at).
bool isSeparatorLine(std::string_view text);
// The message whose separator line is at the source's position into
// `queue`, up to the separator line of the next one (true) or the end of
// the source (false); the header lines past the bound, and the long lines
// cut, are counted in `linesDropped`.
bool readSeparatedMessage(SourceCursor& source, LineQueue& queue, uint32_t& linesDropped);

}  // namespace vm::import

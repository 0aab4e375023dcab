// The reader of plain-text news files: "VirtualAccess" (forum messages,
// mail and newsgroup articles, each after a line of ten "="), "Agent News"
// and "Unix News" (newsgroup articles after lines of eight "=", or after
// mailbox "From " lines that carry an address; which of the two a file
// uses is decided by its first 300 characters, and a file with neither
// yields nothing).
//
// A separator counts only at the start of a line and only with the file's
// line end right after its run of "="; that line end (LF, or CR LF) is the
// line end of the whole file. No new message is looked for in the last
// bytes of a file, but every byte is read into the message in hand; a line
// of "=" that closes the file ends the last message there. A body
// whose header declares neither a transfer encoding nor a multipart type
// has its quoted-printable soft breaks joined and the escapes DecodeQpHex
// accepts decoded while it is read; the header lines stay as written, and a
// declared encoding is decoded by ConvertMsgBody.
//
// VirtualAccess messages carry a forum line and an optional second line,
// closed by a line of ten "-", before their header: a forum message takes
// its forum, section, number and date from the forum line and its reply
// link from a second line "Comment to N".
#pragma once

#include <cstdint>
#include <memory>

#include "vmfil32/import/reader.h"

namespace vm::import {

// One call of the contract on the open RawFile of ImportFileSize bytes,
// for the import type ImportTypeName.
uint8_t ReadNewsText(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress);

}  // namespace vm::import

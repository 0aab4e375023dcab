// The reader of text mailboxes ("Unix Mail", "Becky Mail", "Agent Mail").
//
// A message begins wherever a block of header lines begins that holds at
// least three of the headers From, Date, To and Subject and ends with an
// empty line; separator lines ("From addr date") alone decide nothing.
// Header-like blocks inside a message that fail this test (a quoted
// header, a forwarded fragment) stay in its text. One message is stored
// per call, into NewHR for the chosen mail database.
//
// Lines end with LF or CR LF alike (a CR before the LF is dropped). In the
// body, "=" before a line end is a soft break and "=" with two hex digits
// a quoted-printable escape; header lines are taken as they stand, so that
// encoded words reach the word decoding untouched.
#pragma once

#include <cstdint>
#include <memory>

#include "vmfil32/import/reader.h"

namespace vm::import {

// One call of the mailbox reader on the open RawFile of ImportFileSize
// bytes: mode 199 prepares the file (true); mode 99 reads and stores one
// message and is true when the file is finished. `progress` is the bytes
// consumed.
uint8_t ReadUnixMbox(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress);

// The mailbox reader as the engine calls it.
std::unique_ptr<SourceReader> makeUnixMboxReader();

}  // namespace vm::import

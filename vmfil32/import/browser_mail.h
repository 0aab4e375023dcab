// The reader of the mail stores of the web browsers' mail programs: "IE
// Mail" and "Outlook Express Mail" (message stores in which every message
// record begins with the bytes 7F 00 7F) and "Netscape Mail" (a mailbox in
// which every message begins with a line that starts "From - "). One core
// serves the three; a table says what differs: the mark that begins a
// message, whether it counts only at the start of a line, and whether a
// quoted-printable line loses an encoded blank before its end.
//
// Each message's header begins at the first "From:", "Date:", "To:" or
// "Subject:" (in this letter case) after its mark; the bytes before it (the
// record's own fields, a separator line, Return-Path and Received lines)
// are dropped, and a record without one holds no message. Lines end with
// LF, CR LF or CR alone; NUL bytes (the padding of a record) are dropped.
// The header is parsed by the shared mail header parser, which decides
// from the owner's addresses whether the mail was sent or received, and the
// body is decoded by what it declares. One message is stored per call,
// into NewHR for the chosen mail database.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "vmfil32/import/reader.h"

namespace vm::import {

// One call of the reader on the open RawFile of ImportFileSize bytes, for
// the type ImportTypeName: mode 199 prepares the file and is done (true)
// when the file holds no message mark in its first two blocks (another
// format; an empty file is none); mode 99 reads and stores one message and
// is true when the file is finished. `progress` is the bytes consumed.
uint8_t ReadBrowserMail(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress);

// Whether the reader serves the type.
bool browserMailType(std::string_view typeName);

}  // namespace vm::import

// The reader of the mail folders of the source type "Pegasus". A folder
// begins with data of its own; its first message begins at the first line
// (after a LF or a NUL byte) that starts with a known header keyword
// (IsHeaderKeyword). Every message ends with a Ctrl-Z (0x1A) directly after
// a line end (CR LF, CR or LF). Lines end with CR LF or LF alone; a CR
// that is not followed by either is dropped, and so are NUL bytes. The
// header is parsed by the shared mail header parser (which reads the
// folder's dates without their weekday and decides from the owner's
// addresses whether the mail was sent or received), and the body is
// decoded by what it declares. One message is stored per call, into
// NewHR for the chosen mail database.
#pragma once

#include <cstdint>
#include <memory>

#include "vmfil32/import/reader.h"

namespace vm::import {

// One call of the reader on the open RawFile of ImportFileSize bytes: mode
// 199 prepares the file and is done (true) when its first two blocks hold
// no header line (another format; an empty file is none); mode 99 reads
// and stores one message and is true when the file is finished.
// `progress` is the bytes consumed.
uint8_t ReadPegasusFolder(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress);

}  // namespace vm::import

// The reader of the filing-cabinet files of the forum-service readers
// WinCIM, DOSCIM and CSNav (import types "WinCIM", "DOSCIM", "CSNav"):
// small binary files, each holding one mail, one forum message or one forum
// thread, each read whole by one call.
//
// A file begins with the signature "VIS000" and the byte 0x1A, a 2-byte
// header length and a kind byte (1 mail, 2 forum message, 3 thread); the
// layouts of the kinds are in cim_cabinet.cpp. A file without the
// signature or of another kind is passed over. Every length and count is
// checked against the file before it is used: a file whose header, header
// block, recipient lists or a thread's message runs past its end is
// damaged, and is skipped with a box that names it (what was written of a
// thread before the damage stays).
#pragma once

#include <cstdint>
#include <memory>

#include "vmfil32/import/reader.h"

namespace vm::import {

// Reads the whole open RawFile of ImportFileSize bytes into NewHR (and
// TempCC): 1 when it was read to its end, 0 when it was passed over early.
uint8_t ReadCimCabinet(Targets& targets, uint32_t& counter);

}  // namespace vm::import

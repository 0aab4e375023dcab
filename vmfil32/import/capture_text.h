// The reader of the capture texts of offline forum readers ("TAPCIS 5.x",
// "TAPCIS 6.x", "AUTOSIG", "OzWin I", "OzWin II", "OzCIS"): a run of
// messages, each a few fixed header lines followed by its text. A file
// holds forum messages or mail, never both; SniffCaptureFile tells which
// before the first batch.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "vmfil32/import/reader.h"

namespace vm::import {

// What the open TextFile holds for the import type: 1 forum messages,
// 2 mail, 0 neither (also for a type without capture files). Reads from
// the start of the file and leaves it there again. "TAPCIS 5.x", "TAPCIS
// 6.x" and "AUTOSIG" files do not tell: the kind chosen in the wizard
// (ImportTargetKind) decides once a message start is found.
uint8_t SniffCaptureFile(std::string_view typeName);

// One call on the open TextFile: mode 199 resets the reader (1); mode 99
// converts one batch (SpeedVal item 31 messages) of `kind` (1 forum, 2
// mail) and is 1 when the file has been read to its end. `progress` is the
// bytes read so far.
uint8_t ReadCaptureText(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind,
                        double& progress);

// The capture reader as the engine calls it.
std::unique_ptr<SourceReader> makeCaptureTextReader();

}  // namespace vm::import

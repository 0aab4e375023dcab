// The reader of GoldenCompass capture files ("GoldenCompass"): the header
// layout of TAPCIS 5.x captures, read as bytes in 10000-byte blocks. A
// message begins at "#:" (bytes before the first are passed over), its
// lines end at CR LF, and its text carries the line codes "@b" and "@l"
// and bare line feeds, which are resolved line by line into the lines of
// the stored text. A file whose lines end at LF alone is read with those
// line ends. A file holds forum messages or mail as the Import Wizard was
// set up for it; each message is gathered, parsed and written before the
// next one is read, SpeedVal item 31 forum messages or 3 mails a call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vmfil32/import/reader.h"

namespace vm::import {

// The text lines of one source line of a message's text. An empty line is
// one empty text line. Otherwise a leading "@l" goes and, when at least 3
// characters remain, one trailing code: "@b", else "@l", else "@b" LF.
// The rest is cut at the first of "@b" LF "@l", "@b" CR LF or "@l" CR LF,
// "@b" LF or LF "@l", and a lone LF (looked for from the left, the longer
// sequence first where two begin at one place): the text before it is a
// line, a sequence at the very start of what is left gives an empty line
// ("@b" LF "@l" two), and what follows the sequence is cut again; a last
// piece that is not empty is a line.
std::vector<std::string> resolveLineCodes(std::string_view line);

// One call on the open RawFile of ImportFileSize bytes: mode 199 prepares
// the file (1); mode 99 converts up to one batch of `kind` (1 forum, 2
// mail) and is 1 when the file is done. `progress` is the bytes consumed.
uint8_t ReadGoldenCompass(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind, double& progress);

}  // namespace vm::import

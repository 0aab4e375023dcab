// The start-up initialisation InitProgram, which the frame runs once before
// it opens its window: it fixes the program-wide directories, creates the
// configuration directory, loads every settings area that the rest of the
// system reads from library memory, asks for a missing data or word-index
// directory, detects a first run and an upgrade from an older version, and
// tells the frame whether to open at all.
#pragma once

#include <cstdint>
#include <string>

enum InitResult : uint8_t {
  InitAbort = 0,      // a load failed or a path dialog was left: the program ends quietly
  InitNormal = 1,
  InitFirstRun = 99,  // no program version was stored yet
};

// Runs the start-up steps in order; see InitResult. Every failing step has
// shown its own box already.
uint8_t InitProgram();

namespace v32 {

// The program directory: $VELLAMOR_HOME when set, else
// $XDG_DATA_HOME/vellamor, else ~/.local/share/vellamor; absolute, without
// a trailing "/".
std::string programDirectory();

}  // namespace v32

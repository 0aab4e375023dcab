// The program version, as stored and shown (393 is 3.93).
#pragma once

namespace vm {
constexpr int ProgramVersion = 393;
}

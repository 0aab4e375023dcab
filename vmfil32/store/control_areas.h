// The numbered records of the control file (CtlRecord) and the steps that
// every settings store takes on them.
//
// Each store keeps its settings in library memory and lays them over the
// 200-byte area (CTL.CTLFIELD) of its records. A store reads its records
// without a hold when it loads, adds a missing one from its built-in
// defaults, and rewrites one under a hold when it saves. Every add and every
// rewrite runs in one write transaction over Control (the current job's
// transaction when it has one open), so that two users never interleave a
// read and a write of the same record: record 1 also holds the ID counter,
// and a rewrite that put back a counter read before another user's NextNr
// would hand out that user's ID a second time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "vmfil32/store/control_file.h"

enum CtlRecord : uint8_t {
  CtlConfig1 = 1,           // settings group 1 (Konfig) and the ID counter (NextNr)
  CtlWindowDefaults = 2,    // first window table: built-in defaults (WindowPos)
  CtlWindows = 3,           //   current values
  CtlDirectories = 4,       // temporary and data top directories (AutoPath)
  CtlColumnDefaults = 5,    // list column widths: built-in defaults (ListCol)
  CtlColumns = 6,           //   current values
  CtlWindow2Defaults = 7,   // second window table: built-in defaults (WindowPos2)
  CtlWindows2 = 8,          //   current values
  CtlConfig2 = 9,           // settings group 2 (Konfig)
  CtlWordOptions = 10,      // word-index options (LPVars)
  CtlWordRulesFirst = 11,   // word-rule tables, records 11 to 16
  CtlWordRulesLast = 16,
};

namespace vm::ctl {

constexpr std::size_t kAreaSize = sizeof(ControlRecord::CTLFIELD);
// The first ID of an installation; no ID below it is ever given out.
constexpr uint32_t kFirstId = 250000;

// Control opened shared (counted) for the life of the object.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

// Reads record `n` into CTL without a hold: 0, rt::ErrRecordNotFound, or
// the error that kept it from being read.
int read(uint8_t n);

// Makes sure record `n` exists: when it does not, adds it with the 200
// bytes of `area` and the counter. 0 when the record exists now (another
// user may have added it first), else the error of the add.
int ensure(uint8_t n, const void* area, uint32_t counter = 0);

// Runs `body` (0 or an error code) in one write transaction over Control:
// the current job's when it has one open, else one of its own that is
// committed when the body succeeds and rolled back when it fails.
int inWriteTransaction(const std::function<int()>& body);

enum class Rewrite { Done, NotHeld, Failed };
// Reads record `n` under a hold (HoldRec, which reports a failure), lets
// `change` alter CTL and writes it back (UppDat put, mode 7). NotHeld when
// the hold failed and nothing was written; Failed after the report of a
// write that failed.
Rewrite rewrite(uint8_t n, const std::function<void(ControlRecord&)>& change);

// The box of a control file that cannot be written (shown in every run
// mode); returns 0, the result of the store's call.
uint8_t unavailable();

// Stops the program: the call named an item that its store does not hold.
[[noreturn]] void invalidItem();

// The text of a stored text field: up to its first NUL byte (a field of an
// area added with zeros), without trailing blanks.
std::string fieldText(const char* field, std::size_t width);

// Whether a directory fits a text field of `width` characters (trailing
// blanks do not count). When it does not, says so in a box, so that the
// place where the path was entered can let the user choose a shorter one:
// a path is never cut to the field.
bool pathFits(std::string_view path, std::size_t width);

}  // namespace vm::ctl

// The numbered entry points: the main program starts every window of the
// library, calls a few library procedures and installs the scheduler tick
// through SemaFore, by a code number, and needs no other binding to them.
//
// The code table (below) fixes what each code does and, for the windows,
// the stack size they are started with. The parts of the library that build
// those windows and procedures register them here when the library loads
// (registerSemaWindow, registerSemaProcedure); a code whose window or
// procedure is not registered does nothing, as an unknown code does.
#pragma once

#include <cstdint>
#include <functional>

namespace rt::ui {
class Window;
}

enum SemaCode : uint8_t {
  SemaStartUpWizard = 22,         // start StartUpWizard (stack 30000)
  SemaImportWizard = 201,         // start ImportMeny (50000)
  SemaShowLog = 202,              // start ShowLog (25000)
  SemaMergeDialog = 203,          // start MergeMeny (50000)
  SemaBrowseTasks = 204,          // start BrowseTasks (50000)
  SemaBrowseBatch = 205,          // start BrowseBatch (50000)
  SemaTaskMonitor = 206,          // install TaskMonitor as the idle procedure, every 15 seconds
  SemaStartTask = 207,            // start StartTask (50000)
  SemaRunNextBatch = 208,         // call RunNextBatch on the caller's thread
  SemaDeleteDatabase = 209,       // call DeleteDatabase
  SemaUpdateTopic = 210,          // call the topic form UpdateTopic on the caller's thread
  SemaStopList = 211,             // start StopList (30000)
  SemaCheckTransaction = 212,     // call CheckTransaction; its result (1 = the transaction failed)
  SemaFFromToMsg = 213,           // call FFromToMsg; its result (2 = person counts updated)
  SemaUserPanel = 214,            // start UserPanel (40000)
  SemaRebuildIt = 215,            // start RebuildIt (40000)
  SemaWordList = 217,             // start WordList (30000)
  SemaAutoIndex = 218,            // start AutoIndex (50000)
  SemaSearchWz = 219,             // start SearchWz (40000)
  SemaSelectBatchDatabase = 221,  // call SelectBatchDatabase
};

// Runs the code: starts its window (SemaFore returns at once), calls its
// procedure on the caller's thread, or installs the scheduler tick. The
// result is 0, except for codes 212 and 213, which give the procedure's.
// A window that this code started and that is still open is brought to
// the front instead of being started a second time; the tick is installed
// once. Any other code, and a code with nothing registered, does nothing.
uint8_t SemaFore(uint8_t code);

namespace vm {

using SemaWindowFactory = std::function<rt::ui::Window*()>;
using SemaProcedure = std::function<uint8_t()>;

// Registers the window that a start code starts. False (nothing changes)
// for a code that starts no window.
bool registerSemaWindow(uint8_t code, SemaWindowFactory factory);
// Registers the procedure of a call code, or the tick of code 206 (its
// result is not used). False for a code that calls no procedure.
bool registerSemaProcedure(uint8_t code, SemaProcedure procedure);

// Whether a window is registered for a start code (so that SemaFore starts it).
bool semaWindowRegistered(uint8_t code);
// The factory registered for a start code; empty when none is.
SemaWindowFactory semaWindowFactory(uint8_t code);

// The stack size a start code starts its window with; 0 for other codes.
int semaStackSize(uint8_t code);

}  // namespace vm

/*
 * Turns a code number into a window start, a direct call or an idle tick. The constant table
 * kCodes fixes which of the three a code allows, and a map filled at run time by the register
 * functions holds the factory or procedure to run. SemaFore needs an entry in both before it acts,
 * so registration has to come before the first use. The map also remembers the window each start
 * code opened last, which is how a second request finds it.
 */
#include "vmfil32/store/entrypoints.h"

#include <map>

#include "runtime/ui/event.h"
#include "runtime/ui/idle.h"
#include "runtime/ui/procedure.h"
#include "runtime/ui/window.h"
#include "vmfil32/store/recordops.h"

namespace {

enum class Kind { Start, Call, Tick };

struct Entry {
  uint8_t code;
  Kind kind;
  int stack;  // bytes, for the windows
};

// A code missing here, such as 216 or 220, can be neither registered nor run, whatever the map
// holds. The stack is 0 for the kinds that start no window.
const Entry kCodes[] = {
    {SemaStartUpWizard, Kind::Start, 30000}, {SemaImportWizard, Kind::Start, 50000},
    {SemaShowLog, Kind::Start, 25000},       {SemaMergeDialog, Kind::Start, 50000},
    {SemaBrowseTasks, Kind::Start, 50000},   {SemaBrowseBatch, Kind::Start, 50000},
    {SemaTaskMonitor, Kind::Tick, 0},        {SemaStartTask, Kind::Start, 50000},
    {SemaRunNextBatch, Kind::Call, 0},       {SemaDeleteDatabase, Kind::Call, 0},
    {SemaUpdateTopic, Kind::Call, 0},        {SemaStopList, Kind::Start, 30000},
    {SemaCheckTransaction, Kind::Call, 0},   {SemaFFromToMsg, Kind::Call, 0},
    {SemaUserPanel, Kind::Start, 40000},     {SemaRebuildIt, Kind::Start, 40000},
    {SemaWordList, Kind::Start, 30000},      {SemaAutoIndex, Kind::Start, 50000},
    {SemaSearchWz, Kind::Start, 40000},      {SemaSelectBatchDatabase, Kind::Call, 0},
};

// Codes whose result is the procedure's; the others give 0.
bool givesResult(uint8_t code) { return code == SemaCheckTransaction || code == SemaFFromToMsg; }

constexpr int kTickSeconds = 15;

struct Registration {
  vm::SemaWindowFactory factory;
  vm::SemaProcedure procedure;
  int windowId = 0;  // the window this code started last
};

// Built on the first call, so a static initialiser elsewhere can register before this file's own
// globals are set up. CheckTransaction is entered here and needs no registration; a later one for
// its code replaces it.
std::map<uint8_t, Registration>& registrations() {
  static std::map<uint8_t, Registration> r = [] {
    std::map<uint8_t, Registration> m;
    m[SemaCheckTransaction].procedure = [] { return CheckTransaction(); };
    return m;
  }();
  return r;
}

// 0 means the tick is not installed yet; afterwards it holds the id from addIdleProcedure and
// blocks a second installation.
int gTickId = 0;

const Entry* entryOf(uint8_t code) {
  for (const Entry& e : kCodes)
    if (e.code == code) return &e;
  return nullptr;
}

}  // namespace

uint8_t SemaFore(uint8_t code) {
  const Entry* e = entryOf(code);
  if (!e) return 0;
  auto found = registrations().find(code);
  if (found == registrations().end()) return 0;
  Registration& r = found->second;
  switch (e->kind) {
    case Kind::Start:
      if (!r.factory) return 0;
      // The id is not cleared when the window closes, so find decides whether it is still open; a
      // stale id leads to a fresh start that overwrites it.
      if (r.windowId && rt::ui::Procedure::find(r.windowId)) {
        rt::ui::postEvent(rt::ui::EvBringToFront, 0, r.windowId);
      } else {
        r.windowId = rt::ui::startWindow(r.factory, e->stack);
      }
      return 0;
    case Kind::Call: {
      if (!r.procedure) return 0;
      uint8_t result = r.procedure();
      return givesResult(code) ? result : 0;
    }
    case Kind::Tick:
      if (r.procedure && gTickId == 0) {
        // The idle procedure gets its own copy, so registering another tick later does not change
        // the one already running.
        vm::SemaProcedure tick = r.procedure;
        gTickId = rt::ui::addIdleProcedure([tick] { tick(); }, kTickSeconds);
      }
      return 0;
  }
  return 0;
}

namespace vm {

bool registerSemaWindow(uint8_t code, SemaWindowFactory factory) {
  const Entry* e = entryOf(code);
  if (!e || e->kind != Kind::Start) return false;
  // Only the factory is replaced. The stored windowId stays, so a window that is already open is
  // still brought to the front.
  registrations()[code].factory = std::move(factory);
  return true;
}

bool registerSemaProcedure(uint8_t code, SemaProcedure procedure) {
  const Entry* e = entryOf(code);
  if (!e || e->kind == Kind::Start) return false;
  registrations()[code].procedure = std::move(procedure);
  return true;
}

bool semaWindowRegistered(uint8_t code) {
  auto found = registrations().find(code);
  return found != registrations().end() && found->second.factory != nullptr;
}

SemaWindowFactory semaWindowFactory(uint8_t code) {
  auto found = registrations().find(code);
  return found == registrations().end() ? SemaWindowFactory() : found->second.factory;
}

int semaStackSize(uint8_t code) {
  const Entry* e = entryOf(code);
  return e && e->kind == Kind::Start ? e->stack : 0;
}

}  // namespace vm

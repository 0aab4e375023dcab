// The window registry: which windows run, by group and name.
//
// Every registered window enters itself on its open event (TmCreate) and
// leaves on close (TmDestroy). Before starting a window, callers ask whether
// its name runs (TmGetId) and bring that one to the front instead; a window
// that must close others first asks whether their group is still populated
// (TmQuery), asks it to close (TmDestroyGroup) and re-posts its own event
// until the group is empty. Names and groups compare exactly.
//
// An entry exists from the window's open event until its close, so a look-up
// between a window's start and its open event finds nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/str.h"

namespace rt::ui {

// The window groups of the system.
inline constexpr std::string_view FindGroup = "FindGroup";          // search, tree, classify, message sets, address export
inline constexpr std::string_view NotToolsGroup = "NotToolsGroup";  // browses, tools and most other windows
inline constexpr std::string_view ImportGroup = "ImportGroup";      // the import, merge and rebuild workers

// One entry of a query's queue (fields `QTM:ID` ... `QTM:GROUPID`).
struct TmQueueEntry {
  int32_t ID = 0;        // the window's number
  Str<30> NAME;
  Str<80> REFERENCE;
  uint16_t HWND = 0;     // the window handle as it was registered
  Str<80> GROUPID;
};
using TmQueue = std::vector<TmQueueEntry>;

// Registers window `id` as `name` in `group`. The flag and the last two
// arguments are taken as the callers pass them and not used.
void TmCreate(std::string_view group, std::string_view reference, std::string_view name,
              int32_t id, int flag, uint16_t hwnd, int = 0, int = 0);
// Removes every entry of window `id`.
void TmDestroy(int32_t id);
// The number of the window registered as `name` (also in `group` when it is
// not empty); 0 when none.
int32_t TmGetId(std::string_view group, std::string_view reference, std::string_view name,
                int = 1, int = 1);
// The number of windows registered in `group` (and as `name` when it is not
// empty); `queue` takes their entries in the order they registered.
int TmQuery(std::string_view group, std::string_view reference, std::string_view name,
            TmQueue& queue, int = 1, int = 1, int = 0);
// Asks every window of `group` to close: each receives CloseWindow (513) and
// closes on its own, later. The entries stay until the windows close.
void TmDestroyGroup(std::string_view group, int = 0);

// Ours: posts `number` to the window registered as `name` (any group);
// false when none runs (the event is dropped).
bool postEvent(int number, int control, const std::string& name);

// Ours: whether any window of `group` is registered; when so, asks that
// group to close (TmDestroyGroup). For the "close them, then re-post" loops.
bool closeGroup(std::string_view group);

}  // namespace rt::ui

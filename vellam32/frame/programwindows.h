// The windows of VELLAM32 that the dispatcher starts directly, by their
// registered name. Each window's own unit registers its factory here when
// the program loads; until a window is registered, its command starts
// nothing (the look-up finds no running window and there is nothing to
// start), exactly as an unregistered SemaFore code does.
#pragma once

#include <functional>
#include <string_view>

namespace rt::ui {
class Window;
}

namespace v32 {

using WindowFactory = std::function<rt::ui::Window*()>;

// Registers the factory of a window the dispatcher starts directly:
// "ChangeForum", "SetIndex", "BrowseMail", "BrowseMsgNmbr", "BrowsePerson",
// "BrowseBox", "Duplicates", "PurgeMess", "About", "RebuildMeny",
// "BrowseTopics" and "AddressExport". False (nothing changes) for any other
// name. An empty factory takes the registration back.
bool registerProgramWindow(std::string_view name, WindowFactory factory);

// Whether a factory is registered under the name.
bool programWindowRegistered(std::string_view name);
// The factory registered under the name; empty when none is.
WindowFactory programWindowFactory(std::string_view name);

// Starts the window registered under the name with the stack size (kept for
// the record); its number, or 0 when none is registered.
int startProgramWindow(std::string_view name, int stackSize);

}  // namespace v32

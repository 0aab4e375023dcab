/*
 * Keeps a table of window factories by name, filled while the program loads and read when a window
 * is to be started. Names are checked against the fixed list only on registration; a look-up of an
 * unknown name just finds nothing.
 */
#include "vellam32/frame/programwindows.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

#include "runtime/ui/window.h"

namespace v32 {
namespace {

constexpr std::string_view kDirectWindows[] = {
    "ChangeForum", "SetIndex",   "BrowseMail", "BrowseMsgNmbr", "BrowsePerson", "BrowseBox",
    "Duplicates",  "PurgeMess", "About",      "RebuildMeny",   "BrowseTopics", "AddressExport",
};

// A static inside the function is built on first use, so units that register during their own
// static initialization find the map ready in whatever order they load. std::less<> lets find take
// a string_view without making a string.
std::map<std::string, WindowFactory, std::less<>>& factories() {
  static std::map<std::string, WindowFactory, std::less<>> f;
  return f;
}

bool known(std::string_view name) {
  return std::find(std::begin(kDirectWindows), std::end(kDirectWindows), name) !=
         std::end(kDirectWindows);
}

}  // namespace

bool registerProgramWindow(std::string_view name, WindowFactory factory) {
  if (!known(name)) return false;
  if (factory)
    factories()[std::string(name)] = std::move(factory);
  else if (auto it = factories().find(name); it != factories().end())
    factories().erase(it);
  return true;
}

bool programWindowRegistered(std::string_view name) {
  return factories().find(name) != factories().end();
}

WindowFactory programWindowFactory(std::string_view name) {
  auto it = factories().find(name);
  return it == factories().end() ? WindowFactory() : it->second;
}

int startProgramWindow(std::string_view name, int stackSize) {
  auto it = factories().find(name);
  if (it == factories().end()) return 0;
  WindowFactory factory = it->second;  // the window may register others while it is made
  return rt::ui::startWindow(factory, stackSize);
}

}  // namespace v32

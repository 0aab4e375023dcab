/*
 * Starts tool windows by name and translates keys into frame buttons. Units put factories into one
 * shared map, which startBrowseTool() consults only when no window runs under the registered name.
 */
#include "vellam32/browse/browsetools.h"

#include <QtCore/qnamespace.h>
#include <map>
#include <string>

#include "runtime/ui/event.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/window.h"
#include "vellam32/frame/frameitems.h"

namespace v32 {
namespace {

std::map<std::string, std::function<rt::ui::Window*()>, std::less<>>& tools() {
  // Being local to the function, the map is built on first use, so units may register from their
  // own static initialisers.
  static std::map<std::string, std::function<rt::ui::Window*()>, std::less<>> t;
  return t;
}

}  // namespace

// A later factory replaces the earlier one of that name, and an empty one removes it. The constant
// result lets a static initialiser make the call.
bool registerBrowseTool(std::string_view tool, std::function<rt::ui::Window*()> factory) {
  if (factory)
    tools()[std::string(tool)] = std::move(factory);
  else if (auto it = tools().find(tool); it != tools().end())
    tools().erase(it);
  return true;
}

bool startBrowseTool(std::string_view tool, std::string_view registeredName, int stackSize,
                     int forward) {
  if (int id = rt::ui::TmGetId("", "", registeredName)) {
    rt::ui::postEvent(forward ? forward : int(rt::ui::EvBringToFront), 0, id);
    return true;
  }
  auto it = tools().find(tool);
  if (it == tools().end()) return false;
  auto factory = it->second;
  return rt::ui::startWindow(factory, stackSize) != 0;
}

int navigationButton(int key, bool ctrl) {
  switch (key) {
    case Qt::Key_PageUp: return ctrl ? ButtonFirstPage : ButtonPriorPage;
    case Qt::Key_PageDown: return ctrl ? ButtonLastPage : ButtonNextPage;
    case Qt::Key_Up: return ButtonPriorRecord;
    case Qt::Key_Down: return ButtonNextRecord;
    default: return 0;
  }
}

}  // namespace v32

/*
 * Keeps the registered windows in one list and searches it from the front, so the earliest match
 * wins. Look-ups, queries and group closing read that list, while only TmCreate and TmDestroy
 * change it. Closing a group merely posts events, so its entries stay until TmDestroy is called
 * for them.
 */
#include "runtime/ui/registry.h"

#include <algorithm>
#include <string>

#include "runtime/ui/event.h"

namespace rt::ui {
namespace {

struct Entry {
  std::string group, reference, name;
  int32_t id;
  uint16_t hwnd;
};

std::vector<Entry>& entries() {
  static std::vector<Entry> e;
  return e;
}

bool matches(const Entry& e, std::string_view group, std::string_view name) {
  return (group.empty() || e.group == group) && (name.empty() || e.name == name);
}

}  // namespace

void TmCreate(std::string_view group, std::string_view reference, std::string_view name,
              int32_t id, int, uint16_t hwnd, int, int) {
  auto& all = entries();
  // Registering the same number, name and group again replaces the entry and moves it to the end;
  // a different name or group adds another entry for that window.
  auto same = [&](const Entry& e) { return e.id == id && e.name == name && e.group == group; };
  all.erase(std::remove_if(all.begin(), all.end(), same), all.end());
  all.push_back({std::string(group), std::string(reference), std::string(name), id, hwnd});
}

void TmDestroy(int32_t id) {
  auto& all = entries();
  all.erase(std::remove_if(all.begin(), all.end(), [id](const Entry& e) { return e.id == id; }),
            all.end());
}

int32_t TmGetId(std::string_view group, std::string_view, std::string_view name, int, int) {
  // matches() takes an empty name as any name, so without this check an arbitrary window would be
  // returned.
  if (name.empty()) return 0;
  for (const Entry& e : entries())
    if (matches(e, group, name)) return e.id;
  return 0;
}

int TmQuery(std::string_view group, std::string_view, std::string_view name, TmQueue& queue, int,
            int, int) {
  queue.clear();
  for (const Entry& e : entries()) {
    if (!matches(e, group, name)) continue;
    TmQueueEntry& q = queue.emplace_back();
    q.ID = e.id;
    q.NAME = e.name;
    q.REFERENCE = e.reference;
    q.HWND = e.hwnd;
    q.GROUPID = e.group;
  }
  return static_cast<int>(queue.size());
}

void TmDestroyGroup(std::string_view group, int) {
  // A window may have several entries in the group; collecting distinct numbers sends it one close
  // event.
  std::vector<int32_t> ids;
  for (const Entry& e : entries())
    if (e.group == group && std::find(ids.begin(), ids.end(), e.id) == ids.end())
      ids.push_back(e.id);
  for (int32_t id : ids) postEvent(EvCloseWindow, 0, id);
}

bool postEvent(int number, int control, const std::string& name) {
  int32_t id = TmGetId("", "", name);
  return id != 0 && postEvent(number, control, id);
}

bool closeGroup(std::string_view group) {
  TmQueue queue;
  if (TmQuery(group, "", "", queue) == 0) return false;
  TmDestroyGroup(group);
  return true;
}

}  // namespace rt::ui

/*
 * Routes numbered events to windows through a table keyed by number. An event passes from
 * deliver() to admit(), which drops it, queues it in the procedure's own held_, or lets onEvent()
 * run inside a Busy. Each Busy raises its procedure's count and pushes it onto a stack shared by
 * all procedures, whose top is the innermost handler. Held events go back through Qt's event
 * queue, so they meet admit() again.
 */
#include "runtime/ui/procedure.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <map>
#include <vector>

#include "runtime/ui/numberedevent.h"
#include "runtime/ui/message.h"

namespace rt::ui {
namespace {

std::map<int, Procedure*>& table() {
  static std::map<int, Procedure*> t;
  return t;
}

std::vector<Procedure*>& busyStack() {
  static std::vector<Procedure*> s;
  return s;
}

int gNextId = kFrameId + 1;

void installReleaseHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  setModalEndedHandler([] { releaseHeldEvents(); });
}

// A visible modal widget that belongs to `self` (parented to it or to one of
// its controls).
bool ownsModalWidget(QObject* self) {
  auto* own = qobject_cast<QWidget*>(self);
  if (!own) return false;
  const auto tops = QApplication::topLevelWidgets();
  for (QWidget* w : tops) {
    if (!w->isVisible() || !w->isModal() || w == own) continue;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
      if (p == own) return true;
  }
  return false;
}

}  // namespace

Procedure::Procedure(QObject* self) : Procedure(self, gNextId++) {}

Procedure::Procedure(QObject* self, int fixedId) : self_(self), id_(fixedId) {
  installReleaseHandler();
  table()[id_] = this;
}

Procedure::~Procedure() {
  auto& t = table();
  auto it = t.find(id_);
  // A later procedure with the same fixed number takes over the table entry, so the older one must
  // not erase it.
  if (it != t.end() && it->second == this) t.erase(it);
  auto& s = busyStack();
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

bool Procedure::insideModal() const {
  if (busy_ > 0) return true;
  return modalDepth() > 0 && modalsByParent_ && ownsModalWidget(self_);
}

Procedure::Busy::Busy(Procedure* p) : p_(p) {
  if (!p_) return;
  ++p_->busy_;
  busyStack().push_back(p_);
}

Procedure::Busy::~Busy() {
  if (!p_) return;
  auto& s = busyStack();
  // Searched from the top because a procedure appears once per nested handler: in A, B, A the last
  // A goes. Only the address is compared, as p_ may already be deleted; its count is touched once
  // the entry is found.
  auto it = std::find(s.rbegin(), s.rend(), p_);
  if (it == s.rend()) return;  // the procedure was destroyed under its own handler
  s.erase(std::next(it).base());
  if (--p_->busy_ == 0 && !p_->insideModal()) p_->releaseHeld();
}

Procedure* Procedure::find(int windowId) {
  auto& t = table();
  auto it = t.find(windowId);
  return it == t.end() || it->second->closed_ ? nullptr : it->second;
}

Procedure* Procedure::current() {
  auto& s = busyStack();
  return s.empty() ? nullptr : s.back();
}

Procedure* Procedure::owning(QObject* o) {
  for (; o; o = o->parent())
    for (auto& [id, p] : table())
      if (p->self_ == o) return p;
  return nullptr;
}

bool Procedure::admit(QObject* target, const NumberedEvent& e) {
  if (closed_) return false;
  if (insideModal() || !held_.empty()) {
    // Held events keep their order: a newer event waits behind older ones.
    held_.push_back({target, e.number(), e.control()});
    return false;
  }
  return true;
}

void Procedure::deliver(const NumberedEvent& e) {
  if (!admit(self_, e)) return;
  Busy busy(this);
  onEvent(e.number(), e.control());
}

void Procedure::releaseHeld() {
  std::deque<Held> held;
  // Emptied before posting: admit() holds events back while held_ is not empty, so the reposted
  // ones would be held again.
  held.swap(held_);
  for (const auto& h : held)
    if (h.target) QCoreApplication::postEvent(h.target, new NumberedEvent(h.number, h.control));
}

void releaseHeldEvents() {
  if (modalDepth() > 0) return;
  // Procedures with a running handler are skipped; the end of their outermost Busy releases them.
  for (auto& [id, p] : table())
    if (p->busy_ == 0) p->releaseHeld();
}

}  // namespace rt::ui

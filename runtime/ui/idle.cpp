/*
 * Keeps a repeating timer for each idle procedure, filed under the number that removes it.
 */
#include "runtime/ui/idle.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <map>

namespace rt::ui {
namespace {

std::map<int, QTimer*>& idleTimers() {
  static std::map<int, QTimer*> t;
  return t;
}
int gNextIdle = 1;

}  // namespace

int addIdleProcedure(std::function<void()> procedure, int seconds) {
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, timer, std::move(procedure));
  // Zero or less becomes 1000 ms.
  timer->start(std::max(1, seconds) * 1000);
  int id = gNextIdle++;
  idleTimers()[id] = timer;
  return id;
}

void removeIdleProcedure(int id) {
  auto& t = idleTimers();
  auto it = t.find(id);
  if (it == t.end()) return;
  it->second->stop();
  // Not deleted at once, since a procedure may remove itself while its own timer is calling it.
  it->second->deleteLater();
  t.erase(it);
}

}  // namespace rt::ui

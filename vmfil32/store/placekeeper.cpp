/*
 * Waits until a window's place has stopped changing, then stores it and saves the layouts, trying
 * again while the save is not possible.
 */
#include "vmfil32/store/placekeeper.h"

#include <QTimer>

#include "runtime/ui/window.h"
#include "vmfil32/store/layouts.h"

namespace vm {
namespace {

constexpr int kRestMs = 1000;  // a drag has come to rest

}  // namespace

PlaceKeeper::PlaceKeeper(rt::ui::Window& window, std::function<void()> store)
    : QObject(&window), store_(std::move(store)), timer_(new QTimer(this)) {
  timer_->setSingleShot(true);
  timer_->setInterval(kRestMs);
  connect(timer_, &QTimer::timeout, this, &PlaceKeeper::keep);
}

// Starting a running timer restarts it, so a drag with many changes leads to one keep(), 1000 ms
// after the last.
void PlaceKeeper::changed() { timer_->start(); }

bool PlaceKeeper::pending() const { return timer_->isActive(); }

void PlaceKeeper::keep() {
  store_();
  // The retry runs store_ again too, so the later save has the values of that moment.
  if (!saveLayoutsWhenFree()) timer_->start();
}

PlaceKeeper* keepPlaceOnChange(rt::ui::Window& window, std::function<void()> store) {
  auto* keeper = new PlaceKeeper(window, std::move(store));
  QObject::connect(&window, &rt::ui::Window::placeChanged, keeper, &PlaceKeeper::changed);
  return keeper;
}

}  // namespace vm

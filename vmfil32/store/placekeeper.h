// Keeps a window's place in the position tables while it is open.
//
// A moment after the user moved or sized a window (or dragged a divider of
// its own), the keeper gives the window's values to the tables and saves
// the tables to the control file, so that a place outlives a program that
// was killed. A drag writes once, when it has come to rest; while a job of
// the process holds a transaction the save waits for a later moment.
#pragma once

#include <QObject>
#include <functional>

class QTimer;

namespace rt::ui {
class Window;
}

namespace vm {

class PlaceKeeper : public QObject {
 public:
  // `store` gives the window's values to the tables (memory).
  PlaceKeeper(rt::ui::Window& window, std::function<void()> store);
  // The window's place or layout changed: store and save soon.
  void changed();
  bool pending() const;

 private:
  void keep();

  std::function<void()> store_;
  QTimer* timer_;
};

// A keeper owned by the window, following its moves and sizes.
PlaceKeeper* keepPlaceOnChange(rt::ui::Window& window, std::function<void()> store);

}  // namespace vm

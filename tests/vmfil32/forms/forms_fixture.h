// The library windows' tests: the store fixture with every settings area
// loaded as the start-up loads it, a frame that records the events posted
// to it, and helpers to find a started window, let events run and keep a
// screenshot.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <QtTest/QTest>
#include <string>
#include <vector>

#include "runtime/ui/framewindow.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/window.h"
#include "tests/runtime/ui/ui_driver.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/settings.h"

namespace formstest {

// A frame that keeps the numbers of the events posted to it.
class RecordingFrame : public rt::ui::FrameWindow {
 public:
  std::vector<int> events;
  bool received(int number) const {
    for (int e : events)
      if (e == number) return true;
    return false;
  }

 protected:
  void onUserEvent(int number, int /*control*/) override { events.push_back(number); }
};

template <class Pred>
bool waitFor(Pred done, int timeoutMs = uitest::kWaitMs) {
  return QTest::qWaitFor(done, timeoutMs);
}

inline void pump(int rounds = 5) {
  for (int i = 0; i < rounds; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The window registered under `name`, as its class.
template <class W>
W* registered(const char* name) {
  int id = rt::ui::TmGetId("", "", name);
  return id ? dynamic_cast<W*>(rt::ui::Procedure::find(id)) : nullptr;
}

// Keeps a screenshot of the widget in the test build directory, for
// docs/screens.
inline void shoot(QWidget* w, const std::string& name) {
  QApplication::processEvents();
  QImage shot = w->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  shot.save(QString(VM_TEST_BINARY_DIR) + "/" + QString::fromStdString(name) + ".png");
}

// Runs `open` (which shows a modal dialog) with `drive` acting on that
// dialog; a dialog the drive left open is rejected.
inline void withModal(const std::function<void(QDialog*)>& drive, const std::function<void()>& open) {
  QTimer::singleShot(0, [drive] {
    QDialog* d = uitest::frontDialog();
    ASSERT_NE(d, nullptr) << "no form is open";
    QPointer<QDialog> guard = d;
    drive(d);
    if (guard && guard->isVisible()) guard->reject();
  });
  open();
}

class FormsTest : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(settingsStores(false));
    ASSERT_EQ(WindowPos(LayoutLoad), 1);
    ASSERT_EQ(WindowPos2(LayoutLoad), 1);
    ASSERT_EQ(ListCol(LayoutLoad), 1);
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* win = dynamic_cast<rt::ui::Window*>(w); win && !win->closing()) win->closeWindow();
    if (frame) {
      frame->closeFrame();
      delete frame.data();
    }
    pump();
    StoreTest::TearDown();
  }
  // Every settings store loaded from the control file, as a start does, or
  // saved to it; true when each call succeeded.
  static bool settingsStores(bool save) {
    int32_t v = 0;
    std::string t;
    uint8_t b = 0;
    return AutoPath(save ? DirSave : DirLoad, 0, t) == 1 &&
           LPVars(save ? DirSave : DirLoad, 0, t, b, v) == 1 &&
           Konfig(save ? KonfigSave1 : KonfigLoad1, 0, v, t) == 1 &&
           Konfig(save ? KonfigSave2 : KonfigLoad2, 0, v, t) == 1;
  }
  void openFrame() {
    frame = new RecordingFrame;
    frame->show();
  }

  int32_t item(uint8_t op, uint8_t number) {
    int32_t v = 0;
    std::string t;
    Konfig(op, number, v, t);
    return v;
  }
  std::string textItem(uint8_t number) {
    int32_t v = 0;
    std::string t;
    Konfig(KonfigGet1, number, v, t);
    return t;
  }

  QPointer<RecordingFrame> frame;
};

}  // namespace formstest

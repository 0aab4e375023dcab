/*
 * Runs a real ImportIt window on the Qt event loop and checks what is left once it has gone:
 * counters, message boxes, the window registry, temporary files and the stored position. The
 * import takes its input from globals, so each test sets them and writes its source files before
 * calling start(). The window is held in a QPointer that turns null when the object is destroyed,
 * which is how the tests see that an import has finished and closed.
 */
#include "vmfil32/import/importit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/ui/event.h"
#include "runtime/ui/registry.h"
#include "tests/vmfil32/import/fake_readers.h"
#include "tests/vmfil32/import/import_fixture.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/settings.h"

namespace {

using vm::import::ImportIt;

class ImportWindow : public importtest::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    loadSettings();
    plentyOfSpace();
    ImportTypeName = "Unix Mail";
    ImportMethod = SelectFiles;
    ImportDirectory = dir("src");
    ImportForumMsg = 1;
  }
  // Some tests end with the window still open. It is closed and pumped away here, before the base
  // fixture's own teardown. The qualified call runs the base class's closeWindow directly,
  // bypassing virtual dispatch.
  void TearDown() override {
    if (window) window->rt::ui::Window::closeWindow();
    pumpUntilClosed();
    ImportTest::TearDown();
  }
  // Replaces any file of that name, so a test may call it again in a loop. Messages are numbered
  // from 1; binary mode keeps the written CR LF as it is on every platform.
  void source(const std::string& name, int messages) {
    std::ofstream out(root + "/src/" + name, std::ios::binary);
    for (int i = 1; i <= messages; ++i) out << "#F Test Forum|" << i << "|s\r\nbody\r\n";
  }
  void start() {
    rt::ui::startWindow(
        [this] {
          // The factory ignores the type name it is given, so whatever ImportTypeName says, the
          // messages come from the fake reader.
          return window = new ImportIt([](std::string_view) {
                   return std::make_unique<importtest::FakeStreamReader>();
                 });
        },
        50000);
  }
  // Lets the window's ticks and events run until it has gone (bounded).
  void pumpUntilClosed(int rounds = 4000) {
    // Running out of rounds is not reported, so callers must check `window` afterwards.
    for (int i = 0; i < rounds && window; ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(1);
    }
  }
  bool registered() {
    rt::ui::TmQueue q;
    return rt::ui::TmQuery("ImportGroup", "", "ImportIt", q) > 0;
  }
  QPointer<ImportIt> window;
};

TEST_F(ImportWindow, RunsTheImportToItsEndAndClosesItself) {
  source("a.txt", 3);
  source("b.txt", 2);
  ImportFileNames = "a.txt;b.txt";
  start();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowTitle(), " Import Wizard");
  pumpUntilClosed();
  EXPECT_FALSE(window);
  // 3 messages from a.txt and 2 from b.txt.
  EXPECT_EQ(ProgressConverted, 5u);
  EXPECT_EQ(ProgressNew, 5u);  // stored by the storing pass the window installs
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_FALSE(registered());
  EXPECT_FALSE(std::filesystem::exists(root + "/TEMP/IDX010.TPS"));
  EXPECT_FALSE(RawFile.isOpen());
}

TEST_F(ImportWindow, AbortWhileConvertingClosesWithoutAQuestion) {
  // Enough messages that the loop below can catch the window while it is still converting.
  source("a.txt", 3000);
  ImportFileNames = "a.txt";
  start();
  // `window` is tested before engine() is called, because the window may be destroyed between
  // rounds.
  for (int i = 0; i < 4000 && window && window->engine().state() != vm::import::StateConvert;
       ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(1);
  }
  ASSERT_TRUE(window);
  ASSERT_EQ(window->engine().state(), vm::import::StateConvert);
  QTest::mouseClick(window->abortButton(), Qt::LeftButton);
  pumpUntilClosed();
  EXPECT_FALSE(window);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_LT(ProgressConverted, 3000u);
  EXPECT_FALSE(registered());
  EXPECT_FALSE(RawFile.isOpen());
}

TEST_F(ImportWindow, AScheduledRunIsTitledSoAndShowsNoBox) {
  Mem.DoTask = TaskRunning;
  ImportFileNames = "gone.txt";
  start();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowTitle(), "Scheduled import");
  pumpUntilClosed();
  EXPECT_FALSE(window);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ImportWindow, ItsPositionGoesToSlot17AtCloseUnlessMinimised) {
  for (bool minimised : {false, true}) {
    SCOPED_TRACE(minimised);
    WinSlot stored{10, 20, 250, 160};
    // Stored afresh on each pass, so the minimised pass cannot succeed on the position left by the
    // first.
    WindowPos(LayoutStore, 17, &stored);
    source("a.txt", 2);
    ImportFileNames = "a.txt";
    start();
    ASSERT_TRUE(window);
    window->setGeometryDu(QRect(30, 40, 260, 170));
    // Read back before minimising, so the comparison uses the geometry the window really took.
    QRect shown = window->geometryDu();
    if (minimised) window->outerWidget()->showMinimized();
    pumpUntilClosed();
    ASSERT_FALSE(window);
    WinSlot slot;
    WindowPos(LayoutGet, 17, &slot);
    QRect expected = minimised ? QRect(10, 20, 250, 160) : shown;
    EXPECT_EQ(QRect(slot.X, slot.Y, slot.W, slot.H), expected);
  }
}

TEST_F(ImportWindow, ValueFieldsTakeTheReadOnlyColourAndTheEntryFont) {
  // The colour number holds red in its low byte: 0x0000FF is expected as QColor(255, 0, 0).
  int32_t red = 0x0000FF, size = 13;
  std::string none, face = "Courier";
  ASSERT_EQ(Konfig(KonfigSet2, CfgReadOnlyColor, red, none), 1);
  ASSERT_EQ(Konfig(KonfigSet2, CfgEntryFont, size, face), 1);
  ImportFileNames = "gone.txt";
  start();
  ASSERT_TRUE(window);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    QLineEdit* f = window->valueField(i);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(f->font().pointSize(), 13);
  }
}

TEST_F(ImportWindow, ALaterFocusGainRedrawsTheCounters) {
  ImportFileNames = "gone.txt";
  start();
  ASSERT_TRUE(window);
  // Changed behind the window's back after it opened, so "42" can appear only through a redraw.
  ProgressSkipped = 42;
  // Only posted events run here: the first gain starts the timer, the
  // second posts EvRefocus, on which the window redraws.
  rt::ui::postTo(window, rt::ui::EvGainFocus);
  rt::ui::postTo(window, rt::ui::EvGainFocus);
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(window);
  EXPECT_EQ(window->valueField(3)->text(), "42");
}

}  // namespace

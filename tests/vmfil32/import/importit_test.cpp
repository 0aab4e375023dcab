#include "vmfil32/import/importit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/ui/registry.h"
#include "tests/vmfil32/import/fake_readers.h"
#include "tests/vmfil32/import/import_fixture.h"
#include "vmfil32/import/freespace.h"

namespace {

using vm::import::ImportIt;

class ImportWindow : public importtest::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    loadSettings();
    vm::import::setFreeSpaceSource([](const std::string&) {
      return std::optional<vm::import::RawSpace>(
          vm::import::RawSpace{uint64_t{1} << 34, uint64_t{1} << 35});
    });
    ImportTypeName = "Unix Mail";
    ImportMethod = SelectFiles;
    ImportDirectory = dir("src");
    ImportForumMsg = 1;
  }
  void TearDown() override {
    if (window) window->rt::ui::Window::closeWindow();
    pumpUntilClosed();
    ImportTest::TearDown();
  }
  void source(const std::string& name, int messages) {
    std::ofstream out(root + "/src/" + name, std::ios::binary);
    for (int i = 1; i <= messages; ++i) out << "#F Test Forum|" << i << "|s\r\nbody\r\n";
  }
  void start() {
    rt::ui::startWindow(
        [this] {
          return window = new ImportIt([](std::string_view) {
                   return std::make_unique<importtest::FakeStreamReader>();
                 });
        },
        50000);
  }
  // Lets the window's ticks and events run until it has gone (bounded).
  void pumpUntilClosed(int rounds = 4000) {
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
  EXPECT_EQ(ProgressConverted, 5u);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_FALSE(registered());
  EXPECT_FALSE(std::filesystem::exists(root + "/TEMP/IDX010.TPS"));
  EXPECT_FALSE(RawFile.isOpen());
}

TEST_F(ImportWindow, AbortWhileConvertingClosesWithoutAQuestion) {
  source("a.txt", 3000);
  ImportFileNames = "a.txt";
  start();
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

}  // namespace

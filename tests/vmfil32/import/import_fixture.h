// The import's tests: the store fixture with the import request cleared,
// the database list and the control file open, one batch a tick (a tick
// budget of 0, so that what a tick does never depends on the machine's
// speed), and small helpers that make a real directory tree of source
// files.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/control_file.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/tickbudget.h"

namespace importtest {

class ImportTest : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    vm::import::clearImportRequest();
    vm::import::resetImportProgress();
    ImportTypeName.clear();
    ImportDirectory.clear();
    ImportMasks.clear();
    ImportFileNames.clear();
    OP_CLOSE(OpOpenShared, FnForums, FnControl);
    vm::setTickBudgetMilliseconds(0);
  }
  void TearDown() override {
    vm::holdIdCounter(nullptr);
    Control.unlock();
    vm::import::setFreeSpaceSource(nullptr);
    vm::setTickClock(nullptr);
    vm::setTickBudgetMilliseconds(vm::kDefaultTickBudgetMs);
    StoreTest::TearDown();
  }
  // A tick clock that moves on a millisecond at every look: with a tick's
  // budget of one millisecond, each tick ends after its first batch. The
  // real clock is back at TearDown.
  static void useSteppingTickClock() {
    vm::setTickClock([] {
      static vm::TickClock::time_point now;
      return now += std::chrono::milliseconds(1);
    });
  }

  // Control record 1 as the start-up leaves it (the counter at 250000).
  void loadSettings() {
    int32_t v = 0;
    std::string t;
    ASSERT_EQ(Konfig(KonfigLoad1, 0, v, t), 1);
  }

  // Every drive has 16 GB free of 32.
  static void plentyOfSpace() {
    vm::import::setFreeSpaceSource([](const std::string&) {
      return std::optional<vm::import::RawSpace>(vm::import::RawSpace{uint64_t{1} << 34, uint64_t{1} << 35});
    });
  }

  // A file of `size` bytes at root + "/" + rel, its directories made.
  std::string file(const std::string& rel, std::size_t size = 0) {
    std::filesystem::path p = std::filesystem::path(root) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << std::string(size, 'x');
    return p.string();
  }
  std::string dir(const std::string& rel) {
    std::filesystem::path p = std::filesystem::path(root) / rel;
    std::filesystem::create_directories(p);
    return p.string();
  }

  std::vector<storetest::Box> shownBoxes() const {
    std::vector<storetest::Box> out;
    for (const auto& b : boxes.shown) out.emplace_back(b.caption, b.text);
    return out;
  }
};

}  // namespace importtest

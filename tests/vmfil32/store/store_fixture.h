// A fresh program directory with a selected database for the store's tests:
// configuration, data, temporary and word-index directories, a recorder for
// the boxes and a halt that throws instead of ending the process; nothing
// of what the library keeps for a program run passes from test to test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "runtime/records/decl.h"
#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "runtime/text/datetime.h"
#include "runtime/ui/message.h"
#include "tests/vmfil32/store/default_tuning.h"
#include "tests/vmfil32/store/fresh_memory.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"

namespace storetest {

struct Halted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The halt text of what f does, or "(no halt)".
inline std::string haltOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Halted& h) {
    return h.what();
  }
  return "(no halt)";
}

using Box = std::pair<std::string, std::string>;  // caption, text

// A table of another layout under the name of a file number, holding
// `records` rows: what another version or another program left there.
inline void plantOtherLayout(int number, int records) {
  struct {
    uint32_t OTHER;
  } rec{};
  rt::FileDecl d;
  d.label = "Other";
  d.prefix = "OTH";
  d.recordSize = sizeof rec;
  d.fields = {{"OTHER", rt::FieldType::ULong, 0, 4, 1}};
  rt::RecordFile other(d, &rec);
  other.setName(BuildFileName(number));
  ASSERT_EQ(other.create(), 0) << rt::errorText();
  ASSERT_EQ(other.open(), 0);
  for (int i = 0; i < records; ++i) {
    rec.OTHER = uint32_t(i);
    ASSERT_EQ(other.add(), 0);
  }
}

// Adds a row to the database list, which must be open.
inline void addForumsRow(uint32_t id, const char* name, uint32_t dirNumber, uint8_t kind) {
  Forums.clear();
  FOR.ID = id;
  FOR.DESCRIPTION = name;
  FOR.DIRNUMBER = dirNumber;
  FOR.TYPE = kind;
  ASSERT_EQ(Forums.add(), 0);
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    root = (std::filesystem::path(std::getenv("VELLAMOR_HOME")) / ("st" + std::to_string(++n)))
               .string();
    for (const char* d : {"CFG", "data/F1", "TEMP", "words"})
      std::filesystem::create_directories(std::filesystem::path(root) / d);
    Mem = MemGlobals{};
    Mem.Net = root;
    Mem.FileDir = root + "/data";
    Mem.TempDir = root + "/TEMP";
    Mem.Dirnamn = "F1";
    MasIdxPath = root + "/words";
    FileTmpName = "";
    IndexingInProgress = 0;
    TestOpenFailed = 0;
    GlobalRequest = 0;
    rt::ui::setHaltHandler([](const std::string& text) { throw Halted(text); });
    // One day for the whole test, whichever side of midnight the code reads it.
    rt::fixToday(rt::today());
    forgetRunMemory();
  }

  void TearDown() override {
    for (int number = 1; number <= FnLast; ++number)
      if (vm::fileEntry(number)) OP_CLOSE(OpCloseForced, number);
    rt::ui::setHaltHandler({});
    Mem.DoTask = TaskIdle;
    rt::fixToday(0);
    forgetRunMemory();
  }

  // The caption and text of the last box; both empty when none was shown.
  Box lastBox() const {
    return boxes.shown.empty() ? Box{} : Box{boxes.shown.back().caption, boxes.shown.back().text};
  }

  std::string root;
  rt::ui::MessageRecorder boxes;
  TuningKept tuning;
};

}  // namespace storetest

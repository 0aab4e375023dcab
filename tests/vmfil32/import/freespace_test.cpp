/*
 * Checks when a shortage of disk space stops a job, asks the user or is passed over. Each test
 * replaces the source of the free byte counts through freeBytes, sets Mem.DoTask or queues a
 * button where needed, and then compares the result and the box shown. CheckSpace answers with a
 * number, importSpaceOk with a yes or no, and freeSpace gives the counts themselves. The paths
 * asked about are recorded, so a test can also see that the source was not asked.
 */
#include "vmfil32/import/freespace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/vmfil32/import/import_fixture.h"

namespace {

constexpr uint64_t kGB = 1024ull * 1024 * 1024;

// Compared character by character, including the missing blank after "file(s).". The count comes
// in already padded to 13 characters, the length of 4,294,967,295.
std::string warningText(const std::string& count, const std::string& drive) {
  return "You have only " + count + " bytes free on disk " + drive + " " +
         "This may be too little for this process. Running out of diskspace may corrupt the "
         "currently accessed data file(s).Press OK if you want to continue and Cancel if you "
         "want to abort this process!";
}

class FreeSpace : public importtest::ImportTest {
 protected:
  // Without a value the path counts as one that cannot be measured. The total is made 2n+1, so it
  // always exceeds the free bytes.
  void freeBytes(std::optional<uint64_t> n) {
    vm::import::setFreeSpaceSource([this, n](const std::string& path) {
      asked.push_back(path);
      return n ? std::optional<vm::import::RawSpace>({*n, 2 * *n + 1}) : std::nullopt;
    });
  }
  // Grows over the whole test; freeBytes does not empty it.
  std::vector<std::string> asked;
};

TEST_F(FreeSpace, BelowTheMinimumTheUserDecides) {
  const std::string data = root + "/data";
  struct Case {
    uint64_t free;
    uint32_t minimum;
    std::optional<int> answer;  // the button pressed; none: the default
    // 0 lets the job go on and anything else stops it with the free count. A full drive therefore
    // reports 1, as its true count of 0 would mean go on.
    uint32_t result;
    std::string shownCount;  // "": no box
  } cases[] = {
      {4'999'999, 5'000'000, std::nullopt, 4'999'999, "    4,999,999"},
      {4'999'999, 5'000'000, rt::ui::ButtonOk, 0, "    4,999,999"},
      {4'999'999, 5'000'000, rt::ui::ButtonCancel, 4'999'999, "    4,999,999"},
      {5'000'000, 5'000'000, std::nullopt, 0, ""},
      {9'999'999, 10'000'000, std::nullopt, 9'999'999, "    9,999,999"},
      {0, 5'000'000, std::nullopt, 1, "            0"},  // a full drive stops too
      {0, 5'000'000, rt::ui::ButtonOk, 0, "            0"},
      {4 * kGB + 1000, 10'000'000, std::nullopt, 0, ""},  // never wraps round to 1000
      {64 * kGB, 4'294'967'295u, std::nullopt, 0, ""},
      {100, 0, std::nullopt, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.free) + " / " + std::to_string(c.minimum));
    freeBytes(c.free);
    boxes.shown.clear();
    boxes.beeps = 0;
    // With no answer queued the box returns its default button, which is the abort.
    if (c.answer) boxes.answers.push_back(*c.answer);
    EXPECT_EQ(CheckSpace(c.minimum, data), c.result);
    if (c.shownCount.empty()) {
      EXPECT_TRUE(boxes.shown.empty());
      continue;
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    const rt::ui::MessageBox& box = boxes.shown[0];
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_EQ(box.text, warningText(c.shownCount, data));
    EXPECT_EQ(box.buttons, rt::ui::ButtonOk | rt::ui::ButtonAbort);
    EXPECT_EQ(box.defaultButton, rt::ui::ButtonAbort);
    EXPECT_EQ(boxes.beeps, 1);
  }
  EXPECT_EQ(asked.back(), data);
}

TEST_F(FreeSpace, AnUnattendedRunStopsWithoutAskingWhileAWindingUpRunAsks) {
  freeBytes(1234);
  // Nobody is there to answer, so the free count comes back at once and no box appears.
  Mem.DoTask = TaskRunning;
  EXPECT_EQ(CheckSpace(5'000'000, root), 1234u);
  EXPECT_TRUE(boxes.shown.empty());
  Mem.DoTask = TaskEnding;
  boxes.answers.push_back(rt::ui::ButtonOk);
  EXPECT_EQ(CheckSpace(5'000'000, root), 0u);
  EXPECT_EQ(lastBox(), storetest::Box("Warning", warningText("        1,234", root)));
}

TEST_F(FreeSpace, APathThatCannotBeMeasuredNeverStopsAJob) {
  freeBytes(std::nullopt);
  EXPECT_EQ(CheckSpace(5'000'000, root), 0u);
  // Ten bytes would be too few for any measured path, so the zeros below show that these paths
  // were turned away before measuring.
  freeBytes(10);
  for (const char* path : {"data", "C:", "", "  "})
    EXPECT_EQ(CheckSpace(5'000'000, path), 0u) << path;
  // The one entry is from the call with root at the top of the test.
  EXPECT_EQ(asked.size(), 1u);  // only the absolute path was asked about
  EXPECT_TRUE(boxes.shown.empty());

  // The system's own counts for a real directory, and none for a missing one.
  vm::import::setFreeSpaceSource(nullptr);
  // The null source above brings back the system's own measurement.
  vm::import::DiskSpace real = vm::import::freeSpace(root);
  EXPECT_TRUE(real.measured);
  EXPECT_LE(real.freeBytes, real.totalBytes);
  EXPECT_FALSE(vm::import::freeSpace(root + "/no/such/dir").measured);
}

TEST_F(FreeSpace, CountsOfFourGigabytesAndMoreStopAtTheLargest32BitValue) {
  struct Case {
    uint64_t raw;
    // 4,294,967,295 still passes unchanged; one byte more, 4 GB, is already held at that value
    // instead of wrapping to 0.
    uint32_t reported;
  } cases[] = {{0, 0},
               {4'294'967'295u, 4'294'967'295u},
               {4 * kGB, 4'294'967'295u},
               {4 * kGB + 1000, 4'294'967'295u},
               {1000 * kGB, 4'294'967'295u}};
  for (const Case& c : cases) {
    freeBytes(c.raw);
    vm::import::DiskSpace d = vm::import::freeSpace("\\data\\F1");  // "\" is "/"
    EXPECT_TRUE(d.measured);
    EXPECT_EQ(d.freeBytes, c.reported) << c.raw;
  }
  EXPECT_EQ(asked.back(), "/data/F1");
  EXPECT_EQ(vm::import::groupedNumber(4'294'967'295u), "4,294,967,295");
  EXPECT_EQ(vm::import::groupedNumber(999), "999");
  EXPECT_EQ(vm::import::groupedNumber(1000), "1,000");
  EXPECT_EQ(vm::import::groupedNumber(0), "0");
}

// The temporary check looks at the TEMP directory and the database check at data, each with its
// own text. Unlike in CheckSpace, the count in these texts is not padded.
TEST_F(FreeSpace, TheImportChecksItsTemporaryAndItsDataDrive) {
  const std::string converting =
      "This may be too little for the temporary importfile. Running out of diskspace may corrupt "
      "the currently accessed data file(s).Press OK if you want to continue and Cancel if you "
      "want to abort the import!";
  const std::string storing =
      "This may be too little to allow import. Running out of diskspace may corrupt the "
      "currently accessed data file(s).Press OK if you want to continue and Cancel if you want "
      "to abort the import!";
  struct Case {
    vm::import::ImportSpace where;
    uint64_t free;
    uint8_t task;
    std::optional<int> answer;
    // False with an empty text is the unattended run, which stops without a box.
    bool goOn;
    std::string text;  // "": no box
  } cases[] = {
      {vm::import::ImportSpace::Temporary, 5'000'000, TaskIdle, std::nullopt, true, ""},
      {vm::import::ImportSpace::Temporary, 4'999'999, TaskIdle, std::nullopt, false,
       "You have only 4,999,999 bytes free on disk " + root + "/TEMP " + converting},
      {vm::import::ImportSpace::Temporary, 0, TaskIdle, rt::ui::ButtonOk, true,
       "You have only 0 bytes free on disk " + root + "/TEMP " + converting},
      {vm::import::ImportSpace::Database, 12'345, TaskIdle, std::nullopt, false,
       "You have only 12,345 bytes free on disk " + root + "/data " + storing},
      {vm::import::ImportSpace::Database, 12'345, TaskEnding, rt::ui::ButtonOk, true,
       "You have only 12,345 bytes free on disk " + root + "/data " + storing},
      {vm::import::ImportSpace::Database, 12'345, TaskRunning, std::nullopt, false, ""},
      {vm::import::ImportSpace::Database, 8 * kGB, TaskIdle, std::nullopt, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    freeBytes(c.free);
    Mem.DoTask = c.task;
    // Emptied for each case, since the check for no box looks at everything shown so far.
    boxes.shown.clear();
    if (c.answer) boxes.answers.push_back(*c.answer);
    EXPECT_EQ(vm::import::importSpaceOk(c.where), c.goOn);
    if (c.text.empty()) {
      EXPECT_TRUE(boxes.shown.empty());
    } else {
      EXPECT_EQ(lastBox(), storetest::Box("Warning", c.text));
      EXPECT_EQ(boxes.shown.back().defaultButton, rt::ui::ButtonAbort);
    }
  }
}

}  // namespace

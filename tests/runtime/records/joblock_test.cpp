// Job locks of a directory: one holder at a time, in this process as in
// another, and a refused job learns which kind of job holds the lock.
#include "runtime/records/joblock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "tests/runtime/records/sample_file.h"

namespace {

TEST(JobLock, OneHolderAtATimeWhoseKindTheRefusedOneLearns) {
  const std::string dir = sample::freshDir("job");
  const std::vector<std::string> kinds = {"import", "merge"};
  EXPECT_EQ(rt::JobLock::holderOf(dir, "IMPORT", kinds), "") << "no lock file yet";
  rt::JobLock first, second, other;
  ASSERT_TRUE(first.take(dir, "IMPORT", "merge"));
  EXPECT_EQ(rt::JobLock::holderOf(dir, "IMPORT", kinds), "merge");
  // Refused whatever its kind, and whether it names one or not.
  for (const char* kind : {"import", "merge", ""}) {
    EXPECT_FALSE(second.take(dir, "IMPORT", kind)) << kind;
    EXPECT_EQ(rt::errorCode(), rt::ErrFileLocked);
    EXPECT_FALSE(second.held());
  }
  EXPECT_TRUE(other.take(dir, "PURGE", "purge")) << "another lock of the directory is free";
  EXPECT_EQ(rt::JobLock::holderOf(dir, "IMPORT", kinds), "merge") << "the refused took nothing";
  first.release();
  EXPECT_EQ(rt::JobLock::holderOf(dir, "IMPORT", kinds), "");
  ASSERT_TRUE(second.take(dir, "IMPORT", "import"));
  EXPECT_EQ(rt::JobLock::holderOf(dir, "IMPORT", kinds), "import");
  EXPECT_EQ(rt::JobLock::holderOf(dir, "IMPORT", {"merge"}), "") << "a kind not asked for";
}

// A job that removes the last file of its directory (an import empties the
// temporary directory at its start) takes the store with it, but not the
// lock file its lock is on: whoever comes next is still refused.
TEST(JobLock, HoldsWhenTheDirectorysLastFileIsRemoved) {
  const std::string dir = sample::freshDir("job");
  sample::Record rec{};
  rt::RecordFile file(sample::decl(), &rec);
  file.setName(dir + "/IDX077.TPS");
  ASSERT_EQ(file.create(), 0) << rt::errorText();
  rt::JobLock held, next;
  ASSERT_TRUE(held.take(dir, "IMPORT", "import"));
  ASSERT_EQ(rt::removeTable(dir + "/IDX077.TPS"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/vellamor.db"));
  EXPECT_FALSE(next.take(dir, "IMPORT", "merge"));
  EXPECT_EQ(rt::JobLock::holderOf(dir, "IMPORT", {"import", "merge"}), "import");
  held.release();
  EXPECT_TRUE(next.take(dir, "IMPORT", "merge"));
}

}  // namespace

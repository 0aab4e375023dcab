// A disk that fills while a job converts messages into the temporary
// import files: the first record that cannot be written ends the job with
// one box, nothing is stored, and the temporary files go with their room.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "runtime/records/recordfile.h"
#include "runtime/ui/event.h"
#include "tests/runtime/records/full_disk.h"
#include "tests/vmfil32/import/merge_fixture.h"
#include "tests/vmfil32/import/stored_import.h"
#include "vmfil32/store/userevents.h"

namespace {

constexpr int kMails = 2000;

class FullTemporaryDisk : public importtest::StoredImport {
 protected:
  void SetUp() override {
    StoredImport::SetUp();
    owner = addMailDatabase("Owen Owner", "owner@example.com");
  }
  // A mailbox of kMails mails to the owner, each of a few thousand bytes.
  void writeMailbox() {
    ImportFileNames = "a.mbx";
    std::ofstream out(root + "/src/a.mbx", std::ios::binary);
    for (int i = 0; i < kMails; ++i)
      out << "From s@example.org Mon Feb  1 10:00:00 1999\n"
          << "From: Sender <s" << i << "@example.org>\nTo: owner@example.com\n"
          << "Subject: mail " << i << "\nDate: 1 Feb 1999 10:00:00 +0000\n\n"
          << std::string(3000, 'a' + i % 26) << "\n";
  }
  int64_t stored() {
    FOR.ID = owner;
    EXPECT_EQ(Forums.get(FOR_ForumKey), 0);
    Open files(FOR.DIRNUMBER);
    return Mail.records();
  }
  bool temporaryFilesGone() {
    for (const char* f : {"IDX010", "IDX019", "IDX024"})
      if (rt::tableExists(root + "/TEMP/" + f + ".TPS")) return false;
    return true;
  }
  // The one box of the write that failed.
  void expectOneFailedWrite() {
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, root + "/TEMP/IDX010.TPS");
    EXPECT_EQ(boxes.shown[0].text, "Record add error!\r\nDisk full");
  }

  uint32_t owner = 0;
};

TEST_F(FullTemporaryDisk, AnImportEndsAtTheFirstRecordThatCannotBeWritten) {
  writeMailbox();
  {
    fulldisk::FullDisk disk(root + "/TEMP");
    disk.leaveRoom(1'500'000);
    run("Unix Mail");
    expectOneFailedWrite();
    EXPECT_EQ(host.toWizard, std::vector<int>{EvWorkerDone});
    EXPECT_TRUE(host.closed);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(stored(), 0);
    EXPECT_TRUE(temporaryFilesGone());
    EXPECT_LT(disk.used(), 100'000u) << "the room of the temporary records is given back";
  }
  boxes.shown.clear();
  run("Unix Mail");
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(result, 1);
  EXPECT_EQ(stored(), kMails);
}

// The databases' disk fills while the messages are stored: one box, the
// transaction in hand rolled back, what was committed before kept; the next
// import with room again stores the rest, and every count is right.
TEST_F(FullTemporaryDisk, ADatabaseDiskThatFillsWhileStoringKeepsWhatWasCommitted) {
  writeMailbox();
  {
    fulldisk::FullDisk disk(root + "/data");
    disk.leaveRoom(2'000'000);
    run("Unix Mail");
    ASSERT_EQ(boxes.shown.size(), 1u) << boxes.shown.back().text;
    EXPECT_NE(boxes.shown[0].text.find("Disk full"), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(result, 2);
    EXPECT_GT(stored(), 0);
    EXPECT_LT(stored(), kMails);
    EXPECT_TRUE(temporaryFilesGone());
  }
  boxes.shown.clear();
  run("Unix Mail");
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(stored(), kMails);
  EXPECT_EQ(problems(), std::vector<std::string>{});
}

class FullTemporaryDiskMerge : public importtest::MergeTest {};

TEST_F(FullTemporaryDiskMerge, AMergeEndsAtTheFirstRecordThatCannotBeWritten) {
  std::vector<importtest::Msg> script;
  for (uint32_t i = 1; i <= 1200; ++i) {
    importtest::Msg m = importtest::forum(i, "S" + std::to_string(i), "Ann");
    m.target = "Alpha";
    m.text = std::string(3000, 'a' + i % 26);
    script.push_back(m);
  }
  import(script);
  Forums.clear();
  FOR.DESCRIPTION = "Beta";
  ASSERT_EQ(vm::addForumDatabase(), 1);
  const auto before = snapshot("Beta");
  {
    fulldisk::FullDisk disk(root + "/TEMP");
    disk.leaveRoom(1'500'000);
    merge("Alpha", "Beta");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Record add error!\r\nDisk full");
    EXPECT_EQ(mergeHost.toDialog, std::vector<int>{EvWorkerDone});
    EXPECT_TRUE(mergeHost.closed);
    EXPECT_EQ(snapshot("Beta"), before);
    EXPECT_LT(disk.used(), 100'000u);
  }
  boxes.shown.clear();
  merge("Alpha", "Beta");
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(ProgressNew, 1200u);
}

}  // namespace

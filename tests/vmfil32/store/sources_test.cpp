/*
 * Tests the reading of foreign files: a dBase table with memos, field by field into the CCO
 * buffer, and a raw file in blocks into DOS.CHAR. For both, FileTmpName names the file and must be
 * set before OP_CLOSE opens it. The tests also check that the source survives: the table can be
 * neither deleted nor emptied through its file code, and an open raw file is not removed.
 */
#include "vmfil32/store/source_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/text/datetime.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/fileops.h"

namespace {

// A dBase III table with a memo file, written field by field.
struct DbfColumn {
  // At most 10 characters: the type follows at byte 11 of the descriptor, and a zero must end the
  // name.
  std::string name;
  char type;
  int length, decimals;
};

void writeDbf(const std::string& path, const std::vector<DbfColumn>& columns,
              const std::vector<std::vector<std::string>>& rows, const std::vector<std::string>& memos) {
  // Starts at 1 for the deletion flag before each row; the table below comes to 1 + 73 = 74 bytes.
  int recordLength = 1;
  for (const DbfColumn& c : columns) recordLength += c.length;
  // One block of 32 bytes, one more for each column and the end mark: seven columns give 257,
  // which needs both length bytes.
  int headerLength = 32 + 32 * int(columns.size()) + 1;
  std::string head(32, '\0');
  head[0] = '\x83';
  // Only the low byte of the count is written, so a table can have at most 255 rows.
  head[4] = char(rows.size());
  head[8] = char(headerLength & 0xFF);
  head[9] = char(headerLength >> 8);
  head[10] = char(recordLength & 0xFF);
  head[11] = char(recordLength >> 8);
  for (const DbfColumn& c : columns) {
    std::string d(32, '\0');
    std::memcpy(d.data(), c.name.data(), c.name.size());
    d[11] = c.type;
    d[16] = char(c.length);
    d[17] = char(c.decimals);
    head += d;
  }
  head += '\x0D';
  for (const auto& row : rows) {
    // A blank flag marks the row as not deleted.
    head += ' ';
    for (std::size_t i = 0; i < columns.size(); ++i) {
      std::string v = row[i];
      // Pads or cuts the value to the column width, since rows have no separators and are found by
      // their length alone.
      v.resize(std::size_t(columns[i].length), ' ');
      head += v;
    }
  }
  head += '\x1A';
  std::ofstream(path, std::ios::binary) << head;
  // Memo i lies in block i + 1, ending at two end marks.
  std::string memo(512, '\0');
  // The next free block; block 0 is this header, so one memo gives 2.
  memo[0] = char(memos.size() + 1);
  for (const std::string& m : memos) {
    std::string block = m + "\x1A\x1A";
    // Each memo gets a single block, so its text may have at most 510 characters or the end marks
    // are cut off.
    block.resize(512, '\0');
    memo += block;
  }
  std::ofstream(path.substr(0, path.size() - 4) + ".dbt", std::ios::binary) << memo;
}

class Sources : public storetest::StoreTest {};

TEST_F(Sources, DbaseTablesAreReadReadOnlyIntoTheirRecordBuffers) {
  std::string table = root + "/import/forum.dbf";
  std::filesystem::create_directories(root + "/import");
  writeDbf(table,
           {{"MSG_NUMBER", 'C', 10, 0},
            {"MSG_DATE", 'D', 8, 0},
            {"MSG_SUBJEC", 'C', 30, 0},  // wider than the buffer's 24
            {"MSG_THRDID", 'N', 10, 0},
            {"MSG_TEXT", 'M', 10, 0},
            {"MSG_ISROOT", 'L', 1, 0},
            {"UNKNOWN", 'C', 4, 0}},
           {{"123", "20240131", "A subject longer than the field", "  42", "         1", "T", "x"},
            {"124", "", "Second", "", "", "F", ""}},
           {"The text of the first message."});
  FileTmpName = root + "/IMPORT/Forum.DBF";  // names on disk are matched without regard to case
  OP_CLOSE(OpOpenShared, FnCiscommForum);
  ASSERT_TRUE(CiscommForum.isOpen());
  EXPECT_EQ(CiscommForum.records(), 2);

  ASSERT_EQ(CiscommForum.next(), 0);
  EXPECT_EQ(CCO.MSG_NUMBER.clip(), "123");
  EXPECT_EQ(int32_t(CCO.MSG_DATE), rt::dayNumber(2024, 1, 31));  // packed: read by value
  EXPECT_EQ(CCO.MSG_SUBJEC.clip(), "A subject longer than th");
  EXPECT_EQ(double(CCO.MSG_THRDID), 42.0);
  EXPECT_EQ(int32_t(CCO.MSG_TEXT_PTR), 1);
  EXPECT_EQ(CCO_MSG_TEXT, "The text of the first message.");
  EXPECT_EQ(CCO.MSG_ISROOT, 1);
  EXPECT_TRUE(CCO.MSG_SENDER.blank());  // a column the table lacks
  EXPECT_EQ(double(CCO.MSG_SEQ), 0.0);

  ASSERT_EQ(CiscommForum.next(), 0);
  EXPECT_EQ(CCO.MSG_NUMBER.clip(), "124");
  EXPECT_EQ(int32_t(CCO.MSG_DATE), 0);
  // The row has no memo number, and the text of the first row must not linger.
  EXPECT_EQ(CCO_MSG_TEXT, "");
  EXPECT_EQ(CCO.MSG_ISROOT, 0);
  EXPECT_EQ(CiscommForum.next(), rt::ErrRecordNotAvailable);

  // Never emptied or removed through the table.
  OP_CLOSE(OpDeleteFile, FnCiscommForum);
  EXPECT_TRUE(std::filesystem::exists(table));
  EXPECT_EQ(storetest::haltOf([] { OP_CLOSE(OpEmpty, FnCiscommForum); }),
            "The file " + root + "/IMPORT/Forum.DBF cannot be emptied.\r\n"
            "Exclusive access not granted \r\nVellamor will terminate.");
  EXPECT_TRUE(std::filesystem::exists(table));
  EXPECT_EQ(vm::fileOpenCount(FnCiscommForum), 0);
}

TEST_F(Sources, RawFilesAreReadInBlocks) {
  std::string path = root + "/mailbox.txt";
  std::ofstream(path, std::ios::binary) << std::string(10000, 'a') << "tail";
  FileTmpName = path;
  OP_CLOSE(OpOpenShared, FnRawFile);
  ASSERT_TRUE(RawFile.isOpen());
  EXPECT_EQ(RawFile.size(), 10004);
  // read takes an offset and returns the bytes it got, at most 10000; the remaining 4 come with
  // the second call.
  EXPECT_EQ(RawFile.read(0), 10000);
  EXPECT_EQ(DOS.CHAR[9999], 'a');
  EXPECT_EQ(RawFile.read(10000), 4);
  // The rest of the buffer is blanked after a short block; otherwise letters of the first block
  // would follow "tail".
  EXPECT_EQ(DOS.CHAR.clip(), "tail");
  EXPECT_EQ(RawFile.read(10004), 0);
  EXPECT_TRUE(DOS.CHAR.blank());
  // The process holds it open: it is not removed under the reader.
  EXPECT_EQ(DOSFunc(3, 0, path, ""), 0);
  OP_CLOSE(OpCloseCounted, FnRawFile);
  EXPECT_FALSE(RawFile.isOpen());
  // The same call succeeds once the file is closed, so the open file was what prevented the
  // removal.
  EXPECT_EQ(DOSFunc(3, 0, path, ""), 1);
}

}  // namespace

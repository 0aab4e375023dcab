// The dBase-style table reader against tables another implementation wrote
// (tests/fixtures/dbf, made by make_fixtures.py there), against small tables
// built here, and against damaged and truncated copies of both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/records/dbf.h"
#include "runtime/records/error.h"
#include "runtime/text/datetime.h"

namespace {

namespace fs = std::filesystem;
using rt::DbfTable;

// Checks a reader of dBase-style tables by comparing what it returns, and the error code it
// leaves, with values known beforehand. The helpers at the top copy a table and its memo file into
// a new directory, change their bytes in memory and write them back, so the fixtures themselves
// stay as they are. A set of parameterized tests runs the same five records through three file
// formats; the later tests build tables byte by byte or patch single header, pointer and length
// bytes. The pending error code is state shared by all readers, so a test must look at it straight
// after the call it belongs to.
std::string fixture(const std::string& name) { return std::string(VM_FIXTURES) + "/dbf/" + name; }

// The counter runs on across all names, so two calls in one process never get the same directory.
// Nothing here removes the directories, and one left by an earlier run is accepted as it is, which
// is why the writers below overwrite what they find. VELLAMOR_HOME must be set.
std::string freshDir(const std::string& name) {
  static int n = 0;
  fs::path p = fs::path(std::getenv("VELLAMOR_HOME")) / ("dbf-" + name + std::to_string(++n));
  fs::create_directories(p);
  return p.string();
}

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the offsets
// in the string equal to those in the file.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and a
// reader may open it on the next line. Truncating matters to the cutting tests: a shorter cut must
// not keep the tail of a longer file.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The casts stop a byte of 0x80 or more from becoming negative where char is signed. The bytes E1
// 00 give 225, the header length of db3.dbf; sign extension would spoil that.
uint32_t le16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
// High byte first, the order of the block size in an .fpt header: 02 00 gives 512, where le16()
// would give 2.
uint32_t be16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1]);
}
// Overwrites four bytes in place with shifts of 24, 16, 8 and 0, so 0x7FFFFFFF becomes 7F FF FF
// FF. The string does not grow: at + 3 must lie inside it.
void putBe32(std::string& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
// The shifts are 0, 8, 16 and 24, so 5 becomes 05 00 00 00. The same bound on the offset holds as
// for putBe32().
void putLe32(std::string& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// Thirty lines of 51 bytes, 1530 in all, so the text runs past two 512-byte lengths. It is built
// on the first call, and the reference stays good for later ones.
const std::string& longMemo() {
  static const std::string text = [] {
    std::string s;
    char line[80];
    for (int i = 1; i <= 30; ++i) {
      std::snprintf(line, sizeof line, "Line %03d of the long memo, written across blocks.\r\n", i);
      s += line;
    }
    return s;
  }();
  return text;
}

// The reader hands back character fields with their trailing blanks, so expected names need them
// too. The text must not be longer than n: the subtraction is unsigned and would wrap to a huge
// count.
std::string padded(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

// A table pair (table and memo file) copied into a fresh directory.
struct Copy {
  // Full paths of the copies; memo stays empty when no memo file was copied.
  std::string table, memo;
};
// Without a memoName the memo file takes the table's stem, cut at the last dot, plus memoExt:
// "t.dbf" with ".dbt" gives "t.dbt". An empty memoExt copies the table alone. Files already there
// are overwritten, so calling it again in the same directory puts undamaged copies back.
Copy copyPair(const std::string& base, const std::string& memoExt, const std::string& dir,
              const std::string& tableName = "t.dbf", const std::string& memoName = "") {
  Copy c{dir + "/" + tableName, ""};
  fs::copy_file(fixture(base + ".dbf"), c.table, fs::copy_options::overwrite_existing);
  if (!memoExt.empty()) {
    std::string stem = tableName.substr(0, tableName.rfind('.'));
    c.memo = dir + "/" + (memoName.empty() ? stem + memoExt : memoName);
    fs::copy_file(fixture(base + memoExt), c.memo, fs::copy_options::overwrite_existing);
  }
  return c;
}

// ---------------------------------------------------------------------------
// The same five records in dBase III, FoxPro and dBase IV form.

struct Format {
  const char* base;
  const char* memoExt;
  int version;
  bool emptyMemoHasBlock;  // the writer gives an empty memo a block of length 0
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the parameter in failure
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const Format& f, std::ostream* os) { *os << f.base; }

struct Row {
  std::string name;
  double amount;
  double count;
  // A day number as rt::dayNumber() counts, where 1 is 1 January 1800 and 0 stands for a blank
  // date.
  int32_t born;
  bool ok;
  std::string notes;
  bool deleted;
};

// Record n of the fixtures is element n - 1 here, and several tests rely on the positions: record
// 2 has the empty memo, 3 is marked deleted and 4 has the long memo. The accented letters are
// single bytes, as in the files, since the reader is expected to return them unconverted.
std::vector<Row> basicRows() {
  return {
      {"Zo\xeb M\xfcller", 12.5, 42, rt::dayNumber(1996, 2, 29), true, "Short note: 5 \x80 f\xfcr Zo\xeb", false},
      {"Bob", 0, 0, 0, false, "", false},
      {"Gone", 1.0, 1, rt::dayNumber(2001, 1, 1), true, "deleted memo", true},
      {"Long", -3.75, -7, 1, false, longMemo(), false},
      {"Last", 0, 0, rt::dayNumber(2099, 12, 31), true, "x", false},
  };
}

class DbfFormats : public ::testing::TestWithParam<Format> {};

TEST_P(DbfFormats, DescribesTheFields) {
  DbfTable t;
  ASSERT_EQ(t.open(fixture(std::string(GetParam().base) + ".dbf")), 0) << rt::errorText();
  EXPECT_EQ(t.version(), GetParam().version);
  struct Desc {
    const char* name;
    char type;
    int length, decimals;
  } expected[] = {{"NAME", 'C', 20, 0}, {"AMOUNT", 'N', 10, 2}, {"COUNT", 'N', 5, 0},
                  {"BORN", 'D', 8, 0},  {"OK", 'L', 1, 0},      {"NOTES", 'M', 10, 0}};
  ASSERT_EQ(t.fieldCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(t.field(i).name, expected[i].name);
    EXPECT_EQ(t.field(i).type, expected[i].type) << expected[i].name;
    EXPECT_EQ(t.field(i).length, expected[i].length) << expected[i].name;
    EXPECT_EQ(t.field(i).decimals, expected[i].decimals) << expected[i].name;
    EXPECT_EQ(t.fieldIndex(expected[i].name), i);
  }
  // Names are matched without regard to case but in full: "NOTE" is only the beginning of a name
  // and finds nothing.
  EXPECT_EQ(t.fieldIndex("notes"), 5);
  EXPECT_EQ(t.fieldIndex("NOTE"), -1);
  // The deleted record counts too.
  EXPECT_EQ(t.recordCount(), 5);
}

TEST_P(DbfFormats, ReadsEveryRecordFieldForField) {
  DbfTable t;
  ASSERT_EQ(t.open(fixture(std::string(GetParam().base) + ".dbf")), 0) << rt::errorText();
  std::vector<Row> rows = basicRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    ASSERT_TRUE(t.next()) << rt::errorText();
    EXPECT_EQ(t.recordNumber(), static_cast<int64_t>(i + 1));
    EXPECT_EQ(t.deleted(), r.deleted) << r.name;
    EXPECT_EQ(t.text("NAME"), padded(r.name, 20));
    EXPECT_EQ(rt::errorCode(), 0);
    // Fields are named in differing case here and addressed by index in the next check, so both
    // ways of finding a field are exercised.
    EXPECT_DOUBLE_EQ(t.number("amount"), r.amount) << r.name;
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_DOUBLE_EQ(t.number(2), r.count) << r.name;
    EXPECT_EQ(t.date("Born"), r.born) << r.name;
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_EQ(t.logical("OK"), r.ok) << r.name;
    EXPECT_EQ(t.memo("NOTES"), r.notes) << r.name;
    EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
    // The second record decides this: its memo is empty, yet its pointer is nonzero in the formats
    // whose writer gives it a block, and 0 in the other.
    EXPECT_EQ(t.memoPointer(5) != 0, !r.notes.empty() || GetParam().emptyMemoHasBlock) << r.name;
  }
  // Stepping past the last record also takes away the current one, so the accessors then fail with
  // the same code and give an empty value.
  EXPECT_FALSE(t.next());
  EXPECT_EQ(rt::errorCode(), rt::ErrRecordNotAvailable);
  EXPECT_EQ(t.text("NAME"), "");
  EXPECT_EQ(rt::errorCode(), rt::ErrRecordNotAvailable);

  // Random access, back and forth.
  for (int64_t n : {4, 1, 5, 3}) {
    // Record numbers start at 1, hence n - 1 for the row. The jumps go both forwards and
    // backwards, and 3 shows that a deleted record can be read directly.
    ASSERT_TRUE(t.read(n));
    EXPECT_EQ(t.text(0), padded(rows[static_cast<std::size_t>(n - 1)].name, 20));
    EXPECT_EQ(t.memo("NOTES"), rows[static_cast<std::size_t>(n - 1)].notes);
  }
  // A number outside 1 to 5 is "not found". That differs from running off the end with next(), and
  // from a record the header promises but the file lacks, which is a format error.
  for (int64_t n : {0, 6, -1}) {
    EXPECT_FALSE(t.read(n));
    EXPECT_EQ(rt::errorCode(), rt::ErrRecordNotFound) << n;
  }
}

// Being cut at the limit is not an error, and a limit of 0 gives an empty text. The limits lie
// around 512 bytes and around the memo's own length, where an error of one byte would show.
TEST_P(DbfFormats, CutsAMemoAtTheLimit) {
  DbfTable t;
  ASSERT_EQ(t.open(fixture(std::string(GetParam().base) + ".dbf")), 0) << rt::errorText();
  ASSERT_TRUE(t.read(4));
  const std::string& full = longMemo();
  // Makes sure that the limits near 512 really cut the text and that it goes on beyond a second
  // block.
  ASSERT_GT(full.size(), 1024u);
  for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{511}, std::size_t{512}, std::size_t{513},
                            full.size() - 1, full.size(), full.size() + 1, DbfTable::kDefaultMemoLimit}) {
    EXPECT_EQ(t.memo("NOTES", limit), full.substr(0, limit)) << "limit " << limit;
    EXPECT_EQ(rt::errorCode(), 0) << "limit " << limit;
  }
}

// Every way of cutting the table short: before the header is whole the open
// fails; after it, the records wholly within the file read as before and the
// others fail; nothing reads outside the file.
TEST_P(DbfFormats, TruncatedTableFailsCleanly) {
  const std::string original = readBytes(fixture(std::string(GetParam().base) + ".dbf"));
  // Bytes 8 and 10 of the header hold its own length and the record length; the expected results
  // for each cut are worked out from these two.
  const int64_t headerLength = le16(original, 8), recordLength = le16(original, 10);
  std::vector<Row> rows = basicRows();
  std::string dir = freshDir("cut");
  Copy c = copyPair(GetParam().base, GetParam().memoExt, dir);
  for (std::size_t cut = 0; cut < original.size(); ++cut) {
    writeBytes(c.table, original.substr(0, cut));
    DbfTable t;
    int rc = t.open(c.table);
    if (static_cast<int64_t>(cut) < headerLength) {
      EXPECT_EQ(rc, rt::ErrBadFormat) << "cut at " << cut;
      continue;
    }
    ASSERT_EQ(rc, 0) << "cut at " << cut << ": " << rt::errorText();
    // Only whole records count. With db3.dbf's header of 225 bytes and records of 55, a cut at 300
    // gives (300 - 225) / 55 = 1.
    EXPECT_EQ(t.storedRecords(), (static_cast<int64_t>(cut) - headerLength) / recordLength) << "cut at " << cut;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Record i + 1 is whole when its last byte lies before the cut. At a cut of 300, record 1
      // ends at 280 and reads, while record 2 would end at 335 and must fail.
      bool whole = headerLength + static_cast<int64_t>(i + 1) * recordLength <= static_cast<int64_t>(cut);
      EXPECT_EQ(t.next(), whole) << "cut at " << cut << ", record " << i + 1;
      if (whole) {
        EXPECT_EQ(t.text("NAME"), padded(rows[i].name, 20));
        EXPECT_EQ(t.memo("NOTES"), rows[i].notes);
      } else {
        // The header still promises five records, so a missing one is reported as damage and not
        // as the end of the table.
        EXPECT_EQ(rt::errorCode(), rt::ErrBadFormat);
        EXPECT_EQ(t.text("NAME"), "");
      }
    }
  }
}

// Every way of cutting the memo file short: a short header fails the open;
// after that each memo reads whole or fails with error 90, and once a memo
// reads whole it does so for every longer cut.
TEST_P(DbfFormats, TruncatedMemoFileFailsCleanly) {
  const std::string original = readBytes(fixture(std::string(GetParam().base) + GetParam().memoExt));
  std::vector<Row> rows = basicRows();
  // Set once memo i has read whole; a failure at any longer cut then breaks the test, since adding
  // bytes cannot make a complete memo incomplete.
  std::vector<bool> wholeBefore(rows.size(), false);
  std::vector<bool> failedSomewhere(rows.size(), false);
  // Taken from the undamaged pair before the cutting starts. A memo without a block needs nothing
  // from the memo file, so it must not fail at any cut.
  std::vector<bool> hasBlock;
  std::string dir = freshDir("memocut");
  Copy c = copyPair(GetParam().base, GetParam().memoExt, dir);
  {
    DbfTable t;
    ASSERT_EQ(t.open(c.table), 0);
    while (t.next()) hasBlock.push_back(t.memoPointer("NOTES") != 0);
    ASSERT_EQ(hasBlock.size(), rows.size());
  }
  // The range includes the full size, so the last round has the complete file and each memo gets
  // its chance to read whole.
  for (std::size_t cut = 0; cut <= original.size(); ++cut) {
    writeBytes(c.memo, original.substr(0, cut));
    DbfTable t;
    int rc = t.open(c.table);
    // The header takes up the first 512 bytes. From a cut of exactly 512 the table opens, though
    // no memo block is there yet.
    if (cut < 512) {
      EXPECT_EQ(rc, rt::ErrBadFormat) << "cut at " << cut;
      continue;
    }
    ASSERT_EQ(rc, 0) << "cut at " << cut << ": " << rt::errorText();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_TRUE(t.next());
      std::string m = t.memo("NOTES");
      if (rt::errorCode() == 0) {
        EXPECT_EQ(m, rows[i].notes) << "cut at " << cut << ", record " << i + 1;
        wholeBefore[i] = true;
      } else {
        EXPECT_EQ(rt::errorCode(), rt::ErrBadFormat) << "cut at " << cut << ", record " << i + 1;
        EXPECT_EQ(m, "");
        EXPECT_FALSE(wholeBefore[i]) << "record " << i + 1 << " read whole at a shorter cut than " << cut;
        failedSomewhere[i] = true;
      }
    }
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(wholeBefore[i]) << "record " << i + 1;
    // A memo with a block must have failed at some cut, at the latest where the file is all
    // header. This keeps the test from passing with a reader that never notices a missing block.
    EXPECT_EQ(failedSomewhere[i], hasBlock[i]) << "record " << i + 1;
  }
}

// The last argument makes the base name the end of each test's name, as in
// Formats/DbfFormats.DescribesTheFields/db3. Such names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, DbfFormats,
                         ::testing::Values(Format{"db3", ".dbt", 0x83, true}, Format{"fox", ".fpt", 0xF5, true},
                                           Format{"db4", ".dbt", 0x8B, false}),
                         [](const auto& info) { return std::string(info.param.base); });

// ---------------------------------------------------------------------------
// Visual FoxPro: binary numbers, date-times and four-byte memo pointers.

TEST(DbfVisualFoxPro, ReadsBinaryFieldsAndMemos) {
  DbfTable t;
  ASSERT_EQ(t.open(fixture("vfp.dbf")), 0) << rt::errorText();
  EXPECT_EQ(t.version(), 0x30);
  ASSERT_EQ(t.fieldCount(), 8);
  struct Desc {
    const char* name;
    char type;
    int length;
  } desc[] = {{"NAME", 'C', 20}, {"RATE", 'B', 8}, {"QTY", 'I', 4}, {"PRICE", 'Y', 8},
              {"STAMP", 'T', 8}, {"BORN", 'D', 8}, {"OK", 'L', 1},  {"NOTES", 'M', 4}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(t.field(i).name, desc[i].name);
    EXPECT_EQ(t.field(i).type, desc[i].type);
    EXPECT_EQ(t.field(i).length, desc[i].length);
  }
  struct Expected {
    std::string name;
    double rate, qty, price;
    // Both are day numbers; for the date-time field only the day is compared. The third row's
    // stamp of 1 is the first day that can be counted, next to the 0 of the blank stamp in the
    // second.
    int32_t stamp, born;
    bool ok;
    std::string notes;
    bool deleted;
  } rows[] = {
      {"Zo\xeb", 3.25, -7, 12.3456, rt::dayNumber(1996, 2, 29), rt::dayNumber(1996, 2, 29), true, longMemo(), false},
      {"Empty", 0, 0, 0, 0, 0, false, "", false},
      {"Big", -1.5e10, 123456789, -1234567.8901, 1, rt::dayNumber(2024, 7, 4), true, "gone", true},
  };
  for (const Expected& r : rows) {
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.text("NAME"), padded(r.name, 20));
    EXPECT_DOUBLE_EQ(t.number("RATE"), r.rate) << r.name;
    EXPECT_DOUBLE_EQ(t.number("QTY"), r.qty) << r.name;
    EXPECT_DOUBLE_EQ(t.number("PRICE"), r.price) << r.name;
    EXPECT_EQ(t.date("STAMP"), r.stamp) << r.name;
    EXPECT_EQ(t.date("BORN"), r.born) << r.name;
    EXPECT_EQ(t.logical("OK"), r.ok) << r.name;
    EXPECT_EQ(t.memo("NOTES"), r.notes) << r.name;
    EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
    EXPECT_NE(t.memoPointer("NOTES"), 0) << r.name;  // an empty memo has a block of length 0 here
    EXPECT_EQ(t.deleted(), r.deleted) << r.name;
  }
  EXPECT_FALSE(t.next());
}

// ---------------------------------------------------------------------------
// Small tables built here, for values the writers above never produce.

struct Col {
  // At most 11 bytes go into the descriptor; a shorter name is followed by zeros.
  const char* name;
  char type;
  // Each is written as a single byte, so neither may exceed 255.
  int length, decimals;
};

// A dBase III table without memo fields; each row holds the raw field texts.
std::string buildTable(const std::vector<Col>& cols, const std::vector<std::vector<std::string>>& rows,
                       const std::string& deleted = "", char version = 0x03) {
  // Starts at 1 for the deletion mark in front of each record. Columns of 1, 8 and 8 bytes make
  // records of 18.
  int recordLength = 1;
  for (const Col& c : cols) recordLength += c.length;
  // A fixed part of 32 bytes, 32 for each column and one for the terminator: three columns give
  // 129.
  int headerLength = 32 + 32 * static_cast<int>(cols.size()) + 1;
  std::string b(32, '\0');
  b[0] = version;
  b[1] = 99, b[2] = 1, b[3] = 1;
  putLe32(b, 4, static_cast<uint32_t>(rows.size()));
  b[8] = static_cast<char>(headerLength & 0xFF), b[9] = static_cast<char>(headerLength >> 8);
  b[10] = static_cast<char>(recordLength & 0xFF), b[11] = static_cast<char>(recordLength >> 8);
  for (const Col& c : cols) {
    std::string d(32, '\0');
    std::string(c.name).copy(d.data(), 11);
    d[11] = c.type;
    d[16] = static_cast<char>(c.length);
    d[17] = static_cast<char>(c.decimals);
    b += d;
  }
  // The terminator is the last byte of the header and is counted in headerLength; the reader
  // refuses a table without it.
  b += '\x0D';
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // The deleted string runs parallel to the rows, '*' marking a deleted one. Rows beyond its end
    // are not deleted, so the empty default marks none.
    b += r < deleted.size() && deleted[r] == '*' ? '*' : ' ';
    for (std::size_t i = 0; i < cols.size(); ++i) {
      std::string v = rows[r][i];
      // Pads with blanks on the right, or cuts a text that is too long, so that each record keeps
      // exactly the length given in the header.
      v.resize(static_cast<std::size_t>(cols[i].length), ' ');
      b += v;
    }
  }
  b += '\x1A';
  return b;
}

TEST(DbfValues, ReadsLogicalsNumbersAndDatesAsStored) {
  // Blank numbers, blank dates and a date of zeros give 0 without an error, and so does the day
  // before 1 January 1800. Text that is no number, such as "1 2" or one with a decimal comma, and
  // impossible dates, such as month 13 or 30 February, give 0 with a format error. A logical is
  // true for T and Y in either case and false for anything else listed.
  struct Case {
    std::string ok, amount, born;
    bool logical;
    double number;
    int numberCode;
    int32_t date;
    int dateCode;
  } cases[] = {
      {"T", "   12.50", "19960229", true, 12.5, 0, rt::dayNumber(1996, 2, 29), 0},
      {"t", "-1234.56", "        ", true, -1234.56, 0, 0, 0},
      {"Y", "        ", "00000000", true, 0, 0, 0, 0},
      {"y", "      +3", "18000101", true, 3, 0, 1, 0},
      {"F", "  -0.5  ", "17991231", false, -0.5, 0, 0, 0},
      {"N", "     .25", "19961301", false, 0.25, 0, 0, rt::ErrBadFormat},
      {"?", "********", "1996022 ", false, 0, rt::ErrBadFormat, 0, rt::ErrBadFormat},
      {" ", "  12,50 ", "abcdefgh", false, 0, rt::ErrBadFormat, 0, rt::ErrBadFormat},
      {"x", "1 2     ", "20000230", false, 0, rt::ErrBadFormat, 0, rt::ErrBadFormat},
  };
  std::vector<std::vector<std::string>> rows;
  for (const Case& c : cases) rows.push_back({c.ok, c.amount, c.born});
  std::string path = freshDir("values") + "/v.dbf";
  writeBytes(path, buildTable({{"OK", 'L', 1, 0}, {"AMOUNT", 'N', 8, 2}, {"BORN", 'D', 8, 0}}, rows));
  DbfTable t;
  ASSERT_EQ(t.open(path), 0) << rt::errorText();
  for (const Case& c : cases) {
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.logical("OK"), c.logical) << "'" << c.ok << "'";
    EXPECT_DOUBLE_EQ(t.number("AMOUNT"), c.number) << "'" << c.amount << "'";
    EXPECT_EQ(rt::errorCode(), c.numberCode) << "'" << c.amount << "'";
    EXPECT_EQ(t.date("BORN"), c.date) << "'" << c.born << "'";
    EXPECT_EQ(rt::errorCode(), c.dateCode) << "'" << c.born << "'";
    // The raw text stays available even where the same bytes are no valid date.
    EXPECT_EQ(t.text("BORN"), c.born);
  }
}

TEST(DbfValues, RefusesFieldsThatDoNotExistOrDoNotFitTheAccessor) {
  DbfTable t;
  ASSERT_EQ(t.open(fixture("db3.dbf")), 0);
  EXPECT_EQ(t.text("NAME"), "");
  EXPECT_EQ(rt::errorCode(), rt::ErrRecordNotAvailable);  // no current record yet
  ASSERT_TRUE(t.next());
  struct Case {
    const char* what;
    std::function<void()> call;
    int code;
  } cases[] = {
      {"unknown name", [&] { t.text("NOSUCH"); }, rt::ErrInvalidFieldType},
      {"index past the last", [&] { t.text(6); }, rt::ErrInvalidFieldType},
      {"negative index", [&] { t.number(-1); }, rt::ErrInvalidFieldType},
      {"logical of text", [&] { t.logical("NAME"); }, rt::ErrInvalidFieldType},
      {"date of a number", [&] { t.date("AMOUNT"); }, rt::ErrInvalidFieldType},
      {"memo of a date", [&] { t.memo("BORN"); }, rt::ErrInvalidFieldType},
      {"number of a memo", [&] { t.number("NOTES"); }, rt::ErrInvalidFieldType},
      {"number of text that is no number", [&] { t.number("NAME"); }, rt::ErrBadFormat},
      {"text of a memo field", [&] { t.text("NOTES"); }, 0},
  };
  for (const Case& c : cases) {
    // The rows run in order on one open table and one record. The last of them expects 0 right
    // after a call that failed, so a successful call has to clear the code left by the one before.
    c.call();
    EXPECT_EQ(rt::errorCode(), c.code) << c.what;
  }
  EXPECT_EQ(t.close(), 0);
  EXPECT_FALSE(t.next());
  // Once the table is closed the error is that no file is open, not that there is no current
  // record as before the first next().
  EXPECT_EQ(rt::errorCode(), rt::ErrFileNotOpen);
  EXPECT_EQ(t.text("NAME"), "");
  EXPECT_EQ(rt::errorCode(), rt::ErrFileNotOpen);
}

// Sequential reading goes through a read-ahead buffer; a table larger than
// it, and one cut short inside a later buffer load, read right.
TEST(DbfValues, ReadsLargeTablesAcrossReadAheadLoads) {
  // At 29 bytes a record this makes about 87,000 bytes of data, enough to need more than one load
  // of the buffer.
  const int count = 3001;
  std::vector<std::vector<std::string>> rows;
  std::string deleted;
  for (int i = 1; i <= count; ++i) {
    char num[16];
    std::snprintf(num, sizeof num, "%8d", i);
    rows.push_back({num, "row " + std::to_string(i)});
    deleted += i % 7 == 0 ? '*' : ' ';
  }
  std::vector<Col> cols = {{"N", 'N', 8, 0}, {"LABEL", 'C', 20, 0}};
  const std::string table = buildTable(cols, rows, deleted);
  std::string path = freshDir("large") + "/l.dbf";
  writeBytes(path, table);
  DbfTable t;
  ASSERT_EQ(t.open(path), 0) << rt::errorText();
  ASSERT_EQ(t.recordCount(), count);
  for (int i = 1; i <= count; ++i) {
    ASSERT_TRUE(t.next()) << i;
    ASSERT_EQ(t.number("N"), i);
    ASSERT_EQ(t.text("LABEL"), padded("row " + std::to_string(i), 20));
    ASSERT_EQ(t.deleted(), i % 7 == 0) << i;
  }
  EXPECT_FALSE(t.next());
  // These reads follow a run to the end. They go to the last record, back to the first, and then
  // to neighbours in the order 2000, 1999, 2001, so a buffer filled for one position must not be
  // used wrongly for another.
  for (int n : {count, 1, 2000, 1999, 2001}) {
    ASSERT_TRUE(t.read(n));
    EXPECT_EQ(t.number(0), n);
  }
  t.close();

  // Worked out by hand from the two columns: 32 + 64 + 1 = 97 for the header and 1 + 8 + 20 = 29
  // for a record. They must change together with cols.
  const int64_t headerLength = 32 + 32 * 2 + 1, recordLength = 29;
  // 2259 records take 65,511 bytes and 2260 take 65,540, so these two cuts lie close to either
  // side of 65,536; the others cut near the start and in the last record.
  for (int lastWhole : {1, 2259, 2260, 3000}) {
    // The 10 extra bytes leave the next record begun but incomplete. With lastWhole 1 the file has
    // 97 + 29 + 10 = 136 bytes.
    writeBytes(path, table.substr(0, static_cast<std::size_t>(headerLength + lastWhole * recordLength + 10)));
    ASSERT_EQ(t.open(path), 0);
    for (int i = 1; i <= lastWhole; ++i) {
      ASSERT_TRUE(t.next()) << i;
      ASSERT_EQ(t.number("N"), i);
    }
    EXPECT_FALSE(t.next());
    EXPECT_EQ(rt::errorCode(), rt::ErrBadFormat);
    // A failed record does not spoil the reader: the first record can still be fetched, and the
    // missing one fails by direct access as well.
    EXPECT_TRUE(t.read(1));
    EXPECT_FALSE(t.read(lastWhole + 1));
    EXPECT_EQ(rt::errorCode(), rt::ErrBadFormat);
    // The same object is opened again in the next round, and open() refuses a table that is
    // already open.
    t.close();
  }
}

// dBase III memo text ends at the first pair of end marks, wherever it falls
// against the 512-byte blocks and against the reader's own chunks; a single
// mark is text.
TEST(DbfValues, DBase3MemoEndsAtTheFirstPairOfMarksWhereverItFalls) {
  auto text = [](std::size_t n) {
    std::string s(n, ' ');
    // Puts a single mark at each hundredth byte, but not at the very end. There it would form a
    // pair with the first end mark and the memo would end a byte early, as it would for the length
    // 70000.
    for (std::size_t i = 0; i < n; ++i) s[i] = i % 100 == 99 && i + 1 < n ? '\x1A' : static_cast<char>('a' + i % 26);
    return s;
  };
  // Each memo starts on a block border. With 510 bytes the two marks just fill the block, with 511
  // the border falls between them, and with 512 both lie in the next block; 4094 to 4097 do the
  // same around 4096.
  const std::size_t lengths[] = {1, 509, 510, 511, 512, 513, 4094, 4095, 4096, 4097, 8191, 65280, 70000};
  // Block 0 is the header, so the first memo gets block 1.
  std::string memo(512, '\0');
  std::vector<std::vector<std::string>> rows;
  for (std::size_t n : lengths) {
    // The block number has to be taken before the text is added. The memo of one byte goes to
    // block 1 and fills it up with padding, so the next begins at block 2.
    std::string pointer = std::to_string(memo.size() / 512);
    rows.push_back({std::string(10 - pointer.size(), ' ') + pointer});
    memo += text(n) + "\x1A\x1A";
    // Rounds up to a whole block: after the first memo 515 bytes become 1026 / 512 * 512 = 1024.
    memo.resize((memo.size() + 511) / 512 * 512, '\0');
  }
  // The header starts with the number of the next free block, known only once all memos are in
  // place.
  putLe32(memo, 0, static_cast<uint32_t>(memo.size() / 512));
  std::string dir = freshDir("marks");
  writeBytes(dir + "/m.dbf", buildTable({{"NOTES", 'M', 10, 0}}, rows, "", '\x83'));
  writeBytes(dir + "/m.dbt", memo);
  DbfTable t;
  ASSERT_EQ(t.open(dir + "/m.dbf"), 0) << rt::errorText();
  for (std::size_t n : lengths) {
    ASSERT_TRUE(t.next());
    std::string expected = text(n);
    // The limit of 100000 is above all the lengths, so only the end marks can stop the text here;
    // in the next two checks the limit may do it. Comparing inside EXPECT_TRUE makes a failure
    // print the length instead of texts of up to 70,000 bytes.
    EXPECT_TRUE(t.memo("NOTES", 100000) == expected) << "length " << n;
    EXPECT_TRUE(t.memo("NOTES") == expected.substr(0, DbfTable::kDefaultMemoLimit)) << "length " << n;
    EXPECT_TRUE(t.memo("NOTES", n - 1) == expected.substr(0, n - 1)) << "length " << n;
    EXPECT_EQ(rt::errorCode(), 0) << "length " << n;
  }
}

// ---------------------------------------------------------------------------
// Finding the memo file.

TEST(DbfMemoFile, IsFoundBesideTheTableWithoutRegardToCase) {
  struct Case {
    const char* base;
    const char* ext;
    const char* table;
    const char* memo;
  } cases[] = {
      {"db3", ".dbt", "MiXeD.DBF", "mixed.Dbt"},
      {"fox", ".fpt", "TABLE.dbf", "table.FPT"},
      {"db4", ".dbt", "lower.dbf", "LOWER.DBT"},
      {"vfp", ".fpt", "A.B.DBF", "a.b.fpt"},
  };
  std::string dir = freshDir("case");
  for (const Case& c : cases) {
    // All pairs share one directory, so each has a stem of its own. "A.B.DBF" shows that only the
    // last extension is replaced when the memo file is sought.
    copyPair(c.base, c.ext, dir, c.table, c.memo);
    DbfTable t;
    ASSERT_EQ(t.open(dir + "/" + c.table), 0) << c.table << ": " << rt::errorText();
    ASSERT_TRUE(t.read(1));
    EXPECT_FALSE(t.memo("NOTES").empty()) << c.table;
    EXPECT_EQ(rt::errorCode(), 0) << c.table;
  }
}

TEST(DbfMemoFile, MissingMemoFileFailsTheOpenUnlessNoFieldNeedsIt) {
  std::string dir = freshDir("nomemo");
  copyPair("db3", "", dir, "alone.dbf");
  // A memo file does lie in the directory, but under another stem, and must not be taken for this
  // table's.
  copyPair("fox", ".fpt", dir, "other.dbf", "different.fpt");
  for (const char* name : {"alone.dbf", "other.dbf"}) {
    DbfTable t;
    // The failure comes at the open, not at the first memo read, and the object is left closed.
    EXPECT_EQ(t.open(dir + "/" + name), rt::ErrFileNotFound) << name;
    EXPECT_FALSE(t.isOpen());
  }

  DbfTable t;
  // This table has no memo field, so the lack of a memo file does not matter.
  ASSERT_EQ(t.open(fixture("plain.dbf")), 0) << rt::errorText();
  struct Expected {
    std::string code;
    double value;
  } rows[] = {{"A1  ", 1.125}, {"\xc9t\xe9 ", -0.5}};
  for (const Expected& r : rows) {
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.text("CODE"), r.code);
    EXPECT_DOUBLE_EQ(t.number("VALUE"), r.value);
  }
}

TEST(DbfOpen, ReportsMissingFilesLikeTheOtherDrivers) {
  std::string dir = freshDir("open");
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {dir + "/missing.dbf", rt::ErrFileNotFound},
      {dir + "/nodir/missing.dbf", rt::ErrPathNotFound},
      {"", rt::ErrInvalidFileName},
      {dir, rt::ErrAccessDenied},
  };
  for (const Case& c : cases) {
    DbfTable t;
    EXPECT_EQ(t.open(c.path), c.code) << c.path;
    EXPECT_EQ(rt::errorCode(), c.code);
  }
  DbfTable t;
  ASSERT_EQ(t.open(fixture("plain.dbf")), 0);
  // An object holds one open file at a time; a second open is refused even for the same path.
  EXPECT_EQ(t.open(fixture("plain.dbf")), rt::ErrFileAlreadyOpen);

  // Table objects may outlive the error state at the end of the program, so
  // destroying one must not set the error.
  {
    DbfTable open;
    ASSERT_EQ(open.open(fixture("db3.dbf")), 0);
    // Set while the table is still open, so the destructor at the end of the block has a file to
    // close with this code pending.
    rt::setError(rt::ErrRecordHeld);
  }
  EXPECT_EQ(rt::errorCode(), rt::ErrRecordHeld);
}

// ---------------------------------------------------------------------------
// Damage that a cut does not show: headers, pointers and lengths that lie.

struct Patch {
  const char* what;
  std::size_t at;
  // Bytes with zeros in them need a string made with an explicit length, because a plain literal
  // would end at the first zero.
  std::string bytes;
};

// Works on its own copy of the bytes, so each patch starts from the undamaged original. It
// replaces as many bytes as it puts in, which keeps all later offsets where they were.
std::string patched(std::string b, const Patch& p) {
  b.replace(p.at, p.bytes.size(), p.bytes);
  return b;
}

TEST(DbfDamage, HeadersThatDoNotAddUpFailTheOpen) {
  // db3.dbf: header 225 bytes, six fields, records of 55 bytes.
  const std::string original = readBytes(fixture("db3.dbf"));
  // The offsets and values below were worked out for exactly this header, so a changed fixture
  // stops the test here.
  ASSERT_EQ(le16(original, 8), 225u);
  // Offsets of the descriptors of NAME and BORN. Within a descriptor the name is at 0, the type at
  // 11, the length at 16 and the decimals at 17. So field1 + 32 + 17 is AMOUNT's decimals, set to
  // 11 for a field of 10, and 32 + 6 * 32 = 224 is the last byte of the header.
  const std::size_t field1 = 32, field4 = 32 + 3 * 32;
  Patch patches[] = {
      {"version of dBase 7", 0, "\x04"},
      {"version 0", 0, std::string(1, '\0')},
      {"header longer than the file", 8, "\xff\xff"},
      {"header too short for a field", 8, std::string("\x28\x00", 2)},
      {"record length one too long", 10, std::string("\x38\x00", 2)},
      {"record length 0", 10, std::string("\x00\x00", 2)},
      {"field of length 0", field1 + 16, std::string(1, '\0')},
      {"field of unknown type", field1 + 11, "?"},
      {"field without a name", field1, std::string(11, '\0')},
      {"date field of nine bytes", field4 + 16, "\x09"},
      {"decimals longer than the field", field1 + 32 + 17, "\x0b"},
      {"no descriptor terminator", 32 + 6 * 32, "X"},
  };
  std::string dir = freshDir("header");
  Copy c = copyPair("db3", ".dbt", dir);
  for (const Patch& p : patches) {
    writeBytes(c.table, patched(original, p));
    DbfTable t;
    EXPECT_EQ(t.open(c.table), rt::ErrBadFormat) << p.what;
    EXPECT_EQ(rt::errorCode(), rt::ErrBadFormat) << p.what;
    // A particular explanation is wanted, not just the general wording for this code.
    EXPECT_NE(rt::errorText(), rt::standardErrorText(rt::ErrBadFormat)) << p.what << ": the text says what is wrong";
    EXPECT_FALSE(t.isOpen()) << p.what;
  }
}

TEST(DbfDamage, RecordCountBeyondTheFileFailsEachMissingRecord) {
  const std::string original = readBytes(fixture("db3.dbf"));
  std::string dir = freshDir("count");
  Copy c = copyPair("db3", ".dbt", dir);
  writeBytes(c.table, patched(original, {"count", 4, "\xff\xff\xff\xff"}));
  DbfTable t;
  ASSERT_EQ(t.open(c.table), 0);
  // The count is unsigned: four FF bytes mean 4294967295, not -1. storedRecords() goes by the size
  // of the file instead and still gives 5.
  EXPECT_EQ(t.recordCount(), 0xFFFFFFFFll);
  EXPECT_EQ(t.storedRecords(), 5);
  EXPECT_TRUE(t.read(5));
  // These numbers are within the promised count, so the error is damage and not "record not
  // found". For the largest, the offset of the record is far beyond 32 bits.
  for (int64_t n : {int64_t{6}, int64_t{1000}, int64_t{0xFFFFFFFF}}) {
    EXPECT_FALSE(t.read(n));
    EXPECT_EQ(rt::errorCode(), rt::ErrBadFormat) << n;
  }
}

TEST(DbfDamage, MemoPointersAndLengthsThatLieFailTheMemo) {
  struct Case {
    const char* what;
    const char* base;
    const char* ext;
    std::string pointer;  // written into record 1's memo field, when not empty
    bool patchLength;     // write `length` into the block header of record 1's memo
    uint32_t length;
    int32_t reported;     // what memoPointer() gives afterwards (-1: what the file says)
  } cases[] = {
      {"pointer past the end", "db3", ".dbt", "     99999", false, 0, 99999},
      {"pointer past the end", "fox", ".fpt", "   9999999", false, 0, 9999999},
      {"pointer past the end", "db4", ".dbt", "        99", false, 0, 99},
      {"pointer not a number", "db3", ".dbt", "    12ab  ", false, 0, 0},
      {"pointer into the header", "fox", ".fpt", "         1", false, 0, 1},
      {"length past the end", "fox", ".fpt", "", true, 0x7FFFFFFF, -1},
      {"length past the end", "db4", ".dbt", "", true, 0xFFFFFFFF, -1},
      {"length smaller than its block header", "db4", ".dbt", "", true, 3, -1},
  };
  std::string dir = freshDir("memo");
  for (const Case& c : cases) {
    // Copied anew for each case, so the damage of the one before is gone.
    Copy files = copyPair(c.base, c.ext, dir);
    std::string table = readBytes(files.table);
    // The memo field of record 1 (all these tables share one layout).
    const std::size_t memoField = le16(table, 8) + 45;
    if (!c.pointer.empty()) writeBytes(files.table, patched(table, {c.what, memoField, c.pointer}));
    if (c.patchLength) {
      std::string memo = readBytes(files.memo);
      int64_t block = std::stoll(table.substr(memoField, 10));
      bool fox = std::string(c.ext) == ".fpt";
      // The two formats keep the block size at different places and in different byte order, the
      // .fpt file at 6 with the high byte first, the dBase IV file at 20 with the low byte first.
      std::size_t blockSize = fox ? be16(memo, 6) : le16(memo, 20);
      // The pointer counts blocks from the start of the file, and the length is the second
      // four-byte word of the block's header, hence the 4.
      std::size_t at = static_cast<std::size_t>(block) * blockSize + 4;
      // The length follows the byte order of its format. In dBase IV it includes the 8 bytes of
      // the block header, which is why a length of 3 cannot be true.
      if (fox)
        putBe32(memo, at, c.length);
      else
        putLe32(memo, at, c.length);
      writeBytes(files.memo, memo);
    }
    std::string label = std::string(c.what) + " (" + c.base + ")";
    DbfTable t;
    ASSERT_EQ(t.open(files.table), 0) << label << ": " << rt::errorText();
    ASSERT_TRUE(t.read(1));
    EXPECT_EQ(t.memo("NOTES"), "") << label;
    EXPECT_EQ(rt::errorCode(), rt::ErrBadFormat) << label;
    // memoPointer() gives the number as stored even if it leads nowhere, and 0 if the field holds
    // no number. Where only the length was damaged there is nothing to compare.
    if (c.reported >= 0) {
      EXPECT_EQ(t.memoPointer("NOTES"), c.reported) << label;
    }
    // The other records are not affected.
    ASSERT_TRUE(t.read(4));
    EXPECT_EQ(t.memo("NOTES"), longMemo()) << label;
  }

  Copy files = copyPair("fox", ".fpt", dir);
  std::string memo = readBytes(files.memo);
  // Bytes 6 and 7 are the block size. With 0 no pointer could lead to a block, so the open itself
  // has to fail.
  memo[6] = memo[7] = '\0';
  writeBytes(files.memo, memo);
  DbfTable t;
  EXPECT_EQ(t.open(files.table), rt::ErrBadFormat) << "memo block size 0";
}

// Random damage to every fixture: whatever the bytes say, the reader either
// reads or reports an error; AddressSanitizer checks that it never reads
// outside what it holds.
TEST(DbfDamage, RandomlyDamagedFilesNeverReadOutOfBounds) {
  struct Pair {
    const char* base;
    const char* ext;
  } pairs[] = {{"db3", ".dbt"}, {"fox", ".fpt"}, {"db4", ".dbt"}, {"vfp", ".fpt"}, {"plain", ""}};
  // A fixed seed repeats the same damage in each run, so the round number in a failure message is
  // enough to find the case again.
  std::mt19937 random(20240229);
  std::string dir = freshDir("fuzz");
  for (const Pair& p : pairs) {
    const std::string table = readBytes(fixture(std::string(p.base) + ".dbf"));
    const std::string memo = *p.ext ? readBytes(fixture(std::string(p.base) + p.ext)) : "";
    Copy files = copyPair(p.base, p.ext, dir);
    for (int round = 0; round < 400; ++round) {
      // Each round starts from the undamaged bytes and changes one to four of them, so damage does
      // not pile up.
      std::string t = table, m = memo;
      int changes = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < changes; ++i) {
        std::string& target = m.empty() || random() % 2 ? t : m;
        // Mostly the header and the first records, where the lengths and pointers are.
        std::size_t span = std::min<std::size_t>(target.size(), random() % 2 ? 300 : target.size());
        // The span is at most the size of the target, so the index stays inside it. The new byte
        // may happen to equal the old one.
        target[random() % span] = static_cast<char>(random());
      }
      writeBytes(files.table, t);
      // Written even when only the table was changed, which also undoes the memo damage of the
      // round before.
      if (!m.empty()) writeBytes(files.memo, m);
      DbfTable d;
      if (d.open(files.table) != 0) {
        // Damage to the header can also change which memo file the table calls for, so a missing
        // file is an accepted outcome besides a format error.
        EXPECT_TRUE(rt::errorCode() == rt::ErrBadFormat || rt::errorCode() == rt::ErrFileNotFound)
            << p.base << " round " << round << ": " << rt::errorCode();
        continue;
      }
      // A missing record does not end the loop, since later ones are to be tried too. The bound of
      // 12 is needed because a damaged count can promise billions of records that all fail this
      // way.
      for (int n = 0; n < 12 && (d.next() || rt::errorCode() == rt::ErrBadFormat); ++n) {
        for (int f = 0; f < d.fieldCount(); ++f) {
          // Each accessor is called on each field whatever its type, and the values are ignored.
          // The memo limit of 3 takes the path that cuts a text short.
          d.text(f);
          d.number(f);
          d.date(f);
          d.logical(f);
          d.memo(f);
          d.memo(f, 3);
          d.memoPointer(f);
          int code = rt::errorCode();
          // A wrong field type is expected, because the calls above do not look at the type first.
          // "Not available" belongs to the rounds where next() failed and left no current record.
          EXPECT_TRUE(code == 0 || code == rt::ErrBadFormat || code == rt::ErrInvalidFieldType ||
                      code == rt::ErrRecordNotAvailable)
              << p.base << " round " << round << ": " << code << " " << rt::errorText();
        }
      }
    }
  }
}

}  // namespace

// The message tables of NavCIS, CISCOMM and OUI converted through the
// import engine: tables another implementation wrote (tests/fixtures/tables,
// made by make_tables.py there), and damaged copies of them.
#include "vmfil32/import/table_readers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/import/reader_fixture.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/import_files.h"

namespace {

using importtest::Converted;
using importtest::fixtureText;
using importtest::kMailDb;

int32_t day(int y, int m, int d) { return rt::dayNumber(y, m, d); }
int32_t clock(int h, int m, int s = 0) { return rt::clockTime(h, m, s); }

// A converted record in one line: numbers, forum and section, heading,
// sender -> receiver, date and time, mail type and recipient type, mark, text.
std::string line(const Converted& c, bool withNumbers = true) {
  // Mails are compared without numbers, since theirs are drawn from the counter and do not stand
  // in the table; the tests check them separately.
  std::string s = withNumbers ? std::to_string(c.msgNumber) + "/" + std::to_string(c.refNumber) + " " : "";
  return s + c.forum + " | " + std::to_string(c.section) + " " + c.sectionName + " | " + c.heading + " | " +
         c.senderName + " <" + c.senderAddress + "> -> " + c.receiverName + " <" + c.receiverAddress + "> | " +
         std::to_string(c.date) + " " + std::to_string(c.time) + " | " + std::to_string(c.mailType) + " " +
         c.recipType + " | " + std::to_string(c.mark) + " | " + c.text;
}

std::vector<std::string> lines(const std::vector<Converted>& got, bool withNumbers = true) {
  std::vector<std::string> out;
  for (const Converted& c : got) out.push_back(line(c, withNumbers));
  return out;
}

// Builds date and time just as line() prints them. A message without a time is expected with 0.
std::string at(int32_t date, int32_t time = 0) { return std::to_string(date) + " " + std::to_string(time); }

// Runs a whole conversion per test: the table and its memo file are put into the source directory,
// the import settings are filled in, and convert() returns the records in the order they were
// converted. ProgressSkipped and the boxes shown tell what became of the others.
class TableImport : public importtest::ReaderRun {
 protected:
  // The table `name` and its memo file from the fixtures into the source directory.
  void table(const std::string& name, const std::string& memoExt) {
    // Table and memo file keep the same base name and differ in the extension, which depends on
    // the program that wrote them: .dbt or .fpt.
    for (const std::string& ext : {std::string(".dbf"), memoExt})
      source(name + ext, fixtureText("tables/" + name + ext));
  }
  std::string sourceBytes(const std::string& name) { return fixtureText("tables/" + name); }
  void writeSource(const std::string& name, const std::string& bytes) { source(name, bytes); }
};

TEST_F(TableImport, NavCis16ForumMessagesAndMail) {
  table("navcis16", ".dbt");
  const std::vector<Converted> got = convert("NavCIS 1.6x", "navcis16.dbf");
  EXPECT_EQ(ProgressSkipped, 3u);  // no number, a number too high, deleted in the table
  EXPECT_EQ(shownBoxes(), std::vector<storetest::Box>{});
  ASSERT_EQ(got.size(), 4u);
  // Mail type 1 marks the mail that reaches the owner and 2 the one the owner sent; forum messages
  // have 0 and an empty recipient type. Forum messages keep the numbers of the table, as in
  // 12345/12300, where the second is the message replied to.
  const std::vector<std::string> want = {
      "12345/12300 PRINTERS | 3 General Help | Laser drivers | John Smith <76543,210> -> Jane Doe "
      "<Jane@Example.ORG> | " + at(day(1996, 2, 14)) + " | 0  | 2 | Line one\r\nLine two",
      "Owner Mail | 0  | Lunch | Alice Archer <alice@example.org> -> Owner Mail <owner@example.com> | " +
          at(day(1998, 1, 5), clock(9, 5)) + " | 1 TO | 1 | Hi\r\nsee you",
      "Owner Mail | 0  | Re: Lunch | Owner Mail <owner@example.com> -> Alice Archer <alice@example.org> | " +
          at(day(1998, 1, 6), clock(13, 45, 10)) + " | 2 TO | 0 | Fine.",
      "500/0 MODEMS | 1 Hayes | AT commands | Karl Kurz <71234,567> -> All <All> | " + at(day(1997, 10, 3)) +
          " | 0  | 0 | ATZ\r\nATDT",
  };
  EXPECT_EQ(line(got[0]), want[0]);
  EXPECT_EQ(line(got[1], false), want[1]);
  EXPECT_EQ(line(got[2], false), want[2]);
  EXPECT_EQ(line(got[3]), want[3]);
  // Mail is numbered from the counter; each forum is a target of its own.
  EXPECT_EQ(got[1].refNumber, got[1].msgNumber);
  // The two mails follow each other in the counter.
  EXPECT_EQ(got[2].msgNumber, got[1].msgNumber + 1);
  // Mails go to the mail database, while PRINTERS and MODEMS each get a database of their own.
  EXPECT_EQ(got[1].internal, kMailDb);
  EXPECT_NE(got[0].internal, got[3].internal);
  EXPECT_NE(got[0].internal, kMailDb);
}

// Bare line feeds are converted when the text holds no CR LF at all; a single CR LF leaves the
// whole text as it is. A record whose date and time cannot be read is still converted, with 0 for
// both.
TEST_F(TableImport, NavCis17MailGetsCrLfWhereItHasBareLineFeedsOnly) {
  table("navcis17", ".fpt");
  const std::vector<Converted> got = convert("NavCIS 1.7x-", "navcis17.dbf");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].text, "one\r\ntwo\r\nthree");
  EXPECT_EQ(got[1].text, "one\r\ntwo\nthree");  // already holds a CR LF
  EXPECT_EQ(got[2].text, "a\nb");                // forum messages stay as they are
  EXPECT_EQ(got[2].msgNumber, 12400u);
  EXPECT_EQ(got[2].refNumber, 12345u);
  EXPECT_EQ(got[0].time, clock(8, 0));
  EXPECT_EQ(got[1].time, clock(8, 1));
  EXPECT_EQ(got[3].date, 0);  // neither date nor time can be read
  EXPECT_EQ(got[3].time, 0);
}

TEST_F(TableImport, CiscommForumTableInCodePage850) {
  table("ciscomm_forum", ".dbt");
  // The name and the kind of the target are set before the run, and the converted messages carry
  // this name as their forum. Kind 1 goes with a forum table and kind 2 with a mail table.
  ImportTargetName = "Printer Forum";
  ImportTargetKind = 1;
  const std::vector<Converted> got = convert("CISCOMM", "ciscomm_forum.dbf");
  EXPECT_EQ(ProgressSkipped, 2u);  // the numbers "0" and "12x"
  // The expected bytes are in the Windows code page, where FC is u with diaeresis and DF is sharp
  // s. The literal is split before the e because a hex escape would otherwise take that letter as
  // another digit.
  EXPECT_EQ(lines(got), (std::vector<std::string>{
                            "12345/0 Printer Forum | 3 General Help | Gr\xFC\xDF" "e | J\xFCrgen M\xFCller "
                            "<76543,210> -> All <ab> | " + at(day(1996, 2, 14)) + " | 0  | 0 | Gr\xFC\xDF" "e aus M\xFCnchen",
                            // "internet:" in small letters is not the prefix in this table
                            "12350/12345 Printer Forum | 3 General Help | Re: Gr\xFC\xDF" "e | Jane Doe <12345,678> -> "
                            "J\xFCrgen M\xFCller <internet:ab> | " + at(day(1996, 2, 14)) + " | 0  | 0 | Danke",
                        }));
}

TEST_F(TableImport, CiscommMailTableForAMailImport) {
  table("ciscomm_mail", ".dbt");
  ImportTargetName = "Owner Mail";
  ImportTargetKind = 2;
  const std::vector<Converted> got = convert("CISCOMM", "ciscomm_mail.dbf");
  // The numbers are left out, as mails get theirs from the counter. The sender decides the mail
  // type here too: the owner's reply gets 2, the mail to the owner 1.
  EXPECT_EQ(lines(got, false), (std::vector<std::string>{
                                   "Owner Mail | 0  | K\xE4se | Alice Archer <alice@example.org> -> Owner Mail "
                                   "<owner@example.com> | " + at(day(1998, 1, 5), clock(10, 30)) + " | 1 TO | 0 | Gr\xFC\xDF" "e",
                                   "Owner Mail | 0  | Re: K\xE4se | Owner Mail <owner@example.com> -> Alice Archer "
                                   "<76543,210> | " + at(day(1998, 1, 6), clock(11, 45)) + " | 2 TO | 0 | Danke",
                               }));
  for (const Converted& c : got) EXPECT_EQ(c.internal, kMailDb);
}

TEST_F(TableImport, OuiArticlesAndMailFromTheirInternetHeaders) {
  table("oui", ".fpt");
  const std::vector<Converted> got = convert("OUI", "oui.dbf");
  EXPECT_EQ(ProgressSkipped, 3u);  // no header, no line end, a forum message
  ASSERT_EQ(got.size(), 3u);
  // A newsgroup article has its group both as forum and as section name, and All as receiver with
  // the address Unknown.
  EXPECT_EQ(line(got[0], false), "comp.lang.c | 1 comp.lang.c | Pointers | Ann Berg <ann.berg@example.com> -> All "
                                 "<Unknown> | " + at(day(1998, 1, 12), clock(10, 22, 33)) + " | 0  | 0 | Read the FAQ.\r\n");
  EXPECT_EQ(line(got[1], false), "Owner Mail | 1 Owner Mail | Offer | Bob <bob@example.net> -> Owner Mail "
                                 "<owner@example.com> | " + at(day(1998, 1, 13), clock(9, 0)) + " | 1 TO | 0 | "
                                 "Hello there\r\n\r\nsecond\r\n\r\n");
  EXPECT_EQ(got[1].internal, kMailDb);
  EXPECT_EQ(got[1].refNumber, got[1].msgNumber);
  // A reply: numbers drawn for its own Message-ID and the one it references.
  EXPECT_EQ(got[2].receiverName, "Unknown");
  // The actual numbers are not fixed by the table, so the checks ask that both exist, that they
  // differ, and that the reply lands in the same database as the first article.
  EXPECT_NE(got[2].msgNumber, 0u);
  EXPECT_NE(got[2].refNumber, 0u);
  EXPECT_NE(got[2].refNumber, got[2].msgNumber);
  EXPECT_EQ(got[2].internal, got[0].internal);
}

TEST_F(TableImport, KindsTheImportDoesNotTakeAreSkipped) {
  table("oui", ".fpt");
  // With newsgroup messages turned off, the two articles join the three records skipped anyway,
  // which makes five, and the mail is left.
  ImportNewsgroupMsg = 0;
  std::vector<Converted> got = convert("OUI", "oui.dbf");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].heading, "Offer");
  EXPECT_EQ(ProgressSkipped, 5u);
}

// ---- damaged tables ------------------------------------------------------

uint32_t le32(const std::string& b, std::size_t at) {
  uint32_t v = 0;
  // The bytes are taken from the highest down, so 07 00 00 00 gives 7. The cast to unsigned char
  // keeps a byte of 80 hex or more from being extended with its sign and spoiling the higher bits.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}
void putLe32(std::string& b, std::size_t at, uint32_t v) {
  // The low byte goes first, the reverse of le32, and the length of the string does not change.
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
std::size_t le16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<std::size_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

// Where field `name` lies in each record of the table bytes (the deletion
// flag at 0), and the start of record n (from 1).
std::size_t fieldOffset(const std::string& dbf, const std::string& name) {
  // The offset starts at 1 to step over the deletion flag. Each field before the one wanted adds
  // its length, held in byte 16 of its 32-byte descriptor, and the byte 0D ends the list.
  std::size_t offset = 1;
  for (std::size_t pos = 32; dbf[pos] != '\x0D'; pos += 32) {
    // The comparison includes the zero byte behind the name, so a name that merely begins another,
    // such as MSG for MSG_TEXT, does not match.
    if (dbf.compare(pos, name.size() + 1, name + '\0') == 0) return offset;
    offset += static_cast<unsigned char>(dbf[pos + 16]);
  }
  ADD_FAILURE() << "no field " << name;
  return 0;
}
// The header length stands at byte 8 and the record length at byte 10. With a header of 65 bytes
// and records of 2, record 3 starts at 65 + 2 * 2 = 69.
std::size_t recordStart(const std::string& dbf, std::size_t n) { return le16(dbf, 8) + (n - 1) * le16(dbf, 10); }

void pointMemoAt(std::string& dbf, std::size_t record, const std::string& field, const std::string& block) {
  // As many bytes are replaced as the block has, so the table keeps its size. The block must be as
  // wide as the field, or old digits remain or the next field is overwritten.
  dbf.replace(recordStart(dbf, record) + fieldOffset(dbf, field), block.size(), block);
}

constexpr const char* kWarning = "Warning!";

// Each case damages one copy of a good table and states how many records still convert, how many
// count as skipped and which box appears. Damage to single records costs those records, five bad
// ones end the file, and a broken header stops the table from being opened.
TEST_F(TableImport, DamagedTablesGiveBadRecordsOrAClearMessage) {
  // Bad records show in the skipped number for CISCOMM but not for NavCIS: ciscomm_forum goes from
  // 2 to 3 with one bad record, while navcis16 stays at the 3 it has undamaged.
  struct Case {
    const char* what;
    const char* type;
    const char* table;
    const char* memoExt;
    uint8_t targetKind;
    // Changes the bytes in memory before they are written. The case of the long field sets byte
    // 48, the length of the first field, to C8 hex, which is 200 and more than the record holds.
    std::function<void(std::string& dbf, std::string& memo)> damage;
    std::size_t converted;
    uint32_t skipped;
    std::string box;  // what the text of the box shown says, "" for none
  } cases[] = {
      // A table cut short: one bad record where its records end, then the end.
      {"a record count beyond the file", "NavCIS 1.6x", "navcis16", ".dbt", 0,
       [](std::string& dbf, std::string&) { putLe32(dbf, 4, le32(dbf, 4) + 10); }, 4, 3, ""},
      {"a record count beyond the file", "CISCOMM", "ciscomm_forum", ".dbt", 1,
       [](std::string& dbf, std::string&) { putLe32(dbf, 4, 0xFFFFFFFF); }, 2, 3, ""},
      {"one memo beyond the memo file", "NavCIS 1.6x", "navcis16", ".dbt", 0,
       [](std::string& dbf, std::string&) { pointMemoAt(dbf, 1, "MSG_TEXT", "    999999"); }, 3, 3, ""},
      {"five memos beyond the memo file", "NavCIS 1.6x", "navcis16", ".dbt", 0,
       [](std::string& dbf, std::string&) {
         // The fifth bad record is record 5 of 7, and 500 / 7 gives the 71 % in the box. The OUI
         // table below has 6 records, so there 500 / 6 gives 83 %.
         for (std::size_t n = 1; n <= 5; ++n) pointMemoAt(dbf, n, "MSG_TEXT", "    999999");
       },
       0, 0, "Vellamor has processed 71 % of this NavCIS file and have encountered 5 bad records!"},
      {"a memo file of its header alone", "OUI", "oui", ".fpt", 0,
       [](std::string&, std::string& memo) { memo.resize(512); }, 0, 0,
       "Vellamor has processed 83 % of this OUI file and have encountered 5 bad records!"},
      {"a memo file cut short", "CISCOMM", "ciscomm_mail", ".dbt", 2,
       [](std::string&, std::string& memo) { memo.resize(memo.size() - 600); }, 1, 1, ""},
      {"a field longer than its record", "NavCIS 1.7x-", "navcis17", ".fpt", 0,
       [](std::string& dbf, std::string&) { dbf[32 + 16] = '\xC8'; }, 0, 0, "cannot be opened"},
      {"a memo file cut inside its header", "CISCOMM", "ciscomm_mail", ".dbt", 2,
       [](std::string&, std::string& memo) { memo.resize(100); }, 0, 0, "cannot be opened"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + ": " + c.what);
    std::string dbf = sourceBytes(std::string(c.table) + ".dbf"), memo = sourceBytes(c.table + std::string(c.memoExt));
    c.damage(dbf, memo);
    // Each case writes files of its own, numbered from 1, so no case reads what another left. The
    // name damaged8 expected after the loop belongs to the eighth and last case.
    const std::string name = "damaged" + std::to_string(++n);
    writeSource(name + ".dbf", dbf);
    writeSource(name + c.memoExt, memo);
    ImportTargetName = c.targetKind == 2 ? "Owner Mail" : "Printer Forum";
    ImportTargetKind = c.targetKind;
    // Clearing before the run and not after it keeps the boxes of the last case for the checks
    // below the loop.
    boxes.shown.clear();
    const std::vector<Converted> got = convert(c.type, name + ".dbf");
    EXPECT_EQ(got.size(), c.converted);
    EXPECT_EQ(ProgressSkipped, c.skipped);
    if (c.box.empty()) {
      EXPECT_EQ(shownBoxes(), std::vector<storetest::Box>{});
    } else {
      // The first box; an import that converted nothing says so after it.
      ASSERT_FALSE(boxes.shown.empty());
      EXPECT_NE(boxes.shown[0].text.find(c.box), std::string::npos) << boxes.shown[0].text;
      // With nothing converted a second box follows the one that names the damage; with records
      // converted the first stands alone.
      EXPECT_EQ(boxes.shown.size(), c.converted == 0 ? 2u : 1u);
    }
  }
  // The message names the file and what is wrong with it.
  EXPECT_EQ(boxes.shown[0].caption, kWarning);
  // Relies on the case of the memo file cut inside its header being the last in the list. A case
  // added behind it changes both the file name and the text found here.
  EXPECT_EQ(boxes.shown[0].text, root + "/src/damaged8.dbf cannot be opened\r\n"
                                        "Damaged memo file: the header is incomplete\r\nThis file will be skipped!");
}

// Tables damaged at random, header and memo file alike: whatever they
// hold, the import ends, converts no more records than the table has and
// never reads outside what it was given (the test build checks every
// access).
TEST_F(TableImport, RandomlyDamagedTablesNeverCrashTheImport) {
  struct Table {
    const char* type;
    const char* name;
    const char* memoExt;
    uint8_t targetKind;
    // The number of records in the undamaged table, the upper limit for what a damaged copy may
    // convert.
    std::size_t records;
  } tables[] = {
      {"NavCIS 1.6x", "navcis16", ".dbt", 0, 7}, {"NavCIS 1.7x-", "navcis17", ".fpt", 0, 4},
      {"CISCOMM", "ciscomm_forum", ".dbt", 1, 4}, {"CISCOMM", "ciscomm_mail", ".dbt", 2, 2},
      {"OUI", "oui", ".fpt", 0, 6},
  };
  // The fixed seed repeats the same damage in every run, so a failure can be reproduced from the
  // table name and the round in its message. Another standard library may draw other values, as
  // the distributions are not fixed by the standard.
  std::mt19937 rng(20240612);
  int n = 0;
  for (const Table& t : tables) {
    const std::string dbf = sourceBytes(std::string(t.name) + ".dbf"), memo = sourceBytes(t.name + std::string(t.memoExt));
    for (int round = 0; round < 6; ++round) {
      std::string d = dbf, m = memo;
      // Even rounds damage the table and odd rounds its memo file. Rounds 0 to 3 overwrite one to
      // four bytes, and rounds 4 and 5 cut the file.
      std::string& target = round % 2 ? m : d;
      if (round >= 4) {
        // Both ends are possible: the file may become empty or stay whole.
        target.resize(std::uniform_int_distribution<std::size_t>(0, target.size())(rng));
      } else {
        for (int k = 0; k < 1 + round; ++k)
          target[std::uniform_int_distribution<std::size_t>(0, target.size() - 1)(rng)] =
              static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
      }
      const std::string name = "random" + std::to_string(++n);
      writeSource(name + ".dbf", d);
      writeSource(name + t.memoExt, m);
      ImportTargetName = t.targetKind == 2 ? "Owner Mail" : "Printer Forum";
      ImportTargetKind = t.targetKind;
      const std::vector<Converted> got = convert(t.type, name + ".dbf");
      EXPECT_LE(got.size(), t.records) << t.name << " round " << round;
      // The engine has to be idle again after each file, whether it was converted, given up or
      // refused, or the next round could not start cleanly.
      EXPECT_EQ(engine->state(), vm::import::StateIdle) << t.name << " round " << round;
    }
  }
}

// Blanks before the time and a line end after it are accepted, and the hour may have one digit,
// but minutes and seconds need two. Hours end at 23 and minutes at 59. Whatever else the text
// holds gives 0, the same value as midnight, so a caller cannot tell the two apart.
TEST(TableTime, ReadsHoursMinutesAndSeconds) {
  struct Case {
    const char* text;
    int32_t time;
  } cases[] = {
      {"10:30", rt::clockTime(10, 30, 0)}, {"9:05\r\n", rt::clockTime(9, 5, 0)},
      {"  9:05", rt::clockTime(9, 5, 0)},  {"13:45:10", rt::clockTime(13, 45, 10)},
      {"1:02:03", rt::clockTime(1, 2, 3)}, {"00:01", rt::clockTime(0, 1, 0)},
      {"24:00", 0},                        {"12:60", 0},
      {"12-30", 0},                        {"1230", 0},
      {"", 0},                             {"ab:cd", 0},
      {"12:30:5", 0},                      {"12:30 pm", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(vm::import::tableTime(c.text), c.time) << c.text;
}

// In "a\nb\r\nc\nd\r\n" the first LF ends a line because no CR has come yet. After the CR LF
// behind b a bare LF is plain text, which leaves "c\nd" as one line. A CR without an LF ends
// nothing.
TEST(OuiHeader, LinesEndAtLfUntilTheFirstCrThenAtCrLf) {
  struct Case {
    std::string extra;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\nb\r\nc\nd\r\n", {"a", "b", "c\nd"}},
      {"a\r\nb\rc\r\n", {"a", "b\rc"}},
      {"a\n\nb", {"a", ""}},  // the part after the last line end is left out
      {"no line end", {}},
      {"", {}},
      {std::string(450, 'x') + "\n", {std::string(400, 'x'), std::string(50, 'x')}},
  };
  for (const Case& c : cases) {
    // Each case fills a fresh queue. An entry holds at most 400 characters, so the line of 450
    // arrives as two entries of 400 and 50.
    LineQueue q;
    vm::import::queueOuiHeader(c.extra, q);
    std::vector<std::string> got;
    for (const TQ& e : q) got.emplace_back(tqText(e));
    EXPECT_EQ(got, c.lines) << c.extra;
  }
}

}  // namespace

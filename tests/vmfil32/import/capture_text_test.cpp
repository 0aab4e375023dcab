/*
 * Writes capture files as text, runs the import over them and checks, field by field, the records
 * that come out. A test puts its input in place with source, calls forum or mail for a program
 * type and compares the returned Converted records; ProgressSkipped and boxes hold what the import
 * reported besides them. Tests that run several types over one input drop the engine between
 * rounds. The last two tests call the date and partner splitting functions directly, without the
 * fixture.
 */
#include "vmfil32/import/capture_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/import/reader_fixture.h"
#include "vmfil32/import/capture_headers.h"
#include "vmfil32/store/source_files.h"

namespace {

using importtest::Converted;
using importtest::ForumExpected;
using importtest::expectForum;
using importtest::fixtureText;
using importtest::kMailDb;

int32_t day(int y, int m, int d) { return rt::dayNumber(y, m, d); }

class CaptureText : public importtest::ReaderRun {};

// The wizard's forum takes the messages; the section, the reply number in
// front of the subject (only within 30000 of the message's own), the
// user ids, the code page 850 text and the short last line come through;
// a bad number and a missing "Sb:" line skip their messages.
TEST_F(CaptureText, ForumCapturesOfTheTapcisTypes) {
  // 12350 answers 12345, a distance of 5, so the number becomes the reply. For 50000 the distance
  // is 50000 - 12345 = 37655, above 30000, so the subject stays whole and the reply is 0. The
  // literal is split after \xDF because the e behind it would otherwise be read as one more hex
  // digit.
  const std::vector<ForumExpected> want = {
      {12345, 0, 3, "General Help", "Printer drivers", "76543,210", "John Smith", "", "All", day(1996, 2, 14),
       "Does anybody have a driver for the Laserjet?\r\nGr\xFC\xDF" "e aus M\xFCnchen   \r\n\r\n"},
      {12350, 12345, 3, "General Help", "Printer drivers", "12345,678", "Jane Doe", "76543,210", "John Smith",
       day(1996, 2, 15), "Try the vendor's site.\r\n"},
      {50000, 0, 7, "Off Topic", "12345-not a reply: too far back", "100123,4567", "Kurt Meyer", "", "All",
       day(1996, 3, 1), ""},
      {50002, 0, 7, "Off Topic", "last one", "71234,567", "Ann Other", "", "All", day(1996, 3, 3), "short\r\n"},
  };
  for (const char* type : {"TAPCIS 6.x", "AUTOSIG", "TAPCIS 5.x"}) {
    SCOPED_TRACE(type);
    source("in.txt", fixtureText("capture/tapcis6_forum.txt"));
    std::vector<Converted> got = forum(type, "in.txt");
    ASSERT_FALSE(got.empty());
    // The forum's internal number is taken from the first record, so the records are compared with
    // each other and not with a fixed number.
    expectForum(got, want, got.front().internal, "Printer Forum");
    EXPECT_EQ(ProgressSkipped, 2u);
    EXPECT_TRUE(boxes.shown.empty());
    engine.reset();
    ProgressSkipped = 0;
  }
}

// The forum named on the "#:" line (without "CIS:"), and OzWin II's "Par:" line.
TEST_F(CaptureText, ForumCapturesOfTheOzTypesNameTheirForum) {
  source("in.txt", fixtureText("capture/ozwin2_forum.txt"));
  for (const char* type : {"OzWin II", "OzWin I"}) {
    SCOPED_TRACE(type);
    const bool par = std::string(type) == "OzWin II";
    std::vector<Converted> got = forum(type, "in.txt");
    ASSERT_EQ(got.size(), 3u);
    const uint32_t winapp = got[0].internal;
    expectForum({got[0], got[1]},
                {{4711, 0, 12, "Windows Apps", "Excel macros", "100123,4567", "Kurt Meyer", "", "All",
                  day(1997, 3, 3), "Who knows VBA?\r\n"},
                 {4712, 4711, 12, "Windows Apps", par ? "4711-Excel macros" : "Excel macros", "71234,567",
                  "Ann Other", "100123,4567", "Kurt Meyer", day(1997, 3, 4), "I do.\r\n"}},
                winapp, "WINAPP");
    expectForum({got[2]}, {{88, 0, 1, "New Members", "Hello", "99999,100", "Newbie", "", "All", day(1997, 3, 5),
                            "Hi all\r\n"}},
                got[2].internal, "Hello Forum");
    EXPECT_NE(got[2].internal, winapp);
    engine.reset();
  }
}

TEST_F(CaptureText, TapcisFiveForumLinesLoseTheirLineCodes) {
  // Four of the header lines end in "@b", which must not reach the values. "(R)" and "(X)" are
  // passed over as well, and "#2300" in front of the subject becomes the reply number.
  source("in.txt",
         "#: 2345 (R) S4/Help Desk@b\r\n     5-Jan-97  9:05\r\nSb: #2300 Re: printers@b\r\n"
         "Fm: Ann Other 71234,567@b\r\nTo: Bob 76543,210 (X)@b\r\n\r\nthanks\r\n");
  std::vector<Converted> got = forum("TAPCIS 5.x", "in.txt");
  ASSERT_EQ(got.size(), 1u);
  expectForum(got, {{2345, 2300, 4, "Help Desk", "Re: printers", "71234,567", "Ann Other", "76543,210", "Bob",
                     day(1997, 1, 5), "thanks\r\n"}},
              got[0].internal, "Printer Forum");
}

// The direction decides which side is the owner: with mailType 1 the import puts the owner in as
// receiver, with 2 as sender, and the other side comes from the capture.
TEST_F(CaptureText, OzCisMailIsSentOrReceivedByItsSecondLine) {
  source("in.txt", fixtureText("capture/ozcis_mail.txt"));
  std::vector<Converted> got = mail("OzCIS", "in.txt");
  ASSERT_EQ(got.size(), 3u);
  for (const Converted& c : got) {
    EXPECT_EQ(c.internal, kMailDb);
    EXPECT_EQ(c.forum, "Owner Mail");
    EXPECT_EQ(c.recipType, "TO");
    // A mail's reference number repeats the number the import gave it, and these run on from
    // 250000 in the order of the records.
    EXPECT_EQ(c.refNumber, c.msgNumber);
  }
  EXPECT_EQ(got[0].msgNumber, 250000u);
  EXPECT_EQ(got[2].msgNumber, 250002u);
  EXPECT_EQ(got[0].mailType, 1);
  EXPECT_EQ(got[0].senderAddress, "12345,678");
  EXPECT_EQ(got[0].senderName, "Jane Doe");
  EXPECT_EQ(got[0].receiverAddress, "owner@example.com");
  EXPECT_EQ(got[0].receiverName, "Owner Mail");
  EXPECT_EQ(got[0].heading, "Meeting");
  EXPECT_EQ(got[0].date, day(1996, 2, 14));
  EXPECT_EQ(got[0].time, rt::clockTime(10, 22, 0));
  EXPECT_EQ(got[0].text, "See you at n\xFCmber 5.\r\n\r\n");
  EXPECT_EQ(got[1].mailType, 2);
  EXPECT_EQ(got[1].senderAddress, "owner@example.com");
  EXPECT_EQ(got[1].senderName, "Owner Mail");
  EXPECT_EQ(got[1].receiverAddress, "joe@bloggs.example");
  EXPECT_EQ(got[1].receiverName, "Joe Bloggs");
  EXPECT_EQ(got[1].text, "Fine.\r\n");
  // An internet mail inside the capture: its header goes, its HTML becomes text.
  EXPECT_EQ(got[2].senderAddress, "list@lists.example");
  EXPECT_EQ(got[2].senderName, "");
  EXPECT_EQ(got[2].text.find("<"), std::string::npos);
  EXPECT_NE(got[2].text.find("Hello list"), std::string::npos);
  EXPECT_EQ(ProgressSkipped, 1u);  // "Sent:" is no keyword of a mail header
}

TEST_F(CaptureText, OzWinTwoReceivedMailBeginsItsTextALineLater) {
  source("in.txt", "Date:  01-Apr-98 12:00\r\nFrom:  Ann 1,2\r\nSubj:  x\r\n----\r\nStatus line\r\ntext\r\n");
  std::vector<Converted> got = mail("OzWin II", "in.txt");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "text\r\n");
  engine.reset();
  got = mail("OzWin I", "in.txt");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "Status line\r\ntext\r\n");
}

TEST_F(CaptureText, TapcisFiveMailFromTheOutboxIsSent) {
  source("in.txt", fixtureText("capture/tapcis5_mail.txt"));
  std::vector<Converted> got = mail("TAPCIS 5.x", "in.txt");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].mailType, 1);
  EXPECT_EQ(got[0].heading, "Hello there");
  EXPECT_EQ(got[0].senderAddress, "71234,567");
  EXPECT_EQ(got[0].senderName, "Ann Other");
  EXPECT_EQ(got[0].receiverAddress, "owner@example.com");
  EXPECT_EQ(got[0].date, day(1997, 1, 5));
  EXPECT_EQ(got[0].time, rt::clockTime(9, 5, 0));
  EXPECT_EQ(got[0].text, "How are you?\r\n");
  EXPECT_EQ(got[1].mailType, 2);
  EXPECT_EQ(got[1].senderAddress, "owner@example.com");
  EXPECT_EQ(got[1].senderName, "Owner Mail");
  EXPECT_EQ(got[1].receiverAddress, "71234,567");
  EXPECT_EQ(got[1].receiverName, "Ann Other");
  EXPECT_EQ(got[1].date, day(1997, 1, 16));
  EXPECT_EQ(got[1].time, rt::clockTime(14, 30, 15));
  EXPECT_EQ(got[1].text, "Fine, thanks.\r\n");
}

TEST_F(CaptureText, TapcisSixMailIsSentWhenItsSenderIsTheOwner) {
  source("in.txt",
         "#: 1 S0/Mail\r\n    02-Feb-99  10:11\r\nSb: first\r\nFm: Ann Other 71234,567\r\nTo: Me 70000,1\r\n\r\nin\r\n"
         "#: 2 S0/Mail\r\n    03-Feb-99  10:11:12\r\nSb: second\r\nFm: Me INTERNET:ME@home.example\r\n"
         "To: Ann Other 71234,567\r\n\r\nout\r\n");
  for (const char* type : {"TAPCIS 6.x", "AUTOSIG"}) {
    SCOPED_TRACE(type);
    std::vector<Converted> got = mail(type, "in.txt");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].mailType, 1);
    EXPECT_EQ(got[0].senderAddress, "71234,567");
    EXPECT_EQ(got[0].receiverAddress, "owner@example.com");
    EXPECT_EQ(got[0].time, rt::clockTime(10, 11, 0));
    EXPECT_EQ(got[1].mailType, 2);
    EXPECT_EQ(got[1].senderAddress, "owner@example.com");
    EXPECT_EQ(got[1].senderName, "Owner Mail");
    EXPECT_EQ(got[1].receiverAddress, "71234,567");
    EXPECT_EQ(got[1].time, rt::clockTime(10, 11, 12));
    EXPECT_EQ(got[1].text, "out\r\n");
    engine.reset();
  }
}

// 6000 lines at the batch of 25 messages: several calls, each ending before
// a message's first line, whatever the size of the file's reads; a line of
// 1500 characters keeps 1200.
TEST_F(CaptureText, ALongFileIsReadInBatchesWithoutSplittingAMessage) {
  setSpeed(4);
  ASSERT_EQ(SpeedVal(SpeedValue, 31), 25);
  std::string text;
  const int messages = 750;  // 8 lines each
  for (int i = 1; i <= messages; ++i)
    text += "#: " + std::to_string(1000 + i) + " S2/Talk\r\n    01-Jan-99\r\nSb: number " + std::to_string(i) +
            "\r\nFm: A B 1,2\r\nTo: All\r\n\r\n" + (i == 400 ? std::string(1500, 'z') : "line one") +
            "\r\nline two\r\n";
  // A block of 7 bytes is shorter than a start line such as "#: 1001 S2/Talk", so such a line is
  // put together from several reads. The records have to be the same for the three sizes.
  for (std::size_t block : {std::size_t{7}, std::size_t{4096}, rt::TextFile::kDefaultBlockSize}) {
    SCOPED_TRACE(block);
    TextFile.setBlockSize(block);
    source("in.txt", text);
    convertTicks = 0;
    std::vector<Converted> got = forum("TAPCIS 6.x", "in.txt");
    ASSERT_EQ(got.size(), static_cast<std::size_t>(messages));
    // 750 messages in batches of 25 need many calls, so a count of 2 or less would mean that the
    // batch limit was not kept.
    EXPECT_GT(convertTicks, 2);
    for (int i = 1; i <= messages; ++i) {
      const Converted& c = got[static_cast<std::size_t>(i - 1)];
      ASSERT_EQ(c.msgNumber, static_cast<uint32_t>(1000 + i));
      ASSERT_EQ(c.heading, "number " + std::to_string(i));
      // Message 400 loses 300 of its 1500 characters, but "line two" still follows directly: the
      // surplus is dropped and does not spill into a line of its own.
      ASSERT_EQ(c.text, (i == 400 ? std::string(1200, 'z') : "line one") + "\r\nline two\r\n");
    }
    engine.reset();
  }
}

TEST_F(CaptureText, AFileOfNeitherKindIsSkippedWithItsBox) {
  source("in.txt", "just some text\r\nSb: no start line\r\n");
  EXPECT_TRUE(forum("TAPCIS 6.x", "in.txt").empty());
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "Not a Forum message or mail file!\r\nMessages will not be imported!");
}

// A file's text, the value put into ImportTargetKind before sniffing, and the answer expected: 1
// for a forum capture, 2 for mail, 0 for neither.
struct SniffCase {
  const char* type;
  const char* text;
  uint8_t targetKind, want;
};

TEST_F(CaptureText, SniffingTellsForumFromMail) {
  // Several rows set targetKind against the answer, so that one merely copied from it would show:
  // OzWin II has 2 and wants 1. For TAPCIS 6.x and AUTOSIG the "#:" line is enough, and there
  // targetKind decides the kind. In the first NavCIS text the header broken off by "x" is passed
  // over until a full one follows.
  const SniffCase cases[] = {
      {"OzWin II", "\r\nheader\r\n#: 1 S1/x\r\n date\r\nSb: s\r\n", 2, 1},
      {"OzWin I", "#: 1 S1/x\r\n date\r\nnot a subject\r\n", 1, 0},
      {"OzCIS", "noise\r\nDate:  01-Jan-99 10:00\r\nMgTo:  x\r\n", 1, 2},
      {"OzCIS", "Date:  01-Jan-99 10:00\r\nSubj:  x\r\n", 1, 0},
      {"TAPCIS 6.x", "x\r\n#: 1 S1/x\r\n", 2, 2},
      {"AUTOSIG", "#: 1 S1/x\r\n", 1, 1},
      {"TAPCIS 5.x", "Date:  01-Jan-99 10:00\r\nFrom:  x\r\n", 2, 0},
      {"NavCIS Save format", "Subject:  a\r\n   From:  b\r\nx\r\nSubject:  a\r\n   From:  b\r\n     To:  c\r\n  Forum:  f\r\n",
       2, 1},
      {"NavCIS Save format", "Subject:  a\r\n   From:  b\r\n     To:  c\r\n   Date:  d\r\n", 1, 2},
      {"Unix Mail", "#: 1 S1/x\r\n", 1, 0},
  };
  for (const SniffCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + ": " + c.text);
    source("s.txt", c.text);
    ImportTargetKind = c.targetKind;
    ASSERT_EQ(TextFile.open(root + "/src/s.txt"), 0);
    EXPECT_EQ(vm::import::SniffCaptureFile(c.type), c.want);
    std::string first;
    ASSERT_TRUE(TextFile.next(first));  // back at the start
    // Sniffing reads ahead and has to rewind for the import that follows. In the first case the
    // file begins with an empty line, so first is empty and its 0 + 2 characters are compared with
    // "\r\n".
    EXPECT_EQ(first + "\r\n", std::string(c.text).substr(0, first.size() + 2));
    TextFile.close();
  }
}

TEST(CaptureHeaders, FlexibleDatesOfTapcisFive) {
  struct Case {
    const char* line;
    int32_t date, time;
  };
  // Four or five blanks before the day are accepted; with six the whole line gives nothing, the
  // time included. A time that cannot be read gives 0 and leaves the date standing.
  const Case cases[] = {
      {"    14-Feb-96  10:22:33", day(1996, 2, 14), rt::clockTime(10, 22, 33)},
      {"     5-Jan-97  9:05", day(1997, 1, 5), rt::clockTime(9, 5, 0)},
      {"    5-Jan-97 9:05", day(1997, 1, 5), rt::clockTime(9, 5, 0)},
      {"    05-Jan-97     9:05", day(1997, 1, 5), 0},  // more than four blanks
      {"    05-Jan-97 9:05pm", day(1997, 1, 5), 0},     // a further character after the time
      {"      5-Jan-97 9:05", 0, 0},                    // blank at the start position
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const MessageDate d = vm::import::captureFlexibleDate(c.line);
    EXPECT_EQ(d.date, c.date);
    EXPECT_EQ(d.time, c.time);
  }
}

TEST(CaptureHeaders, MailPartnersSplitByTheInternetWordOrTheUserId) {
  struct Case {
    const char* text;
    const char* address;
    const char* name;
  };
  // The internet word may be followed by a colon or a blank but must end there: "INTERNETWORK" is
  // part of a name, so that entry is split by its user id. A user id with a point, with a blank
  // after the comma or in brackets comes out as "12345,678", and quotes and a ">" around the name
  // are cut off.
  const Case cases[] = {
      {"Joe Bloggs INTERNET:joe@bloggs.example", "joe@bloggs.example", "Joe Bloggs"},
      {"\"Joe Bloggs\" > INTERNET joe@bloggs.example", "joe@bloggs.example", "Joe Bloggs"},
      {"Jane Doe 12345.678", "12345,678", "Jane Doe"},
      {"Jane Doe [12345, 678]", "12345,678", "Jane Doe"},
      {"INTERNETWORK guy 1,2", "1,2", "INTERNETWORK guy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const AddressParts p = vm::import::splitCapturePartner(c.text);
    EXPECT_EQ(p.address, c.address);
    EXPECT_EQ(p.name, c.name);
  }
}

}  // namespace

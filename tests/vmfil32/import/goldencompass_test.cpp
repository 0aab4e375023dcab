#include "vmfil32/import/goldencompass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/import/reader_fixture.h"

namespace {

using importtest::Converted;
using importtest::expectForum;
using importtest::fixtureText;
using importtest::ForumExpected;
using importtest::MailExpected;

int32_t day(int y, int m, int d) { return rt::dayNumber(y, m, d); }

class GoldenCompass : public importtest::ReaderRun {};

constexpr const char* kType = "GoldenCompass";

// The messages of tests/fixtures/capture/goldencompass_forum.msg; the one
// without a "Fm:" line is skipped.
std::vector<ForumExpected> fixtureMessages() {
  return {
      {2345, 0, 4, "Help Desk", "Printer drivers", "71234,567", "Ann Other", "", "All", day(1997, 1, 5),
       "Does anybody have a driver?\r\nThe old one fails.\r\nGr\xFC\xDF" "e aus M\xFCnchen\r\nAnn\r\n\r\n"},
      {2350, 2345, 4, "Help Desk", "Printer drivers", "76543,210", "Bob", "71234,567", "Ann Other",
       day(1997, 1, 6), "Try the vendor's site.\r\nOr ask Carl.\r\n\r\n"},
      {2400, 0, 7, "Off Topic", "last one", "70000,100", "Carl", "", "All", day(1997, 1, 18), "short\r\n"},
  };
}

// Bytes before the first "#:" are passed over; the line codes and bare line
// feeds of the text become its lines, code page 850 becomes Windows-1252,
// the forum named behind a section is no part of it, and the last line
// needs no line end.
TEST_F(GoldenCompass, AForumCaptureGivesItsMessagesInTheWizardsForum) {
  source("in.msg", fixtureText("capture/goldencompass_forum.msg"));
  std::vector<Converted> got = forum(kType, "in.msg");
  ASSERT_FALSE(got.empty());
  expectForum(got, fixtureMessages(), got.front().internal, "Printer Forum");
  EXPECT_EQ(ProgressSkipped, 1u);
  EXPECT_TRUE(boxes.shown.empty());
}

// The fixture behind junk long enough that the third block of the file
// begins at every kind of place in it: a "#:", a CR LF, a line code with
// its line feed, a code page 850 byte, the last bytes.
TEST_F(GoldenCompass, BlockBoundariesAnywhereChangeNothing) {
  const std::string capture = fixtureText("capture/goldencompass_forum.msg");
  std::vector<std::size_t> cuts;
  for (std::string_view mark : {"#: 2345", "\r\n     5", "@b\nThe", "@b\n@lAnn", "\x81", "#: 2400", "short"}) {
    const std::size_t at = capture.find(mark);
    ASSERT_NE(at, std::string::npos) << mark;
    for (std::size_t k = 0; k <= mark.size(); ++k) cuts.push_back(at + k);
  }
  for (std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    std::string pad;
    while (pad.size() + cut + 80 < 2 * vm::import::kSourceBlock) pad += std::string(70, 'x') + "\r\n";
    pad += std::string(2 * vm::import::kSourceBlock - cut - pad.size() - 2, 'y') + "\r\n";
    ASSERT_EQ(pad.size() + cut, 2 * vm::import::kSourceBlock);
    source("in.msg", pad + capture);
    std::vector<Converted> got = forum(kType, "in.msg");
    ASSERT_FALSE(got.empty());
    expectForum(got, fixtureMessages(), got.front().internal, "Printer Forum");
    engine.reset();
  }
}

TEST(GoldenCompassLines, LineCodesAndLineFeedsCutTheTextLines) {
  struct Case {
    const char* line;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"", {""}},
      {"plain text", {"plain text"}},
      {"@lline", {"line"}},
      {"line@b", {"line"}},
      {"line@l", {"line"}},
      {"line@b\n", {"line"}},
      {"@b", {"@b"}},  // too short to lose a code
      {"one@b\ntwo", {"one", "two"}},
      {"one@b\n@ltwo", {"one", "two"}},
      {"one\n@ltwo", {"one", "two"}},
      {"one\ntwo\n\nfour", {"one", "two", "", "four"}},
      {"one@b\r\ntwo", {"one", "two"}},
      {"one@l\r\ntwo", {"one", "two"}},
      {"\nx", {"", "x"}},
      {"@b\n@lx", {"", "", "x"}},
      {"a@b\n@b\n@lb", {"a", "", "", "b"}},
      {"a@x\nb", {"a@x", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(vm::import::resolveLineCodes(c.line), c.want);
  }
}

// Lines longer than an entry (a 900-character line takes three) come back
// whole, also with a line code across the place where an entry ends.
TEST_F(GoldenCompass, LongLinesComeBackWhole) {
  const std::string head = "#: 10 S1/Talk\r\n    01-Jan-99\r\nSb: long\r\nFm: A B 1,2\r\nTo: All\r\n\r\n";
  std::string text, want;
  for (std::size_t n : {std::size_t{900}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097}, std::size_t{9000}}) {
    text += std::string(n, 'a' + static_cast<char>(n % 26)) + "\r\n";
    want += std::string(n, 'a' + static_cast<char>(n % 26)) + "\r\n";
  }
  text += std::string(398, 'p') + "@b\nnext\r\n";
  want += std::string(398, 'p') + "\r\nnext\r\n";
  source("in.msg", head + text);
  std::vector<Converted> got = forum(kType, "in.msg");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, want);
  EXPECT_EQ(got[0].heading, "long");
}

// Forum messages are converted a batch (SpeedVal item 31) a call.
TEST_F(GoldenCompass, ForumMessagesAreConvertedABatchACall) {
  setSpeed(1);
  ASSERT_EQ(SpeedVal(SpeedValue, 31), 10);
  std::string capture;
  for (int i = 1; i <= 25; ++i)
    capture += "#: " + std::to_string(100 + i) + " S2/Talk\r\n    01-Jan-99\r\nSb: number " + std::to_string(i) +
               "\r\nFm: A B 1,2\r\nTo: All\r\n\r\ntext\r\n";
  source("in.msg", capture);
  std::vector<Converted> got = forum(kType, "in.msg");
  ASSERT_EQ(got.size(), 25u);
  EXPECT_EQ(got[24].heading, "number 25");
  EXPECT_EQ(perCall, (std::vector<int64_t>{10, 10, 5}));
}

// Ten mails, three a call; received mail has its text from line 6, sent
// mail (from the outbox) from line 7; an internet sender keeps the name as
// written; a mail that holds an internet message keeps its text part.
TEST_F(GoldenCompass, MailIsConvertedThreeMailsACall) {
  setSpeed(7);
  std::string capture;
  for (int i = 1; i <= 10; ++i) {
    const std::string n = std::to_string(i);
    if (i % 2 == 1) {
      capture += "#: " + n + " Mail/Inbox\r\n     5-Jan-97  9:05\r\nSb: mail " + n +
                 "@b\r\nFm: Ann Other 71234,567@b\r\nTo: Owner 70000,1\r\nhello " + n + "@b\r\n";
    } else {
      capture += "#: " + n + " Mail/Outbox\r\n    16-Jan-97 14:30:15\r\nSb: reply " + n +
                 "\r\nFm: Owner 70000,1\r\nTo: Ann Other 71234,567@b\r\n\r\nfine " + n + "\r\n";
    }
  }
  capture += "#: 11 Mail/Inbox\r\n     1-Feb-97  10:00\r\nSb: list\r\nFm: \"Joe Bloggs\" > INTERNET:Joe@Bloggs.example\r\n"
             "To: Owner\r\nFrom: list@lists.example\r\nContent-Type: text/html\r\n\r\n<html><b>Hello</b> list</html>\r\n";
  source("in.msg", capture);
  std::vector<Converted> got = mail(kType, "in.msg");
  ASSERT_EQ(got.size(), 11u);
  EXPECT_EQ(perCall, (std::vector<int64_t>{3, 3, 3, 2}));
  for (std::size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const std::string n = std::to_string(i + 1);
    EXPECT_EQ(got[i].msgNumber, 250000 + i);
    importtest::expectMail(got[i], i % 2 == 0 ? MailExpected{1, "mail " + n, "71234,567", "Ann Other",
                                                             "owner@example.com", "Owner Mail", day(1997, 1, 5),
                                                             rt::clockTime(9, 5, 0), "hello " + n + "\r\n"}
                                              : MailExpected{2, "reply " + n, "owner@example.com", "Owner Mail",
                                                             "71234,567", "Ann Other", day(1997, 1, 16),
                                                             rt::clockTime(14, 30, 15), "fine " + n + "\r\n"});
  }
  EXPECT_EQ(got[10].senderAddress, "joe@bloggs.example");
  EXPECT_EQ(got[10].senderName, "\"Joe Bloggs\"");
  EXPECT_EQ(got[10].text, "Hello list");
}

// A file cut anywhere in its last message: a header cut short skips the
// message, a whole header keeps it with the text it still has.
TEST_F(GoldenCompass, ATruncatedFileKeepsWhatItHolds) {
  const std::string capture = fixtureText("capture/goldencompass_forum.msg");
  const std::size_t last = capture.find("#: 2400");
  struct Case {
    const char* endsAfter;  // the last characters kept
    std::size_t messages;
    uint32_t skipped;
    const char* lastText;
  } cases[] = {
      {"#", 2, 1, ""},
      {"#: 24", 2, 2, ""},
      {"08:00\r\n", 2, 2, ""},
      {"Carl 70000,100@b\r\n", 2, 2, ""},
      {"To: All@b\r\n", 3, 1, ""},
      {"\r\n\r\n", 3, 1, ""},
      {"sho", 3, 1, "sho\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endsAfter);
    std::vector<Converted> got = forumCut(kType, capture, last, c.endsAfter);
    ASSERT_EQ(got.size(), c.messages);
    EXPECT_EQ(ProgressSkipped, c.skipped);
    if (c.messages == 3) {
      EXPECT_EQ(got[2].msgNumber, 2400u);
      EXPECT_EQ(got[2].heading, "last one");
      EXPECT_EQ(got[2].text, c.lastText);
    }
  }
}

// A file whose lines end at LF alone reads like one with CR LF; so does one
// that ends with the DOS end-of-file mark.
TEST_F(GoldenCompass, LineFeedFilesAndAnEndOfFileMarkReadLikeTheOriginal) {
  const std::string capture = fixtureText("capture/goldencompass_forum.msg");
  std::string lf;
  for (std::size_t i = 0; i < capture.size(); ++i)
    if (!(capture[i] == '\r' && i + 1 < capture.size() && capture[i + 1] == '\n')) lf += capture[i];
  for (const std::string& file : {lf, capture + "\r\n\x1A"}) {
    source("in.msg", file);
    std::vector<Converted> got = forum(kType, "in.msg");
    ASSERT_FALSE(got.empty());
    expectForum(got, fixtureMessages(), got.front().internal, "Printer Forum");
    engine.reset();
  }
}

TEST_F(GoldenCompass, AFileWithoutAMessageGivesNothing) {
  for (const char* text : {"", "no message here\r\n", "x#:", "#: 5"}) {
    SCOPED_TRACE(text);
    source("in.msg", text);
    ProgressSkipped = 0;
    EXPECT_TRUE(forum(kType, "in.msg").empty());
    EXPECT_EQ(ProgressSkipped, std::string(text) == "#: 5" ? 1u : 0u);
    engine.reset();
  }
}

TEST_F(GoldenCompass, WithoutForumMessagesSelectedEveryMessageIsSkipped) {
  ImportForumMsg = 0;
  source("in.msg", fixtureText("capture/goldencompass_forum.msg"));
  EXPECT_TRUE(forum(kType, "in.msg").empty());
  EXPECT_EQ(ProgressSkipped, 4u);
}

}  // namespace

#include "vmfil32/import/navcis_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/import/reader_fixture.h"
#include "vmfil32/store/source_files.h"

namespace {

using importtest::Converted;
using importtest::expectForum;
using importtest::fixtureText;
using importtest::ForumExpected;
using importtest::MailExpected;

int32_t day(int y, int m, int d) { return rt::dayNumber(y, m, d); }

constexpr const char* kType = "NavCIS Save format";

class NavCisSave : public importtest::ReaderRun {};

// The forum and the section come from the forum line ("CIS:" dropped, a
// section name may hold "-"), the message's own number from behind the
// subject and the number replied to from before it; a "Subject:" line
// without a sender line after it is text; a subject without a number
// skips its message.
TEST_F(NavCisSave, AForumSaveFileGivesItsMessagesInTheirForums) {
  source("in.sav", fixtureText("capture/navcis_forum.sav"));
  std::vector<Converted> got = forum(kType, "in.sav");
  ASSERT_EQ(got.size(), 3u);
  const uint32_t printers = got[0].internal;
  expectForum({got[0], got[1]},
              {{1234, 0, 3, "General Help", "Printer drivers", "76543,210", "John Smith", "", "All",
                day(1996, 2, 14), "Does anybody have a driver?\r\n\r\n"},
               {1240, 1234, 3, "General Help", "Printer drivers", "12345,678", "Jane Doe", "76543,210",
                "John Smith", day(1996, 2, 15),
                "Try the vendor's site.\r\nSubject:  this line is text: no sender follows\r\n\r\n"}},
              printers, "PRINTERS");
  expectForum({got[2]}, {{1241, 1240, 12, "Win-OS/2 Apps", "Printer drivers", "100123,4567", "Kurt Meyer",
                          "12345,678", "Jane Doe", day(1996, 2, 16), "Me too.\r\n"}},
              got[2].internal, "WINAPP");
  EXPECT_NE(got[2].internal, printers);
  EXPECT_EQ(ProgressSkipped, 1u);
  EXPECT_TRUE(boxes.shown.empty());
}

// Received mail has the owner as its receiver; mail from the owner's main
// address in other letters, or from an alternative address, is sent; a
// mail without its "To:" line is skipped.
TEST_F(NavCisSave, AMailSaveFileGivesReceivedAndSentMail) {
  source("in.sav", fixtureText("capture/navcis_mail.sav"));
  std::vector<Converted> got = mail(kType, "in.sav");
  ASSERT_EQ(got.size(), 3u);
  const MailExpected want[] = {
      {1, "Lunch", "alice@example.org", "Alice Archer", "owner@example.com", "Owner Mail", day(1998, 1, 5),
       rt::clockTime(10, 22, 0), "Shall we meet at noon?\r\n\r\n"},
      {2, "Re: Lunch", "owner@example.com", "Owner Mail", "alice@example.org", "Alice Archer", day(1998, 1, 5),
       rt::clockTime(11, 30, 0), "Yes.\r\n"},
      {2, "From home", "owner@example.com", "Owner Mail", "76543,210", "Bob", day(1998, 1, 6), 0,
       "sent from the other address\r\n"},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].msgNumber, 250000 + i);
    importtest::expectMail(got[i], want[i]);
  }
  EXPECT_EQ(ProgressSkipped, 1u);
}

std::string forumMessage(uint32_t number, const std::string& text) {
  return "Subject:  talk  Msg Number: " + std::to_string(number) +
         "\r\n   From:  A B 1,234\r\n     To:  All\r\n  Forum:  TALK  Sec: 2-Chat\r\n   Date:  01-Jan-99\r\n\r\n" +
         text;
}

// A batch fills 2500 entries and then reads on to the next message: one
// that begins right there is carried over with its sender line and read
// whole by the next call; a "Subject:" line there without one stays text.
TEST_F(NavCisSave, AMessageAtTheEndOfABatchsFillIsReadWholeByTheNextCall) {
  setSpeed(7);
  struct Case {
    std::size_t firstLines;  // the source lines of the first message
    bool sender;             // a sender line after the subject line that follows them
    std::vector<int64_t> perCall;
  } cases[] = {
      {2499, true, {2, 1}}, {2500, true, {1, 2}}, {2501, true, {1, 2}}, {2500, false, {1, 1}},
  };
  for (std::size_t block : {std::size_t{7}, rt::TextFile::kDefaultBlockSize}) {
    TextFile.setBlockSize(block);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(block) + " " + std::to_string(c.firstLines) + (c.sender ? " sender" : ""));
      std::string text;
      for (std::size_t i = 6; i < c.firstLines; ++i) text += "line\r\n";
      std::string second = forumMessage(2, "second\r\n");
      if (!c.sender) second.replace(second.find("   From:"), 3, "xxx");
      source("in.sav", forumMessage(1, text) + second + forumMessage(3, "third\r\n"));
      std::vector<Converted> got = forum(kType, "in.sav");
      EXPECT_EQ(perCall, c.perCall);
      ASSERT_EQ(got.size(), c.sender ? 3u : 2u);
      EXPECT_EQ(got[0].text.size(), text.size() + (c.sender ? 0 : second.size()));
      const Converted& next = got[c.sender ? 1 : 0];
      if (c.sender) {
        EXPECT_EQ(next.msgNumber, 2u);
        EXPECT_EQ(next.senderAddress, "1,234");
        EXPECT_EQ(next.senderName, "A B");
        EXPECT_EQ(next.sectionName, "Chat");
        EXPECT_EQ(next.text, "second\r\n");
      }
      EXPECT_EQ(got.back().msgNumber, 3u);
      engine.reset();
    }
  }
}

// A file cut inside the last message's header skips it; one cut after the
// forum message's date line keeps it without text. A subject line alone at
// the end is text.
TEST_F(NavCisSave, ATruncatedFileKeepsWhatItHolds) {
  const std::string whole = forumMessage(1, "first\r\n") + forumMessage(2, "second\r\n");
  const std::size_t last = whole.find("Subject:", 1);
  struct Case {
    const char* endsAfter;
    std::size_t messages;
    uint32_t skipped;
    const char* firstText;
  } cases[] = {
      {"Number: 2\r\n", 1, 0, "first\r\nSubject:  talk  Msg Number: 2\r\n"},
      {"All\r\n", 1, 1, "first\r\n"},
      {"Chat\r\n", 1, 1, "first\r\n"},
      {"01-Jan-99\r\n", 2, 0, "first\r\n"},
      {"seco", 2, 0, "first\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endsAfter);
    std::vector<Converted> got = forumCut(kType, whole, last, c.endsAfter);
    ASSERT_EQ(got.size(), c.messages);
    EXPECT_EQ(ProgressSkipped, c.skipped);
    EXPECT_EQ(got[0].text, c.firstText);
    if (c.messages == 2) {
      EXPECT_EQ(got[1].msgNumber, 2u);
      EXPECT_EQ(got[1].date, day(1999, 1, 1));
      EXPECT_EQ(got[1].text, std::string(c.endsAfter) == "seco" ? "seco\r\n" : "");
    }
  }
}

}  // namespace

// The Eudora mailbox reader on mailboxes written by hand from their byte
// layout, with and without their tables of contents.
#include "vmfil32/import/eudora.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/import/reader_fixture.h"
#include "vmfil32/formats/linequeue.h"
#include "vmfil32/import/eudora_toc.h"

namespace {

using importtest::Converted;

int32_t day(int y, int m, int d) { return rt::dayNumber(y, m, d); }

// Received: a date with its weekday, a one-digit day and no seconds; an
// encoded sender (ISO-8859-1 Q) and subject (ISO-8859-2 B); a line of its
// text begins like a separator.
const std::string kReceived =
    "From ???@??? Thu Oct 03 14:31:00 1996\r\n"
    "Received: from mx.example.org by mail.example.com\r\n"
    "Date: Thu, 3 Oct 1996 14:31 +0100\r\n"
    "From: =?ISO-8859-1?Q?Andr=E9?= <Andre@Example.org>\r\n"
    "Subject: =?ISO-8859-2?B?o/NkvA==?=\r\n"
    "To: owner@example.com\r\n"
    "\r\n"
    "body line\r\n";
const std::string kQuotedSeparator =
    "From ???@??? begins every message\r\n"
    "more text\r\n"
    "\r\n";
// Sent: no "Date:" line; a UTF-8 subject; a receiver ending in "(X)".
const std::string kSent =
    "From ???@??? Sat Oct 05 09:15:30 1996\r\n"
    "To: Zoe <zoe@example.org>(X)\r\n"
    "From: Owner <owner@example.com>\r\n"
    "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\n"
    "X-Mailer: Eudora\r\n"
    "\r\n"
    "sent text\r\n";
// Deleted in the mailbox and left out of its table of contents.
const std::string kDeleted =
    "From ???@??? Sat Oct 05 11:00:00 1996\r\n"
    "Date: Sat, 5 Oct 1996 11:00:00 +0000\r\n"
    "Subject: deleted\r\n"
    "\r\n"
    "gone\r\n";
// No empty line after the header: no text.
const std::string kNoBody =
    "From ???@??? Sun Oct 06 08:00:00 1996\r\n"
    "Date: Sun, 6 Oct 1996 08:00:00 +0000\r\n"
    "From: x@example.com\r\n"
    "Subject: no body\r\n";
// A line of 1000 characters, and a last line without its line end.
const std::string kLong =
    "From ???@??? Mon Oct 07 08:00:00 1996\r\n"
    "Date: Mon, 7 Oct 1996 08:00:00 +0000\r\n"
    "From: y@example.com\r\n"
    "Subject: long\r\n"
    "\r\n" +
    std::string(1000, 'x') + "\r\nlast";

using Want = importtest::MailExpected;

const Want kWantReceived{1, "L\xF3" "dz", "andre@example.org", "Andr\xE9", "owner@example.com", "Owner Mail",
                         day(1996, 10, 3), rt::clockTime(14, 31, 0), "body line\r\n"};
// A message of its own without a table of contents: no header, its text
// begins after the separator line.
const Want kWantQuoted{2, "", "owner@example.com", "Owner Mail", "", "", 0, 0, "more text\r\n\r\n"};
const Want kWantDeleted{1, "deleted", "", "", "owner@example.com", "Owner Mail", day(1996, 10, 5),
                        rt::clockTime(11, 0, 0), "gone\r\n"};
const Want kWantSent{2, "Gr\xFC\xDF" "e", "owner@example.com", "Owner Mail", "zoe@example.org", "Zoe",
                     day(1996, 10, 5), rt::clockTime(9, 15, 30), "sent text\r\n"};
const Want kWantNoBody{1, "no body", "x@example.com", "", "owner@example.com", "Owner Mail", day(1996, 10, 6),
                       rt::clockTime(8, 0, 0), ""};
const Want kWantLong{1, "long", "y@example.com", "", "owner@example.com", "Owner Mail", day(1996, 10, 7),
                     rt::clockTime(8, 0, 0), std::string(1000, 'x') + "\r\nlast\r\n"};

// The messages: with a table of contents the quoted separator is text of
// the first and the deleted message is skipped; without one the quoted
// separator begins a message of its own, and the deleted one is read.
std::vector<Want> wanted(bool withToc) {
  Want first = kWantReceived;
  if (!withToc) return {first, kWantQuoted, kWantSent, kWantDeleted, kWantNoBody, kWantLong};
  first.text += kQuotedSeparator;
  return {first, kWantSent, kWantNoBody, kWantLong};
}

std::string le32(uint32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  return b;
}

// A table of contents: a header, then one entry per offset with its mark
// (a run of `run` bytes 0xFF, the last six of which count) and the offset
// 38 bytes after the mark's first byte.
std::string tableOfContents(const std::vector<uint32_t>& offsets, std::size_t run = 6) {
  std::string toc = "Version 1 In" + std::string(92, '\0');
  for (uint32_t offset : offsets) {
    std::string entry = std::string(10, '\x01') + std::string(run, '\xFF') + std::string(32, '\0') + le32(offset);
    entry.resize(218, '\0');
    toc += entry;
  }
  return toc;
}

// The mailbox of the messages, and the offsets of their starts.
struct Mailbox {
  std::string bytes;
  std::vector<uint32_t> starts;
};
Mailbox mailbox(const std::vector<std::string>& messages) {
  Mailbox m;
  for (const std::string& message : messages) {
    m.starts.push_back(static_cast<uint32_t>(m.bytes.size()));
    m.bytes += message;
  }
  return m;
}

const std::vector<std::string> kMessages = {kReceived + kQuotedSeparator, kSent, kDeleted, kNoBody, kLong};
constexpr std::size_t kDeletedMessage = 2;

// The starts the table of contents lists: all but the deleted message's
// (the message `deleted`).
std::vector<uint32_t> listed(const Mailbox& m, std::size_t deleted = kDeletedMessage) {
  std::vector<uint32_t> out = m.starts;
  out.erase(out.begin() + static_cast<std::ptrdiff_t>(deleted));
  return out;
}

class Eudora : public importtest::ReaderRun {
 protected:
  std::vector<Converted> read(const std::string& bytes, const std::string& toc, const std::string& tocName = "In.toc") {
    engine.reset();
    boxes.shown.clear();
    ProgressSkipped = 0;
    std::filesystem::remove_all(dir("src"));
    dir("src");
    source("In.mbx", bytes);
    if (!toc.empty()) source(tocName, toc);
    return convert("Eudora", "In.mbx");
  }
};

// With its table of contents: the quoted separator stays text, the deleted
// message is skipped.
TEST_F(Eudora, WithItsTableOfContentsOnlyListedSeparatorsBeginMessages) {
  const Mailbox m = mailbox(kMessages);
  for (const char* name : {"In.toc", "IN.TOC", "in.Toc"}) {
    SCOPED_TRACE(name);
    importtest::expectMails(read(m.bytes, tableOfContents(listed(m)), name), wanted(true));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(ProgressSkipped, 1u);  // the deleted message
  }
  // A longer run of 0xFF: its last six are the mark.
  importtest::expectMails(read(m.bytes, tableOfContents(listed(m), 9)), wanted(true));
  // The first call stores one message, each further call one more.
  EXPECT_EQ(perCall.front(), 1);
}

TEST_F(Eudora, WithoutATableOfContentsEverySeparatorBeginsAMessage) {
  const Mailbox m = mailbox(kMessages);
  std::string lf = m.bytes;
  std::erase(lf, '\r');
  importtest::expectMails(read(m.bytes, ""), wanted(false));
  importtest::expectMails(read(lf, ""), wanted(false));  // LF line ends read alike
  // A table listing nothing, and a mailbox name without a three-character
  // extension, mean no table.
  importtest::expectMails(read(m.bytes, tableOfContents({})), wanted(false));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(vm::import::TocPathOf(dir("src") + "/In.mbox"), "");
}

// A table that does not fit its mailbox is reported once; the mailbox is
// read on without it.
TEST_F(Eudora, ATableOfContentsThatDoesNotFitIsReportedAndLeftAside) {
  const Mailbox m = mailbox(kMessages);
  const std::vector<uint32_t> s = listed(m);
  const std::string cut = tableOfContents(s).substr(0, 104 + 3 * 218 + 40);
  // Read with the table up to the deleted message, then without it.
  std::vector<Want> deletedRead = wanted(true);
  deletedRead.insert(deletedRead.begin() + kDeletedMessage, kWantDeleted);
  struct Case {
    const char* what;
    std::string toc;
    std::vector<Want> want;
  } cases[] = {
      {"an offset past the end", tableOfContents({s[0], s[1], s[2], 90000}), wanted(false)},
      {"offsets out of order", tableOfContents({s[0], s[2], s[1], s[3]}), wanted(false)},
      {"a table cut inside an entry", cut, wanted(false)},
      {"a table shorter than an entry", "Version", wanted(false)},
      {"a message after the last one listed", tableOfContents({s[0], s[1]}), deletedRead},
      {"a listed start inside a separator line", tableOfContents({s[0], s[1] + 3, s[2], s[3]}), deletedRead},
      {"a listed start inside a line of text", tableOfContents({s[0], s[1], s[1] + 45, s[2], s[3]}), deletedRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    importtest::expectMails(read(m.bytes, c.toc), c.want);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Warning!");
    EXPECT_EQ(boxes.shown[0].text, "The table of contents " + dir("src") + "/In.toc does not match its mailbox " +
                                       dir("src") + "/In.mbx!\r\nThe mailbox is read without it.");
  }
}

// The mailbox behind a first message long enough that the file's third
// block begins at every place of a separator, a line end and a header.
TEST_F(Eudora, BlockBoundariesAnywhereChangeNothing) {
  const std::string pad = "From ???@??? Wed Oct 02 08:00:00 1996\r\nDate: Wed, 2 Oct 1996 08:00 +0000\r\n"
                          "Subject: pad\r\n\r\n";
  constexpr std::size_t kBoundary = 2 * vm::import::kSourceBlock;
  for (bool withToc : {true, false}) {
    for (std::string_view mark : {"\r\nFrom ???@??? Sat Oct 05 09", "\r\nFrom ???@??? Sat Oct 05 11", "\r\nFrom ???@??? begins",
                                  "\r\nDate:", "?=\r\n", "last"}) {
      for (std::size_t k = 0; k <= mark.size(); ++k) {
        SCOPED_TRACE(std::string(mark) + " " + std::to_string(k) + (withToc ? " with" : " without"));
        std::vector<std::string> messages = kMessages;
        messages.insert(messages.begin(), pad);
        const std::size_t at = mailbox(messages).bytes.find(mark, pad.size());
        messages[0] = pad + std::string(kBoundary - at - k - 2, 'y') + "\r\n";
        const Mailbox m = mailbox(messages);
        ASSERT_EQ(m.bytes.substr(kBoundary - k, mark.size()), mark);
        std::vector<Converted> got = read(m.bytes, withToc ? tableOfContents(listed(m, kDeletedMessage + 1)) : "");
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front().heading, "pad");
        got.erase(got.begin());
        importtest::expectMails(got, wanted(withToc));
      }
    }
  }
}

TEST_F(Eudora, AFileOfAnotherFormatIsSkippedAndACutMailboxKeepsWhatItHolds) {
  const Mailbox m = mailbox(kMessages);
  std::vector<Want> want = wanted(true);
  want.back().text = std::string(1000, 'x') + "\r\nla\r\n";
  importtest::expectMails(read(m.bytes.substr(0, m.bytes.size() - 2), tableOfContents(listed(m))), want);
  EXPECT_TRUE(boxes.shown.empty());

  EXPECT_TRUE(read("From: a@example.org\r\nSubject: mail\r\n\r\ntext\r\n", "").empty());
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown[0].text, dir("src") + "/In.mbx is not a Eudora file!\r\nThis file will be skipped!");
}

// Messages at the edges of their layout: no header after the separator
// line (sent, on the separator's date), a header not ended by an empty
// line, a header line longer than all the entries a message keeps (cut and
// counted).
TEST_F(Eudora, MessagesAtTheEdgesOfTheirLayoutKeepTheirText) {
  const std::string huge = "X-Long: " + std::string(kMaxMessageEntries * kTqLineWidth + 100, 'h');
  const std::vector<std::string> messages = {
      "From ???@??? Mon Oct 07 08:00:00 1996\r\nHello,\r\nno header here.\r\n\r\nBye\r\n",
      "From ???@??? Tue Oct 08 08:00:00 1996\r\nDate: Tue, 8 Oct 1996 08:00:00 +0000\r\nFrom: b@example.org\r\n"
      "Subject: no empty line\r\nThe text\r\nright after.\r\n",
      "From ???@??? Wed Oct 09 08:00:00 1996\r\nDate: Wed, 9 Oct 1996 08:00:00 +0000\r\nFrom: c@example.org\r\n"
      "Subject: huge\r\n" + huge + "\r\n\r\nthe body\r\n",
  };
  const Mailbox m = mailbox(messages);
  for (bool withToc : {false, true}) {
    SCOPED_TRACE(withToc);
    importtest::expectMails(
        read(m.bytes, withToc ? tableOfContents(m.starts) : ""),
        {{2, "", "owner@example.com", "Owner Mail", "", "", day(1996, 10, 7), rt::clockTime(8, 0, 0),
          "Hello,\r\nno header here.\r\n\r\nBye\r\n"},
         {1, "no empty line", "b@example.org", "", "owner@example.com", "Owner Mail", day(1996, 10, 8),
          rt::clockTime(8, 0, 0), "The text\r\nright after.\r\n"},
         {1, "huge", "c@example.org", "", "owner@example.com", "Owner Mail", day(1996, 10, 9), rt::clockTime(8, 0, 0),
          "the body\r\n"}});
    EXPECT_EQ(ProgressLinesDropped, 1u);
  }
}

}  // namespace

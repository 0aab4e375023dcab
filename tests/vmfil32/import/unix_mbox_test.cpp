#include "vmfil32/import/unix_mbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/import/reader_fixture.h"
#include "vmfil32/formats/linequeue.h"

namespace {

using importtest::Converted;
using importtest::fixtureText;
using importtest::kMailDb;
using importtest::withCrLf;

class UnixMbox : public importtest::ReaderRun {};

struct Expected {
  uint32_t number;
  std::string heading, senderAddress, senderName, receiverAddress, receiverName;
  int32_t date, time;
  int mailType;
  std::string text;
};

int32_t day(int y, int m, int d) { return rt::dayNumber(y, m, d); }
int32_t at(int h, int m) { return rt::clockTime(h, m, 0); }

// The messages of tests/fixtures/mbox/unix.mbx, numbered from 250000; the
// article among them is not mail and is skipped. Read by its separator
// lines, Dave's forwarded message stays in Bob's text; read without them
// (`separated` false: the fixture with its separator lines taken out), its
// header block of three keywords begins a message of its own.
std::vector<Expected> fixtureMessages(bool separated = true) {
  const std::string dave = "From: Dave <dave@example.net>\r\nDate: Wed, 7 Jan 1998 12:00:00 +0000\r\n"
                           "Subject: forwarded\r\n\r\nDave's words.\r\n";
  std::vector<Expected> out = {
      {250000, "Lunch on Friday", "alice@example.org", "Alice Archer", "owner@example.com", "Owner Mail",
       day(1998, 1, 5), at(10, 0), 1, "Hi,\r\nshall we meet at noon?\r\n\r\n"},
      {250001, "Lunch on Friday", "owner@example.com", "Owner Mail", "alice@example.org", "Alice Archer",
       day(1998, 1, 5), at(11, 30), 2,
       "Yes, see you at the caf\xE9. This line goes on after a soft break.\r\n"
       "An escaped equals sign: a=20b.\r\n\r\n"
       "> From: Alice Archer <alice@example.org>\r\n> Subject: quoted\r\n\r\n"},
      {250002, "Gr\xFC\xDF" "e", "bob@example.net", "Bob", "owner@example.com", "Owner Mail", day(1998, 1, 6),
       at(9, 0), 1,
       "Forwarded below. See Date: above.\r\n\r\n"
       "From: Carol <carol@example.net>\r\nSubject: only two keywords\r\n\r\n"
       "still Bob's text.\r\n-------- Original Message --------\r\n" +
           (separated ? dave : "")},
      {250003, "forwarded", "dave@example.net", "Dave", "owner@example.com", "Owner Mail", day(1998, 1, 7),
       at(12, 0), 1, "Dave's words.\r\n"},
      {250004, "alternatives", "eve@example.com", "Eve", "owner@example.com", "Owner Mail", day(1998, 1, 8),
       at(8, 0), 1, "plain part\r\n"},
      {250005, "last", "frank@example.com", "Frank", "owner@example.com", "Owner Mail", day(1998, 1, 9),
       at(8, 0), 1, "bye\r\nok\r\n"},
  };
  if (separated) {
    out.erase(out.begin() + 3);
    for (std::size_t i = 3; i < out.size(); ++i) --out[i].number;
  }
  return out;
}

// The text without its separator lines.
std::string withoutSeparators(const std::string& mbox) {
  std::string out;
  for (std::size_t start = 0; start < mbox.size();) {
    const std::size_t end = std::min(mbox.find('\n', start), mbox.size() - 1) + 1;
    const std::string line = mbox.substr(start, end - start);
    if (!line.starts_with("From ")) out += line;
    start = end;
  }
  return out;
}

// Every LF of the text as a CR.
std::string withCr(std::string text) {
  std::replace(text.begin(), text.end(), '\n', '\r');
  return text;
}

// `first` is the number the first message drew (every run draws new ones).
void expectMessages(const std::vector<Converted>& got, const std::vector<Expected>& want, uint32_t first = 250000) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const Converted& g = got[i];
    const Expected& w = want[i];
    EXPECT_EQ(g.msgNumber, w.number - 250000 + first);
    importtest::expectMail(g, {w.mailType, w.heading, w.senderAddress, w.senderName, w.receiverAddress,
                               w.receiverName, w.date, w.time, w.text});
  }
}

// Separator lines decide where messages begin: a forwarded header of three
// keywords and quoted fragments stay text; the body declared
// quoted-printable is decoded, the encoded subject word too; the short
// last line is kept.
TEST_F(UnixMbox, TheFixtureMailboxGivesItsMessages) {
  source("in.mbx", fixtureText("mbox/unix.mbx"));
  expectMessages(convert("Unix Mail", "in.mbx"), fixtureMessages());
  EXPECT_EQ(ProgressSkipped, 1u);  // the article
  EXPECT_EQ(ProgressConverted, 5u);
  EXPECT_TRUE(boxes.shown.empty());
}

// Without separator lines, header blocks decide: a forwarded header of three
// keywords begins a message, a block of two stays text.
TEST_F(UnixMbox, WithoutSeparatorLinesHeaderBlocksDecide) {
  source("in.mbx", withoutSeparators(fixtureText("mbox/unix.mbx")));
  expectMessages(convert("Unix Mail", "in.mbx"), fixtureMessages(false));
  EXPECT_EQ(ProgressSkipped, 1u);
}

TEST_F(UnixMbox, CrLfAndCrLineEndsReadLikeLfForEveryMailboxType) {
  for (bool separated : {true, false}) {
    const std::string mbox = separated ? fixtureText("mbox/unix.mbx") : withoutSeparators(fixtureText("mbox/unix.mbx"));
    for (const std::string& text : {withCrLf(mbox), withCr(mbox)}) {
      for (const char* type : {"Unix Mail", "Becky Mail", "Agent Mail"}) {
        SCOPED_TRACE(std::string(type) + (separated ? " separated " : " ") + (text[text.find('\r') + 1] == '\n' ? "CR LF" : "CR"));
        source("in.mbx", text);
        std::vector<Converted> got = convert(type, "in.mbx");
        ASSERT_FALSE(got.empty());
        expectMessages(got, fixtureMessages(separated), got.front().msgNumber);
        engine.reset();
        ProgressSkipped = 0;
      }
    }
  }
}

// The fixture behind a first message long enough that the file's third
// block begins at every kind of place in it: inside a separator line, a
// keyword, a CR LF, a soft break, an escape, an encoded word.
TEST_F(UnixMbox, BlockBoundariesAnywhereChangeNothing) {
  const std::string mbox = withCrLf(fixtureText("mbox/unix.mbx"));
  std::vector<std::size_t> cuts;
  for (std::string_view mark : {"From bob", "\r\nFrom:", "Date:", "=\r\n", "=E9", "=3D20", "?=\r\n", "\r\n--XYZ", "ok"}) {
    const std::size_t at = mbox.find(mark);
    ASSERT_NE(at, std::string::npos) << mark;
    for (std::size_t k = 0; k <= mark.size(); ++k) cuts.push_back(at + k);
  }
  const std::string head =
      "From pad@example.com Sun Jan  4 00:00:00 1998\r\nFrom: pad@example.com\r\nTo: owner@example.com\r\n"
      "Subject: pad\r\nDate: Sun, 4 Jan 1998 00:00:00 +0000\r\n\r\n";
  for (std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    const std::string pad = importtest::padToThirdBlock(head, cut);
    ASSERT_EQ(pad.size() + cut, 2 * vm::import::kSourceBlock);
    source("in.mbx", pad + mbox);
    std::vector<Converted> got = convert("Unix Mail", "in.mbx");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().heading, "pad");
    got.erase(got.begin());
    ASSERT_FALSE(got.empty());
    expectMessages(got, fixtureMessages(), got.front().msgNumber);
    engine.reset();
  }
}

// A file one or two bytes longer than whole blocks is read to its last byte.
TEST_F(UnixMbox, TheLastBytesAfterWholeBlocksAreKept) {
  const std::string last = "From: z@example.org\nTo: owner@example.com\nSubject: end\nDate: 2 Feb 1999 10:00\n\nbye\n";
  for (std::size_t size : {vm::import::kSourceBlock + 1, 2 * vm::import::kSourceBlock + 1,
                           2 * vm::import::kSourceBlock + 2}) {
    for (const std::string tail : {"k", "ok"}) {
      SCOPED_TRACE(std::to_string(size) + " " + tail);
      std::string mbox = "From: a@example.org\nTo: owner@example.com\nSubject: pad\nDate: 1 Feb 1999 10:00\n\n";
      const std::size_t fill = size - mbox.size() - last.size() - tail.size();
      mbox += std::string(fill - 1, 'x') + "\n" + last + tail;
      ASSERT_EQ(mbox.size(), size);
      source("in.mbx", mbox);
      std::vector<Converted> got = convert("Unix Mail", "in.mbx");
      ASSERT_EQ(got.size(), 2u);
      EXPECT_EQ(got[1].text, "bye\r\n" + tail + "\r\n");
      engine.reset();
    }
  }
}

TEST_F(UnixMbox, MailOfAnAlternativeOwnerAddressIsSentAndALongDatabaseNameStaysTheTarget) {
  const std::string name = "Owner Mail with a name longer than the forty characters of the owner";
  Forums.set();
  ASSERT_EQ(Forums.next(), 0);
  FOR.DESCRIPTION = name;
  ASSERT_EQ(Forums.put(), 0);
  source("in.mbx",
         "From: Me <ME@home.example>\nTo: Zoe <zoe@example.org>\nSubject: hi\nDate: 1 Feb 1999 10:00\n\nhello\n");
  std::vector<Converted> got = convert("Agent Mail", "in.mbx");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].internal, kMailDb);
  EXPECT_EQ(got[0].forum, name);
  EXPECT_EQ(got[0].mailType, 2);
  EXPECT_EQ(got[0].senderAddress, "owner@example.com");
  EXPECT_EQ(got[0].senderName, name.substr(0, 40));
  EXPECT_EQ(got[0].receiverAddress, "zoe@example.org");
  EXPECT_EQ(got[0].text, "hello\r\n");
  // No database was registered for the name.
  EXPECT_EQ(engine->targets().size(), 1u);
}

// A file with no line in it, or a single character, gives no message, and
// the user is told so, whatever the mailbox type.
TEST_F(UnixMbox, AnEmptyOrOneCharacterFileGivesNoMessage) {
  for (const char* type : {"Unix Mail", "Becky Mail", "Agent Mail"})
    for (const std::string text : {"", " ", "1", "\n", "\r"}) {
      SCOPED_TRACE(std::string(type) + " [" + text + "]");
      source("in.mbx", text);
      boxes.shown.clear();
      EXPECT_TRUE(convert(type, "in.mbx").empty());
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].caption, "Warning!");
      EXPECT_EQ(boxes.shown[0].text.rfind("No messages found in selected file(s)!", 0), 0u);
    }
}

TEST_F(UnixMbox, WithoutMailSelectedEveryMessageIsSkipped) {
  ImportMailMsg = 0;
  source("in.mbx", fixtureText("mbox/unix.mbx"));
  EXPECT_TRUE(convert("Unix Mail", "in.mbx").empty());
  EXPECT_EQ(ProgressSkipped, 6u);
}

// A message of many lines is cut at 64000 characters; the one after it is whole.
TEST_F(UnixMbox, AHugeMessageIsCutAndTheNextStillFound) {
  std::string big = "From: a@example.org\nTo: owner@example.com\nSubject: big\nDate: 1 Feb 1999 10:00\n\n";
  for (int i = 0; i < 40000; ++i) big += "line " + std::to_string(i) + "\n";
  big += "From: b@example.org\nTo: owner@example.com\nSubject: small\nDate: 2 Feb 1999 10:00\n\nend\n";
  source("in.mbx", big);
  std::vector<Converted> got = convert("Unix Mail", "in.mbx");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_LE(got[0].text.size(), 64000u);
  EXPECT_GT(got[0].text.size(), 63990u);
  EXPECT_TRUE(got[0].text.starts_with("line 0\r\nline 1\r\n"));
  EXPECT_EQ(got[1].heading, "small");
  EXPECT_EQ(got[1].text, "end\r\n");
}

// Where a message begins in a file of separator lines, whatever the
// separator looks like, and what stays text.
TEST_F(UnixMbox, SeparatorLinesAloneBeginMessages) {
  const std::string head = "From: a@example.org\nTo: owner@example.com\nDate: 1 Feb 1999 10:00\n";
  struct Case {
    const char* what;
    std::string mbox;
    std::vector<std::string> texts;
  } cases[] = {
      {"a sender without an at sign",
       "From MAILER-DAEMON Fri Dec 18 17:14:03 2026\n" + head + "Subject: one\n\nfirst\n\n"
       "From MAILER-DAEMON Fri Dec 18 17:15:03 2026\n" + head + "Subject: two\n\nsecond\n",
       {"first\r\n\r\n", "second\r\n"}},
      {"the bare mark, and a forwarded header inside a body",
       "From - \n" + head + "Subject: one\n\nsee below\n\n" + head + "Subject: fwd\n\nforwarded\n"
       "From -\n" + head + "Subject: two\n\nsecond\n",
       {"see below\r\n\r\nFrom: a@example.org\r\nTo: owner@example.com\r\nDate: 1 Feb 1999 10:00\r\n"
        "Subject: fwd\r\n\r\nforwarded\r\n",
        "second\r\n"}},
      {"lines of text that begin with From",
       "From a@example.org Mon Feb  1 10:00:00 1999\n" + head + "Subject: one\n\n"
       "From Russia with love\nYear: 1963\n\nFrom now on, mail bob@example.org\n",
       {"From Russia with love\r\nYear: 1963\r\n\r\nFrom now on, mail bob@example.org\r\n"}},
      {"a byte order mark and empty lines before the first separator",
       "\xEF\xBB\xBF\n\nFrom -\n" + head + "Subject: one\n\nfirst\n", {"first\r\n"}},
      {"a message without a body before the next",
       "From -\n" + head + "Subject: one\nFrom -\n" + head + "Subject: two\n\nsecond\n", {"", "second\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    source("in.mbx", c.mbox);
    std::vector<Converted> got = convert("Unix Mail", "in.mbx");
    ASSERT_EQ(got.size(), c.texts.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.texts[i]) << i;
      EXPECT_EQ(got[i].senderAddress, "a@example.org") << i;
      EXPECT_EQ(got[i].date, day(1999, 2, 1)) << i;
    }
    engine.reset();
  }
}

// A header of more lines than a message keeps, or of one line longer than
// all the entries a message keeps: the lines past the bound, and the rest
// of the long line, are dropped and counted; the body and the next message
// are kept.
TEST_F(UnixMbox, AHugeHeaderKeepsItsBody) {
  std::string manyLines;
  for (int i = 0; i < 20000; ++i) manyLines += "X-Line: " + std::to_string(i) + "\n";
  const std::string longLine = "X-Long: " + std::string(kMaxMessageEntries * kTqLineWidth + 100, 'h') + "\n";
  for (bool separated : {true, false}) {
    for (bool many : {true, false}) {
      SCOPED_TRACE(std::string(separated ? "separated, " : "") + (many ? "many lines" : "one long line"));
      std::string mbox = separated ? "From a@example.org Mon Feb  1 10:00:00 1999\n" : "";
      mbox += "From: a@example.org\nTo: owner@example.com\nSubject: huge\nDate: 1 Feb 1999 10:00\n";
      mbox += many ? manyLines : longLine;
      mbox += "\nthe body\n";
      if (separated) mbox += "From b@example.org Tue Feb  2 10:00:00 1999\n";
      mbox += "From: b@example.org\nTo: owner@example.com\nSubject: next\nDate: 2 Feb 1999 10:00\n\nnext body\n";
      source("in.mbx", mbox);
      std::vector<Converted> got = convert("Unix Mail", "in.mbx");
      ASSERT_EQ(got.size(), 2u);
      EXPECT_EQ(got[0].heading, "huge");
      EXPECT_EQ(got[0].text, "the body\r\n");
      EXPECT_EQ(got[1].heading, "next");
      EXPECT_EQ(got[1].text, "next body\r\n");
      EXPECT_EQ(ProgressLinesDropped, many ? 20000 + 4 + (separated ? 1 : 0) - vm::import::kMaxHeaderEntries : 1);
      engine.reset();
    }
  }
}

// Messages at the edges of their layout, in a file of separator lines: no
// header at all (the text begins after the separator line), a header not
// ended by an empty line, a boundary and a charset written as RFC 2231
// writes parameters.
TEST_F(UnixMbox, MessagesAtTheEdgesOfTheirLayoutKeepTheirText) {
  struct Case {
    const char* what;
    std::string message;  // after the separator line
    std::string heading, sender, text;
  } cases[] = {
      {"no header", "Hello,\nno header here.\n\nBye\n", "", "", "Hello,\r\nno header here.\r\n\r\nBye\r\n"},
      {"a header without its empty line", "From: b@example.org\nSubject: no empty line\nThe text\nright after.\n",
       "no empty line", "b@example.org", "The text\r\nright after.\r\n"},
      {"a continued boundary, an extended charset",
       "From: c@example.org\nSubject: parameters\nContent-Type: multipart/alternative; boundary*0=\"ab\";\n"
       " boundary*1=\"c\"\n\n--abc\nContent-Type: text/plain; charset*=us-ascii''iso-8859-1\n"
       "Content-Transfer-Encoding: quoted-printable\n\ncaf=E9\n--abc\nContent-Type: text/html\n\n<p>html\n--abc--\n",
       "parameters", "c@example.org", "caf\xE9\r\n"},
      {"an extended boundary", "From: d@example.org\nSubject: extended\nContent-Type: multipart/mixed;"
       " boundary*=\"us-ascii''xyz\"\n\n--xyz\n\npart\n--xyz\nContent-Type: application/pdf\n\nJVBE\n--xyz--\n",
       "extended", "d@example.org", "part\r\n"},
  };
  for (const Case& c : cases) {
    for (bool crlf : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (crlf ? ", CR LF" : ""));
      const std::string mbox = "From x@example.org Mon Feb  1 10:00:00 1999\n" + c.message +
                               "From y@example.org Mon Feb  1 11:00:00 1999\nFrom: y@example.org\nSubject: next\n\nok\n";
      source("in.mbx", crlf ? withCrLf(mbox) : mbox);
      const std::vector<Converted> got = convert("Unix Mail", "in.mbx");
      ASSERT_EQ(got.size(), 2u);
      EXPECT_EQ(got[0].heading, c.heading);
      EXPECT_EQ(got[0].senderAddress, c.sender);
      EXPECT_EQ(got[0].text, c.text);
      EXPECT_EQ(got[1].text, "ok\r\n");
      engine.reset();
    }
  }
}

}  // namespace

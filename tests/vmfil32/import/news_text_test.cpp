#include "vmfil32/import/news_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/import/news_fixture.h"
#include "tests/vmfil32/import/reader_fixture.h"

namespace {

using importtest::Converted;
using importtest::fixtureText;
using importtest::withCrLf;
using newstest::tempIds;

class NewsText : public importtest::ReaderRun {};

int32_t day(int y, int m, int d) { return rt::dayNumber(y, m, d); }

// tests/fixtures/news/agent.txt: three articles, the last two replies.
// The first body is decoded here (undeclared), the last by its declared
// encoding; a header word ending a line is no soft break.
void expectAgentArticles(const std::vector<Converted>& got) {
  ASSERT_EQ(got.size(), 3u);
  struct Want {
    bool reply;
    std::string group, heading, sender, senderName, receiverName, text;
    int32_t date;
  } want[] = {
      {false, "comp.lang.c", "Pointers", "dave@example.org", "Dave", "All",
       "How do pointers work?\r\nA line broken by a soft break, an \xE9 and =41 kept.\r\n", day(1998, 1, 7)},
      {true, "comp.lang.c", "Pointers =?iso-8859-1?q?caf=E9?=", "eve@example.com", "Eve Example", "Unknown",
       "========== is not a separator here\r\nQuoted: ok\r\n", day(1998, 1, 7)},
      {true, "comp.lang.c", "Encoded", "frank@example.com", "Frank", "Unknown",
       "Declared: A=41 and a lower \xE9 escape, joined.\r\n", day(1998, 1, 8)},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Converted& g = got[i];
    // A reference draws its number after the Message-ID it follows.
    EXPECT_EQ(g.refNumber, want[i].reply ? g.msgNumber + 1 : 0);
    EXPECT_EQ(g.forum, want[i].group);
    EXPECT_EQ(g.section, 1);
    EXPECT_EQ(g.sectionName, want[i].group);
    EXPECT_EQ(g.heading, want[i].heading);
    EXPECT_EQ(g.senderAddress, want[i].sender);
    EXPECT_EQ(g.senderName, want[i].senderName);
    EXPECT_EQ(g.receiverAddress, "Unknown");
    EXPECT_EQ(g.receiverName, want[i].receiverName);
    EXPECT_EQ(g.date, want[i].date);
    EXPECT_EQ(g.text, want[i].text);
  }
}

// Separator lines of eight "=" with LF or CR LF line ends, or mailbox
// "From " lines: the same three articles, the crossposted one in the group
// already registered; each Message-ID and reference a TempID row under the
// number drawn for it.
TEST_F(NewsText, AgentAndUnixNewsFilesInEveryLayoutGiveTheirArticles) {
  const std::string agent = fixtureText("news/agent.txt");
  std::string fromLines = agent;
  for (std::size_t at = 0; (at = fromLines.find("========\n", at)) != std::string::npos;)
    fromLines.replace(at, 9, "From news@example.org Wed Jan  7 09:30:00 1998\n");
  const std::pair<const char*, std::string> layouts[] = {
      {"LF", agent}, {"CR LF", withCrLf(agent)}, {"From lines", fromLines}, {"From lines, CR LF", withCrLf(fromLines)}};
  for (const char* type : {"Agent News", "Unix News"}) {
    for (const auto& [layout, bytes] : layouts) {
      SCOPED_TRACE(std::string(type) + " " + layout);
      source("in.txt", bytes);
      const std::vector<Converted> got = convert(type, "in.txt");
      expectAgentArticles(got);
      if (got.empty()) continue;
      EXPECT_EQ(tempIds(), (newstest::IdRows{{got[0].msgNumber, "<p1@example.org>"},
                                             {got[1].msgNumber, "<e1@example.com>"},
                                             {got[1].refNumber, "<P1@EXAMPLE.ORG>"},
                                             {got[2].msgNumber, "<f1@example.com>"},
                                             {got[2].refNumber, "<gone@example.net>"}}));
      EXPECT_EQ(ProgressSkipped, 0u);
      engine.reset();
    }
  }
}

TEST_F(NewsText, AFileWithoutSeparatorsInItsFirst300CharactersYieldsNothing) {
  const std::string agent = fixtureText("news/agent.txt");
  for (const std::string& lead : {std::string(300, 'x') + "\n", "From nobody without an address\n" + std::string(300, 'x') + "\n"}) {
    source("in.txt", lead + agent);
    EXPECT_TRUE(convert("Agent News", "in.txt").empty());
    engine.reset();
  }
}

// Forum messages, mail and articles of one file; a forum reply link 30000
// below its own number stands, one 30001 below is dropped; a message
// without its dashed line is skipped.
TEST_F(NewsText, VirtualAccessFilesHoldForumMessagesMailAndArticles) {
  source("in.txt", fixtureText("news/virtualaccess.txt"));
  const std::vector<Converted> got = convert("VirtualAccess", "in.txt");
  ASSERT_EQ(got.size(), 4u);
  importtest::expectForum({got[0], got[1]},
                          {{120345, 90345, 3, "Laser", "Toner smears", "76543,210", "Joe Bloggs", "71234,567",
                            "Ann Smith", day(1998, 1, 5), "The toner smears on every page.\r\n"},
                           {150000, 0, 5, "Inkjet", "Nozzles", "71234,567", "Ann Smith", "", "All", day(1998, 1, 6),
                            "A reply too far below its own number.\r\n"}},
                          got[0].internal, "CIS:PRINTF");
  importtest::expectMail(got[2], {1, "Lunch", "carol@example.net", "Carol", "owner@example.com", "Owner Mail",
                                  day(1998, 1, 6), rt::clockTime(12, 0, 0), "Lunch at noon? Caf\xE9 = fine.\r\n"});
  EXPECT_EQ(got[3].forum, "comp.lang.c");
  EXPECT_EQ(got[3].msgNumber, got[2].msgNumber + 1);
  EXPECT_EQ(got[3].text, "How do pointers work?\r\n");
  EXPECT_EQ(ProgressSkipped, 1u);
}

// The quoted-printable rules of an undeclared body, line by line, in both
// line-end modes; the header is left as written.
TEST_F(NewsText, QuotedPrintableInAnUndeclaredBody) {
  struct Case {
    const char* what;
    std::string body, text;
  } cases[] = {
      {"a soft break joins the lines", "one=\ntwo\n", "onetwo\r\n"},
      {"decodable escapes", "=E9=3D=20x\n", "\xE9= x\r\n"},
      {"escapes DecodeQpHex refuses stay", "=41=e9=4\n", "=41=e9=4\r\n"},
      {"a trailing blank before the line end", "end=20\nnext\n", "end\r\nnext\r\n"},
      {"an equals sign ends the source", "last=", "last=\r\n"},
  };
  const std::string head = "========\nNewsgroups: alt.test\nSubject: qp=\nFrom: a@example.org\n\n";
  for (const Case& c : cases) {
    for (bool crlf : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (crlf ? " CR LF" : " LF"));
      const std::string bytes = head + c.body;
      source("in.txt", crlf ? withCrLf(bytes) : bytes);
      const std::vector<Converted> got = convert("Agent News", "in.txt");
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].heading, "qp=");
      EXPECT_EQ(got[0].senderAddress, "a@example.org");
      // In LF mode the blank before a line end is decoded, not dropped.
      const bool lfBlank = !crlf && std::string(c.what).starts_with("a trailing");
      EXPECT_EQ(got[0].text, lfBlank ? "end \r\nnext\r\n" : c.text);
      engine.reset();
    }
  }
}

// A base64 body is left to its declared decoding: its padding is no soft break.
TEST_F(NewsText, ADeclaredBase64BodyIsDecodedWhole) {
  source("in.txt",
         "========\nNewsgroups: alt.test\nSubject: b64\nContent-Transfer-Encoding: base64\n\naGVsbG8=\nd29ybGQ=\n"
         "========\nNewsgroups: alt.test\nSubject: next\n\nok\n");
  const std::vector<Converted> got = convert("Unix News", "in.txt");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text, "helloworld");
  EXPECT_EQ(got[1].text, "ok\r\n");
}

// No message start is looked for in the last bytes, but they are read.
TEST_F(NewsText, TheLastBytesOfAFileStayInItsLastMessage) {
  const std::string first = "From a@example.org Wed Jan  7 09:30:00 1998\nNewsgroups: alt.test\nSubject: one\n\nfirst\n";
  const std::string shortOne = "From b@example.org x\nNewsgroups: alt.test\n\nb\n";
  ASSERT_LT(shortOne.size(), 100u);
  source("in.txt", first + shortOne);
  std::vector<Converted> got = convert("Unix News", "in.txt");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "first\r\nFrom b@example.org x\r\nNewsgroups: alt.test\r\n\r\nb\r\n");
  engine.reset();
  // A separator line in the last 11 bytes is a line of the message (its
  // last "=" a soft break of the body).
  source("in.txt", "========\nNewsgroups: alt.test\nSubject: one\n\nfirst\n========\nxy");
  got = convert("Agent News", "in.txt");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "first\r\n=======xy\r\n");
}

// Articles at the edges of their layout: a file that ends with its
// separator line (and perhaps empty lines) keeps it out of the last text;
// a header not ended by an empty line, a message without a header (mail
// of its text alone) and a forum message of a subject alone (no forum to
// take it: skipped).
TEST_F(NewsText, ArticlesAtTheEdgesOfTheirLayoutKeepTheirText) {
  const std::string one = "Newsgroups: alt.test\nSubject: one\n\nfirst\n";
  const std::string two = "Newsgroups: alt.test\nSubject: two\n\nlast\n";
  struct Case {
    const char* what;
    std::vector<const char*> types;
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> messages;  // heading, text
    uint32_t skipped;
  } cases[] = {
      {"a closing separator line", {"Agent News", "Unix News"}, "========\n" + one + "========\n" + two + "========\n",
       {{"one", "first\r\n"}, {"two", "last\r\n"}}, 0},
      {"a closing separator line and empty lines", {"Agent News"}, "========\n" + two + "========\n\n \n",
       {{"two", "last\r\n"}}, 0},
      {"a closing separator line of VirtualAccess", {"VirtualAccess"},
       "==========\nUsenet article\n----------\n" + two + "==========\n", {{"two", "last\r\n"}}, 0},
      {"a header not ended by an empty line", {"Agent News", "Unix News"},
       "========\nNewsgroups: alt.test\nSubject: s\nthe text\n\nmore\n========\n" + two,
       {{"s", "the text\r\n\r\nmore\r\n"}, {"two", "last\r\n"}}, 0},
      {"no header", {"Agent News"}, "========\nJust text,\nno header.\n\nmore\n========\n" + two,
       {{"", "Just text,\r\nno header.\r\n\r\nmore\r\n"}, {"two", "last\r\n"}}, 0},
      {"a forum message of a subject alone", {"Agent News", "Unix News"},
       "========\nSubject: only a subject\n========\n" + two, {{"two", "last\r\n"}}, 1},
      {"a forum message of a subject alone, last", {"Agent News"}, "========\n" + two + "========\nSubject: only a subject",
       {{"two", "last\r\n"}}, 1},
  };
  for (const Case& c : cases) {
    for (const char* type : c.types) {
      for (bool crlf : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + ", " + type + (crlf ? ", CR LF" : ""));
        source("in.txt", crlf ? withCrLf(c.bytes) : c.bytes);
        const std::vector<Converted> got = convert(type, "in.txt");
        ASSERT_EQ(got.size(), c.messages.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
          EXPECT_EQ(got[i].heading, c.messages[i].first) << i;
          EXPECT_EQ(got[i].text, c.messages[i].second) << i;
        }
        EXPECT_EQ(ProgressSkipped, c.skipped);
        engine.reset();
      }
    }
  }
}

// The fixture behind a first article long enough that the third block of
// the file begins at every kind of place: in a separator, a line end, a soft
// break, an escape.
TEST_F(NewsText, BlockBoundariesAnywhereChangeNothing) {
  const std::string agent = withCrLf(fixtureText("news/agent.txt"));
  std::vector<std::size_t> cuts;
  for (std::string_view mark : {"========\r\nFrom: \"Eve", "\r\n\r\nHow", "soft=\r\n", "=E9", "=41", "joined."}) {
    const std::size_t at = agent.find(mark);
    ASSERT_NE(at, std::string::npos) << mark;
    for (std::size_t k = 0; k <= std::min<std::size_t>(mark.size(), 10); ++k) cuts.push_back(at + k);
  }
  const std::string head = "========\r\nNewsgroups: pad.group\r\nSubject: pad\r\n\r\n";
  for (std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    const std::string pad = importtest::padToThirdBlock(head, cut);
    ASSERT_EQ(pad.size() + cut, 2 * vm::import::kSourceBlock);
    source("in.txt", pad + agent);
    std::vector<Converted> got = convert("Agent News", "in.txt");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().heading, "pad");
    got.erase(got.begin());
    expectAgentArticles(got);
    engine.reset();
  }
}

// A closing separator line wherever the file's blocks end around it: files
// one, two or three blocks long, give or take a few bytes.
TEST_F(NewsText, AClosingSeparatorAtABlockBoundaryStaysOutOfTheText) {
  const std::string head = "========\r\nNewsgroups: alt.test\r\nSubject: long\r\n\r\n";
  const std::string closing = "========\r\n";
  for (std::size_t blocks = 1; blocks <= 3; ++blocks) {
    for (std::size_t size = blocks * vm::import::kSourceBlock - 12; size <= blocks * vm::import::kSourceBlock + 2; ++size) {
      SCOPED_TRACE(size);
      std::string body;
      while (head.size() + body.size() + 74 + closing.size() < size) body += std::string(70, 'x') + "\r\n";
      body += std::string(size - head.size() - body.size() - closing.size() - 2, 'y') + "\r\n";
      ASSERT_EQ(head.size() + body.size() + closing.size(), size);
      source("in.txt", head + body + closing);
      const std::vector<Converted> got = convert("Agent News", "in.txt");
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].text, body);
      engine.reset();
    }
  }
}

// The ramp: the first continuing call converts one message, the next two.
TEST_F(NewsText, EachCallConvertsOneMoreArticle) {
  std::string bytes;
  for (int i = 0; i < 6; ++i) bytes += "========\nNewsgroups: alt.test\nSubject: s" + std::to_string(i) + "\n\nt\n";
  source("in.txt", bytes);
  EXPECT_EQ(convert("Agent News", "in.txt").size(), 6u);
  EXPECT_EQ(perCall, (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(NewsText, ArticlesOfAKindNotSelectedAreSkipped) {
  ImportNewsgroupMsg = 0;
  source("in.txt", fixtureText("news/agent.txt"));
  EXPECT_TRUE(convert("Agent News", "in.txt").empty());
  EXPECT_EQ(ProgressSkipped, 3u);
}

}  // namespace

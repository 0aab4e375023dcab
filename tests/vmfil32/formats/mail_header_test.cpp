/*
 * Feeds queues of message lines to ParseMailHeader and checks what it leaves behind: the global
 * record NHR with addresses, names, heading, date and time, the BodyForm that describes the body,
 * and the position where the body starts. Several tests hand the form and that position on to
 * ConvertMsgBody, which yields the final text, so the parser has to run first. Building a
 * HeaderFixture clears NHR, and the table that checks NHR builds one per case, which keeps the
 * values of one message out of the next.
 */
#include "vmfil32/formats/mail_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/formats/header_fixture.h"
#include "tests/vmfil32/formats/queue_helpers.h"
#include "vmfil32/formats/mimebody.h"

namespace {

using fmttest::HeaderFixture;
using fmttest::queueOf;

TEST(ParseMailHeader, AReceivedMail) {
  HeaderFixture f("Unix Mail");
  LineQueue q = queueOf({
      "From ann@x.com Mon Jan 12 10:22:33 1998",  // the separator is no "From:"
      "From: \"Ann Berg\" <Ann@X.com>",
      "To: Owner <OWNER@example.com>",
      "Subject: RE: Hi there",
      "Date: 12 Jan 1998 10:22:33",
      "",
      "body",
  });
  BodyForm form;
  // None of the kinds expected in these tests is 9, so the 0 checked below has to come from the
  // parser.
  form.kind = 9;
  std::size_t body = 0;
  ASSERT_TRUE(ParseMailHeader(form, f.ctx, q, 1, body));
  EXPECT_EQ(form.kind, 0);
  // Positions count from 1: five header lines and the empty entry come first, which makes the body
  // entry 7.
  EXPECT_EQ(body, 7u);
  EXPECT_EQ(NHR.MAILTYPE, 1);
  EXPECT_EQ(NHR.S_CISADRESS, "ann@x.com");
  EXPECT_EQ(NHR.S_NAME, "Ann Berg");
  // The owner's side is filled from the context and not from the "To:" line. The address is the
  // one the fixture's classifyMail puts in, and the name is "Owner Name" although the header says
  // "Owner".
  EXPECT_EQ(NHR.R_CISADRESS, "owner@example.com");
  EXPECT_EQ(NHR.R_NAME, "Owner Name");
  EXPECT_EQ(NHR.HEADING, "Hi there");
  EXPECT_EQ(NHR.DATE, rt::dayNumber(1998, 1, 12));
  EXPECT_EQ(NHR.TIME, rt::clockTime(10, 22, 33));
}

// The sender's address equals the owner's apart from letter case, so the fixture's classifyMail
// answers 2 and the roles swap. "Me" gives way to the owner's name, and the receiver's name and
// address come from the "To:" line, without the "(X)" behind them.
TEST(ParseMailHeader, ASentMail) {
  HeaderFixture f("Unix Mail");
  LineQueue q = queueOf({"From: Me <owner@example.com>", "To: Bob <Bob@B.org> (X)", "", "body"});
  BodyForm form;
  std::size_t body = 0;
  ASSERT_TRUE(ParseMailHeader(form, f.ctx, q, 1, body));
  EXPECT_EQ(NHR.MAILTYPE, 2);
  EXPECT_EQ(NHR.S_CISADRESS, "owner@example.com");
  EXPECT_EQ(NHR.S_NAME, "Owner Name");
  EXPECT_EQ(NHR.R_CISADRESS, "bob@b.org");
  EXPECT_EQ(NHR.R_NAME, "Bob");
  EXPECT_EQ(NHR.DATE, 0);  // no "Date:"
  EXPECT_EQ(NHR.TIME, 0);
  EXPECT_TRUE(NHR.HEADING.blank());
}

// An article is refused; a multipart body without a usable boundary and a
// digest are taken as they stand.
TEST(ParseMailHeader, RefusesArticlesAndTakesMultipartWithoutBoundaryAsText) {
  HeaderFixture f;
  BodyForm form;
  std::size_t body = 0;
  // The "Newsgroups:" line is what makes the parser return false; the same fixture accepts the
  // mails below.
  LineQueue news = queueOf({"From: a@b", "Newsgroups: alt.test", "", "x"});
  EXPECT_FALSE(ParseMailHeader(form, f.ctx, news, 1, body));
  for (std::string type : {"multipart/mixed", "multipart/mixed; boundary=\"\"", "multipart/digest; boundary=d"}) {
    LineQueue q = queueOf({"From: a@b", "Content-Type: " + type, "Content-Transfer-Encoding: base64", "", "--d",
                           "x"});
    ASSERT_TRUE(ParseMailHeader(form, f.ctx, q, 1, body)) << type;
    // The base64 that the header declares is not applied here, otherwise "--d" and "x" would not
    // come out as they went in.
    EXPECT_EQ(ConvertMsgBody(form, q, body, q.size()), "--d\r\nx\r\n") << type;
  }
}

// Neither the letter case of the type nor a charset behind it changes the kind. Enriched text has
// a kind of its own, apart from plain text and HTML.
TEST(ParseMailHeader, TheBodyKindFollowsTheContentType) {
  struct Case {
    std::string contentType;
    uint8_t kind;
  } cases[] = {
      {"Content-Type: text/html; charset=iso-8859-1", 1},
      {"content-type: TEXT/HTML", 1},
      {"Content-Type: text/enriched", 2},
      {"Content-Type: text/plain", 0},
  };
  for (const Case& c : cases) {
    HeaderFixture f;
    LineQueue q = queueOf({"From: a@b", c.contentType, "", "x"});
    BodyForm form;
    form.kind = 9;
    std::size_t body = 0;
    ASSERT_TRUE(ParseMailHeader(form, f.ctx, q, 1, body)) << c.contentType;
    EXPECT_EQ(form.kind, c.kind) << c.contentType;
  }
}

// The boundary stands on the next, indented line; the HTML part is the
// first text part, the attachment after it is dropped.
TEST(ParseMailHeader, PicksTheMimePart) {
  // The delimiter lines carry two more dashes in front than the boundary parameter. "Subject:"
  // stands after the folded field to show that joining stops at the next field.
  HeaderFixture f;
  LineQueue q = queueOf({
      "From: a@b",
      "Content-Type: multipart/mixed;",
      "\tboundary=\"----=_Part_1\"",
      "Subject: parts",
      "",
      "This is a multi-part message in MIME format.",
      "------=_Part_1",
      "Content-Type: text/html",
      "",
      "<html><p>Hello <b>you</b></p></html>",
      "------=_Part_1",
      "Content-Type: application/pdf",
      "",
      "JVBERi0=",
      "------=_Part_1--",
  });
  BodyForm form;
  std::size_t body = 0;
  ASSERT_TRUE(ParseMailHeader(form, f.ctx, q, 1, body));
  // The message itself is multipart, so this kind comes from the HTML part: the parser has already
  // looked into the body. The position below still points at the preamble, entry 6, and not at
  // that part.
  EXPECT_EQ(form.kind, 1);
  EXPECT_EQ(body, 6u);
  EXPECT_EQ(NHR.HEADING, "parts");
  // The preamble stands before the first tag, so the HTML conversion drops it.
  EXPECT_EQ(ConvertMsgBody(form, q, body, q.size()), "Hello you\r\n\r\n");
}

// Fields are unfolded before they are read, and their encoded words
// decoded: a display name on one line and its address on the next, a
// subject in two words of UTF-8, a date over two lines.
TEST(ParseMailHeader, UnfoldsFieldsAndDecodesTheirWords) {
  HeaderFixture f("Unix Mail");
  LineQueue q = queueOf({
      "From: =?iso-8859-1?q?J=F6rg_M=FCller?=",
      " <Joerg@Example.de>",
      "To: Owner <owner@example.com>",
      "Subject: =?UTF-8?Q?Re:_Gr=C3=BC=C3=9Fe_aus_?=",
      "\t=?UTF-8?B?S8O2bG4=?=",
      "Date: Mon, 12 Jan 1998",
      "  10:22:33 +0100",
      "",
      "x",
  });
  BodyForm form;
  std::size_t body = 0;
  ASSERT_TRUE(ParseMailHeader(form, f.ctx, q, 1, body));
  EXPECT_EQ(body, 9u);
  EXPECT_EQ(NHR.S_CISADRESS, "joerg@example.de");
  EXPECT_EQ(NHR.S_NAME, "J\xF6rg M\xFCller");
  // White space between two encoded words is dropped, so the blank before the last word comes from
  // the "_" that ends the first one. The "Re:" is gone although it appears only once the word is
  // decoded. The literal is split before "e" because C++ would otherwise read that letter as a
  // further digit of the hex escape.
  EXPECT_EQ(NHR.HEADING, "Gr\xFC\xDF" "e aus K\xF6ln");
  EXPECT_EQ(NHR.DATE, rt::dayNumber(1998, 1, 12));
  // The "+0100" does not shift the time, which stays as the header gives it.
  EXPECT_EQ(NHR.TIME, rt::clockTime(10, 22, 33));
}

// The body is decoded as the message declares it, and only then.
TEST(ParseMailHeader, TheBodyIsDecodedAsTheHeaderDeclares) {
  // The transfer encoding is undone first and the charset converted after it. "=C3=BC" becomes the
  // bytes C3 BC, which are one letter in UTF-8 and come out as the single byte FC. Letters without
  // a counterpart become "?", as the six in KOI8-R do. Text taken line by line ends in CR LF,
  // while the decoded base64 text has no line end and gets none.
  struct Case {
    std::vector<std::string> header;
    std::vector<std::string> body;
    std::string text;
  } cases[] = {
      {{"Content-Transfer-Encoding: base64"}, {"SGVsbG8gd29ybGQ="}, "Hello world"},
      {{"Content-Type: text/plain;", " charset=\"utf-8\"", "Content-Transfer-Encoding: quoted-printable"},
       {"Gr=C3=BC=C3=9Fe aus K=C3=B6ln, a long li=", "ne"}, "Gr\xFC\xDF" "e aus K\xF6ln, a long line\r\n"},
      {{"Content-Type: text/plain; charset=UTF-8", "Content-Transfer-Encoding: 8bit"},
       {"Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln"}, "Gr\xFC\xDF" "e aus K\xF6ln\r\n"},
      {{"Content-Type:text/plain;charset=koi8-r"}, {"\xF0\xD2\xC9\xD7\xC5\xD4, da"}, "??????, da\r\n"},
      {{}, {"caf=E9 and a line ending in =", "stay as they stand"},
       "caf=E9 and a line ending in =\r\nstay as they stand\r\n"},
      {{"Content-Transfer-Encoding: 8bit"}, {"a line ending in =", "is not joined"},
       "a line ending in =\r\nis not joined\r\n"},
      {{"Content-Type: text/html; charset=iso-8859-1", "Content-Transfer-Encoding: quoted-printable"},
       {"<p>caf=E9</p>"}, "caf\xE9\r\n\r\n"},
      {{"Content-Type: image/gif", "Content-Transfer-Encoding: base64"}, {"R0lGODlhAQABAAAAACw="}, ""},
      {{"Content-Type: message/rfc822"},  // the message it holds, without its header
       {"From: c@d", "Subject: inner", "Content-Type: text/plain; charset=utf-8",
        "Content-Transfer-Encoding: quoted-printable", "", "K=C3=B6ln"},
       "K\xF6ln\r\n"},
      {{"Content-Type: message/rfc822"}, {"From: c@d", "Subject: inner", "inner text"}, "inner text\r\n"},
      // The parameters of RFC 2231.
      {{"Content-Type: text/plain; charset*=us-ascii''utf-8", "Content-Transfer-Encoding: 8bit"},
       {"K\xC3\xB6ln"}, "K\xF6ln\r\n"},
      {{"Content-Type: multipart/alternative; boundary*0=\"ab\"; boundary*1=\"c\""},
       {"--abc", "Content-Type: text/plain", "", "plain", "--abc", "Content-Type: text/html", "", "<p>html", "--abc--"},
       "plain\r\n"},
      {{"Content-Type: multipart/mixed;", " boundary*=\"us-ascii''abc\""}, {"--abc", "", "part", "--abc--"},
       "part\r\n"},
  };
  for (const Case& c : cases) {
    HeaderFixture f;
    // The "From:" line in front gives even the case with an empty header list a header to parse.
    std::vector<std::string> lines = {"From: a@b"};
    lines.insert(lines.end(), c.header.begin(), c.header.end());
    lines.push_back("");
    lines.insert(lines.end(), c.body.begin(), c.body.end());
    LineQueue q = queueOf(lines);
    BodyForm form;
    std::size_t body = 0;
    ASSERT_TRUE(ParseMailHeader(form, f.ctx, q, 1, body)) << c.body.front();
    EXPECT_EQ(ConvertMsgBody(form, q, body, q.size()), c.text) << c.body.front();
  }
}

// A header ends at its first line of text as at an empty line; a message
// whose first line is text has no header (a separator line before it
// aside).
TEST(ParseMailHeader, TheHeaderEndsAtItsFirstLineOfText) {
  const std::string separator = "From a@b.org Mon Feb  1 10:00:00 1999";
  struct Case {
    std::vector<std::string> lines;
    std::string subject, sender;
    std::size_t bodyStart;
  } cases[] = {
      {{"From: a@b.org", "Subject: s", "first", "second", "", "third"}, "s", "a@b.org", 3},
      {{"first", "second", "", "third"}, "", "", 1},
      {{separator, "first", "second", "", "third"}, "", "", 2},
      {{separator, "From: a@b.org", "Subject: s", " folded", "first", "second", "", "third"}, "s folded", "a@b.org", 5},
      {{"From: a@b.org", "Subject: s", "", "first", "second", "", "third"}, "s", "a@b.org", 4},
      {{"From: a@b.org", "X-Long: 1;2;", "3;4 folded without its blank", "Subject: s", "first", "second", "", "third"},
       "s", "a@b.org", 5},  // a line of another kind between two fields
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[1]);
    HeaderFixture f;
    LineQueue q = queueOf(c.lines);
    BodyForm form;
    std::size_t body = 0;
    ASSERT_TRUE(ParseMailHeader(form, f.ctx, q, 1, body));
    // In the last case the loose line is entry 3, but the "Subject:" behind it still belongs to
    // the header, so the body starts at entry 5.
    EXPECT_EQ(body, c.bodyStart);
    EXPECT_EQ(NHR.HEADING.clip(), c.subject);
    EXPECT_EQ(NHR.S_CISADRESS.clip(), c.sender);
    // The text is the same for each case. The empty line between "second" and "third" has to
    // survive, which shows that it was not taken for the end of the header.
    EXPECT_EQ(ConvertMsgBody(form, q, body, q.size()), "first\r\nsecond\r\n\r\nthird\r\n");
  }
}

// The header traits of "Pegasus" apply here, and the date has to be read correctly with "Tue," in
// front of it. As with the other mails, the zone leaves the time alone.
TEST(ParseMailHeader, PegasusDatesLoseTheirWeekday) {
  HeaderFixture f("Pegasus");
  LineQueue q = queueOf({"From: a@b", "Date: Tue, 3 Feb 1998 10:22:33 +0100", "", "x"});
  BodyForm form;
  std::size_t body = 0;
  ASSERT_TRUE(ParseMailHeader(form, f.ctx, q, 1, body));
  EXPECT_EQ(NHR.DATE, rt::dayNumber(1998, 2, 3));
  EXPECT_EQ(NHR.TIME, rt::clockTime(10, 22, 33));
}

TEST(ParseMailHeader, AHeaderWithoutBodyEndsTheQueue) {
  HeaderFixture f;
  LineQueue q = queueOf({"From: a@b", "Subject: s"});
  BodyForm form;
  std::size_t body = 0;
  ASSERT_TRUE(ParseMailHeader(form, f.ctx, q, 1, body));
  // With no empty line and no text to stop at, the position is one past the two entries.
  // ConvertMsgBody then gets a start beyond its end and returns an empty text.
  EXPECT_EQ(body, 3u);
  EXPECT_EQ(ConvertMsgBody(form, q, body, q.size()), "");
}

}  // namespace

#include "vmfil32/formats/mail_header.h"

#include <gtest/gtest.h>

#include <string>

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
  uint8_t kind = 9;
  std::size_t body = 0;
  ASSERT_TRUE(ParseMailHeader(kind, f.ctx, q, 1, body));
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(body, 7u);
  EXPECT_EQ(NHR.MAILTYPE, 1);
  EXPECT_EQ(NHR.S_CISADRESS, "ann@x.com");
  EXPECT_EQ(NHR.S_NAME, "Ann Berg");
  EXPECT_EQ(NHR.R_CISADRESS, "owner@example.com");
  EXPECT_EQ(NHR.R_NAME, "Owner Name");
  EXPECT_EQ(NHR.HEADING, "Hi there");
  EXPECT_EQ(NHR.DATE, rt::dayNumber(1998, 1, 12));
  EXPECT_EQ(NHR.TIME, rt::clockTime(10, 22, 33));
}

TEST(ParseMailHeader, ASentMail) {
  HeaderFixture f("Unix Mail");
  LineQueue q = queueOf({"From: Me <owner@example.com>", "To: Bob <Bob@B.org> (X)", "", "body"});
  uint8_t kind = 0;
  std::size_t body = 0;
  ASSERT_TRUE(ParseMailHeader(kind, f.ctx, q, 1, body));
  EXPECT_EQ(NHR.MAILTYPE, 2);
  EXPECT_EQ(NHR.S_CISADRESS, "owner@example.com");
  EXPECT_EQ(NHR.S_NAME, "Owner Name");
  EXPECT_EQ(NHR.R_CISADRESS, "bob@b.org");
  EXPECT_EQ(NHR.R_NAME, "Bob");
  EXPECT_EQ(NHR.DATE, 0);  // no "Date:"
  EXPECT_EQ(NHR.TIME, 0);
  EXPECT_TRUE(NHR.HEADING.blank());
}

TEST(ParseMailHeader, RefusesArticlesAndMultipartWithoutBoundary) {
  HeaderFixture f;
  uint8_t kind = 0;
  std::size_t body = 0;
  LineQueue news = queueOf({"From: a@b", "Newsgroups: alt.test", "", "x"});
  EXPECT_FALSE(ParseMailHeader(kind, f.ctx, news, 1, body));
  LineQueue noBoundary = queueOf({"From: a@b", "Content-Type: multipart/mixed", "", "x"});
  EXPECT_FALSE(ParseMailHeader(kind, f.ctx, noBoundary, 1, body));
  LineQueue digest = queueOf({"From: a@b", "Content-Type: multipart/digest", "", "x"});
  EXPECT_TRUE(ParseMailHeader(kind, f.ctx, digest, 1, body));
  EXPECT_EQ(kind, 0);
}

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
    uint8_t kind = 9;
    std::size_t body = 0;
    ASSERT_TRUE(ParseMailHeader(kind, f.ctx, q, 1, body)) << c.contentType;
    EXPECT_EQ(kind, c.kind) << c.contentType;
  }
}

// The boundary stands on the next, indented line; the HTML part is the
// first text part, the attachment after it is dropped.
TEST(ParseMailHeader, PicksTheMimePart) {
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
  uint8_t kind = 0;
  std::size_t body = 0;
  ASSERT_TRUE(ParseMailHeader(kind, f.ctx, q, 1, body));
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(body, 6u);
  EXPECT_EQ(NHR.HEADING, "parts");
  // The preamble stands before the first tag, so the HTML conversion drops it.
  EXPECT_EQ(ConvertMsgBody(kind, q, body, q.size()), "Hello you\r\n\r\n");
}

TEST(ParseMailHeader, PegasusDatesLoseTheirWeekday) {
  HeaderFixture f("Pegasus");
  LineQueue q = queueOf({"From: a@b", "Date: Tue, 3 Feb 1998 10:22:33 +0100", "", "x"});
  uint8_t kind = 0;
  std::size_t body = 0;
  ASSERT_TRUE(ParseMailHeader(kind, f.ctx, q, 1, body));
  EXPECT_EQ(NHR.DATE, rt::dayNumber(1998, 2, 3));
  EXPECT_EQ(NHR.TIME, rt::clockTime(10, 22, 33));
}

TEST(ParseMailHeader, AHeaderWithoutBodyEndsTheQueue) {
  HeaderFixture f;
  LineQueue q = queueOf({"From: a@b", "Subject: s"});
  uint8_t kind = 0;
  std::size_t body = 0;
  ASSERT_TRUE(ParseMailHeader(kind, f.ctx, q, 1, body));
  EXPECT_EQ(body, 3u);
  EXPECT_EQ(ConvertMsgBody(kind, q, body, q.size()), "");
}

}  // namespace

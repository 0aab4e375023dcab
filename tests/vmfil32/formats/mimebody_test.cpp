#include "vmfil32/formats/mimebody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vmfil32/formats/queue_helpers.h"

namespace {

using fmttest::queueOf;

std::string textOf(uint8_t kind, LineQueue& q) { return ConvertMsgBody(kind, q, 1, q.size()); }

TEST(MimeBoundary, TakesTheFirstBoundaryFromTheStartPosition) {
  struct Case {
    std::size_t start;
    std::string line;
    uint8_t result;
    std::string boundary;
  } cases[] = {
      {1, "Content-Type: multipart/mixed; boundary=\"abc\"", 0, "abc"},
      {24, "Content-Type: multipart/mixed; boundary=\"abc\"", 0, "abc"},
      {1, "\tBOUNDARY=\"----=_NextPart_000\"", 0, "----=_NextPart_000"},
      {1, "  boundary=AbC def   ", 0, "AbC def"},     // an unquoted one runs to the line's end
      {1, "  boundary=\"abc\"; type=\"text/html\"", 0, "abc"},
      {1, "  boundary=\"abc\";", 0, "abc"},
      {1, "  boundary=\"abc", 0, "abc"},              // an unclosed quote
      {1, "  boundary=\"abc\";;", 0, "abc"},
      {1, "  boundary=   ", 1, "old"},
      {1, "boundary=x", 0, "x"},                      // ten characters
      {1, "boundary=", 1, "old"},                     // nine
      {20, "boundary=abc and more text", 1, "old"},   // before the start position
      {1, "no boundary in this line", 1, "old"},
  };
  for (const Case& c : cases) {
    std::string boundary = "old";
    EXPECT_EQ(MimeBoundary(c.start, c.line, boundary), c.result) << c.line;
    EXPECT_EQ(boundary, c.boundary) << c.line;
  }
}

TEST(PickMimePart, KeepsThePlainPartOfAnAlternative) {
  LineQueue q = queueOf({
      "This is a multi-part message in MIME format.",
      "",
      "--b1",
      "Content-Type: text/plain; charset=us-ascii",
      "",
      "plain text",
      "",
      "--b1",
      "Content-Type: text/html",
      "",
      "<html>html</html>",
      "--b1--",
  });
  EXPECT_EQ(PickMimePart(q, q.size(), 1, "b1"), 0);
  EXPECT_EQ(textOf(0, q), "This is a multi-part message in MIME format.\r\n\r\nplain text\r\n\r\n");
  // A marked entry keeps its length.
  EXPECT_TRUE(isRemoved(q[3]));
  EXPECT_EQ(q[3].LEN, std::string("Content-Type: text/plain; charset=us-ascii").size());
}

TEST(PickMimePart, TakesAnHtmlPartThatComesFirst) {
  LineQueue q = queueOf({
      "--b1",
      "Content-Type: text/html; charset=iso-8859-1",
      "",
      "<html><body>Hi <b>there</b></body></html>",
      "--b1",
      "Content-Type: text/plain",
      "",
      "plain",
      "--b1--",
  });
  const uint8_t kind = PickMimePart(q, q.size(), 1, "b1");
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(textOf(kind, q), "Hi there ");
}

// multipart/mixed around a multipart/alternative whose boundary stands on
// the next, indented line, then an attachment: the preamble and the inner
// plain part are kept.
TEST(PickMimePart, FollowsANestedBoundaryAndDropsTheAttachment) {
  LineQueue q = queueOf({
      "preamble",
      "--outer",
      "Content-Type: multipart/alternative;",
      "\tboundary=\"inner\"",
      "",
      "--inner",
      "Content-Type: text/plain",
      "",
      "plain words",
      "--inner",
      "Content-Type: text/html",
      "",
      "<p>html words",
      "--inner--",
      "",
      "--outer",
      "Content-Type: application/octet-stream; name=\"a.bin\"",
      "Content-Disposition: attachment",
      "",
      "QUJD",
      "--outer--",
  });
  EXPECT_EQ(PickMimePart(q, q.size(), 1, "outer"), 0);
  EXPECT_EQ(textOf(0, q), "preamble\r\nplain words\r\n");
}

TEST(PickMimePart, APartWithoutAContentTypeIsPlainText) {
  LineQueue q = queueOf({
      "--b",
      "Content-Transfer-Encoding: 7bit",
      "",
      "untyped text",
      "--b",
      "Content-Type: text/html",
      "",
      "<p>html",
      "--b--",
  });
  EXPECT_EQ(PickMimePart(q, q.size(), 1, "b"), 0);
  EXPECT_EQ(textOf(0, q), "untyped text\r\n");
}

TEST(PickMimePart, DropsPartsOfOtherTypesUntilATextPart) {
  LineQueue q = queueOf({
      "--b",
      "Content-Type: image/gif",
      "",
      "R0lGOD",
      "--b",
      "Content-Type: TEXT/PLAIN",
      "",
      "the text",
      "--b--",
      "epilogue",
  });
  EXPECT_EQ(PickMimePart(q, q.size(), 1, "b"), 0);
  EXPECT_EQ(textOf(0, q), "the text\r\n");
}

TEST(PickMimePart, WorksOnlyWithinItsRange) {
  LineQueue q = queueOf({"head", "--b", "Content-Type: image/gif", "", "x"});
  EXPECT_EQ(PickMimePart(q, 100, 2, "b"), 0);  // a last entry past the queue
  EXPECT_FALSE(isRemoved(q[0]));
  EXPECT_TRUE(isRemoved(q[4]));
  EXPECT_EQ(PickMimePart(q, q.size(), 1, ""), 0);  // no boundary: nothing marked
}

TEST(ScanMimeHeader, FindsTheBodyAndItsKind) {
  struct Case {
    std::vector<std::string> lines;
    uint8_t kind;
    std::size_t first;
  } cases[] = {
      {{"From: a@b", "Content-Type: text/html", "", "", "<p>x"}, 1, 5},
      {{"From: a@b", "", "<HTML><p>x"}, 1, 3},
      {{"From: a@b", "", " <html>x"}, 1, 3},
      {{"From: a@b", "", "12345678<html>"}, 0, 3},  // "<HTML" must stand in the first 8
      {{"From: a@b", "", "HTML is fun"}, 0, 3},
      {{"From: a@b", "Subject: x"}, 0, 3},          // no body
      {{"From: a@b", "\ntrailer", "body"}, 0, 2},   // a line starting with LF ends the header
  };
  for (const Case& c : cases) {
    LineQueue q = queueOf(c.lines);
    std::size_t first = 1;
    EXPECT_EQ(ScanMimeHeader(q, q.size(), first), c.kind) << c.lines.back();
    EXPECT_EQ(first, c.first) << c.lines.back();
  }
}

TEST(ScanMimeHeader, PicksThePartOfAMultipartBody) {
  LineQueue q = queueOf({
      "From: a@b",
      "Content-Type: multipart/alternative;",
      " boundary=\"zz\"",
      "",
      "--zz",
      "Content-Type: text/html",
      "",
      "<b>bold</b>",
      "--zz--",
  });
  std::size_t first = 1;
  EXPECT_EQ(ScanMimeHeader(q, q.size(), first), 1);
  EXPECT_EQ(first, 5u);
  EXPECT_EQ(ConvertMsgBody(1, q, first, q.size()), "bold ");
}

TEST(ConvertMsgBody, JoinsEntriesAndLeavesOutRemovedAndLeadingBlankOnes) {
  LineQueue q = queueOf({"", "   ", "first", "", "second"});
  q.push_back(TQ{});
  q.back().LINE = kRemoveMark;
  q.back().LEN = 3;
  addSourceLine(q, "third");
  EXPECT_EQ(ConvertMsgBody(0, q, 1, q.size()), "first\r\n\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(ConvertMsgBody(0, q, 4, 5), "second\r\n");
  EXPECT_EQ(ConvertMsgBody(0, q, 9, 20), "");
}

// A line split over entries comes back whole, wherever the cut falls; an
// entity or escape straddling the cut is decoded.
TEST(ConvertMsgBody, ALineSplitOverEntriesIsJoined) {
  for (std::size_t pad = 390; pad <= 402; ++pad) {
    const std::string line = "<p>" + std::string(pad, 'a') + "&eacute;=E9" + std::string(400, 'b');
    LineQueue q;
    addSourceLine(q, line);
    ASSERT_GT(q.size(), 1u);
    EXPECT_EQ(ConvertMsgBody(0, q, 1, q.size()), line + "\r\n") << pad;  // not HTML: "<p>" is no "<HTML"
    const std::string text = ConvertMsgBody(1, q, 1, q.size());
    EXPECT_EQ(text, std::string(pad, 'a') + "\xE9\xE9" + std::string(400, 'b') + " ") << pad;
  }
}

TEST(ConvertMsgBody, KindsOfBody) {
  LineQueue q = queueOf({"<html><b>x</b>", "</html>"});
  EXPECT_EQ(ConvertMsgBody(0, q, 1, 2), "x ");  // "<HTML" at the start
  LineQueue late = queueOf({"Text about <html> tags"});
  EXPECT_EQ(ConvertMsgBody(0, late, 1, 1), "Text about <html> tags\r\n");
  LineQueue enriched = queueOf({"<bold>Hi</bold> there"});
  EXPECT_EQ(ConvertMsgBody(2, enriched, 1, 1), "Hi there\r\n");
}

// The text holds at most 64000 characters: the entry that does not fit
// fills it to 63998 and CR LF, and every later entry is left out.
TEST(ConvertMsgBody, CutsTheTextAt64000) {
  struct Case {
    std::size_t lastLength;  // after 159 entries of 398 (63600 characters with their CR LF)
    std::size_t size;
    std::size_t lastKept;    // characters of the last entry in the text
  } cases[] = {
      {397, 63999, 397},  // fits; the next one does not, and no room is left
      {398, 64000, 398},  // does not fit: 398 fill the text to 63998
      {399, 64000, 398},
      {2000, 64000, 398},
  };
  for (const Case& c : cases) {
    LineQueue q;
    for (int i = 0; i < 159; ++i) addSourceLine(q, std::string(398, 'a'));
    addSourceLine(q, std::string(c.lastLength, 'z'));
    addSourceLine(q, "later");
    const std::string text = ConvertMsgBody(0, q, 1, q.size());
    EXPECT_EQ(text.size(), c.size) << c.lastLength;
    EXPECT_EQ(text.substr(63600), std::string(c.lastKept, 'z') + "\r\n") << c.lastLength;
    EXPECT_EQ(text.find("later"), std::string::npos) << c.lastLength;
  }
}

}  // namespace

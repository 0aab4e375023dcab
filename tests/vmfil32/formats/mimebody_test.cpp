#include "vmfil32/formats/mimebody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vmfil32/formats/queue_helpers.h"
#include "vmfil32/formats/mime_header.h"

namespace {

using fmttest::queueOf;

std::string textOf(uint8_t kind, LineQueue& q) { return ConvertMsgBody(kind, q, 1, q.size()); }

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

// A part's header ends at its first line of text as at an empty line; a
// part that begins with text has no header.
TEST(PickMimePart, APartHeaderEndsAtItsFirstLineOfText) {
  struct Case {
    std::vector<std::string> lines;
    std::string text;
  } cases[] = {
      {{"--b", "Content-Type: text/plain", "the text", "--b--"}, "the text\r\n"},
      {{"--b", "the text", "", "more", "--b--"}, "the text\r\n\r\nmore\r\n"},
      {{"--b", "Content-Type: image/gif", "R0lGOD", "--b", "the text", "--b--"}, "the text\r\n"},
  };
  for (const Case& c : cases) {
    LineQueue q = queueOf(c.lines);
    EXPECT_EQ(PickMimePart(q, q.size(), 1, "b"), 0) << c.lines[1];
    EXPECT_EQ(textOf(0, q), c.text) << c.lines[1];
  }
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

// Nested multiparts walked depth first: the first text part that is no
// attachment is kept, wherever it stands; every other line goes.
TEST(PickMimePart, WalksNestedMultipartsDepthFirst) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string text;
    uint8_t kind;
  } cases[] = {
      {"signed mail with an attachment",
       {"--sig", "Content-Type: multipart/mixed; boundary=\"mix\"", "", "inner preamble", "--mix",
        "Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: quoted-printable", "", "signed text",
        "--mix", "Content-Type: application/pdf", "Content-Disposition: attachment", "", "JVBERi0=", "--mix--",
        "inner epilogue", "--sig", "Content-Type: application/pgp-signature", "", "-----BEGIN PGP SIGNATURE-----",
        "--sig--"},
       "signed text\r\n", 0},
      {"a bounce",
       {"--rep", "Content-Type: text/plain", "", "Your mail could not be delivered.", "--rep",
        "Content-Type: message/delivery-status", "", "Action: failed", "--rep", "Content-Type: message/rfc822", "",
        "From: me", "Subject: lost", "", "the lost text", "--rep--"},
       "Your mail could not be delivered.\r\n", 0},
      {"an attached message first, then the text",
       {"--m", "Content-Type: message/rfc822", "", "From: x", "", "attached text", "--m", "", "own text", "--m--"},
       "own text\r\n", 0},
      {"a text file attached before the text",
       {"--m", "Content-Type: text/plain; name=\"a.txt\"", "Content-Disposition: attachment", "", "file", "--m",
        "Content-Type: text/plain", "Content-Disposition: inline", "", "the text", "--m--"},
       "the text\r\n", 0},
      {"HTML only, inside related inside mixed",
       {"--a", "Content-Type: multipart/related;", " boundary=\"b\"", "", "--b", "Content-Type: text/html", "",
        "<p>rich</p>", "--b", "Content-Type: image/png", "", "iVBOR", "--b--", "--a--"},
       "rich\r\n\r\n", 1},
      {"enriched text",
       {"--a", "Content-Type: text/enriched", "", "<bold>Hi</bold>", "--a--"}, "Hi\r\n", 2},
      {"rich text", {"--a", "content-type: text/richtext", "", "<bold>Hi</bold><nl>", "--a--"}, "Hi\r\n", 2},
      {"a digest: parts are messages unless they say otherwise",
       {"--a", "Content-Type: multipart/digest; boundary=d", "", "--d", "", "From: x", "", "digested", "--d",
        "Content-Type: text/plain", "", "digest text", "--d--", "--a--"},
       "digest text\r\n", 0},
      {"boundaries that begin alike",
       {"--x", "Content-Type: multipart/mixed; boundary=\"xy\"", "", "--xy",
        "Content-Type: multipart/mixed; boundary=\"xyz\"", "", "--xyz", "Content-Type: text/plain", "",
        "Hello world.", "--xyz--", "--xy--", "--x--"},
       "Hello world.\r\n", 0},
      {"one boundary at every level",
       {"--x", "Content-Type: multipart/mixed; boundary=\"x\"", "", "--x",
        "Content-Type: multipart/mixed; boundary=\"x\"", "", "--x", "Content-Type: text/plain", "",
        "Hello world."},
       "Hello world.\r\n", 0},
      {"an outer boundary ends the inner multipart",
       {"--a", "Content-Type: multipart/alternative; boundary=b", "", "--b", "Content-Type: image/gif", "", "R0lG",
        "--a", "Content-Type: text/plain", "", "after", "--a--"},
       "after\r\n", 0},
      {"a related part of one image, then the text",
       {"--a", "Content-Type: multipart/related; boundary=b", "", "--b", "Content-Type: image/png", "", "iVBOR",
        "--b--", "", "--a", "Content-Type: text/plain", "", "after the image", "--a--"},
       "after the image\r\n", 0},
      {"a part header cut short by the next boundary",
       {"--a", "Content-Type: image/gif", "--a", "Content-Type: text/plain", "", "text", "--a--"}, "text\r\n", 0},
      {"boundary lines with blanks after them; others that only begin with one",
       {"--a  ", "", "kept", "--ab", "--a--x", "--a-- "}, "kept\r\n--ab\r\n--a--x\r\n", 0},
      {"no text part at all",
       {"--a", "Content-Type: image/gif", "", "R0lG", "--a--", "epilogue"}, "", 0},
  };
  for (const Case& c : cases) {
    LineQueue q = queueOf(c.lines);
    const std::string outer = c.lines.front().substr(2, c.lines.front().find(' ') - 2);
    BodyForm form;
    EXPECT_EQ(PickMimePart(q, q.size(), 1, outer, &form), c.kind) << c.what;
    EXPECT_EQ(form.kind, c.kind) << c.what;
    EXPECT_EQ(ConvertMsgBody(form, q, 1, q.size()), c.text) << c.what;
  }
}

// The part kept declares its transfer encoding and charset; the preamble
// before the first boundary is taken as it stands.
TEST(PickMimePart, TellsTheFormOfThePartKept) {
  LineQueue q = queueOf({
      "This is a multi-part message in MIME format.",
      "--b",
      "Content-Type: text/plain; charset=\"UTF-8\"",
      "Content-Transfer-Encoding: base64",
      "",
      "R3LDvMOfZSBhdXMgS8O2bG4K",
      "--b--",
  });
  BodyForm form;
  EXPECT_EQ(PickMimePart(q, q.size(), 1, "b", &form), 0);
  EXPECT_EQ(form.encoding, TransferEncoding::Base64);
  EXPECT_EQ(form.charset, "UTF-8");
  EXPECT_EQ(form.firstEntry, 6u);
  EXPECT_EQ(ConvertMsgBody(form, q, 1, q.size()),
            "This is a multi-part message in MIME format.\r\nGr\xFC\xDF" "e aus K\xF6ln\r\n");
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
      {{"From: a@b", "Content-Type: text/html", "<p>x"}, 1, 3},  // a line of text too
  };
  for (const Case& c : cases) {
    LineQueue q = queueOf(c.lines);
    std::size_t first = 1;
    EXPECT_EQ(ScanMimeHeader(q, q.size(), first), c.kind) << c.lines.back();
    EXPECT_EQ(first, c.first) << c.lines.back();
  }
}

// The boundary on the next line, or in the continued form of RFC 2231.
TEST(ScanMimeHeader, PicksThePartOfAMultipartBody) {
  for (const std::string parameter : {"boundary=\"zz\"", "boundary*0=z; boundary*1=\"z\""}) {
    LineQueue q = queueOf({
        "From: a@b",
        "Content-Type: multipart/alternative;",
        " " + parameter,
        "",
        "--zz",
        "Content-Type: text/html",
        "",
        "<b>bold</b>",
        "--zz--",
    });
    std::size_t first = 1;
    EXPECT_EQ(ScanMimeHeader(q, q.size(), first), 1) << parameter;
    EXPECT_EQ(first, 5u) << parameter;
    EXPECT_EQ(ConvertMsgBody(1, q, first, q.size()), "bold ") << parameter;
  }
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

// A body in a transfer encoding and a charset: decoded, converted, its
// line ends CR LF, and then cut and converted like any other.
TEST(ConvertMsgBody, DecodesTheFormOfTheBody) {
  using TE = TransferEncoding;
  struct Case {
    uint8_t kind;
    TE encoding;
    const char* charset;
    std::vector<std::string> lines;
    std::string text;
  } cases[] = {
      {BodyPlain, TE::Base64, "", {"SGVsbG8gd29ybGQ="}, "Hello world"},
      {BodyPlain, TE::Base64, "", {"bGluZSAxCmxpbmUgMgpsaW5l", "IDMNCg=="}, "line 1\r\nline 2\r\nline 3\r\n"},
      {BodyPlain, TE::Base64, "", {"", "", "SGk="}, "Hi"},
      {BodyPlain, TE::Base64, "", {"DQpIaQ=="}, "Hi"},  // blank lines it begins with go
      {BodyPlain, TE::QuotedPrintable, "iso-8859-1", {"caf=E9 au lait, long li=", "ne =3D ok"},
       "caf\xE9 au lait, long line = ok\r\n"},
      {BodyPlain, TE::QuotedPrintable, "utf-8", {"Gr=C3=BC=C3=9Fe"}, "Gr\xFC\xDF" "e\r\n"},
      {BodyPlain, TE::AsItStands, "utf-8", {"Gr\xC3\xBC\xC3\x9F" "e"}, "Gr\xFC\xDF" "e\r\n"},
      {BodyPlain, TE::AsItStands, "", {"caf=E9 ends in =", "joined?"}, "caf=E9 ends in =\r\njoined?\r\n"},
      {BodyHtml, TE::QuotedPrintable, "utf-8", {"<p>K=C3=B6ln</p>"}, "K\xF6ln\r\n\r\n"},
      {BodyHtml, TE::Base64, "", {"PGI+Ym9sZDwvYj4="}, "bold "},
  };
  for (const Case& c : cases) {
    const LineQueue q = queueOf(c.lines);
    const BodyForm form{c.kind, c.encoding, c.charset, 0};
    EXPECT_EQ(ConvertMsgBody(form, q, 1, q.size()), c.text) << c.lines.front();
  }
}

// A decoded text is cut like any other: 63998 characters and CR LF.
TEST(ConvertMsgBody, CutsADecodedTextAt64000) {
  LineQueue q;
  for (int i = 0; i < 1000; ++i) addSourceLine(q, std::string(76, 'w') + "=");  // soft breaks: one long line
  BodyForm form{BodyPlain, TransferEncoding::QuotedPrintable, "", 0};
  const std::string text = ConvertMsgBody(form, q, 1, q.size());
  EXPECT_EQ(text, std::string(63998, 'w') + "\r\n");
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

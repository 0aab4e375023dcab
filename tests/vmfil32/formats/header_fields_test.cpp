#include "vmfil32/formats/header_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vmfil32/formats/queue_helpers.h"
#include "vmfil32/formats/mime_header.h"

namespace {

using fmttest::queueOf;
using Fields = std::vector<std::string>;

// The fields of a header and where the text after it begins: after the
// blank entry that ends it, or at its first line that is no header line.
TEST(UnfoldHeader, JoinsContinuationsAndPieces) {
  const std::string longValue(450, 'v');
  const std::string separator = "From a@example.org Mon Feb  1 10:00:00 1999";
  struct Case {
    std::vector<std::string> lines;
    Fields fields;
    std::size_t bodyStart;
  } cases[] = {
      {{"Subject: one", " two", "\tthree", "To: x", "", "body"}, {"Subject: one two three", "To: x"}, 6},
      {{"From: =?utf-8?q?J=C3=B6rg?=", "    <j@x.de>", "", "x"}, {"From: =?utf-8?q?J=C3=B6rg?= <j@x.de>"}, 4},
      {{"Subject: " + longValue, "To: y"}, {"Subject: " + longValue, "To: y"}, 4},  // split over two entries
      {{" leading continuation", "A: b"}, {" leading continuation", "A: b"}, 3},
      {{"A: b", "\t", "C: d"}, {"A: b", "C: d"}, 4},                               // a fold of white space alone
      {{"A: b", "   ", "C: d"}, {"A: b"}, 3},                                      // a blank entry ends it
      {{}, {}, 1},
      {{"Subject: s", "first line of text", "", "more"}, {"Subject: s"}, 2},      // a header without its empty line
      {{"first line of text", "Subject: s", "", "more"}, {}, 1},                  // no header at all
      {{separator, "Subject: s", "", "x"}, {separator, "Subject: s"}, 4},         // a separator line first
      {{">" + separator, "Subject: s", "", "x"}, {">" + separator, "Subject: s"}, 4},  // quoted by a mailbox writer
      {{"Subject: s", separator, "", "x"}, {"Subject: s", separator}, 4},         // anywhere a dated one
      {{"Subject: s", "From now on, mail bob@example.org", "", "x"}, {"Subject: s"}, 2},  // an undated one first only
      {{"\xEF\xBB\xBFSubject: s", "", "x"}, {"\xEF\xBB\xBFSubject: s"}, 3},             // after a byte order mark
      {{"X-A: 1", "a value folded without its blank", "Subject: s", "", "x"},
       {"X-A: 1", "a value folded without its blank", "Subject: s"}, 5},       // between two fields
      {{"Subject: " + longValue, "text"}, {"Subject: " + longValue}, 3},          // a piece is no line of text
  };
  for (const Case& c : cases) {
    const LineQueue q = queueOf(c.lines);
    std::size_t bodyStart = 0;
    EXPECT_EQ(UnfoldHeader(q, 1, q.size(), bodyStart), c.fields) << c.lines.size();
    EXPECT_EQ(bodyStart, c.bodyStart) << c.lines.size();
  }
}

TEST(UnfoldHeader, StaysWithinItsRangeAndBound) {
  LineQueue q = queueOf({"X: 1", "Y: 2", " more", "Z: 3"});
  std::size_t end = 0;
  EXPECT_EQ(UnfoldHeader(q, 2, 3, end), (Fields{"Y: 2 more"}));
  EXPECT_EQ(end, 4u);
  LineQueue huge = queueOf({"To: a"});
  for (int i = 0; i < 2000; ++i) addSourceLine(huge, " address" + std::to_string(i));
  const Fields f = UnfoldHeader(huge, 1, huge.size(), end);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].size(), kHeaderFieldMax);
}

TEST(FieldValue, TakesTheValueOfTheNamedField) {
  EXPECT_EQ(FieldValue("Subject:  hello  ", "SUBJECT:"), "hello");
  EXPECT_EQ(FieldValue("subject:x", "SUBJECT:"), "x");
  EXPECT_EQ(FieldValue("Subject:", "SUBJECT:"), "");
  EXPECT_FALSE(FieldValue("Subject2: x", "SUBJECT:"));
  EXPECT_FALSE(FieldValue("Subj", "SUBJECT:"));
}

TEST(MimeParameter, ReadsQuotedAndPlainValues) {
  struct Case {
    std::string value, name, out;
  } cases[] = {
      {"text/plain; charset=\"UTF-8\"", "CHARSET", "UTF-8"},
      {"text/plain;charset=iso-8859-1;format=flowed", "CHARSET", "iso-8859-1"},
      {"text/plain; format=flowed; CharSet = koi8-r (Russian)", "CHARSET", "koi8-r"},
      {"multipart/mixed; boundary=\"a;b=c \\\"d\\\"\"; charset=x", "BOUNDARY", "a;b=c \"d\""},
      {"multipart/mixed; boundary=----=_Part_1 type=x", "BOUNDARY", "----=_Part_1"},
      {"multipart/mixed; xboundary=1; boundary=2", "BOUNDARY", "2"},
      {"multipart/mixed; name=\"boundary=3\"", "BOUNDARY", ""},
      {"multipart/mixed", "BOUNDARY", ""},
      {"text/plain; charset", "CHARSET", ""},
      {"", "CHARSET", ""},
      {"multipart/mixed; boundary=\"abc", "BOUNDARY", "abc"},        // an unclosed quote
      {"multipart/mixed; boundary=\"abc\";;", "BOUNDARY", "abc"},
      {"multipart/mixed; boundary=   ", "BOUNDARY", ""},
      {"multipart/mixed; BOUNDARY=\"----=_NextPart_000\"", "BOUNDARY", "----=_NextPart_000"},
      // The extended and continued forms of RFC 2231, ahead of the plain one.
      {"multipart/mixed; boundary*=\"us-ascii''abc\"", "BOUNDARY", "abc"},
      {"multipart/mixed; boundary*=us-ascii'en'a%2Fb%3Dc", "BOUNDARY", "a/b=c"},
      {"multipart/mixed; boundary*0=\"ab\"; boundary*1=\"c\"", "BOUNDARY", "abc"},
      {"multipart/mixed; boundary*1=\"c\"; boundary*0=ab", "BOUNDARY", "abc"},  // in the order of their numbers
      {"multipart/mixed; boundary*0*=us-ascii''a%20; boundary*1*=b%25; boundary*2=c%20", "BOUNDARY", "a b%c%20"},
      {"multipart/mixed; boundary=plain; boundary*=''extended", "BOUNDARY", "extended"},
      {"multipart/mixed; boundary*1=lonely", "BOUNDARY", ""},          // no section 0
      {"text/plain; charset*=iso-8859-1'de'", "CHARSET", ""},
      {"text/plain; charset*=utf-8", "CHARSET", "utf-8"},               // no charset before it
      {"text/plain; charset*=us-ascii''utf-8; format=flowed", "CHARSET", "utf-8"},
      {"text/plain; charset*=us-ascii''%zz%4", "CHARSET", "%zz%4"},     // escapes that are none stay
  };
  for (const Case& c : cases) EXPECT_EQ(MimeParameter(c.value, c.name), c.out) << c.value;
}

TEST(ReadMimeHeader, TakesTypeBoundaryCharsetEncodingAndDisposition) {
  LineQueue q = queueOf({
      "content-type: Multipart/Signed; micalg=pgp-sha1;",
      "\tprotocol=\"application/pgp-signature\";",
      "  boundary=\"sig\"",
      "Content-Type: text/plain",  // the first one counts
      "Content-Transfer-Encoding: Base64",
      "Content-Disposition: attachment; filename=\"a.txt\"",
      "",
      "body",
  });
  std::size_t end = 0;
  const MimeHeader h = ReadMimeHeader(q, 1, q.size(), end);
  EXPECT_EQ(h.type, "MULTIPART/SIGNED");
  EXPECT_EQ(h.boundary, "sig");
  EXPECT_EQ(h.charset, "");
  EXPECT_EQ(h.encoding, TransferEncoding::Base64);
  EXPECT_TRUE(h.attachment);
  EXPECT_EQ(end, 8u);

  MimeHeader inline_;
  ReadMimeField("Content-Disposition: inline; filename=x", inline_);
  ReadMimeField("Content-Type: TEXT/HTML;charset=utf-8", inline_);
  EXPECT_FALSE(inline_.attachment);
  EXPECT_EQ(inline_.type, "TEXT/HTML");
  EXPECT_EQ(inline_.charset, "utf-8");
}

}  // namespace

#include "vmfil32/formats/header_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vmfil32/formats/queue_helpers.h"
#include "vmfil32/formats/mime_header.h"

namespace {

using fmttest::queueOf;
using Fields = std::vector<std::string>;

TEST(UnfoldHeader, JoinsContinuationsAndPieces) {
  const std::string longValue(450, 'v');
  struct Case {
    std::vector<std::string> lines;
    Fields fields;
    std::size_t end;
  } cases[] = {
      {{"Subject: one", " two", "\tthree", "To: x", "", "body"}, {"Subject: one two three", "To: x"}, 5},
      {{"From: =?utf-8?q?J=C3=B6rg?=", "    <j@x.de>", "", "x"}, {"From: =?utf-8?q?J=C3=B6rg?= <j@x.de>"}, 3},
      {{"Subject: " + longValue, "To: y"}, {"Subject: " + longValue, "To: y"}, 4},  // split over two entries
      {{" leading continuation", "A: b"}, {" leading continuation", "A: b"}, 3},
      {{"A: b", "\t", "C: d"}, {"A: b", "C: d"}, 4},                               // a fold of white space alone
      {{"A: b", "   ", "C: d"}, {"A: b"}, 2},                                      // a blank entry ends it
      {{}, {}, 1},
  };
  for (const Case& c : cases) {
    const LineQueue q = queueOf(c.lines);
    std::size_t end = 0;
    EXPECT_EQ(UnfoldHeader(q, 1, q.size(), end), c.fields) << c.lines.size();
    EXPECT_EQ(end, c.end) << c.lines.size();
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
  EXPECT_EQ(end, 7u);

  MimeHeader inline_;
  ReadMimeField("Content-Disposition: inline; filename=x", inline_);
  ReadMimeField("Content-Type: TEXT/HTML;charset=utf-8", inline_);
  EXPECT_FALSE(inline_.attachment);
  EXPECT_EQ(inline_.type, "TEXT/HTML");
  EXPECT_EQ(inline_.charset, "utf-8");
}

}  // namespace

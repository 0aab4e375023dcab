/*
 * Checks which part of a message text is left for word indexing: forum texts lose their closing
 * lines, and mail texts lose their headers, encoded files and parts that are not plain text. Both
 * functions under test return a span of positions instead of a new string. Small helpers turn that
 * span back into text, so each case can compare the kept words directly. The global word rules are
 * reset at the start of each test.
 */
#include "vmfil32/wordindex/textprep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/text/upper.h"
#include "vmfil32/store/wordrules.h"

namespace {

using vm::words::TextSpan;

void builtInRules() {
  // The tables are global to the program, so they are zeroed before the defaults go in; otherwise
  // marks set by an earlier test could remain.
  for (uint8_t* t : {IsJunkHash, StartWordHash, InWordHash, EndWordHash}) std::memset(t, 0, 256);
  DefaultWordRules();
  rt::resetUpperCaseMap();
}

// Spans count from 1 and include both ends: first 1 and last 4 give substr(0, 4). An empty span
// has its own text, so that "nothing kept" cannot be mistaken for an empty result.
std::string kept(const std::string& text, TextSpan s) {
  if (s.empty()) return "(nothing)";
  return text.substr(static_cast<size_t>(s.first - 1), static_cast<size_t>(s.last - s.first + 1));
}

std::string forum(const std::string& t) { return kept(t, vm::words::footerCut(t)); }
std::string mail(const std::string& t) { return kept(t, vm::words::mailHeaderSkip(t)); }

TEST(TextPrep, FooterCutOfForumTexts) {
  builtInRules();
  // The last paragraph after an empty line is dropped with the gap before it, so "Sig line" goes
  // and "Para two" stays. A closing reply line is cut too, in any case of letters, but there the
  // line break before it is kept. Where nothing but the gap or the reply line would remain, the
  // text stays whole.
  struct Case {
    std::string text, kept;
  } cases[] = {
      {"One line only", "One line only"},
      {"First line\r\nsecond line\r\nthird", "First line\r\nsecond line\r\nthird"},
      {"Body text\r\nmore body\r\n\r\n-- \r\nJoe Sig", "Body text\r\nmore body"},
      {"Body\r\n\r\nPara two\r\n\r\nSig line", "Body\r\n\r\nPara two"},
      {"Body one\r\nbody two\r\nPress Reply", "Body one\r\nbody two\r\n"},
      {"Body\r\n\r\nLast para\r\nREPLIES: 3", "Body"},
      {"Reply", "Reply"},
      {"\r\n\r\nAll after a gap", "\r\n\r\nAll after a gap"},
  };
  for (const Case& c : cases) EXPECT_EQ(forum(c.text), c.kept) << c.text;
}

// Ends with a line break but no empty line, so each test can add more headers and decide itself
// where they stop.
const char kHeaders[] =
    "From: a@b.c\r\nTo: d@e.f\r\nSubject: hello there\r\n";

TEST(TextPrep, MailHeaderSkip) {
  builtInRules();
  std::string plain = std::string(kHeaders) + "Message-ID: <1@b.c>\r\nX-Other: 1\r\n\r\nThe body";
  EXPECT_EQ(mail(plain), "The body");
  std::string lower = std::string(kHeaders) + "message-id: <1@b.c>\r\n\r\nBody two";
  EXPECT_EQ(mail(lower), "Body two");
  // Text without known headers is kept from its first character; its empty line does not count as
  // the end of headers.
  std::string noHeaders = "Just a note\r\nwith no header lines at all in it\r\n\r\nend";
  EXPECT_EQ(mail(noHeaders), noHeaders);
  // Once headers are recognised, only an empty line starts the body, so without one nothing is
  // kept.
  std::string noGap = std::string(kHeaders) + "X-Mailer: Thing 1.0\r\nbody but no empty line";
  EXPECT_EQ(mail(noGap), "(nothing)");
  std::string shortText = "X-Mailer: a";
  EXPECT_EQ(mail(shortText), shortText);
  // The body ends just before the "begin" line of the encoded file, and the line break ahead of it
  // is still kept.
  std::string uu = std::string(kHeaders) + "X-Mailer: UUENCODE helper\r\n\r\nSee the file\r\nbegin 644 f.zip\r\nM9F]O\r\n";
  EXPECT_EQ(mail(uu), "See the file\r\n");
}

TEST(TextPrep, MailContentTypes) {
  builtInRules();
  std::string plain = std::string(kHeaders) +
                      "Content-Type: text/plain; charset=us-ascii; format=flowed\r\n\r\nPlain body";
  EXPECT_EQ(mail(plain), "Plain body");
  std::string html = std::string(kHeaders) +
                     "Content-Type: text/html; charset=iso-8859-1 and some\r\n\r\n<p>Hi</p>";
  EXPECT_EQ(mail(html), "(nothing)");
  std::string shortType = std::string(kHeaders) + "Content-Type: text/plain\r\n\r\n";
  EXPECT_EQ(mail(shortType), "(nothing)");

  // The preamble is skipped and the first plain text part is kept. The span ends right before the
  // boundary value XYZ, which is why the two dashes in front of it are still there.
  std::string multi = std::string(kHeaders) +
                      "Content-Type: multipart/mixed; boundary=\"XYZ\"\r\n\r\n"
                      "preamble\r\n--XYZ\r\nContent-Type: text/plain; charset=us-ascii   \r\n\r\n"
                      "Plain part words\r\n--XYZ\r\nContent-Type: application/octet-stream; name=a.zip\r\n\r\n"
                      "UEsDBBQ\r\n--XYZ--\r\n";
  EXPECT_EQ(mail(multi), "Plain part words\r\n--");
  std::string bare = std::string(kHeaders) +
                     "Content-Type: multipart/alternative; boundary=b1_unquoted\r\n\r\n"
                     "--b1_unquoted\r\nContent-Type: text/plain; charset=us-ascii   \r\n\r\n"
                     "Bare boundary text\r\n--b1_unquoted\r\nContent-Type: text/html; charset=us-ascii  x\r\n\r\n"
                     "<b>x</b>\r\n--b1_unquoted--\r\n";
  EXPECT_EQ(mail(bare), "Bare boundary text\r\n--");
  // The only part is an image, so there is no plain text to keep and the span is empty.
  std::string attachmentFirst = std::string(kHeaders) +
                                "Content-Type: multipart/mixed; boundary=\"Q\"\r\n\r\n"
                                "--Q\r\nContent-Type: image/png; name=picture-of-a-cat.png\r\n\r\nAAAA\r\n--Q--\r\n";
  EXPECT_EQ(mail(attachmentFirst), "(nothing)");
}

}  // namespace

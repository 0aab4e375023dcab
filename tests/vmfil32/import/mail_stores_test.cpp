// The readers of the browsers' mail stores ("IE Mail", "Outlook Express
// Mail", "Netscape Mail") and of Pegasus folders, on stores written by hand
// from their byte layouts around the same four messages.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/import/reader_fixture.h"
#include "vmfil32/formats/linequeue.h"

namespace {

using importtest::Converted;
using importtest::withCrLf;
using namespace std::string_literals;
using namespace std::string_view_literals;

// Received, after the lines of its way: an encoded sender and subject
// (ISO-8859-1 Q) and a quoted-printable body.
const std::string kFirst =
    "Return-Path: <andre@example.org>\n"
    "Received: from mx.example.org by mail.example.com; Mon, 5 Jan 1998 10:00:00 +0100\n"
    "From: =?ISO-8859-1?Q?Andr=E9?= <Andre@Example.org>\n"
    "To: Owner <owner@example.com>\n"
    "Subject: =?ISO-8859-1?Q?Caf=E9_au_lait?=\n"
    "Date: Mon, 5 Jan 1998 10:00:00 +0100\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=iso-8859-1\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "one=20two=20\n"
    "a=3Db caf=E9, see From - here, soft=\n"
    " break\n";
// Sent from the owner's other address, under a Delivered-To line; an
// ISO-8859-2 B subject.
const std::string kSecond =
    "Delivered-To: owner@example.com\n"
    "From: Me <ME@home.example>\n"
    "To: Zoe <zoe@example.org>\n"
    "Subject: =?ISO-8859-2?B?o/NkvA==?=\n"
    "Date: Tue, 6 Jan 1998 09:30:00 +0000\n"
    "\n"
    "sent text\n";
// An article: skipped.
const std::string kArticle =
    "From: news@example.com\nNewsgroups: comp.test\nSubject: an article\n"
    "Date: Tue, 6 Jan 1998 10:00:00 +0000\n\nnot mail\n";
// UTF-8 words; its last line has no line end.
const std::string kLast =
    "From: =?UTF-8?Q?J=C3=B6rg?= <joerg@example.de>\n"
    "To: owner@example.com\n"
    "Subject: =?UTF-8?B?R3LDvMOfZQ==?=\n"
    "Date: Wed, 7 Jan 1998 12:00:00 +0000\n"
    "\n"
    "bye\n"
    "ok";

int32_t day(int y, int m, int d) { return rt::dayNumber(y, m, d); }

using Want = importtest::MailExpected;

std::vector<Want> wanted(bool dropsEncodedBlank) {
  return {
      {1, "Caf\xE9 au lait", "andre@example.org", "Andr\xE9", "owner@example.com", "Owner Mail", day(1998, 1, 5),
       rt::clockTime(10, 0, 0),
       std::string("one two") + (dropsEncodedBlank ? "" : " ") + "\r\na=b caf\xE9, see From - here, soft break\r\n"},
      {2, "L\xF3" "dz", "owner@example.com", "Owner Mail", "zoe@example.org", "Zoe", day(1998, 1, 6),
       rt::clockTime(9, 30, 0), "sent text\r\n"},
      {1, "Gr\xFC\xDF" "e", "joerg@example.de", "J\xF6rg", "owner@example.com", "Owner Mail", day(1998, 1, 7),
       rt::clockTime(12, 0, 0), "bye\r\nok\r\n"},
  };
}

// Little-endian bytes of a number.
std::string le32(uint32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  return b;
}

// A message store of records: a file header, then per message its mark,
// number and sizes, the message and NUL padding.
std::string recordStore(const std::vector<std::string>& messages) {
  std::string out = "JMF6" + std::string(0x50, '\0');
  uint32_t n = 1;
  for (const std::string& m : messages) {
    std::string rec = std::string("\x7F\x00\x7F\x00", 4) + le32(n++) + le32(static_cast<uint32_t>(m.size() + 16)) +
                      le32(static_cast<uint32_t>(m.size())) + m;
    out += rec + std::string(5, '\0');
  }
  return out;
}

std::string netscapeMailbox(const std::vector<std::string>& messages) {
  std::string out;
  for (const std::string& m : messages) out += "From - Mon Jan 05 10:00:00 1998\nX-Mozilla-Status: 0001\n" + m;
  return out;
}

// A folder: its own data (a name and NUL bytes), then every message
// followed by a Ctrl-Z after its line end (the last one's too unless
// `cut`).
std::string pegasusFolder(const std::vector<std::string>& messages, bool cut = false) {
  std::string out = "Owner's folder" + std::string(114, '\0');
  for (std::size_t i = 0; i < messages.size(); ++i) {
    out += messages[i];
    if (!cut || i + 1 < messages.size()) out += std::string(messages[i].ends_with('\n') ? "" : "\n") + "\x1A";
  }
  return out;
}

struct Layout {
  const char* type;
  std::string (*write)(const std::vector<std::string>&);
  bool dropsEncodedBlank;
};
const Layout kLayouts[] = {
    {"IE Mail", recordStore, true},
    {"Outlook Express Mail", recordStore, true},
    {"Netscape Mail", netscapeMailbox, false},
    {"Pegasus", [](const std::vector<std::string>& m) { return pegasusFolder(m); }, false},
};

class MailStores : public importtest::ReaderRun {
 protected:
  std::vector<Converted> read(const char* type, const std::string& bytes) {
    engine.reset();
    ProgressSkipped = 0;
    source("in.mbx", bytes);
    return convert(type, "in.mbx");
  }
};


// Every layout, with LF and with CR LF line ends: the bytes before each
// header never reach a message, the article is skipped, the encoded words
// and the body are decoded, the last line without a line end is kept.
TEST_F(MailStores, EveryLayoutGivesTheMessagesWithLfAndCrLf) {
  for (const Layout& l : kLayouts) {
    for (bool crlf : {false, true}) {
      SCOPED_TRACE(std::string(l.type) + (crlf ? " CR LF" : " LF"));
      std::string bytes = l.write({kFirst, kSecond, kArticle, kLast});
      if (crlf) bytes = withCrLf(bytes);
      importtest::expectMails(read(l.type, bytes), wanted(l.dropsEncodedBlank));
      EXPECT_EQ(ProgressSkipped, 1u);
      EXPECT_TRUE(boxes.shown.empty());
    }
  }
}

// Filler lines of exactly `n` bytes (at least 2) once their line ends are CR LF.
std::string filler(std::size_t n) {
  std::string out;
  for (; n >= 74; n -= 72) out += std::string(70, 'x') + "\n";
  return out + std::string(n - 2, 'y') + "\n";
}

// The store behind a first message long enough that the file's third
// block begins at every place of each tricky construct.
TEST_F(MailStores, BlockBoundariesAnywhereChangeNothing) {
  const std::string pad = "From: pad@example.com\nTo: owner@example.com\nSubject: pad\n"
                          "Date: Sun, 4 Jan 1998 00:00:00 +0000\n\n";
  constexpr std::size_t kBoundary = 2 * vm::import::kSourceBlock;
  for (const Layout& l : kLayouts) {
    auto write = [&](std::size_t fill) {
      return withCrLf(l.write({pad + filler(fill), kFirst, kSecond, kArticle, kLast}));
    };
    const std::string base = write(100);
    const std::size_t from = base.find("Return-Path:") - 60;
    int cuts = 0;
    for (std::string_view mark : {"\x7F\x00\x7F"sv, "From - "sv, "\r\nFrom:"sv, "=20\r\n"sv, "=E9"sv, "=\r\n"sv,
                                  "?=\r\n"sv, "\r\n\x1A"sv, "ok"sv}) {
      const std::size_t at = base.find(mark, from);
      if (at == std::string::npos) continue;
      for (std::size_t k = 0; k <= mark.size(); ++k, ++cuts) {
        SCOPED_TRACE(std::string(l.type) + " " + std::string(mark) + " " + std::to_string(k));
        const std::string bytes = write(100 + kBoundary - at - k);
        ASSERT_EQ(bytes.substr(kBoundary - k, mark.size()), mark);
        std::vector<Converted> got = read(l.type, bytes);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front().heading, "pad");
        got.erase(got.begin());
        importtest::expectMails(got, wanted(l.dropsEncodedBlank));
      }
    }
    EXPECT_GT(cuts, 25) << l.type;
  }
}

// A store cut short in the middle of its last message keeps the lines read;
// a file of another format is skipped with a box, and the file after it read.
TEST_F(MailStores, ACutStoreKeepsItsLinesAndAnotherFormatIsSkipped) {
  const std::string other = "From a@example.org Mon Jan  5 10:00:00 1998\nFrom: a@example.org\n\nhi\n";
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.type);
    std::string bytes = l.write({kSecond, kLast});
    bytes = bytes.substr(0, bytes.rfind("ok") + 1);
    source("bad.mbx", std::string(l.type) == "Pegasus" ? std::string("\x01\x02\x03 binary data") : other);
    engine.reset();
    boxes.shown.clear();
    source("in.mbx", bytes);
    const std::vector<Converted> got = convert(l.type, "in.mbx;bad.mbx");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].heading, "Gr\xFC\xDF" "e");
    EXPECT_EQ(got[1].text, "bye\r\no\r\n");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Warning!");
    EXPECT_EQ(boxes.shown[0].text,
              dir("src") + "/bad.mbx is not a " + l.type + " file!\r\nThis file will be skipped!");
  }
}

// Messages at the edges of their layout: a header not ended by an empty
// line, a boundary and a charset written as RFC 2231 writes parameters, a
// header line longer than all the entries a message keeps (cut and
// counted) and, in a Pegasus folder, a message without a header.
TEST_F(MailStores, MessagesAtTheEdgesOfTheirLayoutKeepTheirText) {
  const std::string noEmptyLine = "From: b@example.org\nSubject: no empty line\nThe text\nright after.\n";
  const std::string parameters =
      "From: c@example.org\nSubject: parameters\nContent-Type: multipart/alternative; boundary*0=\"ab\";\n"
      " boundary*1=\"c\"\n\n--abc\nContent-Type: text/plain; charset*=us-ascii''iso-8859-1\n\ncaf\xE9\n--abc\n"
      "Content-Type: text/html\n\n<p>html\n--abc--\n";
  const std::string huge = "From: d@example.org\nSubject: huge\nX-Long: " +
                           std::string(kMaxMessageEntries * kTqLineWidth + 100, 'h') + "\n\nthe body\n";
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.type);
    const bool pegasus = std::string(l.type) == "Pegasus";
    std::vector<std::string> messages = {noEmptyLine, parameters, huge};
    if (pegasus) messages.push_back("Hello,\nno header here.\n");
    messages.push_back(kLast);
    const std::vector<Converted> got = read(l.type, l.write(messages));
    ASSERT_EQ(got.size(), messages.size());
    const std::pair<std::string, std::string> want[] = {
        {"no empty line", "The text\r\nright after.\r\n"}, {"parameters", "caf\xE9\r\n"}, {"huge", "the body\r\n"},
        {"", "Hello,\r\nno header here.\r\n"}};
    for (std::size_t i = 0; i + 1 < got.size(); ++i) {
      EXPECT_EQ(got[i].heading, want[i].first) << i;
      EXPECT_EQ(got[i].text, want[i].second) << i;
    }
    EXPECT_EQ(got.back().text, "bye\r\nok\r\n");
    EXPECT_EQ(ProgressLinesDropped, 1u);
  }
}

// What the framing of each layout decides.
TEST_F(MailStores, WhereAMessageBeginsAndEnds) {
  const std::string head = "From: a@example.org\nTo: owner@example.com\nDate: 1 Feb 1999 10:00\n";
  struct Case {
    const char* what;
    const char* type;
    std::string bytes;
    std::vector<std::string> texts;
  } cases[] = {
      {"a mark's bytes inside a record's text are text", "Outlook Express Mail",
       recordStore({head + "Subject: one\n\nx\x7F\x00y and \x7F end\n"s}), {"x\x7Fy and \x7F end\r\n"}},
      {"a record without a header holds no message", "IE Mail",
       recordStore({"deleted", head + "Subject: two\n\nsecond\n"}), {"second\r\n"}},
      {"From - at the start of a line ends a message, in a line it does not", "Netscape Mail",
       "From - \n" + head + "Subject: one\n\nsee From - below\nFrom - Tue\n" + head + "Subject: two\n\nsecond\n",
       {"see From - below\r\n", "second\r\n"}},
      {"a lone CR disappears", "Pegasus", pegasusFolder({head + "Subject: one\n\nab\rcd\r\n"}), {"abcd\r\n"}},
      {"separators after CR and after LF; an empty message between", "Pegasus",
       "\0\0"s + head + "Subject: one\n\nfirst\r\x1A\n\x1A" + head + "Subject: two\n\nsecond\n\x1A",
       {"first\r\n", "second\r\n"}},
      {"a quoted-printable body: soft breaks join, =E9 decodes, another = stays", "Pegasus",
       pegasusFolder({head + "Subject: qp\nContent-Transfer-Encoding: quoted-printable\n\nab==\ncd=E9 x=y =\nz\n"}),
       {"ab=cd\xE9 x=y z\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Converted> got = read(c.type, c.bytes);
    ASSERT_EQ(got.size(), c.texts.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].text, c.texts[i]) << i;
  }
}

}  // namespace

/*
 * Feeds small articles to the header parser as line queues and checks what comes back by three
 * routes: the returned kind with the output arguments, the record NHR that holds the parsed
 * fields, and the identifier and number pairs collected in the fixture's ids. The kind is 3 for an
 * article with a Newsgroups line, 2 for mail and 1 for a message that starts with its Subject.
 * Queue positions count from 1, and the body start is the position from which ConvertMsgBody is
 * then run. PickNewsgroup is checked by itself, as the choice of group depends on the registered
 * targets.
 */
#include "vmfil32/formats/news_header.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/formats/header_fixture.h"
#include "tests/vmfil32/formats/queue_helpers.h"
#include "vmfil32/formats/mimebody.h"

namespace {

using fmttest::HeaderFixture;
using fmttest::queueOf;
using Ids = std::vector<std::pair<std::string, uint32_t>>;

struct Parsed {
  // The start values lie outside what the tests expect, so an output the parser forgets to set
  // shows up: the expected kinds are 1 to 3, the body kinds 0 or 1, and no body starts at 0.
  uint8_t kind = 0, bodyKind = 9;
  int32_t lines = -1;
  std::size_t bodyStart = 0;
};

// Collects the outputs in one value, while the parsed fields stay in NHR and have to be read
// there. The counter is passed by reference, so a test can see how many numbers were drawn. By
// default reading begins at entry 2, because entry 1 is the separator line.
Parsed parse(HeaderFixture& f, LineQueue& q, uint32_t& counter, const HeaderBlock* block = nullptr,
             std::size_t first = 2) {
  Parsed p;
  p.kind = ParseNewsHeader(p.bodyKind, f.ctx, q, block, p.lines, counter, p.bodyStart, first);
  return p;
}

TEST(PickNewsgroup, TakesTheFirstRegisteredGroup) {
  struct Case {
    std::vector<std::string> targets;
    std::string value, group;
  } cases[] = {
      {{"COMP.B"}, "comp.a,comp.b", "comp.b"},
      {{}, "comp.a,comp.b", "comp.a"},
      {{"COMP.A", "COMP.B"}, "comp.a,comp.b", "comp.a"},
      {{"COMP.B"}, "comp.a, comp.b", "comp.a"},  // " comp.b" is another name
      {{}, "single.group", "single.group"},
      {{"SINGLE"}, "other", "other"},
      {{}, ",comp.a", ""},
      {{"COMP.C"}, "comp.a,comp.b,comp.c", "comp.c"},
  };
  for (const Case& c : cases) {
    HeaderFixture f;
    f.targets = c.targets;
    EXPECT_EQ(PickNewsgroup(c.value, f.ctx), c.group) << c.value;
  }
}

TEST(ParseNewsHeader, ReadsAnArticle) {
  HeaderFixture f;
  f.targets = {"COMP.B"};
  LineQueue q = queueOf({
      "From news@host Mon Jan 12 10:22:33 1998",
      "Path: host!news",
      "From: Ann Berg <Ann.Berg@Example.COM>",
      "Newsgroups: comp.a,comp.b",
      "Subject: Re: Re: Hello",
      "Date: Tue, 3 Feb 1998 10:22 +0100",
      "Message-ID: <m1@host>",
      "References: <r0@host> <r1@host>",
      "Lines: 12",
      "",
      "",
      "Body line",
  });
  uint32_t counter = 100;
  const Parsed p = parse(f, q, counter);
  EXPECT_EQ(p.kind, 3);
  EXPECT_EQ(p.bodyKind, 0);
  // The count is the one the article states, not a count of the queue, which holds a single line
  // of text.
  EXPECT_EQ(p.lines, 12);
  // Entries 10 and 11 are both empty and both passed over, so the body starts at the text in entry
  // 12.
  EXPECT_EQ(p.bodyStart, 12u);
  // Two numbers are drawn, 100 for the article itself and 101 for the one it replies to, which
  // leaves the counter at the next free number.
  EXPECT_EQ(counter, 102u);
  EXPECT_EQ(NHR.MSGNUMBER, 100u);
  EXPECT_EQ(NHR.REFNUMBER, 101u);
  // Of the two references only the last, the direct parent, gets a row; <r0@host> is dropped.
  EXPECT_EQ(f.ids, (Ids{{"<m1@host>", 100}, {"<r1@host>", 101}}));
  EXPECT_EQ(NHR.FOR_DESCRIPTION, "comp.b");
  // Just one "Re: " is taken off, so a doubled prefix leaves one behind.
  EXPECT_EQ(NHR.HEADING, "Re: Hello");
  EXPECT_EQ(NHR.S_CISADRESS, "ann.berg@example.com");
  EXPECT_EQ(NHR.S_NAME, "Ann Berg");
  EXPECT_EQ(NHR.R_CISADRESS, "Unknown");
  EXPECT_EQ(NHR.R_NAME, "Unknown");  // a reply
  // The date is that of the Date field, not the 12 January of the separator line. The clock time
  // is kept as written: the +0100 is not applied, and the absent seconds become 0.
  EXPECT_EQ(NHR.DATE, rt::dayNumber(1998, 2, 3));
  EXPECT_EQ(NHR.TIME, rt::clockTime(10, 22, 0));
}

// Without a reference REFNUMBER stays 0, and that alone turns the receiver's name from "Unknown"
// to "All"; the address is "Unknown" in both cases. The sender here has the other common form,
// with the name in parentheses after the address.
TEST(ParseNewsHeader, AnArticleThatIsNoReplyIsForAll) {
  HeaderFixture f;
  LineQueue q = queueOf({"sep", "Newsgroups: alt.test", "From: a@b (A B)", "Message-ID: <x@y>", "", "text"});
  uint32_t counter = 1;
  const Parsed p = parse(f, q, counter);
  EXPECT_EQ(p.kind, 3);
  EXPECT_EQ(NHR.REFNUMBER, 0u);
  EXPECT_EQ(NHR.R_CISADRESS, "Unknown");
  EXPECT_EQ(NHR.R_NAME, "All");
  EXPECT_EQ(NHR.S_NAME, "A B");
  EXPECT_EQ(p.bodyStart, 6u);
}

// A folded references field is read whole: its last identifier, the
// article replied to, stands on the continuation line.
TEST(ParseNewsHeader, EachReferenceLineDrawsANumberAndTheLastStands) {
  HeaderFixture f;
  LineQueue q = queueOf({"sep", "Newsgroups: a", "In-Reply-To: <i@x>", "References: <a@x>", "\t<b@y>", "", "t"});
  uint32_t counter = 10;
  parse(f, q, counter);
  // In-Reply-To draws 10 and References draws 11. The later line overwrites REFNUMBER, but the row
  // of the earlier one remains in ids.
  EXPECT_EQ(NHR.REFNUMBER, 11u);
  EXPECT_EQ(f.ids, (Ids{{"<i@x>", 10}, {"<b@y>", 11}}));
}

// Folded fields are read whole, and the body's form follows its MIME header.
TEST(ParseNewsHeader, UnfoldsFieldsAndTellsTheFormOfTheBody) {
  HeaderFixture f;
  LineQueue q = queueOf({"sep", "Newsgroups: a", "Subject: a long", " subject", "Content-Type: text/plain;",
                         "\tcharset=utf-8", "Content-Transfer-Encoding: quoted-printable", "", "K=C3=B6ln"});
  uint8_t kind = 9;
  int32_t lines = 0;
  uint32_t counter = 1;
  std::size_t body = 0;
  BodyForm form;
  EXPECT_EQ(ParseNewsHeader(kind, f.ctx, q, nullptr, lines, counter, body, 2, &form), 3);
  EXPECT_EQ(NHR.HEADING, "a long subject");
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(form.encoding, TransferEncoding::QuotedPrintable);
  // The body is decoded in two steps: the escapes give the UTF-8 bytes C3 B6, and the charset then
  // turns these into the single byte F6. Had the continuation line with the charset been lost, the
  // form could not tell how to read those bytes.
  EXPECT_EQ(ConvertMsgBody(form, q, body, q.size()), "K\xF6ln\r\n");
}

// A references line longer than an entry: its last identifier is found in
// its last two pieces wherever the cut between them falls.
TEST(ParseNewsHeader, FindsTheLastReferenceOfASplitLine) {
  // The lengths bring the last identifier near the cuts at 400 and 800 characters, before, across
  // and after them. At 370 the filled line is at most 379 long and the 12 added characters still
  // fit the first entry.
  for (std::size_t fill : {370u, 385u, 390u, 395u, 400u, 405u, 770u, 790u, 795u, 800u}) {
    HeaderFixture f;
    std::string line = "References:";
    while (line.size() < fill) line += " <id" + std::to_string(line.size()) + "@h>";
    line += " <last@host>";
    LineQueue q;
    addSourceLine(q, "sep");
    addSourceLine(q, "Newsgroups: a");
    addSourceLine(q, line);
    addSourceLine(q, "Subject: after");
    addSourceLine(q, "");
    uint32_t counter = 1;
    parse(f, q, counter);
    // Exactly one row means that no piece of a cut identifier was registered; the assertion also
    // has to hold before ids[0] may be read.
    ASSERT_EQ(f.ids.size(), 1u) << fill;
    EXPECT_EQ(f.ids[0].first, "<last@host>") << fill;
    EXPECT_EQ(NHR.HEADING, "after") << fill;  // the pieces are not read as lines of their own
  }
}

// The block is used because its MSGID equals the Message-ID of the text. Its fields go through the
// same treatment as those of the text: the "Re: " is taken off the subject, the sender is split
// into address and name, and of the references only the last, <c@d>, draws a number, 6 after the
// article's own 5.
TEST(ParseNewsHeader, TheHeaderBlockFillsWhatTheTextLacks) {
  HeaderFixture f;
  HeaderBlock block;
  block.MSGID = "<m1@host>";
  block.SUBJECT = "Re: From the block";
  block.SENDER = "x@y.org (X Y)";
  block.REFERENCES = "<a@b> <c@d>";
  block.NEWSGROUPS = "alt.block";
  LineQueue q = queueOf({"sep", "Message-ID: <m1@host>", "", "text"});
  uint32_t counter = 5;
  const Parsed p = parse(f, q, counter, &block);
  EXPECT_EQ(p.kind, 3);
  EXPECT_EQ(NHR.FOR_DESCRIPTION, "alt.block");
  EXPECT_EQ(NHR.HEADING, "From the block");
  EXPECT_EQ(NHR.S_CISADRESS, "x@y.org");
  EXPECT_EQ(NHR.S_NAME, "X Y");
  EXPECT_EQ(NHR.REFNUMBER, 6u);
  EXPECT_EQ(NHR.R_NAME, "Unknown");
  EXPECT_EQ(f.ids, (Ids{{"<m1@host>", 5}, {"<c@d>", 6}}));
}

TEST(ParseNewsHeader, AHeaderBlockForAnotherArticleIsDiscarded) {
  HeaderFixture f;
  HeaderBlock block;
  block.MSGID = "<other@host>";
  block.SUBJECT = "Not this";
  block.REFERENCES = "<r@x>";
  LineQueue q = queueOf({"sep", "Message-ID: <m1@host>", "", "text"});
  uint32_t counter = 5;
  parse(f, q, counter, &block);
  // With differing identifiers no field of the block may leak in, so the subject stays blank and
  // its reference does not make the article a reply.
  EXPECT_TRUE(NHR.HEADING.blank());
  EXPECT_EQ(NHR.REFNUMBER, 0u);
  EXPECT_EQ(NHR.R_NAME, "All");
}

TEST(ParseNewsHeader, BlankBlockFieldsFillNothing) {
  HeaderFixture f;
  HeaderBlock block;  // all blank
  LineQueue q = queueOf({"sep", "Subject: s", "", "text"});
  uint32_t counter = 5;
  const Parsed p = parse(f, q, counter, &block);
  // The kind is 3 although the text has only a Subject; without a block, a queue holding only a
  // subject is kind 1.
  EXPECT_EQ(p.kind, 3);
  EXPECT_EQ(NHR.MSGNUMBER, 0u);
  EXPECT_EQ(NHR.REFNUMBER, 0u);
  EXPECT_TRUE(f.ids.empty());
  EXPECT_EQ(counter, 5u);
  EXPECT_EQ(NHR.R_NAME, "All");
  EXPECT_TRUE(NHR.FOR_DESCRIPTION.blank());
}

// Blank identifier fields of the text name no article: no number is drawn,
// no TempID row written, and the article is no reply.
TEST(ParseNewsHeader, BlankIdentifierFieldsFillNothing) {
  for (const char* field : {"Message-ID:", "Message-ID:   ", "References:", "References:  ", "In-Reply-To:"}) {
    SCOPED_TRACE(field);
    HeaderFixture f;
    LineQueue q = queueOf({"sep", "Newsgroups: a", field, "", "text"});
    uint32_t counter = 5;
    const Parsed p = parse(f, q, counter);
    EXPECT_EQ(p.kind, 3);
    EXPECT_EQ(NHR.MSGNUMBER, 0u);
    EXPECT_EQ(NHR.REFNUMBER, 0u);
    EXPECT_TRUE(f.ids.empty());
    EXPECT_EQ(counter, 5u);
    EXPECT_EQ(NHR.R_NAME, "All");
  }
}

// The sender counts as the owner when the name is "You" as a whole word, whatever follows it;
// "Young" and "Yours" only begin with the same letters. MAILTYPE 2 marks sent mail, whose receiver
// comes from the To line. With MAILTYPE 1 the owner is the receiver, even though To names Bob.
TEST(ParseNewsHeader, MailFromYouIsSentByTheOwner) {
  struct Case {
    std::string from;
    uint8_t mailType;
    std::string address, name;
  } cases[] = {
      {"From: You", 2, "owner@example.com", "Owner Name"},
      {"From: You <x@y>", 2, "owner@example.com", "Owner Name"},
      {"From: You Two", 2, "owner@example.com", "Owner Name"},
      {"From: Young, Ann <ann@x.org>", 1, "ann@x.org", "Young, Ann"},
      {"From: Yours Truly 12345,678", 1, "12345,678", "Yours Truly"},
  };
  for (const Case& c : cases) {
    HeaderFixture f("VirtualAccess");
    LineQueue q = queueOf({"sep", c.from, "To: Bob <bob@b.org>", "Subject: s", "", "text"});
    uint32_t counter = 1;
    const Parsed p = parse(f, q, counter);
    EXPECT_EQ(p.kind, 2) << c.from;
    EXPECT_EQ(NHR.MAILTYPE, c.mailType) << c.from;
    EXPECT_EQ(NHR.S_CISADRESS, c.address) << c.from;
    EXPECT_EQ(NHR.S_NAME, c.name) << c.from;
    if (c.mailType == 2) {
      EXPECT_EQ(NHR.R_CISADRESS, "bob@b.org") << c.from;
      EXPECT_EQ(NHR.R_NAME, "Bob") << c.from;
    } else {
      EXPECT_EQ(NHR.R_CISADRESS, "owner@example.com") << c.from;
      EXPECT_EQ(NHR.R_NAME, "Owner Name") << c.from;
    }
  }
}

TEST(ParseNewsHeader, AForumMessageStartsWithItsSubject) {
  HeaderFixture f("VirtualAccess");
  LineQueue q = queueOf({"==========", "Subject: Forum topic", "Fm: Ann Berg 12345.678",
                         "To: Bob Smith 76543,210(X)", "", "text"});
  uint32_t counter = 1;
  const Parsed p = parse(f, q, counter);
  EXPECT_EQ(p.kind, 1);
  EXPECT_EQ(NHR.HEADING, "Forum topic");
  // The dot of the number is turned into a comma, so both spellings give the same form of address;
  // in the To line the trailing "(X)" is cut off.
  EXPECT_EQ(NHR.S_CISADRESS, "12345,678");
  EXPECT_EQ(NHR.S_NAME, "Ann Berg");
  EXPECT_EQ(NHR.R_CISADRESS, "76543,210");
  EXPECT_EQ(NHR.R_NAME, "Bob Smith");
  EXPECT_EQ(p.bodyStart, 6u);
  // A forum message has no identifier fields here, so no number is drawn.
  EXPECT_EQ(counter, 1u);
}

TEST(ParseNewsHeader, AMailWithoutToIsForTheOwner) {
  HeaderFixture f("Agent News");
  LineQueue q = queueOf({"sep", "From: Ann <ann@x.org>", "Date: 12 Jan 1998 10:00", "Subject: s", "", "t"});
  uint32_t counter = 1;
  parse(f, q, counter);
  EXPECT_EQ(NHR.S_CISADRESS, "ann@x.org");
  EXPECT_EQ(NHR.R_CISADRESS, "owner@example.com");
  EXPECT_EQ(NHR.R_NAME, "Owner Name");
}

TEST(ParseNewsHeader, TheBodyKindFollowsTheContentType) {
  HeaderFixture f;
  LineQueue html = queueOf({"sep", "Newsgroups: a", "Content-Type: text/html", "", "<p>x"});
  uint32_t counter = 1;
  EXPECT_EQ(parse(f, html, counter).bodyKind, 1);

  LineQueue multi = queueOf({"sep", "Newsgroups: a", "Content-Type: multipart/alternative;",
                             "  boundary=\"bb\"", "", "--bb", "Content-Type: text/html", "", "<p>x", "--bb--"});
  const Parsed p = parse(f, multi, counter);
  EXPECT_EQ(p.bodyKind, 1);
  // The body start is the "--bb" line, not the text of the part: the parser looks ahead for the
  // body kind but leaves the part's own header to ConvertMsgBody, which has to step over it.
  EXPECT_EQ(p.bodyStart, 6u);
  EXPECT_EQ(ConvertMsgBody(p.bodyKind, multi, p.bodyStart, multi.size()), "x ");
}

// The header ends at its first line of text, at an empty line that ends
// it, or with the queue (there is then no body); an article whose first
// line is text has no header.
TEST(ParseNewsHeader, TheHeaderEndsAtItsFirstLineOfText) {
  // In the third case the blank line does not end the header, so "Reply To: r" is still read as a
  // field and replaces the subject "s". In the last two cases there is no body, and the start is
  // one past the queue: 3 for two entries, 5 for four.
  struct Case {
    std::vector<std::string> lines;
    uint8_t kind;
    std::string subject;
    std::size_t bodyStart;
  } cases[] = {
      {{"sep", "Newsgroups: a", "Subject: s", "first", "", "second"}, 3, "s", 4},
      {{"sep", "first", "Subject: s", "", "second"}, 2, "", 2},
      {{"sep", "Subject: s", "", "Reply To: r", "first"}, 1, "r", 5},  // a blank line before From and Date passed over
      {{"sep", "Subject: only a subject"}, 1, "only a subject", 3},
      {{"sep", "Newsgroups: a", "Subject: s", ""}, 3, "s", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[1]);
    HeaderFixture f;
    LineQueue q = queueOf(c.lines);
    uint32_t counter = 1;
    const Parsed p = parse(f, q, counter);
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(NHR.HEADING.clip(), c.subject);
    EXPECT_EQ(p.bodyStart, c.bodyStart);
  }
}

// Reading may be asked to start past the end, at 1 in an empty queue or at 5 in a queue of one.
// The kind is then 2, and a start greater than the size makes a loop over the body run zero times.
TEST(ParseNewsHeader, AnEmptyOrShortQueueIsSafe) {
  HeaderFixture f;
  LineQueue empty;
  uint32_t counter = 1;
  const Parsed p = parse(f, empty, counter, nullptr, 1);
  EXPECT_EQ(p.kind, 2);
  EXPECT_GE(p.bodyStart, 1u);
  LineQueue one = queueOf({"Newsgroups: a"});
  const Parsed q = parse(f, one, counter, nullptr, 5);
  EXPECT_EQ(q.kind, 2);
  EXPECT_GT(q.bodyStart, one.size());
}

}  // namespace

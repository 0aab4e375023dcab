/*
 * Pins down how single lines are told apart while a header is read: which field a line starts,
 * whether it separates two mailbox messages, and whether it belongs to a header or to the text.
 * Each function gets one line and nothing about its neighbours, so the cases of a table do not
 * depend on their order. IsBodyLine and IsHeaderLine are not exact opposites and cannot stand in
 * for each other. The last two tests cover small helpers for the first letter of a text and for
 * the reply prefix of a subject.
 */
#include "vmfil32/formats/header_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Codes 1 to 6 tell six fields apart, 99 covers other known header lines and mailbox separators,
// and 0 is the rest. A 0 does not prove that a line is text: "Content-Disposition: inline" and
// "X-Other: o" get it too.
TEST(IsHeaderKeyword, TellsTheHeaderOfALine) {
  struct Case {
    std::string line;
    int code;
  } cases[] = {
      {"From: Ann <a@b>", 1},
      {"from: a@b", 1},
      {"Date: Tue, 3 Feb 1998", 2},
      {"To: x", 3},
      {"Subject: hi", 4},
      {"Newsgroups: a.b", 5},
      {"Message-ID: <x@y>", 6},
      {"Received: from host", 99},
      {"received: from host", 99},
      {"RECEIVED: by", 99},
      {"Comments: c", 99},
      {"Content-Type: text/plain", 99},
      {"Content-Transfer-Encoding: base64", 99},
      {"Content-Disposition: inline", 0},
      {"In-Reply-To: <a>", 99},
      {"MIME-Version: 1.0", 99},
      {"Path: a!b", 99},
      {"Reply-To: a@b", 99},
      {"Return-Path: <a@b>", 99},
      {"Sender: a@b", 99},
      {"Status: RO", 99},
      {"URL: http://x", 99},
      {"X-UIDL: 1", 99},
      {"X-Mailer: m", 99},
      {"X-Sender: s", 99},
      {"X-MIME-Autoconverted: from 8bit", 99},
      {"X-Authentication-Warning: w", 99},
      {"X-Other: o", 0},
      {"From ann@host.com Mon Jan 12 10:22:33 1998", 99},  // a mailbox separator
      {"From MAILER-DAEMON Fri Dec 18 17:14:03 2026", 99},
      {"From - Mon Jan 12 10:22:33 1998", 99},
      {"From  - Mon Jan 12", 99},
      {"From me to you", 0},
      {"From x", 0},
      {"Subject without colon", 0},
      {"Body text", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsHeaderKeyword(c.line), c.code) << c.line;
}

// "From " fills characters 1 to 5. With 44 letters behind it the "@" is character 5 + 44 + 1 = 50
// and still counts; with 45 letters it is character 51 and the line is no separator.
TEST(IsHeaderKeyword, LooksForTheSeparatorsAtSignInCharacters7To50) {
  const std::string head = "From ";
  EXPECT_EQ(IsHeaderKeyword(head + "@y"), 0);                         // character 6
  EXPECT_EQ(IsHeaderKeyword(head + "x@"), 99);                        // character 7
  EXPECT_EQ(IsHeaderKeyword(head + std::string(44, 'x') + "@"), 99);  // character 50
  EXPECT_EQ(IsHeaderKeyword(head + std::string(45, 'x') + "@"), 0);   // character 51
}

// Sender and weekday may be missing, but month, day, time and year have to be there, so an "@"
// proves nothing by itself. The bare "From -" passes without a date, yet "From - to -" fails,
// because what follows the dash is no date.
TEST(IsMboxSeparator, WantsASenderAndADate) {
  struct Case {
    std::string line;
    bool yes;
  } cases[] = {
      {"From alice@example.org Mon Jan  5 10:00:00 1998", true},
      {"From MAILER-DAEMON Fri Dec 18 17:14:03 2026", true},       // no "@"
      {"From - Mon Jan 12 15:31:29 1998", true},
      {"From -", true},                                            // the bare mark, with or without a blank
      {"From - ", true},
      {"From ???@??? Mon Jan 12 10:22:33 1998", true},
      {"From \"John Doe\"@example.org Tue Jan  6 09:00 1998", true}, // a quoted sender, no seconds
      {"From Mon Jan 12 10:22:33 1998", true},                     // no sender
      {"From Jan 12 10:22:33 1998", true},                         // no sender, no weekday
      {"From bob Sat Jan 3 01:05:34 PST 1998", true},              // a zone before the year
      {"From bob Sat Jan 3 01:05:34 1998 -0800", true},
      {"From uucp Sat Jan 3 01:05 98 remote from host", true},
      {"From bob@x.org Sat, 3 Jan 1998 01:05:34 +0000", true},     // the header's date form
      {"From bob@x.org Saturday January 3 01:05:34 1998", true},
      {"From me to you", false},
      {"From now on, write to bob@example.org", false},            // "@" but no date
      {"From Russia with love", false},
      {"From - to -", false},
      {"From bob Mon Jan 12 1998", false},                         // no time
      {"From bob Mon Jan 32 10:22:33 1998", false},
      {"From bob Mon Jan 12 10:22:33", false},                     // no year
      {"From bob Mon Foo 12 10:22:33 1998", false},
      {"from bob Mon Jan 12 10:22:33 1998", false},                // "From " as written
      {">From bob Mon Jan 12 10:22:33 1998", false},
      {"From: bob", false},
      {"From ", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsMboxSeparator(c.line), c.yes) << c.line;
}

// Names match in upper or lower case but have to start at the first character, so " From: a"
// fails. "Path:", which IsHeaderKeyword knows, does not count here.
TEST(IsInternetHeader, LooksAtTheFirst15Characters) {
  struct Case {
    std::string text;
    bool yes;
  } cases[] = {
      {"Sender: a", true},        {"received: x", true}, {"Message-ID: <a>", true}, {"FROM: a", true},
      {"Date: x", true},          {"Subject: x", true},  {"To: x", true},           {"Fm: a", false},
      {" From: a", false},        {"Path: x", false},    {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInternetHeader(c.text), c.yes) << c.text;
}

// The first word needs at least two characters, its colon included: "A:" passes and ":" does not.
// The blank after it may be character 49 at the latest. So 47 letters and a colon pass, while 48
// letters and a colon put the blank at character 50 and make the line body text.
TEST(IsBodyLine, TellsHeaderFieldsAndContinuationsFromBodyLines) {
  struct Case {
    std::string line;
    bool body;
  } cases[] = {
      {"Subject: hi", false},
      {"X-Very-Long-Header-Name: v", false},
      {"Subject:", false},
      {" folded", false},
      {"\tfolded", false},
      {"Hello world", true},
      {"A: b", false},
      {": b", true},                                // a one-character word is no field name
      {"Note: this", false},
      {"Word", true},
      {std::string(60, 'x') + ": value", true},     // a first word past 49 characters
      {std::string(47, 'x') + ": v", false},      // the blank is character 49
      {std::string(48, 'x') + ": v", true},       // character 50
      {"", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsBodyLine(c.line), c.body) << c.line;
}

// What may stand in a header: a field ("Name: value", the name without
// blanks) or a continuation; a line of text ends the header.
TEST(IsHeaderLine, TellsFieldsAndContinuationsFromText) {
  // The limit of IsBodyLine does not hold here: the name of 60 letters is a field for this
  // function and body text for the other. The mailbox separator is refused although it contains
  // colons, since blanks come before the first of them.
  struct Case {
    std::string line;
    bool header;
  } cases[] = {
      {"Subject: hi", true},
      {"X-Mailer:x", true},              // no blank after the colon
      {"Subject:", true},
      {"A: b", true},
      {std::string(60, 'x') + ": value", true},
      {" folded", true},
      {"\tfolded", true},
      {"Hello world", false},
      {"Dear Ann: hello", false},         // a blank in the name
      {": b", false},                     // no name
      {"Word", false},
      {"caf\xE9: x", false},              // a name of ASCII only
      {"From a@example.org Mon Feb  1 10:00:00 1999", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsHeaderLine(c.line), c.header) << c.line;
}

// The first character decides, so the letter in "1a" does not help. Byte E9 is refused even though
// it is a letter in some single-byte character sets.
TEST(IsLetter, TellsAsciiLetters) {
  EXPECT_TRUE(IsLetter("abc"));
  EXPECT_TRUE(IsLetter("Z"));
  EXPECT_FALSE(IsLetter("1a"));
  EXPECT_FALSE(IsLetter("\xE9t\xE9"));
  EXPECT_FALSE(IsLetter(""));
}

// One prefix goes per call, together with the blanks around it, so "RE: RE: Hello" keeps its
// second one. The colon is required, which leaves "Reply" whole. A text of 150 characters comes
// back cut to 100.
TEST(StripRe, RemovesOneLeadingRe) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"RE: RE: Hello", "RE: Hello"},
      {"  re:Hello", "Hello"},
      {"Re:   Hello", "Hello"},
      {"Hello RE: x", "Hello RE: x"},
      {"Reply", "Reply"},
      {"RE:", ""},
      {"", ""},
      {std::string(150, 'x'), std::string(100, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(StripRe(c.in), c.out) << c.in;
}

}  // namespace

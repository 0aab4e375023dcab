/*
 * Runs the forum text conversions over tables of inputs and exact expected outputs, so that a
 * single changed blank or line end shows. ClipEnd returns its result, while the other routines
 * rewrite the string they are given and take a size limit. In StripChar, mode 2 lets a text be
 * read as an internet message and mode 1 does not. ExpandLineCodes and ExpandAtCodes also return a
 * flag, and ExpandCabinetCodes is checked for the choice it makes between these two kinds of
 * expansion.
 */
#include "vmfil32/formats/forum_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vmfil32/formats/queue_helpers.h"

namespace {

// Mode 2 takes the blanks on both sides of the last line end along with it, so "Name  \r\n  "
// gives "Name". Mode 1 takes the blanks after the line end and keeps the line end itself. The cut
// from 70 to 60 characters is checked for mode 2.
TEST(ClipEnd, DropsTheTrailingLineEndOfAMailField) {
  struct Case {
    uint8_t mode;
    std::string in, out;
  } cases[] = {
      {2, "Name\r\n", "Name"},
      {2, "Name  \r\n  ", "Name"},
      {2, "\r\n", ""},
      {2, "Name\r\n\r\n", "Name\r\n"},  // one line end only
      {1, "Name\r\n  ", "Name\r\n"},
      {2, std::string(70, 'n'), std::string(60, 'n')},
      {1, "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ClipEnd(c.mode, c.in), c.out) << c.in;
}

TEST(SepToCrLf, ReplacesSeparatorsByLineEnds) {
  using fmttest::bytes;
  struct Case {
    char separator;
    std::string in, out;
  } cases[] = {
      {'\0', bytes({0, 'a', 0, 'b'}), "a\r\nb"},    // the one at the start goes
      {'\0', bytes({'a', 0, 0, 'b', 0}), "a\r\n\r\nb\r\n"},
      {'\0', bytes({0, 'a'}), "\r\na"},            // a text of 2 keeps its first
      {'\n', "a\nb\n", "a\r\nb\r\n"},
      {'\n', "a\r\nb\nc", "a\r\nb\nc"},             // already has a CR LF: left alone
      {'x', "axb", "axb"},                          // other separators do nothing
      {'\n', "", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    SepToCrLf(64000, text, c.separator);
    EXPECT_EQ(text, c.out) << int(c.separator) << " " << c.in;
  }
  // Each separator turns into two characters, so 40000 of them would need nearly 80000 and the
  // limit has to cut the result.
  std::string text(40000, '\0');
  SepToCrLf(64000, text, '\0');
  EXPECT_EQ(text.size(), 64000u);  // cut at the size
}

// Codes and line ends go from both ends however they are mixed, but a code between letters stays.
// Blanks are not treated alike: in the second case the one before "Hello" is kept and those after
// it go.
TEST(StripChar, TrimsLineEndsAndCodesAtBothEnds) {
  struct Case {
    uint8_t mode;
    std::string in, out;
  } cases[] = {
      {1, "\r\n@bHello@l", "Hello"},
      {1, "@l@b\r\n Hello \r\n@b  \r\n", " Hello"},
      {1, "\r\n\r\n@b", ""},
      {1, "He@bllo", "He@bllo"},
      {2, "Hello\r\n", "Hello"},
      {1, "From: a@b\r\n\r\nBody", "From: a@b\r\n\r\nBody"},  // forum texts are never internet messages
      {2, "No header: here\r\n\r\nBody", "No header: here\r\n\r\nBody"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    StripChar(c.mode, 64000, text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

// In the first case the leading line end is skipped, everything through the empty line goes, and
// the closing "@b" is stripped. A header with no empty line after it leaves no text.
TEST(StripChar, AMailTextWithAnInternetHeaderBecomesItsBody) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\r\nFrom: a@b\r\nSubject: x\r\n\r\nBody line\r\nmore@b", "Body line\r\nmore\r\n"},
      {"Received: from x\r\nContent-Type: text/html\r\n\r\n<p>Hi <b>you</b>", "Hi you "},
      {"Date: 1 Jan 98\r\n\r\n<HTML>x</HTML>", "x"},
      {"From: a@b\r\nContent-Type: multipart/alternative; boundary=\"q\"\r\n\r\n--q\r\n"
       "Content-Type: text/plain\r\n\r\nplain\r\n--q\r\nContent-Type: text/html\r\n\r\n<p>h\r\n--q--",
       "plain\r\n"},
      {"From: a@b\r\nSubject: no body", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    StripChar(2, 64000, text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(StripChar, LinesOfAnInternetMessageKeep1200Characters) {
  std::string text = "From: a@b\r\n\r\n" + std::string(1500, 'x') + "\r\nnext";
  StripChar(2, 64000, text);
  EXPECT_EQ(text, std::string(1200, 'x') + "\r\nnext\r\n");
}

// The result is 1 for a text with a line feed even when it comes back unchanged, as "a\r\nb" does,
// so it does not tell that the text was altered.
TEST(ExpandLineCodes, BareLineFeedsBecomeLineEnds) {
  struct Case {
    std::string in, out;
    int found;
  } cases[] = {
      {"a\nb", "a\r\nb", 1},
      {"a  \n\nb", "a\r\n\r\nb", 1},     // blanks before the run go
      {"a\r\nb", "a\r\nb", 1},           // an existing CR LF stays as it is
      {"a\r\n\nb", "a\r\n\r\nb", 1},
      {"a  \r\nb", "a  \r\nb", 1},
      {"a\nb\n\n", "a\r\nb", 1},         // then trimmed
      {"ab", "ab", 0},
      {"\n", "", 1},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(ExpandLineCodes(1, 64000, text), c.found) << c.in;
    EXPECT_EQ(text, c.out) << c.in;
  }
}

// The result is 1 and not a count: "@b\nHello@b\n" holds two codes. In "a@b\r\n\nb" the CR LF
// serves as the line end of the code, and the bare line feed behind it stays.
TEST(ExpandAtCodes, LineCodesFollowedByLineFeedsBecomeLineEnds) {
  struct Case {
    std::string in, out;
    int replaced;
  } cases[] = {
      {"a @b\nb", "a\r\nb", 1},
      {"a@b\n\nb", "a\r\n\r\nb", 1},
      {"a  @b\r\nb", "a\r\nb", 1},
      {"a@bb", "a@bb", 0},                     // no line feed after it: kept
      {"a@b", "a@b", 0},
      {"mail@bigfoot.com", "mail@bigfoot.com", 0},
      {"a@x\n", "a@x\n", 0},                   // not trimmed when nothing was replaced
      {"@b\nHello@b\n", "Hello", 1},
      {"a@b\r\n\nb", "a\r\n\nb", 1},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(ExpandAtCodes(1, 64000, text), c.replaced) << c.in;
    EXPECT_EQ(text, c.out) << c.in;
  }
}

// A text that starts with "@l" has its line feeds expanded and an inner "@b" left alone. Other
// texts try the "@b" codes first, and line feeds are expanded when no code was replaced.
TEST(ExpandCabinetCodes, ChoosesTheExpansionByTheTextsStart) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"@lHello\nWorld", "Hello\r\nWorld"},
      {"@lHello@b World", "Hello@b World"},
      {"Hello@b\nWorld", "Hello\r\nWorld"},
      {"Hello\nWorld", "Hello\r\nWorld"},
      {"Hello@b\nWorld\nagain", "Hello\r\nWorld\nagain"},  // "@b" found: no LF expansion
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    ExpandCabinetCodes(1, 64000, text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

}  // namespace

#include "vmfil32/formats/html_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vmfil32/formats/queue_helpers.h"

namespace {

using fmttest::bytes;

std::string html(const std::string& in) {
  std::string text = in;
  HtmlToText(64000, text);
  return text;
}

struct Case {
  std::string in, out;
};

void check(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(html(c.in), c.out) << c.in;
}

TEST(HtmlToText, TagsWordsAndText) {
  check({
      {"<html><body>Hello <b>World</b></body></html>", "Hello World "},
      {"Intro <html>Body</html>", "Body"},                       // text before the first tag is dropped
      {"<html><head><title>T</title></head><body>Text</body></html>", "Text"},
      {"<html>Body</html>Trailer", "Body"},                      // nothing after the closing HTML tag
      {"<html>Body</html>Trailer<p>More", "Body"},
      {"<p>Body text", "Body text"},                             // the text after the last tag is kept
      {"<x>I am<x>", "I am"},                                    // a one-letter first word keeps its gap
      {"<x>a \t\r\n  b<x>", "a b"},                              // white space collapses to one blank
      {"<x>a\r\n<x>", "a "},                                     // a CR LF pair at the end is one gap
      {"<x>a<!-- note -->b<x>", "ab"},
      {"<script>var x;</script>", "var x;"},                     // content of other tags is text
      {"<x>a <b <i>c<x>", "a <b c"},                             // an unfinished tag is text
      {"<x>a > b<x>", "a > b"},
  });
}

TEST(HtmlToText, BreaksListsAndPreformattedText) {
  check({
      {"<x>Hi<br><br><p>There<x>", "Hi\r\n\r\nThere"},  // no further line after an empty one
      {"<p>Hi</p><p>There</p>", "Hi\r\n\r\nThere\r\n\r\n"},
      {"<b>one</b><br>two", "one\r\ntwo"},               // a trailing blank becomes the line break
      {"<h1>Title</h1>Text", "Title\r\n\r\nText"},
      {"<div>a</div>b", "a\r\nb"},
      {"<ul><li>One<li>Two</ul>", "* One\r\n\r\n* Two"},
      {"<ol><li>One</ol>", "* One"},
      {"<ul><ol><li>One</ol></ul>", "One"},              // no bullet with both lists open
      {"<li>One", "One"},                                // no bullet outside a list
      {"<dl><dt>Term<dd>Desc</dl>", "Term   Desc"},
      {"<table><tr><td>a</td><td>b</td></tr></table>", "a\r\n\r\nb\r\n\r\n"},
      {"<p>a  b</p><pre>x  y\r\n z</pre>", "a b\r\n\r\nx  y\r\n z"},
      {"<plaintext>a\t b</plaintext>", "a\t b"},
  });
}

TEST(HtmlToText, LinksGetTheirTargetInBrackets) {
  check({
      {"<a href=\"http://Example.COM/x\">Click</a> here", "Click [http://example.com/x] here"},
      {"<x>See <a href=\"http://x.org\">this</a>.<x>", "See this [http://x.org] ."},
      {"<a name=\"top\">Top</a>", "Top "},  // no target, no brackets
  });
}

TEST(HtmlToText, EntitiesAndQuotedPrintableEscapes) {
  check({
      {"<x>caf&eacute;<x>", "caf" + bytes({233})},
      {"<x>&Eacute;t&eacute;<x>", bytes({201}) + "t" + bytes({233})},
      {"<x>a &amp; b &AMP; c &Amp; d<x>", "a & b & c & d"},
      {"<x>&lt;b&gt; &LT;i&GT;<x>", "<b> <i>"},
      {"<x>&reg;&REG;&shy;<x>", bytes({174, 174}) + "-"},
      {"<x>&copy;2000 &quot;q&quot;<x>", bytes({169}) + "2000 \"q\""},
      {"<x>&auml;&Ouml;&yuml;&Yuml;<x>", bytes({228, 214, 255}) + "&Yuml;"},
      {"<x>&acirc;&aring;&szlig;&thorn;&AElig;<x>", bytes({226, 229, 223, 254, 198})},
      {"<x>&ntilde;&Ccedil;&oslash;&Agrave;&eth;&ETH;<x>", bytes({241, 199, 248, 192, 240, 208})},
      {"<x>&#233;t&#999;<x>", bytes({233}) + "t&#999;"},
      {"<x>a&nbsp;b&nbspc<x>", "a b c"},
      {"<x>&#233 x<x>", bytes({233}) + " x"},  // "#" and three digits without ";"
      {"<x>&foo bar<x>", "&foo bar"},
      {"<x>&unknown;<x>", "&unknown;"},
      {"<x>caf=E9 a=3Db =e9<x>", "caf" + bytes({233}) + " a=b =e9"},
      {"<x>a=\r\nb<x>", "a= b"},  // an "=" before a soft line break stays
      {"<pre>caf=E9 &amp;</pre>", "caf" + bytes({233}) + " &amp;"},
  });
}

// The run's last character is copied only when nothing before it took it:
// texts that end inside an entity, an escape or a line end.
TEST(HtmlToText, TextEndingInsideAnEscapeIsCopiedOnce) {
  check({
      {"<x>x&", "x&"},
      {"<x>x&a", "x&a"},
      {"<x>x&am", "x&am"},
      {"<x>x&amp", "x&amp"},
      {"<x>x&amp;", "x&"},
      {"<x>x=", "x="},
      {"<x>x=E", "x=E"},
      {"<x>x=E9", "x" + bytes({233})},
      {"<x>x\r", "x\r"},
      {"<x>x\r\n", "x "},
      {"<x>x", "x"},
      {"<x>", ""},
      {"<", ""},
      {"", ""},
  });
}

// Every cut of a text rich in escapes converts without reading past it,
// and no part of a tag reaches the text.
TEST(HtmlToText, EveryCutOfATextConverts) {
  const std::string whole =
      "<html><title>t</title><ul><li><a href=\"http://x\">l&eacute;</a>=E9&#233;<br></ul>"
      "<pre>a\r\n</pre><dl><dd>d</dl></html>";
  for (std::size_t n = 0; n <= whole.size(); ++n) {
    std::string text = whole.substr(0, n);
    HtmlToText(64000, text);
    EXPECT_EQ(text.find_first_of("<>"), std::string::npos) << n << ": " << text;
  }
}

TEST(HtmlToText, TheOutputHoldsAtMost64000Characters) {
  std::string text = "<p>";
  for (int i = 0; i < 13000; ++i) text += "word <b>";
  HtmlToText(200000, text);
  EXPECT_EQ(text.size(), 64000u);
}

TEST(HtmlToText, OnlyTheGivenLengthIsConverted) {
  std::string text = "<p>abc<p>def";
  HtmlToText(6, text);
  EXPECT_EQ(text, "abc");
}

TEST(DecodeEntity, TellsTheCharacterAndTheCharactersUsed) {
  struct EntityCase {
    std::string in;
    bool ok;
    int c;
    std::size_t used;
  } cases[] = {
      {"gt;", true, '>', 3},       {"GT;xx", true, '>', 3},    {"amp;", true, '&', 4},
      {"eth;", true, 240, 4},      {"Eth;", true, 208, 4},     {"nbsp;", true, ' ', 5},
      {"nbsp", true, ' ', 4},      {"nbspxyz", true, ' ', 4},  {"#065;", true, 'A', 5},
      {"#065", true, 'A', 4},      {"uuml;", true, 252, 5},    {"Uuml;", true, 220, 5},
      {"aelig;", true, 230, 6},    {"Yacute;", true, 221, 7},  {"Ntilde;", true, 209, 7},
      {"ccedil;", true, 231, 7},   {"Oslash;", true, 216, 7},  {"Ograve;", true, 210, 7},
      {"Szlig;", false, 0, 0},     {"Ygrave;", false, 0, 0},   {"#000;", false, 0, 0},
      {"#25x;", false, 0, 0},      {"foo;", false, 0, 0},      {"amp", false, 0, 0},
      {"nbs", false, 0, 0},        {";", false, 0, 0},         {"", false, 0, 0},
  };
  for (const EntityCase& c : cases) {
    char ch = 0;
    std::size_t used = 0;
    EXPECT_EQ(DecodeEntity(c.in.size(), c.in, ch, used), c.ok) << c.in;
    if (!c.ok) continue;
    EXPECT_EQ(static_cast<unsigned char>(ch), c.c) << c.in;
    EXPECT_EQ(used, c.used) << c.in;
  }
}

TEST(DecodeEntity, LooksAtNoMoreThanSevenCharacters) {
  char ch = 0;
  std::size_t used = 0;
  EXPECT_FALSE(DecodeEntity(20, "eacutex;", ch, used));  // the ";" lies beyond the seventh
  EXPECT_FALSE(DecodeEntity(3, "amp;", ch, used));       // only three are given
}

}  // namespace

/*
 * Checks how a saved news file is cut into articles. The tests join blocks from header() with body
 * text, convert the file under the type name "Gravity" and compare the headings, texts and calls
 * that result. The cases vary the line ends, the quoted headers and the place where a read block
 * ends, none of which may move a cut.
 */
#include "vmfil32/import/gravity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vmfil32/import/news_fixture.h"
#include "tests/vmfil32/import/reader_fixture.h"

namespace {

using importtest::Converted;
using importtest::withCrLf;

class Gravity : public importtest::ReaderRun {
 protected:
  // heading: text of each article of the file.
  std::vector<std::string> texts(const std::string& bytes) {
    source("in.txt", bytes);
    std::vector<std::string> out;
    for (const Converted& c : convert("Gravity", "in.txt")) out.push_back(c.heading + ": " + c.text);
    // The strings in out are already built, so dropping the engine here lets one test convert
    // several files in turn.
    engine.reset();
    return out;
  }
};

// The subject also becomes the Message-ID, so different subjects give distinct articles. Line ends
// are bare LF; withCrLf() makes the other form.
std::string header(const std::string& subject) {
  return "From: a@example.org\nDate: Wed, 7 Jan 1998 09:30:00 +0000\nSubject: " + subject +
         "\nNewsgroups: comp.test\nMessage-ID: <" + subject + "@example.org>\n\n";
}

// Where one article ends and the next begins, in LF and CR LF files.
TEST_F(Gravity, ACompleteHeaderBlockAtALineStartBeginsTheNextArticle) {
  // In the third case the last LF of header("two") is removed, so its empty line is missing and
  // the whole block stays text of "one". The expected text drops both LFs and adds one CR LF back.
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> want;
  } cases[] = {
      {"two articles", header("one") + "text\n" + header("two") + "more\n",
       {"one: text\r\n", "two: more\r\n"}},
      {"a quoted header without its other keywords",
       header("one") + "From: ordinary text\nDate: today\n\nstill one\n" + header("two") + "more\n",
       {"one: From: ordinary text\r\nDate: today\r\n\r\nstill one\r\n", "two: more\r\n"}},
      {"a complete block without its empty line at the end",
       header("one") + "x\n" + header("two").substr(0, header("two").size() - 1),
       {"one: x\r\n" + withCrLf(header("two").substr(0, header("two").size() - 2)) + "\r\n"}},
      {"a keyword inside a line", header("one") + "see From: x\n" + header("two") + "m\n",
       {"one: see From: x\r\n", "two: m\r\n"}},
      {"a first article with an incomplete header", "Subject: lone\nNewsgroups: comp.test\n\nbody\n" + header("two") + "m\n",
       {"lone: body\r\n", "two: m\r\n"}},
      {"the file ends in a body", header("one") + "last line", {"one: last line\r\n"}},
      {"text before the first header", "junk\nmore junk\n" + header("one") + "t\n", {"one: t\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(texts(c.bytes), c.want);
    EXPECT_EQ(texts(withCrLf(c.bytes)), c.want) << "CR LF";
  }
}

// One article a call, whatever the batch.
TEST_F(Gravity, ThreeArticlesNeedThreeCalls) {
  setSpeed(7);
  source("in.txt", header("one") + "a\n" + header("two") + "b\n" + header("three") + "c\n");
  const std::vector<Converted> got = convert("Gravity", "in.txt");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(perCall, (std::vector<int64_t>{1, 1, 1}));
  EXPECT_EQ(got[2].forum, "comp.test");
  EXPECT_EQ(got[2].sectionName, "comp.test");
  EXPECT_EQ(got[2].receiverName, "All");
}

// The file behind a first article long enough that its third block begins
// at every kind of place: in a keyword, a line end, an empty line.
TEST_F(Gravity, BlockBoundariesAnywhereChangeNothing) {
  const std::string file = withCrLf(header("one") + "text\nFrom: quoted\n\n" + header("two") + "more\n");
  std::vector<std::size_t> cuts;
  // Searching from offset 10 passes the first header's own "From: a" and finds the one that begins
  // "two".
  for (std::string_view mark : {"From: a", "\r\n\r\ntext", "From: quoted", "Message-ID: <two"})
    for (std::size_t k : {0, 1, 2, 3, 5, 8}) cuts.push_back(file.find(mark, 10) + k);
  for (std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    // The padding is an article with a complete header of its own, so it comes back as got[0] and
    // the checks start at got[1].
    const std::string pad = importtest::padToThirdBlock(withCrLf(header("pad")), cut);
    const std::vector<std::string> got = texts(pad + file);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1], "one: text\r\nFrom: quoted\r\n\r\n");
    EXPECT_EQ(got[2], "two: more\r\n");
  }
}

}  // namespace

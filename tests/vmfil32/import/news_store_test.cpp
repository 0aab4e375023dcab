#include "vmfil32/import/news_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vmfil32/import/news_fixture.h"
#include "tests/vmfil32/import/reader_fixture.h"

namespace {

using importtest::Converted;
using newstest::Article;
using newstest::articleText;
using newstest::filler;
using newstest::indexRecord;
using newstest::tempIds;

class NewsStore : public importtest::ReaderRun {
 protected:
  std::vector<std::string> texts(const std::string& type, const std::string& bytes) {
    source("in.nch", bytes);
    std::vector<std::string> out;
    for (const Converted& c : convert(type, "in.nch")) out.push_back(c.heading + ": " + c.text);
    engine.reset();
    return out;
  }
  // The warning about the damaged store in.nch.
  std::string damaged(const std::string& what) const {
    return root + "/src/in.nch is damaged: " + what + ".\r\nIts articles were read from their own text.";
  }
};

const Article kFirst{"<a1@example.org>", "", "comp.test", "First", "Ann <ann@example.org>", "one\ntwo\nthree\n"};
const Article kSecond{"<b1@example.org>", "", "comp.test", "Second", "Bob <bob@example.org>", "four\n"};

// How an article ends: by its "Lines:" count (the empty line counted), by
// an article start or index record once the count is reached, by six NUL
// bytes; without "Lines:" only a filler or the end ends it.
TEST_F(NewsStore, AnArticleEndsByItsLinesCountAStartOrAFiller) {
  std::string noLines = articleText(kFirst);
  noLines.erase(noLines.find("Lines: 3\r\n"), 10);
  std::string oneShort = articleText(kFirst);
  oneShort.replace(oneShort.find("Lines: 3"), 8, "Lines: 4");
  const std::string second = articleText(kSecond);
  const std::string record = indexRecord("<b1@example.org>", "Second", "Bob", "", "comp.test");
  struct Case {
    const char* what;
    const char* type;
    std::string bytes;
    std::vector<std::string> want;
  } cases[] = {
      {"the count, the next article right after", "Netscape News", articleText(kFirst) + second,
       {"First: one\r\ntwo\r\nthree\r\n", "Second: four\r\n"}},
      {"a count one too high, ended by the next article", "Netscape News", oneShort + second,
       {"First: one\r\ntwo\r\nthree\r\n", "Second: four\r\n"}},
      {"a count one too high, ended by an index record", "IE News", oneShort + record + second,
       {"First: one\r\ntwo\r\nthree\r\n", "Second: four\r\n"}},
      {"no count: what follows without a filler is text", "Netscape News", noLines + second,
       {"First: one\r\ntwo\r\nthree\r\n" + second.substr(0, second.size() - 2) + "\r\n"}},
      {"no count, a filler", "Outlook Express News", noLines + filler(6) + record + second,
       {"First: one\r\ntwo\r\nthree\r\n", "Second: four\r\n"}},
      {"LF line ends", "Netscape News", "From: a@example.org\nNewsgroups: comp.test\nSubject: lf\nLines: 1\n\nx\n" + second,
       {"lf: x\r\n", "Second: four\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(texts(c.type, c.bytes), c.want);
  }
}

// The index record supplies what the text lacks, the last of its references
// alone; the article's own fields come first.
TEST_F(NewsStore, TheIndexRecordFillsWhatTheTextLacks) {
  const std::string bytes =
      indexRecord("<c1@example.org>", "From the record", "Cy <cy@example.org>", "<x@example.org> <y@example.org>",
                  "alt.test") +
      "From: Cy <cy@example.org>\r\nSubject: Own subject\r\nLines: 1\r\n\r\ntext\r\n" + filler();
  source("in.nch", bytes);
  const std::vector<Converted> got = convert("IE News", "in.nch");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].forum, "alt.test");
  EXPECT_EQ(got[0].heading, "Own subject");
  EXPECT_EQ(got[0].receiverName, "Unknown");
  EXPECT_EQ(tempIds(), (newstest::IdRows{{got[0].msgNumber, "<c1@example.org>"}, {got[0].refNumber, "<y@example.org>"}}));
}

// A store cut anywhere in its last record or article: the articles before
// it are kept, the cut article keeps what it has, a cut record is reported.
TEST_F(NewsStore, ATruncatedStoreKeepsWhatItHolds) {
  const std::string first = indexRecord(kFirst.id, kFirst.subject, kFirst.from, "", kFirst.group) +
                            articleText(kFirst) + filler();
  const std::string last = indexRecord(kSecond.id, kSecond.subject, kSecond.from, "", kSecond.group) +
                           articleText(kSecond);
  // A record is looked for only where more than 50 bytes remain; one cut
  // off inside its fields is reported.
  const std::size_t fieldsEnd = last.find(":17") + 4;
  // Around the record's mark, its Message-ID, the search margin and its
  // last field, then every few bytes of the article.
  std::vector<std::size_t> cuts = {0, 1, 21, 22, 23, 24, 49, 50, 51, 52, fieldsEnd - 2, fieldsEnd - 1, fieldsEnd,
                                   fieldsEnd + 1};
  for (std::size_t cut = fieldsEnd + 2; cut < last.size(); cut += 9) cuts.push_back(cut);
  cuts.push_back(last.size() - 1);
  cuts.push_back(last.size());
  for (std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    boxes.shown.clear();
    const std::vector<std::string> got = texts("IE News", first + last.substr(0, cut));
    ASSERT_GE(got.size(), 1u);
    ASSERT_LE(got.size(), 2u);
    EXPECT_EQ(got[0], "First: one\r\ntwo\r\nthree\r\n");
    if (cut == last.size()) {
      EXPECT_EQ(got.back(), "Second: four\r\n");
    }
    if (cut > 50 && cut < fieldsEnd) {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].text, damaged("an index record is broken"));
    } else {
      EXPECT_TRUE(boxes.shown.empty());
    }
  }
}

// Broken index records: a field of more than 400 characters, a record inside
// a field. The articles are read from their text and the store is reported.
TEST_F(NewsStore, BrokenIndexRecordsAreAbandoned) {
  const std::string longField = "\xBC" + std::string(21, '\x01') + "<" + std::string(420, 'x');
  const std::string cutByRecord = "\xBC" + std::string(21, '\x01') + "<z@example.org";
  const std::string bytes = longField + articleText(kFirst) + filler() + cutByRecord +
                            indexRecord(kSecond.id, kSecond.subject, kSecond.from, "", kSecond.group) +
                            articleText(kSecond) + filler();
  EXPECT_EQ(texts("IE News", bytes), (std::vector<std::string>{"First: one\r\ntwo\r\nthree\r\n", "Second: four\r\n"}));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Warning!");
  EXPECT_EQ(boxes.shown[0].text, damaged("2 index records are broken"));
}

// The store behind a first article long enough that the third block of the
// file begins at every kind of place: in a record, a filler, a line end.
TEST_F(NewsStore, BlockBoundariesAnywhereChangeNothing) {
  const std::string store = indexRecord(kFirst.id, kFirst.subject, kFirst.from, "", kFirst.group) +
                            articleText(kFirst) + filler() +
                            indexRecord(kSecond.id, kSecond.subject, kSecond.from, "", kSecond.group) +
                            articleText(kSecond) + filler();
  std::vector<std::size_t> cuts;
  for (std::size_t at : {std::size_t{0}, store.find('<'), store.find("\r\n\r\none"), store.find(std::string(6, '\0')),
                         store.rfind('\xBC')})
    for (std::size_t k : {0, 1, 2, 3, 5, 8, 13, 21}) cuts.push_back(at + k);
  const std::string head = "From: p@example.org\r\nNewsgroups: pad.group\r\nSubject: pad\r\n\r\n";
  for (std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    std::string pad = importtest::padToThirdBlock(head, cut);
    pad.replace(pad.size() - 8, 6, filler(6));
    std::vector<std::string> got = texts("Outlook Express News", pad + store);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[0].starts_with("pad: "));
    EXPECT_EQ(got[1], "First: one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(got[2], "Second: four\r\n");
  }
}

}  // namespace

// Paging of message texts: every character but the blank at a break is
// shown, each page fits the text control, and page positions turn into
// whole-text positions by the page offset.
#include "vellam32/browse/textpages.h"

#include "tests/vellam32/browse/mail_fixture.h"

namespace {

using browsetest::MailBrowseTest;

// A text of n characters: words of varying length, or one unbroken run.
std::string sample(size_t n, bool blanks) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) s += blanks && i % 7 == 6 ? ' ' : char('a' + i % 26);
  s.resize(n);
  if (!s.empty()) s.back() = 'z';
  return s;
}

struct Page {
  std::string text;
  int32_t first = 0, last = 0, offset = 0;
};

// Loads the message and returns its pages.
std::vector<Page> pagesOf(uint32_t id, const std::string& subject = {}) {
  uint8_t count = 1;
  Page p;
  std::vector<Page> out;
  if (LoadMessageText(TextLoad, id, count, kTextPageLength, p.last, p.first, p.offset, p.text,
                      subject) == 0) {
    out.push_back(p);
    return out;
  }
  EXPECT_TRUE(count == 2 || count == 3);
  for (uint8_t op = TextPage1; op < TextPage1 + count; ++op) {
    EXPECT_EQ(LoadMessageText(op, 0, count, kTextPageLength, p.last, p.first, p.offset, p.text, subject), 1);
    out.push_back(p);
  }
  return out;
}

TEST_F(MailBrowseTest, TextsArePagedWithoutLosingACharacterAndOffsetsHold) {
  struct Case {
    size_t length;
    bool blanks;
    size_t pages;
  } cases[] = {{1, true, 1},     {23999, true, 1}, {24000, false, 1}, {24001, true, 2},
               {24001, false, 2}, {47900, true, 2}, {48000, true, 3}, {48000, false, 3},
               {64000, true, 3},  {64000, false, 3}};
  uint32_t id = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << (c.blanks ? " with blanks" : " unbroken"));
    const std::string text = sample(c.length, c.blanks);
    addText(++id, text);
    std::vector<Page> pages = pagesOf(id);
    ASSERT_EQ(pages.size(), c.pages);
    std::string shown;
    int32_t expectFirst = 1;
    for (size_t i = 0; i < pages.size(); ++i) {
      const Page& p = pages[i];
      const bool lastPage = i + 1 == pages.size();
      EXPECT_LE(p.text.size(), size_t(kTextPageLength));
      // A dropped character at a break can only be its blank.
      if (p.first != expectFirst) {
        EXPECT_EQ(p.first, expectFirst + 1);
        EXPECT_EQ(text[size_t(expectFirst - 1)], ' ');
      }
      std::string body = p.text;
      if (i > 0) {
        ASSERT_EQ(body.substr(0, kPageStartMarker.size()), kPageStartMarker);
        body.erase(0, kPageStartMarker.size());
      }
      if (!lastPage) {
        ASSERT_EQ(body.substr(body.size() - kPageEndMarker.size()), kPageEndMarker);
        body.resize(body.size() - kPageEndMarker.size());
      }
      EXPECT_EQ(body, text.substr(size_t(p.first - 1), size_t(p.last - p.first + 1)));
      // Page position + offset is the whole-text position, at both ends.
      const int32_t firstOnPage = i == 0 ? 1 : int32_t(kPageStartMarker.size()) + 1;
      EXPECT_EQ(firstOnPage + p.offset, p.first);
      const int32_t lastOnPage = firstOnPage + (p.last - p.first);
      EXPECT_EQ(p.text[size_t(lastOnPage - 1)], text[size_t(p.last + 0 - 1)]);
      shown += body;
      expectFirst = p.last + 1;
    }
    EXPECT_EQ(pages.back().last, int32_t(c.length)) << "the last character is shown";
    // Every character of the text is shown but the blanks taken by breaks.
    EXPECT_GE(shown.size() + 2, text.size());
  }
}

TEST_F(MailBrowseTest, ABreakFallsOnTheFirstBlankAndASubjectLineCounts) {
  std::string text(30000, 'x');
  text[23955 - 1] = ' ';
  addText(7, text);
  std::vector<Page> pages = pagesOf(7);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].last, 23954);
  EXPECT_EQ(pages[0].text.substr(23954 - 1), std::string("x") + std::string(kPageEndMarker));
  EXPECT_EQ(pages[1].first, 23956);
  EXPECT_EQ(pages[1].offset, 23956 - 16);

  // 23990 characters are one page alone and two behind a subject line,
  // whose characters count in the positions.
  addText(8, std::string(23990, 'y'));
  EXPECT_EQ(pagesOf(8).size(), 1u);
  std::vector<Page> withSubject = pagesOf(8, "Greetings");
  ASSERT_EQ(withSubject.size(), 2u);
  EXPECT_EQ(withSubject[0].text.substr(0, 22), "Subject: Greetings\r\n\r\n");
  EXPECT_EQ(TXT_MsgText.substr(0, 9), "Subject: ");

  // A message without a text is an empty page.
  Page p;
  uint8_t count = 9;
  p.text = "old";
  EXPECT_EQ(LoadMessageText(TextLoad, 99999, count, kTextPageLength, p.last, p.first, p.offset,
                            p.text, ""), 0);
  EXPECT_EQ(p.text, "");
  EXPECT_EQ(p.last, 0);
  EXPECT_EQ(count, 9) << "a one-page text leaves the page count";
}

}  // namespace

// News files of every type imported from their files to the stored
// records: articles linked to the articles they reply to by Message-ID,
// across imports and in any letter case.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/vmfil32/import/news_fixture.h"
#include "tests/vmfil32/import/stored_import.h"

namespace {

using importtest::fixtureText;
using newstest::Article;

class NewsStored : public importtest::StoredImport, public testing::WithParamInterface<const char*> {};

TEST_P(NewsStored, RepliesAreLinkedAcrossImportsByMessageIdInAnyCase) {
  const std::string type = GetParam();
  importFile(type, newstest::newsFile(type, {
      {"<a1@example.org>", "", "comp.test", "Start", "Ann <ann@example.org>", "first\n"},
      {"<b1@example.org>", "<x@example.org> <A1@EXAMPLE.ORG>", "comp.test", "Other words", "Bob <bob@example.org>",
       "second\n"},
      {"<c1@example.org>", "<never@example.org>", "comp.test", "Lost parent", "Cy <cy@example.org>", "third\n"},
  }));
  ASSERT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, 3u);
  importFiles(type, {{"b.txt", newstest::newsFile(type, {{"<d1@example.org>", "<a1@EXAMPLE.org>", "comp.test",
                                                          "Different", "Dee <dee@example.org>", "fourth\n"}})}});
  ASSERT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, 1u);
  EXPECT_EQ(problems(), std::vector<std::string>{});

  Open files(database("comp.test"));
  const std::vector<Row> rows = forumRows();
  ASSERT_EQ(rows.size(), 4u);
  const Row &a = rows[0], &b = rows[1], &c = rows[2], &d = rows[3];
  EXPECT_EQ(a.reply, 0u);
  EXPECT_EQ(a.thread, "Start");
  EXPECT_EQ(a.from, "Ann <ann@example.org>");
  EXPECT_EQ(a.section, "1 comp.test");
  for (const Row* r : {&b, &d}) {
    EXPECT_EQ(r->reply, a.number);
    EXPECT_EQ(r->thread, "Start");
    EXPECT_EQ(r->to, "Ann <ann@example.org>");
  }
  // The parent that never arrived keeps its number reserved.
  EXPECT_NE(c.reply, 0u);
  EXPECT_EQ(c.thread, "Lost parent");
  MsgNmbr.clear();
  MSG.MSGNUMBER = c.reply;
  EXPECT_NE(MsgNmbr.get(MSG_IdKey), 0);
  EXPECT_EQ(text(d.number), "fourth\r\n");
}

// The threading corpus of notmuch (tests/fixtures/corpora/notmuch/threading),
// each message an article of a group named after its folder: an article's
// reply link follows the last identifier of its last In-Reply-To or
// References line; a parent that is not in the file keeps a reserved
// number, and a parent that comes after its reply takes the number the
// reply reserved. Message-IDs are kept to 60 characters.
TEST_P(NewsStored, TheNotmuchThreadingCorpusIsLinkedByTheLastReference) {
  const std::string type = GetParam();
  const std::filesystem::path fixtures(VM_FIXTURES), top = fixtures / "corpora/notmuch/threading";
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(top))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 12u);
  std::string bytes;
  for (const std::filesystem::path& f : files) {
    const std::string folder = std::filesystem::relative(f, top).begin()->string();
    bytes += newstest::corpusArticle(type, "threading." + folder,
                                     fixtureText(std::filesystem::relative(f, fixtures).string()));
  }
  importFile(type, bytes);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, 12u);
  EXPECT_EQ(problems(), std::vector<std::string>{});
  // Message-ID -> the Message-ID of the article it is linked to ("" none,
  // "?" a number reserved for a parent that never arrived).
  using Links = std::map<std::string, std::string>;
  const std::string rt1 = "<rt-4.2.8-22046-1529425595-591.33575-211-0@xxxxxxx-xxxxxxxxx";
  const std::string rt2 = "<rt-4.2.8-6644-1530017064-1465.33575-215-0@xxxxxxx-xxxxxxxxx";
  const std::map<std::string, Links> want = {
      {"threading.ghost-root",
       {{"<87bmc6lp3h.fsf@len.workgroup>", ""},
        {rt1, "<87bmc6lp3h.fsf@len.workgroup>"},  // on a folded References line
        {rt2, "?"},
        {"<001-child@example.org>", "<000-real-root@example.org>"},
        {"<001-fake-message-root@example.org>", "?"},
        {"<001-grand-child@example.org>", "<001-child@example.org>"},
        {"<001-grand-child2@example.org>", "<001-child@example.org>"},
        {"<001-great-grand-child@example.org>", "<001-grand-child@example.org>"},
        {"<000-real-root@example.org>", ""}}},
      {"threading.parent-priority",
       {{"<B01-child@example.org>", "?"},
        {"<B01-grand-child@example.org>", "<B00-root@example.org>"},
        {"<B00-root@example.org>", ""}}},
  };
  for (const auto& [group, links] : want) {
    SCOPED_TRACE(group);
    Open open(database(group));
    std::map<uint32_t, std::string> idOf;
    MsgString.set();
    while (MsgString.next() == 0) idOf[MST.MSGNUMBER] = MST.IDSTRING.clip();
    std::vector<MsgNmbrRecord> stored;
    MsgNmbr.set();
    while (MsgNmbr.next() == 0) stored.push_back(MSG);
    auto isStored = [&stored](uint32_t n) {
      return std::any_of(stored.begin(), stored.end(), [n](const MsgNmbrRecord& m) { return m.MSGNUMBER == n; });
    };
    Links got;
    for (const MsgNmbrRecord& m : stored)
      got[idOf[m.MSGNUMBER]] = m.REFNUMBER == 0 ? "" : isStored(m.REFNUMBER) ? idOf[m.REFNUMBER] : "?";
    EXPECT_EQ(got, links);
  }
}

class NewsTextStored : public importtest::StoredImport {};

// A news text file that ends with its separator line, in either line end:
// the last article's stored text holds no line of "=".
TEST_F(NewsTextStored, AClosingSeparatorLineStaysOutOfTheLastText) {
  for (const char* type : {"Agent News", "Unix News"}) {
    for (bool crlf : {true, false}) {
      SCOPED_TRACE(std::string(type) + (crlf ? ", CR LF" : ", LF"));
      const std::string group = std::string(type == std::string("Agent News") ? "agent" : "unix") + (crlf ? ".crlf" : ".lf");
      std::string bytes = newstest::newsFile(type, {
          {"<a1@" + group + ">", "", group, "First", "Ann <ann@example.org>", "first\n"},
          {"<b1@" + group + ">", "", group, "Last", "Bob <bob@example.org>", "last line\n"},
      }) + "========\r\n";
      if (!crlf) std::erase(bytes, '\r');
      importFile(type, bytes);
      ASSERT_EQ(result, 1);
      EXPECT_EQ(ProgressNew, 2u);
      Open files(database(group));
      std::vector<std::string> texts;
      for (const Row& r : forumRows()) texts.push_back(r.thread + " | " + r.from + " | " + text(r.number));
      EXPECT_EQ(texts, (std::vector<std::string>{"First | Ann <ann@example.org> | first\r\n",
                                                 "Last | Bob <bob@example.org> | last line\r\n"}));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Types, NewsStored, testing::Values("VirtualAccess", "Agent News", "Unix News", "IE News",
                                                         "Outlook Express News", "Netscape News", "Gravity"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* p = info.param; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace

// News files of every type imported from their files to the stored
// records: articles linked to the articles they reply to by Message-ID,
// across imports and in any letter case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vmfil32/import/news_fixture.h"
#include "tests/vmfil32/import/stored_import.h"

namespace {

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

INSTANTIATE_TEST_SUITE_P(Types, NewsStored, testing::Values("VirtualAccess", "Agent News", "Unix News", "IE News",
                                                         "Outlook Express News", "Netscape News", "Gravity"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* p = info.param; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace

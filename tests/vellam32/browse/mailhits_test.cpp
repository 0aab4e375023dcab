// Hits in the mail browse's text: the key word's hits stepped through across
// pages and from the caret, a standard-search hit in the subject, and the
// professional search from another tab (the Search tab, its mails, the
// hit words and a phrase highlighted; an empty, a cancelled and a
// not-indexed search).
#include "vellam32/browse/mailbrowse.h"

#include <memory>

#include "tests/vellam32/browse/mail_fixture.h"
#include "vellam32/browse/mailfind.h"
#include "vellam32/browse/searchstate.h"
#include "vellam32/browse/textpages.h"

namespace {

using browsetest::MailBrowseTest;
using v32::MailBrowse;

constexpr uint32_t kOwner = 1, kBaker = 2;

std::vector<std::pair<int, int>> hitsOf(MailBrowse& b) {
  std::vector<std::pair<int, int>> v;
  for (const WordPosEntry& h : b.text().hits()) v.emplace_back(h.STARTPOS, h.ENDPOS);
  return v;
}

// The characters selected on the page shown.
std::string selected(MailBrowse& b) {
  const v32::BrowseText& t = b.text();
  const int s = t.selectionStart(), e = t.selectionEnd();
  if (e < s) return {};
  return t.page().substr(static_cast<size_t>(s - 1), static_cast<size_t>(e - s + 1));
}

class MailHitsTest : public MailBrowseTest {
 protected:
  void SetUp() override {
    MailBrowseTest::SetUp();
    addPerson(kOwner, "Owner", "Olga", "olga@home", 3, 1);
    addPerson(kBaker, "Baker", "Bob", "bob@bake", 1, 3);
  }
  void TearDown() override {
    v32::setProSearchRunner(nullptr);
    MailBrowseTest::TearDown();
  }
  // The browse on the KeyWord tab with the word chosen.
  // The KeyWord tab without a chosen word opens the word list at once,
  // where the user takes the word; the word accepted again is then unique.
  void onKeyWord(MailBrowse& b, const std::string& word) {
    b.open();
    b.fields().XKEYWORD = word;
    lookupAnswer = 1;
    b.selectTab(v32::TabKeyWord);
    lookupAnswer = 0;
    EXPECT_EQ(lookupsOpened, std::vector<v32::LookupKind>{v32::LookupKind::Word});
    b.acceptKeyWord(word, false);
  }
  // The search window replaced: it "finds" these mails with these words.
  static void searchFinds(std::vector<uint32_t> ids, std::vector<std::string> words,
                          std::vector<std::string> phrase = {}, int32_t response = 1) {
    v32::setProSearchRunner([=](ProSearchQueues& q, int32_t type) {
      EXPECT_EQ(type, 2);
      q.results.clear();
      for (uint32_t id : ids) q.results.push_back({id, {}});
      q.hitWords.clear();
      for (const std::string& w : words) q.hitWords.push_back({rt::Str<40>(w)});
      q.phrase.clear();
      for (const std::string& w : phrase) q.phrase.push_back({rt::Str<40>(w), 0});
      q.state.PHRASEMODE = phrase.empty() ? 0 : 1;
      GlobalResponse = response;
    });
  }
};

// "ab ab ab ..." of 60000 characters (three pages) with "ox" in place of
// the k-th "ab" for each k.
std::string longText(std::initializer_list<int> at) {
  std::string t;
  for (int i = 0; i < 20000; ++i) t += "ab ";
  for (int k : at) t.replace(static_cast<size_t>(3 * k), 2, "ox");
  return t;
}

TEST_F(MailHitsTest, NextHitStepsInPositionOrderAcrossPagesAndFromTheCaret) {
  addMail(101, 80000, 100, "S", kBaker, kOwner, kOwner, 0, longText({10, 20, 30, 40, 10000, 16500}));
  addWord(900, "OX", 1);
  indexWord(900, 101);
  MailBrowse b;
  onKeyWord(b, "ox");
  ASSERT_EQ(shown(b), (std::vector<uint32_t>{101}));
  ASSERT_EQ(b.pageCount(), 3);
  // "Subject: S" CR LF CR LF stands before the text: 14 characters.
  const std::vector<std::pair<int, int>> expected = {{45, 46},     {75, 76},     {105, 106},
                                                     {135, 136},   {30015, 30016}, {49515, 49516}};
  EXPECT_EQ(hitsOf(b), expected);
  EXPECT_EQ(b.text().currentHit(), 1) << "the first hit is selected at once";
  EXPECT_EQ(selected(b), "ox");
  EXPECT_FALSE(b.text().previousHitEnabled());
  EXPECT_TRUE(b.text().nextHitEnabled());

  // The caret placed after the third hit: Next goes to the fourth.
  b.text().setSelection(110, 109);
  ASSERT_TRUE(b.text().nextHit());
  EXPECT_EQ(b.text().currentHit(), 4);
  EXPECT_EQ(b.text().selectionStart(), 135);
  ASSERT_TRUE(b.text().nextHit());
  EXPECT_EQ(b.currentPage(), 2) << "the fifth hit lies on the second page";
  EXPECT_EQ(b.text().selectionStart() + b.pageOffset(), 30015);
  EXPECT_EQ(selected(b), "ox");
  ASSERT_TRUE(b.text().nextHit());
  EXPECT_EQ(b.currentPage(), 3);
  EXPECT_EQ(selected(b), "ox");
  EXPECT_FALSE(b.text().nextHitEnabled());
  EXPECT_FALSE(b.text().nextHit()) << "no hit after the last";
  EXPECT_TRUE(b.text().previousHitEnabled());

  ASSERT_TRUE(b.text().previousHit());
  EXPECT_EQ(b.currentPage(), 2);
  EXPECT_EQ(b.text().currentHit(), 5);
  // Back one page: its first hit on or after the page's start is selected.
  b.previousPage();
  EXPECT_EQ(b.currentPage(), 1);
  EXPECT_EQ(b.text().currentHit(), 1);
  EXPECT_EQ(selected(b), "ox");
  // Forward again to page 3, past page 2: page 3 holds the last hit.
  b.nextPage();
  EXPECT_EQ(b.text().currentHit(), 5);
  b.nextPage();
  EXPECT_EQ(b.text().currentHit(), 6);
  EXPECT_FALSE(b.text().nextHitEnabled());
}

TEST_F(MailHitsTest, APageWithoutItsOwnHitPointsBeforeTheNextOne) {
  addMail(101, 80000, 100, "S", kBaker, kOwner, kOwner, 0, longText({10, 16500}));
  addWord(900, "OX", 1);
  indexWord(900, 101);
  MailBrowse b;
  onKeyWord(b, "ox");
  b.nextPage();
  EXPECT_EQ(b.currentPage(), 2);
  EXPECT_EQ(b.text().currentHit(), 1) << "just before the hit of page 3";
  EXPECT_EQ(selected(b), "");
  EXPECT_FALSE(b.text().previousHitEnabled());
  EXPECT_TRUE(b.text().nextHitEnabled());
  ASSERT_TRUE(b.text().nextHit());
  EXPECT_EQ(b.currentPage(), 3);
  EXPECT_EQ(selected(b), "ox");
}

// Back at a bookmark set on the KeyWord tab, the text shows the word's hits
// again, also when the current mail is the same.
TEST_F(MailHitsTest, ABookmarkOnTheKeyWordTabComesBackWithItsHits) {
  addMail(101, 80000, 100, "S", kBaker, kOwner, kOwner, 0, "an ox and an ox");
  addWord(900, "OX", 1);
  indexWord(900, 101);
  MailBrowse b;
  onKeyWord(b, "ox");
  ASSERT_EQ(hitsOf(b).size(), 2u);
  b.toggleBookmark();
  b.selectTab(v32::TabDate);
  ASSERT_EQ(+b.context().XMAILID, 101u);
  EXPECT_TRUE(b.text().hits().empty()) << "no hits outside the KeyWord tab";
  b.toggleBookmark();
  EXPECT_EQ(b.tab(), v32::TabKeyWord);
  EXPECT_EQ(hitsOf(b).size(), 2u);
  EXPECT_EQ(selected(b), "ox");
}

TEST_F(MailHitsTest, AStandardSearchHitInTheSubjectShowsTheSubjectLine) {
  addMail(101, 80000, 100, "Lunch at noon", kBaker, kOwner, kOwner, 0, "See you at lunch.");
  addMail(102, 80001, 100, "Other", kOwner, kBaker, kOwner, 0, "Nothing here.");
  MailBrowse b;
  b.open();
  EXPECT_EQ(b.pageText(), "Nothing here.") << "no subject line outside highlight mode";
  EXPECT_TRUE(b.text().hits().empty());
  SearchState.MatchCase = 0;
  SearchState.WholeWords = 0;
  SearchState.SearchText = "LUNCH";
  SearchState.FoundMsgId = 101;
  SearchState.NewSearch = 1;
  b.showFound();
  EXPECT_EQ(uint32_t{b.context().XMAILID}, 101u);
  EXPECT_EQ(b.pageText(), "Subject: Lunch at noon\r\n\r\nSee you at lunch.");
  EXPECT_EQ(hitsOf(b), (std::vector<std::pair<int, int>>{{10, 14}, {38, 42}}));
  EXPECT_EQ(selected(b), "Lunch");
  EXPECT_EQ(SearchState.NewSearch, 0);
  // The next mail shown without a search: its text alone, no hits.
  selectMail(b, 102);
  EXPECT_EQ(b.pageText(), "Nothing here.");
  EXPECT_TRUE(b.text().hits().empty());
}

TEST_F(MailHitsTest, AProfessionalSearchFromTheDateTabShowsTheSearchTabWithItsWords) {
  addMail(101, 80000, 100, "Bread", kBaker, kOwner, kOwner, 0, "fresh bread and more Bread");
  addMail(102, 80001, 100, "Rolls", kOwner, kBaker, kOwner, 0, "no match");
  addMail(103, 80002, 100, "Cake", kBaker, kOwner, kOwner, 0, "cake with bread crumbs");
  addWord(900, "BREAD", 2);
  indexWord(900, 101);
  indexWord(900, 103);
  MailBrowse b;
  b.open();
  EXPECT_FALSE(b.searchTabShown());
  searchFinds({101, 103, 555}, {"BREAD"});  // 555 is gone
  b.professionalSearch();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(b.searchTabShown());
  EXPECT_EQ(b.tab(), v32::TabSearch);
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{103, 101}));
  EXPECT_EQ(Search.records(), 2);
  EXPECT_EQ(b.title(), " Mail database: Office Mail [2]");
  EXPECT_EQ(b.pageText(), "Subject: Cake\r\n\r\ncake with bread crumbs");
  EXPECT_EQ(hitsOf(b), (std::vector<std::pair<int, int>>{{28, 32}}));
  EXPECT_EQ(selected(b), "bread");
  selectMail(b, 101);
  EXPECT_EQ(hitsOf(b).size(), 3u) << "subject and both words of the text";
  EXPECT_EQ(selected(b), "Bread");

  // Within the previous result, on the Search tab: only 101 stays.
  searchFinds({101, 102}, {"BREAD"});
  b.professionalSearch();
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{101}));

  // A cancelled search keeps what was found.
  searchFinds({}, {}, {}, 2);
  b.professionalSearch();
  EXPECT_EQ(b.tab(), v32::TabSearch);
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{101}));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MailHitsTest, APhraseIsHighlightedWhereItsFirstWordAlsoStandsAloneBeforeIt) {
  addMail(101, 80000, 100, "Cars", kBaker, kOwner, kOwner, 0, "a red bike, a red red car");
  addWord(900, "RED", 1);
  indexWord(900, 101);
  MailBrowse b;
  b.open();
  searchFinds({101}, {"CAR", "RED"}, {"RED", "CAR"});
  b.professionalSearch();
  ASSERT_EQ(b.tab(), v32::TabSearch);
  // "Subject: Cars" CR LF CR LF: 17 characters before the text.
  EXPECT_EQ(hitsOf(b), (std::vector<std::pair<int, int>>{{36, 42}}));
  EXPECT_EQ(selected(b), "red car");
}

TEST_F(MailHitsTest, EmptyResultsAndAnUnindexedDatabase) {
  addMail(101, 80000, 100, "Bread", kBaker, kOwner, kOwner, 0, "bread");
  addMail(102, 80001, 100, "Rolls", kOwner, kBaker, kOwner, 0, "rolls");
  MailBrowse b;
  b.open();
  searchFinds({101}, {"BREAD"});
  b.professionalSearch();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, " Database not indexed!");
  EXPECT_EQ(boxes.shown[0].text,
            "You cannot use the Professional search if the database is not indexed. Please run "
            "Build Word Index from the Indexing menu.");
  EXPECT_EQ(b.tab(), v32::TabDate);
  EXPECT_FALSE(b.searchTabShown());

  addWord(900, "BREAD", 1);
  indexWord(900, 101);
  b.professionalSearch();
  ASSERT_EQ(b.tab(), v32::TabSearch);
  // From another tab, a search that finds nothing in the view only hides
  // the Search tab; the old result stays in the file.
  b.selectTab(v32::TabSubject);
  searchFinds({555}, {"BREAD"});
  b.professionalSearch();
  EXPECT_FALSE(b.searchTabShown());
  EXPECT_EQ(b.tab(), v32::TabSubject);
  EXPECT_EQ(Search.records(), 1);
  EXPECT_EQ(boxes.shown.size(), 1u);

  // From the Search tab: the file is emptied and the Date tab shown.
  searchFinds({101}, {"BREAD"});
  b.professionalSearch();
  ASSERT_EQ(b.tab(), v32::TabSearch);
  searchFinds({102}, {"ROLLS"});  // not in the previous result
  b.professionalSearch();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].caption, " Search failed!");
  EXPECT_EQ(boxes.shown[1].text, "No messages found!");
  EXPECT_EQ(b.tab(), v32::TabDate);
  EXPECT_FALSE(b.searchTabShown());
  EXPECT_EQ(Search.records(), 0);
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{102, 101}));
}

// Each result empties the Search file and writes it again; the windows that
// had it open (the browse, a standard search window) keep it open, so the
// Search tab still shows the result after the other window has closed.
TEST_F(MailHitsTest, TheSearchFileStaysOpenForEveryWindowThatHadIt) {
  addMail(101, 80000, 100, "Oats", kBaker, kOwner, kOwner, 0, "oats");
  addMail(102, 80001, 100, "Oats", kOwner, kBaker, kOwner, 0, "oats");
  addWord(900, "OATS", 2);
  indexWord(900, 101);
  indexWord(900, 102);
  MailBrowse b;
  b.open();
  auto finder = std::make_unique<v32::StandardSearch>(v32::SearchKind::Mail);
  const int32_t holders = vm::fileOpenCount(FnSearch);
  for (std::vector<uint32_t> found : {std::vector<uint32_t>{101, 102}, {102}}) {
    searchFinds(found, {"OATS"});
    b.professionalSearch();
    ASSERT_EQ(b.tab(), v32::TabSearch);
    EXPECT_EQ(vm::fileOpenCount(FnSearch), holders);
  }
  finder.reset();  // the standard search window closes
  b.selectTab(v32::TabDate);
  b.selectTab(v32::TabSearch);
  EXPECT_EQ(shown(b), std::vector<uint32_t>{102});
}

TEST_F(MailHitsTest, APartnerFilterKeepsOnlyThatPartnersMails) {
  addPerson(3, "Cole", "", "cole@x", 1, 0);
  addMail(101, 80000, 100, "A", kBaker, kOwner, kOwner, 0, "word");
  addMail(102, 80001, 100, "B", 3, kOwner, kOwner, 0, "word");
  addMail(103, 80002, 100, "C", kOwner, kBaker, kOwner, 0, "word");
  addWord(900, "WORD", 3);
  for (uint32_t id : {101u, 102u, 103u}) indexWord(900, id);
  MailBrowse b;
  b.open();
  selectMail(b, 103);  // partner Baker
  b.selectTab(v32::TabPartner);
  ASSERT_EQ(uint32_t{b.context().XPAIRID}, kBaker);
  searchFinds({101, 102, 103}, {"WORD"});
  b.professionalSearch();
  EXPECT_EQ(b.tab(), v32::TabSearch);
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{103, 101}));
  EXPECT_EQ(uint32_t{b.context().XPAIRID}, 0u) << "the Search tab shows no filter";
}

TEST_F(MailHitsTest, TheHitsFollowTheKeyWordAndTheTabWhenTheMailStays) {
  addMail(101, 80000, 100, "S", kBaker, kOwner, kOwner, 0, "bread and rolls");
  addWord(900, "BREAD", 1);
  addWord(901, "ROLLS", 1);
  indexWord(900, 101);
  indexWord(901, 101);
  MailBrowse b;
  onKeyWord(b, "bread");
  EXPECT_EQ(selected(b), "bread");
  b.acceptKeyWord("rolls", false);
  EXPECT_EQ(selected(b), "rolls");
  b.selectTab(v32::TabDate);
  EXPECT_EQ(b.pageText(), "bread and rolls");
  EXPECT_TRUE(b.text().hits().empty());
}

}  // namespace

// The forum browse's logic over a small forum: the order of each tab, the
// thread, section and person filters with previous and next, the locators
// and the type-ahead, the marks and the effective mark colours, the text of
// the current message, and the standard search's and the thread tree's
// events moving the browse.
#include "vellam32/browse/forumbrowse.h"

#include "tests/vellam32/browse/forum_fixture.h"
#include "vellam32/browse/searchstate.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/settings.h"

namespace {

using browsetest::ForumBrowseTest;
using v32::ForumBrowse;
using Ids = std::vector<uint32_t>;

// The record ids of the three persons, numbered in the order of their last names, which is also
// the order in which previous and next step through them.
constexpr uint32_t kAdams = 1, kBaker = 2, kCole = 3;
// The text colours expected on a row whose effective mark is keep or delete; a row without a mark
// has -1.
constexpr int32_t kKeep = 8388608, kDelete = 255;

// Runs the browse's logic without its window over eight messages in four threads, two sections and
// three persons. By heading the threads run Apple pie (4), Baguettes (2), Cheesecake (3), Rye
// loaves (1), so heading order differs from number order and crosses the sections. The expected
// lists follow from the rows written here, so a changed row means working them out again.
class ForumBrowseLogicTest : public ForumBrowseTest {
 protected:
  void SetUp() override {
    ForumBrowseTest::SetUp();
    addPerson(kAdams, "Adams", "Ann", "ann@adams", 3, 3);
    // Baker really sends three messages, 101, 104 and 106. The different stored count shows
    // whether a title counts rows or takes the person's record.
    addPerson(kBaker, "Baker", "Bob", "bob@bake", 7, 3);  // a stored sent count of 7
    addPerson(kCole, "Cole", "Cy", "cy@cole", 2, 2);
    addSection(10, 1, "Bread", 5);
    addSection(20, 2, "Cakes", 3, 1);  // keep
    // Threads are written before the messages, because addMessage copies the section and the
    // heading from the thread's record. The last number is the thread's message count, which
    // agrees with the rows below.
    addThread(1, 10, "Rye loaves", 3);
    addThread(2, 10, "Baguettes", 2);
    addThread(3, 20, "Cheesecake for the weekend", 2, 2);  // delete
    addThread(4, 20, "Apple pie", 1);
    // id, thread, from, to, date, replied-to
    addMessage(101, 1, kBaker, kAdams, 80000);
    // The numbers 108 and 109 stay free, so that a test can ask for a message that does not exist.
    addMessage(102, 2, kAdams, kBaker, 80001);
    addMessage(103, 1, kCole, kBaker, 80002, 101, 0, "Fresh rye loaf, baked at dawn. Rye!");
    addMessage(104, 3, kBaker, kCole, 80003);
    addMessage(105, 4, kAdams, kCole, 80004);
    addMessage(106, 2, kBaker, kAdams, 80005);
    addMessage(107, 1, kAdams, kBaker, 80006, 103);
    addMessage(110, 3, kCole, kAdams, 80007);
  }
  // Stores the tab the browse opens on; it has to be called before open().
  void openOn(int32_t tab) {
    std::string unused;
    Konfig(KonfigSet2, CfgForumTab, tab, unused);
  }
  std::vector<std::string> beeps;
};

TEST_F(ForumBrowseLogicTest, EachTabListsItsMessagesInItsOrderAndFiltersByTheCurrentRow) {
  ForumBrowse b;
  b.open();
  EXPECT_EQ(b.tab(), v32::ForumMsgNo);
  EXPECT_EQ(b.title(), " Forum database: Bakers Forum Messages [8]");
  EXPECT_EQ(b.prompt(), " Find MsgNo ");
  EXPECT_EQ(shown(b), (Ids{110, 107, 106, 105, 104, 103, 102, 101})) << "highest number first";
  const rt::ui::ListRow& first = b.list().row(0);
  ASSERT_EQ(first.cells.size(), 4u);
  EXPECT_EQ(first.cells[0], rt::ui::CellValue(std::string("Cheesecake for the weekend")));
  EXPECT_EQ(first.cells[1], rt::ui::CellValue(std::string("Cole,Cy cy@cole")));
  EXPECT_EQ(first.cells[2], rt::ui::CellValue(std::string("Adams,Ann ann@adams")));
  EXPECT_EQ(first.cells[3], rt::ui::CellValue(std::string("02 Cakes")));
  EXPECT_EQ(b.fields().XMESSAGE.clip(), "110");
  EXPECT_EQ(uint32_t{b.context().XMSGID}, 110u);

  // The Thread tab from 110: only its thread, the current message in view.
  b.selectTab(v32::ForumThread);
  // Message 110 belongs to thread 3, whose other message is 104; within a thread the lower number
  // comes first.
  EXPECT_EQ(shown(b), (Ids{104, 110}));
  EXPECT_EQ(currentId(b), 110u);
  EXPECT_EQ(b.fields().XTHRHEADER.clip(), "Cheesecake for the weekend");
  EXPECT_EQ(b.title(), " Forum database: Bakers Forum Messages [2]");
  EXPECT_EQ(b.prompt(), " Filter Thread ");

  b.selectTab(v32::ForumSection);
  // Apple pie's 105 comes before Cheesecake's 104 and 110, since the heading counts before the
  // message number.
  EXPECT_EQ(shown(b), (Ids{105, 104, 110})) << "by heading, thread, number within the section";
  EXPECT_EQ(b.fields().XSECTION.clip(), "02 Cakes");
  EXPECT_EQ(uint32_t{b.context().XSECSYSID}, 20u);
  EXPECT_EQ(b.title(), " Forum database: Bakers Forum Messages [3]");

  // Message 104 goes from Baker to Cole, so the next two tabs filter by two different persons
  // taken from the same row.
  selectMessage(b, 104);
  b.selectTab(v32::ForumSender);
  EXPECT_EQ(shown(b), (Ids{106, 104, 101})) << "Baker's, newest first";
  EXPECT_EQ(b.title(), " Forum database: Bakers Forum Messages [7]") << "the stored sent count";

  b.selectTab(v32::ForumReceiver);  // the receiver of 104: Cole
  EXPECT_EQ(shown(b), (Ids{105, 104}));

  b.selectTab(v32::ForumDate);
  EXPECT_EQ(shown(b), (Ids{110, 107, 106, 105, 104, 103, 102, 101}));
  EXPECT_EQ(currentId(b), 104u) << "the current message stays";
  EXPECT_EQ(b.prompt(), " Find Date ");
  // The Date tab has no filter, so the date moves the selection to 103, the message of that day,
  // and leaves the list whole.
  b.acceptDate(80002);
  EXPECT_EQ(currentId(b), 103u);

  // A number that does not exist stands where it would in key order.
  b.selectTab(v32::ForumMsgNo);
  b.acceptMessageNumber(109);
  // With the highest number first, 109 would stand between 110 and 107, and the browse settles on
  // the row after that place.
  EXPECT_EQ(currentId(b), 107u);
  b.acceptMessageNumber(104);
  EXPECT_EQ(currentId(b), 104u);
}

TEST_F(ForumBrowseLogicTest, OpeningTabsAndTheTypeAheadThatEndsEveryFilter) {
  openOn(v32::ForumThread);
  {
    ForumBrowse b;
    b.open();
    EXPECT_EQ(b.tab(), v32::ForumThread);
    // No thread is chosen at open, so the threads follow one another by heading: 105, then 102 and
    // 106, then 104 and 110, then 101, 103 and 107.
    EXPECT_EQ(shown(b), (Ids{105, 102, 106, 104, 110, 101, 103, 107})) << "every thread";
    selectMessage(b, 104);
    // Choosing the tab that is already open still takes the filter from the current row.
    b.selectTab(v32::ForumThread);
    EXPECT_EQ(shown(b), (Ids{104, 110}));
    ASSERT_TRUE(b.typeAhead(Qt::Key_R + 256));
    EXPECT_EQ(currentId(b), 101u) << "the first message of the first thread from R";
    EXPECT_EQ(shown(b).size(), 8u);
    EXPECT_EQ(uint32_t{b.context().XTHREADNUMBER}, 0u);
    EXPECT_TRUE(b.fields().XTHRHEADER.blank());
    EXPECT_EQ(b.title(), " Forum database: Bakers Forum Messages [8]");
  }
  openOn(v32::ForumSection);
  ForumBrowse b;
  b.open();
  EXPECT_EQ(b.list().rows(), 0) << "no section chosen yet";
  EXPECT_EQ(b.title(), " Forum database: Bakers Forum Messages [0]");
  EXPECT_TRUE(b.fields().XMESSAGE.blank());
  // The section lookup alone is replaced; its 0 means that nothing was chosen.
  v32::ForumLookups l = v32::defaultForumLookups();
  l.section = [](uint32_t&, std::string&, uint32_t&, bool) -> uint8_t { return 0; };
  b.setLookups(l);
  b.acceptSection("zz", false);
  EXPECT_EQ(uint32_t{b.context().XSECSYSID}, 10u) << "a failed lookup takes the lowest-numbered section";
  // Section 10 holds Baguettes (102, 106) and Rye loaves (101, 103, 107), again by heading.
  EXPECT_EQ(shown(b), (Ids{102, 106, 101, 103, 107}));
  // Typing within the section keeps it.
  ASSERT_TRUE(b.typeAhead(Qt::Key_R + 256));
  // R finds Rye loaves as on the Thread tab, but here the filter stays.
  EXPECT_EQ(currentId(b), 101u);
  EXPECT_EQ(uint32_t{b.context().XSECSYSID}, 10u);
}

TEST_F(ForumBrowseLogicTest, PreviousAndNextStepThreadsSectionThreadsAndPersons) {
  ForumBrowse b;
  int beeped = 0;
  b.setBeep([&] { ++beeped; });
  b.open();
  selectMessage(b, 104);  // Cheesecake, section 20
  b.selectTab(v32::ForumThread);
  // Next in heading order goes into another section.
  ASSERT_TRUE(b.filterStep(true));
  // Cheesecake is in section 20 and Rye loaves, the next heading, in section 10.
  EXPECT_EQ(shown(b), (Ids{101, 103, 107}));
  EXPECT_EQ(b.fields().XTHRHEADER.clip(), "Rye loaves");
  EXPECT_EQ(b.title(), " Forum database: Bakers Forum Messages [3]");
  // A step past the end returns false, beeps once and leaves both list and filter as they were.
  EXPECT_FALSE(b.filterStep(true)) << "Rye loaves is the last heading";
  EXPECT_EQ(beeped, 1);
  EXPECT_EQ(shown(b), (Ids{101, 103, 107})) << "nothing changes";
  ASSERT_TRUE(b.filterStep(false));
  EXPECT_EQ(shown(b), (Ids{104, 110}));
  // Locate: the filter becomes the selected row's thread.
  b.acceptThread("", false);
  EXPECT_EQ(shown(b).size(), 8u) << "a blank thread field removes the filter";
  EXPECT_EQ(currentId(b), 104u);
  selectMessage(b, 105);
  // Message 105 is the one message of Apple pie, so the list shrinks to a single row.
  ASSERT_TRUE(b.locate());
  EXPECT_EQ(shown(b), (Ids{105}));
  EXPECT_FALSE(b.filterStep(false)) << "Apple pie is the first heading";

  // Section tab: the next thread of the same section, a beep at its last.
  selectMessage(b, 105);
  b.selectTab(v32::ForumSection);
  EXPECT_EQ(shown(b), (Ids{105, 104, 110}));
  // On this tab a step moves the selection to the next thread's first message; the section remains
  // the filter.
  ASSERT_TRUE(b.filterStep(true));
  EXPECT_EQ(currentId(b), 104u) << "the first message of Cheesecake";
  EXPECT_EQ(uint32_t{b.context().XSECSYSID}, 20u);
  // Counted afresh, so that beeps from the steps above do not matter.
  const int before = beeped;
  selectMessage(b, 110);
  EXPECT_FALSE(b.filterStep(true)) << "the section's last thread";
  EXPECT_EQ(beeped, before + 1);

  // Sender tab: the neighbouring sender with its stored count.
  selectMessage(b, 104);
  b.selectTab(v32::ForumSender);  // Baker
  ASSERT_TRUE(b.filterStep(false));
  EXPECT_EQ(b.fields().XSENDERLN.clip(), "Adams");
  EXPECT_EQ(shown(b), (Ids{107, 105, 102}));
  EXPECT_FALSE(b.filterStep(false));
  // From Adams the first step leads to Baker and the second to Cole, the last sender.
  ASSERT_TRUE(b.filterStep(true));
  ASSERT_TRUE(b.filterStep(true));
  EXPECT_EQ(b.fields().XSENDERLN.clip(), "Cole");
  EXPECT_EQ(b.title(), " Forum database: Bakers Forum Messages [2]");
  EXPECT_FALSE(b.filterStep(true));
}

TEST_F(ForumBrowseLogicTest, FilterFieldsTakeTheLookupsAnswerOrRemoveTheFilter) {
  ForumBrowse b;
  b.open();
  v32::ForumLookups l = v32::defaultForumLookups();
  // The lookups hold this by reference, so setting it to 1 or 0 switches between a choice made and
  // one refused without installing them again.
  uint8_t answer = 1;
  l.thread = [&](uint32_t& id, std::string& text, uint32_t& count, bool) -> uint8_t {
    id = answer ? 2 : 0;
    text = "Baguettes";
    count = 2;
    return answer;
  };
  // The received count comes before the sent count among the results; Cole has 2 of each.
  l.others.person = [&](uint32_t& id, bool, std::string& last, std::string& first, int32_t,
                        uint32_t& received, uint32_t& sent) -> uint8_t {
    id = answer ? kCole : 0;
    last = "Cole";
    first = "Cy";
    received = 2;
    sent = 2;
    return answer;
  };
  l.others.word = [](uint32_t&, std::string&, uint32_t&, bool) -> uint8_t { return 0; };
  b.setLookups(l);
  b.selectTab(v32::ForumThread);
  b.acceptThread("Bag", false);
  EXPECT_EQ(shown(b), (Ids{102, 106}));
  EXPECT_EQ(uint32_t{b.context().XTHREADNUMBER}, 2u);
  answer = 0;
  b.acceptThread("Nothing", true);
  // A refused lookup gives id 0, which clears the thread filter instead of keeping Baguettes.
  EXPECT_EQ(uint32_t{b.context().XTHREADNUMBER}, 0u);
  EXPECT_TRUE(b.fields().XTHRHEADER.blank());
  EXPECT_EQ(shown(b).size(), 8u);

  b.selectTab(v32::ForumReceiver);
  answer = 1;
  b.acceptPerson("Co", false);
  // Messages 105 and 104 are the two sent to Cole, newest first.
  EXPECT_EQ(shown(b), (Ids{105, 104}));
  answer = 0;
  b.acceptPerson("Xy", false);
  EXPECT_EQ(uint32_t{b.context().XRECEIVEID}, 0u);
  EXPECT_EQ(shown(b).size(), 8u);

  // A key word that is not taken falls back to the first tab.
  b.selectTab(v32::ForumKeyWord);
  EXPECT_EQ(b.tab(), v32::ForumMsgNo) << "the empty view asked for a word, which was cancelled";
  EXPECT_EQ(b.prompt(), " Find MsgNo ");
}

TEST_F(ForumBrowseLogicTest, MarksColourAtOnceAndAThreadOrSectionMarkShowsOnUnmarkedMessages) {
  ForumBrowse b;
  b.open();
  // Selects the message as a side effect, so the row asked about becomes the one that the next
  // mark() works on.
  auto fg = [&](uint32_t id) {
    selectMessage(b, id);
    return b.list().selected()->colors[0].normalFg;
  };
  // Thread 3 is marked delete and its section 20 keep: the thread's mark comes before the
  // section's.
  EXPECT_EQ(fg(110), kDelete) << "its thread is marked delete";
  EXPECT_EQ(fg(105), kKeep) << "its section is marked keep";
  EXPECT_EQ(fg(101), -1);
  selectMessage(b, 101);
  ASSERT_TRUE(b.mark(2));
  // The last cell is checked here and the first one elsewhere, as a mark colours the row across
  // its columns.
  EXPECT_EQ(b.list().selected()->colors[3].normalFg, kDelete);
  // The record is read again from the file, which shows that the mark did not stay in the list
  // alone.
  MsgNmbr.clear();
  MSG.MSGNUMBER = 101;
  ASSERT_EQ(MsgNmbr.get(MSG_IdKey), 0);
  EXPECT_EQ(MSG.DUMMY, 2) << "written at once";
  selectMessage(b, 104);
  ASSERT_TRUE(b.mark(1));
  EXPECT_EQ(fg(104), kKeep) << "the message's own mark comes first";
  selectMessage(b, 104);
  ASSERT_TRUE(b.mark(0));
  EXPECT_EQ(fg(104), kDelete) << "normal again: its thread's mark";
  // This value in memory must not colour 102, whose message, thread and section carry no mark;
  // refreshMarks replaces it with the one from the database's record.
  Mem.ForumCheck = 1;
  b.refreshMarks();
  EXPECT_EQ(fg(102), -1) << "the database record's own mark is read again (none)";
}

TEST_F(ForumBrowseLogicTest, TheCurrentMessagesTextAndTheStandardSearchAndTreeEvents) {
  ForumBrowse b;
  b.open();
  selectMessage(b, 103);
  EXPECT_EQ(b.pageText(), "Fresh rye loaf, baked at dawn. Rye!");
  EXPECT_EQ(b.fields().XREFMSG.clip(), "101");
  EXPECT_EQ(b.fields().XDATE, 80002);
  EXPECT_TRUE(b.text().hits().empty());

  // A standard-search hit: the list moves there and the text shows the hits.
  selectMessage(b, 110);
  SearchState.FoundMsgId = 103;
  SearchState.SearchText = "RYE";
  SearchState.MatchCase = 0;
  SearchState.NewSearch = 1;
  b.showFound(true);
  EXPECT_EQ(currentId(b), 103u);
  // Without regard to case, RYE matches once in the heading Rye loaves and twice in the text, in
  // "rye loaf" and "Rye!".
  EXPECT_EQ(b.text().hits().size(), 3u) << "the heading above the text and two in it";
  // Showing the hit uses up the new-search flag.
  EXPECT_EQ(SearchState.NewSearch, 0);
  b.showFound(false);  // the tree's EvTreeGoto: no hits
  EXPECT_TRUE(b.text().hits().empty());

  // The tree's double click while on the Sender tab: the Thread tab at that
  // message, with a bookmark back.
  selectMessage(b, 104);
  b.selectTab(v32::ForumSender);
  // Stands in for the tree, which passes its target through the stored context and FoundMsgId;
  // restoreContext then takes tab, thread and message from there.
  ContextGroup tree;
  tree.SORTORDER = v32::ForumThread;
  tree.XTHREADNUMBER = 1;
  tree.XTHREADALPHA = "Rye loaves";
  tree.XMSGID = 107;
  Context(ContextStore, tree);
  SearchState.FoundMsgId = 107;
  b.restoreContext();
  EXPECT_EQ(b.tab(), v32::ForumThread);
  EXPECT_EQ(shown(b), (Ids{101, 103, 107}));
  EXPECT_EQ(currentId(b), 107u);
  EXPECT_EQ(b.fields().XTHRHEADER.clip(), "Rye loaves");
  EXPECT_EQ(b.title(), " Forum database: Bakers Forum Messages [3]");
  // Following the tree sets the bookmark by itself, at the Sender tab on 104 where the browse
  // stood.
  ASSERT_TRUE(b.bookmarkSet());
  b.toggleBookmark();
  EXPECT_EQ(b.tab(), v32::ForumSender);
  EXPECT_EQ(shown(b), (Ids{106, 104, 101}));
  EXPECT_EQ(currentId(b), 104u);
  ContextGroup stored;
  // Fetching the context again shows that the return to the bookmark overwrote what the tree had
  // stored.
  Context(ContextFetch, stored);
  EXPECT_EQ(stored.SORTORDER, v32::ForumSender) << "the context follows the browse";
  EXPECT_EQ(uint32_t{stored.XSENDID}, kBaker);
}

TEST_F(ForumBrowseLogicTest, OpenedOnTheDateTabItsPromptAsksToSearchUntilATabIsChosen) {
  openOn(v32::ForumDate);
  ForumBrowse b;
  b.open();
  EXPECT_EQ(b.prompt(), " Search Date ");
  EXPECT_EQ(shown(b), (Ids{110, 107, 106, 105, 104, 103, 102, 101}));
  // Leaving the tab and coming back changes the prompt; the wording at open does not return.
  b.selectTab(v32::ForumMsgNo);
  b.selectTab(v32::ForumDate);
  EXPECT_EQ(b.prompt(), " Find Date ");
}

TEST_F(ForumBrowseLogicTest, ANewsgroupHasNoSectionColumnAndItsOwnCaption) {
  // The kind has to be set before the browse opens, since the tabs, the columns and the caption
  // depend on it.
  Mem.ForumType = KindNewsgroup;
  openOn(v32::ForumSection);
  ForumBrowse b;
  b.open();
  EXPECT_TRUE(b.newsgroup());
  EXPECT_EQ(b.tab(), v32::ForumMsgNo) << "the hidden Section tab is not opened";
  EXPECT_EQ(b.list().row(0).cells.size(), 3u);
  EXPECT_EQ(b.title(), " Newsgroup database: Bakers Forum Messages [8]");
  // Asking for the hidden tab later has no more effect than the stored setting: the browse stays
  // on message numbers.
  b.selectTab(v32::ForumSection);
  EXPECT_EQ(b.tab(), v32::ForumMsgNo);
}

}  // namespace

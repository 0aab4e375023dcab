// The standard text search: the scan over the views of the mail browse
// (hits in order, the end of the view and the start over, scope, direction,
// the date range, filters and tab changes, progress), the forum views it
// walks without a forum browse (Date tab, thread headings, key word tab),
// and the window driven from the mail browse.
#include "vellam32/browse/mailfind.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "runtime/text/datetime.h"
#include "runtime/ui/registry.h"
#include "tests/vellam32/browse/mail_fixture.h"
#include "vellam32/browse/browsemail.h"
#include "vellam32/browse/browsetools.h"
#include "vellam32/browse/mailfind_window.h"
#include "vellam32/browse/prosearch_browse.h"
#include "vellam32/browse/searchstate.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/settings.h"

namespace {

using browsetest::MailBrowseTest;
using frametest::pump;
using v32::StandardSearch;
using Step = v32::StandardSearch::Step;

// Drives the scan without any window. The search reads its view from the stored mail context, so a
// test chooses the view with setContext, starts with next and then ticks until a hit or the end.
class StandardSearchTest : public MailBrowseTest {
 protected:
  void SetUp() override {
    MailBrowseTest::SetUp();
    // Taken once, so the mails' dates and the expected date range of a test are reckoned from the
    // same day.
    today = rt::today();
    addPerson(1, "Owner", "Olga", "olga@home", 0, 0);
    addPerson(2, "Baker", "Bob", "bob@bake", 0, 0);
    addPerson(3, "Carter", "Cay", "cay@cart", 0, 0);
  }
  void setContext(uint8_t tab, uint32_t total, uint32_t current = 0, uint32_t pair = 0,
                  const std::string& pairAlpha = {}) {
    MailContextGroup c;
    c.SORTORDER = tab;
    // The number of mails in the view, which becomes the range of the progress bar.
    c.MAXNUMBER = total;
    c.XMAILID = current;
    c.XPAIRID = pair;
    c.XPAIRALPHA = pairAlpha;
    MailContext(ContextStore, c);
  }
  // Ticks until the scan stops; the hit's message or 0 at the end of the view.
  static uint32_t run(StandardSearch& s) {
    // The limit turns a scan that never ends into a failed test instead of a hang.
    for (int i = 0; i < 10000; ++i) {
      const Step step = s.tick();
      if (step == Step::Hit) return SearchState.FoundMsgId;
      // Every other result counts as no hit, so 0 comes back both at the end of the view and when
      // no scan was started.
      if (step != Step::Working) return 0;
    }
    ADD_FAILURE() << "the scan does not end";
    return 0;
  }
  static uint32_t find(StandardSearch& s, const std::string& text) {
    // Stands for typing the text and pressing Next once. Calling it again with the same text goes
    // on after the last hit; after a 0 from the end of the view, the next call starts over.
    SearchState.SearchText = text;
    if (!s.next()) return 0;
    return run(s);
  }
  int32_t today = 0;
};

TEST_F(StandardSearchTest, HitsInViewOrderThenTheEndOfTheViewAndAStartOver) {
  addMail(11, today - 3, 100, "Rolls", 2, 1, 1, 0, "Bring the flour, please.");
  addMail(12, today - 2, 100, "Flour prices", 1, 2, 1, 0, "As agreed.");
  addMail(13, today - 1, 100, "Crusts", 1, 3, 1, 0, "Nothing of it.");
  // Newest first, this mail would be the first hit for \"flour\". It lies beyond dateTo, which
  // starts as today, so the scan passes it by.
  addMail(14, today + 5, 100, "Flour from the future", 1, 3, 1);  // after today: never tested
  setContext(v32::TabDate, 4, 13);
  StandardSearch s(v32::SearchKind::Mail);
  // The lower end of the range is the date of the oldest mail, 11.
  EXPECT_EQ(s.dateFrom(), today - 3);
  EXPECT_EQ(s.dateTo(), today);
  EXPECT_EQ(s.batchSize(), 10);

  SearchState.SearchText = "";
  EXPECT_FALSE(s.next()) << "an empty search text does nothing";
  EXPECT_EQ(s.runState(), v32::RunOpened);

  // 13 is read first and has no match; 12 matches in its subject, so its text does not matter for
  // the hit code.
  EXPECT_EQ(find(s, "flour"), 12u);
  EXPECT_EQ(s.hitCode(), v32::HitSubject);
  EXPECT_EQ(SearchState.SearchText.clip(), "FLOUR") << "upper-cased while case is ignored";
  EXPECT_EQ(SearchState.NewSearch, 0) << "the hit is not the mail current at Next";
  // A hit stops the scan, and ticking alone does not take it up again; each further hit needs its
  // own Next.
  EXPECT_EQ(run(s), 0u) << "runs only after Next";
  ASSERT_TRUE(s.next());
  EXPECT_EQ(run(s), 11u);
  EXPECT_EQ(s.hitCode(), v32::HitText);
  ASSERT_TRUE(s.next());
  EXPECT_EQ(run(s), 0u);
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(SearchState.NewSearch, 1);
  EXPECT_EQ(find(s, "flour"), 12u) << "the fourth press starts again at the beginning";

  // Subject only passes over a hit in the text; case matters when asked.
  s.setScope(v32::ScopeSubjectOnly);
  EXPECT_EQ(find(s, "flour"), 0u);
  s.setScope(v32::ScopeSubjectAndText);
  // With case regarded the search text stays as typed. \"Flour prices\" in 12 no longer matches,
  // while the small \"flour\" in the text of 11 does.
  SearchState.MatchCase = 1;
  EXPECT_EQ(find(s, "flour"), 11u);
  SearchState.MatchCase = 0;
  SearchState.WholeWords = 1;
  // Only the start of a word in 11 and 12, so nothing is found while whole words are asked for.
  EXPECT_EQ(find(s, "flou"), 0u);
  SearchState.WholeWords = 0;

  // The other direction restarts at the other end of the view.
  EXPECT_EQ(find(s, "flour"), 12u);
  // The scan stood at 12, near the newest end. Changing the direction sends it to the oldest mail,
  // so 11 comes before 12 and the view ends beyond 13.
  s.setDirection(v32::DirectionBackward);
  EXPECT_EQ(find(s, "flour"), 11u);
  EXPECT_EQ(find(s, "flour"), 12u);
  EXPECT_EQ(find(s, "flour"), 0u);
}

TEST_F(StandardSearchTest, APartnerFilterEndsTheViewAndAChangedViewRestartsTheScan) {
  addMail(11, today - 3, 100, "Oats", 2, 1, 1);
  addMail(12, today - 2, 100, "Oats again", 1, 2, 1);
  addMail(13, today - 1, 100, "Oats for Cay", 1, 3, 1);
  // The view is Baker's: 11 and 12. Since 13 belongs to Carter, the change of partner further down
  // can be told by which mail is found.
  setContext(v32::TabPartner, 2, 12, 2, "Baker");
  StandardSearch s(v32::SearchKind::Mail);
  EXPECT_EQ(find(s, "oats"), 12u);
  EXPECT_EQ(find(s, "oats"), 11u);
  EXPECT_EQ(find(s, "oats"), 0u) << "Cay's mail lies outside the view";

  // Another partner on the same tab is another view: the scan starts there.
  EXPECT_EQ(find(s, "oats"), 12u);
  // The tab stays the same and only the partner changes, so the search has to compare the filter
  // as well as the tab to notice the new view.
  setContext(v32::TabPartner, 1, 13, 3, "Carter");
  EXPECT_EQ(find(s, "oats"), 13u);
  // Another tab: from the start of its view.
  setContext(v32::TabSubject, 3, 13);
  EXPECT_EQ(find(s, "oats"), 11u);
  EXPECT_EQ(find(s, "oats"), 12u);
}

TEST_F(StandardSearchTest, TopicKeyWordAndSearchResultViews) {
  // Every mail matches, so the order of the hits is the order of the view. The dates rise with the
  // ids, from nine days ago for 11 to six days ago for 14.
  for (uint32_t id = 11; id <= 14; ++id) addMail(id, today - 20 + int32_t(id), 100, "Wheat", 1, 2, 1);
  attachTopic(7, 12);
  attachTopic(7, 14);
  attachTopic(7, 99);  // a mail that is gone is skipped
  // Indexed in the order 13, 11, to show that the hits follow the message numbers and not the
  // order of adding.
  indexWord(5, 13);
  indexWord(5, 11);
  // Opens the search result file for this test; the counted close in the last line is its
  // counterpart, and both are needed to keep the count of users even.
  OP_CLOSE(OpOpenShared, FnSearch);
  Search.clear();
  for (uint32_t id : {11u, 12u, 13u, 14u}) {
    SEA.ID = id;
    ASSERT_EQ(Search.add(), 0);
  }
  MailContextGroup c;
  c.SORTORDER = v32::TabTopic;
  c.XTOPICSID = 7;
  MailContext(ContextStore, c);
  StandardSearch s(v32::SearchKind::Mail);
  EXPECT_EQ(find(s, "wheat"), 14u);
  EXPECT_EQ(find(s, "wheat"), 12u);
  EXPECT_EQ(find(s, "wheat"), 0u);

  c.SORTORDER = v32::TabKeyWord;
  // The topic id stays in the context, but the tab decides which filter counts.
  c.XSINDEXID = 5;
  MailContext(ContextStore, c);
  // The word's messages in the order of their numbers, as the index keeps them.
  EXPECT_EQ(find(s, "wheat"), 11u);
  EXPECT_EQ(find(s, "wheat"), 13u);
  EXPECT_EQ(find(s, "wheat"), 0u);
  c.XSINDEXID = 0;  // no word chosen: nothing in the view
  MailContext(ContextStore, c);
  EXPECT_EQ(find(s, "wheat"), 0u);

  // The Search tab starts at the browse's current mail; backward passes over it.
  c.SORTORDER = v32::TabSearch;
  c.XMAILID = 13;
  MailContext(ContextStore, c);
  EXPECT_EQ(find(s, "wheat"), 13u);
  EXPECT_EQ(SearchState.NewSearch, 1) << "the hit is the mail current at Next";
  EXPECT_EQ(find(s, "wheat"), 12u);
  s.setDirection(v32::DirectionBackward);
  EXPECT_EQ(find(s, "wheat"), 14u);
  EXPECT_EQ(find(s, "wheat"), 0u);

  // Another professional search result on the Search tab is another view:
  // the scan starts over at the browse's current mail of the new result.
  s.setDirection(v32::DirectionForward);
  EXPECT_EQ(find(s, "wheat"), 13u);
  EXPECT_EQ(find(s, "wheat"), 12u);
  v32::setProSearchRunner([](ProSearchQueues& q, int32_t) {
    q.results = {{11, {}}, {14, {}}};
    GlobalResponse = 1;
  });
  v32::BrowseProSearch pro;
  ASSERT_EQ(pro.search(2, true, {&Mail, &MasIdx, &Search}, [](SearchResultQ&) {}),
            v32::ProSearchOutcome::Found);
  v32::setProSearchRunner(nullptr);
  c.XMAILID = 14;
  MailContext(ContextStore, c);
  // The old scan stood at 12, and going on from there would give 11. Finding 14 first shows that
  // the new result was noticed although the tab is the same.
  EXPECT_EQ(find(s, "wheat"), 14u);
  EXPECT_EQ(find(s, "wheat"), 11u);
  EXPECT_EQ(find(s, "wheat"), 0u);
  OP_CLOSE(OpCloseCounted, FnSearch);
}

TEST_F(StandardSearchTest, TheProgressBarFollowsTheDateRangeAndTheBatchSize) {
  // Dates run from 399 days ago for mail 1 to 100 days ago for mail 300, one mail a day, so a date
  // bound cuts the view at a known mail.
  for (uint32_t id = 1; id <= 300; ++id) addMail(id, today - 400 + int32_t(id), 100, "Barley", 1, 2, 1);
  setContext(v32::TabDate, 300, 300);
  StandardSearch s(v32::SearchKind::Mail);
  int redraws = 0;
  s.setProgressChanged([&] { ++redraws; });
  ASSERT_TRUE(s.progress().shown);
  EXPECT_EQ(s.progress().range, 300);
  // No mail contains it, so the scan reads the whole view and the bar can be followed without a
  // hit in between.
  SearchState.SearchText = "rye";
  ASSERT_TRUE(s.next());
  EXPECT_EQ(s.tick(), Step::Working);
  // Eleven read (the batch size plus one), drawn after each four (more
  // than a hundredth of the view).
  EXPECT_EQ(s.progress().position, 8);
  EXPECT_EQ(run(s), 0u);
  EXPECT_GT(redraws, 10);

  s.setDateFrom(today - 100);
  EXPECT_TRUE(s.progress().shown) << "removed only at the next reset";
  // Setting the direction resets the search even when the direction stays the same, and the reset
  // decides anew whether the bar is shown.
  s.setDirection(v32::DirectionForward);
  EXPECT_FALSE(s.progress().shown);
  // Mail 300 is dated exactly on the lower bound, so the bound itself belongs to the range.
  EXPECT_EQ(find(s, "barley"), 300u);
  // The upper bound now lies one day before the lower one, today - 101 against today - 100.
  s.setDateTo(today - 101);
  EXPECT_EQ(find(s, "barley"), 0u) << "an empty date range finds nothing";
  // With both dates back at their first values the range counts as unchanged, and the next reset
  // brings the bar back.
  s.setDateFrom(s.initialDateFrom());
  s.setDateTo(s.initialDateTo());
  EXPECT_TRUE(s.datesUnchanged());
  s.setDirection(v32::DirectionForward);
  EXPECT_TRUE(s.progress().shown);
}

// The forum views at the level of the logic: the forum browse is not
// needed to walk its files.
class ForumSearchTest : public StandardSearchTest {
 protected:
  void SetUp() override {
    StandardSearchTest::SetUp();
    OP_CLOSE(OpOpenShared, FnMsgNmbr, FnThreads);
  }
  void TearDown() override {
    OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnThreads);
    StandardSearchTest::TearDown();
  }
  static void addThread(uint32_t id, const std::string& heading) {
    // The record buffer is shared and global; clearing it keeps values of the record added before
    // out of the new one.
    Threads.clear();
    THR.THREADNUMBER = id;
    THR.setHEADING(heading);
    ASSERT_EQ(Threads.add(), 0);
  }
  static void addMessage(uint32_t id, uint32_t thread, int32_t date, const std::string& text = {}) {
    MsgNmbr.clear();
    MSG.MSGNUMBER = id;
    MSG.THREADNUMBER = thread;
    MSG.DATE = date;
    ASSERT_EQ(MsgNmbr.add(), 0);
    // A message added without text gets no text record, as 24 in the test below, and the scan has
    // to pass it without stopping.
    if (!text.empty()) addText(id, text);
  }
  static void setForumContext(uint8_t tab, uint32_t word = 0) {
    // The forum's views are described by a context of their own, apart from the mail context; 5 is
    // the number of messages the test adds.
    ContextGroup c;
    c.SORTORDER = tab;
    c.MAXNUMBER = 5;
    c.XSINDEXID = word;
    Context(ContextStore, c);
  }
};

TEST_F(ForumSearchTest, ThreadHeadingsTextsTheDateTabAndTheKeyWordTab) {
  addThread(1, "Harvest festival");
  addMessage(21, 1, today - 50, "Bring apples.");
  addMessage(22, 1, today - 40, "Apples and pears.");
  addMessage(23, 9, today - 30, "Apples, with no thread record.");
  addMessage(24, 1, today - 20);
  addMessage(25, 1, today - 10, "Apples");
  setForumContext(1);  // by message number, newest first
  StandardSearch s(v32::SearchKind::Forum);
  EXPECT_STREQ(s.name(), "FindText");
  EXPECT_EQ(s.dateFrom(), today - 50);
  // The word stands only in the heading of thread 1. Message 25 is the newest in that thread, so
  // it is the first hit, and it counts as a subject hit.
  EXPECT_EQ(find(s, "festival"), 25u);
  EXPECT_EQ(s.hitCode(), v32::HitSubject);
  s.setScope(v32::ScopeSubjectOnly);
  // No heading contains the word, so the rest of the view passes without a hit. The scan has then
  // ended, and the next search begins at 25 again.
  EXPECT_EQ(find(s, "apples"), 0u);
  s.setScope(v32::ScopeSubjectAndText);
  EXPECT_EQ(find(s, "apples"), 25u);
  EXPECT_EQ(s.hitCode(), v32::HitText);
  EXPECT_EQ(find(s, "apples"), 23u) << "a missing thread skips only the subject";
  EXPECT_EQ(find(s, "apples"), 22u);

  // The Date tab starts at the end of the range and stops at the first
  // message outside it.
  setForumContext(6);
  // The range takes in 22, 23 and 24, which are 40, 30 and 20 days old, and leaves out 21 and 25.
  // As 24 has no text, the hits are 23 and 22.
  s.setDateFrom(today - 45);
  s.setDateTo(today - 15);
  EXPECT_EQ(find(s, "apples"), 23u);
  EXPECT_EQ(find(s, "apples"), 22u);
  EXPECT_EQ(find(s, "apples"), 0u);
  EXPECT_FALSE(s.progress().shown) << "removed on the Date tab once a date was changed";
  // Backward, the scan enters at the lower end of the range, so the same two hits come in the
  // opposite order.
  s.setDirection(v32::DirectionBackward);
  EXPECT_EQ(find(s, "apples"), 22u);
  EXPECT_EQ(find(s, "apples"), 23u);
  EXPECT_EQ(find(s, "apples"), 0u);

  // The key word tab walks the word's pairs.
  s.setDirection(v32::DirectionForward);
  // The whole range is needed again, because 21 and 25, the word's two messages, lie outside the
  // one used for the Date tab.
  s.setDateFrom(s.initialDateFrom());
  s.setDateTo(s.initialDateTo());
  indexWord(8, 21);
  indexWord(8, 25);
  setForumContext(7, 8);
  EXPECT_EQ(find(s, "apples"), 21u) << "the pairs in their order";
  EXPECT_EQ(find(s, "apples"), 25u);
  EXPECT_EQ(find(s, "apples"), 0u);
}

TEST_F(ForumSearchTest, TheFindTextWindowRegistersWithTheForumCaptions) {
  setForumContext(1);
  ASSERT_TRUE(v32::startBrowseTool("FindText", "FindText", 50000));
  pump();
  // The window is looked up by its name and group in the registry. The id is kept to show that a
  // second start finds this window instead of making another.
  const int id = rt::ui::TmGetId("FindGroup", "", "FindText");
  auto* w = dynamic_cast<v32::StandardSearchWindow*>(rt::ui::Procedure::find(id));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->scopeButton(1)->text().toStdString(), " Msgtext/Thread subject");
  EXPECT_EQ(w->scopeButton(2)->text().toStdString(), " Thread subject only");
  EXPECT_EQ(w->directionButton(2)->text().toStdString(), " Oldest msg");
  EXPECT_EQ(w->directionButton(2)->toolTip().toStdString(), "Start search with oldest message");
  EXPECT_TRUE(v32::startBrowseTool("FindText", "FindText", 50000)) << "brought to the front";
  pump();
  EXPECT_EQ(rt::ui::TmGetId("FindGroup", "", "FindText"), id);
  w->closeWindow();
  pump();
}

// ---- the window from the mail browse --------------------------------------------------

class MailFindWindowTest : public StandardSearchTest {
 protected:
  void SetUp() override {
    StandardSearchTest::SetUp();
    // The menu command opens the browse by this name, so the factory has to be registered before
    // openFind is called.
    v32::registerProgramWindow("BrowseMail", [] { return new v32::BrowseMailWindow; });
    // For \"rolls\", 12 matches in its text and 11 in its subject, so one test sees both kinds of
    // hit shown in the browse.
    addMail(11, today - 3, 100, "Rolls", 2, 1, 1, 0, "Two dozen, please.");
    addMail(12, today - 2, 100, "Loaves", 1, 2, 1, 0, "And a dozen rolls.");
    addMail(13, today - 1, 100, "Crusts", 1, 2, 1, 0, "None.");
  }
  void TearDown() override {
    // The find window is closed first, since it works on the browse. A test may have closed either
    // one already, and then the lookup gives 0 and the name is passed over.
    for (const char* name : {"MailFind", "BrowseMail"})
      if (int id = rt::ui::TmGetId("", "", name))
        if (auto* w = dynamic_cast<rt::ui::Window*>(rt::ui::Procedure::find(id))) w->closeWindow();
    pump();
    StandardSearchTest::TearDown();
  }
  template <class W>
  static W* running(const char* name) {
    int id = rt::ui::TmGetId("", "", name);
    // Null both when no window has the name and when the one found is of another type.
    return id ? dynamic_cast<W*>(rt::ui::Procedure::find(id)) : nullptr;
  }
  v32::StandardSearchWindow* openFind() {
    // The browse must be running before the find window is asked for, as the event names it as the
    // window to search. The result is null if either window fails to appear.
    RunMenuCommand(CmdBrowseMessages);
    pump();
    browse = running<v32::BrowseMailWindow>("BrowseMail");
    if (!browse) return nullptr;
    rt::ui::postEvent(EvOpenFind, 0, std::string("BrowseMail"));
    pump();
    return running<v32::StandardSearchWindow>("MailFind");
  }
  void type(v32::StandardSearchWindow* w, const char* text) {
    w->searchText()->setFocus();
    // Typed keys then replace the old text. Without this, a text left from an earlier search would
    // stay in front of the new one.
    w->searchText()->selectAll();
    QTest::keyClicks(w->searchText(), QString::fromLatin1(text));
  }
  bool idle(v32::StandardSearchWindow* w) {
    // False if the scan is still running when the waiting time is over, so callers assert it
    // before looking at results.
    return frametest::waitFor([&] { return w->logic().runState() != v32::RunScanning; });
  }
  // Set by openFind and not owned here; the test base only borrows the running window.
  v32::BrowseMailWindow* browse = nullptr;
};

TEST_F(MailFindWindowTest, NextMovesTheBrowseToTheHitAndTheEndOfTheViewSaysSo) {
  v32::StandardSearchWindow* w = openFind();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), " Standard Search ");
  EXPECT_EQ(w->group(), "FindGroup");
  EXPECT_FALSE(w->sheet()->isVisible());
  EXPECT_EQ(w->directionButton(1)->text().toStdString(), " Newest mail");
  w->optionsButton()->click();
  EXPECT_TRUE(w->sheet()->isVisible());

  type(w, "rolls");
  w->nextButton()->click();
  EXPECT_FALSE(w->sheet()->isVisible()) << "Next collapses the window";
  EXPECT_FALSE(w->nextButton()->isEnabled());
  ASSERT_TRUE(idle(w));
  pump();
  // The field shows the upper-cased search text, while the selection in the browse below keeps the
  // mail's own spelling.
  EXPECT_EQ(w->searchText()->text(), "ROLLS");
  ASSERT_NE(browse->logic().current(), nullptr);
  EXPECT_EQ(browse->logic().current()->MAILID, 12u) << "the browse moved to the hit";
  EXPECT_TRUE(browse->text()->toPlainText().startsWith("Subject: Loaves"));
  EXPECT_EQ(browse->text()->textCursor().selectedText(), "rolls") << "the hit shows";
  EXPECT_TRUE(browse->tabs()->isEnabled());

  w->nextButton()->click();
  ASSERT_TRUE(idle(w));
  pump();
  EXPECT_EQ(browse->logic().current()->MAILID, 11u);
  // The text of 11 does not contain the word, so the selection lies in the subject line that the
  // browse shows above the text.
  EXPECT_EQ(browse->text()->textCursor().selectedText(), "Rolls");
  EXPECT_TRUE(boxes.shown.empty());

  // The third Next finds nothing after 11. The message box appears only now, not together with the
  // last hit.
  w->nextButton()->click();
  ASSERT_TRUE(idle(w));
  pump();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, " End of File!");
  EXPECT_EQ(boxes.shown[0].text, "No more messages in this direction!");
  EXPECT_EQ(boxes.shown[0].icon, rt::ui::Icon::Information);
  EXPECT_TRUE(browse->tabs()->isEnabled()) << "the browse's controls are on again";
  EXPECT_TRUE(w->nextButton()->isEnabled());
}

TEST_F(MailFindWindowTest, WithShowTimeTheEndOfTheViewTellsTheTimeFirst) {
  // Konfig takes both values as variables, even for a setting that has no text, so the empty
  // string is only there to fill the place.
  int32_t on = 1;
  std::string unused;
  Konfig(KonfigSet2, CfgShowTime, on, unused);
  v32::StandardSearchWindow* w = openFind();
  ASSERT_NE(w, nullptr);
  type(w, "nowhere");
  w->nextButton()->click();
  ASSERT_TRUE(idle(w));
  pump();
  // The time comes before the end message. Three mails take less than a second, hence 0 seconds.
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].caption, " Standard Search  ");
  EXPECT_EQ(boxes.shown[0].text, "The time for completion was: 0 seconds");
  EXPECT_EQ(boxes.shown[1].text, "No more messages in this direction!");
  EXPECT_EQ(boxes.beeps, 1);
}

TEST_F(MailFindWindowTest, ClosingDuringAScanStopsItAndFreesTheBrowse) {
  // Enough mails to keep the scan busy past the short pump below. With only the three mails of the
  // set-up it could end before Escape is pressed.
  for (uint32_t id = 100; id < 400; ++id) addMail(id, today - 500 + int32_t(id), 100, "Grain", 1, 2, 1);
  v32::StandardSearchWindow* w = openFind();
  ASSERT_NE(w, nullptr);
  type(w, "nowhere to be found");
  w->nextButton()->click();
  pump(1);
  // Makes sure that the close really falls into a running scan; otherwise the checks after it
  // would prove nothing.
  ASSERT_EQ(w->logic().runState(), v32::RunScanning);
  EXPECT_FALSE(browse->tabs()->isEnabled()) << "the browse waits while the scan runs";
  QTest::keyClick(w, Qt::Key_Escape);
  pump();
  EXPECT_EQ(running<v32::StandardSearchWindow>("MailFind"), nullptr);
  // The scan had switched the browse's controls off, and with the find window gone nothing else
  // would switch them on again.
  EXPECT_TRUE(browse->tabs()->isEnabled());
  EXPECT_TRUE(boxes.shown.empty()) << "no end-of-view message after a close";
  WinSlot place;
  // The window's place is on record under 14 once it is closed. Next had collapsed the window
  // before, and the size found is 167 by 40.
  WindowPos(LayoutGet, 14, &place);
  EXPECT_EQ(place.W, 167);
  EXPECT_EQ(place.H, 40);
}

}  // namespace

// The mail browse's logic over a small database: the order of each tab, the
// person filters with previous and next, the key word and topic views, the
// locators, the bookmark and the context, and the row colours by the
// effective mark.
#include "vellam32/browse/mailbrowse.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "runtime/records/keybuild.h"
#include "runtime/records/threadreads.h"
#include "tests/runtime/records/held_work.h"
#include "tests/vellam32/browse/mail_fixture.h"
#include "vellam32/browse/searchstate.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/settings.h"

namespace {

using browsetest::MailBrowseTest;
using v32::MailBrowse;

// Person ids used as the from and to of the mails below; the filter tests compare them with
// XPAIRID and XSENDID, where 0 means no filter.
constexpr uint32_t kOwner = 1, kBaker = 2, kAdams = 3, kCole = 4;
// The foreground colours the list must show for an effective mark of 1 (keep) and of 2 (delete).
constexpr int32_t kKeep = 8388608, kDelete = 255;

// Six mails among four persons, shared by the tests of the mail browse. Expected orders and titles
// below follow from these records, so a changed date, subject or count here moves the expectations
// of several tests.
class MailBrowseLogicTest : public MailBrowseTest {
 protected:
  void SetUp() override {
    MailBrowseTest::SetUp();
    // The two numbers are the stored counts of mails sent and received, and titles of the person
    // tabs come from them, not from the rows. Owner receives 101, 103 and 105 but has a stored 2,
    // so the Receiver tab lists three rows under a title of [2].
    addPerson(kOwner, "Owner", "Olga", "olga@home", 3, 2);
    addPerson(kBaker, "Baker", "Bob", "bob@bake", 1, 2);
    addPerson(kAdams, "Adams", "", "ann@adams", 1, 1);
    addPerson(kCole, "", "", "cole@nowhere", 1, 0);
    // id, date, time, subject, from, to
    addMail(101, 80000, 100, "Lunch", kBaker, kOwner, kOwner);
    // 102 and 103 share a date, so the time decides between them: 200 is later than 100, and 103
    // stands above 102 when the newest comes first.
    addMail(102, 80001, 100, "Bread", kOwner, kBaker, kOwner);
    addMail(103, 80001, 200, "Apples", kAdams, kOwner, kOwner);
    addMail(104, 80003, 100, "Crumbs", kOwner, kAdams, kOwner);
    addMail(105, 80004, 100, "Zebra", kCole, kOwner, kOwner);
    addMail(106, 80005, 100, "Again", kOwner, kBaker, kOwner);
  }

  // Gives 0 when the list has no current mail, so a test can compare ids without a null check; no
  // mail here has the id 0.
  static uint32_t currentId(MailBrowse& b) { return b.current() ? b.current()->MAILID : 0; }
};

TEST_F(MailBrowseLogicTest, EachTabListsTheMailsInItsOrder) {
  addTopic(700, "Food", 2);
  attachTopic(700, 101);
  attachTopic(700, 104);
  // The stored count is 2 although three index entries follow, and the key word tab's title shows
  // that 2.
  addWord(900, "BREAD", 2);
  indexWord(900, 102);
  indexWord(900, 106);
  indexWord(900, 555);  // a mail that is gone is left out, the rest stay
  MailBrowse b;
  // The professional search result is a file of mail ids. Each id is put in the record buffer and
  // added, 103 before 105, yet the Search tab later lists 105 first: the order of adding does not
  // show.
  Search.clear();
  SEA.ID = 103;
  ASSERT_EQ(Search.add(), 0);
  SEA.ID = 105;
  ASSERT_EQ(Search.add(), 0);
  b.open();
  EXPECT_EQ(b.tab(), v32::TabDate);
  EXPECT_EQ(b.title(), " Mail database: Office Mail [6]");
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{106, 105, 104, 103, 102, 101})) << "newest first";
  // Rows 0 to 2 are 106, 105 and 104. They cover the three forms of a name: last and first name
  // with the address, the address alone for Cole, and a last name without a first name for Adams
  // as the receiver in cell 4.
  EXPECT_EQ(b.list().row(0).cells[3], rt::ui::CellValue(std::string("Owner,Olga olga@home")));
  EXPECT_EQ(b.list().row(1).cells[3], rt::ui::CellValue(std::string("cole@nowhere")));
  EXPECT_EQ(b.list().row(2).cells[4], rt::ui::CellValue(std::string("Adams ann@adams")));

  b.selectTab(v32::TabSubject);
  // Alphabetical by subject: Again, Apples, Bread, Crumbs, Lunch, Zebra.
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{106, 103, 102, 104, 101, 105}));
  EXPECT_EQ(b.prompt(), "");

  // A person tab takes its filter from the mail that is current when the tab is chosen, so the
  // selection has to come first.
  b.list().select(0);  // 106, partner Baker
  b.selectTab(v32::TabPartner);
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{106, 102, 101})) << "only Baker's mails, newest first";
  EXPECT_EQ(b.title(), " Mail database: Office Mail [3]") << "Baker's sent plus received";
  EXPECT_EQ(b.prompt(), "Filter Partner");

  selectMail(b, 101);
  b.selectTab(v32::TabSender);
  // Baker sent only 101; the other two mails of the partner view were sent to Baker. The filter
  // fields take the last and first name from the person's record.
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{101}));
  EXPECT_EQ(b.fields().XSENDERLN.clip(), "Baker");
  EXPECT_EQ(b.fields().XSENDERFN.clip(), "Bob");

  b.selectTab(v32::TabReceiver);  // the receiver of 101: Owner
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{105, 103, 101}));
  EXPECT_EQ(b.title(), " Mail database: Office Mail [2]") << "the receiver's received count";

  b.fields().XKEYWORD = "bre";
  lookupAnswer = 1;  // no word chosen yet: the word list opens, where BREAD is taken
  b.selectTab(v32::TabKeyWord);
  lookupAnswer = 0;
  EXPECT_EQ(lookupsOpened, std::vector<v32::LookupKind>{v32::LookupKind::Word});
  b.acceptKeyWord("bre", false);
  // The word's mails come in the order of their numbers here, not newest first, and the entry for
  // 555 leaves no empty row.
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{102, 106}));
  EXPECT_EQ(b.fields().XKEYWORD.clip(), "BREAD");
  EXPECT_EQ(b.title(), " Mail database: Office Mail [2]");

  b.fields().XTOPIC = "Food";
  b.acceptTopic("Food", false);  // chosen on another tab: kept for the Topic tab
  b.selectTab(v32::TabTopic);
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{104, 101}));

  b.selectTab(v32::TabSearch);
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{105, 103}));
  EXPECT_EQ(b.title(), " Mail database: Office Mail [2]");
}

// The count of all mails runs on a thread of its own for a large header
// file (every file here: the limit is 0). While it is held at its start,
// an open waits with its list empty, and a recount with the count as it
// was; once it has come, they show what they show with a count made at
// once. A count that fails gives 0, as a failed count made at once does.
TEST_F(MailBrowseLogicTest, OpenAndRecountWaitForTheCountOfAllMailsOnItsThread) {
  // Title and rows of a browse that counts at once are the yardstick for the threaded browse
  // below. They are taken before HeldWork exists, because from then on the count goes to its
  // thread.
  std::string title;
  std::vector<uint32_t> rows;
  {
    MailBrowse inPlace;
    inPlace.open();
    EXPECT_FALSE(inPlace.counting());
    title = inPlace.title();
    rows = shown(inPlace);
  }
  ASSERT_EQ(title, " Mail database: Office Mail [6]");
  // Both are static because the function given to HeldWork captures nothing. The flag is atomic
  // since the test sets it while the count's thread may read it.
  static std::atomic<bool> failing{false};
  static std::string store;
  store = std::filesystem::path(Mail.name()).parent_path() / "vellamor.db";
  // A static keeps its value when the test is repeated in one process, so the flag is reset by
  // hand.
  failing = false;
  // Puts the database file back if the test leaves before its own rename at the end. It is
  // declared before held and therefore destroyed after it, once the held work is done with.
  struct StoreBack {
    ~StoreBack() {
      if (std::filesystem::exists(store + ".away")) std::filesystem::rename(store + ".away", store);
    }
  } storeBack;
  // Hides the database file just before the count when failing is set, so that the count cannot
  // read it.
  const heldwork::HeldWork held(INT_MAX, [] {
    if (failing) std::filesystem::rename(store, store + ".away");
  });
  MailBrowse b;
  b.open();
  EXPECT_TRUE(b.counting());
  // With false the call only looks whether the count has come; with true, as after letGo, it waits
  // for it. Asking with true while the work is held would leave nothing to end the wait.
  EXPECT_FALSE(b.countCame(false));
  EXPECT_EQ(b.list().rows(), 0);
  held.letGo();
  EXPECT_TRUE(b.countCame(true));
  EXPECT_FALSE(b.counting());
  EXPECT_EQ(b.title(), title);
  EXPECT_EQ(shown(b), rows);

  addMail(107, 80006, 100, "Later", kBaker, kOwner, kOwner);
  // The hold must be in place before recount starts the thread. Otherwise the new count could
  // arrive before the checks that the title still shows the old 6.
  held.holdAgain();
  b.recount();
  EXPECT_TRUE(b.counting());
  EXPECT_EQ(b.title(), title);
  held.letGo();
  EXPECT_TRUE(b.countCame(true));
  EXPECT_EQ(b.title(), " Mail database: Office Mail [7]");

  held.holdAgain();
  // Set while the work is still held, so the flag is certain to be seen when the thread goes on.
  failing = true;
  b.recount();
  held.letGo();
  EXPECT_TRUE(b.countCame(true));
  // This rename throws if the file was not moved away, so it also proves that the count ran
  // without its database. The file is back before the title is read, and storeBack then finds
  // nothing to do.
  std::filesystem::rename(store + ".away", store);
  EXPECT_EQ(b.title(), " Mail database: Office Mail [0]");
}

TEST_F(MailBrowseLogicTest, AKeyWordTabWithoutAWordFallsBackToTheDateTab) {
  MailBrowse b;
  b.open();
  bool asked = false;
  v32::MailLookups l = v32::defaultMailLookups();
  l.word = [&](uint32_t&, std::string&, uint32_t&, bool force) -> uint8_t {
    asked = force;
    return 0;  // cancelled
  };
  b.setLookups(l);
  b.selectTab(v32::TabKeyWord);
  EXPECT_TRUE(asked) << "the word list opens at once, forced";
  EXPECT_EQ(b.tab(), v32::TabDate);
  EXPECT_EQ(b.prompt(), "Find Date");
  // All six rows show that no key word filter is left behind after the fall back.
  EXPECT_EQ(b.list().rows(), 6);
}

TEST_F(MailBrowseLogicTest, PreviousAndNextStepThroughThePersonsOfTheKey) {
  std::vector<int> beeps;
  MailBrowse b;
  // Each beep notes the tab it came from; the test uses the number of entries to see that a
  // refused step beeps once.
  b.setBeep([&] { beeps.push_back(b.tab()); });
  b.open();
  selectMail(b, 103);  // partner Adams
  b.selectTab(v32::TabPartner);
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{104, 103}));
  // Partner key order: "" (Cole), Adams, Baker.
  ASSERT_TRUE(b.filterStep(true));
  EXPECT_EQ(+b.context().XPAIRID, kBaker);
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{106, 102, 101}));
  EXPECT_EQ(b.title(), " Mail database: Office Mail [3]");
  EXPECT_FALSE(b.filterStep(true)) << "Baker is the last partner";
  EXPECT_EQ(beeps.size(), 1u);
  EXPECT_EQ(+b.context().XPAIRID, kBaker) << "nothing changes";
  // Two steps back from Baker pass Adams and reach Cole, whose blank name sorts first, so the
  // third step back is refused.
  ASSERT_TRUE(b.filterStep(false));
  ASSERT_TRUE(b.filterStep(false));
  EXPECT_EQ(+b.context().XPAIRID, kCole);
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{105}));
  EXPECT_FALSE(b.filterStep(false));

  // A blank partner removes the filter without a lookup.
  b.acceptPerson("", false);
  EXPECT_EQ(+b.context().XPAIRID, 0u);
  EXPECT_EQ(b.list().rows(), 6);
  EXPECT_EQ(currentId(b), 105u) << "the list stays at the current mail";

  // Typing on the Sender tab removes the sender filter and seeks by key name.
  selectMail(b, 101);
  b.selectTab(v32::TabSender);
  ASSERT_EQ(+b.context().XSENDID, kBaker);
  // A fixed clock keeps the locator's handling of typed keys independent of real time. It is
  // global, so it is handed back with nullptr at the end of the test.
  vm::setLocatorClock([] { return int64_t{0}; });
  EXPECT_TRUE(b.typeAhead('O' + KeyShift));
  // Owner's mails lie outside the Baker filter, so the key can only reach them once the filter is
  // gone. Owner sent 102, 104 and 106, and the newest, 106, becomes current.
  EXPECT_EQ(+b.context().XSENDID, 0u);
  EXPECT_EQ(b.title(), " Mail database: Office Mail [6]");
  EXPECT_EQ(currentId(b), 106u) << "the newest of Owner's mails";
  vm::setLocatorClock(nullptr);
}

TEST_F(MailBrowseLogicTest, TypedFilterNamesAreCompletedOrRemoveTheFilter) {
  addTopic(700, "Food", 1);
  attachTopic(700, 101);
  MailBrowse b;
  b.open();
  b.selectTab(v32::TabSender);  // the sender of 106: Owner
  // The typed start is matched without regard to case. Completing it sets the id, both name fields
  // and the context's sort name together, and the title takes Baker's sent count of 1.
  b.acceptPerson("bak", false);
  EXPECT_EQ(+b.context().XSENDID, kBaker);
  EXPECT_EQ(b.fields().XSENDERLN.clip(), "Baker");
  EXPECT_EQ(b.fields().XSENDERFN.clip(), "Bob");
  EXPECT_EQ(b.context().XSENDERALPHA.clip(), "Baker");
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{101}));
  EXPECT_EQ(b.title(), " Mail database: Office Mail [1]");
  b.acceptPerson("Nobody", false);  // no such person: the list opens, is cancelled, the filter is off
  // Exactly one lookup in the whole test so far: completing \"bak\" opened none.
  EXPECT_EQ(lookupsOpened, std::vector<v32::LookupKind>{v32::LookupKind::Person});
  EXPECT_EQ(+b.context().XSENDID, 0u);
  EXPECT_EQ(b.list().rows(), 6);

  // Given on the Sender tab, the topic is only remembered in the context; its list appears when
  // the Topic tab is selected.
  b.acceptTopic("fo", false);
  EXPECT_EQ(+b.context().XTOPICSID, 700u);
  b.selectTab(v32::TabTopic);
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{101}));
  EXPECT_EQ(topicListsOpened, 0) << "one topic starts with it: no list";
  b.acceptTopic("Drinks", false);  // no such topic: the list opens, is cancelled: back to the Date tab
  EXPECT_EQ(topicListsOpened, 1);
  EXPECT_EQ(b.tab(), v32::TabDate);
  EXPECT_EQ(+b.context().XTOPICSID, 0u);
  EXPECT_EQ(b.list().rows(), 6);
}

TEST_F(MailBrowseLogicTest, APartnerFilterKeepsThePersonOfItsRowAmongNamesakes) {
  // With two persons named Baker, a search by name alone would land on Alice. The filter must go
  // by the person id of the current row and stay with Bob.
  addPerson(7, "Baker", "Alice", "alice@bake", 0, 0);  // before Bob in name order
  MailBrowse b;
  b.open();
  b.selectTab(v32::TabPartner);
  selectMail(b, 101);  // from Bob Baker
  b.locate();
  EXPECT_EQ(+b.context().XPAIRID, kBaker);
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{106, 102, 101}));
  // Accepting an unchanged name must not look it up again. Alice's counts are both 0, so a slip to
  // her would also show in the title as [0] instead of [3].
  b.acceptPerson("Baker", false);  // the field accepted again as it stands
  EXPECT_EQ(+b.context().XPAIRID, kBaker);
  EXPECT_EQ(b.title(), " Mail database: Office Mail [3]");
}

TEST_F(MailBrowseLogicTest, TheDateLocatorFindsTheNewestMailOfThatDayOrBefore) {
  MailBrowse b;
  b.open();
  // Both 102 and 103 are of this day, and the later one is found. For 80002, a day without mail,
  // the locator goes back to 103 and not on to 104.
  b.acceptDate(80001);
  EXPECT_EQ(currentId(b), 103u);
  b.acceptDate(80002);  // no mail that day
  EXPECT_EQ(currentId(b), 103u);
  b.acceptDate(80003);
  EXPECT_EQ(currentId(b), 104u);
}

TEST_F(MailBrowseLogicTest, TheBookmarkAndTheContextBringTheViewBack) {
  MailBrowse b;
  b.open();
  selectMail(b, 103);
  MailContextGroup stored;
  // Fetches what the browse has stored, the way another window would learn of the current mail and
  // tab.
  MailContext(ContextFetch, stored);
  EXPECT_EQ(+stored.XMAILID, 103u) << "the context follows the current mail";
  EXPECT_EQ(+stored.SORTORDER, v32::TabDate);

  // The same call sets the bookmark and, when one is set, returns to it and clears it. What comes
  // back is the whole view: tab, filter and current mail.
  b.toggleBookmark();
  EXPECT_TRUE(b.bookmarkSet());
  b.selectTab(v32::TabPartner);  // Adams
  b.filterStep(true);            // Baker
  ASSERT_EQ(+b.context().XPAIRID, kBaker);
  b.toggleBookmark();
  EXPECT_FALSE(b.bookmarkSet());
  EXPECT_EQ(b.tab(), v32::TabDate);
  EXPECT_EQ(+b.context().XPAIRID, 0u);
  EXPECT_EQ(currentId(b), 103u);
  EXPECT_EQ(b.list().rows(), 6);

  // Another window stores a context and asks the browse to show a mail.
  MailContextGroup other;
  other.SORTORDER = v32::TabPartner;
  other.XPAIRID = kBaker;
  other.XPAIRALPHA = "Baker";
  MailContext(ContextStore, other);
  // The mail to show travels beside the context, in SearchState; restoreContext takes both and
  // must find 102 within the partner view of Baker.
  SearchState.FoundMsgId = 102;
  b.restoreContext();
  EXPECT_EQ(b.tab(), v32::TabPartner);
  EXPECT_EQ(shown(b), (std::vector<uint32_t>{106, 102, 101}));
  EXPECT_EQ(currentId(b), 102u);
  ASSERT_TRUE(b.bookmarkSet()) << "the former view is the bookmark";
  b.toggleBookmark();
  EXPECT_EQ(b.tab(), v32::TabDate);
  EXPECT_EQ(currentId(b), 103u);
}

TEST_F(MailBrowseLogicTest, ARestoredContextShowsItsOwnFiltersAndCounts) {
  addWord(900, "BREAD", 2);
  indexWord(900, 102);
  indexWord(900, 106);
  addTopic(700, "Food", 1);
  attachTopic(700, 101);
  MailBrowse b;
  b.open();
  struct Case {
    MailContextGroup ctx;
    uint32_t found;
    std::string title, field;
  };
  // None of the contexts sets MAXNUMBER, so the counts in the titles have to come from the
  // records: Baker 1 + 2 = 3, Owner 3 sent, the word 2 and the topic 1.
  MailContextGroup partner, sender, word, topic;
  partner.SORTORDER = v32::TabPartner;
  partner.XPAIRID = kBaker;
  partner.XPAIRALPHA = "Baker";
  sender.SORTORDER = v32::TabSender;
  sender.XSENDID = kOwner;
  sender.XSENDERALPHA = "Owner";
  word.SORTORDER = v32::TabKeyWord;
  word.XSINDEXID = 900;
  topic.SORTORDER = v32::TabTopic;
  topic.XTOPICSID = 700;
  for (const Case& c : {Case{partner, 102, "[3]", "Baker"}, Case{sender, 104, "[3]", "Owner"},
                        Case{word, 106, "[2]", "BREAD"}, Case{topic, 101, "[1]", "Food"}}) {
    // MailContext also fills the group on a fetch and so needs one it may change; the case is
    // const, hence the copy.
    MailContextGroup stored = c.ctx;
    MailContext(ContextStore, stored);
    SearchState.FoundMsgId = c.found;
    b.restoreContext();
    SCOPED_TRACE(c.field);
    EXPECT_EQ(currentId(b), c.found);
    EXPECT_EQ(b.title(), " Mail database: Office Mail " + c.title);
    const v32::MailBrowseFields& f = b.fields();
    // The field to compare depends on the tab: each filter tab shows its name in a field of its
    // own.
    const std::string shownField = c.ctx.SORTORDER == v32::TabPartner  ? f.XPAIRALPHA.clip()
                                   : c.ctx.SORTORDER == v32::TabSender ? f.XSENDERLN.clip()
                                   : c.ctx.SORTORDER == v32::TabKeyWord ? f.XKEYWORD.clip()
                                                                        : f.XTOPIC.clip();
    EXPECT_EQ(shownField, c.field);
  }
  // The key word's hits are those of the restored word.
  MailContext(ContextStore, word);
  SearchState.FoundMsgId = 102;
  b.restoreContext();
  EXPECT_FALSE(b.text().hits().empty());
}

TEST_F(MailBrowseLogicTest, RowsTakeTheColourOfTheEffectiveMark) {
  // The mail's own mark decides, then the partner's, then the database's; 0 passes the question
  // on. So 0, 1, 2 gives keep from the partner, and 2, 1, 0 gives delete from the mail.
  struct Case {
    uint8_t mail, partner, database;
    int32_t colour;  // -1: the defaults
  } cases[] = {
      {0, 0, 0, -1},      {0, 2, 0, kDelete}, {1, 2, 0, kKeep},   {0, 0, 1, kKeep},
      {0, 1, 2, kKeep},   {2, 1, 0, kDelete}, {0, 0, 2, kDelete},
  };
  uint32_t id = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mail) << int(c.partner) << int(c.database));
    ++id;
    addPerson(id, "P" + std::to_string(id), "", "p@x", 1, 0, c.partner);
    // The date grows with the id, so every new mail is the newest of all and opens as the current
    // mail in row 0.
    addMail(id, 90000 + int32_t(id), 0, "m", id, kOwner, kOwner, c.mail);
    Forums.clear();
    // The database's mark is kept in its record in Forums. The record is read first, so that put
    // changes the mark and leaves the rest as it was.
    FOR.ID = 250001;
    ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
    FOR.DUMMY = c.database;
    ASSERT_EQ(Forums.put(), 0);
    MailBrowse b;
    b.open();
    ASSERT_EQ(currentId(b), id);
    // The mark colours the text of a normal row but the background of a selected one; the other
    // two colours keep their default of -1.
    const rt::ui::CellColors colours = b.list().row(0).colors[2];
    EXPECT_EQ(colours.normalFg, c.colour);
    EXPECT_EQ(colours.selectedBg, c.colour);
    EXPECT_EQ(colours.normalBg, -1);
    EXPECT_EQ(colours.selectedFg, -1);
  }
}

TEST_F(MailBrowseLogicTest, MarkKeysWriteTheMailAndRecolourTheRowAtOnce) {
  // The partner's mark of 2 is there so that a mail without a mark of its own already has a colour
  // to go back to.
  addPerson(300, "Doomed", "", "d@x", 1, 0, 2);
  addMail(300, 99999, 0, "last", 300, kOwner, kOwner);
  MailBrowse b;
  b.open();
  ASSERT_EQ(currentId(b), 300u);
  EXPECT_EQ(b.list().row(0).colors[0].normalFg, kDelete) << "the partner is marked delete";
  ASSERT_TRUE(b.mark(1));
  EXPECT_EQ(b.list().row(0).colors[0].normalFg, kKeep);
  // Reads the mail again by its key after clearing the buffer, so the mark checked is the one in
  // the file and not one left in memory.
  Mail.clear();
  MAI.MAILID = 300;
  ASSERT_EQ(Mail.get(MAI_IdKey), 0);
  EXPECT_EQ(+MAI.DUMMY, 1);
  ASSERT_TRUE(b.mark(0));
  EXPECT_EQ(b.list().row(0).colors[0].normalFg, kDelete) << "the partner's mark takes effect again";
}

TEST_F(MailBrowseLogicTest, NamesOfPersons) {
  EXPECT_EQ(v32::shownPersonName("Smith", "John", "js@x"), "Smith,John js@x");
  EXPECT_EQ(v32::shownPersonName("Smith", "", "js@x"), "Smith js@x");
  // Without a last name the first name is dropped too, and only the address is shown.
  EXPECT_EQ(v32::shownPersonName("", "John", "js@x"), "js@x");
  // Joined in full this would be 25 + 1 + 25 + 1 + 60 = 112 characters; the shown name stops at
  // 95.
  EXPECT_EQ(v32::shownPersonName(std::string(25, 'L'), std::string(25, 'F'), std::string(60, 'a')).size(), 95u);
}

}  // namespace

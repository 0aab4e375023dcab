#include "vmfil32/wordindex/prosearch_session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "tests/vmfil32/wordindex/search_fixture.h"
#include "vmfil32/wordindex/buildsearch.h"

namespace {

using searchtest::ids;
using List = vm::ProSearchSession::List;

class SessionTest : public searchtest::SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    addMessage(1, "s", "red car", {"RED", "CAR"});
    addMessage(2, "s", "car red", {"RED", "CAR"});
    addMessage(3, "s", "blue car", {"BLUE", "CAR"});
  }
  // The STEP 1 list as a lookup of these words leaves it.
  void lookedUp(std::initializer_list<const char*> list) {
    vm::FoundWordQ found;
    for (const char* w : list) {
      WOR.THEWORD = w;
      ASSERT_EQ(WordList.get(WOR_by_theWord), 0);
      found.push_back(WordList.position());
    }
    std::sort(found.begin(), found.end());
    ASSERT_EQ(session.lookupDone(found), 0);
  }
  // The position of RED's posting in message 1, as the index holds it.
  int64_t redsFirstPosting() {
    MAS.SYSID = 1;
    MAS.WORDID = static_cast<uint32_t>(wordIds["RED"]);
    EXPECT_EQ(MasIdx.get(MAS_by_SysID), 0);
    return MasIdx.position();
  }

  ProSearchQueues q;
  SearchResultQ& results = q.results;
  HitWordQ& hits = q.hitWords;
  SearchListQ& orX = q.orList;
  SearchListQ& andX = q.andList;
  PhraseWordQ& phrase = q.phrase;
  SearchWordQ& words = q.words;
  ProSearchState& state = q.state;
  vm::ProSearchSession session{q, 1};
};

TEST_F(SessionTest, ListsFromTheLookedUpWords) {
  session.begin();
  EXPECT_TRUE(session.lookupFirst());
  EXPECT_FALSE(session.takeWords(List::Or));
  EXPECT_EQ(lastBox(), storetest::Box("No Search Words", "Please use the Insert Button to Locate "
                                                         "words of Interest!|Then Try Again."));
  lookedUp({"RED", "CAR"});
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].THEWORD.clip(), "CAR");
  EXPECT_FALSE(session.takeWords(List::And));
  EXPECT_EQ(lastBox().first, "Nothing Selected");
  words[1].MARKFLAG = 1;
  EXPECT_TRUE(session.takeWords(List::And));
  session.drop(List::And);  // nothing marked any more: nothing added
  words[0].MARKFLAG = 1;
  session.drop(List::Or);
  EXPECT_EQ(session.andQ.size(), 1u);
  EXPECT_EQ(session.orQ.size(), 1u);
  EXPECT_TRUE(session.listsPresent());
  EXPECT_FALSE(session.toggleNot());
  EXPECT_EQ(lastBox().first, "Pick One First");
  session.current = List::Or;
  session.orQ[0].MARKFLAG = 1;
  ASSERT_TRUE(session.toggleNot());  // NOT CAR
  EXPECT_EQ(session.orQ[0].CONDITION.clip(), "NOT");
  ASSERT_TRUE(session.getMessages());  // RED and (NOT CAR): none
  EXPECT_EQ(lastBox().first, "No Matches");
  session.orQ[0].MARKFLAG = 1;
  ASSERT_TRUE(session.toggleNot());
  ASSERT_TRUE(session.getMessages());
  EXPECT_EQ(ids(results), "1 2 ");
  session.finish(1);
  EXPECT_EQ(GlobalResponse, 1);
  EXPECT_EQ(andX.size(), 1u);
  EXPECT_EQ(orX.size(), 1u);
}

TEST_F(SessionTest, MarkingKeys) {
  session.begin();
  for (const char* w : {"ALPHA", "BETA", "BRAVO", "CHARLIE", "DELTA"}) {
    SearchWordEntry e;
    e.THEWORD = w;
    words.push_back(e);
  }
  auto marks = [&] {
    std::string s;
    for (const SearchWordEntry& w : words) s += w.MARKFLAG ? 'x' : '.';
    return s;
  };
  session.current = List::Or;
  session.markMove(List::None, 0, 1, false, false);  // Down: the only mark
  EXPECT_EQ(marks(), ".x...");
  EXPECT_EQ(session.current, List::None);
  session.markMove(List::None, 1, 3, true, false);  // Shift: the range
  EXPECT_EQ(marks(), ".xxx.");
  session.markMove(List::None, 4, 4, false, true);  // Ctrl alone: marks stay
  EXPECT_EQ(marks(), ".xxx.");
  session.markMove(List::None, 3, 4, true, false);  // widened over the marks next to it
  EXPECT_EQ(marks(), ".xxxx");
  EXPECT_EQ(session.markByLetter(List::None, 1, 'b'), 2);  // from the row after the selected one
  EXPECT_EQ(marks(), "..x..");
  EXPECT_EQ(session.markByLetter(List::None, 2, 'B'), 1);  // round from the top
  EXPECT_EQ(session.markByLetter(List::None, 1, 'z'), -1);
  EXPECT_EQ(boxes.beeps, 1);
  session.orQ = {SearchListEntry{}, SearchListEntry{}};
  session.markMove(List::Or, 0, 1, false, false);
  EXPECT_EQ(session.current, List::Or);
  EXPECT_EQ(session.orQ[1].MARKFLAG, 1);
}

TEST_F(SessionTest, PausedSearchesGoOnUntilTheListsChange) {
  for (uint32_t id = 10; id < 20; ++id) addMessage(id, "s", "t", {"RED"});
  state.DIRTYLIST = 0;
  state.ANDMASPOSITION = vm::positionText(1, redsFirstPosting(), 1);  // RED's first posting, message 1
  session.begin();
  EXPECT_TRUE(session.nextBlockEnabled());
  EXPECT_FALSE(session.lookupFirst());
  session.deleteAll();
  EXPECT_FALSE(session.nextBlockEnabled());
  EXPECT_FALSE(state.paused());
}

// An indexing run between two calls: the kept lists take the word list's
// IDs and counts as they are now, and a paused search goes on only while
// the posting where it stopped is still the one it read last.
TEST_F(SessionTest, ListsKeptFromAnEarlierIndexTakeTheIndexAsItIsNow) {
  struct Case {
    const char* what;
    int32_t keptId, keptCount;  // of RED in the kept AND list
    int64_t message;            // of the saved position (RED's first posting)
    bool goesOn;
  } cases[] = {
      {"nothing changed", 1, 2, 1, true},
      {"counted anew", 1, 1, 1, true},
      {"numbered anew", 7, 2, 1, false},
      {"another posting at the position", 1, 2, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchListEntry red;
    red.THEWORD = "RED";
    red.WORDID = c.keptId;
    red.WORDCOUNT = c.keptCount;
    andX = {red};
    words = {{c.keptCount, rt::Str<40>("RED"), c.keptId, 0}};
    state = ProSearchState{};
    state.DIRTYLIST = 0;
    state.ANDMASPOSITION = vm::positionText(1, redsFirstPosting(), c.message);
    vm::ProSearchSession s{q, 1};
    s.begin();
    ASSERT_EQ(s.andQ.size(), 1u);
    EXPECT_EQ(int32_t{s.andQ[0].WORDID}, wordIds["RED"]);
    EXPECT_EQ(int32_t{s.andQ[0].WORDCOUNT}, 2);
    EXPECT_EQ(int32_t{words[0].WORDID}, wordIds["RED"]);
    EXPECT_EQ(s.nextBlockEnabled(), c.goesOn);
    EXPECT_EQ(int16_t{state.DIRTYLIST}, c.goesOn ? 0 : 1);
  }
}

// After a phrase search the user cancels the lookup that comes up and takes
// the words left in STEP 1 to the OR list: Get Msgs finds the messages of
// either word, and the phrase no longer filters or highlights.
TEST_F(SessionTest, GetMsgsAfterAPhraseSearchFindsTheWordsNotThePhrase) {
  session.begin();
  lookedUp({"RED", "CAR"});
  phrase = {{rt::Str<40>("RED"), 0}, {rt::Str<40>("CAR"), 0}};
  state.PHRASEMODE = 1;  // as the lookup of the phrase leaves it
  ASSERT_EQ(session.lookupDone({}), 1);
  ASSERT_EQ(ids(results), "1 ");
  session.finish(1);
  results.clear();  // the browse stores and frees the result

  vm::ProSearchSession next{q, 1};
  next.begin();
  EXPECT_TRUE(next.lookupFirst());  // and the user cancels it
  next.deleteAll();
  next.selectAll();
  ASSERT_TRUE(next.takeWords(List::Or));
  ASSERT_TRUE(next.getMessages());
  EXPECT_EQ(ids(results), "1 2 3 ");
  EXPECT_EQ(int16_t{state.PHRASEMODE}, 0);
  EXPECT_TRUE(phrase.empty());
  EXPECT_EQ(hits.size(), 2u);
}

TEST_F(SessionTest, PhraseLookupSearchesAtOnce) {
  session.begin();
  phrase = {{rt::Str<40>("RED"), 0}, {rt::Str<40>("CAR"), 0}};
  state.PHRASEMODE = 1;
  vm::FoundWordQ found;
  for (const char* w : {"RED", "CAR"}) {
    WOR.THEWORD = w;
    ASSERT_EQ(WordList.get(WOR_by_theWord), 0);
    found.push_back(WordList.position());
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(session.lookupDone(found), 1);
  EXPECT_EQ(ids(results), "1 ");
  EXPECT_EQ(session.andQ.size(), 2u);
}

TEST_F(SessionTest, CancelLeavesWhatTheBrowseShows) {
  results = searchtest::resultOf({2, 3});
  hits = {{rt::Str<40>("CAR")}};
  phrase = {{rt::Str<40>("CAR"), 0}};
  state.PHRASEMODE = 1;
  state.DIRTYLIST = 0;
  andX = {SearchListEntry{}};
  session.begin();
  // The lookup in the window changed the phrase; then the user cancels.
  phrase.clear();
  state.PHRASEMODE = 0;
  state.ANDMASPOSITION = vm::positionText(1, 1);
  session.finish(2);
  EXPECT_EQ(GlobalResponse, 2);
  EXPECT_EQ(ids(results), "2 3 ");
  EXPECT_EQ(hits.size(), 1u);
  EXPECT_EQ(phrase.size(), 1u);
  EXPECT_EQ(state.PHRASEMODE, 1);
  EXPECT_FALSE(state.paused());
  EXPECT_EQ(state.DIRTYLIST, 1);
  EXPECT_TRUE(andX.empty());
}

TEST_F(SessionTest, ACalledOffSearchKeepsTheHighlighting) {
  hits = {{rt::Str<40>("CAR")}};
  session.begin();
  lookedUp({"BLUE"});
  words[0].MARKFLAG = 1;
  session.takeWords(List::And);
  session.current = List::And;
  session.andQ[0].MARKFLAG = 1;
  session.toggleNot();  // NOT BLUE only: the question, answered Cancel
  boxes.answers = {rt::ui::ButtonCancel};
  ASSERT_TRUE(session.getMessages());
  EXPECT_EQ(lastBox().first, "Too Many Matches");
  EXPECT_TRUE(results.empty());
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].THEWORD.clip(), "CAR");
}

TEST_F(SessionTest, AnIndexingRunKeepsTheSearchOut) {
  IndexingInProgress = 1;
  BUILDSEARCH(q, 1);
  EXPECT_EQ(GlobalResponse, 2);
  EXPECT_EQ(lastBox().first, "Word Index Busy");
  IndexingInProgress = 0;
}

// The window end to end: the lookup comes up at once, RED is looked up, goes
// to the AND list, and Get Msgs finds its messages.
TEST_F(SessionTest, WindowLooksUpAndSearches) {
  int stage = 0;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return;
    if (w->windowTitle() == "Find one or more Indexed Words" && stage == 0) {
      w->findChild<QLineEdit*>("line")->setText("red");
      stage = 1;
      w->findChild<QPushButton*>("ok")->click();
    } else if (w->windowTitle() == " Professional Search " && stage == 1) {
      auto* list = w->findChild<QTreeWidget*>("words");
      if (list->topLevelItemCount() != 1) return;
      stage = 2;
      w->findChild<QPushButton*>("toAnd")->click();
      w->findChild<QPushButton*>("getMsgs")->click();
    }
  });
  driver.start(10);
  BUILDSEARCH(q, 1);
  EXPECT_EQ(stage, 2);
  EXPECT_EQ(GlobalResponse, 1);
  EXPECT_EQ(ids(results), "1 2 ");
  ASSERT_EQ(andX.size(), 1u);
  EXPECT_EQ(andX[0].THEWORD.clip(), "RED");
}

}  // namespace

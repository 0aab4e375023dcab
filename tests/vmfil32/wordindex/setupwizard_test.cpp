// The word index setup wizard through its real window, offscreen: options
// and word rules saved and loaded again at the next start, the word indexes
// deleted so that the next run splits words the new way, and the refusals.
#include "vmfil32/wordindex/setupwizard_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "runtime/ui/procedure.h"
#include "runtime/ui/registry.h"
#include "tests/peer/peer_process.h"
#include "tests/runtime/ui/ui_driver.h"
#include "tests/vmfil32/forms/forms_fixture.h"
#include "tests/vmfil32/wordindex/index_fixture.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/wordrules.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

using rt::ui::ButtonCancel;
using rt::ui::ButtonYes;
using storetest::Box;
using vm::words::SetupWizardWindow;

const Box kSaveQuestion{"Save Word Definition",
                        "This will save the set: |Current Selection|as your current word "
                        "definition.|Is that what you want to do?"};
const Box kReindexQuestion{"Save and Reindex",
                           "Are you SURE you want to save and REINDEX?|It may take hours!|"
                           "Searching will not work until you reindex."};

class SetupWizardTest : public indextest::IndexTest {
 protected:
  void TearDown() override {
    if (SetupWizardWindow* w = window()) w->closeWindow();
    if (frame) {
      frame->closeFrame();
      delete frame.data();
    }
    formstest::pump();
    while (NextTask(TaskOpIsBusy)) NextTask(TaskOpBusyDown);
    IndexTest::TearDown();
  }

  static SetupWizardWindow* window() {
    const int id = rt::ui::TmGetId("NotToolsGroup", "", "SearchWz");
    rt::ui::Procedure* p = id ? rt::ui::Procedure::find(id) : nullptr;
    return p ? qobject_cast<SetupWizardWindow*>(p->object()) : nullptr;
  }
  SetupWizardWindow* open() {
    SemaFore(SemaSearchWz);
    (void)QTest::qWaitFor([] { return window() != nullptr; }, uitest::kWaitMs);
    return window();
  }
  static bool gone() {
    return QTest::qWaitFor([] { return window() == nullptr; }, uitest::kWaitMs);
  }
  static void press(SetupWizardWindow* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  static void toPage(SetupWizardWindow* w, vm::words::SetupPage page) {
    w->tabs()->setCurrentIndex(page);
    ASSERT_EQ(w->logic().page(), page);
  }
  // Save && Reindex on the word rules page, answering the boxes in turn,
  // until the indexes are gone.
  void saveAndReindex(SetupWizardWindow* w, std::vector<int> answers) {
    boxes.answers.assign(answers.begin(), answers.end());
    press(w, "saveReindex");
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->logic().deletingIndexes(); }, uitest::kWaitMs));
  }
  std::vector<Box> shown() const {
    std::vector<Box> out;
    for (const auto& b : boxes.shown) out.emplace_back(b.caption, b.text);
    return out;
  }

  // The rules and options as the next start loads them from the control file.
  static void nextStart() {
    for (uint8_t* t : {StartWordHash, InWordHash, EndWordHash, IsJunkHash}) std::memset(t, 0, 256);
    std::string text;
    uint8_t b = 0;
    int32_t l = 0;
    LPVars(DirLoad, 0, text, b, l);
  }
  static uint8_t storedOption(uint8_t item) {
    std::string text;
    uint8_t b = 0;
    int32_t l = 0;
    LPVars(DirGet, item, text, b, l);
    return b;
  }
  // A frame that keeps what the wizard posts to it.
  void openFrame() {
    frame = new formstest::RecordingFrame;
    frame->show();
  }
  std::set<std::string> words() {
    std::set<std::string> out;
    for (const auto& [word, messages] : stored()) out.insert(word);
    return out;
  }

  QPointer<formstest::RecordingFrame> frame;
};

TEST_F(SetupWizardTest, NewRulesAreSavedLoadedAtTheNextStartAndSplitTheNextIndexTheNewWay) {
  addMessage(1, "e-mail 1999-2000 plain 1st");
  addMessage(2, "an e-mail again");
  ASSERT_EQ(run(vm::words::IndexFull), 1);
  EXPECT_EQ(words(), (std::set<std::string>{"1999", "2000", "1ST", "AGAIN", "AN", "HEADING", "MAIL",
                                            "PLAIN", "THREAD", "WORDS"}));

  openFrame();
  SetupWizardWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->findChild<QLabel*>("indexed")->text(), "1");
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1) << "no scheduled run beside the wizard";
  press(w, "next0");
  QCheckBox* numbers = w->findChild<QCheckBox*>("box0");
  ASSERT_TRUE(numbers->isChecked());
  numbers->click();
  press(w, "next1");
  press(w, "next2");
  ASSERT_EQ(w->logic().page(), vm::words::SetupWordRules);
  // The hyphen may now stand inside a word (never at its start or end).
  w->clickRule('-', vm::words::RuleInside);
  saveAndReindex(w, {ButtonYes, ButtonYes});
  EXPECT_EQ(shown(), (std::vector<Box>{kSaveQuestion, kReindexQuestion}));
  EXPECT_EQ(InWordHash['-'], 0) << "in use at once";
  EXPECT_TRUE(stored().empty()) << "the old index is gone";
  EXPECT_EQ(w->findChild<QLabel*>("indexed")->text(), "0");
  EXPECT_EQ(Mem.Dirnamn.clip(), "F1");
  EXPECT_EQ(Mem.ForumNumber, indextest::kDatabase);
  press(w, "next3");
  press(w, "next4");
  press(w, "finish");
  ASSERT_TRUE(gone());
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
  EXPECT_EQ(boxes.shown.size(), 2u);
  formstest::pump();
  EXPECT_TRUE(frame->received(EvDatabasesChanged)) << "the frame shows a database again";

  nextStart();
  EXPECT_EQ(StartWordHash['-'], 1);
  EXPECT_EQ(InWordHash['-'], 0);
  EXPECT_EQ(EndWordHash['-'], 1);
  EXPECT_EQ(storedOption(WordIndexNumbers), 0);
  ASSERT_EQ(run(vm::words::IndexFull), 1);
  // 1999-2000 is one token of number characters now, too long to index;
  // without numbers a word that begins with a digit is never indexed.
  EXPECT_EQ(words(), (std::set<std::string>{"AGAIN", "AN", "E-MAIL", "HEADING", "PLAIN", "THREAD",
                                            "WORDS"}));
}

TEST_F(SetupWizardTest, CancelAfterSaveAndReindexLeavesTheRulesAndTheIndexInAgreement) {
  addMessage(1, "mail.box");
  ASSERT_EQ(run(vm::words::IndexFull), 1);
  ASSERT_EQ(words().count("MAIL.BOX"), 1u);

  SetupWizardWindow* w = open();
  ASSERT_NE(w, nullptr);
  toPage(w, vm::words::SetupNumbers);
  w->findChild<QCheckBox*>("box0")->click();  // not saved: Cancel follows
  toPage(w, vm::words::SetupWordRules);
  // Not allowed inside takes the end with it; the end cannot come back alone.
  w->clickRule('.', vm::words::RuleInside);
  w->clickRule('.', vm::words::RuleEnd);
  EXPECT_EQ(boxes.beeps, 1);
  saveAndReindex(w, {ButtonYes, ButtonYes});
  press(w, "cancel3");
  ASSERT_TRUE(gone());

  nextStart();
  EXPECT_EQ(InWordHash['.'], 1);
  EXPECT_EQ(EndWordHash['.'], 1);
  EXPECT_EQ(storedOption(WordIndexNumbers), 1);
  uint8_t state = 0;
  uint32_t position = 0, count = 0;
  LPIndexFixup(state, position, count, 1, 0);
  EXPECT_EQ(state, FixupFull);
  ASSERT_EQ(run(vm::words::IndexFull), 1);
  EXPECT_EQ(stored()["MAIL"], std::set<uint32_t>{1});
  EXPECT_EQ(stored()["BOX"], std::set<uint32_t>{1});
  EXPECT_EQ(words().count("MAIL.BOX"), 0u);
}

// A click on a cell of the grid, one after the other on the letter a
// (allowed everywhere at first): start, inside, end.
TEST_F(SetupWizardTest, AClickTogglesOneRuleAndKeepsTheEndWithinTheInside) {
  struct Step {
    vm::words::RuleColumn column;
    bool taken;
    uint8_t start, inside, end;  // after the click
  };
  const Step steps[] = {
      {vm::words::RuleStart, true, 1, 0, 0},  {vm::words::RuleStart, true, 0, 0, 0},
      {vm::words::RuleInside, true, 0, 1, 1},  // the end goes with the inside
      {vm::words::RuleEnd, false, 0, 1, 1},    // and cannot come back alone
      {vm::words::RuleInside, true, 0, 0, 1},  // the inside comes back alone
      {vm::words::RuleEnd, true, 0, 0, 0},    {vm::words::RuleEnd, true, 0, 0, 1},
  };
  vm::words::RuleGrid grid;
  for (const Step& s : steps) {
    EXPECT_EQ(grid.toggle('a', s.column), s.taken);
    const vm::words::RuleRow& r = grid.rows()['a'];
    EXPECT_EQ((std::vector<int>{r.rule[0], r.rule[1], r.rule[2]}),
              (std::vector<int>{s.start, s.inside, s.end}));
  }
  EXPECT_TRUE(grid.differsFromTables());
  EXPECT_EQ(InWordHash['a'], 0) << "the grid alone changes";
  grid.load(vm::words::kCurrentRuleSet);
  EXPECT_FALSE(grid.differsFromTables());
}

// What Save && Reindex asks and does, by what the user answers and what is
// indexed.
TEST_F(SetupWizardTest, SaveAndReindexAsksOnlyWhatItMust) {
  struct Case {
    const char* name;
    bool indexed;
    bool change;
    std::vector<int> answers;
    std::vector<Box> asked;
    bool saved;
  };
  const Case cases[] = {
      {"unchanged grid", true, false, {}, {{"No Changes", "Nothing has changed!|No save needed."}}, false},
      {"nothing indexed", false, true, {ButtonYes}, {kSaveQuestion}, true},
      {"first question cancelled", true, true, {ButtonCancel}, {kSaveQuestion}, false},
      {"second question cancelled", true, true, {ButtonYes, ButtonCancel},
       {kSaveQuestion, kReindexQuestion}, false},
  };
  addMessage(1, "underscore_word");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.indexed) {
      ASSERT_EQ(run(vm::words::IndexFull), 1);
    }
    boxes.shown.clear();
    SetupWizardWindow* w = open();
    ASSERT_NE(w, nullptr);
    toPage(w, vm::words::SetupWordRules);
    // The underscore may no longer stand inside a word.
    if (c.change) w->clickRule('_', vm::words::RuleInside);
    saveAndReindex(w, std::vector<int>(c.answers));
    EXPECT_EQ(shown(), c.asked);
    EXPECT_EQ(InWordHash['_'], c.saved ? 1 : 0);
    EXPECT_EQ(stored().empty(), !c.indexed || c.saved);
    press(w, "cancel3");
    ASSERT_TRUE(gone());
    nextStart();
    EXPECT_EQ(InWordHash['_'], c.saved ? 1 : 0) << "as stored";
    // The built-in rules and no index for the next case.
    for (uint8_t* t : {StartWordHash, InWordHash, EndWordHash, IsJunkHash}) std::memset(t, 0, 256);
    DefaultWordRules();
    ASSERT_TRUE(SaveWordRules());
    OP_CLOSE(OpDeleteFile, FnWordList, FnMasIdx);
  }
}

// The indexes of every database go through their own directories; the
// active database stays the active one.
TEST_F(SetupWizardTest, EveryDatabasesIndexIsCountedAndDeletedWithoutChangingTheActiveOne) {
  OP_CLOSE(OpOpenShared, FnForums);
  storetest::addForumsRow(501, "Second base", 2, 1);
  storetest::addForumsRow(502, "Never indexed", 3, 2);
  OP_CLOSE(OpCloseCounted, FnForums);
  addMessage(1, "first words");
  ASSERT_EQ(run(vm::words::IndexFull), 1);
  auto withDirectory = [](const char* dir, const std::function<void()>& f) {
    const rt::Str<254> active = Mem.Dirnamn;
    Mem.Dirnamn = dir;
    f();
    Mem.Dirnamn = active;
  };
  withDirectory("F2", [] {
    OP_CLOSE(OpOpenShared, FnWordList, FnMasIdx);
    MAS.SYSID = 7;
    MAS.WORDID = 1;
    ASSERT_EQ(MasIdx.add(), 0);
    OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
  });

  SetupWizardWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->findChild<QLabel*>("indexed")->text(), "2");
  toPage(w, vm::words::SetupWordRules);
  w->clickRule('a', vm::words::RuleStart);
  saveAndReindex(w, {ButtonYes, ButtonYes});
  EXPECT_EQ(w->findChild<QLabel*>("indexed")->text(), "0");
  EXPECT_EQ(Mem.Dirnamn.clip(), "F1");
  EXPECT_EQ(Mem.ForumNumber, indextest::kDatabase);
  for (const char* dir : {"F1", "F2"}) {
    for (int number : {FnWordList, FnMasIdx, FnPurgeIdx})
      EXPECT_FALSE(rt::tableExists(vm::wordIndexFileName(number, dir))) << dir << " " << number;
  }
  EXPECT_FALSE(std::filesystem::exists(root + "/words/F3")) << "nothing made for a database without an index";
  press(w, "cancel3");
  ASSERT_TRUE(gone());
}

// Save && Reindex is refused, with nothing asked, saved or deleted, while
// an indexing run works or a word index is open: a search window has it
// (here, through the file table), or another user.
TEST_F(SetupWizardTest, SaveAndReindexIsRefusedWhileAWordIndexIsBusy) {
  struct Case {
    const char* name;
    std::function<std::function<void()>()> busy;  // makes it busy; gives what ends it
    std::string text;
  };
  const std::string inUse =
      "The word index of [Test base] is in use: a search, a message browse or an indexing run "
      "has it open.|The new word rules can be saved when it is closed.";
  const Case cases[] = {
      {"indexing here",
       [] {
         IndexingInProgress = 1;
         return [] { IndexingInProgress = 0; };
       },
       "The word index is being built right now.|The new word rules can be saved when indexing "
       "is done."},
      {"a search window",
       [] {
         OP_CLOSE(OpOpenShared, FnMasIdx, FnWordList);
         return [] { OP_CLOSE(OpCloseCounted, FnMasIdx, FnWordList); };
       },
       inUse},
      {"another user's word list",
       [this] {
         auto peer = std::make_shared<testpeer::PeerProcess>(VM_IDS_PEER,
                                                             std::vector<std::string>{"exclusive", root, "28"});
         EXPECT_EQ(peer->line(), "open");
         return [peer] { peer->end(); };
       },
       inUse},
  };
  addMessage(1, "kept words");
  ASSERT_EQ(run(vm::words::IndexFull), 1);
  const auto before = stored();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupWizardWindow* w = open();
    ASSERT_NE(w, nullptr);
    toPage(w, vm::words::SetupWordRules);
    w->clickRule('k', vm::words::RuleStart);
    boxes.shown.clear();
    const std::function<void()> end = c.busy();
    saveAndReindex(w, {ButtonYes, ButtonYes});
    EXPECT_EQ(shown(), (std::vector<Box>{{"Word Index Busy", c.text}}));
    EXPECT_EQ(StartWordHash['k'], 0);
    end();
    press(w, "cancel3");
    ASSERT_TRUE(gone());
    nextStart();
    EXPECT_EQ(StartWordHash['k'], 0);
    EXPECT_EQ(stored(), before);
  }
}

// A word index opened after the checks, between the question and the
// deletion: that database's index stays whole, the ones before it are
// empty, and the old rules stay in force, stored and in memory.
TEST_F(SetupWizardTest, AnIndexOpenedDuringTheDeletionKeepsTheOldRules) {
  OP_CLOSE(OpOpenShared, FnForums);
  storetest::addForumsRow(501, "Second base", 2, 1);
  OP_CLOSE(OpCloseCounted, FnForums);
  addMessage(1, "first words");
  ASSERT_EQ(run(vm::words::IndexFull), 1);
  const rt::Str<254> active = Mem.Dirnamn;
  Mem.Dirnamn = "F2";
  OP_CLOSE(OpOpenShared, FnWordList, FnMasIdx);
  WOR.WORDID = 1;
  WOR.THEWORD = "SECOND";
  WOR.WORDCOUNT = 1;
  ASSERT_EQ(WordList.add(), 0);
  MAS.SYSID = 7;
  MAS.WORDID = 1;
  ASSERT_EQ(MasIdx.add(), 0);
  OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
  Mem.Dirnamn = active;

  // Answers every box with Yes; the second question opens F2's master
  // index, as a window of this program would.
  struct OpeningSink : rt::ui::MessageSink {
    std::vector<Box> shown;
    int show(const rt::ui::MessageBox& box) override {
      shown.emplace_back(box.caption, box.text);
      if (box.caption == "Save and Reindex") {
        const rt::Str<254> kept = Mem.Dirnamn;
        Mem.Dirnamn = "F2";
        OP_CLOSE(OpOpenShared, FnMasIdx);
        Mem.Dirnamn = kept;
      }
      return ButtonYes;
    }
  } sink;
  SetupWizardWindow* w = open();
  ASSERT_NE(w, nullptr);
  toPage(w, vm::words::SetupWordRules);
  w->clickRule('w', vm::words::RuleStart);
  rt::ui::MessageSink* recorder = rt::ui::setMessageSink(&sink);
  press(w, "saveReindex");
  ASSERT_TRUE(QTest::qWaitFor([w] { return !w->logic().deletingIndexes(); }, uitest::kWaitMs));
  rt::ui::setMessageSink(recorder);
  OP_CLOSE(OpCloseCounted, FnMasIdx);
  ASSERT_EQ(sink.shown.size(), 3u);
  EXPECT_EQ(sink.shown[2],
            (Box{"Not Saved", "The word index of [Second base] could not be deleted:|File Already "
                              "Open: the file is in use|The word rules were not changed."}));
  EXPECT_EQ(StartWordHash['w'], 0);
  EXPECT_FALSE(rt::tableExists(vm::wordIndexFileName(FnMasIdx, "F1")));
  EXPECT_EQ(rt::tableRecords(vm::wordIndexFileName(FnMasIdx, "F2")), 1);
  EXPECT_EQ(rt::tableRecords(vm::wordIndexFileName(FnWordList, "F2")), 1) << "its words stay with its pairs";
  EXPECT_EQ(w->findChild<QLabel*>("indexed")->text(), "1");
  press(w, "cancel3");
  ASSERT_TRUE(gone());
  nextStart();
  EXPECT_EQ(StartWordHash['w'], 0);
}

TEST_F(SetupWizardTest, AnotherUsersIndexingRunKeepsTheWizardClosed) {
  addMessage(1, "held words");
  ASSERT_EQ(run(vm::words::IndexFull), 1);
  testpeer::PeerProcess peer(VM_IDS_PEER, {"exclusive", root, "29"});
  ASSERT_EQ(peer.line(), "open");
  openFrame();
  std::string halt = storetest::haltOf([&] {
    SemaFore(SemaSearchWz);
    (void)QTest::qWaitFor([&] { return !boxes.shown.empty(); }, uitest::kWaitMs);
  });
  EXPECT_EQ(halt, "(no halt)");
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(shown(), (std::vector<Box>{{"Word Index Busy",
                                        "The word index of [Test base] is being built by another "
                                        "user.|The Word Index Setup Wizard cannot be used now."}}));
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
  formstest::pump();
  EXPECT_TRUE(frame->received(EvDatabasesChanged)) << "the frame's menus come back";
}

// The check boxes store what the indexer reads: the footer boxes ask not
// to index, so unchecking " Forum messages " has forum footers indexed.
TEST_F(SetupWizardTest, FinishStoresTheOptionsOfEveryPage) {
  SetupWizardWindow* w = open();
  ASSERT_NE(w, nullptr);
  struct Case {
    vm::words::SetupBox box;
    uint8_t item;
    bool checkedAtFirst;
    uint8_t stored;  // after one click
  };
  const Case cases[] = {
      {vm::words::BoxIndexNumbers, WordIndexNumbers, true, 0},
      {vm::words::BoxForumFooters, WordForumFooters, true, 1},
      {vm::words::BoxNewsFooters, WordNewsFooters, true, 2},
      {vm::words::BoxMailCommon, WordMailStopWords, true, 0},
      {vm::words::BoxForumCommon, WordForumStopWords, true, 0},
      {vm::words::BoxNewsCommon, WordNewsStopWords, true, 0},
  };
  for (const Case& c : cases) {
    QCheckBox* box = w->findChild<QCheckBox*>("box" + QString::number(c.box));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->isChecked(), c.checkedAtFirst) << c.box;
    box->click();
  }
  toPage(w, vm::words::SetupSearchPause);
  QSpinBox* pause = w->findChild<QSpinBox*>("pause");
  pause->setFocus();
  pause->setValue(25000);
  emit pause->editingFinished();
  press(w, "finish");
  ASSERT_TRUE(gone());
  EXPECT_TRUE(boxes.shown.empty());
  nextStart();
  for (const Case& c : cases) EXPECT_EQ(storedOption(c.item), c.stored) << int(c.item);
  std::string text;
  uint8_t b = 0;
  int32_t searchPause = 0;
  LPVars(DirGet, WordSearchPause, text, b, searchPause);
  EXPECT_EQ(searchPause, 25000);

  addMessage(1, "Body words here\r\n\r\nSignature footer");
  ASSERT_EQ(run(vm::words::IndexFull), 1);
  EXPECT_EQ(stored()["FOOTER"], std::set<uint32_t>{1}) << "forum footers are indexed now";
}

// A pause below 1,000 gives back the value the field had when entered, or
// 1,000 when that was below 1,000 too; the field keeps the focus.
TEST_F(SetupWizardTest, ASearchPauseBelowAThousandIsRefused) {
  struct Case {
    int32_t entered, typed, after;
  };
  const Case cases[] = {{10000, 500, 10000}, {700, 500, 1000}, {10000, 1000, 1000}, {700, 999, 1000}};
  for (const Case& c : cases) {
    std::string text;
    uint8_t b = 0;
    int32_t pause = c.entered;
    LPVars(DirSet, WordSearchPause, text, b, pause);
    SetupWizardWindow* w = open();
    ASSERT_NE(w, nullptr);
    toPage(w, vm::words::SetupSearchPause);
    QSpinBox* field = w->findChild<QSpinBox*>("pause");
    EXPECT_EQ(field->value(), c.entered);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, uitest::kWaitMs));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    field->setValue(c.typed);
    emit field->editingFinished();
    EXPECT_EQ(field->value(), c.after) << c.entered << " " << c.typed;
    EXPECT_EQ(w->logic().searchPause(), c.after);
    press(w, "cancel5");
    ASSERT_TRUE(gone());
  }
}

// The saved sets of the active database's word-index directory: a whole
// set is shown and saved by its name; one that does not hold a rule for
// every character shows the rules in use.
TEST_F(SetupWizardTest, SavedRuleSetsAreListedAndLoaded) {
  OP_CLOSE(OpOpenShared, FnWordDef);
  auto addSet = [](const char* name, int count) {
    for (int c = 0; c < count; ++c) {
      WordDef.clear();
      WD.SETNAME = name;
      WD.ID = static_cast<uint8_t>(c);
      WD.STARTWORD = c == '#' ? 0 : StartWordHash[c];  // "#tag" starts a word
      WD.INWORD = InWordHash[c];
      WD.ENDWORD = EndWordHash[c];
      ASSERT_EQ(WordDef.add(), 0);
    }
  };
  addSet("Tags", 256);
  addSet("Broken", 200);
  OP_CLOSE(OpCloseCounted, FnWordDef);

  SetupWizardWindow* w = open();
  ASSERT_NE(w, nullptr);
  toPage(w, vm::words::SetupWordRules);
  EXPECT_EQ(w->logic().setNames(), (std::vector<std::string>{"Current Selection", "Broken", "Tags"}));
  auto* sets = w->findChild<QTreeWidget*>("sets");
  ASSERT_EQ(sets->topLevelItemCount(), 3);
  EXPECT_TRUE(sets->topLevelItem(0)->isSelected());
  sets->setCurrentItem(sets->topLevelItem(1));
  EXPECT_EQ(w->logic().grid().setName(), "Broken");
  EXPECT_FALSE(w->logic().grid().differsFromTables());
  sets->clearSelection();
  boxes.shown.clear();
  press(w, "saveReindex");
  EXPECT_TRUE(boxes.shown.empty()) << "no set chosen: the list takes the focus";
  sets->setCurrentItem(sets->topLevelItem(2));
  EXPECT_EQ(w->logic().grid().rows()['#'].rule[vm::words::RuleStart], 0);
  saveAndReindex(w, {ButtonYes});
  EXPECT_EQ(boxes.shown.front().text,
            "This will save the set: |Tags|as your current word definition.|Is that what you want "
            "to do?");
  EXPECT_EQ(StartWordHash['#'], 0);
  press(w, "cancel3");
  ASSERT_TRUE(gone());
}

// Screenshots of the six pages for docs/screens, each page whole.
TEST_F(SetupWizardTest, ThePagesAsShown) {
  int32_t v = 0;
  std::string t;
  ASSERT_EQ(Konfig(KonfigLoad1, 0, v, t), 1);  // the colours and fonts as a start loads them
  ASSERT_EQ(Konfig(KonfigLoad2, 0, v, t), 1);
  ASSERT_EQ(WindowPos2(LayoutLoad), 1);
  addMessage(1, "some words");
  ASSERT_EQ(run(vm::words::IndexFull), 1);
  SetupWizardWindow* w = open();
  ASSERT_NE(w, nullptr);
  w->resize(w->minimumSizeHint());
  for (int page = vm::words::SetupWelcome; page < vm::words::kSetupPages; ++page) {
    toPage(w, static_cast<vm::words::SetupPage>(page));
    if (page == vm::words::SetupWordRules) w->ruleView()->scrollTo(w->ruleView()->model()->index(40, 0));
    formstest::shoot(w, "word_index_setup_" + std::to_string(page));
  }
  press(w, "cancel5");
  ASSERT_TRUE(gone());
}

}  // namespace

/*
 * Tests the list of words kept out of the word index at three levels: the form that edits one
 * word, the list logic that opens the form and keeps its rows, and the window over that logic.
 * Most tests replace the form's user with a function that presses OK or Esc, so insert, change and
 * remove run to their end without a dialog. The outcome is then read from the return value, the
 * global request and response variables, the shared record buffer and the message boxes the
 * fixture records. The list has to be opened before it is used, and closed before it is opened in
 * another mode.
 */
#include "vmfil32/wordindex/stopwords.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "runtime/ui/listview.h"
#include "runtime/ui/procedure.h"
#include "runtime/ui/registry.h"
#include "tests/peer/peer_process.h"
#include "tests/runtime/ui/ui_driver.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/wordindex/stopwords_window.h"

namespace {

using vm::words::StopListLogic;
using vm::words::StopWordForm;

// Second line of both the add and the update error box, so the tests put the matching first line
// in front of it.
const char* const kDuplicate = "A record with identical key already exists!";

class StopWordsTest : public storetest::StoreTest {
 protected:
  // The description set here becomes the start of the list's caption, which the tests compare in
  // full, as in " Base A Ignore List [0]".
  void SetUp() override {
    StoreTest::SetUp();
    vm::setLocatorClock(nullptr);
    Mem.Description = "Base A";
  }

  // Takes the first cell of each row in the list's own order, so comparing the result also checks
  // the sorting.
  std::vector<std::string> words() {
    std::vector<std::string> out;
    for (int i = 0; i < logic.list().rows(); ++i)
      out.push_back(std::get<std::string>(logic.list().row(i).cells[0]));
    return out;
  }
  // A failed assertion here leaves only this helper; the calling test goes on with the earlier
  // selection.
  void select(const std::string& word) {
    auto w = words();
    auto at = std::find(w.begin(), w.end(), word);
    ASSERT_NE(at, w.end()) << word;
    logic.list().select(static_cast<int>(at - w.begin()));
  }
  // A form runner that presses OK with each text in turn, then Esc when
  // the form is still open.
  static vm::words::StopWordFormRunner typing(std::vector<std::string> texts) {
    // The texts are captured by value because the runner is called after the argument is gone.
    // With {"Alpha", "beta"} a refused "Alpha" leads on to "beta", and the first accepted text
    // returns before cancel. With no texts the form is cancelled at once.
    return [texts](StopWordForm& form) {
      for (const std::string& t : texts)
        if (form.ok(t)) return;
      form.cancel();
    };
  }

  StopListLogic logic;
};

TEST_F(StopWordsTest, TheFormNamesItsRequest) {
  struct Case {
    int32_t request;
    const char* title;
    const char* tip;
    bool wordEnabled;
  } cases[] = {
      {1, " Add New Non Index Word", " Accept New Non Index Word", true},
      {2, " Update Non Index Word", " Accept update of Non Index Word", true},
      {3, " Delete Non Index Word", " Confirm deletion of Non Index Word", false},
  };
  ASSERT_TRUE(logic.open(0));
  for (const Case& c : cases) {
    // The request has to be set before the form is built: the constructor takes it, sets it back
    // to 0 and presets the response to 2, the cancelled result that stands until OK succeeds.
    GlobalRequest = c.request;
    StopWordForm form;
    EXPECT_EQ(GlobalRequest, 0);
    EXPECT_EQ(GlobalResponse, 2);
    EXPECT_EQ(form.title(), c.title);
    EXPECT_EQ(form.okTip(), c.tip);
    EXPECT_EQ(form.wordEnabled(), c.wordEnabled);
  }
}

TEST_F(StopWordsTest, AddChangeAndDeleteWithDuplicatesRefused) {
  ASSERT_TRUE(logic.open(0));
  EXPECT_EQ(logic.caption(), " Base A Ignore List [0]");
  EXPECT_FALSE(logic.deleteEnabled());

  // A blank word beeps and the form stays open.
  EXPECT_EQ(logic.insert(typing({"   "})), 2);
  EXPECT_EQ(boxes.beeps, 1);
  EXPECT_EQ(logic.insert(typing({"alpha"})), 1);
  EXPECT_EQ(GlobalResponse, 1);
  EXPECT_EQ(words(), std::vector<std::string>{"ALPHA"});
  EXPECT_EQ(logic.caption(), " Base A Ignore List [1]");
  EXPECT_TRUE(logic.deleteEnabled());

  // The same word again: the add error, the form stays open for a correction.
  EXPECT_EQ(logic.insert(typing({"Alpha", "beta"})), 1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, std::string("Record add error!\r\n") + kDuplicate);
  EXPECT_EQ(words(), (std::vector<std::string>{"ALPHA", "BETA"}));

  // A change replaces the word; the count stays.
  select("ALPHA");
  EXPECT_EQ(logic.change(typing({"gamma"})), 1);
  // GAMMA takes the record of ALPHA but sorts after BETA, so the row moves as well as changing its
  // text.
  EXPECT_EQ(words(), (std::vector<std::string>{"BETA", "GAMMA"}));
  EXPECT_EQ(logic.caption(), " Base A Ignore List [2]");
  // A change into a word on the list is refused.
  select("BETA");
  // The refusal leaves the form open with no text left to try, so it ends in cancel and the stored
  // word is unchanged.
  EXPECT_EQ(logic.change(typing({"GAMMA"})), 2);
  EXPECT_EQ(boxes.shown.back().text, std::string("Record update error!\r\n") + kDuplicate);
  EXPECT_EQ(words(), (std::vector<std::string>{"BETA", "GAMMA"}));

  select("GAMMA");
  // In delete mode the word cannot be edited and its text is not checked: the empty string, which
  // would not do for an insert, merely supplies one press of OK.
  EXPECT_EQ(logic.remove(typing({""})), 1);
  EXPECT_EQ(words(), std::vector<std::string>{"BETA"});
  EXPECT_EQ(logic.caption(), " Base A Ignore List [1]");
  EXPECT_EQ(logic.remove(typing({})), 2);  // Esc: nothing deleted
  EXPECT_EQ(words(), std::vector<std::string>{"BETA"});

  // One list for every database; only the title names the active one.
  logic.close();
  Mem.Description = "Base B";
  Mem.Dirnamn = "F2";
  ASSERT_TRUE(logic.open(0));
  EXPECT_EQ(words(), std::vector<std::string>{"BETA"});
  EXPECT_EQ(logic.caption(), " Base B Ignore List [1]");
  EXPECT_TRUE(logic.typeAhead('B'));
}

TEST_F(StopWordsTest, AnotherUsersChangeIsRefusedOnce) {
  ASSERT_TRUE(logic.open(0));
  ASSERT_EQ(logic.insert(typing({"alpha"})), 1);
  select("ALPHA");
  // The record position is noted before the form opens, so the same record can be fetched again
  // inside the runner whatever its word is by then.
  const int64_t at = logic.list().selected()->position;
  const uint8_t response = logic.change([&](StopWordForm& form) {
    // Another user changes the word while the form is open.
    ASSERT_EQ(StopWords.getPosition(at), 0);
    STO.THEWORD = "OTHER";
    ASSERT_EQ(StopWords.put(), 0);
    // OK compares the stored record with the one the form started from. They differ, so nothing is
    // written, the form takes over OTHER, and the next OK has a current version to compare with.
    EXPECT_FALSE(form.ok("new"));
    EXPECT_EQ(lastBox(), (storetest::Box{"Warning!",
                                         "The record has just been changed by another user!\r\nTry again!"}));
    EXPECT_EQ(form.word(), "OTHER");
    EXPECT_TRUE(form.ok("new"));  // compared with the stored version now
  });
  EXPECT_EQ(response, 1);
  EXPECT_EQ(words(), std::vector<std::string>{"NEW"});
}

TEST_F(StopWordsTest, ThePickerTakesARow) {
  ASSERT_TRUE(logic.open(0));
  ASSERT_EQ(logic.insert(typing({"alpha"})), 1);
  // A list opened with request 0 is for editing and refuses to hand over a row. Opened with 4 it
  // lets choose succeed, sets the response to 1 and leaves the picked record in the STO buffer for
  // the caller.
  EXPECT_FALSE(logic.choose());
  logic.close();
  ASSERT_TRUE(logic.open(4));
  EXPECT_TRUE(logic.choose());
  EXPECT_EQ(logic.response(), 1);
  EXPECT_EQ(STO.THEWORD.clip(), "ALPHA");
}

TEST_F(StopWordsTest, AnotherUsersIndexingRunKeepsTheListOut) {
  testpeer::PeerProcess peer(VM_IDS_PEER, {"exclusive", root, "30"});
  // The peer's line tells that it now holds the file. Without waiting for it, the open below could
  // come first and succeed.
  ASSERT_EQ(peer.line(), "open");
  EXPECT_FALSE(logic.open(0));
  EXPECT_EQ(lastBox(), (storetest::Box{"Word Index Busy",
                                       "The list of non index words is in use by an indexing run "
                                       "of another user.|Please open it again when indexing is done."}));
  // A refused open must give back whatever it had opened, or the count would stay above 0.
  EXPECT_EQ(vm::fileOpenCount(FnStopWords), 0);
  peer.end();
  EXPECT_TRUE(logic.open(0));
}

// Looks the window up afresh on each call and gives null when it is not registered, is already
// gone or is of another type. The test polls it both for the window to appear and for it to
// vanish.
vm::words::StopListWindow* stopListWindow() {
  const int id = rt::ui::TmGetId("NotToolsGroup", "", "StopList");
  rt::ui::Procedure* p = id ? rt::ui::Procedure::find(id) : nullptr;
  return p ? qobject_cast<vm::words::StopListWindow*>(p->object()) : nullptr;
}

TEST_F(StopWordsTest, TheWindowAddsAndPicks) {
  GlobalRequest = 0;
  SemaFore(SemaStopList);
  // The wait also runs the event loop, which the window needs to come up and fill its list.
  ASSERT_TRUE(QTest::qWaitFor([] { return stopListWindow() != nullptr; }, uitest::kWaitMs));
  vm::words::StopListWindow* w = stopListWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->windowTitle() == " Base A Ignore List [0]"; }, uitest::kWaitMs));
  EXPECT_FALSE(w->deleteButton()->isEnabled());
  // With the runner in place the click returns only after the whole insert, so the title can be
  // checked without another wait.
  w->setFormRunner(typing({"zulu"}));
  w->insertButton()->click();
  EXPECT_EQ(w->windowTitle(), " Base A Ignore List [1]");
  EXPECT_TRUE(w->deleteButton()->isEnabled());
  QTest::keyClick(w->listView()->table(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([] { return stopListWindow() == nullptr; }, uitest::kWaitMs));
  EXPECT_EQ(GlobalResponse, 2);

  GlobalRequest = 4;
  SemaFore(SemaStopList);
  ASSERT_TRUE(QTest::qWaitFor([] { return stopListWindow() != nullptr; }, uitest::kWaitMs));
  // The first window is gone by now, so the old pointer must be replaced before it is used again.
  w = stopListWindow();
  // Return takes the selected row, so the key must not be sent before the row has been loaded.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->listView()->engine()->rows() == 1; }, uitest::kWaitMs));
  QTest::keyClick(w->listView()->table(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([] { return stopListWindow() == nullptr; }, uitest::kWaitMs));
  EXPECT_EQ(GlobalResponse, 1);
  EXPECT_EQ(vm::fileOpenCount(FnStopWords), 0);
}

}  // namespace

// The mail browse window offscreen with hits: a professional search from the
// Date tab shows the Search tab with the hit buttons, the count and the hit
// selected in the text; Next hit steps; a mail without hits hides them.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include "runtime/ui/registry.h"
#include "tests/vellam32/browse/mail_fixture.h"
#include "vellam32/browse/browsemail.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/userevents.h"

namespace {

using browsetest::MailBrowseTest;
using frametest::pump;
using v32::BrowseMailWindow;

// Fixture with two mails, of which just mail 11 holds the searched word. A canned runner replaces
// the search itself, so the tests cover what the window does with a result.
class BrowseMailHitsTest : public MailBrowseTest {
 protected:
  void SetUp() override {
    MailBrowseTest::SetUp();
    v32::registerProgramWindow("BrowseMail", [] { return new BrowseMailWindow; });
    addPerson(1, "Owner", "Olga", "olga@home", 2, 1);
    addPerson(2, "Baker", "Bob", "bob@bake", 1, 2);
    // BREAD stands here three times, once on each line. The first is capitalised, so the selected
    // text tells hit 1 from hit 2.
    addMail(11, 80000, 100, "Rolls", 2, 1, 1, 0, "Bread,\r\nmore bread\r\nand bread.");
    addMail(12, 80001, 100, "Loaves", 1, 2, 1, 0, "Nothing to see.");
    addWord(900, "BREAD", 1);
    // One index entry links the word to mail 11, while the count of 3 expected below is that of
    // its occurrences in the text.
    indexWord(900, 11);
    // The runner hands back mail 11 and the word to mark, and reports through GlobalResponse, as
    // the second runner below does too.
    v32::setProSearchRunner([](ProSearchQueues& q, int32_t) {
      q.results = {{11, {}}};
      q.hitWords = {{rt::Str<40>("BREAD")}};
      GlobalResponse = 1;
    });
  }
  // The runner is taken out first, so its canned result cannot reach a later test; the window
  // closes before the base fixture is torn down.
  void TearDown() override {
    v32::setProSearchRunner(nullptr);
    if (auto* w = window()) w->closeWindow();
    pump();
    MailBrowseTest::TearDown();
  }
  // Null when no such window is open, which lets TearDown call it after any test.
  static BrowseMailWindow* window() {
    int id = rt::ui::TmGetId("", "", "BrowseMail");
    return id ? dynamic_cast<BrowseMailWindow*>(rt::ui::Procedure::find(id)) : nullptr;
  }
};

// The second search depends on the Search tab the first one left open.
TEST_F(BrowseMailHitsTest, ASearchFromTheDateTabShowsItsHitsAndNextHitSteps) {
  RunMenuCommand(CmdBrowseMessages);
  pump();
  BrowseMailWindow* w = window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->logic().current()->MAILID, 12u);
  EXPECT_FALSE(w->nextHitButton()->isVisible()) << "no hits: no buttons and no count";
  EXPECT_FALSE(w->previousHitButton()->isVisible());
  EXPECT_FALSE(w->hitCount()->isVisible());

  // The result moves the window from mail 12 to mail 11 and selects its first hit, so there is a
  // next hit but no previous one.
  rt::ui::postTo(w, EvProfessionalSearch);
  pump();
  EXPECT_TRUE(w->tabs()->isTabVisible(v32::TabSearch - 1));
  EXPECT_EQ(w->tabs()->currentIndex(), v32::TabSearch - 1);
  EXPECT_EQ(w->logic().current()->MAILID, 11u);
  EXPECT_TRUE(w->nextHitButton()->isVisible());
  EXPECT_TRUE(w->nextHitButton()->isEnabled());
  EXPECT_FALSE(w->previousHitButton()->isEnabled());
  EXPECT_EQ(w->hitCount()->text(), "3");
  EXPECT_EQ(w->text()->textCursor().selectedText(), "Bread");

  w->nextHitButton()->click();
  pump();
  EXPECT_EQ(w->text()->textCursor().selectedText(), "bread");
  EXPECT_EQ(w->logic().text().currentHit(), 2);
  // The caret put before the first hit: Next goes to it again.
  QTextCursor c = w->text()->textCursor();
  // Next goes by the caret and not by the last hit shown: with hit 2 current and the caret at 0,
  // it gives hit 1 and not hit 3.
  c.setPosition(0);
  w->text()->setTextCursor(c);
  w->nextHitButton()->click();
  pump();
  EXPECT_EQ(w->logic().text().currentHit(), 1);
  w->nextHitButton()->click();
  w->nextHitButton()->click();
  pump();
  EXPECT_EQ(w->logic().text().currentHit(), 3);
  // Each "\r\n" is two characters in the stored text but one position in the edit control. The
  // third hit starts at 24 in the text and at 22 in the control; without the shift the selection
  // would begin at "ead.".
  EXPECT_EQ(w->text()->textCursor().selectedText(), "bread") << "past two line breaks";
  EXPECT_FALSE(w->nextHitButton()->isEnabled());
  EXPECT_TRUE(w->previousHitButton()->isEnabled());

  // Another search that finds nothing here hides the Search tab: Date again.
  v32::setProSearchRunner([](ProSearchQueues& q, int32_t) {
    // The Search tab still shows the result {11}, and this answer names mail 12, which is not in
    // it.
    q.results = {{12, {}}};
    GlobalResponse = 1;
  });
  rt::ui::postTo(w, EvProfessionalSearch);
  pump();
  EXPECT_FALSE(w->tabs()->isTabVisible(v32::TabSearch - 1));
  EXPECT_EQ(w->tabs()->currentIndex(), v32::TabDate - 1);
  // Exactly one box in the whole test, so the first search must have shown none.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "No messages found!");
  EXPECT_FALSE(w->nextHitButton()->isVisible());
}

}  // namespace

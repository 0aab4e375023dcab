// The merge dialog and the merge window offscreen: two databases typed into
// the dialog and merged to the end, after which the dialog closes, and an
// Abort in the merge window while it stores, after which the dialog is
// back with Abort alone.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "runtime/ui/registry.h"
#include "tests/vmfil32/forms/forms_fixture.h"
#include "tests/vmfil32/import/merge_fixture.h"
#include "vmfil32/import/mergeit.h"
#include "vmfil32/import/mergemeny_window.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

using formstest::registered;
using formstest::waitFor;
using importtest::Msg;
using vm::import::MergeIt;
using vm::import::MergeMenyWindow;

class MergeWindows : public importtest::MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    int32_t v = 0;
    std::string t;
    ASSERT_EQ(Konfig(KonfigLoad2, 0, v, t), 1);  // the colours and fonts as a start loads them
    // The window tables as a start loads them: the place keeper saves all three.
    ASSERT_EQ(WindowPos(LayoutLoad), 1);
    ASSERT_EQ(WindowPos2(LayoutLoad), 1);
    ASSERT_EQ(ListCol(LayoutLoad), 1);
    // Lets the semaphore that openDialog() raises create the dialog.
    vm::registerSemaWindow(SemaMergeDialog, [] { return new MergeMenyWindow; });
  }
  void TearDown() override {
    vm::setTickBudgetMilliseconds(vm::kDefaultTickBudgetMs);
    // The windows are closed and their removal is waited for before the base class takes down the
    // databases, which they could still be using.
    rt::ui::closeGroup(rt::ui::ImportGroup);
    rt::ui::closeGroup(rt::ui::NotToolsGroup);
    waitFor([] { return !registered<MergeMenyWindow>("MergeMeny") && !registered<MergeIt>("MergeIt"); });
    formstest::pump();
    MergeTest::TearDown();
  }
  // Both ends of the range are included. The subjects repeat every seven numbers, so 1 and 8 both
  // get "Subject 1". A number gives the same message in any database, so overlapping ranges make
  // true duplicates.
  void forumMessages(const std::string& db, uint32_t from, uint32_t to) {
    std::vector<Msg> script;
    for (uint32_t i = from; i <= to; ++i) {
      Msg m;
      m.kind = 'F';
      m.target = db;
      m.number = i;
      m.subject = "Subject " + std::to_string(i % 7);
      m.from = "Ann";
      m.to = "All";
      m.text = "text " + std::to_string(i);
      script.push_back(m);
    }
    import(script);
  }
  // The window appears only once events have been handled, so it is waited for. If it does not
  // come the result is null, which the tests check before using it.
  MergeMenyWindow* openDialog() {
    SemaFore(SemaMergeDialog);
    EXPECT_TRUE(waitFor([] { return registered<MergeMenyWindow>("MergeMeny") != nullptr; }));
    return registered<MergeMenyWindow>("MergeMeny");
  }
  // Types key by key and ends with Return, as a user would, so that the entry's own completion and
  // lookup run. Setting the text directly would skip the key handling.
  static void type(MergeMenyWindow* w, const char* entry, const char* name) {
    auto* e = w->findChild<QLineEdit*>(entry);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    QTest::keyClicks(e, name);
    QTest::keyClick(e, Qt::Key_Return);
  }
  static QPushButton* button(QWidget* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(name);
    EXPECT_NE(b, nullptr) << name;
    return b;
  }
  int64_t stored(const std::string& db) {
    Open files(database(db));
    return MsgNmbr.records();
  }
  // Start raises this state and the closing of the dialog lowers it, so it covers the whole time
  // from one to the other.
  static bool busy() { return NextTask(TaskOpIsBusy) != 0; }
};

TEST_F(MergeWindows, TwoDatabasesTypedInTheDialogAreMergedAndTheDialogCloses) {
  // The ranges share the numbers 15 to 20, so 6 messages are skipped and 14 are new, which makes
  // 30 in Beta.
  forumMessages("Alpha", 1, 20);
  forumMessages("Beta", 15, 30);
  MergeMenyWindow* w = openDialog();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), " Merge databases");
  // Only a part of the name is typed. The entry has to complete it to "Alpha", which is checked
  // below.
  type(w, "source", "Alp");
  type(w, "target", "Beta");
  EXPECT_EQ(w->findChild<QLineEdit*>("source")->text(), "Alpha");
  // isVisibleTo asks whether the button would show along with its window, so the answer does not
  // depend on whether the window itself is visible at the moment.
  EXPECT_TRUE(button(w, "start")->isVisibleTo(w));
  EXPECT_FALSE(button(w, "abort")->isVisibleTo(w));
  w->resize(w->minimumSizeHint());
  formstest::shoot(w, "merge_dialog");
  QTest::mouseClick(button(w, "start"), Qt::LeftButton);
  EXPECT_TRUE(busy());
  // The dialog closes by itself after a complete merge. The pointer w must not be used from here
  // on.
  ASSERT_TRUE(waitFor([] { return registered<MergeMenyWindow>("MergeMeny") == nullptr; }));
  EXPECT_EQ(registered<MergeIt>("MergeIt"), nullptr);
  EXPECT_FALSE(busy());
  EXPECT_EQ(ProgressNew, 14u);
  EXPECT_EQ(ProgressSkipped, 6u);
  EXPECT_EQ(stored("Beta"), 30);
  // The text after the check is evaluated only when the check fails, so front() is never called on
  // an empty list.
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().caption << ": " << boxes.shown.front().text;
}

TEST_F(MergeWindows, AbortInTheMergeWindowBringsTheDialogBackWithAbortAlone) {
  forumMessages("Alpha", 1, 450);
  // These numbers lie outside 1 to 450, so no message is skipped and the two can be told from the
  // merged ones by count alone.
  forumMessages("Beta", 1000, 1001);
  // Keeps each tick to one batch, so that the merge is still storing when the wait below ends and
  // Abort is pressed.
  vm::setTickBudgetMilliseconds(0);
  MergeMenyWindow* w = openDialog();
  ASSERT_NE(w, nullptr);
  type(w, "source", "Alpha");
  type(w, "target", "Beta");
  QTest::mouseClick(button(w, "start"), Qt::LeftButton);
  // Waits until at least one message is stored. An earlier Abort would not reach the stage at
  // which the question is asked.
  ASSERT_TRUE(waitFor([] {
    MergeIt* m = registered<MergeIt>("MergeIt");
    return m && m->engine().storingStarted() && ProgressNew > 0;
  }));
  MergeIt* m = registered<MergeIt>("MergeIt");
  EXPECT_EQ(m->windowTitle(), " Merging databases");
  EXPECT_FALSE(w->outerWidget()->isVisible()) << "the dialog hides while the merge runs";
  m->resize(m->minimumSizeHint());
  formstest::shoot(m, "merge_window");
  // The answer has to be ready before the click, because the box is answered while the abort is
  // being handled.
  boxes.answers = {rt::ui::ButtonYes};
  QTest::mouseClick(m->panel().abortButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([] { return registered<MergeIt>("MergeIt") == nullptr; }));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Import process interrupted");
  // The dialog returns only after the merge window has gone, so it is waited for separately.
  ASSERT_TRUE(waitFor([w] { return w->outerWidget()->isVisible(); }));
  EXPECT_FALSE(button(w, "start")->isVisibleTo(w));
  EXPECT_TRUE(button(w, "abort")->isVisibleTo(w));
  EXPECT_LT(ProgressNew, 450u);
  // Beta holds its own two messages and exactly those counted as new, so the abort kept what was
  // stored.
  EXPECT_EQ(stored("Beta"), 2 + int64_t{ProgressNew});
  // An aborted merge does not end the busy state. That happens only when the dialog itself closes,
  // as checked at the end.
  EXPECT_TRUE(busy());
  QTest::mouseClick(button(w, "abort"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([] { return registered<MergeMenyWindow>("MergeMeny") == nullptr; }));
  EXPECT_FALSE(busy()) << "the close lowers what Start raised";
}

}  // namespace

// A merge from the frame's menu: the database windows close, the merge
// dialog starts the merge worker, and when the merge has ended the dialog
// closes and the frame shows the default database again.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "runtime/ui/registry.h"
#include "tests/vellam32/frame/framed_fixture.h"
#include "vmfil32/import/mergemeny_window.h"
#include "vmfil32/store/entrypoints.h"

namespace {

using frametest::FramedTest;
using frametest::waitFor;
using vm::import::MergeMenyWindow;

// Drives one merge through the real windows: the menu item closes the mail browse and brings up
// the merge dialog, two typed names choose source and target, and Start runs the worker until the
// browse is back. The waits between the steps matter, because windows open and close through the
// event loop and each check relies on the previous change having happened.
TEST_F(FramedTest, AMergeFromTheMenuEndsWithTheDefaultDatabaseShownAgain) {
  vm::registerSemaWindow(SemaMergeDialog, [] { return new MergeMenyWindow; });
  plentyOfSpace();
  v32::registerProgramWindow("BrowseMail", [] { return new v32::BrowseMailWindow; });
  ASSERT_NE(InitProgram(), InitAbort);
  addOwnerMailDatabase();
  openFrame(InitNormal);
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "BrowseMail") != 0; }));
  frame->itemAction(v32::ItemMergeDatabases)->trigger();
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "MergeMeny") != 0; }));
  EXPECT_EQ(rt::ui::TmGetId("", "", "BrowseMail"), 0) << "the database windows closed first";
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0) << "Start raises the task busy counter, not the opening";
  auto* w = frametest::runningWindow<MergeMenyWindow>("MergeMeny");
  ASSERT_NE(w, nullptr);
  // Read before the second database is added, so the last check compares with the database that
  // was active when the dialog opened.
  const uint32_t owner = Mem.ForumNumber;
  addOwnerMailDatabase("Second Mail", "second@example.com");
  // "Second" is only the first word of "Second Mail", the name given above.
  for (auto [entry, name] : {std::pair{"source", "Owner"}, std::pair{"target", "Second"}}) {
    auto* e = w->findChild<QLineEdit*>(entry);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    QTest::keyClicks(e, name);
    QTest::keyClick(e, Qt::Key_Return);
  }
  QTest::mouseClick(w->findChild<QPushButton*>("start"), Qt::LeftButton);
  expectBrowseBack("MergeMeny");
  EXPECT_EQ(rt::ui::TmGetId("", "", "MergeIt"), 0);
  EXPECT_EQ(Mem.ForumNumber, owner) << "the default database is active again";
}

}  // namespace

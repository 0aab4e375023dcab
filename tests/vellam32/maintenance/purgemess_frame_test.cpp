// The purge and count window from the frame's menu, offscreen: the database
// windows close first, the toolbar waits while the window works, the job's
// end stays on screen, and when the user has closed it the browse of the
// same database comes back.
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>

#include "tests/vellam32/frame/framed_fixture.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/maintenance/purgemess_window.h"

namespace {

using frametest::FramedTest;
using frametest::pump;
using frametest::waitFor;

using PurgeFromTheFrame = FramedTest;

TEST_F(PurgeFromTheFrame, PurgeAndCountRunFromTheMenuAndTheBrowseComesBack) {
  struct Item {
    v32::FrameItem item;
    const char* title;
    const char* prompt;
    const char* shot;
  };
  for (const Item& i : {Item{v32::ItemPurgeMessages, " Message Purging ",
                             "Number of deleted messages:", "purgemess_mail.png"},
                        Item{v32::ItemCountMessages, " Message Counting ",
                             "Number of mailpartners:", "countmess.png"}}) {
    SCOPED_TRACE(i.title);
    v32::registerProgramWindow("PurgeMess", [] { return new v32::PurgeMessWindow; });
    plentyOfSpace();
    if (!frame) {
      auto* w = openToolOverTheBrowse<v32::PurgeMessWindow>(i.item, "PurgeMess");
      ASSERT_NE(w, nullptr);
    } else {
      frame->itemAction(i.item)->trigger();
      ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "PurgeMess") != 0; }));
    }
    auto* w = frametest::runningWindow<v32::PurgeMessWindow>("PurgeMess");
    ASSERT_NE(w, nullptr);
    pump();
    EXPECT_EQ(w->windowTitle().toStdString(), i.title);
    EXPECT_EQ(w->promptText(1).toStdString(), i.prompt);
    EXPECT_FALSE(w->agedOption()->isVisible()) << "a mail database has no threads to age";
    w->grab().toImage().save(QString(VM_TEST_BINARY_DIR) + "/" + i.shot);
    QTest::mouseClick(w->startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([w] { return w->session().finished(); }));
    pump();
    EXPECT_NE(rt::ui::TmGetId("", "", "PurgeMess"), 0) << "the end stays until the user closes it";
    QTest::mouseClick(w->abortButton(), Qt::LeftButton);
    expectBrowseBack("PurgeMess");
  }
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace

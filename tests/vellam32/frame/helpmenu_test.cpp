// The frame's Help menu offscreen: each item opens the viewer at its page
// of the program's help file, over the frame's client area, and the viewer
// is kept as a picture.
#include <QAction>
#include <QMdiArea>

#include "runtime/text/cp1252.h"
#include "runtime/ui/help.h"
#include "tests/vellam32/frame/framed_fixture.h"
#include "vellam32/frame/frameitems.h"

namespace {

using frametest::pump;

class HelpMenu : public frametest::FramedTest {
 protected:
  void SetUp() override {
    FramedTest::SetUp();
    ASSERT_NE(InitProgram(), InitAbort);
    rt::ui::setHelpFile(VM_HELP_FILE);
    addOwnerMailDatabase();  // with a database every Help item is enabled
    openFrame(InitNormal);
  }
};

TEST_F(HelpMenu, EveryItemOpensItsPage) {
  struct Item {
    v32::FrameItem item;
    const char* topic;  // nullptr: the contents
  } items[] = {
      {v32::ItemHelpContents, nullptr},
      {v32::ItemHelpOnHelp, "~How_to_Use_Help"},
      {v32::ItemWhatsNew, "~What_s_new_in_Vellamor_3.9_"},
      {v32::ItemSupport, "~Support_and_future_updates"},
  };
  for (const Item& i : items) {
    SCOPED_TRACE(i.item);
    frame->itemAction(i.item)->trigger();
    pump();
    rt::ui::HelpViewer* viewer = rt::ui::helpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    if (!i.topic) {
      EXPECT_EQ(viewer->title(), "Contents");
      // It opens over the frame's client area, clear of its menus.
      const QWidget* area = frame->mdiArea()->viewport();
      EXPECT_TRUE(QRect(area->mapToGlobal(QPoint(0, 0)), area->size()).contains(viewer->frameGeometry()));
      for (const char* listed : {"How to Use Help", "Support"})
        EXPECT_TRUE(viewer->text().contains(QString::fromLatin1(listed))) << listed;
      viewer->resize(560, 640);
      viewer->grab().save(QString(VM_TEST_BINARY_DIR) + "/help_viewer.png");
      continue;
    }
    const rt::ui::HelpTopic* page = rt::ui::helpBook().find(i.topic);
    ASSERT_NE(page, nullptr);
    EXPECT_GT(page->text.size(), 80u) << "a page written for the program";
    EXPECT_EQ(viewer->title(), rt::toQt(page->title));
    EXPECT_TRUE(viewer->text().contains(rt::toQt(page->text.substr(0, 40))));
  }
  rt::ui::helpViewer()->close();
}

}  // namespace

// The rename form of the database selection window: offered for the
// rebuild's name of a database, at most 20 characters taken, a change by
// another user in the meantime refused with its warning, Esc and an unknown
// database storing nothing.
#include "vellam32/frame/dbrename.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "tests/runtime/ui/modal_driver.h"
#include "tests/vellam32/frame/frame_fixture.h"
#include "vellam32/frame/changeforum.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/store/record_kinds.h"

namespace {

using frametest::FrameTest;
using frametest::pump;

// The first name ends in its own directory number, F7 for directory 7. The second has an extra
// letter and lies in directory 8. Both names start alike, and id 13 sorts first.
class DbRename : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InitProgram();
    addDatabase(13, "Unknown:F7", 7, KindNewsgroup);
    addDatabase(14, "Unknown:F7x", 8, KindForum);
  }
  static QLineEdit* entry(QDialog* d) { return d->findChild<QLineEdit*>(QStringLiteral("name")); }
  static void ok(QDialog* d) {
    QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
  }
  static std::string storedName(uint32_t id) {
    OP_CLOSE(OpOpenShared, FnForums);
    Forums.clear();
    FOR.ID = id;
    EXPECT_EQ(Forums.get(FOR_ForumKey), 0);
    std::string name = FOR.DESCRIPTION.clip();
    OP_CLOSE(OpCloseCounted, FnForums);
    return name;
  }
  // Plays the other user: it rewrites the name in the store directly while a form on the same
  // record is open.
  static void renameElsewhere(uint32_t id, const char* name) {
    OP_CLOSE(OpOpenShared, FnForums);
    Forums.clear();
    FOR.ID = id;
    ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
    FOR.DESCRIPTION = name;
    ASSERT_EQ(Forums.put(), 0);
    OP_CLOSE(OpCloseCounted, FnForums);
  }
};

TEST_F(DbRename, TheMenuRenamesTheRebuildsNameWithAtMostTwentyCharacters) {
  v32::registerProgramWindow("ChangeForum", [] { return new v32::ChangeForumWindow; });
  RunMenuCommand(CmdChangeDatabase);
  pump();
  v32::ChangeForumWindow* w = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (auto* c = dynamic_cast<v32::ChangeForumWindow*>(t)) w = c;
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->logic().current()->id, 13u);
  // The third item is there because the current name is one given by the rebuild.
  EXPECT_EQ(w->menuItems(), (QStringList{"Allow import", "Disallow import", "Change database name"}));
  // Menu items are counted from 1, so choosing 3 opens the rename form.
  ASSERT_TRUE(uitest::driveModal(
      [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), " Change Database Name");
        EXPECT_EQ(entry(d)->text(), "Unknown:F7");
        entry(d)->clear();
        QTest::keyClicks(entry(d), QStringLiteral("Newsgroups of the year 1999"));  // 25
        // Keys after the twentieth are dropped: "Newsgroups of the" takes 17 characters, and a
        // space and "ye" make 20.
        EXPECT_EQ(entry(d)->text(), "Newsgroups of the ye");
        ok(d);
      },
      [&] { w->menuChosen(3); }));
  EXPECT_EQ(storedName(13), "Newsgroups of the ye");
  EXPECT_EQ(w->logic().current()->name, "Newsgroups of the ye");
  // The menu follows the new name at once, without the window being opened again.
  EXPECT_EQ(w->menuItems().size(), 2);  // no longer the rebuild's name
  w->closeWindow();
  pump();
  v32::restoreNormalCursor();
}

TEST_F(DbRename, AChangeByAnotherUserIsRefusedUntilTheNextOk) {
  // The file is held open around the call. Opens are counted, so the helper can open and close it
  // in between without closing it for the form.
  OP_CLOSE(OpOpenShared, FnForums);
  uint8_t result = 0;
  ASSERT_TRUE(uitest::driveModal(
      [&](QDialog* d) {
        // The form has already read the old name, so the record now differs from what it holds
        // when OK is pressed.
        renameElsewhere(13, "Named Elsewhere");
        entry(d)->setText(QStringLiteral("Mine"));
        ok(d);
        // The first OK stores nothing and keeps the form open with the name now in the store. The
        // second OK starts from that name, finds no further change and stores "Mine".
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(entry(d)->text(), "Named Elsewhere");  // the stored name is shown
        entry(d)->setText(QStringLiteral("Mine"));
        ok(d);
      },
      [&] { result = v32::ChangeDatabaseName(13); }));
  OP_CLOSE(OpCloseCounted, FnForums);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(storedName(13), "Mine");
  EXPECT_EQ(shownBoxes(),
            (std::vector<std::pair<std::string, std::string>>{
                {"Warning!", "The record has just been changed by another user!\r\nTry again!"}}));
}

TEST_F(DbRename, EscapeOrABlankNameOrAnUnknownDatabaseStoresNothing) {
  OP_CLOSE(OpOpenShared, FnForums);
  // Called without a driver, so a form opening here would have nobody to close it. An unknown id
  // has to return 0 straight away.
  EXPECT_EQ(v32::ChangeDatabaseName(99), 0);  // no form either
  // Starts at 1 so that the 0 checked below must come from the call.
  uint8_t result = 1;
  ASSERT_TRUE(uitest::driveModal(
      [&](QDialog* d) {
        entry(d)->setText(QStringLiteral("   "));
        ok(d);
        // A name of blanks is refused with one beep and the form stays open. It is Escape that
        // ends it, with result 0.
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(d, Qt::Key_Escape);
      },
      [&] { result = v32::ChangeDatabaseName(13); }));
  OP_CLOSE(OpCloseCounted, FnForums);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(boxes.beeps, 1);
  EXPECT_EQ(storedName(13), "Unknown:F7");
}

}  // namespace

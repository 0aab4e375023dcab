// The mail databases list: adding a mail database with its owner and
// addresses and finding it in the list, changing its alternative addresses
// from the list, the directory numbers it hands out, and what it lists.
#include "vellam32/frame/browsebox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "runtime/ui/listview.h"
#include "tests/runtime/ui/modal_driver.h"
#include "tests/vellam32/frame/frame_fixture.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/startup.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"

namespace {

using frametest::FrameTest;
using frametest::pump;

// Each test opens the window through the menu command and drives it with clicks and keys. It then
// compares two views of the outcome: the rows held by the list engine and the Forums record read
// back from the store.
class BrowseBoxTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InitProgram();
    // The window is made through the menu command, so a factory has to stand under its name before
    // a test calls open().
    v32::registerProgramWindow("BrowseBox", [] { return new v32::BrowseBoxWindow; });
  }
  void TearDown() override {
    // A test may have closed the window itself, so null is normal here. The pump lets a requested
    // close finish before the base fixture takes its surroundings down.
    if (auto* w = window()) w->closeWindow();
    pump();
    v32::restoreNormalCursor();
    FrameTest::TearDown();
  }
  static v32::BrowseBoxWindow* window() {
    // A closed window can stay among the top level widgets until its events have run. Skipping
    // those that are closing makes a null result mean "closed" in the tests.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* win = dynamic_cast<v32::BrowseBoxWindow*>(w); win && !win->closing()) return win;
    return nullptr;
  }
  static v32::BrowseBoxWindow* open() {
    RunMenuCommand(CmdMailDatabaseSetup);
    pump();
    return window();
  }
  static void fill(QDialog* d, const char* name, const char* text) {
    auto* e = d->findChild<QLineEdit*>(QString::fromLatin1(name));
    // A failed ASSERT leaves this helper and not its caller: the drive function carries on with
    // the next field, and the test is still marked as failed.
    ASSERT_NE(e, nullptr) << name;
    e->setText(QString::fromLatin1(text));
  }
  static void ok(QDialog* d) {
    QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
  }
  // Clicks a button of the window and drives the form it opens.
  static void click(QPushButton* button, const std::function<void(QDialog*)>& drive) {
    // The click is handed over as a callable because the form is modal: drive has to act on it
    // while the click that opened it is still being handled.
    EXPECT_TRUE(uitest::driveModal(drive, [&] { QTest::mouseClick(button, Qt::LeftButton); }))
        << "no form opened";
    pump();
  }
  static std::vector<std::string> cells(v32::BrowseBoxWindow* w, int column) {
    std::vector<std::string> out;
    // Reads the list engine and not the painted table. The column must hold text, as std::get
    // throws when the cell has another type.
    rt::ui::ListEngine& l = w->logic().list();
    for (int i = 0; i < l.rows(); ++i)
      out.push_back(std::get<std::string>(l.row(i).cells[static_cast<size_t>(column)]));
    return out;
  }
  // Finds a record by its name through FOR_AlphaKey, so the names used within one test must
  // differ. A failed lookup is reported but does not stop the test.
  static ForumsRecord stored(const char* name) {
    OP_CLOSE(OpOpenShared, FnForums);
    Forums.clear();
    FOR.DESCRIPTION = name;
    EXPECT_EQ(Forums.get(FOR_AlphaKey), 0) << name;
    // FOR is the shared record buffer, which the next read overwrites, so the caller gets a copy.
    ForumsRecord r = FOR;
    OP_CLOSE(OpCloseCounted, FnForums);
    return r;
  }
};

TEST_F(BrowseBoxTest, AMailDatabaseAddedWithItsOwnerAndAddressesIsInTheList) {
  addDatabase(11, "Alpha Forum", 9, KindForum);
  v32::BrowseBoxWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), " Mail Databases [0]");
  EXPECT_EQ(w->logic().list().rows(), 0);  // a forum database is never listed
  // The unlisted forum database still counts for the numbering: its directory is 9, so the next
  // number is 9 + 1 = 10.
  EXPECT_EQ(w->logic().nextDirNumber(), 10u);

  click(w->insertButton(), [](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Add New Mail Database");
    fill(d, "name", "Anna Berg");
    fill(d, "address", "anna@example.org");
    fill(d, "alt1", "berg@example.org");
    fill(d, "alt2", "a.berg@example.net");
    ok(d);
  });
  // The insert must refresh the same window object, since w is used for all the checks that
  // follow.
  ASSERT_EQ(window(), w);
  EXPECT_EQ(w->windowTitle(), " Mail Databases [1]");
  EXPECT_EQ(cells(w, 0), std::vector<std::string>{"Anna Berg"});
  EXPECT_EQ(cells(w, 1), std::vector<std::string>{"anna@example.org"});
  EXPECT_EQ(cells(w, 2), std::vector<std::string>{"Yes"});
  ASSERT_NE(w->logic().current(), nullptr);
  const ForumsRecord row = stored("Anna Berg");
  EXPECT_EQ(w->logic().current()->id, uint32_t(row.ID));
  EXPECT_EQ(uint32_t(row.DIRNUMBER), 10u);
  // The form's fields count from 1 and the array from 0, so "alt2" is found at index 1.
  EXPECT_EQ(row.ALTADDRESS[1].clip(), "a.berg@example.net");
  OP_CLOSE(OpOpenShared, FnPerson);  // the owner, in the new directory
  // The row's PERSONID is the key of the owner's record, so this lookup succeeds only if both
  // records were written with the same number.
  PER.PERSONID = row.PERSONID;
  EXPECT_EQ(Person.get(PER_PersonKey), 0);
  EXPECT_EQ(PER.ADDRESS.clip(), "anna@example.org");
  OP_CLOSE(OpCloseCounted, FnPerson);
  EXPECT_TRUE(shownBoxes().empty());
}

TEST_F(BrowseBoxTest, UpdateChangesTheAlternativeAddressesOfTheCurrentRow) {
  addDatabase(11, "Office Mail", 1, KindMail);
  addDatabase(12, "Home Mail", 2, KindMail);
  OP_CLOSE(OpOpenShared, FnForums);
  Forums.clear();
  FOR.ID = 12;
  ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
  // addDatabase is given no mail address, so the test writes one into the record it has just read,
  // before the window opens.
  FOR.MAILADDRESS = "me@example.org";
  ASSERT_EQ(Forums.put(), 0);
  OP_CLOSE(OpCloseCounted, FnForums);
  v32::BrowseBoxWindow* w = open();
  ASSERT_NE(w, nullptr);
  // The second database has a main address by now and still shows "No": this column speaks of the
  // alternative addresses alone.
  EXPECT_EQ(cells(w, 2), (std::vector<std::string>{"No", "No"}));
  QTest::keyClick(w->listView()->table(), Qt::Key_Down);
  pump();
  // Down moves from the first row, id 11, to the second, id 12. The assert stops the test if the
  // form would open for the wrong record.
  ASSERT_EQ(w->logic().current()->id, 12u);
  click(w->updateButton(), [](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Update alternative addresses");
    // The name identifies the database in this form but cannot be edited there.
    EXPECT_FALSE(d->findChild<QLineEdit*>(QStringLiteral("name"))->isEnabled());
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("name"))->text(), "Home Mail");
    fill(d, "alt10", "home@example.org");
    ok(d);
  });
  EXPECT_EQ(stored("Home Mail").ALTADDRESS[9].clip(), "home@example.org");
  // The other record is read as well, to show that the update touched the current row's record and
  // no other.
  EXPECT_EQ(stored("Office Mail").ALTADDRESS[9].clip(), "");
  // Only the tenth address is filled: the row says so.
  EXPECT_EQ(cells(w, 2), (std::vector<std::string>{"No", "Yes"}));
  // The refresh after the update must leave the selection where it was and not jump back to the
  // first row.
  EXPECT_EQ(w->logic().current()->id, 12u);
}

TEST_F(BrowseBoxTest, NewMailDatabasesTakeTheNumbersAboveTheHighestDirectory) {
  addDatabase(11, "One", 1, KindForum);
  addDatabase(12, "Two", 2, KindMail);
  // The highest directory belongs to a newsgroup database, which is not listed. Numbering looks at
  // all three kinds: the maximum of 1, 2 and 9 is 9, so 10 and 11 follow and the gap from 3 to 8
  // stays unused.
  addDatabase(13, "Nine", 9, KindNewsgroup);
  v32::BrowseBoxWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), " Mail Databases [1]");
  // The two owners share one address, which is accepted. Their names differ, so stored() can tell
  // the records apart.
  for (const char* name : {"First Owner", "Second Owner"}) {
    click(w->insertButton(), [name](QDialog* d) {
      fill(d, "name", name);
      fill(d, "address", "owner@example.org");
      ok(d);
    });
  }
  EXPECT_EQ(uint32_t(stored("First Owner").DIRNUMBER), 10u);
  EXPECT_EQ(uint32_t(stored("Second Owner").DIRNUMBER), 11u);
  EXPECT_EQ(w->windowTitle(), " Mail Databases [3]");
}

TEST_F(BrowseBoxTest, TypingFindsTheNearestNameAndEscapeCloses) {
  addDatabase(11, "Zeta Mail", 1, KindMail);
  addDatabase(12, "Beta Mail", 2, KindMail);
  addDatabase(13, "Delta Mail", 3, KindMail);
  v32::BrowseBoxWindow* w = open();
  ASSERT_NE(w, nullptr);
  // The rows follow the ids 11, 12 and 13 and are not sorted by name, so the nearest name need not
  // be the row next to the current one.
  EXPECT_EQ(cells(w, 0), (std::vector<std::string>{"Zeta Mail", "Beta Mail", "Delta Mail"}));
  // With the clock standing still, no pause can pass between keys and the result does not depend
  // on the speed of the machine.
  vm::setLocatorClock([] { return int64_t{0}; });
  QTest::keyClick(w->listView()->table(), Qt::Key_C);  // no "C...": the next name after it
  pump();
  // "C" sorts after "Beta Mail" and before both "Delta Mail" and "Zeta Mail". Delta is the nearer
  // of the two, hence id 13 in the third row.
  EXPECT_EQ(w->logic().current()->id, 13u);
  // The clock is set through a free function and outlasts the window, so it is taken out again
  // before the next test.
  vm::setLocatorClock({});
  QTest::keyClick(w->listView()->table(), Qt::Key_Escape);
  pump();
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(GlobalResponse, 2);
}

}  // namespace

// The selection list of the databases and the add forum database window:
// what each kind of list shows, the directory locator, the import switch,
// a choice through ForumLup, and forum and newsgroup databases added from
// the list, with the refusal of a name in use and the numbers a cancelled
// add leaves out.
#include "vmfil32/forms/selectdb.h"
#include "vmfil32/forms/selectdb_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "runtime/ui/listview.h"
#include "tests/runtime/ui/modal_driver.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/forms/addforum_window.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/record_kinds.h"

namespace {

// Fixture with four databases of three kinds. DatabaseChoice, the logic behind the list, is tested
// directly; ForumLup and the forms opened by insert are modal, so they run under driveModal, which
// takes the function acting on the dialog and the call that opens it. Outcomes are read back from
// the table with stored, and from the list with names and currentName.
class SelectDb : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Makes SelectDatabase the list that ForumLup opens when a name does not settle on one row.
    vm::setDatabaseList(SelectDatabase);
    OP_CLOSE(OpOpenShared, FnForums);
    // Names and directory numbers are in different orders on purpose, so a list sorted by the
    // wrong one is noticed. Two names begin with "Alp" and one with "Be", and the newest row also
    // has the highest number, 15.
    row(11, "Office Mail", 12, KindMail);
    row(12, "Alpha Forum", 3, KindForum);
    row(13, "Alphabet News", 7, KindNewsgroup);
    row(14, "Beta Forum", 15, KindForum);
    OP_CLOSE(OpCloseCounted, FnForums);
  }
  static void row(uint32_t id, const char* name, uint32_t dir, uint8_t kind) {
    storetest::addForumsRow(id, name, dir, kind);
  }
  // Takes the first column in the order shown, so comparing the result checks the sorting as well
  // as the selection.
  static std::vector<std::string> names(vm::DatabaseChoice& c) {
    std::vector<std::string> out;
    for (int i = 0; i < c.list().rows(); ++i) out.push_back(std::get<std::string>(c.list().row(i).cells[0]));
    return out;
  }
  // An empty string stands for no selection.
  static std::string currentName(vm::DatabaseChoice& c) {
    const rt::ui::ListRow* r = c.list().selected();
    return r ? std::get<std::string>(r->cells[0]) : std::string();
  }
  // Returns a copy, because FOR is shared and the next read overwrites it. A name not found fails
  // the test but does not stop it.
  static ForumsRecord stored(const char* name) {
    OP_CLOSE(OpOpenShared, FnForums);
    Forums.clear();
    FOR.DESCRIPTION = name;
    EXPECT_EQ(Forums.get(FOR_AlphaKey), 0) << name;
    ForumsRecord r = FOR;
    OP_CLOSE(OpCloseCounted, FnForums);
    return r;
  }
  // Replaces whatever name the form opened with.
  static void typeName(QDialog* d, const char* name) {
    auto* e = d->findChild<QLineEdit*>(QStringLiteral("name"));
    ASSERT_NE(e, nullptr);
    e->setText(QString::fromLatin1(name));
  }
  static void click(QDialog* d, const char* button) {
    QTest::mouseClick(d->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  }
};

TEST_F(SelectDb, EachKindOfListShowsItsDatabases) {
  struct Case {
    // With kindOnly at 1 the list is limited to the given kind and offers Insert. At 0 it shows
    // every kind, puts the number of rows in its title and has no Insert, as there is no one kind
    // to add.
    uint8_t kindOnly, kind;
    const char* title;
    const char* hint;
    bool insert;
    std::vector<std::string> names;
  } cases[] = {
      {1, KindMail, " Mail Database Selection ", "List of mail databases", true, {"Office Mail"}},
      {1, KindForum, " Forum Database Selection ", "List of Forum databases", true,
       {"Alpha Forum", "Beta Forum"}},
      {1, KindNewsgroup, " Database Selection", "List of Forums", true, {"Alphabet News"}},
      {0, 0, " Database Selection [4]", "List of Forums", false,
       {"Alpha Forum", "Alphabet News", "Beta Forum", "Office Mail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    vm::DatabaseChoice choice(c.kindOnly, c.kind);
    EXPECT_EQ(choice.title(), c.title);
    EXPECT_EQ(choice.listHint(), c.hint);
    EXPECT_EQ(choice.insertOffered(), c.insert);
    EXPECT_EQ(names(choice), c.names);
  }
  vm::DatabaseChoice all(0, 0);
  // Alpha Forum comes first by name, although it was the second row added.
  const rt::ui::ListRow& first = all.list().row(0);
  EXPECT_EQ(std::get<std::string>(first.cells[1]), "F3");
  EXPECT_EQ(std::get<std::string>(first.cells[3]), "Yes");
  // The import column: a row says Yes here until its NOIMPORT is set.
  EXPECT_EQ(std::get<std::string>(first.cells[4]), "Yes");
}

TEST_F(SelectDb, TheDirectoryLocatorTakesTheNumberWithOrWithoutTheLetter) {
  vm::DatabaseChoice choice(0, 0);
  // Sorts by directory number: F3, F7, F12, F15. A number without a row of its own goes to the
  // next higher one, so 8 selects F12, F4 selects F7 and 13 selects F15.
  choice.setByDirectory(true);
  struct Case {
    const char* typed;
    const char* name;
  } cases[] = {{"F12", "Office Mail"}, {"f12", "Office Mail"}, {"12", "Office Mail"},
               {"8", "Office Mail"}, {"F4", "Alphabet News"}, {"13", "Beta Forum"}};
  for (const Case& c : cases) {
    choice.locate(c.typed);
    EXPECT_EQ(currentName(choice), c.name) << c.typed;
  }
  choice.setByDirectory(false);
  // Back in name order the same call matches the beginning of a name, without regard to case.
  choice.locate("BE");
  EXPECT_EQ(currentName(choice), "Beta Forum");
}

TEST_F(SelectDb, TheImportSwitchWritesOnlyAChange) {
  vm::DatabaseChoice choice(0, 0);
  // The switch acts on the selected row, so one has to be selected first.
  choice.locate("Beta");
  EXPECT_FALSE(choice.setImport(true));  // already allowed
  EXPECT_TRUE(choice.setImport(false));
  // The field has the opposite sense of the argument: import off is stored as 1, import on as 0.
  EXPECT_EQ(int(stored("Beta Forum").NOIMPORT), 1);
  // The list shows the change at once, without being opened again.
  EXPECT_EQ(std::get<std::string>(choice.list().selected()->cells[4]), "No");
  EXPECT_FALSE(choice.setImport(false));  // already disallowed
  EXPECT_TRUE(choice.setImport(true));
  EXPECT_EQ(int(stored("Beta Forum").NOIMPORT), 0);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SelectDb, AnUndecidedNameOpensTheListWhoseChoiceFillsTheField) {
  uint32_t id = 0;
  uint8_t kind = 0;
  std::string name = "alp";  // Alpha Forum and Alphabet News
  uint8_t result = 0;
  ASSERT_TRUE(uitest::driveModal(
      [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), " Database Selection [4]");
        EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("insert"))->isVisible());
        auto* view = d->findChild<rt::ui::ListView*>();
        // The list opens on the first match, Alpha Forum; one step down is Alphabet News.
        QTest::keyClick(view->table(), Qt::Key_Down);
        QTest::keyClick(view->table(), Qt::Key_Return);
      },
      [&] { result = ForumLup(id, name, 0, 0, kind); }));
  EXPECT_EQ(result, 1);
  // The two typed-in letters and more are replaced by the full name; the number and the kind come
  // back through the other arguments.
  EXPECT_EQ(name, "Alphabet News");
  EXPECT_EQ(id, 13u);
  EXPECT_EQ(kind, KindNewsgroup);
  EXPECT_EQ(GlobalResponse, 1);

  name = "gamma";  // none begins with it: the list opens on Beta Forum; Escape leaves it
  ASSERT_TRUE(uitest::driveModal(
      [](QDialog* d) {
        auto* view = d->findChild<rt::ui::ListView*>();
        const rt::ui::ListRow* current = view->engine()->selected();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(std::get<std::string>(current->cells[0]), "Beta Forum");
        QTest::keyClick(view->table(), Qt::Key_Escape);
      },
      [&] { result = ForumLup(id, name, 0, 0, kind); }));
  EXPECT_EQ(result, 0);
  // Leaving with Escape is reported both ways: 0 as the result and 2 in GlobalResponse.
  EXPECT_EQ(GlobalResponse, 2);
}

TEST_F(SelectDb, InsertAddsADatabaseOfTheListsKind) {
  for (uint8_t kind : {KindForum, KindNewsgroup}) {
    SCOPED_TRACE(int(kind));
    const std::string name = kind == KindForum ? "Gamma Forum" : "Gamma News";
    // The list's kind becomes the TYPE of the new row; the form itself is the same for both.
    vm::DatabaseChoice choice(1, kind);
    ASSERT_TRUE(uitest::driveModal(
        [&](QDialog* d) {
          EXPECT_EQ(d->windowTitle(), " Add New Forum");
          typeName(d, name.c_str());
          // A list behind the form reads another row into the shared buffer.
          FOR.MAILADDRESS = "owner@example.org";
          FOR.PERSONID = 250077;
          click(d, "ok");
        },
        [&] { EXPECT_TRUE(choice.insert()); }));
    const ForumsRecord added = stored(name.c_str());
    EXPECT_EQ(int(added.TYPE), int(kind));
    EXPECT_EQ(added.MAILADDRESS.clip(), "") << "nothing of another row is stored with it";
    EXPECT_EQ(uint32_t{added.PERSONID}, 0u);
    // The list has taken in the new row and moved its selection there.
    EXPECT_EQ(currentName(choice), name);
    EXPECT_EQ(GlobalResponse, 1);
    EXPECT_EQ(Mem.Dirnamn.clip(), "F" + std::to_string(added.DIRNUMBER));
    // The counter stands one above the number just used, ready for the next add.
    EXPECT_EQ(NextDirNumber, added.DIRNUMBER + 1);
  }
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SelectDb, ANameInUseIsRefusedAndTheWindowStaysOpen) {
  vm::DatabaseChoice choice(1, KindForum);
  bool stayedOpen = false;
  ASSERT_TRUE(uitest::driveModal(
      [&](QDialog* d) {
        typeName(d, "BETA FORUM");
        click(d, "ok");
        // Must be read before the reject below, which the drive needs because a refused form stays
        // open and insert would not return.
        stayedOpen = d->isVisible();
        d->reject();
      },
      [&] { EXPECT_FALSE(choice.insert()); }));
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("A record with identical key already exists!"),
            std::string::npos);
  EXPECT_EQ(GlobalResponse, 2);
  OP_CLOSE(OpOpenShared, FnForums);
  // Still the four rows from SetUp.
  EXPECT_EQ(Forums.records(), 4);
  OP_CLOSE(OpCloseCounted, FnForums);
}

TEST_F(SelectDb, TwoCancelledAddsLeaveTwoNumbersOut) {
  uint32_t id = 0;
  uint8_t kind = 0;
  std::string name = "Beta";
  // One name begins with Beta, so ForumLup settles on it without opening the list. This call also
  // leaves NextDirNumber computed for the adds below.
  ASSERT_EQ(ForumLup(id, name, 0, 0, kind), 1);
  const uint32_t computed = NextDirNumber;  // above Beta Forum's F15, the newest row
  EXPECT_EQ(computed, 16u);
  vm::DatabaseChoice choice(1, KindForum);
  // Each insert takes its number when it starts and does not give it back. The two cancelled ones
  // use up 16 and 17, so Delta Forum gets 18.
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(uitest::driveModal([](QDialog* d) { d->reject(); },
                                   [&] { EXPECT_FALSE(choice.insert()); }));
  ASSERT_TRUE(uitest::driveModal(
      [](QDialog* d) {
        typeName(d, "Delta Forum");
        click(d, "ok");
      },
      [&] { EXPECT_TRUE(choice.insert()); }));
  EXPECT_EQ(uint32_t(stored("Delta Forum").DIRNUMBER), computed + 2);
}

// A name typed where a database is asked for and found in no row: the
// list opens, and the form its Insert opens starts with that name.
TEST_F(SelectDb, TheFormOfInsertStartsWithTheTypedName) {
  struct Case {
    uint8_t kind;
    const char* typed;
    const char* form;  // its title
    // The mail case is cancelled at both levels; what matters there is which form opens and with
    // which name.
    bool add;          // OK in the form, then the new row chosen in the list
  } cases[] = {
      {KindForum, "Corpus Forum", " Add New Forum", true},
      {KindMail, "Ann Owner", "Add New Mail Database", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QString title, shown;
    uint32_t id = 0;
    uint8_t kind = c.kind;
    std::string name = c.typed;
    // Neither of the two possible results, so a call that set nothing would be noticed.
    uint8_t result = 9;
    ASSERT_TRUE(uitest::driveModal(
        [&](QDialog* list) {
          // Two modal loops, one inside the other: the click on Insert does not return until the
          // form has closed. The outer drive then goes on with the list.
          EXPECT_TRUE(uitest::driveModal(
              [&](QDialog* form) {
                title = form->windowTitle();
                shown = form->findChild<QLineEdit*>(QStringLiteral("name"))->text();
                if (c.add)
                  click(form, "ok");
                else
                  form->reject();
              },
              [&] { click(list, "insert"); }));
          // The new row is already selected after the add, so Return alone chooses it.
          if (c.add)
            QTest::keyClick(list->findChild<rt::ui::ListView*>()->table(), Qt::Key_Return);
          else
            list->reject();
        },
        [&] { result = ForumLup(id, name, 1, 0, kind); }));
    EXPECT_EQ(title, c.form);
    EXPECT_EQ(shown, c.typed);
    EXPECT_EQ(result, c.add ? 1 : 0);
    // A cancelled list gives no choice, so name and number are compared only after an add.
    if (c.add) {
      EXPECT_EQ(name, c.typed);
      EXPECT_EQ(id, uint32_t{stored(c.typed).ID});
    }
  }
}

TEST_F(SelectDb, InsertInTheMailListOpensTheMailForm) {
  // The kind of the list decides the form: for mail, insert opens the mail database form and not
  // the forum one. Cancelling it makes insert return false.
  vm::DatabaseChoice choice(1, KindMail);
  QString title;
  ASSERT_TRUE(uitest::driveModal(
      [&](QDialog* d) {
        title = d->windowTitle();
        d->reject();
      },
      [&] { EXPECT_FALSE(choice.insert()); }));
  EXPECT_EQ(title, "Add New Mail Database");
}

}  // namespace

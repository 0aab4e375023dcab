// The topic form and the topic list: topics added, renamed and deleted (with
// their attachments), the refusals and their boxes, the list the lookup
// opens, and the recount of the attachments.
#include "vmfil32/forms/topic_form.h"
#include "vmfil32/forms/topic_form_window.h"
#include "vmfil32/forms/topic_list_window.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <sqlite3.h>
#include <QtTest/QTest>
#include <functional>

#include "runtime/ui/listview.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "tests/vmfil32/store/topic_fixture.h"
#include "vmfil32/forms/topic_list.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/topic_lookup.h"

namespace {

using topictest::addTopic;
using topictest::attachTopic;

// Shares its name with the form under test, so the tests have to write vm::TopicForm when they
// mean the form. Each test gets an open topic file and attachment file.
class TopicForm : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The topic list puts this text into its window title, where the lookup test expects it.
    Mem.Description = "Office Mail";
    OP_CLOSE(OpOpenShared, FnCodes, FnSIndex);
  }
  void TearDown() override {
    // Matches the open in SetUp, and comes before the base class takes its store down.
    OP_CLOSE(OpCloseCounted, FnCodes, FnSIndex);
    StoreTest::TearDown();
  }
  // COD := the topic of that name; false when there is none.
  static bool read(const char* name) {
    // The key is the class and the name, and letter case does not matter: "budget" finds "Budget".
    // On success the topic stays in COD, and that is the record a form made next will open on.
    Codes.clear();
    COD.TYPE = CodeTopic;
    COD.INDEX = name;
    return Codes.get(COD_ClassKey) == 0;
  }
  // Starts at the highest possible message number of the topic. The loop compares no ID, so it
  // relies on the walk itself ending with the topic's last attachment.
  static int64_t attachments(uint32_t topicId) {
    int64_t n = 0;
    SIndex.clear();
    SIN.ID = topicId;
    SIN.MSGNUMBER = UINT32_MAX;
    SIndex.setFrom(SIN_IdKey, 1);
    while (SIndex.next() == 0) ++n;
    return n;
  }
  // Runs `open` with `drive` acting on the modal window it shows; a window
  // the drive left open is closed with Escape.
  template <class Open>
  static auto withModal(const std::function<void(QDialog*)>& drive, Open open) {
    // The timer fires only when an event loop runs, which is the one the modal window starts
    // inside open(). That is how `drive` gets to act while open() is still waiting.
    QTimer::singleShot(0, [drive] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr) << "no window is open";
      // Becomes null if `drive` made the window go away, so the check below never touches a
      // deleted dialog.
      QPointer<QDialog> guard = d;
      drive(d);
      if (guard && guard->isVisible()) QTest::keyClick(guard, Qt::Key_Escape);
    });
    // Returns after the window has closed, with whatever open() returned.
    return open();
  }
  // Clears the field first, so a second call replaces the name and does not append to it.
  static void type(QDialog* d, const char* text) {
    auto* e = d->findChild<QLineEdit*>("name");
    ASSERT_NE(e, nullptr);
    e->clear();
    QTest::keyClicks(e, QString::fromLatin1(text));
  }
  static void ok(QDialog* d) { QTest::mouseClick(d->findChild<QPushButton*>("ok"), Qt::LeftButton); }
  // Gives the global response as text: "1" when the form was completed with OK, "2" when it was
  // left with Escape.
  static std::string formOn(int32_t request, const std::function<void(QDialog*)>& drive) {
    GlobalRequest = request;
    withModal(drive, [] { UpdateTopic(); });
    return std::to_string(GlobalResponse);
  }
};

TEST_F(TopicForm, AddingStoresANewTopicAndRefusesAnEmptyOrTakenName) {
  addTopic(250100, "Client");
  // The new topic takes its class from the buffer, so this is set before the form opens.
  Codes.clear();
  COD.TYPE = CodeTopic;
  EXPECT_EQ(formOn(RequestInsert, [&](QDialog* d) {
              EXPECT_EQ(d->windowTitle(), " Add New Topic");
              EXPECT_EQ(d->findChild<QPushButton*>("ok")->toolTip(), " Accept new Topic");
              ok(d);  // empty: a beep, the form stays
              EXPECT_EQ(boxes.beeps, 1);
              ASSERT_TRUE(d->isVisible());
              // Differs from the stored "Client" only in case, and so has the same key. The
              // refusal leaves the window open for another name.
              type(d, "CLIENT");
              ok(d);
              EXPECT_TRUE(d->isVisible()) << "a name in use in other letters keeps the form open";
              EXPECT_EQ(lastBox().second, "Record add error!\r\nA record with identical key already exists!");
              type(d, "Budget");
              ok(d);
            }),
            "1");
  ASSERT_TRUE(read("budget"));
  // The ID comes from the counter and not from the topic that was there; the count and the date
  // start at 0.
  EXPECT_GE(uint32_t{COD.ID}, 250000u);
  EXPECT_NE(uint32_t{COD.ID}, 250100u);
  EXPECT_EQ(uint32_t{COD.COUNT}, 0u);
  EXPECT_EQ(int32_t{COD.DATE}, 0);
  EXPECT_EQ(Codes.records(), 2);
  // The empty name only beeped, so the taken name accounts for the single box.
  EXPECT_EQ(boxes.shown.size(), 1u);

  Codes.clear();
  COD.TYPE = CodeTopic;
  // The name is typed but OK is not pressed; withModal then closes the window with Escape.
  EXPECT_EQ(formOn(RequestInsert, [](QDialog* d) { type(d, "Unsaved"); }), "2") << "Escape";
  EXPECT_FALSE(read("Unsaved"));
}

TEST_F(TopicForm, RenamingKeepsTheAttachmentsAndIsRefusedWhenTheTopicChangedMeanwhile) {
  addTopic(250100, "Client", 1);
  addTopic(250101, "Budget");
  attachTopic(250100, 7);
  ASSERT_TRUE(read("Client"));
  EXPECT_EQ(formOn(RequestChange, [](QDialog* d) {
              EXPECT_EQ(d->windowTitle(), " Update Topic");
              EXPECT_EQ(d->findChild<QLineEdit*>("name")->text(), "Client");
              // Another topic has this name, so the change is refused and the window stays open
              // for the next try.
              type(d, "budget");
              ok(d);  // taken
              EXPECT_TRUE(d->isVisible());
              type(d, "Customer");
              ok(d);
            }),
            "1");
  EXPECT_EQ(lastBox().second, "Record update error!\r\nA record with identical key already exists!");
  ASSERT_TRUE(read("Customer"));
  // Attachments are tied to the ID, so a new name leaves them attached as long as the ID stays.
  EXPECT_EQ(uint32_t{COD.ID}, 250100u);
  EXPECT_EQ(attachments(250100), 1);

  // Another user renames it while the form is open: the form shows the
  // stored name and stores nothing on that OK.
  ASSERT_TRUE(read("Customer"));
  vm::TopicForm form(RequestChange);
  // The form has its own copy by now; the topic is read again and renamed behind its back through
  // the same buffer.
  ASSERT_TRUE(read("Customer"));
  COD.INDEX = "Clients";
  ASSERT_EQ(Codes.put(), 0);
  EXPECT_EQ(form.complete("Customers"), vm::TopicForm::Outcome::Refused);
  EXPECT_EQ(lastBox().first, "Warning!");
  EXPECT_EQ(form.name(), "Clients");
  EXPECT_TRUE(read("Clients"));
  EXPECT_FALSE(read("Customers"));
}

TEST_F(TopicForm, DeletingATopicRemovesItsAttachmentsInOneGoOrNothingWhenItChangedMeanwhile) {
  // The last arguments are the stored counts, and they agree with the attachments added here.
  addTopic(250100, "Client", 500);
  addTopic(250101, "Budget", 2);
  for (uint32_t m = 1; m <= 500; ++m) attachTopic(250100, m);
  attachTopic(250101, 1);
  attachTopic(250101, 2);

  // Changed by another user since the form opened: nothing is deleted.
  ASSERT_TRUE(read("Client"));
  {
    vm::TopicForm form(RequestDelete);
    EXPECT_FALSE(form.nameEditable());
    ASSERT_TRUE(read("Client"));
    // Only the count changes, not the name, and that is enough for the deletion to be refused.
    COD.COUNT = 499;
    ASSERT_EQ(Codes.put(), 0);
    EXPECT_EQ(form.complete(""), vm::TopicForm::Outcome::Refused);
    EXPECT_EQ(lastBox().first, "Warning!");
  }
  EXPECT_TRUE(read("Client"));
  EXPECT_EQ(attachments(250100), 500) << "rolled back";

  // The attachments cannot be deleted: the box says so and nothing changes.
  const std::string store =
      SIndex.name().substr(0, SIndex.name().find_last_of('/')) + "/vellamor.db";
  // A second connection to the database file beside the attachment file. The trigger makes each
  // delete of an attachment fail, which a test cannot bring about through the form.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER no_delete BEFORE DELETE ON IDX009 "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_TRUE(read("Client"));
  {
    vm::TopicForm form(RequestDelete);
    // Abandoned, unlike the Refused above: the topic was unchanged but the store failed. The box
    // names the attachment file as its caption.
    EXPECT_EQ(form.complete(""), vm::TopicForm::Outcome::Abandoned);
    EXPECT_EQ(lastBox().first, SIndex.name());
    EXPECT_NE(lastBox().second.find("Record delete error!"), std::string::npos);
  }
  // The trigger lives in the database and would make the real deletion below fail too, so it is
  // dropped before the connection closes.
  ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER no_delete;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_TRUE(read("Client"));
  EXPECT_EQ(attachments(250100), 500);

  ASSERT_TRUE(read("Client"));
  EXPECT_EQ(formOn(RequestDelete, [](QDialog* d) {
              EXPECT_EQ(d->windowTitle(), " Delete Topic");
              EXPECT_FALSE(d->findChild<QLineEdit*>("name")->isEnabled());
              EXPECT_EQ(d->findChild<QPushButton*>("ok")->toolTip(), " Confirm deletion of Topic");
              ok(d);
            }),
            "1");
  EXPECT_FALSE(read("Client"));
  EXPECT_EQ(attachments(250100), 0);
  EXPECT_EQ(attachments(250101), 2) << "another topic's attachments stay";
  // Of 502 attachments the 500 of the deleted topic are gone.
  EXPECT_EQ(SIndex.records(), 2);
}

TEST_F(TopicForm, TheRecountMendsWrongCountsOnly) {
  // Client claims 9 attachments and will get 2, Budget's 1 is right, and Empty has none.
  addTopic(250100, "Client", 9);
  addTopic(250101, "Budget", 1);
  addTopic(250102, "Empty", 0);
  Codes.clear();
  COD.TYPE = CodeKeyWord;  // another class is no topic
  COD.INDEX = "Word";
  COD.ID = 250103;
  COD.COUNT = 5;
  ASSERT_EQ(Codes.add(), 0);
  attachTopic(250100, 1);
  attachTopic(250100, 2);
  attachTopic(250101, 3);
  // The result is the number of topics gone through, not of those mended: three, though only
  // Client's count was wrong.
  EXPECT_EQ(RecountTopicIndexes(), 3);
  for (auto [name, count] : {std::pair{"Client", 2u}, {"Budget", 1u}, {"Empty", 0u}}) {
    ASSERT_TRUE(read(name));
    EXPECT_EQ(uint32_t{COD.COUNT}, count) << name;
  }
  // The keyword has a count of 5 and no attachments, so a recount that ignored the class would
  // have set it to 0.
  Codes.clear();
  COD.TYPE = CodeKeyWord;
  COD.INDEX = "Word";
  ASSERT_EQ(Codes.get(COD_ClassKey), 0);
  EXPECT_EQ(uint32_t{COD.COUNT}, 5u);
}

// The list the lookup opens: an ambiguous start opens it at the first
// match; Enter takes the selected topic; a topic added from it raises the
// title's count.
TEST_F(TopicForm, TheLookupListChoosesATopicAndAddsOne) {
  addTopic(250100, "Client", 4);
  addTopic(250101, "Clinic", 2);
  addTopic(250102, "Budget");
  uint32_t id = 0, count = 0;
  // Fits both Client and Clinic, so the lookup cannot decide and opens the list.
  std::string name = "cli";
  const uint8_t chosen = withModal(
      [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), " Office Mail Topics [3]");
        auto* view = d->findChild<rt::ui::ListView*>();
        ASSERT_NE(view, nullptr);
        // By name Budget comes first, so the list has opened at the first match and not at its
        // top. One step down is Clinic, which Enter takes.
        EXPECT_EQ(std::get<std::string>(view->engine()->selected()->cells[0]), "Client");
        QTest::keyClick(view->table(), Qt::Key_Down);
        QTest::keyClick(view->table(), Qt::Key_Return);
      },
      [&] { return Lkup1(id, 0, CodeTopic, name, count, 0); });
  EXPECT_EQ(chosen, 1);
  // The lookup fills in all three variables from the chosen topic, so the name is now complete.
  EXPECT_EQ(name, "Clinic");
  EXPECT_EQ(id, 250101u);
  EXPECT_EQ(count, 2u);

  name = "Budget";
  id = 0;
  // Called without withModal, so a list opening here would wait with nobody to close it.
  EXPECT_EQ(Lkup1(id, 0, CodeTopic, name, count, 0), 1) << "unique: no list";
  EXPECT_EQ(id, 250102u);

  name.clear();
  const uint8_t added = withModal(
      [](QDialog* d) {
        auto* insert = d->findChild<QPushButton*>("insert");
        ASSERT_NE(insert, nullptr);
        ASSERT_TRUE(insert->isVisibleTo(d));
        // The click does not return until the topic form has closed, so the inner withModal sets
        // its timer first. When that fires, the active modal window is the form and no longer the
        // list.
        withModal(
            [](QDialog* form) {
              type(form, "Archive");
              ok(form);
            },
            [&] {
              QTest::mouseClick(insert, Qt::LeftButton);
              return 0;
            });
        EXPECT_EQ(d->windowTitle(), " Office Mail Topics [4]");
        auto* view = d->findChild<rt::ui::ListView*>();
        // The list has read the new topic and selected it.
        EXPECT_EQ(std::get<std::string>(view->engine()->selected()->cells[0]), "Archive");
        QTest::keyClick(d, Qt::Key_Escape);
      },
      [&] { return CodeList(id, CodeTopic, 40, name, 0, count); });
  EXPECT_EQ(added, 0) << "closed without a choice";
  EXPECT_TRUE(read("Archive"));
  // Adding a topic is not choosing it: after Escape the caller's name is still empty.
  EXPECT_EQ(name, "");
}

}  // namespace

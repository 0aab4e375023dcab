// The persons browse offscreen: its title, orders and locator over the
// persons of a mail database, "Show msg" moving the real mail browse to
// the newest mail a person sent (and the warning for one who sent none),
// the forum browse told through the stored context, an empty database,
// and the running window brought to the front.
#include "vellam32/maintenance/personsbrowse_window.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "runtime/ui/listview.h"
#include "tests/vellam32/browse/browsetool_fixture.h"
#include "tests/vellam32/browse/mail_fixture.h"
#include "vellam32/browse/browsemail.h"
#include "vellam32/browse/searchstate.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/browse_context.h"

namespace {

using frametest::pump;
using frametest::runningWindow;
using v32::BrowsePersonWindow;

// Both browses run under names registered for each test, so a menu command can create the window
// by its name and the helpers below can find it again.
class PersonsBrowseTest : public browsetest::MailBrowseTest {
 protected:
  void SetUp() override {
    MailBrowseTest::SetUp();
    v32::registerProgramWindow("BrowsePerson", [] { return new BrowsePersonWindow; });
    v32::registerProgramWindow(v32::kMailBrowse.registeredName, [] { return new v32::BrowseMailWindow; });
  }
  // The windows are closed before the base fixture is torn down, the reverse of the order in
  // SetUp.
  void TearDown() override {
    browsetest::closeRunning({"BrowsePerson", v32::kMailBrowse.registeredName});
    MailBrowseTest::TearDown();
  }
  // Goes through the menu command, so with the window already running it returns that same one; a
  // test that needs a freshly filled list must close the window first.
  static BrowsePersonWindow* open() {
    return browsetest::startByCommand<BrowsePersonWindow>(CmdBrowsePersons, "BrowsePerson");
  }
  // The names (or addresses) of the page in their order.
  static std::vector<std::string> column(BrowsePersonWindow* w, int c) {
    std::vector<std::string> out;
    rt::ui::ListEngine& list = w->logic().list();
    // std::get throws when a cell holds something other than text, so c must be a text column: 0
    // is the name, 1 the address.
    for (int i = 0; i < list.rows(); ++i) out.push_back(std::get<std::string>(list.row(i).cells[size_t(c)]));
    return out;
  }
  // Takes the first row whose name matches exactly. When there is none the failure is recorded but
  // the test goes on with the old selection.
  static void select(BrowsePersonWindow* w, const std::string& name) {
    const std::vector<std::string> names = column(w, 0);
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return w->logic().list().select(static_cast<int>(i));
    ADD_FAILURE() << name << " is not on the page";
  }
  // Keys go to the table one by one, as from a keyboard, and events are pumped once after the
  // last.
  static void type(BrowsePersonWindow* w, const char* keys) {
    for (const char* k = keys; *k; ++k) QTest::keyClick(w->listView()->table(), *k);
    pump();
  }
};

TEST_F(PersonsBrowseTest, ListsThePersonsInBothOrdersAndShowsTheNewestMailASenderSent) {
  // The last two numbers are mails sent and received and agree with the mails below: Bob sent 11
  // and 12 and received 14, hence 2 and 1.
  addPersons({{1, "Owner", "Olga", "olga@home", 2, 2},
              {2, "Bakerhouse-Smith", "Bob", "bob@bake", 2, 1},
              {3, "Cole", "", "al@cole", 0, 1},
              {4, "", "", "nobody@nowhere"}});
  // Mail 14 has the highest number and date but comes from person 1, so the newest mail of person
  // 2 is 12, dated 80002 against 80000 for 11.
  addMails({{11, 80000, 100, "Rolls", 2, 1, 1, 0, "Two dozen."},
            {12, 80002, 100, "Loaves", 2, 1, 1, 0, "Ten."},
            {13, 80003, 100, "Crusts", 1, 3, 1, 0, "Some."},
            {14, 80004, 100, "Buns", 1, 2, 1, 0, "Six."}});

  // The mail browse must be running already, since the button is expected to move this window.
  browsetest::startByCommand<v32::BrowseMailWindow>(CmdBrowseMessages, v32::kMailBrowse.registeredName);
  BrowsePersonWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), " Office Mail Mail Partners [4]");
  EXPECT_EQ(w->helpTopic(), "~Mail_Partners");
  EXPECT_EQ(column(w, 0), (std::vector<std::string>{"", "Bakerhouse-Smith,Bob", "Cole,", "Owner,Olga"}));
  EXPECT_TRUE(w->orderButton(v32::SortByName)->isChecked());
  w->grab().toImage().save(QString(VM_TEST_BINARY_DIR) + "/personsbrowse.png");

  type(w, "co");
  EXPECT_EQ(std::get<std::string>(w->logic().list().selected()->cells[0]), "Cole,") << "the locator";
  QTest::mouseClick(w->orderButton(v32::SortByAddress), Qt::LeftButton);
  pump();
  EXPECT_EQ(column(w, 1), (std::vector<std::string>{"al@cole", "bob@bake", "nobody@nowhere", "olga@home"}));
  EXPECT_EQ(w->logic().list().selectedRow(), 0) << "a new order starts at its first person";
  // The locator now follows the address column: "n" finds the third row, whose name is empty.
  type(w, "n");
  EXPECT_EQ(std::get<std::string>(w->logic().list().selected()->cells[1]), "nobody@nowhere");

  // The sender's newest mail on the mail browse's sender tab, found by the
  // first ten characters of a longer last name.
  select(w, "Bakerhouse-Smith,Bob");
  QTest::mouseClick(w->showMessagesButton(), Qt::LeftButton);
  ASSERT_TRUE(frametest::waitFor([] { return runningWindow<v32::BrowseMailWindow>("BrowseMail") != nullptr; }));
  auto* mail = runningWindow<v32::BrowseMailWindow>("BrowseMail");
  // The move may come through later events, so the test waits for mail 12 before it checks the tab
  // and context.
  ASSERT_TRUE(frametest::waitFor([mail] { return mail->logic().currentMessage() == 12; }));
  EXPECT_EQ(mail->logic().tab(), v32::TabSender);
  EXPECT_EQ(uint32_t{mail->logic().context().XSENDID}, 2u);
  EXPECT_TRUE(boxes.shown.empty());

  // One who only received mail, and one who has none.
  for (const char* name : {"Cole,", ""}) {
    // The empty name selects person 4, the one row without a name; the warnings therefore tell
    // persons apart by address.
    select(w, name);
    QTest::mouseClick(w->showMessagesButton(), Qt::LeftButton);
    pump();
  }
  EXPECT_EQ(shownBoxes(), (std::vector<std::pair<std::string, std::string>>{
                              {"Warning!", "No messages from address al@cole"},
                              {"Warning!", "No messages from address nobody@nowhere"}}));
  // A search that finds nothing leaves the mail browse where it was.
  EXPECT_EQ(mail->logic().currentMessage(), 12u);

  // Started again: the running window comes to the front.
  EXPECT_EQ(open(), w);
  w->closeWindow();
  pump();
  EXPECT_EQ(rt::ui::TmGetId("", "", "BrowsePerson"), 0);
}

TEST_F(PersonsBrowseTest, AForumDatabaseTellsItsBrowseAndAnEmptyOneOffersNothing) {
  makeForumActive();
  // The probe runs under the name of the forum's browse and records the events sent to it, so the
  // handover is checked without the real window.
  frametest::Probe* forum = probes.start("BrowseMsgNmbr");
  BrowsePersonWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), " Bakers Forum Forum Members [0]");
  EXPECT_EQ(w->helpTopic(), "~Forum_Members");
  EXPECT_EQ(w->logic().list().rows(), 0);
  EXPECT_FALSE(w->showMessagesButton()->isEnabled());
  EXPECT_FALSE(w->updateButton()->isEnabled());
  // Without this close the next open() would return the running window, still filled from the
  // empty database.
  w->closeWindow();
  pump();

  addPerson(7, "Kneadington", "Kay", "77,7", 2, 0);
  for (uint32_t n : {501u, 502u}) {
    MsgNmbr.clear();
    MSG.MSGNUMBER = n;
    MSG.FROMID = 7;
    // The first ten characters of "Kneadington", the form in which the context is later expected
    // to carry the sender.
    MSG.FROMALPHA = "Kneadingto";
    MSG.TOID = 0;
    // Each message gets its own thread, 1401 and 1402, so the thread number in the context also
    // shows which message was chosen.
    MSG.THREADNUMBER = 900 + n;
    MSG.THREADALPHA = "Crumbs";
    MSG.SECSYSID = 31;
    ASSERT_EQ(MsgNmbr.add(), 0);
  }
  w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), " Bakers Forum Forum Members [1]");
  QTest::mouseClick(w->showMessagesButton(), Qt::LeftButton);
  pump();
  ASSERT_TRUE(forum->received(EvRestoreContext));
  ContextGroup ctx;
  // Reads back what the button stored; the event itself is checked only for its arrival.
  Context(ContextFetch, ctx);
  EXPECT_EQ(ctx.SORTORDER, v32::ForumSender);
  EXPECT_EQ(uint32_t{ctx.XMSGID}, 502u) << "the newest";
  EXPECT_EQ(uint32_t{ctx.XTHREADNUMBER}, 1402u);
  EXPECT_EQ(uint32_t{ctx.XSECSYSID}, 31u);
  EXPECT_EQ(uint32_t{ctx.XSENDID}, 7u);
  EXPECT_EQ(ctx.XSENDERALPHA.clip(), "Kneadingto");
  EXPECT_EQ(uint32_t{SearchState.FoundMsgId}, 502u);
}

}  // namespace

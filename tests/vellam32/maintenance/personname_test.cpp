// The person name form: a new last name carried into the headers of 1,000
// mails through the persons browse's Update and the real form, found again
// by the mail browse; the owner's rename naming the database; another
// user's change caught; and a save aborted or failing midway leaving
// nothing behind.
#include "vellam32/maintenance/personname_window.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "runtime/records/transaction.h"
#include "tests/vellam32/browse/mail_fixture.h"
#include "tests/vellam32/frame/framed_fixture.h"
#include "tests/vmfil32/import/store_invariants.h"
#include "vellam32/browse/browsemail.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/maintenance/personname.h"
#include "vellam32/maintenance/personsbrowse_window.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

using frametest::pump;
using frametest::runningWindow;
using vm::maintenance::PersonNameForm;

// The owner and Baker are the two sides of every mail added in SetUp, so each expected number
// below can be worked out from kMails.
constexpr uint32_t kOwner = 1, kBaker = 2;
constexpr int kMails = 1000;

class PersonNameTest : public browsetest::MailBrowseTest {
 protected:
  // The database record gets its owner and mail count by hand, and db is copied from it after
  // that, because expectSound checks the files against this copy. Each person is given 500 sent
  // and 500 received to agree with the mails added below.
  void SetUp() override {
    MailBrowseTest::SetUp();
    v32::registerProgramWindow("BrowsePerson", [] { return new v32::BrowsePersonWindow; });
    v32::registerProgramWindow("BrowseMail", [] { return new v32::BrowseMailWindow; });
    Forums.clear();
    FOR.ID = Mem.ForumNumber;
    ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
    FOR.PERSONID = kOwner;
    FOR.MSGCOUNT = kMails;
    ASSERT_EQ(Forums.put(), 0);
    Mem.PersonID = kOwner;
    db = FOR;
    // Half the mails from Baker to the owner, half back; Baker is every one's partner.
    addPerson(kOwner, "Owner", "", "olga@home", kMails / 2, kMails / 2);
    addPerson(kBaker, "Bakerfield", "Bob", "bob@bake", kMails / 2, kMails / 2);
    // One transaction spans all the adds, so the mails count as stored only when the commit below
    // succeeds.
    rt::Transaction t({&Mail, &MsgText}, 5);
    for (int i = 0; i < kMails; ++i) {
      // Even numbers are incoming: mail 1000 goes from Baker to the owner, mail 1001 from the
      // owner to Baker, and so on in turn.
      const bool in = i % 2 == 0;
      addMail(1000 + static_cast<uint32_t>(i), 80000 + i, 100, "Bread", in ? kBaker : kOwner,
              in ? kOwner : kBaker, kOwner, 0, "Text");
    }
    ASSERT_EQ(t.commit(), 0);
  }
  // The tick budget is a process-wide setting that one test lowers to 0; without the reset it
  // would carry over into the tests that run after it.
  void TearDown() override {
    for (const char* name : {"BrowsePerson", "BrowseMail"})
      if (auto* w = runningWindow<rt::ui::Window>(name)) w->closeWindow();
    pump();
    vm::setTickBudgetMilliseconds(vm::kDefaultTickBudgetMs);
    MailBrowseTest::TearDown();
  }
  // The short names of the headers that name a person, by side.
  static std::map<std::string, int> namesOf(uint32_t id) {
    // Keys join side and name, so a header left with an old name shows up as an entry of its own.
    // The owner gets no "pair" entry, as Baker is the partner in both directions.
    std::map<std::string, int> n;
    for (const MailRecord& m : storecheck::rows<MailRecord>(Mail)) {
      if (m.FROMID == id) ++n["from " + m.FROMALPHA.clip()];
      if (m.TOID == id) ++n["to " + m.TOALPHA.clip()];
      if (m.PAIRID == id) ++n["pair " + m.PAIRALPHA.clip()];
    }
    return n;
  }
  void expectSound() {
    EXPECT_EQ(storecheck::problems(db, storecheck::Check::Counts), std::vector<std::string>{});
  }
  // The record stays in PER, and that is where the name form finds the person to change, so tests
  // call this just before opening it.
  static void readPerson(uint32_t id) {
    Person.clear();
    PER.PERSONID = id;
    ASSERT_EQ(Person.get(PER_PersonKey), 0);
  }
  // The form's fields, OK and Abort.
  static QLineEdit* edit(QDialog* d, const char* name) { return d->findChild<QLineEdit*>(name); }
  // Gives null when the dialog has no child of that name, as edit does.
  static QPushButton* button(QDialog* d, const char* name) { return d->findChild<QPushButton*>(name); }

  ForumsRecord db{};
};

TEST_F(PersonNameTest, ANewLastNameReachesEveryHeaderAndTheMailBrowseFindsThemUnderIt) {
  vm::setTickBudgetMilliseconds(0);  // a slice of headers a tick
  RunMenuCommand(CmdBrowseMessages);
  pump();
  RunMenuCommand(CmdBrowsePersons);
  pump();
  auto* persons = runningWindow<v32::BrowsePersonWindow>("BrowsePerson");
  ASSERT_NE(persons, nullptr);
  // The Update button works on the selected row, so this makes sure the rename will hit Baker and
  // not the owner.
  ASSERT_EQ(persons->logic().selectedPerson(), kBaker) << "Bakerfield comes first";
  int ticks = 0;
  // The second function opens the dialog, the first works in it while it is up.
  frametest::withDialog(
      [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), " Update Mail Partner name");
        EXPECT_EQ(edit(d, "lastname")->text(), "Bakerfield");
        EXPECT_TRUE(edit(d, "address")->isReadOnly());
        EXPECT_EQ(edit(d, "sent")->text(), "500");
        d->grab().toImage().save(QString(VM_TEST_BINARY_DIR) + "/personname.png");
        // The sender and receiver names hold 10 characters, and "Bakerfielding" cut to 10 is still
        // "Bakerfield". The partner's name is stored longer, so that is the one expected to change
        // in all 1,000 headers.
        edit(d, "lastname")->setText("Bakerfielding");  // the same first 10 characters
        edit(d, "firstname")->setText("Robert");
        QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
        auto* bar = d->findChild<QProgressBar*>("progress");
        // Events are pumped in small portions until the bar or the dialog goes away, which lets
        // the test count how many ticks the save took.
        while (d->isVisible() && bar->isVisible()) {
          ++ticks;
          pump(1);
        }
      },
      [&] { QTest::mouseClick(persons->findChild<QPushButton*>("update"), Qt::LeftButton); });
  EXPECT_GT(ticks, 1) << "the headers took more than one tick";
  EXPECT_EQ(namesOf(kBaker), (std::map<std::string, int>{
                                 {"from Bakerfield", 500}, {"to Bakerfield", 500}, {"pair Bakerfielding", 1000}}));
  EXPECT_EQ(std::get<std::string>(persons->logic().list().selected()->cells[0]), "Bakerfielding,Robert");

  // A name that differs in its first 10 characters: every side.
  readPerson(kBaker);
  frametest::withDialog(
      [&](QDialog* d) {
        edit(d, "lastname")->setText("Crumb");
        QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
      },
      [&] { QTest::mouseClick(persons->findChild<QPushButton*>("update"), Qt::LeftButton); });
  // This time the dialog's function returns right after the click on OK, so the save may still be
  // running; the names are read once no modal window is left.
  ASSERT_TRUE(frametest::waitFor([] { return QApplication::activeModalWidget() == nullptr; }));
  EXPECT_EQ(namesOf(kBaker),
            (std::map<std::string, int>{{"from Crumb", 500}, {"to Crumb", 500}, {"pair Crumb", 1000}}));
  EXPECT_EQ(namesOf(kOwner), (std::map<std::string, int>{{"from Owner", 500}, {"to Owner", 500}}));
  expectSound();

  // The mail browse has been open since before both renames, so it has to find the mails under a
  // name that did not exist when it was opened.
  auto* mail = runningWindow<v32::BrowseMailWindow>("BrowseMail");
  ASSERT_NE(mail, nullptr);
  for (uint8_t tab : {v32::TabSender, v32::TabReceiver, v32::TabPartner}) {
    mail->logic().selectTab(tab);
    mail->logic().acceptPerson("Crumb", false);
    // Baker sent 500 and received 500, and is the partner in all 1,000, so the partner tab shows
    // twice the number of the other two.
    EXPECT_EQ(mail->logic().title(),
              std::string(" Mail database: Office Mail [") + (tab == v32::TabPartner ? "1000" : "500") + "]")
        << int(tab);
  }
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PersonNameTest, TheOwnersNewNameNamesTheDatabaseOnceCommitted) {
  readPerson(kOwner);
  // The request has to be set before the call, and the outcome comes back in GlobalResponse: 1
  // after a save here, 2 when the form is left without one, as in the next test.
  GlobalRequest = RequestChange;
  frametest::withDialog(
      [&](QDialog* d) {
        edit(d, "lastname")->setText("Ownerby");
        QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
      },
      [] { UpdatePersonName(); });
  EXPECT_EQ(GlobalResponse, 1);
  // First name, a space and last name are joined, so the owner's empty first name leaves the
  // leading space. The same text is expected in memory, in the database record and in the Identity
  // file.
  EXPECT_EQ(Mem.Description.clip(), " Ownerby") << "a blank first name";
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
  EXPECT_EQ(FOR.DESCRIPTION.clip(), " Ownerby");
  // Identity isn't among the files open at this point, so it is opened for this one read and
  // closed again.
  OP_CLOSE(OpOpenShared, FnIdentity);
  Identity.set();
  ASSERT_EQ(Identity.next(), 0);
  EXPECT_EQ(REF.DESCRIPTION.clip(), " Ownerby");
  OP_CLOSE(OpCloseCounted, FnIdentity);
  EXPECT_EQ(namesOf(kOwner), (std::map<std::string, int>{{"from Ownerby", 500}, {"to Ownerby", 500}}));
  expectSound();
}

TEST_F(PersonNameTest, AnotherUsersChangeMeanwhileIsShownAndNothingIsSaved) {
  readPerson(kBaker);
  GlobalRequest = RequestChange;
  frametest::withDialog(
      [&](QDialog* d) {
        {
          // Another user gives Baker another first name while the form is open.
          PersonRecord keep = PER;
          // The form is working on PER at this moment. The buffer is saved before and put back
          // after, so that the change reaches the file alone, as it would from another machine.
          readPerson(kBaker);
          PER.FIRSTNAME = "Bobby";
          ASSERT_EQ(Person.put(), 0);
          PER = keep;
        }
        edit(d, "lastname")->setText("Crumb");
        QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible()) << "the form stays open";
        EXPECT_EQ(edit(d, "firstname")->text(), "Bobby") << "the stored record is shown";
        // The form doesn't close by itself after the warning, so the test has to leave it, and
        // that gives the response 2.
        d->reject();
      },
      [] { UpdatePersonName(); });
  EXPECT_EQ(GlobalResponse, 2);
  EXPECT_EQ(shownBoxes(), (std::vector<std::pair<std::string, std::string>>{
                              {"Warning!", "The record has just been changed by another user!\r\nTry again!"}}));
  readPerson(kBaker);
  EXPECT_EQ(PER.LASTNAME.clip(), "Bakerfield");
  // count looks the key up in the map, so 1 means the old name is still present, not that one mail
  // has it.
  EXPECT_EQ(namesOf(kBaker).count("from Bakerfield"), 1u);
  expectSound();
}

// The logic alone, tick by tick: an Abort after the first slice, and then
// a save of the same form that completes.
TEST_F(PersonNameTest, AnAbortedSaveLeavesNothingAndTheNextOkSaves) {
  readPerson(kBaker);
  PersonNameForm form(RequestChange);
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1) << "no scheduled run while the form is open";
  // complete starts the save and returns while it is still running; each step then takes one slice
  // of headers, a small one with a budget of 0.
  ASSERT_EQ(form.complete("Crumb", "Bob"), PersonNameForm::Outcome::Running);
  ASSERT_EQ(form.step(vm::TickBudget(0)), PersonNameForm::Outcome::Running);
  // Some headers were already handled when the abort comes, so the unchanged names below show that
  // this work was taken back.
  EXPECT_GT(form.done(), 0);
  // The abort takes effect at once, with no further step needed.
  form.abort();
  EXPECT_FALSE(form.running());
  readPerson(kBaker);
  EXPECT_EQ(PER.LASTNAME.clip(), "Bakerfield");
  EXPECT_EQ(namesOf(kBaker), (std::map<std::string, int>{
                                 {"from Bakerfield", 500}, {"to Bakerfield", 500}, {"pair Bakerfield", 1000}}));
  expectSound();

  // The same form object is used again, so an abort must leave it ready for another OK and must
  // not make its own person look changed by somebody else.
  PersonNameForm::Outcome o = form.complete("Crumb", "Bob");
  while (o == PersonNameForm::Outcome::Running) o = form.step(vm::TickBudget(0));
  EXPECT_EQ(o, PersonNameForm::Outcome::Saved);
  EXPECT_EQ(namesOf(kBaker).at("pair Crumb"), 1000);
  EXPECT_TRUE(boxes.shown.empty()) << "no other user's change";
  expectSound();
}

}  // namespace

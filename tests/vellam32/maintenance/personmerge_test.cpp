// Merging persons and swapping alias addresses through the real windows in
// the frame: persons dragged from the persons browse onto the merge window
// (both MDI children of the frame) and merged into the keeper, the owner
// refused; a person switched to an alias address and back.
#include "vellam32/maintenance/personmerge_window.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>

#include "runtime/records/transaction.h"
#include "tests/vellam32/frame/framed_fixture.h"
#include "tests/vmfil32/import/store_invariants.h"
#include "vellam32/frame/frameitems.h"
#include "vellam32/maintenance/aliases_window.h"
#include "vellam32/maintenance/personsbrowse_window.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/persons.h"
#include "vmfil32/store/purge_mark.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

using frametest::pump;
using frametest::runningWindow;
using frametest::waitFor;

constexpr uint32_t kBob = 900001, kRobert = 900002, kCole = 900003;

// The helpers work through the global record buffers PER, PLI, MAI, TXT and FOR, so a call to one
// of them replaces what its buffer held. A test that needs a record for longer takes the copy that
// person() or database() returns.
class PersonMergeTest : public frametest::FramedTest {
 protected:
  // The order matters: BrowsePerson is registered before the frame opens, and the files are opened
  // after it so that the tests can add and read records themselves. The owner's id has to be
  // nonzero, since addMail compares against it to pick a mail's partner.
  void SetUp() override {
    FramedTest::SetUp();
    v32::registerProgramWindow("BrowsePerson", [] { return new v32::BrowsePersonWindow; });
    plentyOfSpace();
    ASSERT_NE(InitProgram(), InitAbort);
    addOwnerMailDatabase();
    openFrame(InitNormal);
    OP_CLOSE(OpOpenShared, FnPerson, FnMail, FnMsgText, FnPLINK, FnForums);
    owner = static_cast<uint32_t>(Mem.PersonID);
    ASSERT_NE(owner, 0u);
  }
  // Windows a test left open are closed first and the events pumped, so that this happens before
  // the files opened in SetUp are closed again.
  void TearDown() override {
    for (const char* name : {"MergePersons", "ShowAlias", "BrowsePerson"})
      if (auto* w = runningWindow<rt::ui::Window>(name)) w->closeWindow();
    pump();
    OP_CLOSE(OpCloseCounted, FnPerson, FnMail, FnMsgText, FnPLINK, FnForums);
    FramedTest::TearDown();
  }

  // FROMCOUNT and TOCOUNT are not filled in here; recount does that once the mails exist. The
  // person string is built from first name, last name and address, so Bob Baker with bob@bake
  // gives BOB BAKER BOB@BAKE.
  static void addPerson(uint32_t id, const std::string& last, const std::string& first,
                        const std::string& address, uint8_t mark = PurgeMarkNormal) {
    Person.clear();
    PER.PERSONID = id;
    PER.LASTNAME = last;
    PER.FIRSTNAME = first;
    PER.ADDRESS = address;
    PER.PERSONSTRING = PersonString(first + " " + last, address);
    PER.DUMMY = mark;
    ASSERT_EQ(Person.add(), 0);
  }
  // The string is stored just as given. Callers pass it in capitals or through PersonString, which
  // is how the strings compared at the end of the tests are spelled.
  static void addAlias(const std::string& string, uint32_t id) {
    PLINK.clear();
    PLI.PERSONSTRING = string;
    PLI.PERSONID = id;
    ASSERT_EQ(PLINK.add(), 0);
  }
  // An unknown id gives an empty name rather than a failure. PER is put back afterwards, so a
  // caller that has a person in the buffer doesn't lose it.
  static std::string lastOf(uint32_t id) {
    const PersonRecord keep = PER;
    Person.clear();
    PER.PERSONID = id;
    const std::string last = Person.get(PER_PersonKey) == 0 ? PER.LASTNAME.clip() : std::string();
    PER = keep;
    return last;
  }
  // Adds a header and its text under the same number. The partner is the receiver when the owner
  // sent the mail and the sender otherwise, so a mail from Robert to Robert has Robert as partner
  // too. The sender and receiver names are cut to 10 characters, the partner's is kept whole.
  void addMail(uint32_t id, uint32_t from, uint32_t to) {
    Mail.clear();
    MAI.MAILID = id;
    MAI.DATE = 80000 + static_cast<int32_t>(id % 1000);
    MAI.FROMID = from;
    MAI.FROMALPHA = lastOf(from).substr(0, 10);
    MAI.TOID = to;
    MAI.TOALPHA = lastOf(to).substr(0, 10);
    MAI.PAIRID = from == owner ? to : from;
    MAI.PAIRALPHA = lastOf(MAI.PAIRID);
    ASSERT_EQ(Mail.add(), 0);
    MsgText.clear();
    TXT.MSGNUMBER = id;
    TXT_MsgText = "text";
    ASSERT_EQ(MsgText.add(), 0);
  }
  // The counts made right, as every import leaves them.
  static void recount() { ASSERT_TRUE(vm::import::recountDatabase(KindMail)); }
  // Read from the file at each call, so that a check compares against the stored record and not
  // against a copy from before the merge.
  static ForumsRecord database() {
    Forums.clear();
    FOR.ID = Mem.ForumNumber;
    EXPECT_EQ(Forums.get(FOR_ForumKey), 0);
    return FOR;
  }
  // Comparing with an empty list rather than testing for emptiness makes a failure print the
  // problems found.
  static void expectSound() {
    EXPECT_EQ(storecheck::problems(database(), storecheck::Check::Counts), std::vector<std::string>{});
  }
  // Returns null if the window never comes up. An ASSERT can't be used in a function that returns
  // a value, so the callers assert on the pointer.
  v32::BrowsePersonWindow* openPersons() {
    frame->itemAction(v32::ItemBrowsePersons)->trigger();
    EXPECT_TRUE(waitFor([] { return runningWindow<v32::BrowsePersonWindow>("BrowsePerson") != nullptr; }));
    return runningWindow<v32::BrowsePersonWindow>("BrowsePerson");
  }
  // Looks through the rows the list holds at the moment; a person not among them is reported as a
  // failure and the selection stays as it was.
  static void select(v32::BrowsePersonWindow* w, uint32_t id) {
    rt::ui::ListEngine& list = w->logic().list();
    for (int i = 0; i < list.rows(); ++i)
      if (std::any_cast<v32::LookupRowData>(list.row(i).data).id == id) return list.select(i);
    ADD_FAILURE() << "person " << id << " is not on the page";
  }
  // The selected person dragged from the browse and dropped on the merge list.
  static void drag(v32::BrowsePersonWindow* from, uint32_t id, v32::MergePersonsWindow* to) {
    select(from, id);
    std::unique_ptr<QMimeData> data(from->dragData());
    QWidget* target = to->list()->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the list takes a person";
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    pump();
  }
  // One string per row, in list order, from the first two columns: "Keep" and "Cole,Al" become
  // "Keep Cole,Al".
  static std::vector<std::string> statuses(v32::MergePersonsWindow* w) {
    std::vector<std::string> out;
    for (int i = 0; i < w->list()->topLevelItemCount(); ++i)
      out.push_back((w->list()->topLevelItem(i)->text(0) + " " + w->list()->topLevelItem(i)->text(1)).toStdString());
    return out;
  }
  // Returns a copy, and PER holds the same record afterwards. If the id is not found the
  // expectation fails and the returned fields mean nothing.
  static PersonRecord person(uint32_t id) {
    Person.clear();
    PER.PERSONID = id;
    EXPECT_EQ(Person.get(PER_PersonKey), 0) << id;
    return PER;
  }

  uint32_t owner = 0;
};

TEST_F(PersonMergeTest, PersonsDraggedOntoTheMergeWindowAreMergedIntoTheKeeper) {
  // Bob is marked for deletion and Robert to be kept, so the mark left on the keeper shows which
  // of the two wins.
  addPerson(kBob, "Baker", "Bob", "bob@bake", PurgeMarkDelete);
  addPerson(kRobert, "Bakerman", "Robert", "robert@work", PurgeMarkKeep);
  addPerson(kCole, "Cole", "Al", "al@cole");
  addAlias("ROBBIE BAKERMAN ROBERT@OLD", kRobert);
  addAlias(PersonString("Bob Baker", "bob@bake"), kBob);
  addAlias(PersonString("Robert Bakerman", "robert@work"), kRobert);  // its own string already an alias
  addMail(501, kBob, owner);
  addMail(502, owner, kBob);
  addMail(503, kRobert, owner);
  addMail(504, owner, kRobert);
  addMail(505, kRobert, kRobert);  // sent and received by the person merged away
  addMail(506, kCole, owner);
  recount();
  // Checked before the merge as well, so that a problem found afterwards comes from the merge and
  // not from the records set up here.
  expectSound();

  v32::BrowsePersonWindow* persons = openPersons();
  ASSERT_NE(persons, nullptr);
  // Four are the owner, Bob, Robert and Cole; the title falls to three once Robert is merged away.
  EXPECT_EQ(persons->windowTitle(), " Owner Mail Mail Partners [4]");
  QTest::mouseClick(persons->mergeButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([] { return runningWindow<v32::MergePersonsWindow>("MergePersons") != nullptr; }));
  auto* merge = runningWindow<v32::MergePersonsWindow>("MergePersons");
  EXPECT_NE(merge->subWindow(), nullptr) << "an MDI window of the frame";
  EXPECT_NE(persons->subWindow(), nullptr);
  EXPECT_EQ(merge->helpTopic(), "~Mail_Partners");
  EXPECT_FALSE(merge->button(5)->isEnabled()) << "nothing listed";

  drag(persons, kCole, merge);
  EXPECT_FALSE(merge->button(7)->isEnabled()) << "one row cannot be merged";
  drag(persons, kBob, merge);
  drag(persons, kBob, merge);  // listed once
  drag(persons, kRobert, merge);
  // The owner is accepted into the list like anybody else. The refusal comes with the merge
  // itself, as the one box checked below.
  drag(persons, owner, merge);
  EXPECT_EQ(statuses(merge), (std::vector<std::string>{"Keep Cole,Al", "Merge Baker,Bob", "Merge Bakerman,Robert",
                                                      "Merge Mail,Owner"}));
  // The remove button works on the current row, so Cole's row is made current first. With Cole
  // gone, Bob moves up and becomes the keeper.
  merge->list()->setCurrentItem(merge->list()->topLevelItem(0));
  QTest::mouseClick(merge->button(6), Qt::LeftButton);  // the keeper removed: the first row keeps
  EXPECT_EQ(statuses(merge),
            (std::vector<std::string>{"Keep Baker,Bob", "Merge Bakerman,Robert", "Merge Mail,Owner"}));
  merge->grab().toImage().save(QString(VM_TEST_BINARY_DIR) + "/personmerge.png");

  QTest::mouseClick(merge->button(7), Qt::LeftButton);
  // TmGetId gives 0 when no such window is running, so this waits for the merge to end and the
  // window to close by itself.
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "MergePersons") == 0; }));
  EXPECT_EQ(shownBoxes(), (std::vector<std::pair<std::string, std::string>>{
                              {"Warning!", "You are not allowed to change the mail default address!"}}));

  // Every side of Robert's mails names Bob, the self-sent one on both.
  for (const MailRecord& m : storecheck::rows<MailRecord>(Mail)) {
    EXPECT_NE(uint32_t{m.FROMID}, kRobert);
    EXPECT_NE(uint32_t{m.TOID}, kRobert);
    EXPECT_NE(uint32_t{m.PAIRID}, kRobert);
    // This header named Robert as sender, receiver and partner at once, so all three ids and their
    // names have to change together.
    if (m.MAILID == 505) {
      EXPECT_EQ(uint32_t{m.FROMID}, kBob);
      EXPECT_EQ(uint32_t{m.TOID}, kBob);
      EXPECT_EQ(m.TOALPHA.clip(), "Baker");
      EXPECT_EQ(m.PAIRALPHA.clip(), "Baker");
    }
  }
  Person.clear();
  PER.PERSONID = kRobert;
  EXPECT_NE(Person.get(PER_PersonKey), 0) << "merged away";
  const PersonRecord bob = person(kBob);
  EXPECT_EQ(bob.DUMMY, PurgeMarkKeep) << "keep over delete";
  // Sent are 501, 503 and 505, received 502, 504 and 505. The self-sent mail counts once on each
  // side.
  EXPECT_EQ(uint32_t{bob.FROMCOUNT}, 3u);
  EXPECT_EQ(uint32_t{bob.TOCOUNT}, 3u);
  std::map<std::string, uint32_t> aliases;
  for (const PlinkRecord& a : storecheck::rows<PlinkRecord>(PLINK)) aliases[a.PERSONSTRING.clip()] = a.PERSONID;
  // Counted on the rows and not on the map, where a string stored twice would fall together into
  // one entry.
  EXPECT_EQ(storecheck::rows<PlinkRecord>(PLINK).size(), 3u) << "no string twice";
  EXPECT_EQ(aliases, (std::map<std::string, uint32_t>{{"ROBBIE BAKERMAN ROBERT@OLD", kBob},
                                                      {"ROBERT BAKERMAN ROBERT@WORK", kBob},
                                                      {"BOB BAKER BOB@BAKE", kBob}}));
  EXPECT_EQ(uint32_t{person(owner).PERSONID}, owner) << "the owner stays";
  // The browse stayed open during the merge and has to take up the new number by itself, hence the
  // wait.
  ASSERT_TRUE(waitFor([persons] { return persons->windowTitle() == " Owner Mail Mail Partners [3]"; }));
  expectSound();

  // A later import of the merged spelling finds the keeper.
  ASSERT_EQ(AddPers("Robert Bakerman", "robert@work"), 0);
  EXPECT_EQ(uint32_t{PER.PERSONID}, kBob);
}

// The logic tick by tick: an Abort after the first person leaves the
// second as it was and the keeper counted with what it took over.
TEST_F(PersonMergeTest, AMergeStoppedEarlyKeepsWhatWasMergedAndCountsTheKeeper) {
  addPerson(kBob, "Baker", "Bob", "bob@bake");
  addPerson(kRobert, "Bakerman", "Robert", "robert@work");
  addPerson(kCole, "Cole", "Al", "al@cole");
  // Even numbers go from Robert to the owner, odd ones back, which makes three sent and three
  // received for Robert.
  for (uint32_t i = 0; i < 6; ++i) addMail(700 + i, i % 2 ? owner : kRobert, i % 2 ? kRobert : owner);
  addMail(710, kCole, owner);
  addMail(711, kBob, owner);
  recount();
  vm::maintenance::PersonMerge merge;
  // The first person added is the keeper, so Bob takes over Robert and then Cole.
  for (uint32_t id : {kBob, kRobert, kCole}) ASSERT_TRUE(merge.add(id));
  ASSERT_TRUE(merge.begin());
  EXPECT_FALSE(merge.canMerge()) << "not while it merges";
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1) << "no scheduled run while it merges";
  while (merge.rows().size() == 3) ASSERT_EQ(merge.step(vm::TickBudget(0)), vm::maintenance::PersonMerge::State::Running);
  // Robert's row has just left the list, so the merge stands between two persons. Abort alone
  // doesn't end it: the stepping goes on until running() is false, and by then the keeper has been
  // counted.
  merge.abort();
  while (merge.running()) merge.step(vm::TickBudget(0));
  EXPECT_EQ(merge.state(), vm::maintenance::PersonMerge::State::Stopped);
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
  ASSERT_EQ(merge.rows().size(), 2u) << "Cole is still listed";
  EXPECT_EQ(merge.rows()[1].personId, kCole);
  const PersonRecord bob = person(kBob);
  // Bob's own 711 and Robert's 700, 702 and 704 make four sent; 701, 703 and 705 are the three
  // received.
  EXPECT_EQ(uint32_t{bob.FROMCOUNT}, 4u);
  EXPECT_EQ(uint32_t{bob.TOCOUNT}, 3u);
  EXPECT_EQ(uint32_t{person(kCole).FROMCOUNT}, 1u);
  expectSound();
}

TEST_F(PersonMergeTest, APersonSwitchesToAnAliasAddressAndBack) {
  addPerson(kBob, "Baker", "Bob", "bob@new");
  addPerson(kCole, "Cole", "Al", "al@cole");
  addAlias("BOB BAKER BOB@OLD", kBob);
  addAlias("ROBERT BAKER BOB@OLD", kBob);  // the same address once more
  addAlias("B BAKER BOB@NEW", kBob);       // the person's own address, in capitals
  addAlias("AL COLE AL@COLE", kCole);
  addMail(601, kBob, owner);
  recount();
  v32::BrowsePersonWindow* persons = openPersons();
  ASSERT_NE(persons, nullptr);

  select(persons, kCole);  // only its own address: nothing to show
  QTest::mouseClick(persons->aliasButton(), Qt::LeftButton);
  pump();
  EXPECT_EQ(rt::ui::TmGetId("", "", "ShowAlias"), 0);
  // The beep shows that the click was answered and not merely lost.
  EXPECT_EQ(boxes.beeps, 1);

  // Swapped and swapped back: Save closes without a change.
  select(persons, kBob);
  QTest::mouseClick(persons->aliasButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([] { return runningWindow<v32::ShowAliasWindow>("ShowAlias") != nullptr; }));
  auto* alias = runningWindow<v32::ShowAliasWindow>("ShowAlias");
  EXPECT_EQ(alias->windowTitle(), " Show Alias Address Strings");
  EXPECT_EQ(alias->currentField()->text(), "bob@new");
  // Bob has three aliases but one row: two of them share bob@old, and the third is the current
  // address, which is matched without regard to capitals.
  ASSERT_EQ(alias->list()->count(), 1);
  EXPECT_EQ(alias->list()->item(0)->text(), "bob@old");
  alias->grab().toImage().save(QString(VM_TEST_BINARY_DIR) + "/showalias.png");
  // Swap exchanges the field and the row in the window. A second swap restores both, which is why
  // the save further down finds nothing to change.
  QTest::mouseClick(alias->swapButton(), Qt::LeftButton);
  EXPECT_EQ(alias->currentField()->text(), "bob@old");
  EXPECT_EQ(alias->list()->item(0)->text(), "bob@new");
  QTest::mouseClick(alias->swapButton(), Qt::LeftButton);
  EXPECT_EQ(alias->currentField()->text(), "bob@new");

  // Show Alias for another person while it is open: the same window, unchanged.
  select(persons, kCole);
  QTest::mouseClick(persons->aliasButton(), Qt::LeftButton);
  pump();
  // The window still belongs to Bob although Cole is selected in the browse, so a save from it
  // can't land on Cole.
  EXPECT_EQ(runningWindow<v32::ShowAliasWindow>("ShowAlias"), alias);
  EXPECT_EQ(alias->logic().personCaption(), " Current address for Baker,Bob");
  QTest::mouseClick(alias->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "ShowAlias") == 0; }));
  EXPECT_EQ(person(kBob).ADDRESS.clip(), "bob@new");

  // To the alias, saved; then back again.
  for (const char* address : {"bob@old", "bob@new"}) {
    select(persons, kBob);
    QTest::mouseClick(persons->aliasButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return runningWindow<v32::ShowAliasWindow>("ShowAlias") != nullptr; }));
    // The window of the round before has been closed, so the old pointer must not be used again.
    alias = runningWindow<v32::ShowAliasWindow>("ShowAlias");
    // The first round offers bob@old, the second bob@new, since the address given up becomes the
    // one to switch back to.
    ASSERT_EQ(alias->list()->item(0)->text(), address);
    QTest::mouseClick(alias->swapButton(), Qt::LeftButton);
    QTest::mouseClick(alias->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "ShowAlias") == 0; }));
    const PersonRecord bob = person(kBob);
    EXPECT_EQ(bob.ADDRESS.clip(), address);
    EXPECT_EQ(bob.LASTNAME.clip(), "Baker");
    expectSound();
  }
  std::map<std::string, uint32_t> aliases;
  for (const PlinkRecord& a : storecheck::rows<PlinkRecord>(PLINK)) aliases[a.PERSONSTRING.clip()] = a.PERSONID;
  // Back on its address under the string found last for it; the one it
  // had before is an alias now.
  EXPECT_EQ(person(kBob).PERSONSTRING.clip(), "B BAKER BOB@NEW");
  // Each switch trades one string for another: three for Bob and one for Cole remain. The size is
  // checked before the lookups below, because operator[] would add a missing string to the map.
  EXPECT_EQ(aliases.size(), 4u);
  for (const char* s : {"BOB BAKER BOB@OLD", "ROBERT BAKER BOB@OLD", "BOB BAKER BOB@NEW"}) EXPECT_EQ(aliases[s], kBob) << s;
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace

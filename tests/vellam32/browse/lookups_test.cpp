// The validations of the filter fields and their lookup lists: completion of
// a unique name, the list on no match, several matches or the lookup
// button, a person chosen before, placeholders and blank fields; the lists'
// captions, topics, colours by mark, mark keys, locator and the person tabs,
// and one drive of the windows themselves.
#include "vellam32/browse/lookups.h"

#include <QApplication>
#include <QTabBar>
#include <QTableView>

#include "runtime/ui/listview.h"
#include "tests/runtime/ui/modal_driver.h"
#include "tests/vellam32/browse/mail_fixture.h"
#include "vellam32/browse/forummarks.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/locator.h"

namespace {

using v32::LookupKind;
using v32::LookupList;
// The text colours a row must show for mark 1 (kKeep) and mark 2 (kDelete). A colour of -1 in the
// checks below is what an unmarked row has.
constexpr int32_t kKeep = 8388608, kDelete = 255;

// Adds a fixed set of persons, sections, threads and words to the mail database of the base
// fixture. The expected captions, counts and nearest records in the tests all follow from these
// rows, so adding or renaming one here changes several tests at once. A list opened by a
// validation does not appear: the base fixture records its kind and answers with lookupAnswer,
// which is 0 (cancelled) unless a test sets it.
class LookupsTest : public browsetest::MailBrowseTest {
 protected:
  // The base comes first because it sets up the program and the active database. Names are chosen
  // so that some prefixes are unique ("smi", "comp", "bre") and others are not ("print"). Section
  // 503 carries mark 2 and thread 602 mark 1; the other rows are unmarked.
  void SetUp() override {
    MailBrowseTest::SetUp();
    OP_CLOSE(OpOpenShared, FnSections, FnThreads);
    addPerson(10, "Smith", "John", "john@smith", 3, 4);
    addPerson(11, "Baker", "Bob", "bob@bake", 1, 2);
    addPerson(12, "Adams", "Ann", "zed@adams", 5, 6);
    addSection(501, 1, "General", 7);
    addSection(503, 3, "Hardware", 8, 2);
    addSection(512, 12, "Software", 9);
    addThread(601, 503, "Printer trouble", 4);
    addThread(602, 503, "Printers again", 2, 1);
    addThread(603, 512, "Compilers", 5);
    addWord(900, "BREAD", 2);
    addWord(901, "CHEESE", 1);
  }
  // Closes the two files opened here before the base closes its own and takes the frame down.
  void TearDown() override {
    OP_CLOSE(OpCloseCounted, FnSections, FnThreads);
    MailBrowseTest::TearDown();
  }

  // Gives a cell as text whether it holds a string or a number, so that counts can be compared as
  // "8". A column that does not exist throws from at() and fails the test.
  static std::string cell(LookupList& l, int row, int column) {
    const rt::ui::CellValue& v = l.list().row(row).cells.at(static_cast<size_t>(column));
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v)
                                                  : std::to_string(std::get<int64_t>(v));
  }
  // Returns the first column of the selected row, or "(none)" so that a missing selection shows up
  // as a plain mismatch.
  static std::string selectedName(LookupList& l) {
    return l.list().selected() ? cell(l, l.list().selectedRow(), 0) : std::string("(none)");
  }

  // What a validation returned, together with the fields it was allowed to change.
  struct Chosen {
    uint8_t result;
    uint32_t id;
    std::string last, first;
    uint32_t received, sent;
  };
  // Calls ValidatePerson on copies of the typed values and returns them as the validation left
  // them. The id, both names and both counts are passed as references, so p holds input before the
  // call and output after it. A force of 1 stands for the lookup button, and firstSize is the room
  // for the first name.
  Chosen person(uint32_t id, const std::string& last, const std::string& first, uint8_t force,
                int32_t firstSize = 25) {
    Chosen p{0, id, last, first, 0, 0};
    p.result = ValidatePerson(p.id, force, 25, p.last, p.received, p.sent, p.first, firstSize);
    return p;
  }
};

TEST_F(LookupsTest, APersonIsCompletedWhenOneLastNameStartsWithTheText) {
  // No person is chosen yet, and of Adams, Baker and Smith only the last starts with "smi",
  // whatever the case. The counts come back crossed against addPerson, which takes sent (3) before
  // received (4).
  Chosen p = person(0, "smi", "", 0);
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.id, 10u);
  EXPECT_EQ(p.last, "Smith");
  EXPECT_EQ(p.first, "John");
  EXPECT_EQ(p.received, 4u);
  EXPECT_EQ(p.sent, 3u);
  EXPECT_TRUE(lookupsOpened.empty());

  p = person(0, "smi", "", 1);  // the lookup button on a unique person: no list either
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.id, 10u);
  EXPECT_TRUE(lookupsOpened.empty());

  // A chosen person typed again unchanged is kept; with the button the list opens at it.
  p = person(10, "Smith", "John", 0);
  EXPECT_EQ(p.result, 1);
  EXPECT_TRUE(lookupsOpened.empty());
  // Case does not count as a change to the name. The result is 0 only because lookupAnswer is
  // still 0.
  p = person(10, "SMITH", "john", 1);
  EXPECT_EQ(p.result, 0) << "the list was cancelled";
  EXPECT_EQ(lookupsOpened, std::vector<LookupKind>{LookupKind::Person});
  EXPECT_EQ(PER.PERSONID, 10u) << "the list opens at the chosen person";
  // A caller that keeps no first name (the partner) is not asked for one.
  lookupsOpened.clear();
  // The empty first name would differ from John, yet with room for one character it is not
  // compared, and the name is cut to "J".
  p = person(10, "Smith", "", 0, 1);
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.first, "J");
  EXPECT_TRUE(lookupsOpened.empty());

  // A blank field accepted clears the person chosen before, without a list.
  p = person(10, "", "John", 0);
  // Without the button, blank is a valid entry; id, last name and the leftover "John" must all be
  // emptied, or the caller would keep filtering by the old person.
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.id, 0u);
  EXPECT_EQ(p.last, "");
  EXPECT_EQ(p.first, "");
  // Blank with nobody chosen is accepted as well; the same call with the button, below, must open
  // the list.
  p = person(0, "", "", 0);
  EXPECT_EQ(p.result, 1);
  EXPECT_TRUE(lookupsOpened.empty());
  p = person(0, "", "", 1);
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(lookupsOpened.size(), 1u) << "the button on a blank field opens the list";
}

TEST_F(LookupsTest, APersonListOpensAtTheNearestWhenTheTextDoesNotDecide) {
  // A second name starting with "smi" makes the prefix ambiguous, so the text no longer decides.
  addPerson(13, "Smits", "Sam", "sam@smits", 0, 0);
  Chosen p = person(0, "smi", "", 0);  // Smith and Smits
  // The list was cancelled, but the caller's fields already hold the person it opened at.
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(lookupsOpened, std::vector<LookupKind>{LookupKind::Person});
  EXPECT_EQ(p.id, 10u) << "at the first of them";
  EXPECT_EQ(p.last, "Smith");

  // From here each list is answered with 1. The names in order are Adams, Baker, Smith, Smits, so
  // "Bz" falls between Baker and Smith.
  lookupAnswer = 1;  // the row the list opened at taken
  p = person(0, "Bz", "", 0);  // none: the nearest before it
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.last, "Baker");
  p = person(0, "zz", "", 0);  // after the last name: the last person
  EXPECT_EQ(p.last, "Smits");
  // A person that is gone: the field is searched by name.
  p = person(99, "bak", "", 0);
  // Id 99 matches no record, and "bak" fits Baker alone. The result would be 1 with a list too, so
  // the id is the telling check.
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.id, 11u);
  // A chosen person whose name was changed in the field: the list opens at it.
  lookupsOpened.clear();
  // "Adams" alone would be completed to person 12, but a chosen id that still exists takes
  // precedence over the changed text, so the list opens at Baker.
  p = person(11, "Adams", "Ann", 0);
  EXPECT_EQ(lookupsOpened.size(), 1u);
  EXPECT_EQ(PER.PERSONID, 11u);
}

TEST_F(LookupsTest, SectionsThreadsAndWordsAreCompletedOrListed) {
  // One validation: what is typed, whether a list must open, and the field, id and count expected
  // afterwards. The last three are checked for listed cases too, because a cancelled list still
  // leaves its nearest record in the fields.
  struct Case {
    LookupKind kind;
    std::string typed;
    uint8_t force;
    bool listed;
    std::string field;  // after the validation (the nearest record when listed)
    uint32_t id;
    int32_t count;
  };
  // "print" fits 601 and 602 and is listed, while "printer t" fits 601 alone and is completed.
  // Text that fits nothing lands on a neighbour: "Zebra" on the last thread, "butter" on BREAD
  // before CHEESE, and "3" on 01 General. An opening parenthesis is enough to make a field blank,
  // as the bare "(" shows.
  const Case cases[] = {
      {LookupKind::Section, "3", 0, true, "01 General", 501, 7},  // the name begins "03"
      {LookupKind::Section, "03", 0, false, "03 Hardware", 503, 8},
      {LookupKind::Section, "03 hard", 0, false, "03 Hardware", 503, 8},
      {LookupKind::Section, "03", 1, true, "03 Hardware", 503, 8},
      {LookupKind::Section, "(All sections)", 0, false, "", 0, 0},  // a placeholder is blank
      {LookupKind::Section, "(All sections)", 1, true, "", 0, 0},
      {LookupKind::Thread, "print", 0, true, "Printer trouble", 601, 4},
      {LookupKind::Thread, "printer t", 0, false, "Printer trouble", 601, 4},
      {LookupKind::Thread, "comp", 1, true, "Compilers", 603, 5},
      {LookupKind::Thread, "(", 0, false, "", 0, 0},
      {LookupKind::Thread, "Zebra", 0, true, "Printers again", 602, 2},
      {LookupKind::Word, "bre", 0, false, "BREAD", 900, 2},
      {LookupKind::Word, "bre", 1, true, "BREAD", 900, 2},
      {LookupKind::Word, "butter", 0, true, "BREAD", 900, 2},
      {LookupKind::Word, "", 0, false, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + (c.force ? " (button)" : ""));
    // The record of opened lists is emptied for each case, so the size below counts this case
    // alone.
    lookupsOpened.clear();
    uint32_t id = 0;
    int32_t count = 0;
    // The validations rewrite the field, so they get a copy and the table stays as it is.
    std::string field = c.typed;
    // The three validations share one signature, with the field size second: 35 for sections, 50
    // for threads and 40 for words.
    const uint8_t result = c.kind == LookupKind::Section ? ValidateSection(id, 35, field, count, c.force)
                           : c.kind == LookupKind::Thread ? ValidateThread(id, 50, field, count, c.force)
                                                          : ValidateWord(id, 40, field, count, c.force);
    // Completion gives 1 and a list gives 0. This holds only while lookupAnswer stays 0; with 1 a
    // listed case would also return 1.
    EXPECT_EQ(result, c.listed ? 0 : 1);
    EXPECT_EQ(lookupsOpened.size(), c.listed ? 1u : 0u);
    if (c.listed) {
      EXPECT_EQ(lookupsOpened[0], c.kind);
    }
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(count, c.count);
  }
}

TEST_F(LookupsTest, TheListsShowTheirCaptionsColumnsAndMarks) {
  // The fixture starts as a mail database. Changing Mem alone is enough here, as the lists take
  // their captions and topics from it while the open files stay the same.
  Mem.ForumType = KindForum;
  Mem.Description = "Tech Forum";
  // The expected look of one list; slot is checked against both the window position slot and the
  // list slot.
  struct Case {
    LookupKind kind;
    std::string caption, topic, status;
    uint8_t slot;
    QSize minimum;
    std::vector<QString> headings;
  };
  // The number in brackets is the record count of the file: three sections, threads and persons,
  // two words. Topics are compared letter by letter, and those of sections and threads differ in
  // the case of the m in "messages".
  const Case cases[] = {
      {LookupKind::Section, " Tech Forum Sections [3]", "~Browsing_CompuServe_Forum_messages",
       "List of Sections", 16, {128, 68}, {"Section", "Messages"}},
      {LookupKind::Thread, " Tech Forum Threads [3]", "~Browsing_CompuServe_Forum_Messages",
       "List of Threads", 15, {127, 71}, {"Thread", "Messages"}},
      {LookupKind::Word, " Tech Forum Indexed Words [2]", "~Word_Indexing", "List of Indexed Words", 9,
       {189, 66}, {"Word", "Indexes"}},
      {LookupKind::Person, " Tech Forum Forum Members [3]", "Forum_Members", "List of Forum Members", 8,
       {132, 86}, {"Name", "Address", "Msg Sent", "Msg Rec."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // The list is built without a window, so these checks need no modal driver.
    LookupList l(c.kind);
    EXPECT_EQ(l.caption(), c.caption);
    EXPECT_EQ(l.helpTopic(), c.topic);
    EXPECT_EQ(l.statusText(), c.status);
    EXPECT_EQ(l.positionSlot(), c.slot);
    EXPECT_EQ(l.listSlot(), c.slot);
    EXPECT_EQ(l.minimumSizeDu(), c.minimum);
    std::vector<QString> headings;
    for (const rt::ui::ListColumn& col : l.list().columns()) headings.push_back(col.heading);
    EXPECT_EQ(headings, c.headings);
  }
  // Each list below is built after the type is changed, and only then can its caption and topic
  // follow the new type.
  Mem.ForumType = KindNewsgroup;
  EXPECT_EQ(LookupList(LookupKind::Thread).helpTopic(), "~Browsing_Usenet_Newsgroup_Messages");
  EXPECT_EQ(LookupList(LookupKind::Person).caption(), " Tech Forum Newsgroup Participants [3]");
  EXPECT_EQ(LookupList(LookupKind::Person).helpTopic(), "Newsgroup_Participants");
  Mem.ForumType = KindMail;
  EXPECT_EQ(LookupList(LookupKind::Person).caption(), " Tech Forum Mail Partners [3]");
  EXPECT_EQ(LookupList(LookupKind::Person).helpTopic(), "Mail_Partners");

  // Rows and colours: the section marked keep, the thread marked delete.
  LookupList sections(LookupKind::Section);
  // Loads the first page; before this the list has no rows to read. Sections come in the order of
  // their numbers, so 503 is row 1.
  sections.list().fillFirst();
  ASSERT_EQ(sections.list().rows(), 3);
  EXPECT_EQ(cell(sections, 1, 0), "03 Hardware");
  EXPECT_EQ(cell(sections, 1, 1), "8");
  // A mark colours every cell of the row: the text when it is not selected and the background when
  // it is. The other two colours stay at -1.
  for (const rt::ui::CellColors& c : sections.list().row(1).colors) {
    EXPECT_EQ(c.normalFg, kDelete);
    EXPECT_EQ(c.selectedBg, kDelete);
    EXPECT_EQ(c.normalBg, -1);
    EXPECT_EQ(c.selectedFg, -1);
  }
  EXPECT_EQ(sections.list().row(0).colors[0].normalFg, -1);
  LookupList threads(LookupKind::Thread);
  // Threads are ordered by heading: Compilers, Printer trouble, Printers again. The marked thread
  // 602 is therefore row 2.
  threads.list().fillFirst();
  EXPECT_EQ(cell(threads, 2, 0), "Printers again");
  EXPECT_EQ(threads.list().row(2).colors[1].normalFg, kKeep);

  // The mark keys write the mark and recolour the row at once.
  sections.list().select(0);
  // Marks the selected row. The new mark has to reach three places: the colours, the row's own
  // data and the record.
  ASSERT_TRUE(sections.mark(1));
  EXPECT_EQ(sections.list().row(0).colors[0].normalFg, kKeep);
  EXPECT_EQ(std::any_cast<v32::LookupRowData>(sections.list().row(0).data).status, 1);
  // The buffer is cleared and the record read again by key, so the mark seen is the one in the
  // file and not a leftover in SEC.
  Sections.clear();
  SEC.SECSYSID = 501;
  ASSERT_EQ(Sections.get(SEC_SysIdKey), 0);
  EXPECT_EQ(SEC.DUMMY, 1);
  threads.list().select(2);
  // Mark 0 takes the mark off again, and the row returns to -1.
  ASSERT_TRUE(threads.mark(0));
  EXPECT_EQ(threads.list().row(2).colors[0].normalFg, -1);
  Threads.clear();
  THR.THREADNUMBER = 602;
  ASSERT_EQ(Threads.get(THR_ThreadKey), 0);
  EXPECT_EQ(THR.DUMMY, 0);

  // Persons are marked only in a mail database; the word list has no marks.
  Mem.ForumType = KindForum;
  LookupList members(LookupKind::Person);
  members.list().fillFirst();
  EXPECT_EQ(cell(members, 0, 0), "Adams,Ann");
  // With the type set to forum the call must refuse and leave the record alone, which the fresh
  // read of person 12 confirms.
  EXPECT_FALSE(members.mark(2));
  EXPECT_EQ(lastName(12), "Adams");
  Person.clear();
  PER.PERSONID = 12;
  ASSERT_EQ(Person.get(PER_PersonKey), 0);
  EXPECT_EQ(PER.DUMMY, 0);
  LookupList words(LookupKind::Word);
  words.list().fillFirst();
  EXPECT_FALSE(words.mark(2));
}

TEST_F(LookupsTest, TheLocatorMovesTheListAndThePersonTabsSwitchTheOrder) {
  // A clock that stands still means no time passes between keys, so "1" and "2" join into "12".
  // The first key alone already moves the list to 01 General.
  vm::setLocatorClock([] { return int64_t{0}; });
  LookupList sections(LookupKind::Section);
  sections.list().fillFirst();
  EXPECT_TRUE(sections.typeAhead('1'));
  EXPECT_EQ(selectedName(sections), "01 General");
  EXPECT_TRUE(sections.typeAhead('2'));
  EXPECT_EQ(selectedName(sections), "12 Software") << "the locator holds 12";

  vm::setLocatorClock(nullptr);
  // Setting the clock anew keeps the "12" typed above from running on into the keys for the person
  // list.
  vm::setLocatorClock([] { return int64_t{0}; });  // a new locator text
  LookupList persons(LookupKind::Person);
  persons.list().fillFirst();
  EXPECT_EQ(cell(persons, 0, 0), "Adams,Ann");
  EXPECT_EQ(cell(persons, 0, 1), "zed@adams");
  EXPECT_EQ(cell(persons, 0, 2), "5");
  EXPECT_EQ(cell(persons, 0, 3), "6");
  persons.list().select(2);  // Smith
  // Switching the order has to change the key, reload the page and find Smith again. By address
  // the order is bob@bake, john@smith, zed@adams, so Baker becomes row 0.
  persons.setSortOrder(v32::SortByAddress);
  EXPECT_EQ(persons.list().source().key, &PER_AddressKey);
  EXPECT_EQ(selectedName(persons), "Smith,John") << "the list stays on the person";
  EXPECT_EQ(cell(persons, 0, 0), "Baker,Bob");
  // No last name begins with Z, so reaching Adams proves that the address is searched. The shifted
  // key still finds the lower-case zed@adams.
  EXPECT_TRUE(persons.typeAhead('Z' + KeyShift));
  EXPECT_EQ(selectedName(persons), "Adams,Ann") << "the locator seeks the address";
  persons.setSortOrder(v32::SortByName);
  EXPECT_EQ(cell(persons, 0, 0), "Adams,Ann");
  // The clock is shared beyond this test and must not stay fixed for the next one.
  vm::setLocatorClock(nullptr);
}

TEST_F(LookupsTest, ForumMarkMenuWritesTheChosenLevelsMark) {
  // Starts at a value no mark has, so that the 2 expected below must have been written by the
  // call.
  uint8_t mark = 9;
  // The section id goes in the fourth argument and the thread id in the third; the level of the
  // choice decides which is used. The choice itself is returned, and mark receives the new value.
  EXPECT_EQ(ForumMarkMenu(MarkSectionDelete, 0, 0, 512, mark), MarkSectionDelete);
  EXPECT_EQ(mark, 2);
  Sections.clear();
  SEC.SECSYSID = 512;
  ASSERT_EQ(Sections.get(SEC_SysIdKey), 0);
  EXPECT_EQ(SEC.DUMMY, 2);
  EXPECT_EQ(ForumMarkMenu(MarkThreadKeep, 0, 603, 0, mark), MarkThreadKeep);
  Threads.clear();
  THR.THREADNUMBER = 603;
  ASSERT_EQ(Threads.get(THR_ThreadKey), 0);
  EXPECT_EQ(THR.DUMMY, 1);
  // An unknown choice returns 0, which a caller can tell from the choices above.
  EXPECT_EQ(ForumMarkMenu(10, 0, 0, 0, mark), 0) << "no such choice";
}

// The windows themselves: Enter takes the row into the caller's fields, a
// mark key recolours the row, the tabs sort, Esc leaves with 0.
TEST_F(LookupsTest, TheLookupWindowsTakeARowOrLeaveWithout) {
  // Removes the recording hook of the fixture so that the validations open their real windows.
  v32::setLookupWindowHook({});
  // The address aaa@smits puts Smits first by address although Smith comes first by name, so the
  // tab switch visibly changes the first row.
  addPerson(13, "Smits", "Sam", "aaa@smits", 2, 1);
  Chosen p{0, 0, "smi", "", 0, 0};
  // The second function opens the window and stays in it until it closes; the first works the open
  // dialog meanwhile. Assertions inside it end only that function.
  ASSERT_TRUE(uitest::driveModal(
      [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), " Office Mail Mail Partners [4]");
        auto* view = d->findChild<rt::ui::ListView*>();
        auto* tabs = d->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->tabText(0), "By Last&Name");
        EXPECT_EQ(tabs->tabText(1), "By &Address");
        const rt::ui::ListRow* row = view->engine()->selected();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(std::get<std::string>(row->cells[0]), "Smith,John") << "opens at the first match";
        // The database is still of the mail type, the one in which persons can be marked.
        QTest::keyClick(view->table(), Qt::Key_K, Qt::ShiftModifier);
        EXPECT_EQ(view->engine()->selected()->colors[0].normalFg, kKeep);
        tabs->setCurrentIndex(1);  // by address: Smits (aaa@smits) comes first
        EXPECT_EQ(std::get<std::string>(view->engine()->row(0).cells[0]), "Smits,Sam");
        // The selection stays on Smith when the order changes, so Home is needed to reach Smits
        // before Enter takes the row.
        QTest::keyClick(view->table(), Qt::Key_Home);
        QTest::keyClick(view->table(), Qt::Key_Return);
      },
      [&] { p.result = ValidatePerson(p.id, 0, 25, p.last, p.received, p.sent, p.first, 25); }));
  // Enter must replace everything the list had put into the fields when it opened at Smith: id,
  // both names and both counts.
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.id, 13u);
  EXPECT_EQ(p.last, "Smits");
  EXPECT_EQ(p.first, "Sam");
  EXPECT_EQ(p.received, 1u);
  EXPECT_EQ(p.sent, 2u);
  EXPECT_EQ(GlobalResponse, 1);
  // Smith was marked but not taken, so the mark must be in the file independently of the row
  // chosen.
  Person.clear();
  PER.PERSONID = 10;
  ASSERT_EQ(Person.get(PER_PersonKey), 0);
  EXPECT_EQ(PER.DUMMY, 1) << "Shift+K marked Smith keep";

  // The result starts at 9 so that the 0 after Esc is known to come from the validation.
  uint32_t id = 7;
  int32_t count = 0;
  std::string field = "03";
  uint8_t result = 9;
  ASSERT_TRUE(uitest::driveModal(
      [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), " Office Mail Sections [3]");
        auto* view = d->findChild<rt::ui::ListView*>();
        EXPECT_EQ(std::get<std::string>(view->engine()->selected()->cells[0]), "03 Hardware");
        QTest::keyClick(view->table(), Qt::Key_Escape);
      },
      [&] { result = ValidateSection(id, 35, field, count, 1); }));
  EXPECT_EQ(result, 0);
  // GlobalResponse tells the two ways out apart: 1 after Enter, 2 after Esc.
  EXPECT_EQ(GlobalResponse, 2);
}

}  // namespace

/*
 * Exercises adding and deleting persons in the person file and its alias file PLINK, and the rule
 * that combines purge marks. AddPers looks for the upper-case name and address, follows an alias
 * to its person, and otherwise adds a person under a new ID from the control file. It leaves the
 * person in the PER buffer, where the tests read it. deletePerson works on the person last read
 * into that buffer, so a read must come right before it. When either fails inside a transaction,
 * it rolls the transaction back itself.
 */
#include "vmfil32/store/persons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/records/transaction.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/control_file.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/purge_mark.h"

namespace {

using storetest::Box;

TEST(CombinedMark, KeepWinsThenNormalAndDeleteOnlyWhenEveryMarkIsDelete) {
  constexpr uint8_t N = PurgeMarkNormal, K = PurgeMarkKeep, D = PurgeMarkDelete;
  struct Case {
    std::vector<uint8_t> marks;
    uint8_t combined;
  } cases[] = {
      {{D, D, D}, D}, {{D, N, D}, N}, {{N, D}, N}, {{D, K}, K},
      {{K, N, D}, K}, {{D, N, K}, K}, {{N, N}, N}, {{K, K}, K},
  };
  for (const Case& c : cases) {
    uint8_t mark = c.marks.front();
    // The first mark is combined with itself too, which changes nothing. D, N, K goes D, N, K:
    // normal beats delete and keep beats both.
    for (uint8_t m : c.marks) mark = combinedMark(mark, m);
    EXPECT_EQ(mark, c.combined) << int(c.marks.front()) << " of " << c.marks.size();
  }
}

class Persons : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    OP_CLOSE(OpOpenShared, FnPerson, FnPLINK, FnControl);
  }
  // Writes the alias without looking for its person, so a test can point one at an ID that does
  // not exist. The string is given in upper case, the form AddPers searches for.
  void alias(const std::string& personString, uint32_t id) {
    PLINK.clear();
    PLI.PERSONSTRING = personString;
    PLI.PERSONID = id;
    ASSERT_EQ(PLINK.add(), 0);
  }
  // The person added for name and address, by its ID.
  uint32_t add(const std::string& name, const std::string& address) {
    EXPECT_EQ(AddPers(name, address), 0) << name;
    return PER.PERSONID;
  }
};

TEST_F(Persons, APersonIsAddedOnceWhateverTheCaseOfItsNameAndAddress) {
  uint32_t anna = add("Anna Berg", "Anna@Example.org");
  EXPECT_EQ(PER.PERSONSTRING.clip(), "ANNA BERG ANNA@EXAMPLE.ORG");
  EXPECT_EQ(PER.LASTNAME.clip(), "Berg");
  EXPECT_EQ(PER.FIRSTNAME.clip(), "Anna");
  EXPECT_EQ(PER.ADDRESS.clip(), "Anna@Example.org");
  EXPECT_EQ(uint32_t(PER.FROMCOUNT) + uint32_t(PER.TOCOUNT) + uint8_t(PER.DUMMY), 0u);

  EXPECT_EQ(add("ANNA BERG   ", "anna@example.ORG"), anna);
  EXPECT_EQ(PER.ADDRESS.clip(), "Anna@Example.org");  // the person as stored
  // The suffix makes another key, hence another person, and stays with the last name.
  uint32_t third = add("Anna Berg III", "anna@example.org");
  EXPECT_NE(third, anna);
  EXPECT_EQ(PER.LASTNAME.clip(), "Berg III");
  EXPECT_EQ(Person.records(), 2);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Persons, AnAliasLeadsToItsPersonWithoutAddingOne) {
  uint32_t anna = add("Anna Berg", "anna@example.org");
  alias("A. BERG ANNA@OLD.EXAMPLE.ORG", anna);
  EXPECT_EQ(add("A. Berg", "anna@old.example.org"), anna);
  EXPECT_EQ(PER.PERSONSTRING.clip(), "ANNA BERG ANNA@EXAMPLE.ORG");
  EXPECT_EQ(Person.records(), 1);
  EXPECT_EQ(PLINK.records(), 1);
}

TEST_F(Persons, AnAliasWhosePersonIsGoneGivesWayToANewPerson) {
  alias("BERG ALIAS@EXAMPLE.ORG", 999);
  // Control belongs to the transaction because the new person's ID is taken from its counter.
  ASSERT_EQ(rt::beginTransaction({&Person, &Control}, 5), 0);
  uint32_t id = add("Berg", "alias@example.org");
  ASSERT_EQ(rt::commitTransaction(), 0);
  EXPECT_NE(id, 999u);
  EXPECT_EQ(PER.PERSONSTRING.clip(), "BERG ALIAS@EXAMPLE.ORG");
  EXPECT_EQ(PER.LASTNAME.clip(), "Berg");
  EXPECT_EQ(Person.records(), 1);
  EXPECT_EQ(PLINK.records(), 0);
  EXPECT_EQ(add("berg", "ALIAS@example.org"), id);
}

TEST_F(Persons, WithoutANewIdTheCallersTransactionIsRolledBack) {
  for (uint8_t task : {TaskIdle, TaskRunning}) {
    SCOPED_TRACE(int(task));
    Mem.DoTask = task;
    boxes.shown.clear();
    // The round before left Control closed, and Anna needs an ID.
    OP_CLOSE(OpOpenShared, FnControl);
    ASSERT_EQ(rt::beginTransaction({&Person}, 5), 0);
    add("Anna Berg", "anna@example.org");
    OP_CLOSE(OpCloseForced, FnControl);  // no ID can be issued now
    EXPECT_EQ(AddPers("Carl Dahl", "carl@example.org"), 1);
    // AddPers has ended the transaction, so a caller must not go on to commit it.
    EXPECT_FALSE(rt::inTransaction());
    EXPECT_EQ(Person.records(), 0);  // Anna went with the transaction
    if (task == TaskIdle) {
      // One box comes from the ID counter, the other from AddPers; a running task gets neither.
      ASSERT_EQ(boxes.shown.size(), 2u);
      EXPECT_EQ(boxes.shown[0].caption, "Control File Error");
      EXPECT_EQ(lastBox(), Box(Person.name(), "A new person ID could not be generated \r\n"
                                              "The last transaction is rolled back."));
    } else {
      EXPECT_TRUE(boxes.shown.empty());
    }
  }
}

TEST_F(Persons, ADeletedPersonTakesItsAliasesAndTheOwnerStays) {
  uint32_t anna = add("Anna Berg", "anna@example.org");
  uint32_t carl = add("Carl Dahl", "carl@example.org");
  alias("A. BERG ANNA@OLD.EXAMPLE.ORG", anna);
  alias("ANNA B. ANNA@WORK.EXAMPLE.ORG", anna);
  alias("C. DAHL CARL@OLD.EXAMPLE.ORG", carl);
  auto read = [](uint32_t id) {
    Person.clear();
    PER.PERSONID = id;
    return Person.get(PER_PersonKey) == 0;
  };
  ASSERT_EQ(rt::beginTransaction({&Person, &PLINK}, 5), 0);
  ASSERT_TRUE(read(carl));
  // The argument is the owner's ID: Carl is in the buffer and is the owner, so he is kept.
  EXPECT_EQ(vm::deletePerson(carl), vm::PersonDeletion::Owner);
  ASSERT_TRUE(read(anna));
  EXPECT_EQ(vm::deletePerson(carl), vm::PersonDeletion::Deleted);
  ASSERT_EQ(rt::commitTransaction(), 0);
  EXPECT_FALSE(read(anna));
  EXPECT_TRUE(read(carl));
  EXPECT_EQ(PLINK.records(), 1);  // Carl's alias alone
  PLINK.clear();
  PLI.PERSONSTRING = "C. DAHL CARL@OLD.EXAMPLE.ORG";
  EXPECT_EQ(PLINK.get(PLI_StringKey), 0);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Persons, AFailedAliasDeleteKeepsThePersonAndRollsBack) {
  uint32_t anna = add("Anna Berg", "anna@example.org");
  alias("A. BERG ANNA@OLD.EXAMPLE.ORG", anna);
  ASSERT_EQ(rt::beginTransaction({&Person}, 5), 0);
  Person.clear();
  PER.PERSONID = anna;
  ASSERT_EQ(Person.get(PER_PersonKey), 0);
  OP_CLOSE(OpCloseForced, FnPLINK);  // its rows cannot be deleted now
  // Anna is not the owner here, so only the closed alias file can stop her deletion.
  EXPECT_EQ(vm::deletePerson(0), vm::PersonDeletion::Failed);
  EXPECT_FALSE(rt::inTransaction());
  EXPECT_EQ(lastBox().second.substr(0, 20), "Record delete error!");
  EXPECT_EQ(Person.records(), 1);
}

}  // namespace

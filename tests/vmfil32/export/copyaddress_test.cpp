// The address book writer: the entry of a person in each layout, whole
// books byte for byte in name order, entries packed across the 10000-byte
// blocks, a run ended early at an entry boundary, and the files that cannot
// be made or written.
#include "vmfil32/export/copyaddress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/outputnames.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"

namespace {

using namespace vm::exporting;

std::string ozwin(const std::string& n, const std::string& e) {
  return std::string(1, char(n.size())) + n + char(e.size()) + e + std::string(2, '\0');
}

struct EntryCase {
  Party person;
  int32_t format;
  std::string entry;
};

TEST(AddressBookEntry, EveryLayoutAndKindOfPerson) {
  const Party both{"Archer", "Alice", "alice@example.org"};
  const Party number{"", "", "12345,678"};
  const Party lastOnly{"Doe", "", "76543,210"};
  const Party firstOnly{"", "Fred", "fred@example.net"};
  const Party bothNumber{"Smith", "John", "70000,1"};
  const Party noAddress{"Nobody", "Nils", ""};
  const EntryCase cases[] = {
      {both, FormatEudora, "alias \"Alice Archer\" alice@example.org\r\n"},
      {both, FormatUnix, "\"Alice Archer\" alice@example.org\r\n"},
      {both, FormatTapcis, "Alice Archer INTERNET:alice@example.org|\r\n"},
      {both, FormatOzWin, ozwin("Alice Archer", "INTERNET:alice@example.org")},
      {number, FormatUnix, "12345.678@compuserve.com\r\n"},
      {number, FormatEudora, "alias 12345.678@compuserve.com\r\n"},
      {number, FormatTapcis, " 12345,678|\r\n"},
      {number, FormatOzWin, ozwin("", "12345,678")},
      {lastOnly, FormatUnix, "Doe 76543.210@compuserve.com\r\n"},
      {lastOnly, FormatTapcis, "Doe 76543,210|\r\n"},
      // A first name alone is no name for the internet layouts, a name for the others.
      {firstOnly, FormatEudora, "alias fred@example.net\r\n"},
      {firstOnly, FormatOzWin, ozwin("Fred", "INTERNET:fred@example.net")},
      {bothNumber, FormatEudora, "alias \"John Smith\" 70000.1@compuserve.com\r\n"},
      {noAddress, FormatTapcis, ""},
      {noAddress, FormatEudora, ""},
      {noAddress, FormatUnix, ""},
      {noAddress, FormatOzWin, ""},
  };
  for (const EntryCase& c : cases)
    EXPECT_EQ(addressBookEntry(c.person, c.format), c.entry) << c.person.last << "/" << c.person.address << " "
                                                             << c.format;
  // TAPCIS text goes out in the DOS code page.
  EXPECT_EQ(addressBookEntry({"M\xFCller", "", "1,2"}, FormatTapcis), "M\x81ller 1,2|\r\n");
}

TEST(AddressBookEntry, FormatsAndNamesOfEachKind) {
  auto texts = [](uint8_t kind) {
    std::string out;
    for (const FormatChoice& c : exportFormats(kind)) out += std::string(c.text) + ";";
    return out;
  };
  EXPECT_EQ(texts(KindForum), "OzWin II;TAPCIS;");
  EXPECT_EQ(texts(KindMail), "Eudora;OzWin II;TAPCIS;Unix RFC822;");
  EXPECT_EQ(texts(KindNewsgroup), "Unix RFC822;");
  EXPECT_EQ(proposedAddressBook(FormatOzWin), "Address.Ab");
  for (int32_t f : {FormatTapcis, FormatEudora, FormatUnix}) EXPECT_EQ(proposedAddressBook(f), "Address.Txt");
}

class AddressBookTest : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    OP_CLOSE(OpOpenShared, FnPerson);
  }
  void TearDown() override {
    run.finish();
    OP_CLOSE(OpCloseCounted, FnPerson);
    StoreTest::TearDown();
  }
  void addPerson(const std::string& last, const std::string& first, const std::string& address) {
    Person.clear();
    PER.PERSONID = ++lastId;
    PER.LASTNAME = last;
    PER.FIRSTNAME = first;
    PER.ADDRESS = address;
    PER.PERSONSTRING = std::to_string(lastId);
    ASSERT_EQ(Person.add(), 0);
  }
  std::string path(const std::string& name) const { return root + "/TEMP/" + name; }
  std::string contents(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs to the end; the steps taken.
  int runAll(int32_t format, const std::string& name) {
    int steps = 0;
    if (!run.start(format, name)) return 0;
    while (run.step()) ++steps;
    return steps;
  }

  AddressBookRun run;
  uint32_t lastId = 0;
};

TEST_F(AddressBookTest, WholeBooksInNameOrderInEachLayout) {
  addPerson("Smith", "John", "70000,1");
  addPerson("", "", "12345,678");
  addPerson("Archer", "Alice", "alice@example.org");
  addPerson("Nobody", "Nils", "");
  const std::pair<int32_t, std::string> books[] = {
      {FormatTapcis, " 12345,678|\r\nAlice Archer INTERNET:alice@example.org|\r\nJohn Smith 70000,1|\r\n"},
      {FormatEudora, "alias 12345.678@compuserve.com\r\nalias \"Alice Archer\" alice@example.org\r\n"
                     "alias \"John Smith\" 70000.1@compuserve.com\r\n"},
      {FormatUnix, "12345.678@compuserve.com\r\n\"Alice Archer\" alice@example.org\r\n"
                   "\"John Smith\" 70000.1@compuserve.com\r\n"},
      {FormatOzWin, ozwin("", "12345,678") + ozwin("Alice Archer", "INTERNET:alice@example.org") +
                        ozwin("John Smith", "70000,1")},
  };
  for (const auto& [format, book] : books) {
    runAll(format, "");
    EXPECT_EQ(run.result().status, AddressBookResult::Written) << format;
    EXPECT_EQ(contents("Address.Txt"), book) << format;
    // The person without an address is left out but counted.
    EXPECT_EQ(run.result().persons, 4);
    EXPECT_EQ(run.result().entries, 3);
    EXPECT_EQ(run.progressText(), "4 msg");
  }
  // Person is open as before the runs.
  EXPECT_TRUE(Person.isOpen());
}

// Entries of 27 bytes: 370 stay within one block, 371 cross into a second
// and 800 span three; nothing is lost at a boundary.
TEST_F(AddressBookTest, EntriesPackedAcrossBlocks) {
  for (int count : {370, 371, 800}) {
    ASSERT_EQ(Person.empty(), 0);
    std::string book;
    for (int i = 0; i < count; ++i) {
      char address[32];
      std::snprintf(address, sizeof address, "%05d,%04d", 10000 + i, i);  // no names: in the order added
      addPerson("", "", address);
      const std::string entry = addressBookEntry({"", "", address}, FormatUnix);
      ASSERT_EQ(entry.size(), 27u);
      book += entry;
    }
    runAll(FormatUnix, "Blocks.Txt");
    EXPECT_EQ(run.result().status, AddressBookResult::Written);
    const std::string written = contents("Blocks.Txt");
    EXPECT_EQ(written.size(), book.size()) << count;
    EXPECT_EQ(written, book) << count;
  }
}

TEST_F(AddressBookTest, ExactlyOneFullBlock) {
  // 200 entries of 24 bytes and 200 of 26, in the order added.
  std::string book;
  for (int i = 0; i < 200; ++i) {
    std::string address = std::to_string(100000000 + i) + "," + std::string(10, '1');  // 20 characters
    addPerson("", "", address);
    std::string entry = addressBookEntry({"", "", address}, FormatOzWin);
    ASSERT_EQ(entry.size(), 24u);
    book += entry;
  }
  for (int i = 0; i < 200; ++i) {
    std::string address = std::to_string(100000000 + i) + "," + std::string(12, '2');  // 22 characters
    addPerson("", "", address);
    book += addressBookEntry({"", "", address}, FormatOzWin);
  }
  ASSERT_EQ(book.size(), kAddressBlockSize);
  runAll(FormatOzWin, "Full.Ab");
  EXPECT_EQ(contents("Full.Ab"), book);
}

// Ended after some persons (Abort, or its window closed), the book holds
// the entries written so far, whole, and Person is closed again.
TEST_F(AddressBookTest, AnEarlyEndLeavesWholeEntries) {
  std::string firstFive;
  for (int i = 0; i < 20; ++i) {
    std::string last = "Name" + std::to_string(10 + i);
    addPerson(last, "", "1,2");
    if (i < 5) firstFive += ozwin(last, "1,2");
  }
  ASSERT_TRUE(run.start(FormatOzWin, "Part.Ab"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(run.step());
  run.finish();
  EXPECT_EQ(run.result().status, AddressBookResult::Aborted);
  EXPECT_EQ(run.result().entries, 5);
  EXPECT_EQ(contents("Part.Ab"), firstFive);
  EXPECT_FALSE(run.step());
}

TEST_F(AddressBookTest, NothingToWriteOrNowhereToWrite) {
  // No persons: no file.
  EXPECT_FALSE(run.start(FormatUnix, ""));
  EXPECT_EQ(run.result().status, AddressBookResult::NoPersons);
  EXPECT_FALSE(std::filesystem::exists(path("Address.Txt")));

  addPerson("Archer", "Alice", "alice@example.org");
  // A name with a path never leaves the temporary directory.
  for (const char* name : {"../Escape.Txt", "sub\\Escape.Txt", ".."}) {
    EXPECT_FALSE(run.start(FormatUnix, name)) << name;
    EXPECT_EQ(run.result().status, AddressBookResult::Refused) << name;
    EXPECT_EQ(run.result().reason, vm::kPathRefusedText) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(root + "/Escape.Txt"));

  // A directory in the file's place: the name and the reason.
  std::filesystem::create_directories(path("Address.Txt"));
  EXPECT_FALSE(run.start(FormatUnix, ""));
  EXPECT_EQ(run.result().status, AddressBookResult::Failed);
  EXPECT_EQ(run.result().path, path("Address.Txt"));
  EXPECT_FALSE(run.result().reason.empty());
  EXPECT_TRUE(Person.isOpen());
}

// A device that takes no bytes: the write fails and the run says so.
TEST_F(AddressBookTest, AFailedWriteEndsTheRun) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  addPerson("Archer", "Alice", "alice@example.org");
  Mem.TempDir = "/dev";
  ASSERT_TRUE(run.start(FormatUnix, "full"));
  while (run.step()) {
  }
  EXPECT_EQ(run.result().status, AddressBookResult::Failed);
  EXPECT_EQ(run.result().path, "/dev/full");
  EXPECT_FALSE(run.result().reason.empty());
}

}  // namespace

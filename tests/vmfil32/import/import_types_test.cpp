// The import type table is complete: every type the Import Wizard offers
// is a row with its reader, and a small file of each type goes from the
// source directory through the engine, the reader and the storing pass
// into its databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/vmfil32/import/cabinet_writer.h"
#include "tests/vmfil32/import/mail_store_fixture.h"
#include "tests/vmfil32/import/news_fixture.h"
#include "tests/vmfil32/import/stored_import.h"
#include "vmfil32/import/filetypes.h"
#include "vmfil32/import/readers.h"
#include "vmfil32/import/wizard.h"

namespace {

using importtest::fixtureText;
using Files = std::vector<std::pair<std::string, std::string>>;  // name, bytes

// The names of the import type table's rows, in slot order.
std::vector<std::string> listedTypes() {
  std::vector<std::string> out;
  for (const vm::import::ImportType& type : vm::import::importTypes()) out.push_back(type.name);
  return out;
}

Files fixture(const std::string& name, const std::string& rel) { return {{name, fixtureText(rel)}}; }

// A message table of the fixtures with its memo file.
Files table(const std::string& table, const std::string& memoExt) {
  // Both files get the base name "a", so the memo file lies beside its table under the same name.
  // Rows that use this select "a.dbf" alone, which keeps the memo file from being imported as a
  // source of its own.
  return {{"a.dbf", fixtureText("tables/" + table + ".dbf")}, {"a" + memoExt, fixtureText("tables/" + table + memoExt)}};
}

// A received mail and a forum message of a filing cabinet.
Files cimFiles() {
  cabinet::CimMail mail;
  mail.subject = "Lunch";
  mail.from = {"Jane Doe", "INTERNET:jane@doe.example"};
  mail.to = {{"Owner Mail", "owner@example.com"}};
  cabinet::CimForum message;
  message.number = 500;
  message.subject = "Driver";
  message.forum = "CIS:PRINTF";
  return {{"a.msg", cabinet::cimMail(mail)}, {"b.msg", cabinet::cimForum(message)}};
}

// Both objects go into one cabinet file, unlike cimFiles(), which writes a file per message. The
// forum message leaves its type at the default, while the mail sets it to 9 and names the owner's
// database as recipient.
Files cs3Files() {
  cabinet::Cs3Object message;
  message.number = 700;
  message.forum = "SCANFORUM";
  cabinet::Cs3Object mail;
  mail.type = 9;
  mail.from = {"Jane Doe", "INTERNET:jane@doe.example"};
  mail.recipients = {{"Owner Mail", "owner@example.com"}};
  return {{"a.dat", cabinet::cs3Cabinet({cabinet::cs3Object(message), cabinet::cs3Object(mail)})}};
}

// The second article names the first one's ID as its reference, so the small file also holds a
// reply. newsFile() gets the type name because the same two articles serve all the news types.
Files newsFiles(const std::string& type) {
  return {{"a.txt", newstest::newsFile(type, {{"<a1@example.org>", "", "comp.test", "Start", "Ann <ann@example.org>",
                                               "first\n"},
                                              {"<b1@example.org>", "<a1@example.org>", "comp.test", "Re: Start",
                                               "Bob <bob@example.org>", "second\n"}})}};
}

// What a type's small file is and what it brings.
struct TypeFixture {
  // A function rather than the bytes, so that building the table reads no fixture; the files are
  // made when the test of that type asks for them.
  std::function<Files()> files;
  std::string imported;  // the names the import selects; "" for every file written
  uint32_t messages;     // stored as new
  const char* target;    // the wizard's target database of a capture type, or nullptr
  // Read together with target and ignored when that is nullptr. The rows use 1 with "Printer
  // Forum" and 2 with "Owner Mail".
  uint8_t targetKind = 0;
};

// Built on the first call and kept for the whole program, so references and iterators into the map
// stay valid in the tests.
const std::map<std::string, TypeFixture>& typeFixtures() {
  // The path is captured by value, because the inner function runs long after this call has
  // returned. The count is what gets stored, not what the file holds: goldencompass_forum.msg has
  // four messages, one without a "Fm:" line, and so counts 3.
  static const auto forumCapture = [](const std::string& rel, uint32_t n) {
    return TypeFixture{[rel] { return fixture("a.txt", rel); }, "", n, "Printer Forum", 1};
  };
  static const auto mailStore = [](const std::string& type) {
    return TypeFixture{[type] { return Files{{"a.mbx", importtest::mailStoreBytes(type, type)}}; }, "", 2, nullptr};
  };
  static const auto news = [](const std::string& type) {
    return TypeFixture{[type] { return newsFiles(type); }, "", 2, nullptr};
  };
  // The mailbox holds six messages, but one is a newsgroup article that no database here takes, so
  // five are stored.
  static const auto mbox = TypeFixture{[] { return fixture("a.mbx", "mbox/unix.mbx"); }, "", 5, nullptr};
  static const auto cim = TypeFixture{cimFiles, "", 2, nullptr};
  // The keys must match the names of the import type table exactly, since the tests look fixtures
  // up by them. A new type needs a row here too.
  static const std::map<std::string, TypeFixture> fixtures = {
      {"AUTOSIG", forumCapture("capture/tapcis6_forum.txt", 4)},
      {"TAPCIS 5.x", forumCapture("capture/tapcis6_forum.txt", 4)},
      {"TAPCIS 6.x", forumCapture("capture/tapcis6_forum.txt", 4)},
      {"OzWin I", forumCapture("capture/ozwin2_forum.txt", 3)},
      {"OzWin II", forumCapture("capture/ozwin2_forum.txt", 3)},
      {"GoldenCompass", forumCapture("capture/goldencompass_forum.msg", 3)},
      {"NavCIS Save format", forumCapture("capture/navcis_forum.sav", 3)},
      {"OzCIS", {[] { return fixture("a.txt", "capture/ozcis_mail.txt"); }, "", 3, "Owner Mail", 2}},
      {"CISCOMM", {[] { return table("ciscomm_forum", ".dbt"); }, "a.dbf", 2, "Printer Forum", 1}},
      {"NavCIS 1.6x", {[] { return table("navcis16", ".dbt"); }, "a.dbf", 4, nullptr}},
      {"NavCIS 1.7x-", {[] { return table("navcis17", ".fpt"); }, "a.dbf", 4, nullptr}},
      {"OUI", {[] { return table("oui", ".fpt"); }, "a.dbf", 3, nullptr}},
      {"WinCIM", cim},
      {"DOSCIM", cim},
      {"CSNav", cim},
      {"CompuServe 3.x", {cs3Files, "", 2, nullptr}},
      {"Eudora", mailStore("Eudora")},
      {"IE Mail", mailStore("IE Mail")},
      {"Outlook Express Mail", mailStore("Outlook Express Mail")},
      {"Netscape Mail", mailStore("Netscape Mail")},
      {"Pegasus", mailStore("Pegasus")},
      {"Unix Mail", mbox},
      {"Becky Mail", mbox},
      {"Agent Mail", mbox},
      {"VirtualAccess", news("VirtualAccess")},
      {"Agent News", news("Agent News")},
      {"Unix News", news("Unix News")},
      {"IE News", news("IE News")},
      {"Outlook Express News", news("Outlook Express News")},
      {"Netscape News", news("Netscape News")},
      {"Gravity", news("Gravity")},
  };
  return fixtures;
}

// A wizard window that does nothing of what the wizard asks.
struct NoWindow : vm::import::ImportWizard::Host {
  // The test needs the wizard just for its list of types, so the answers here are all refusals.
  uint8_t selectDir(uint8_t, uint8_t, const std::string&) override { return 0; }
  bool startImport() override { return false; }
  bool importRunning() override { return false; }
  void postToImport(int) override {}
  void postToFrame(int) override {}
  void postToSelf(int) override {}
  bool closeImportGroup() override { return false; }
  void setShown(bool) override {}
  void refresh() override {}
  void leave() override {}
};

class ImportTypes : public importtest::StoredImport {};

TEST_F(ImportTypes, TheWizardOffersEveryListedTypeAndEachHasAReaderAndAFixture) {
  NoWindow window;
  std::vector<std::string> offered;
  {
    // The names are copied out inside this scope, so the wizard is gone before the comparisons
    // start.
    vm::import::ImportWizard wizard(window);
    for (const ImportTypeRow& row : wizard.types()) offered.push_back(row.TYPESTRING.clip());
  }
  std::vector<std::string> listed = listedTypes();
  // A fixed count, so adding or removing a type fails here until the number is changed on purpose.
  ASSERT_EQ(listed.size(), 31u);
  // Sorting both lists makes the order irrelevant, while a missing, extra or doubled name still
  // makes them differ.
  std::sort(listed.begin(), listed.end());
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, listed);
  for (const vm::import::ImportType& type : vm::import::importTypes()) {
    SCOPED_TRACE(type.name);
    // Must stop the test when it fails, because the next check calls through this pointer.
    ASSERT_NE(type.reader, nullptr);
    EXPECT_NE(type.reader(type.name), nullptr);
    EXPECT_NE(vm::import::readerFor(type.name), nullptr);
    EXPECT_TRUE(typeFixtures().count(type.name));
  }
  // The opposite direction: a fixture whose key is mistyped, or whose type has been removed, would
  // otherwise go unnoticed.
  for (const auto& [name, f] : typeFixtures()) EXPECT_NE(vm::import::importTypeNamed(name), nullptr) << name;
}

class ImportType : public importtest::StoredImport, public testing::WithParamInterface<std::string> {};

TEST_P(ImportType, ASmallFileIsStoredWhole) {
  const std::string type = GetParam();
  auto it = typeFixtures().find(type);
  // Ends the test before the iterator is used; a listed type without a fixture fails here under
  // its own name.
  ASSERT_NE(it, typeFixtures().end()) << "no fixture for " << type;
  const TypeFixture& f = it->second;
  addMailDatabase("Owner Mail", "owner@example.com", "me@home.example");
  // The target has to be set before run(). Types without one leave the request alone, and their
  // messages find a database by their own content.
  if (f.target) {
    ImportTargetName = f.target;
    ImportTargetKind = f.targetKind;
  }
  const std::string written = writeFiles(f.files());
  // writeFiles() returns the names of what it wrote, which become the selection unless the fixture
  // names its own. For WinCIM both a.msg and b.msg are selected, for OUI just a.dbf.
  ImportFileNames = f.imported.empty() ? written : f.imported;
  run(type);
  // A run that breaks off, as on a full disk, gives 2 instead.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, f.messages);
  EXPECT_EQ(problems(), std::vector<std::string>{});
  EXPECT_EQ(shownBoxes(), std::vector<storetest::Box>{});
}

// The parameters come from the type table itself, so a new row gets its test without a change
// here.
INSTANTIATE_TEST_SUITE_P(EveryListedType, ImportType, testing::ValuesIn(listedTypes()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           // Test names may not hold spaces, dots or hyphens, so "NavCIS 1.7x-"
                           // becomes "NavCIS17x". Names must still differ after this, or the suite
                           // cannot be registered. The cast is needed because isalnum() is
                           // undefined for negative char values.
                           for (char c : info.param)
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

}  // namespace

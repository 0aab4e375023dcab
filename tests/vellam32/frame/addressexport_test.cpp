// The address book export window from the frame's command: the layouts of
// each kind of database and the names they propose, a name with a path
// refused, a book written through the progress window, the window closed
// during a run, a file that cannot be made, and persons another program
// holds.
#include "vellam32/frame/addressexport_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <fstream>
#include <sstream>

#include "runtime/ui/registry.h"
#include "tests/peer/peer_process.h"
#include "tests/vellam32/browse/mail_fixture.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/toolicons.h"
#include "vmfil32/forms/copyaddress_window.h"
#include "vmfil32/store/outputnames.h"
#include "vmfil32/store/tickbudget.h"

namespace {

using browsetest::MailBrowseTest;
using frametest::pump;
using v32::AddressExportWindow;
using namespace vm::exporting;

class AddressExport : public MailBrowseTest {
 protected:
  void SetUp() override {
    MailBrowseTest::SetUp();
    v32::registerProgramWindow("AddressExport", [] { return new AddressExportWindow; });
  }
  void TearDown() override {
    if (auto* w = window()) w->closeWindow();
    pump();
    vm::setTickBudgetMilliseconds(vm::kDefaultTickBudgetMs);
    MailBrowseTest::TearDown();
  }
  static AddressExportWindow* window() {
    int id = rt::ui::TmGetId(rt::ui::FindGroup, "", "AddressExport");
    return id ? dynamic_cast<AddressExportWindow*>(rt::ui::Procedure::find(id)) : nullptr;
  }
  static AddressExportWindow* open() {
    RunMenuCommand(CmdExportAddressBook);
    pump();
    return window();
  }
  static QStringList formats(AddressExportWindow* w) {
    QStringList out;
    for (int i = 0; i < w->formatList()->count(); ++i) out << w->formatList()->item(i)->text();
    return out;
  }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string temp(const std::string& name) const { return rt::clip(Mem.TempDir.view()) + "/" + name; }
  // Clicks Start and waits for the run's progress window to go.
  static void startAndWait(AddressExportWindow* w) {
    QTest::mouseClick(w->startButton(), Qt::LeftButton);
    ASSERT_TRUE(frametest::waitFor([] { return vm::runningCopyAddress() == nullptr; }));
    pump();
  }
};

// The logic alone: the layout remembered per kind, the names, the path check.
TEST_F(AddressExport, LogicWithoutAWindow) {
  for (const auto& [name, path] : std::vector<std::pair<std::string, bool>>{
           {"Book.Txt", false}, {"", false}, {"C:\\Book.Txt", true}, {"sub/Book.Txt", true}})
    EXPECT_EQ(!vm::fileNameRefusal(name).empty(), path) << name;
  v32::AddressExportLogic mail;
  EXPECT_EQ(mail.format(), FormatTapcis);
  EXPECT_EQ(mail.currentRow(), 2);
  EXPECT_FALSE(mail.choose(4));
  ASSERT_TRUE(mail.choose(3));
  EXPECT_EQ(mail.format(), FormatUnix);
  EXPECT_EQ(mail.proposedName(), "Address.Txt");
  EXPECT_EQ(v32::AddressExportLogic().currentRow(), 3);
  // Another kind keeps its own.
  Mem.ForumType = KindForum;
  v32::AddressExportLogic forum;
  EXPECT_EQ(forum.format(), FormatTapcis);
  ASSERT_TRUE(forum.choose(0));
  EXPECT_EQ(forum.proposedName(), "Address.Ab");
  Mem.ForumType = KindMail;
  EXPECT_EQ(v32::AddressExportLogic().format(), FormatUnix);
}

TEST_F(AddressExport, LayoutsAndNamesOfEachKind) {
  AddressExportWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), " Export Address Book");
  EXPECT_EQ(formats(w), QStringList({"Eudora", "OzWin II", "TAPCIS", "Unix RFC822"}));
  EXPECT_EQ(w->formatList()->currentItem()->text(), "TAPCIS");
  EXPECT_EQ(w->nameEntry()->text(), "Address.Txt");
  // Choosing OzWin II proposes its name and remembers the layout for mail.
  w->formatList()->setCurrentRow(1);
  EXPECT_EQ(w->nameEntry()->text(), "Address.Ab");
  EXPECT_EQ(w->format(), FormatOzWin);
  w->closeWindow();
  pump();
  w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->formatList()->currentItem()->text(), "OzWin II");
  EXPECT_EQ(w->nameEntry()->text(), "Address.Ab");
  w->closeWindow();
  pump();

  Mem.ForumType = KindNewsgroup;
  w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(formats(w), QStringList({"Unix RFC822"}));
  EXPECT_EQ(w->nameEntry()->text(), "Address.Txt");
  w->closeWindow();
  pump();

  Mem.ForumType = KindForum;
  w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(formats(w), QStringList({"OzWin II", "TAPCIS"}));
  EXPECT_EQ(w->formatList()->currentItem()->text(), "TAPCIS");
}

TEST_F(AddressExport, ANameWithAPathIsRefused) {
  addPerson(1, "Archer", "Alice", "alice@example.org", 0, 0);
  AddressExportWindow* w = open();
  ASSERT_NE(w, nullptr);
  for (const char* name : {"C:\\TEMP\\Book.Txt", "../Book.Txt"}) {
    boxes.shown.clear();
    w->nameEntry()->setText(QString::fromLatin1(name));
    QTest::mouseClick(w->startButton(), Qt::LeftButton);
    pump();
    ASSERT_EQ(boxes.shown.size(), 1u) << name;
    EXPECT_EQ(boxes.shown[0].caption, "Filename error");
    EXPECT_EQ(boxes.shown[0].text, "Do not include the path, just the filename!");
    EXPECT_TRUE(w->nameEntry()->text().isEmpty());
    EXPECT_EQ(vm::runningCopyAddress(), nullptr);
  }
  EXPECT_FALSE(std::filesystem::exists(temp("Book.Txt")));
}

TEST_F(AddressExport, StartWritesTheBook) {
  addPerson(1, "Smith", "John", "70000,1", 0, 0);
  addPerson(2, "", "", "12345,678", 0, 0);
  addPerson(3, "Nobody", "Nils", "", 0, 0);
  AddressExportWindow* w = open();
  ASSERT_NE(w, nullptr);
  w->formatList()->setCurrentRow(0);  // Eudora
  w->nameEntry()->setText("Book.Txt");
  // Kept for docs/screens.
  EXPECT_TRUE(w->outerWidget()->grab().save(QString(VM_TEST_BINARY_DIR) + "/address_export.png"));
  startAndWait(w);
  EXPECT_EQ(contents(temp("Book.Txt")),
            "alias 12345.678@compuserve.com\r\nalias \"John Smith\" 70000.1@compuserve.com\r\n");
  EXPECT_TRUE(boxes.shown.empty());
  // The window stays, and a second Start writes the file anew.
  ASSERT_EQ(window(), w);
  EXPECT_TRUE(w->startButton()->isEnabled());
  w->formatList()->setCurrentRow(3);  // Unix RFC822
  w->nameEntry()->setText("Book.Txt");
  startAndWait(w);
  EXPECT_EQ(contents(temp("Book.Txt")), "12345.678@compuserve.com\r\n\"John Smith\" 70000.1@compuserve.com\r\n");
}

// Closed during a run (one person a tick), the window ends the run: the
// book holds whole entries and the progress window is gone.
TEST_F(AddressExport, ClosingDuringARunEndsItAtAnEntry) {
  vm::setTickBudgetMilliseconds(0);
  for (uint32_t i = 0; i < 300; ++i) addPerson(10 + i, "P" + std::to_string(100 + i), "", "1,2", 0, 0);
  const std::size_t entry = addressBookEntry({"P100", "", "1,2"}, FormatOzWin).size();
  AddressExportWindow* w = open();
  ASSERT_NE(w, nullptr);
  w->formatList()->setCurrentRow(1);  // OzWin II
  QTest::mouseClick(w->startButton(), Qt::LeftButton);
  ASSERT_NE(w->progress(), nullptr);
  EXPECT_FALSE(w->startButton()->isEnabled());
  // The progress window shows the copy icon.
  EXPECT_EQ(w->progress()->outerWidget()->windowIcon().pixmap(16).toImage(),
            v32::toolIcon("COPY").pixmap(16).toImage());
  ASSERT_TRUE(frametest::waitFor([w] {
    auto* p = w->progress();
    return p && p->counterText() != "0 msg" && p->counterText() != "1 msg" && p->counterText() != "2 msg";
  }));
  w->closeWindow();
  pump();
  EXPECT_EQ(vm::runningCopyAddress(), nullptr);
  const std::string book = contents(temp("Address.Ab"));
  EXPECT_GE(book.size(), 3 * entry);
  EXPECT_LT(book.size(), 300 * entry);
  EXPECT_EQ(book.size() % entry, 0u);
  EXPECT_EQ(book.substr(0, entry), addressBookEntry({"P100", "", "1,2"}, FormatOzWin));
}

TEST_F(AddressExport, AFileThatCannotBeMadeIsReported) {
  addPerson(1, "Archer", "Alice", "alice@example.org", 0, 0);
  std::filesystem::create_directories(temp("Address.Txt"));
  AddressExportWindow* w = open();
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w->startButton(), Qt::LeftButton);
  pump();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Export Error!");
  EXPECT_EQ(boxes.shown[0].text.rfind("The address book cannot be written:|" + temp("Address.Txt") + "|", 0), 0u);
  EXPECT_TRUE(w->startButton()->isEnabled());
}

// Another program holds the persons (the user goes on without them at the
// busy question): the window says so as it opens, and Start ends failed
// with that one question, no book written and nothing said about an empty
// database; once the other program is gone Start writes the book.
TEST_F(AddressExport, PersonsHeldByAnotherProgramEndTheRunFailedWithNothingWritten) {
  addPerson(1, "Archer", "Alice", "alice@example.org", 0, 0);
  OP_CLOSE(OpCloseCounted, FnPerson);  // the fixture's own open
  auto other = std::make_unique<testpeer::PeerProcess>(
      VM_IDS_PEER, std::vector<std::string>{"exclusive", home, std::to_string(FnPerson), Mem.FileDir.clip(),
                                            MasIdxPath.clip(), Mem.Dirnamn.clip()});
  ASSERT_EQ(other->line(), "open");
  auto captions = [this] {
    std::vector<std::string> out;
    for (const rt::ui::MessageBox& b : boxes.shown) out.push_back(b.caption);
    boxes.shown.clear();
    return out;
  };
  AddressExportWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(captions(), std::vector<std::string>{"Database Busy"});
  QTest::mouseClick(w->startButton(), Qt::LeftButton);
  pump();
  EXPECT_EQ(captions(), std::vector<std::string>{"Database Busy"}) << "one box: the question";
  EXPECT_EQ(vm::runningCopyAddress(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(temp("Address.Txt")));
  EXPECT_TRUE(w->startButton()->isEnabled());
  EXPECT_EQ(vm::fileOpenCount(FnPerson), 0);

  other.reset();
  startAndWait(w);
  EXPECT_TRUE(captions().empty());
  EXPECT_EQ(contents(temp("Address.Txt")), addressBookEntry({"Archer", "Alice", "alice@example.org"}, FormatTapcis));
  w->closeWindow();
  pump();
  EXPECT_EQ(vm::fileOpenCount(FnPerson), 0) << "the window closed only what it opened";
  OP_CLOSE(OpOpenShared, FnPerson);
}

}  // namespace

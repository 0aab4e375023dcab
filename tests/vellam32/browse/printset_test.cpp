// The print worker: the lines a text is printed in, a whole forum database
// printed to PDF oldest first with its page turned into an image, the date
// filter, a text longer than a page printed whole, a file that cannot be
// written and a cancelled printer choice; the bands of a newsgroup article
// and of a mail, and a mail database's key word.
#include "tests/vellam32/browse/pdf_printer.h"
#include "vellam32/browse/printset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/vellam32/browse/browsetool_fixture.h"
#include "tests/vellam32/browse/forum_fixture.h"
#include "tests/vellam32/browse/mail_fixture.h"
#include "vmfil32/export/copymsg.h"
#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/outputnames.h"

namespace {

using browsetest::ForumBrowseTest;
using browsetest::MailBrowseTest;

struct LinesCase {
  std::string text;
  std::vector<std::string> lines;
};

TEST(PrintedLines, PiecesAndWrapping) {
  const std::string l99(99, 'a'), l100(100, 'b');
  const LinesCase cases[] = {
      {"", {""}},
      {"one\r\ntwo   \r\n", {"", "one", "two"}},
      {"last piece", {"", "last piece"}},
      {l99, {"", l99}},
      {l100, {"", std::string(97, 'b'), "bbb"}},
      {"a\r\n\r\nb", {"", "a", "", "b"}},
  };
  for (const LinesCase& c : cases) EXPECT_EQ(v32::printedLines(c.text), c.lines) << c.text.substr(0, 20);
  // Wrapped at blanks, no line over 98 characters, no word lost.
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
  const std::vector<std::string> lines = v32::printedLines(words);
  std::string joined;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 98u);
    joined += lines[i] + " ";
  }
  EXPECT_EQ(rt::clip(joined), rt::clip(words));
}

// A print run to a PDF file on either kind of fixture, and the file's text.
template <class Base>
class PrintOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    pdf = this->home + "/set.pdf";
    v32::setPrinterSource([this]() -> std::unique_ptr<QPrinter> {
      if (cancel) return nullptr;
      return browsetest::pdfPrinter(pdf);
    });
  }
  void TearDown() override {
    PrintMessageSet(0, ScopeMessage, PhaseClose, 0);
    v32::setPrinterSource({});
    Base::TearDown();
  }
  // Prints the set of the current message to the end, the browse on it
  // (with the key word `word` chosen).
  static void print(uint8_t scope, uint32_t current, int32_t from = 0, int32_t to = 0, uint32_t word = 0) {
    const std::optional<uint8_t> filter = from ? std::optional<uint8_t>(1) : std::nullopt;
    browsetest::storeBrowseContext(current, 0, word);
    uint8_t done = PrintMessageSet(0, scope, PhaseOpen, current, to, from, filter);
    while (!done) done = PrintMessageSet(0, scope, PhaseNext, current, to, from, filter);
  }
  // The PDF's text (pdftotext) and its number of pages.
  std::string pdfText() const {
    QProcess p;
    p.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    EXPECT_TRUE(p.waitForFinished(uitest::kWaitMs));
    // Compatibility form: a font with ligatures gives "\uFB01" for "fi".
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).toStdString();
  }
  int pages() const {
    const std::string text = pdfText();
    return static_cast<int>(std::count(text.begin(), text.end(), '\f'));
  }
  // Each line is in the text, in this order.
  void expectInOrder(const std::vector<std::string>& lines) const {
    const std::string text = pdfText();
    std::size_t at = 0;
    for (const std::string& l : lines) {
      const std::size_t found = text.find(l, at);
      ASSERT_NE(found, std::string::npos) << l << " after " << at << " in\n" << text;
      at = found + l.size();
    }
  }

  std::string pdf;
  bool cancel = false;
};

class PrintSet : public PrintOn<ForumBrowseTest> {
 protected:
  void SetUp() override {
    PrintOn::SetUp();
    addPersons({{1, "Archer", "Alice", "alice@example.org"}, {2, "Baker", "", "76543,210"}});
    addSection(10, 3, "Recipes", 0);
    addThread(100, 10, "Sourdough starters", 0);
  }
};

TEST_F(PrintSet, AForumDatabaseOldestFirstToAPage) {
  addMessage(11, 100, 1, 2, rt::dayNumber(1999, 3, 2), 0, 0, "Feed it daily.\r\nKeep it warm.");
  addMessage(12, 100, 2, 1, rt::dayNumber(1999, 3, 1), 0, 0, "How do I start one?");
  addMessage(13, 100, 1, 2, rt::dayNumber(1999, 3, 3), 11, 0, "Rye works best.");
  print(ScopeDatabase, 11);
  EXPECT_EQ(PrintMessageSetCount(), 3);
  const std::string text = pdfText();
  EXPECT_NE(text.find("Messages from the Vellamor Message Archiver Database"), std::string::npos);
  const std::size_t first = text.find("How do I start one?"), second = text.find("Feed it daily."),
                    third = text.find("Rye works best.");
  ASSERT_NE(third, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_NE(text.find("Bakers Forum/03 Recipes"), std::string::npos);
  EXPECT_NE(text.find("(reply to 11)"), std::string::npos);
  EXPECT_NE(text.find("Alice Archer alice@example.org"), std::string::npos);
  // The page as an image, kept for docs/screens.
  QProcess png;
  png.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", QString::fromStdString(pdf),
                         QString(VM_TEST_BINARY_DIR) + "/printed_set"});
  ASSERT_TRUE(png.waitForFinished(uitest::kWaitMs));
  EXPECT_EQ(png.exitCode(), 0);
  EXPECT_TRUE(std::filesystem::exists(std::string(VM_TEST_BINARY_DIR) + "/printed_set.png"));
}

TEST_F(PrintSet, DateFilterAndALongTextPrintedWhole) {
  std::string longText;
  for (int i = 0; i < 1500; ++i) longText += "line " + std::to_string(i) + " of a long text\r\n";
  longText += "THE LAST LINE";
  ASSERT_GT(longText.size(), 33000u);
  addMessage(21, 100, 1, 2, rt::dayNumber(1999, 1, 10), 0, 0, longText);
  addMessage(22, 100, 2, 1, rt::dayNumber(1999, 2, 10), 0, 0, "Outside the range.");
  addMessage(23, 100, 2, 1, rt::dayNumber(1999, 1, 31), 0, 0, "On the last day of the range.");
  print(ScopeThread, 21, rt::dayNumber(1999, 1, 1), rt::dayNumber(1999, 1, 31));
  EXPECT_EQ(PrintMessageSetCount(), 2);
  const std::string text = pdfText();
  EXPECT_NE(text.find("THE LAST LINE"), std::string::npos);
  EXPECT_NE(text.find("On the last day of the range."), std::string::npos);
  EXPECT_EQ(text.find("Outside the range."), std::string::npos);
  EXPECT_GT(pages(), 5);
}

TEST_F(PrintSet, AFileThatCannotBeWrittenIsReported) {
  addMessage(41, 100, 1, 2, rt::dayNumber(1999, 1, 10), 0, 0, "text");
  pdf = home + "/no such directory/set.pdf";
  print(ScopeDatabase, 41);
  EXPECT_TRUE(PrintMessageSetFailed());
  EXPECT_EQ(PrintMessageSetCount(), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Print Error!");
  EXPECT_EQ(boxes.shown[0].text, "The pages cannot be printed:|" + pdf);
}

TEST_F(PrintSet, ACancelledChoicePrintsNothing) {
  addMessage(31, 100, 1, 2, rt::dayNumber(1999, 1, 10), 0, 0, "text");
  cancel = true;
  print(ScopeDatabase, 31);
  EXPECT_TRUE(PrintMessageSetCancelled());
  EXPECT_EQ(PrintMessageSetCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

// Printing to a file from the print dialog: the file goes into the
// temporary directory under a plain name. Any other name is refused with a
// box, even once Qt's own question whether to replace the file that exists
// has been answered yes, and the dialog stays open; nothing is written.
TEST_F(PrintSet, APrintFileIsAPlainFileNameOfTheTemporaryDirectory) {
  addMessage(61, 100, 1, 2, rt::dayNumber(1999, 1, 10), 0, 0, "Printed to a file.");
  v32::setPrinterSource({});
  const std::string temp = rt::clip(Mem.TempDir.view());
  std::filesystem::create_directories(temp);
  const std::string store = rt::clip(Mem.FileDir.view()) + "/" + Mem.Dirnamn.clip() + "/vellamor.db";
  ASSERT_TRUE(std::filesystem::exists(store));
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  };
  const std::string storeBefore = bytes(store);
  const std::vector<std::string> typed = {store, temp + "/vellamor.lck", home + "/Out.pdf", "Set.pdf"};
  std::size_t next = 0;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* question = qobject_cast<QMessageBox*>(modal)) {
      QAbstractButton* yes = question->button(QMessageBox::Yes);
      if (!yes) yes = question->defaultButton();
      QMetaObject::invokeMethod(yes, &QAbstractButton::click, Qt::QueuedConnection);
      return;
    }
    auto* dialog = qobject_cast<QPrintDialog*>(modal);
    if (!dialog || next == typed.size() || boxes.shown.size() < next) return;
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(field && buttons);
    if (next == 0) {
      EXPECT_EQ(field->text().toStdString(), temp + "/Messages.pdf");
    }
    field->setText(QString::fromStdString(typed[next++]));
    QMetaObject::invokeMethod(buttons->button(QDialogButtonBox::Ok), &QAbstractButton::click, Qt::QueuedConnection);
  });
  poll.start();
  QTimer::singleShot(uitest::kWaitMs, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
  });
  print(ScopeMessage, 61);
  poll.stop();
  EXPECT_EQ(shownBoxes(), (std::vector<std::pair<std::string, std::string>>{
                              {"Filename error", vm::kPathRefusedText},
                              {"Filename error", vm::fileNameRefusal("vellamor.lck")},
                              {"Filename error", vm::kPathRefusedText}}));
  EXPECT_EQ(PrintMessageSetCount(), 1);
  pdf = temp + "/Set.pdf";
  EXPECT_NE(pdfText().find("Printed to a file."), std::string::npos);
  EXPECT_EQ(bytes(store), storeBefore);
  EXPECT_FALSE(std::filesystem::exists(home + "/Out.pdf"));
}

// A newsgroup article's band: its own and its parent's Message-ID, the
// newsgroup, and a sender without an address by name alone.
TEST_F(PrintSet, ANewsgroupArticlesBand) {
  Mem.ForumType = KindNewsgroup;
  Mem.Description = "comp.lang.c";
  addPerson(3, "Cook", "Carl", "", 0, 0);
  addMessage(51, 100, 1, 2, rt::dayNumber(1999, 4, 1), 0, 0, "Question.");
  addMessage(52, 100, 3, 1, rt::dayNumber(1999, 4, 2), 51, 0, "Answer.");
  OP_CLOSE(OpOpenShared, FnMsgString);
  for (const auto& [id, text] : {std::pair<uint32_t, const char*>{51, "<q1@news.example>"}, {52, "<a1@news.example>"}}) {
    MsgString.clear();
    MST.MSGNUMBER = id;
    MST.IDSTRING = text;
    ASSERT_EQ(MsgString.add(), 0);
  }
  OP_CLOSE(OpCloseCounted, FnMsgString);
  print(ScopeThread, 52);
  EXPECT_EQ(PrintMessageSetCount(), 2);
  expectInOrder({"Messages from the Vellamor Message Archiver Database", "Message-Id: <q1@news.example>",
                 "References:", "Question.", "From: Carl Cook", "To: Alice Archer <alice@example.org>",
                 "Newsgroups: comp.lang.c", "Subject: Sourdough starters",
                 "Message-Id: <a1@news.example>", "References: <q1@news.example>", "Answer."});
}

class MailPrintSet : public PrintOn<MailBrowseTest> {
 protected:
  void SetUp() override {
    PrintOn::SetUp();
    addPersons({{1, "Owner", "Olga", "olga@home"}, {2, "Adams", "", "ann@adams"}, {3, "", "", "cole@nowhere"}});
    addMails({{101, rt::dayNumber(1999, 5, 3), 100, "Lunch", 2, 1, 1, 0, "See you at noon."},
              {102, rt::dayNumber(1999, 5, 1), 100, "Invoice", 1, 3, 1, 0, "Enclosed."},
              {103, rt::dayNumber(1999, 5, 2), 100, "Dinner", 3, 1, 1, 0, "Not today."}});
  }
};

// The mail band (a name before the address, the address alone without a
// last name); the key word scope prints every mail holding the word.
TEST_F(MailPrintSet, TheMailBandAndTheKeyWord) {
  addWord(900, "NOON", 2);
  for (uint32_t id : {103u, 101u}) indexWord(900, id);
  print(ScopeKeyWord, 101, 0, 0, 900);
  EXPECT_EQ(PrintMessageSetCount(), 2);
  // The word's messages in the order of their numbers, as the index keeps them.
  expectInOrder({"Mail from the Vellamor Message Archiver Database", "From: Adams ann@adams", "Subject: Lunch",
                 "See you at noon.", "From: cole@nowhere", "Subject: Dinner", "To: Olga Owner olga@home",
                 "Not today."});
  EXPECT_EQ(pdfText().find("Enclosed."), std::string::npos);
  // The whole database, oldest first.
  print(ScopeDatabase, 101);
  EXPECT_EQ(PrintMessageSetCount(), 3);
  expectInOrder({"Enclosed.", "Not today.", "See you at noon."});
}

}  // namespace

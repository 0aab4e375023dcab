// The Import Wizard's window, started through its entry point and driven
// page by page with clicks, through the directory dialog to the import.
#include "vmfil32/import/wizard_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>
#include <fstream>

#include "runtime/ui/registry.h"
#include "tests/vmfil32/import/dialog_driver.h"
#include "tests/vmfil32/import/fake_readers.h"
#include "tests/vmfil32/import/import_fixture.h"
#include "vmfil32/import/importit.h"
#include "vmfil32/import/readers.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

using namespace vm::import;

// Sets up everything a real import run needs around the window: settings, a mail database with its
// directory, two source files, and a reader that replaces the real formats. Only the user's clicks
// are left to the tests.
class WizardWindowTest : public importtest::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    loadSettings();
    int32_t v = 0;
    std::string t;
    ASSERT_EQ(Konfig(KonfigLoad2, 0, v, t), 1);  // the colours and fonts
    // Fixed figures of 16 and 32 GiB keep the result independent of the disk on which the test
    // runs.
    setFreeSpaceSource([](const std::string&) {
      return std::optional<RawSpace>(RawSpace{uint64_t{1} << 34, uint64_t{1} << 35});
    });
    // The import window is the real one, but whatever type it asks for it gets the fake reader,
    // which understands the simple "#M" lines written below.
    setImportWindowFactory([] {
      return new ImportIt([](std::string_view) { return std::make_unique<importtest::FakeStreamReader>(); });
    });
    vm::setDatabaseList([](uint8_t, uint32_t& id, std::string&, uint8_t&, const std::string&) { return id ? 1 : 0; });
    Forums.clear();
    FOR.ID = 601;
    FOR.DESCRIPTION = "Mail Box";
    FOR.DIRNUMBER = 7;
    FOR.TYPE = KindMail;
    ASSERT_EQ(Forums.add(), 0);
    dir("data/F7");
    dir("src");
    // Two messages for "Mail Box"; the full run expects exactly this number in ProgressConverted.
    std::ofstream(root + "/src/a.txt", std::ios::binary)
        << "#M Mail Box|first|Carl,carl@example.org\r\nbody\r\n"
           "#M Mail Box|second|Dora,dora@example.org\r\nbody\r\n";
    file("src/b.txt", 3);
  }
  void TearDown() override {
    // Non-null only when a test ended with the window still open. The condition passed to pump is
    // never true, so it runs its 200 rounds and lets the closing finish before the hooks are put
    // back.
    if (wizard) wizard->rt::ui::Window::closeWindow();
    pump([] { return false; }, 200);
    setImportWindowFactory([] { return new ImportIt(sourceReaders()); });
    vm::setDatabaseList({});
    ImportTest::TearDown();
  }
  // Lets events and ticks run until `done` (bounded).
  void pump(const std::function<bool()>& done, int rounds = 4000) {
    // Gives up silently after `rounds` passes of at least a millisecond each, so a caller has to
    // check afterwards whether its condition came true.
    for (int i = 0; i < rounds && !done(); ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(1);
    }
  }
  template <typename T>
  T* child(const char* name) {
    T* c = wizard->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
  void shoot(int page) {
    QImage shot = wizard->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QString(VM_TEST_BINARY_DIR) + "/import_wizard_" + QString::number(page) + ".png");
  }
  void open() {
    // The entry point does not hand the window back. The registry tells when it exists, and a
    // search through the top-level widgets then finds it by its type.
    SemaFore(SemaImportWizard);
    pump([] { return rt::ui::TmGetId("", "", "ImportMeny") != 0; });
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<ImportMeny*>(w)) wizard = m;
    ASSERT_TRUE(wizard);
  }
  // Becomes null by itself when the window is destroyed, which is how the tests see that the
  // wizard has closed.
  QPointer<ImportMeny> wizard;
};

TEST_F(WizardWindowTest, AMailImportRunsPageByPageThroughTheDialog) {
  open();
  EXPECT_EQ(wizard->windowTitle(), " Import Wizard");
  EXPECT_EQ(NextTask(TaskOpIsBusy), 1) << "no scheduled task while the wizard is open";
  shoot(0);
  click("next0");
  auto* types = child<QListWidget>("types");
  auto found = types->findItems("Unix Mail", Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  types->setCurrentItem(found[0]);
  shoot(1);
  click("next1");
  auto* mailEntry = child<QLineEdit>("mailEntry");
  EXPECT_TRUE(child<QCheckBox>("mail")->isChecked());
  EXPECT_FALSE(child<QCheckBox>("forum")->isEnabled());
  mailEntry->clear();
  QTest::keyClicks(mailEntry, "mail");
  // Return triggers the lookup, which replaces the typed start with the database's full name.
  QTest::keyClick(mailEntry, Qt::Key_Return);
  EXPECT_EQ(mailEntry->text(), "Mail Box");
  shoot(2);
  click("next2");
  QTest::mouseClick(child<QRadioButton>("method2"), Qt::LeftButton);
  shoot(3);
  click("next3");
  EXPECT_FALSE(child<QPushButton>("next4")->isEnabled());

  // The file dialog: the first file marked, then Select.
  ImportDirectory = root + "/src";
  // Armed before the click because the dialog opens and ends within it: the entries are checked
  // directly after click("select") returns.
  importtest::whenDialogOpens([](QDialog* dlg) {
    auto* files = dlg->findChild<QListWidget*>("files");
    ASSERT_TRUE(files && files->count() == 2);
    files->item(0)->setSelected(true);
    QTest::mouseClick(dlg->findChild<QPushButton*>("select"), Qt::LeftButton);
  });
  click("select");
  EXPECT_EQ(child<QLineEdit>("directory")->text().toStdString(), root + "/src");
  EXPECT_EQ(child<QLineEdit>("second")->text(), "a.txt");
  ASSERT_TRUE(child<QPushButton>("next4")->isEnabled());
  shoot(4);
  click("next4");
  shoot(5);
  click("start");
  EXPECT_FALSE(wizard->outerWidget()->isVisible()) << "hidden while the import runs";
  // Waits for the whole chain: the import runs, its window closes, and the wizard, hidden
  // meanwhile, goes as well.
  pump([this] { return !wizard; });
  EXPECT_FALSE(wizard) << "the import ran to its end and closed the wizard";
  EXPECT_EQ(rt::ui::TmGetId("", "", "ImportIt"), 0);
  EXPECT_EQ(ProgressConverted, 2u);
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WizardWindowTest, CancelClosesTheWizard) {
  open();
  click("next0");
  click("cancel");
  // The window is not destroyed within the click, so events have to run before the pointer, the
  // registry and the busy flag can be checked.
  pump([this] { return !wizard; });
  EXPECT_FALSE(wizard);
  EXPECT_EQ(rt::ui::TmGetId("", "", "ImportMeny"), 0);
  EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
}

}  // namespace

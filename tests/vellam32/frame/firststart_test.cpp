// The first start of the program on an empty program directory: the frame
// opens without a database, the start-up wizard takes the user to a mail
// database of their own and into the Import Wizard, and the imported mails
// end up in the mail browse.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <set>

#include "runtime/ui/registry.h"
#include "tests/vellam32/frame/framed_fixture.h"
#include "tests/vmfil32/import/dialog_driver.h"
#include "vellam32/browse/browsemail.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/mainframe.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/forms/startupwizard_window.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/import/wizard_window.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/settings.h"

namespace {

namespace fs = std::filesystem;
using frametest::FramedTest;
using frametest::pump;
using frametest::runningWindow;
using frametest::waitFor;

template <class T>
T* childOf(QWidget* w, const char* name) {
  T* c = w ? w->findChild<T*>(name) : nullptr;
  EXPECT_NE(c, nullptr) << name;
  return c;
}

void click(QWidget* w, const char* name) {
  if (auto* b = childOf<QPushButton>(w, name)) QTest::mouseClick(b, Qt::LeftButton);
}

void shoot(QWidget* w, const char* name) {
  pump();
  QImage shot = w->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  shot.save(QString(VM_TEST_BINARY_DIR) + "/" + name + ".png");
}

class FirstStart : public FramedTest {
 protected:
  void SetUp() override {
    FramedTest::SetUp();
    vm::registerSemaWindow(SemaStartUpWizard, [] { return new vm::StartUpWizardWindow; });
    vm::registerSemaWindow(SemaImportWizard, [] { return new vm::import::ImportMeny; });
    plentyOfSpace();
  }
};

TEST_F(FirstStart, TheStartUpWizardLeadsIntoTheImportWizardAndTheMailsIntoTheBrowse) {
  ASSERT_FALSE(fs::exists(home)) << "nothing is there before the first start";
  const uint8_t start = InitProgram();
  ASSERT_EQ(start, InitFirstRun);
  const std::string src = home + "/mail";
  fs::create_directories(src);
  fs::copy_file(fs::path(VM_FIXTURES) / "mbox/unix.mbx", src + "/inbox.mbx");

  openFrame(start);
  ASSERT_TRUE(waitFor([] { return runningWindow<vm::StartUpWizardWindow>("StartUpWizard"); }));
  EXPECT_EQ(frame->logic().statusText(), "[No Active Database]");
  auto* wizard = runningWindow<vm::StartUpWizardWindow>("StartUpWizard");
  wizard->outerWidget()->resize(wizard->outerWidget()->sizeHint());
  shoot(wizard, "startup_wizard_0");

  click(wizard, "next0");
  auto* type = childOf<QComboBox>(wizard, "type");
  type->setCurrentText("Unix Mail");
  QTest::keyClick(type->lineEdit(), Qt::Key_Return);
  // The path through the directory dialog, which opens on the typed one.
  auto* path = childOf<QLineEdit>(wizard, "path");
  path->clear();
  QTest::keyClicks(path, QString::fromStdString(src));
  importtest::whenDialogOpens([](QDialog* dialog) {
    QTest::mouseClick(dialog->findChild<QPushButton*>("select"), Qt::LeftButton);
  });
  click(wizard, "pathButton");
  EXPECT_EQ(path->text().toStdString(), src);
  shoot(wizard, "startup_wizard_1");

  click(wizard, "next1");
  auto* name = childOf<QLineEdit>(wizard, "mailName");
  QTest::keyClicks(name, "Ann Owner");
  shoot(wizard, "startup_wizard_2");
  importtest::whenDialogOpens([](QDialog* form) {
    form->findChild<QLineEdit*>("name")->setText("Ann Owner");
    form->findChild<QLineEdit*>("address")->setText("ann@example.com");
    QTest::mouseClick(form->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_EQ(name->text(), "Ann Owner");
  const uint32_t mail = wizard->logic().mailDatabase();
  click(wizard, "next2");
  shoot(wizard, "startup_wizard_3");
  click(wizard, "start");

  // The frame presses its Import button: the Import Wizard opens on the
  // defaults the start-up wizard stored.
  ASSERT_TRUE(waitFor([] { return runningWindow<vm::import::ImportMeny>("ImportMeny"); }));
  EXPECT_EQ(rt::ui::TmGetId("", "", "StartUpWizard"), 0);
  auto* import = runningWindow<vm::import::ImportMeny>("ImportMeny");
  click(import, "next0");
  ASSERT_NE(childOf<QListWidget>(import, "types")->currentItem(), nullptr);
  EXPECT_EQ(childOf<QListWidget>(import, "types")->currentItem()->text(), "Unix Mail");
  click(import, "next1");
  EXPECT_EQ(childOf<QLineEdit>(import, "mailEntry")->text(), "Ann Owner");
  click(import, "next2");
  QTest::mouseClick(childOf<QRadioButton>(import, "method2"), Qt::LeftButton);
  click(import, "next3");
  importtest::whenDialogOpens([](QDialog* dialog) {
    dialog->findChild<QListWidget*>("files")->selectAll();
    QTest::mouseClick(dialog->findChild<QPushButton*>("select"), Qt::LeftButton);
  });
  click(import, "select");
  EXPECT_EQ(childOf<QLineEdit>(import, "second")->text(), "inbox.mbx");
  click(import, "next4");
  click(import, "start");
  ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "ImportMeny") == 0; }));

  // The new mail database is the active one, its browse walks every mail.
  ASSERT_TRUE(waitFor([] { return runningWindow<v32::BrowseMailWindow>("BrowseMail"); }));
  pump();
  EXPECT_EQ(Mem.ForumNumber, mail);
  EXPECT_EQ(frame->logic().statusText(), "[Ann Owner]");
  v32::BrowseMailWindow* browse = runningWindow<v32::BrowseMailWindow>("BrowseMail");
  EXPECT_EQ(mailsWalked(browse).size(), 5u);  // the fixture's five mails
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().caption << ": " << boxes.shown.front().text;
}

}  // namespace

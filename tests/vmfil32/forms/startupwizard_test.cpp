// The start-up wizard: its logic over a host that stands in for the
// dialogs, and its window with the real add mail database form.
#include "vmfil32/forms/startupwizard.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/vmfil32/forms/forms_fixture.h"
#include "tests/vmfil32/import/dialog_driver.h"
#include "vmfil32/forms/startupwizard_window.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/userevents.h"

namespace {

namespace fs = std::filesystem;
using formstest::FormsTest;
using vm::StartUpWizardLogic;

// Stands in for the directory dialog and the add mail database form: the
// form adds the database through the catalogue, as the real form does.
class FakeHost : public StartUpWizardLogic::Host {
 public:
  std::string chosenDirectory;  // "" : the dialog is cancelled
  // When false, the form acts as if cancelled: the call is still recorded, but nothing is added.
  bool formAccepted = true;
  std::vector<uint32_t> formDirs;  // the directory numbers the form was given
  std::vector<std::string> formNames;  // the names it opened with
  // The events sent to the frame, in order; an empty list means the wizard reported no change.
  std::vector<int> toFrame;
  bool left = false;

  // Leaves the path alone when cancelled, so a changed path can only come from a chosen directory.
  bool selectDirectory(std::string& path, const std::string& caption) override {
    EXPECT_EQ(caption, " Default directory for import files");
    if (chosenDirectory.empty()) return false;
    path = chosenDirectory;
    return true;
  }
  bool addMailDatabase(uint32_t& nextDir, uint32_t& id, std::string& name) override {
    // The wizard has to ask for an insert before each form. Setting the request back to 0 means
    // that a second form cannot pass on what was left from the first.
    EXPECT_EQ(GlobalRequest, RequestInsert);
    GlobalRequest = 0;
    // Recorded before the cancel is looked at, so forms that were opened and cancelled count too.
    formDirs.push_back(nextDir);
    formNames.push_back(name);
    if (!formAccepted) return false;
    Forums.clear();
    // Without a name the row gets one from the number of forms opened so far, such as "Owner 2"
    // for the second. That keeps the names apart, as two rows cannot share one.
    FOR.DESCRIPTION = name.empty() ? "Owner " + std::to_string(formDirs.size()) : name;
    FOR.MAILADDRESS = "owner@example.com";
    OP_CLOSE(OpOpenShared, FnControl);
    bool added = vm::addMailDatabase(nextDir) == 1;
    OP_CLOSE(OpCloseCounted, FnControl);
    // The add leaves the new row in FOR, and number and name are taken from there for the wizard.
    id = FOR.ID;
    name = FOR.DESCRIPTION.clip();
    return added;
  }
  void postToFrame(int event) override { toFrame.push_back(event); }
  void refresh() override {}
  void leave() override { left = true; }
};

// Fixture for the wizard. Most tests run StartUpWizardLogic over a FakeHost: they move through its
// pages, then compare what the host recorded with what the control file holds after reload. The
// last test opens the real window and the real form, with the frame receiving the events. Reload
// matters because the wizard's choices can be in memory without having been saved.
class StartUpWizardTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    fs::remove(root + "/data/F1");  // no database directory yet
  }
  // Konfig takes its arguments by reference, hence the local copy; the number plays no part for a
  // path.
  void setPath(const std::string& path) {
    int32_t v = 0;
    std::string t = path;
    Konfig(KonfigSet1, CfgImportPath, v, t);
  }
  // The items as stored: the group loaded again from the control file.
  void reload() { settingsStores(false); }
  FakeHost host;
};

TEST_F(StartUpWizardTest, ThePagesFollowInOrderAndOnlyStartStores) {
  StartUpWizardLogic w(host);
  EXPECT_EQ(w.typeName(), "WinCIM") << "the stored default type";
  EXPECT_FALSE(w.instructionsShown());
  // The types are listed in order of name, so the first one does not have to be the default.
  EXPECT_EQ(std::string(w.types().front().TYPESTRING.clip()), "Agent Mail") << "by name";
  w.welcomeNext();
  EXPECT_EQ(w.page(), vm::StartUpDefaults);
  EXPECT_EQ(std::string(w.instructionsTitle()), " Instructions for setting import defaults ");
  EXPECT_EQ(w.instructionsText(), GetMenuText(29));
  // An unknown type is refused, and the next line shows that a known one is still accepted
  // afterwards.
  EXPECT_FALSE(w.chooseType("No Such Type"));
  EXPECT_TRUE(w.chooseType("Unix Mail"));
  EXPECT_EQ(w.type(), TypeUnixMail);
  w.defaultsNext();
  EXPECT_EQ(std::string(w.instructionsTitle()), " Instructions for setting up your mail database ");
  w.mailNext();
  EXPECT_EQ(w.instructionsText(), GetMenuText(31));
  // Three steps back undo the three steps forward, one page each, and end at the welcome page.
  w.startBack();
  w.mailBack();
  w.defaultsBack();
  EXPECT_EQ(w.page(), vm::StartUpWelcome);
  // The type was chosen above but lives in the wizard alone until start is called.
  EXPECT_EQ(item(KonfigGet1, CfgImportFileType), kDefaultImportType) << "nothing stored yet";
  w.cancel();
  EXPECT_TRUE(host.left);
  EXPECT_TRUE(host.toFrame.empty()) << "nothing changed for the frame";
}

TEST_F(StartUpWizardTest, StartStoresTheTypeAndAPathThatExists) {
  const std::string src = root + "/src";
  fs::create_directories(src);
  struct Case {
    const char* what;
    std::string typed;
    // A missing directory does not hold up the start: the type is stored, the typed path is
    // dropped and the old one stays.
    std::string stored;  // item 14 afterwards
  } cases[] = {
      {"an existing directory", src, src},
      {"a directory that does not exist", root + "/nowhere", "/old/path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setPath("/old/path");
    // A host for each case, so that its list of events holds those of this case alone.
    FakeHost h;
    StartUpWizardLogic w(h);
    w.chooseType("Unix Mail");
    w.editPath(c.typed);
    ASSERT_TRUE(w.start());
    // Reads the control file again, so the checks below see what was saved and not just what was
    // set.
    reload();
    EXPECT_EQ(item(KonfigGet1, CfgImportFileType), TypeUnixMail);
    EXPECT_EQ(textItem(CfgImportPath), c.stored);
    EXPECT_EQ(h.toFrame, std::vector<int>{EvTaskImport}) << "the Import Wizard follows";
    EXPECT_TRUE(h.left);
  }
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(StartUpWizardTest, APathTooLongForTheSettingIsRefusedAndNothingIsStored) {
  std::string deep = root;
  while (deep.size() <= 100) deep += "/a_rather_long_directory_name";
  // Made on disk so that the path passes as existing and is refused for its length.
  fs::create_directories(deep);
  StartUpWizardLogic w(host);
  w.chooseType("Unix Mail");
  // Goes on to the last page first; otherwise the return to the defaults page, checked below,
  // would prove nothing.
  w.welcomeNext();
  w.defaultsNext();
  w.mailNext();
  w.editPath(deep);
  EXPECT_FALSE(w.start());
  EXPECT_EQ(lastBox().first, "Path Too Long");
  EXPECT_EQ(w.page(), vm::StartUpDefaults) << "back where the path is entered";
  reload();
  // The type was valid, yet it is not stored either: a refused path stops the whole start.
  EXPECT_EQ(item(KonfigGet1, CfgImportFileType), kDefaultImportType);
  EXPECT_FALSE(host.left);
  EXPECT_TRUE(host.toFrame.empty());
}

TEST_F(StartUpWizardTest, TheDirectoryDialogChangesThePathOnlyWhenADirectoryIsChosen) {
  setPath("/typed/before");
  StartUpWizardLogic w(host);
  EXPECT_FALSE(w.choosePath());
  EXPECT_EQ(w.importPath(), "/typed/before") << "a cancelled dialog leaves the path";
  // From here on the host's dialog returns a directory instead of a cancel.
  host.chosenDirectory = root;
  EXPECT_TRUE(w.choosePath());
  EXPECT_EQ(w.importPath(), root);
}

TEST_F(StartUpWizardTest, TheFirstMailDatabaseTakesTheDirectoryAfterTheLastOne) {
  struct Case {
    // With no rows the first number is 1; with F1 to F7 taken it is 8.
    int listed;  // forum rows F1..Fn before
    uint32_t dir;
  } cases[] = {{0, 1}, {7, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    OP_CLOSE(OpOpenShared, FnForums);
    // Removes the rows of the case before: set goes to the start of the file, and next is read
    // until it no longer returns 0.
    Forums.set();
    while (Forums.next() == 0) Forums.erase();
    for (int i = 1; i <= c.listed; ++i)
      storetest::addForumsRow(260000 + uint32_t(i), ("Forum " + std::to_string(i)).c_str(),
                              uint32_t(i), KindForum);
    OP_CLOSE(OpCloseCounted, FnForums);
    FakeHost h;
    StartUpWizardLogic w(h);
    w.editMailName("typed");
    ASSERT_TRUE(w.createMailDatabase());
    EXPECT_EQ(h.formDirs, std::vector<uint32_t>{c.dir});
    EXPECT_EQ(h.formNames, std::vector<std::string>{"typed"}) << "the form opens with the name";
    EXPECT_EQ(w.mailName(), "typed");
    OP_CLOSE(OpOpenShared, FnForums);
    ForumsRecord row;
    // Finds the row by the expected number and then compares its ID with the one the wizard kept,
    // so both must belong to the same database.
    ASSERT_TRUE(vm::rowByDirNumber(c.dir, row));
    EXPECT_EQ(uint32_t{row.ID}, w.mailDatabase());
    EXPECT_EQ(row.TYPE, KindMail);
    OP_CLOSE(OpCloseCounted, FnForums);
  }
}

TEST_F(StartUpWizardTest, ACancelledFormClearsTheNameAndACancelledWizardKeepsItsDatabase) {
  StartUpWizardLogic w(host);
  // First the cancelled form, which empties the name entry, then an accepted one. As the entry is
  // empty by then, the host makes up the name: "Owner 2", since the cancelled form counted as the
  // first.
  host.formAccepted = false;
  w.editMailName("My Mail");
  EXPECT_FALSE(w.createMailDatabase());
  EXPECT_EQ(w.mailName(), "");
  host.formAccepted = true;
  ASSERT_TRUE(w.createMailDatabase());
  w.cancel();
  // One event, and not the one for the import, because the wizard was left without a start.
  EXPECT_EQ(host.toFrame, std::vector<int>{EvDatabasesChanged})
      << "the frame learns of the database the wizard made";
  OP_CLOSE(OpOpenShared, FnForums);
  // The row was written when the form was accepted, so cancelling the wizard does not take it
  // back.
  EXPECT_EQ(Forums.records(), 1);
  OP_CLOSE(OpCloseCounted, FnForums);
  reload();
  EXPECT_EQ(item(KonfigGet1, CfgMailDatabase), 0) << "nothing stored by a cancel";
}

TEST_F(StartUpWizardTest, NextMakesTheDatabaseOfATypedNameFirst) {
  // An empty name skips the form and goes on. A typed name opens the form; accepted, it leads to
  // the start page, cancelled, it keeps the wizard on the mail page with the name cleared.
  struct Case {
    const char* typed;
    bool accepted;                   // the form
    std::vector<std::string> forms;  // the names it opened with
    vm::StartUpPage page;            // after Next
    const char* name;                // the entry afterwards
  } cases[] = {
      {"", true, {}, vm::StartUpStart, ""},
      {"Ann Owner", true, {"Ann Owner"}, vm::StartUpStart, "Ann Owner"},
      {"Ann Owner", false, {"Ann Owner"}, vm::StartUpMail, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.accepted ? " accepted" : " cancelled"));
    FakeHost h;
    h.formAccepted = c.accepted;
    StartUpWizardLogic w(h);
    w.welcomeNext();
    w.defaultsNext();
    w.editMailName(c.typed);
    // The result says whether the page was left: true in the first two cases, false in the third.
    EXPECT_EQ(w.mailNext(), c.page == vm::StartUpStart);
    EXPECT_EQ(h.formNames, c.forms);
    EXPECT_EQ(w.page(), c.page);
    EXPECT_EQ(w.mailName(), c.name);
    // The cancelled case is still on the mail page, so there is no way back from the start page to
    // try.
    if (c.page != vm::StartUpStart) continue;
    // Back and on again: the database made of the name is not made twice.
    w.startBack();
    EXPECT_TRUE(w.mailNext());
    // The list of forms has not grown, so the second Next went on without opening one.
    EXPECT_EQ(h.formNames, c.forms);
  }
}

// The window: every page shown, the mail database made through the real
// form, and Start.
TEST_F(StartUpWizardTest, TheWindowWalksToTheImportWizardThroughTheMailDatabaseForm) {
  // The frame has to be there first: it receives the event checked at the end.
  openFrame();
  const std::string src = root + "/src";
  fs::create_directories(src);
  ASSERT_EQ(SemaFore(SemaStartUpWizard), 0);
  // The window is not expected to be registered when SemaFore returns, so the test waits for it.
  ASSERT_TRUE(formstest::waitFor(
      [] { return formstest::registered<vm::StartUpWizardWindow>("StartUpWizard") != nullptr; }));
  auto* w = formstest::registered<vm::StartUpWizardWindow>("StartUpWizard");
  // Reports a missing widget by name. The callers cast the result without a check, so a name must
  // belong to a widget of the expected type.
  auto child = [w](const char* name) {
    QWidget* c = w->findChild<QWidget*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  };
  auto click = [&](const char* name) {
    QTest::mouseClick(static_cast<QPushButton*>(child(name)), Qt::LeftButton);
  };
  EXPECT_EQ(w->windowTitle(), " StartUp Wizard");
  // Asks whether the box would show within the window, whatever the state of the window itself.
  EXPECT_FALSE(child("instructionsBox")->isVisibleTo(w));
  EXPECT_EQ(static_cast<QTextEdit*>(child("welcome"))->toPlainText().toStdString(),
            GetMenuText(28));
  click("next0");
  EXPECT_TRUE(child("instructionsBox")->isVisibleTo(w));
  auto* type = static_cast<QComboBox*>(child("type"));
  EXPECT_EQ(type->count(), 31);
  type->setCurrentText("Unix Mail");
  // Confirms the type with Return in the entry part of the box, as a user at the keyboard would.
  QTest::keyClick(type->lineEdit(), Qt::Key_Return);
  auto* path = static_cast<QLineEdit*>(child("path"));
  path->clear();
  QTest::keyClicks(path, QString::fromStdString(src));
  click("next1");
  // The name typed and Next pressed: the form opens with the name.
  auto* name = static_cast<QLineEdit*>(child("mailName"));
  QTest::keyClicks(name, "Ann Owner");
  QString opened;
  // Has to be arranged before Next is pressed, because that click returns only when the form has
  // closed. The address is filled in since the form does not accept a blank one.
  importtest::whenDialogOpens([&opened](QDialog* form) {
    opened = form->findChild<QLineEdit*>("name")->text();
    form->findChild<QLineEdit*>("address")->setText("ann@example.com");
    QTest::mouseClick(form->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  click("next2");
  EXPECT_EQ(opened, "Ann Owner");
  EXPECT_EQ(name->text(), "Ann Owner");
  // The number the wizard keeps for the database just made; it is compared with the setting now,
  // in memory, and again after the reload.
  const uint32_t created = w->logic().mailDatabase();
  EXPECT_NE(created, 0u);
  EXPECT_EQ(item(KonfigGet1, CfgMailDatabase), int32_t(created)) << "set by the form, in memory";
  EXPECT_EQ(w->logic().page(), vm::StartUpStart);
  click("start");
  // An id of 0 means that the window is no longer registered, so it has closed.
  ASSERT_TRUE(formstest::waitFor([] { return rt::ui::TmGetId("", "", "StartUpWizard") == 0; }));
  // The event reaches the frame through the event loop, so it may arrive after the click has
  // returned.
  EXPECT_TRUE(formstest::waitFor([this] { return frame->received(EvTaskImport); }));
  // Drops what is in memory. The database number was set there by the form, and finding it again
  // below shows that Start saved it along with the type and the path.
  reload();
  EXPECT_EQ(item(KonfigGet1, CfgImportFileType), TypeUnixMail);
  EXPECT_EQ(textItem(CfgImportPath), src);
  EXPECT_EQ(item(KonfigGet1, CfgMailDatabase), int32_t(created)) << "saved with the defaults";
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace

// The whole frame walked as a user would, offscreen, with a mail, a forum
// and a newsgroup database open in turn: every item of every menu, every
// toolbar button and every button of the messages browse opens its window
// (closed again), does its work where it shows (a dialog, a box, a help
// page, the clipboard, the browse moving), or is disabled in that state.
// Nothing chosen may end without a visible result.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QInputDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/ui/help.h"
#include "runtime/ui/registry.h"
#include "tests/vellam32/frame/framed_fixture.h"
#include "tests/vmfil32/import/news_fixture.h"
#include "tests/vmfil32/import/reader_fixture.h"
#include "tests/vmfil32/import/storing_fixture.h"
#include "vellam32/browse/browseforum.h"
#include "vellam32/browse/browsemail.h"
#include "vellam32/frame/frameitems.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/readers.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/storing.h"

namespace {

namespace fs = std::filesystem;
using frametest::FramedTest;
using frametest::pump;
using frametest::waitFor;
using namespace v32;

// The database kinds take the numbers of their messages' kinds
// (KindMail, KindForum, KindNews).

// What choosing a control shows.
enum class Does {
  Window,     // the registered window opens
  Dialog,     // a dialog of that title opens
  Box,        // a message box of that caption
  Help,       // the help viewer at the topic
  Clipboard,  // the current message goes to the clipboard
  Browse,     // the messages browse (closed first) opens again
  Arrange,    // the MDI windows are arranged
  Submenu,    // its items are walked
};

struct Expected {
  Does does;
  const char* mail;             // window, dialog title, box caption or help topic
  const char* forum = nullptr;  // with a forum database; nullptr: as with mail
  const char* news = nullptr;   // with a newsgroup database; nullptr: as with a forum
};

const std::map<int, Expected>& expectations() {
  static const std::map<int, Expected> table = {
      {ItemChangeDatabase, {Does::Window, "ChangeForum"}},
      {ItemImportWizard, {Does::Window, "ImportMeny"}},
      {ItemPreferences, {Does::Window, "UserPanel"}},
      {ItemMergeDatabases, {Does::Window, "MergeMeny"}},
      {ItemRebuildUtility, {Does::Window, "RebuildMeny"}},
      {ItemMailDatabaseSetup, {Does::Window, "BrowseBox"}},
      {ItemTaskManager, {Does::Submenu, ""}},
      {ItemDefineImportProcedures, {Does::Window, "BrowseBatch"}},
      {ItemScheduleTasks, {Does::Window, "BrowseTasks"}},
      {ItemShowTaskLog, {Does::Window, "ShowLog"}},
      {ItemWordIndexSetup, {Does::Window, "SearchWz"}},
      {ItemPrintSetup, {Does::Dialog, "Print Setup"}},
      {ItemBrowsePersons, {Does::Window, "BrowsePerson"}},
      {ItemMergePersons, {Does::Window, "Duplicates"}},
      {ItemExportAddressBook, {Does::Window, "AddressExport"}},
      {ItemBrowseMessages, {Does::Browse, "BrowseMail", "BrowseMsgNmbr"}},
      {ItemCountMessages, {Does::Window, "PurgeMess"}},
      {ItemPurgeMessages, {Does::Window, "PurgeMess"}},
      {ItemStandardSearch, {Does::Window, "MailFind", "FindText"}},
      // The walk's databases have no word index yet.
      {ItemProfessionalSearch, {Does::Box, " Database not indexed!"}},
      {ItemClassifyMessages, {Does::Submenu, ""}},
      {ItemTopics, {Does::Window, "BrowseTopics"}},
      {ItemAttachTopics, {Does::Window, "Classify"}},
      {ItemClassifySets, {Does::Window, "ClassifyProc"}},
      {ItemMessageStatus, {Does::Window, "StatusProc"}},
      {ItemExportMessages, {Does::Window, "ExportProc"}},
      {ItemPrintMessages, {Does::Window, "PrintProc"}},
      {ItemCopyToClipboard, {Does::Clipboard, ""}},
      {ItemShowThreadTree, {Does::Window, "", "ThreadTree"}},  // disabled for mail: no threads
      {ItemIndexedWords, {Does::Window, "WordList"}},
      {ItemNonIndexedWords, {Does::Window, "StopList"}},
      {ItemBuildWordIndex, {Does::Window, "AutoIndex"}},
      {ItemWordIndexStatus, {Does::Window, "SetIndex"}},
      {ItemHelpContents, {Does::Help, "Contents"}},
      {ItemHelpSearch, {Does::Dialog, "Search for Help On..."}},
      {ItemHelpOnHelp, {Does::Help, "~How_to_Use_Help"}},
      {ItemWhatsNew, {Does::Help, "~What_s_new_in_Vellamor_3.9_"}},
      {ItemSupport, {Does::Help, "~Support_and_future_updates"}},
      {ItemAbout, {Does::Window, "About"}},
  };
  return table;
}

// The items that are disabled in a database kind's state, by kind.
bool disabledFor(int item, uint8_t kind) { return item == ItemShowThreadTree && kind == KindMail; }

const char* forKind(const Expected& e, uint8_t kind) {
  if (kind == KindMail || !e.forum) return kind == KindNews && e.news ? e.news : e.mail;
  return kind == KindNews && e.news ? e.news : e.forum;
}

// Every registered window's name, once for each window.
std::multiset<std::string> registered() {
  std::multiset<std::string> names;
  for (std::string_view group : {rt::ui::FindGroup, rt::ui::NotToolsGroup, rt::ui::ImportGroup}) {
    rt::ui::TmQueue q;
    rt::ui::TmQuery(group, "", "", q);
    for (const auto& e : q) names.insert(e.NAME.clip());
  }
  return names;
}

// Closes every modal dialog that opens, after noting its title.
class DialogCloser {
 public:
  DialogCloser() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      if (d != last_) titles.push_back(d->windowTitle().toStdString());
      last_ = d;
      d->reject();
    });
    timer_.start();
  }
  std::vector<std::string> titles;

 private:
  QTimer timer_;
  QPointer<QDialog> last_;
};

class MenuWalk : public FramedTest, public testing::WithParamInterface<uint8_t> {
 protected:
  void SetUp() override {
    FramedTest::SetUp();
    frametest::OwnWindows::get().registerAll();
    plentyOfSpace();
    // The help file in the program directory, where the program looks for it.
    fs::create_directories(home);
    fs::copy_file(VM_HELP_FILE, home + "/VELLAM.HLP");
    ASSERT_NE(InitProgram(), InitAbort);
    kind = GetParam();
    if (kind == KindMail) {
      const uint32_t id = addOwnerMailDatabase();
      std::string none;
      uint8_t r = 0;
      OwnAddr(OwnAddrLoad, id, none, r, none);
      importSample("Unix Mail", importtest::fixtureText("mbox/unix.mbx"));
    } else if (kind == KindForum) {
      importSample("TAPCIS 6.x", importtest::fixtureText("capture/tapcis6_forum.txt"), "Printer Forum", KindForum);
    } else {
      importSample("Unix News", newstest::newsFile("Unix News", {
          {"<a1@example.org>", "", "comp.test", "Start", "Ann <ann@example.org>", "first\n"},
          {"<b1@example.org>", "<a1@example.org>", "comp.test", "Re: Start", "Bob <bob@example.org>", "second\n"},
          {"<c1@example.org>", "", "comp.test", "Other", "Cy <cy@example.org>", "third\n"}}));
    }
    browseName = kind == KindMail ? "BrowseMail" : "BrowseMsgNmbr";
    openFrame(InitNormal);
    settle();
  }

  // One import of the bytes as the type, through the engine and the storing pass.
  void importSample(const std::string& type, const std::string& bytes, const char* target = "",
                    uint8_t targetKind = 0) {
    const std::string src = home + "/src";
    fs::create_directories(src);
    std::ofstream(src + "/a.txt", std::ios::binary) << bytes;
    ImportTypeName = type;
    ImportMethod = SelectFiles;
    ImportDirectory = src;
    ImportFileNames = "a.txt";
    ImportMailMsg = ImportForumMsg = ImportNewsgroupMsg = 1;
    ImportTargetName = target;
    ImportTargetKind = targetKind;
    importtest::QuietHost host;
    vm::import::ImportEngine engine(host, vm::import::sourceReaders());
    engine.setStoring(std::make_unique<vm::import::StoringPass>());
    engine.open();
    engine.start();
    for (int i = 0; i < 5000 && engine.state() != vm::import::StateIdle; ++i) engine.tick();
    EXPECT_EQ(engine.result(), 1);
    engine.close();
    boxes.shown.clear();
  }

  BrowseLogic* browse() const {
    if (auto* m = frametest::runningWindow<BrowseMailWindow>("BrowseMail")) return &m->logic();
    if (auto* f = frametest::runningWindow<BrowseForumWindow>("BrowseMsgNmbr")) return &f->logic();
    return nullptr;
  }
  BrowseWindow* browseWindow() const { return frametest::runningWindow<BrowseWindow>(browseName.c_str()); }

  // Back to the frame over the browse alone, its messages shown.
  void settle() {
    if (rt::ui::helpViewer()) rt::ui::helpViewer()->close();
    // Every other window is asked once to close, as its close box does.
    std::set<int32_t> asked;
    auto others = [&] {
      bool any = false;
      for (const std::string& name : registered())
        if (name != browseName) {
          any = true;
          const int32_t id = rt::ui::TmGetId("", "", name);
          if (asked.insert(id).second) rt::ui::postEvent(rt::ui::EvCloseWindow, 0, id);
        }
      return any;
    };
    ASSERT_TRUE(waitFor([&] { return !others(); })) << "windows stay open: " << describe();
    auto back = [this] {
      return registered() == std::multiset<std::string>{browseName} && frame->logic().enabled(ButtonImport) &&
             frame->logic().enabled(ItemStandardSearch) && browse() && browse()->messagesPresent();
    };
    // A tool that closed brings the browse back itself.
    ASSERT_TRUE(waitFor(back)) << "the browse is not back alone: " << describe();
    pump();
    boxes.shown.clear();
  }

  std::string describe() const {
    std::string d = "windows:";
    for (const std::string& n : registered()) d += " " + n;
    d += std::string(" import ") + (frame->logic().enabled(ButtonImport) ? "on" : "off");
    d += std::string(" search ") + (frame->logic().enabled(ItemStandardSearch) ? "on" : "off");
    d += std::string(" messages ") + (browse() && browse()->messagesPresent() ? "yes" : "no");
    return d;
  }

  // Chooses the action and checks what it shows; the frame is settled again after.
  void choose(QAction* action, int control, const std::string& what) {
    SCOPED_TRACE(what);
    auto it = expectations().find(control);
    ASSERT_NE(it, expectations().end()) << what << ": no expectation";
    const Expected& e = it->second;
    if (disabledFor(control, kind)) {
      EXPECT_FALSE(action->isEnabled()) << what << " should be disabled";
      return;
    }
    ASSERT_TRUE(action->isEnabled()) << what << " is disabled";
    if (e.does == Does::Submenu) {
      ASSERT_NE(action->menu(), nullptr);
      walkMenu(action->menu(), what);
      return;
    }
    const std::string target = forKind(e, kind);
    if (const ItemDesc* desc = itemDesc(control);
        desc && !commandWindowName(desc->command).empty() && !commandStarts(desc->command)) {
      ADD_FAILURE() << what << ": no window is registered as " << target;
      return;
    }
    if (e.does == Does::Browse) {
      rt::ui::postEvent(rt::ui::EvCloseWindow, 0, rt::ui::TmGetId("", "", browseName));
      ASSERT_TRUE(waitFor([this] { return rt::ui::TmGetId("", "", browseName) == 0; })) << describe();
    }
    QApplication::clipboard()->clear();
    DialogCloser dialogs;
    action->trigger();
    switch (e.does) {
      case Does::Window:
      case Does::Browse:
        EXPECT_TRUE(waitFor([&] { return rt::ui::TmGetId("", "", target) != 0; }))
            << what << " did not open " << target;
        break;
      case Does::Dialog:
        EXPECT_TRUE(waitFor([&] { return !dialogs.titles.empty(); })) << what << ": no dialog";
        if (!dialogs.titles.empty()) {
          EXPECT_EQ(dialogs.titles.front(), target);
        }
        break;
      case Does::Box:
        EXPECT_TRUE(waitFor([&] { return !boxes.shown.empty(); })) << what << ": no box";
        if (!boxes.shown.empty()) {
          EXPECT_EQ(boxes.shown.front().caption, target);
        }
        break;
      case Does::Help: expectHelp(target, what); break;
      case Does::Clipboard:
        EXPECT_TRUE(waitFor([] { return !QApplication::clipboard()->text().isEmpty(); }))
            << what << ": nothing on the clipboard";
        break;
      default: ADD_FAILURE() << what;
    }
    if (e.does != Does::Box) {
      EXPECT_EQ(shownBoxes(), (std::vector<std::pair<std::string, std::string>>{})) << what;
    }
    settle();
  }

  void expectHelp(const std::string& topic, const std::string& what) {
    ASSERT_TRUE(waitFor([] { return rt::ui::helpViewer() != nullptr; })) << what << ": no help viewer";
    const rt::ui::HelpTopic* page = rt::ui::helpBook().find(topic);
    ASSERT_NE(page, nullptr) << what << ": the help file has no page " << topic;
    EXPECT_FALSE(page->text.empty()) << topic;
    EXPECT_EQ(rt::ui::helpViewer()->title().toStdString(), page->title) << what;
  }

  // The frame's item of an action, or 0.
  int itemOf(QAction* a) const {
    for (int item = ItemChangeDatabase; item <= ItemLast; ++item)
      if (frame->itemAction(item) == a) return item;
    return 0;
  }

  void walkMenu(QMenu* menu, const std::string& path) {
    if (menu->title() == "&Window") return walkWindowMenu(menu);
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      const std::string what = path + " > " + a->text().toStdString();
      const int item = itemOf(a);
      ASSERT_NE(item, 0) << what << " is no item of the frame";
      if (item == ItemExit) continue;  // the walk's last step
      choose(a, item, what);
    }
  }

  // Cascade and Tile arrange the windows; each window's entry activates it.
  void walkWindowMenu(QMenu* menu) {
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts.mid(0, 2), (QStringList{"&Cascade", "&Tile"}));
    EXPECT_EQ(texts.size(), 2 + frame->mdiArea()->subWindowList().size());
    QMdiSubWindow* sub = browseWindow() ? browseWindow()->subWindow() : nullptr;
    ASSERT_NE(sub, nullptr);
    sub->showNormal();
    sub->resize(200, 100);
    const QRect before = sub->geometry();
    menu->actions()[1]->trigger();  // Tile: the one window fills the area
    pump();
    EXPECT_NE(sub->geometry(), before);
    menu->actions()[0]->trigger();
    pump();
    for (QAction* a : menu->actions())
      if (a->isCheckable()) {
        a->trigger();
        pump();
        EXPECT_EQ(frame->mdiArea()->currentSubWindow(), sub);
      }
  }

  // The toolbar: the command buttons as their items, the Classify button's
  // pop-up, the record buttons and the filter buttons over the browse.
  void walkToolbar() {
    for (QAction* a : frame->toolBar()->actions()) {
      if (a->isSeparator()) continue;
      const int button = a->objectName().mid(int(std::strlen("button"))).toInt();
      const ButtonSpec* b = buttonSpec(button);
      ASSERT_NE(b, nullptr) << a->objectName().toStdString();
      const std::string what = "toolbar " + std::to_string(button) + " " + b->tip;
      if (button == ButtonExit) continue;  // the walk's last step
      if (button == ButtonClassify) {
        ASSERT_TRUE(a->isEnabled()) << what;
        for (QAction* choice : a->menu()->actions()) choose(choice, itemByMessage(choice->statusTip()), what);
      } else if (b->twin != ItemNone) {
        choose(a, b->twin, what);
      }
    }
    walkRecordButtons();
    walkFilterButtons();
  }
  int itemByMessage(const QString& message) const {
    for (int item = ItemChangeDatabase; item <= ItemLast; ++item)
      if (const ItemDesc* s = itemDesc(item); s && message == s->message) return item;
    return 0;
  }
  uint32_t current() const { return browse() ? browse()->currentMessage() : 0; }
  void press(int button) {
    QAction* a = frame->buttonAction(button);
    ASSERT_TRUE(a->isEnabled()) << "button " << button << " is disabled";
    a->trigger();
    pump();
  }

  // The record buttons move the list: to its first and last message, by a
  // record, and by a page (as many rows as the window shows) each way.
  void walkRecordButtons() {
    press(ButtonFirstPage);
    const uint32_t first = current();
    press(ButtonNextRecord);
    EXPECT_NE(current(), first) << "Next Record";
    press(ButtonPriorRecord);
    EXPECT_EQ(current(), first) << "Prior Record";
    press(ButtonLastPage);
    const uint32_t last = current();
    EXPECT_NE(last, first) << "Last Page";
    press(ButtonPriorPage);
    const uint32_t pageUp = current();
    EXPECT_NE(pageUp, last) << "Prior Page";
    press(ButtonNextPage);
    EXPECT_NE(current(), pageUp) << "Next Page";
    press(ButtonFirstPage);
    EXPECT_EQ(current(), first) << "First Page";
  }

  // The filter buttons are off on a tab without a filter to step; on the
  // first tab with one, Locate takes the selected row's value and the steps
  // go to a neighbouring value and back.
  void walkFilterButtons() {
    const int buttons[] = {ButtonFilterPrevious, ButtonFilterLocate, ButtonFilterNext};
    ASSERT_FALSE(browse()->hasFilterSteps()) << "the opening tab";
    for (int b : buttons) EXPECT_FALSE(frame->buttonAction(b)->isEnabled()) << b;
    BrowseWindow* w = browseWindow();
    int tab = 1;
    while (tab <= w->tabs()->count() && !browse()->kind().stepsFilter(static_cast<uint8_t>(tab))) ++tab;
    ASSERT_LE(tab, w->tabs()->count()) << "no tab steps its filter";
    DialogCloser dialogs;
    w->tabs()->setCurrentIndex(tab - 1);
    pump();
    const uint8_t t = static_cast<uint8_t>(tab);
    ASSERT_EQ(browse()->tab(), t);
    for (int b : buttons) EXPECT_TRUE(frame->buttonAction(b)->isEnabled()) << b;
    press(ButtonFilterLocate);
    const std::string located = browse()->filterText(t);
    EXPECT_FALSE(located.empty()) << "Locate";
    // One way leads to another value (the other may end there), and back.
    press(ButtonFilterNext);
    const bool last = browse()->filterText(t) == located;
    if (last) press(ButtonFilterPrevious);
    EXPECT_NE(browse()->filterText(t), located) << "a neighbouring value";
    press(last ? ButtonFilterNext : ButtonFilterPrevious);
    EXPECT_EQ(browse()->filterText(t), located) << "back to the located value";
    w->tabs()->setCurrentIndex(0);
    settle();
  }

  // The buttons of the browse itself: the bookmark, the text's pages, each
  // tab's lookup, and Close.
  void walkBrowseButtons() {
    BrowseWindow* w = browseWindow();
    ASSERT_NE(w, nullptr);
    QPushButton* close = nullptr;
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
      const QString text = b->text();
      if (text == "..." || !b->isVisibleTo(w)) continue;  // the lookups, tab by tab below
      const std::string what = "browse button " + text.toStdString();
      if (b == w->bookmarkButton()) {
        b->click();
        EXPECT_EQ(b->text(), "Reset to BookMark");
        b->click();
        EXPECT_EQ(b->text(), "Set BookMark");
      } else if (b == w->previousPageButton() || b == w->nextPageButton()) {
        EXPECT_EQ(b->isEnabled(), browse()->pageCount() > 1) << what;
      } else if (text.contains("Close")) {
        close = b;
      } else {
        ADD_FAILURE() << what << ": no expectation";
      }
    }
    walkLookups(w);
    ASSERT_NE(close, nullptr);
    close->click();
    ASSERT_TRUE(waitFor([this] { return rt::ui::TmGetId("", "", browseName) == 0; })) << "Close";
    RunMenuCommand(CmdBrowseMessages);
    settle();
  }
  // A tab whose filter is empty may ask for its value at once; its lookup
  // button asks again.
  void walkLookups(BrowseWindow* w) {
    DialogCloser dialogs;
    for (int tab = 1; tab <= w->tabs()->count(); ++tab) {
      w->tabs()->setCurrentIndex(tab - 1);
      pump();
      for (QPushButton* b : w->findChildren<QPushButton*>()) {
        if (b->text() != "..." || !b->isVisibleTo(w)) continue;
        const std::string what = "lookup of tab " + w->tabs()->tabText(tab - 1).toStdString();
        const size_t before = dialogs.titles.size();
        boxes.shown.clear();
        b->click();
        EXPECT_TRUE(waitFor([&] { return dialogs.titles.size() > before || !boxes.shown.empty(); }))
            << what << " shows nothing";
        pump();
        boxes.shown.clear();
      }
    }
    w->tabs()->setCurrentIndex(0);
    settle();
  }

  // Exit: the database windows close, then the frame.
  void exitProgram() {
    ASSERT_TRUE(frame->itemAction(ItemExit)->isEnabled());
    frame->itemAction(ItemExit)->trigger();
    EXPECT_TRUE(waitFor([this] { return !frame || !frame->isVisible(); })) << "the frame stays open";
    EXPECT_TRUE(registered().empty()) << describe();
  }

  uint8_t kind = 0;
  std::string browseName;
};

TEST_P(MenuWalk, EveryItemAndButtonOpensItsWindowOrDoesItsWork) {
  for (QAction* menu : frame->menuBar()->actions()) {
    ASSERT_NE(menu->menu(), nullptr);
    walkMenu(menu->menu(), menu->text().toStdString());
  }
  walkToolbar();
  walkBrowseButtons();
  exitProgram();
}

INSTANTIATE_TEST_SUITE_P(Kinds, MenuWalk, testing::Values(KindMail, KindForum, KindNews),
                         [](const testing::TestParamInfo<uint8_t>& info) {
                           return std::string(info.param == KindMail    ? "Mail"
                                              : info.param == KindForum ? "Forum"
                                                                        : "Newsgroup");
                         });

}  // namespace

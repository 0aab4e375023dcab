// The mail browse window offscreen: what it shows at open, the tabs and the
// mark keys, paging of a long text, the question about a database marked
// for deletion, closing, and the browse inside the frame.
#include "vellam32/browse/browsemail.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>

#include <atomic>
#include <chrono>
#include <thread>

#include "runtime/records/keybuild.h"
#include "runtime/records/threadreads.h"
#include "runtime/ui/framewindow.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/units.h"
#include "vmfil32/store/layouts.h"
#include "tests/runtime/records/held_work.h"
#include "tests/peer/peer_process.h"
#include "tests/vellam32/browse/mail_fixture.h"
#include "vellam32/browse/browsekind.h"
#include "vellam32/browse/searchstate.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/mainframe.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/toolicons.h"
#include "vellam32/frame/userevents.h"

namespace {

using browsetest::MailBrowseTest;
using frametest::pump;
using v32::BrowseMailWindow;

class BrowseMailWindowTest : public MailBrowseTest {
 protected:
  void SetUp() override {
    MailBrowseTest::SetUp();
    v32::registerProgramWindow("BrowseMail", [] { return new BrowseMailWindow; });
    addPerson(1, "Owner", "Olga", "olga@home", 2, 1);
    addPerson(2, "Baker", "Bob", "bob@bake", 1, 2, 2);
    addMail(11, 80000, 100, "Rolls", 2, 1, 1, 0, "Two dozen, please.");
    addMail(12, 80001, 100, "Loaves", 1, 2, 1, 0, std::string(30000, 'w'));
    addMail(13, 80002, 100, "Crusts", 1, 2, 1);
  }
  void TearDown() override {
    if (auto* w = window()) w->closeWindow();
    pump();
    MailBrowseTest::TearDown();
  }
  static BrowseMailWindow* window() {
    int id = rt::ui::TmGetId("", "", "BrowseMail");
    return id ? dynamic_cast<BrowseMailWindow*>(rt::ui::Procedure::find(id)) : nullptr;
  }
  static BrowseMailWindow* open() {
    RunMenuCommand(CmdBrowseMessages);
    pump();
    return window();
  }
  static void press(BrowseMailWindow* w, Qt::Key key, Qt::KeyboardModifiers m = {}) {
    QTest::keyClick(w->listView()->table(), key, m);
    pump();
  }
};

TEST_F(BrowseMailWindowTest, OpensOnTheNewestMailWithItsTextAndFollowsTabsAndMarks) {
  BrowseMailWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), " Mail database: Office Mail [3]");
  EXPECT_EQ(w->tabs()->count(), 8);
  EXPECT_FALSE(w->tabs()->isTabVisible(7)) << "the Search tab starts hidden";
  EXPECT_EQ(w->prompt()->text(), "Find Date");
  EXPECT_EQ(w->logic().current()->MAILID, 13u);
  EXPECT_EQ(w->text()->toPlainText(), "");
  press(w, Qt::Key_Down);
  EXPECT_EQ(w->logic().current()->MAILID, 12u);
  // A text of 30000 characters is shown in two pages.
  EXPECT_TRUE(w->nextPageButton()->isVisible());
  EXPECT_FALSE(w->previousPageButton()->isEnabled());
  EXPECT_TRUE(w->text()->toPlainText().endsWith(" ..........<MORE>>"));
  w->nextPageButton()->click();
  pump();
  EXPECT_TRUE(w->text()->toPlainText().startsWith("<CONTINUED>> "));
  EXPECT_FALSE(w->nextPageButton()->isEnabled());

  // The partner is marked delete; Shift+K keeps the mail.
  EXPECT_EQ(w->logic().list().selected()->colors[0].normalFg, 255);
  press(w, Qt::Key_K, Qt::ShiftModifier);
  EXPECT_EQ(w->logic().list().selected()->colors[0].normalFg, 8388608);

  w->tabs()->setCurrentIndex(v32::TabPartner - 1);
  pump();
  EXPECT_EQ(w->prompt()->text(), "Filter Partner");
  EXPECT_EQ(w->field(v32::TabPartner)->text(), "Baker");
  EXPECT_EQ(w->windowTitle().toStdString(), " Mail database: Office Mail [3]");
  EXPECT_EQ(w->tabs()->tabTextColor(v32::TabPartner - 1), QColor(255, 0, 0)) << "the tab colour";

  // The bookmark button shows its state by text and icon.
  auto shows = [w](const char* text, const char* icon) {
    EXPECT_EQ(w->bookmarkButton()->text().toStdString(), text);
    EXPECT_EQ(w->bookmarkButton()->icon().pixmap(16).toImage(),
              v32::toolIcon(icon).pixmap(16).toImage());
  };
  shows("Set BookMark", "ALERTNO");
  w->bookmarkButton()->click();
  pump();
  shows("Reset to BookMark", "ALERT");
}

// The count of all mails held on its thread (every file is counted on one
// here): the window opens with its list empty and its title not yet set,
// and its timer shows the newest mail and the title once the count has
// come. A key pressed while a count is held waits for it and then moves
// from where the count's page put the list.
TEST_F(BrowseMailWindowTest, TheCountOfAllMailsIsWaitedForByTheTimerAndByAKey) {
  const heldwork::HeldWork held;
  BrowseMailWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->logic().counting());
  EXPECT_EQ(w->logic().list().rows(), 0);
  EXPECT_EQ(w->windowTitle().toStdString().find("Mail database"), std::string::npos);
  held.letGo();
  EXPECT_TRUE(frametest::waitFor([w] { return !w->logic().counting(); }));
  pump();
  EXPECT_EQ(w->windowTitle().toStdString(), " Mail database: Office Mail [3]");
  EXPECT_EQ(w->logic().current()->MAILID, 13u);

  held.holdAgain();
  rt::ui::postEvent(EvRecount, 0, "BrowseMail");
  pump();
  EXPECT_TRUE(w->logic().counting());
  std::thread release([&held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    held.letGo();
  });
  press(w, Qt::Key_Down);
  release.join();
  EXPECT_FALSE(w->logic().counting());
  EXPECT_EQ(w->logic().current()->MAILID, 12u);
  EXPECT_EQ(w->windowTitle().toStdString(), " Mail database: Office Mail [3]");
}

TEST_F(BrowseMailWindowTest, ADatabaseMarkedForDeletionIsAskedAboutAndCloseLetsTheFilesGo) {
  Forums.clear();
  FOR.ID = 250001;
  ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
  FOR.DUMMY = 2;
  ASSERT_EQ(Forums.put(), 0);
  const int32_t mailOpens = vm::fileOpenCount(FnMail);
  boxes.answers = {rt::ui::ButtonCancel};
  BrowseMailWindow* w = open();
  ASSERT_NE(w, nullptr);
  pump();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, " Database marked for deletion!");
  EXPECT_EQ(boxes.shown[0].text,
            "Do you really want to delete all messages in this database? If you do, the entire "
            "database directory will be removed.");
  ASSERT_EQ(window(), w) << "Cancel leaves the browse open";
  EXPECT_EQ(w->logic().list().selected()->colors[0].normalFg, 255) << "every row in the delete colour";

  rt::ui::postTo(w, rt::ui::EvCloseWindow);
  ASSERT_TRUE(frametest::waitFor([&] { return window() == nullptr; }));
  EXPECT_EQ(vm::fileOpenCount(FnMail), mailOpens);
}

// The copy command puts the current mail on the clipboard as a quote.
// Another program indexes the database (it holds the message texts
// exclusively): the browse says the database is busy and, as the user
// chooses, waits for the other program or closes; the program goes on.
TEST_F(BrowseMailWindowTest, ADatabaseBusyWithAnotherProgramsIndexingIsWaitedForOrLeft) {
  for (bool wait : {false, true}) {
    SCOPED_TRACE(wait);
    OP_CLOSE(OpCloseForced, FnMsgText);  // this program holds no message text
    const int32_t mailOpens = vm::fileOpenCount(FnMail);
    auto other = std::make_unique<testpeer::PeerProcess>(
        VM_IDS_PEER, std::vector<std::string>{"exclusive", home, std::to_string(FnMsgText),
                                              Mem.FileDir.clip(), MasIdxPath.clip()});
    ASSERT_EQ(other->line(), "open");
    // Waiting: the other program ends while the box is up, then Retry.
    struct Answer : rt::ui::MessageSink {
      std::function<int(const rt::ui::MessageBox&)> answer;
      int show(const rt::ui::MessageBox& box) override { return answer(box); }
    } sink;
    std::vector<std::string> captions;
    sink.answer = [&](const rt::ui::MessageBox& box) {
      captions.push_back(box.caption);
      if (!wait) return int{rt::ui::ButtonCancel};
      other.reset();
      return int{rt::ui::ButtonRetry};
    };
    rt::ui::MessageSink* kept = rt::ui::setMessageSink(&sink);
    BrowseMailWindow* w = open();
    rt::ui::setMessageSink(kept);
    EXPECT_EQ(captions, std::vector<std::string>{"Database Busy"});
    if (!wait) {
      EXPECT_EQ(w, nullptr);
      EXPECT_EQ(vm::fileOpenCount(FnMail), mailOpens);  // none of the browse's files stay open
      EXPECT_EQ(vm::fileOpenCount(FnMsgText), 0);
      continue;
    }
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->text()->toPlainText(), "");
    EXPECT_EQ(vm::fileOpenCount(FnMsgText), 1);
    w->closeWindow();
    pump();
  }
}

TEST_F(BrowseMailWindowTest, CopyMessagePutsTheCurrentMailOnTheClipboard) {
  BrowseMailWindow* w = open();
  ASSERT_NE(w, nullptr);
  press(w, Qt::Key_Down);
  ASSERT_EQ(w->logic().current()->MAILID, 12u);
  QGuiApplication::clipboard()->clear();
  rt::ui::postTo(w, EvCopyMessage);
  pump();
  const QString quote = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(quote.contains("Mail retrieved by Vellamor Message Archiver")) << quote.toStdString();
  EXPECT_TRUE(quote.contains("\r\nSb: Loaves\r\n"));
  EXPECT_TRUE(quote.contains(QString(30000, 'w')));
  EXPECT_TRUE(quote.endsWith("End Of Quote                        \r\n\r\n"));
}

TEST_F(BrowseMailWindowTest, TheWindowsThatFollowTheBrowseHearOfItAndCloseFirst) {
  BrowseMailWindow* w = open();
  ASSERT_NE(w, nullptr);
  frametest::Probe* classify = probes.start("Classify");
  frametest::Probe* status = nullptr;
  rt::ui::startWindow([&] { return status = new frametest::Probe("FindGroup", "StatusProc"); }, 30000);
  pump();
  rt::ui::postTo(w, EvAttachTopics);
  rt::ui::postTo(w, EvStatusSet);
  pump();
  EXPECT_TRUE(classify->received(EvAttachTopics)) << "a running Classify follows";
  EXPECT_EQ(status->broughtToFront, 1);
  classify->events.clear();
  status->events.clear();
  press(w, Qt::Key_Down);  // a new current mail
  pump();
  EXPECT_TRUE(classify->received(EvAttachTopics));
  EXPECT_TRUE(status->received(EvContextChanged));

  // A standard-search hit moves the list to the found mail.
  SearchState.FoundMsgId = 11;
  rt::ui::postTo(w, EvSearchBusy);
  pump();
  EXPECT_FALSE(w->tabs()->isEnabled());
  rt::ui::postTo(w, EvSearchHitText);
  pump();
  EXPECT_EQ(w->logic().current()->MAILID, 11u);
  EXPECT_TRUE(w->tabs()->isEnabled());

  std::vector<std::string> closed;
  classify->closedLog = &closed;
  status->closedLog = &closed;
  rt::ui::postTo(w, rt::ui::EvCloseWindow);
  ASSERT_TRUE(frametest::waitFor([&] { return window() == nullptr; }));
  EXPECT_EQ(closed.size(), 2u) << "the FindGroup windows closed before the browse";
  pump();
  classify = nullptr;
}

TEST_F(BrowseMailWindowTest, TheFrameShowsTheBrowseOfTheActiveMailDatabase) {
  const char* const subjects[] = {"Order for Friday", "Invoice 2231", "Re: Oven repair",
                                  "Flour prices",     "Holiday hours", "Re: Order for Friday"};
  addPerson(3, "Miller", "Anna", "anna@mill.example", 3, 3);
  for (uint32_t i = 0; i < 6; ++i)
    addMail(20 + i, 80003 + int32_t(i), 3600000 + int32_t(i) * 90000, subjects[i],
            i % 2 ? 1 : 3, i % 2 ? 3 : 1, 1, i == 2 ? 1 : 0,
            "Dear Olga,\r\n\r\nthe mill delivers on Friday.\r\n\r\nAnna");
  Mem.ForumNumber = 0;
  auto* frame = new v32::MainFrameWindow(0);
  frame->openFrame();
  ASSERT_TRUE(frametest::waitFor([&] { return window() != nullptr; }));
  BrowseMailWindow* w = window();
  w->setGeometryDu(QRect(4, 4, 440, 230));
  pump();
  w->splitter()->setSizes({260, 140});
  pump();
  EXPECT_TRUE(frame->logic().enabled(v32::ButtonNextRecord));
  EXPECT_FALSE(frame->logic().enabled(v32::ButtonFilterNext)) << "the Date tab has no filter";
  EXPECT_TRUE(frame->logic().enabled(v32::ButtonCopy)) << "the browse holds messages";
  // The frame's End button reaches the list.
  rt::ui::postToFrame(rt::ui::EvAccepted, v32::ButtonLastPage);
  pump();
  EXPECT_EQ(w->logic().current()->MAILID, 11u);
  rt::ui::postToFrame(rt::ui::EvAccepted, v32::ButtonFirstPage);
  rt::ui::postToFrame(rt::ui::EvAccepted, v32::ButtonNextRecord);
  pump();
  EXPECT_EQ(w->logic().current()->MAILID, 24u);
  w->listView()->table()->setFocus();
  pump();
  frame->grab().toImage().save(QString(VM_TEST_BINARY_DIR) + "/mailbrowse.png");
  frame->closeFrame();
  delete frame;
  pump();
}

}  // namespace

namespace {

// The mail browse's window slot of this screen.
uint8_t mailBrowseSlot() {
  return static_cast<uint8_t>(Mem.ScrRes == 1 ? v32::kMailBrowse.smallScreenSlot
                                              : v32::kMailBrowse.largeScreenSlot);
}

// The slot's place as the control file holds it.
WinSlot savedPlace(uint8_t slot) {
  WindowPos(LayoutLoad);
  WinSlot s;
  WindowPos(LayoutGet, slot, &s);
  return s;
}

TEST_F(BrowseMailWindowTest, AFirstBrowseFillsTheFrameAndItsPlaceIsSavedAsItChanges) {
  Mem.ForumNumber = 0;
  auto* frame = new v32::MainFrameWindow(0);
  frame->openFrame();
  ASSERT_TRUE(frametest::waitFor([&] { return window() != nullptr; }));
  BrowseMailWindow* w = window();
  const QRect area = w->placeArea();
  EXPECT_EQ(w->subWindow()->geometry(), area) << "the whole client area";
  EXPECT_GE(w->listView()->visibleRows(), 15);
  pump();
  frame->grab().toImage().save(QString(VM_TEST_BINARY_DIR) + "/mailbrowse_first.png");

  // The user's place reaches the control file while the browse stays open.
  w->subWindow()->setGeometry(QRect(area.x() + 8, area.y() + 6, area.width() - 30, area.height() - 20));
  const QRect du = w->geometryDu();
  EXPECT_TRUE(frametest::waitFor([&] {
    WinSlot s = savedPlace(mailBrowseSlot());
    return s.X == du.x() && s.Y == du.y() && s.W == du.width() && s.H == du.height();
  }));
  w->closeWindow();
  pump();

  // A stored place comes back as it was; one beyond the client area is
  // moved and cut to lie within it.
  RunMenuCommand(CmdBrowseMessages);
  ASSERT_TRUE(frametest::waitFor([&] { return window() != nullptr; }));
  EXPECT_EQ(window()->geometryDu(), du);
  window()->closeWindow();
  pump();
  WinSlot beyond{1200, 900, 1990, 1990};
  WindowPos(LayoutStore, mailBrowseSlot(), &beyond);
  RunMenuCommand(CmdBrowseMessages);
  ASSERT_TRUE(frametest::waitFor([&] { return window() != nullptr; }));
  EXPECT_TRUE(area.contains(window()->subWindow()->geometry()));
  EXPECT_GE(window()->listView()->visibleRows(), 15);
  frame->closeFrame();
  delete frame;
  pump();
}

// The widths of slot 10 as the control file would hold them.
std::vector<int> storedColumns() {
  std::vector<int> w;
  ListCol(LayoutGet, &w, v32::kMailBrowse.listSlot, 5);
  return w;
}

int othersThan(const QTableView* t, int column) {
  int sum = 0;
  for (int i = 0; i < t->model()->columnCount(); ++i)
    if (i != column && !t->isColumnHidden(i)) sum += t->columnWidth(i);
  return sum;
}

TEST_F(BrowseMailWindowTest, TheSubjectTakesTheWidthTheOtherColumnsLeaveUnlessTheUserStoredWidths) {
  constexpr int kSubject = 2;
  auto* frame = new rt::ui::FrameWindow;
  frame->resize(1600, 1000);
  frame->show();
  RunMenuCommand(CmdBrowseMessages);
  ASSERT_TRUE(frametest::waitFor([&] { return window() != nullptr; }));
  const QTableView* t = window()->listView()->table();
  const rt::ui::DialogUnits du(t->font());
  auto leftOver = [&] { return t->viewport()->width() - othersThan(t, kSubject); };
  EXPECT_EQ(t->columnWidth(kSubject), leftOver()) << "the built-in widths";
  EXPECT_GT(t->columnWidth(kSubject), du.toPixelsX(115));
  // It follows the window while the user leaves the columns alone.
  window()->setGeometryDu(QRect(0, 0, 800, 230));
  pump();
  EXPECT_EQ(t->columnWidth(kSubject), leftOver()) << "a narrower window";
  // Closed untouched, the widths stay the built-in ones.
  window()->closeWindow();
  pump();
  EXPECT_TRUE(vm::listSlotIsBuiltIn(v32::kMailBrowse.listSlot));

  // The user's widths stay as they are, in any window.
  std::vector<int> users{40, 20, 150, 180, 180};
  ListCol(LayoutStore, &users, v32::kMailBrowse.listSlot, 5);
  RunMenuCommand(CmdBrowseMessages);
  ASSERT_TRUE(frametest::waitFor([&] { return window() != nullptr; }));
  t = window()->listView()->table();
  EXPECT_NEAR(t->columnWidth(kSubject), du.toPixelsX(150), 1);
  EXPECT_LT(t->columnWidth(kSubject), leftOver());
  window()->closeWindow();
  pump();
  EXPECT_EQ(storedColumns(), users);

  // A column the user sizes ends the filling; what the list shows is stored.
  ListCol(LayoutReset, nullptr, 0, 0);
  RunMenuCommand(CmdBrowseMessages);
  ASSERT_TRUE(frametest::waitFor([&] { return window() != nullptr; }));
  QTableView* table = window()->listView()->table();
  table->setColumnWidth(3, du.toPixelsX(120));
  const int subject = table->columnWidth(kSubject);
  window()->setGeometryDu(QRect(0, 0, 520, 230));
  pump();
  EXPECT_EQ(table->columnWidth(kSubject), subject);
  window()->closeWindow();
  pump();
  EXPECT_NEAR(storedColumns()[3], 120, 1);
  EXPECT_FALSE(vm::listSlotIsBuiltIn(v32::kMailBrowse.listSlot));
  frame->closeFrame();
  delete frame;
  pump();
}

}  // namespace

// The topics window: the counts mended when it opens and when topics change
// elsewhere, topics added and deleted through its buttons with the title's
// count following, and the buttons of an empty list.
#include "vellam32/frame/browsetopics.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "runtime/ui/listview.h"
#include "runtime/ui/registry.h"
#include "tests/vellam32/browse/mail_fixture.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/userevents.h"

namespace {

using browsetest::MailBrowseTest;
using frametest::pump;
using v32::BrowseTopicsWindow;

// Works on the mail fixture's topics and attachments. Tests prepare those records first, then open
// the window and compare its rows, title and buttons with what was stored.
class BrowseTopics : public MailBrowseTest {
 protected:
  void SetUp() override {
    MailBrowseTest::SetUp();
    v32::registerProgramWindow("BrowseTopics", [] { return new BrowseTopicsWindow; });
  }
  void TearDown() override {
    if (auto* w = window()) w->closeWindow();
    pump();
    MailBrowseTest::TearDown();
  }
  static BrowseTopicsWindow* window() {
    // The window is looked up by its registered name. An id of 0 means that no such window is
    // running, which the tests use to see that it has closed.
    int id = rt::ui::TmGetId(rt::ui::NotToolsGroup, "", "BrowseTopics");
    return id ? dynamic_cast<BrowseTopicsWindow*>(rt::ui::Procedure::find(id)) : nullptr;
  }
  static BrowseTopicsWindow* open() {
    RunMenuCommand(CmdTopics);
    pump();
    return window();
  }
  // The rows as "name count".
  static std::vector<std::string> rows(BrowseTopicsWindow* w) {
    std::vector<std::string> out;
    // Column 0 holds text and column 1 a 64-bit number. Asking std::get for another type would
    // throw.
    rt::ui::ListEngine& list = w->logic().list();
    for (int i = 0; i < list.rows(); ++i)
      out.push_back(std::get<std::string>(list.row(i).cells[0]) + " " +
                    std::to_string(std::get<int64_t>(list.row(i).cells[1])));
    return out;
  }
  // Clicks the button and drives the form it opens once it is up (the
  // button's request reaches the list as a posted event).
  static void click(BrowseTopicsWindow* w, int control, const std::function<void(QDialog*)>& drive) {
    auto* poll = new QTimer;
    bool driven = false;
    // The lambda holds a reference to the local variable driven, so the timer must be gone before
    // click() returns.
    QObject::connect(poll, &QTimer::timeout, [poll, drive, &driven] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      // Stopped before drive runs, because drive handles events itself and another tick would
      // drive the same form a second time.
      poll->stop();
      driven = true;
      // The form may be destroyed while drive works on it. QPointer turns null then, where a plain
      // pointer would dangle.
      QPointer<QDialog> guard = d;
      drive(d);
      // A form that drive left open is rejected, as its modal loop would otherwise keep the test
      // from going on.
      if (guard && guard->isVisible()) guard->reject();
    });
    poll->start(10);
    QTest::mouseClick(w->button(control), Qt::LeftButton);
    EXPECT_TRUE(frametest::waitFor([&] { return driven; })) << "no form opened";
    delete poll;
    pump();
  }
  static void formOk(QDialog* d, const char* name) {
    // A null name means that the form is just confirmed, as the delete form is. Otherwise the old
    // text is cleared first, since typed keys would be added to it.
    if (name) {
      auto* e = d->findChild<QLineEdit*>("name");
      e->clear();
      QTest::keyClicks(e, QString::fromLatin1(name));
    }
    QTest::mouseClick(d->findChild<QPushButton*>("ok"), Qt::LeftButton);
  }
};

TEST_F(BrowseTopics, OpeningMendsTheCountsAndTheButtonsAddAndDeleteTopics) {
  addTopic(250100, "Client", 9);  // two attachments in truth
  addTopic(250101, "Budget", 0);
  attachTopic(250100, 11);
  attachTopic(250100, 12);
  attachTopic(250101, 13);
  BrowseTopicsWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), " Office Mail Topics [2]");
  // Both stored counts were wrong and are replaced by the number of attachments: Client goes from
  // 9 to 2 and Budget from 0 to 1. The rows are sorted by name, not by the order of adding.
  EXPECT_EQ(rows(w), (std::vector<std::string>{"Budget 1", "Client 2"}));

  // The probe stands in for the window named "Classify" and must be running before the insert, or
  // it would miss the event.
  frametest::Probe* classify = probes.start("Classify");
  pump();
  click(w, 3, [](QDialog* d) { formOk(d, "Archive"); });
  EXPECT_EQ(w->windowTitle(), " Office Mail Topics [3]");
  EXPECT_TRUE(classify->received(EvTopicsChanged)) << "the attach-topics tree hears of it";
  // "Archive" sorts to the top and moves Client down to index 2, the row that is selected for the
  // deletion below.
  EXPECT_EQ(rows(w), (std::vector<std::string>{"Archive 0", "Budget 1", "Client 2"}));

  // Delete the selected topic (Client): its attachments go with it.
  w->logic().list().select(2);
  click(w, 5, [](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), " Delete Topic");
    formOk(d, nullptr);
  });
  EXPECT_EQ(w->windowTitle(), " Office Mail Topics [2]");
  EXPECT_EQ(rows(w), (std::vector<std::string>{"Archive 0", "Budget 1"}));
  // Three attachments were made. Deleting Client takes its two along, which leaves the one of
  // Budget.
  EXPECT_EQ(SIndex.records(), 1);

  // Attached elsewhere: the counts are recomputed, the title stays.
  attachTopic(250101, 11);
  // The event is only queued here and is handled in the pump. Budget then counts its earlier
  // attachment and the new one, 1 + 1 = 2, while the number of topics in the title is unchanged.
  rt::ui::postEvent(EvTopicsChanged, 0, std::string("BrowseTopics"));
  pump();
  EXPECT_EQ(rows(w), (std::vector<std::string>{"Archive 0", "Budget 2"}));
  EXPECT_EQ(w->windowTitle(), " Office Mail Topics [2]");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(BrowseTopics, AnEmptyListOffersOnlyInsertAndEnterOrEscapeClose) {
  BrowseTopicsWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), " Office Mail Topics [0]");
  // Buttons 4 and 5 work on a row, so they are disabled while there is none, and the first insert
  // has to enable both.
  EXPECT_FALSE(w->button(4)->isEnabled());
  EXPECT_FALSE(w->button(5)->isEnabled());
  click(w, 3, [](QDialog* d) { formOk(d, "Budget"); });
  EXPECT_TRUE(w->button(4)->isEnabled());
  EXPECT_TRUE(w->button(5)->isEnabled());
  EXPECT_EQ(rows(w), (std::vector<std::string>{"Budget 0"}));

  // Taken while the window is open and compared as a difference, so other users of the file do not
  // matter: closing must give back exactly one open.
  const int codesOpens = vm::fileOpenCount(FnCodes);
  QTest::keyClick(w->listView()->table(), Qt::Key_Return);
  pump();
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(GlobalResponse, 1);
  EXPECT_EQ(vm::fileOpenCount(FnCodes), codesOpens - 1);

  // Opened a second time because Enter has closed the first window. Enter leaves 1 in
  // GlobalResponse and Escape leaves 2.
  w = open();
  ASSERT_NE(w, nullptr);
  QTest::keyClick(w->listView()->table(), Qt::Key_Escape);
  pump();
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(GlobalResponse, 2);
}

}  // namespace

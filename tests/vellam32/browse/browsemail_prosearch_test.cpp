// The professional search from the mail browse window offscreen, through the
// real search window and word lookup, in the sequence a user reported: a
// phrase search; then, from the Date tab, the lookup that comes up
// cancelled and the words STEP 1 still shows taken to the OR list; then, on
// the Search tab, a word searched within that result. Each finds what the
// texts hold, and the hits shown are those of the search that found them.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include "runtime/ui/registry.h"
#include "tests/vellam32/browse/archive_fixture.h"
#include "vellam32/browse/browsemail.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/userevents.h"

namespace {

using frametest::pump;
using v32::BrowseMailWindow;

class BrowseMailProSearchTest : public archivetest::ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    v32::registerProgramWindow("BrowseMail", [] { return new BrowseMailWindow; });
    archivetest::Rng rng(1);
    prepare(rng);
    const char* texts[] = {"red car", "a red car, and blue", "car red", "blue car",
                           "red house", "green house", "blue sky"};
    uint32_t id = 270001;
    for (const char* text : texts) {
      archivetest::Message m;
      m.id = id++;
      m.date = today - 10 + static_cast<int32_t>(m.id % 100);
      m.from = m.pair = archivetest::kFirstPerson + 1;
      m.to = archivetest::kFirstPerson;
      m.subject = "Note";
      m.text = text;
      put(m);
    }
    index(vm::words::IndexFull);
  }
  void TearDown() override {
    if (auto* w = window()) w->closeWindow();
    pump();
    ArchiveTest::TearDown();
  }
  static BrowseMailWindow* window() {
    int id = rt::ui::TmGetId("", "", "BrowseMail");
    return id ? dynamic_cast<BrowseMailWindow*>(rt::ui::Procedure::find(id)) : nullptr;
  }

  // One professional search, the user's steps taken in the windows as they
  // come up: each step acts on the window whose title it names.
  struct Step {
    const char* title;
    std::function<bool(QWidget*)> act;  // false: not ready yet, try again
  };
  void professionalSearch(BrowseMailWindow* w, std::vector<Step> steps) {
    size_t next = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || next >= steps.size() || modal->windowTitle() != steps[next].title) return;
      if (steps[next].act(modal)) ++next;
    });
    driver.start(10);
    rt::ui::postTo(w, EvProfessionalSearch);
    const auto done = [&] { return next == steps.size() && !QApplication::activeModalWidget(); };
    ASSERT_TRUE(frametest::waitFor(done)) << "stopped before step " << next;
    pump();
  }
  static Step lookUp(const char* line, bool phrase) {
    return {"Find one or more Indexed Words", [=](QWidget* d) {
              d->findChild<QCheckBox*>("phrase")->setChecked(phrase);
              d->findChild<QLineEdit*>("line")->setText(line);
              d->findChild<QPushButton*>("ok")->click();
              return true;
            }};
  }
  static Step cancelLookUp() {
    return {"Find one or more Indexed Words", [](QWidget* d) {
              d->findChild<QPushButton*>("cancel")->click();
              return true;
            }};
  }
  // Buttons of the search window pressed in turn, once STEP 1 shows `words`.
  static Step press(int words, std::vector<const char*> buttons) {
    return {" Professional Search ", [=](QWidget* d) {
              if (d->findChild<QTreeWidget*>("words")->topLevelItemCount() != words) return false;
              for (const char* b : buttons) d->findChild<QPushButton*>(b)->click();
              return true;
            }};
  }
};

TEST_F(BrowseMailProSearchTest, APhraseSearchThenItsWordsOrThenAWordWithinThatResult) {
  RunMenuCommand(CmdBrowseMessages);
  pump();
  BrowseMailWindow* w = window();
  ASSERT_NE(w, nullptr);

  // The phrase: the search runs as soon as its words are looked up.
  professionalSearch(w, {lookUp("red car", true)});
  EXPECT_EQ(w->tabs()->currentIndex(), v32::TabSearch - 1);
  EXPECT_EQ(searchFileIds(), (std::set<uint32_t>{270001, 270002}));

  // From the Date tab: the lookup that comes up (the last search was a
  // phrase) is cancelled; RED and CAR, still in STEP 1, go to the OR list.
  w->tabs()->setCurrentIndex(v32::TabDate - 1);
  pump();
  ASSERT_EQ(w->logic().tab(), v32::TabDate);
  professionalSearch(w, {cancelLookUp(), press(2, {"deleteAll", "selectAll", "toOr", "getMsgs"})});
  EXPECT_EQ(w->tabs()->currentIndex(), v32::TabSearch - 1);
  EXPECT_EQ(searchFileIds(), (std::set<uint32_t>{270001, 270002, 270003, 270004, 270005}));
  // Its first mail ("red house") shows the word RED, not the phrase.
  EXPECT_EQ(w->logic().current()->MAILID, 270005u);
  EXPECT_TRUE(w->hitCount()->isVisible());
  EXPECT_EQ(w->hitCount()->text(), "1");

  // On the Search tab: BLUE alone, within that result.
  professionalSearch(w, {lookUp("blue", false), press(1, {"deleteAll", "toAnd", "getMsgs"})});
  EXPECT_EQ(searchFileIds(), (std::set<uint32_t>{270002, 270004}));
  for (const auto& box : boxes.shown) ADD_FAILURE() << "a box: " << box.caption << ": " << box.text;
}

}  // namespace

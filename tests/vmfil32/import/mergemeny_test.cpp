// The merge dialog without a screen: the choice of the two databases with
// the kind check, Start and what it hands the worker, and the worker's
// early end, over a host that records what the window would do.
#include "vmfil32/import/mergemeny.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ui/event.h"
#include "tests/vmfil32/import/storing_fixture.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

using vm::import::MergeDialog;
using vm::import::SideSource;
using vm::import::SideTarget;

// Records what the dialog asks for and does nothing by itself. The test sets running to play the
// worker and delivers the posted events by hand.
struct DialogHost : MergeDialog::Host {
  bool workerRunning() override { return running; }
  void bringWorkerToFront() override { ++broughtToFront; }
  bool startWorker() override {
    ++starts;
    return true;
  }
  void postToSelf(int e) override { toSelf.push_back(e); }
  // Posts made at once and later ones go into the same list. The order is kept, but not which kind
  // a post was.
  void postToSelfLater(int e) override { toSelf.push_back(e); }
  void postToFrame(int e) override { toFrame.push_back(e); }
  bool closeWorkerGroup() override { return running; }
  void setShown(bool s) override { shown = s; }
  void refresh() override {}
  void leave() override { left = true; }
  void focusEntry(vm::import::MergeSide side) override { focus.push_back(side); }
  bool running = false, shown = true, left = false;
  int starts = 0, broughtToFront = 0;
  std::vector<int> toSelf, toFrame;
  std::vector<vm::import::MergeSide> focus;
};

// Offers two mail and two forum databases, so that a test can choose a pair of the same kind or of
// different kinds.
class MergeDialogTest : public importtest::StoringTest {
 protected:
  void SetUp() override {
    StoringTest::SetUp();
    mail = addMailDatabase("Ann Owner", "ann@home.org");
    addMailDatabase("Bea Owner", "bea@home.org");
    Forums.clear();
    FOR.DESCRIPTION = "Alpha";
    ASSERT_EQ(vm::addForumDatabase(), 1);
    Forums.clear();
    FOR.DESCRIPTION = "Beta";
    ASSERT_EQ(vm::addForumDatabase(), 1);
  }
  static bool busy() { return NextTask(TaskOpIsBusy) != 0; }
  uint32_t mail = 0;
};

const char* kIllegal =
    "You cannot merge different kinds of databases - they both will have to be either Mail, "
    "Forum or Newsgroup!";

// A target chosen before any source counts as a different kind and is refused with the same box.
// Choosing one database twice brings no box, and only Start turns it down.
TEST_F(MergeDialogTest, ChoicesThatStartNothing) {
  struct Case {
    const char* name;
    std::vector<std::pair<vm::import::MergeSide, std::string>> typed;
    bool illegal;  // the box, and the target emptied
  } cases[] = {
      {"no choice", {}, false},
      {"the same database twice", {{SideSource, "Alpha"}, {SideTarget, "Alpha"}}, false},
      {"the target first", {{SideTarget, "Beta"}}, true},
      {"two kinds", {{SideSource, "Alpha"}, {SideTarget, "Ann Owner"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.shown.clear();
    boxes.beeps = 0;
    DialogHost h;
    MergeDialog dialog(h);
    // The choices are made in the order listed, which matters for the case where the target comes
    // first.
    for (const auto& [side, name] : c.typed) dialog.lookUp(side, name, false);
    if (c.illegal) {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].caption, "Illegal selection!");
      EXPECT_EQ(boxes.shown[0].text, kIllegal);
      // After the box the target is empty again, both its number and its name, so that Start
      // cannot use the refused choice.
      EXPECT_EQ(dialog.definition().SAVETFORUMNO, 0u);
      EXPECT_TRUE(dialog.definition().FORUMTO.blank());
      // The focus goes back to the entry that has to be filled in again.
      EXPECT_EQ(h.focus.back(), SideTarget);
    } else {
      EXPECT_TRUE(boxes.shown.empty());
    }
    dialog.start();
    // With an incomplete or unusable choice Start only beeps. The worker is not started, the
    // button stays and the busy state is not raised.
    EXPECT_EQ(boxes.beeps, 1);
    EXPECT_EQ(h.starts, 0);
    EXPECT_TRUE(dialog.startShown());
    EXPECT_FALSE(busy());
  }
}

TEST_F(MergeDialogTest, StartHandsTheWorkerTheDefinition) {
  struct Case {
    const char* from;
    const char* to;
    const char* fromName;
    // Filled only for mail, where it is the address of the target's owner. For two forums it stays
    // blank.
    const char* address;  // ADDRESSTO
  } cases[] = {{"Alpha", "Beta", "Alpha", ""}, {"Bea", "Ann", "Bea Owner", "ann@home.org"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    DialogHost h;
    {
      // The dialog lives in a scope of its own, so that the busy state can be checked once more
      // after its destructor has run.
      MergeDialog dialog(h);
      dialog.lookUp(SideSource, c.from, false);
      dialog.lookUp(SideTarget, c.to, false);
      dialog.start();
      EXPECT_EQ(h.starts, 1);
      EXPECT_FALSE(h.shown);
      EXPECT_TRUE(busy());
      MergeDefinition handed;
      // Reads the definition from the place where the worker would fetch it, not from the dialog,
      // so the handing over itself is tested.
      MergeDef(MergeDefLoad, sizeof handed, handed);
      EXPECT_EQ(handed.FORUMFROM.clip(), c.fromName);
      EXPECT_NE(handed.SAVEFFORUMNO, 0u);
      // Two different numbers show that the partial names "Bea" and "Ann" were completed to two
      // different databases.
      EXPECT_NE(handed.SAVETFORUMNO, handed.SAVEFFORUMNO);
      EXPECT_EQ(handed.TYPEFROM, handed.TYPETO);
      EXPECT_EQ(handed.ADDRESSTO.clip(), c.address);
      // A second Start while the worker runs brings it to the front.
      h.running = true;
      dialog.start();
      // The count of starts stays at 1, so a second worker is never begun beside the first.
      EXPECT_EQ(h.starts, 1);
      // The worker ended early: the dialog is back, with Abort alone.
      h.running = false;
      dialog.workerDone();
      EXPECT_TRUE(h.shown);
      // Start is not offered again after an early end, so the only way on is to close the dialog.
      EXPECT_FALSE(dialog.startShown());
      EXPECT_TRUE(dialog.abortShown());
      dialog.abort();
      ASSERT_EQ(h.toSelf.back(), rt::ui::EvCloseWindow);
      // The test passes on the event that abort() posted. The close request has the frame reopen
      // its database, and only the deferred step after it leaves the dialog and lowers the busy
      // state.
      dialog.closeRequest(rt::ui::EvCloseWindow);
      EXPECT_EQ(h.toFrame, std::vector<int>{EvReopenDatabase});
      dialog.deferred();
      EXPECT_TRUE(h.left);
      EXPECT_FALSE(busy()) << "the close lowers what Start raised";
    }
    // Still lowered after the destructor, which must neither raise the state again nor undo the
    // close.
    EXPECT_FALSE(busy());
  }
}

// The stored definition is shared by all callers of MergeDef, so what is stored from a can be
// loaded into b and c.
TEST_F(MergeDialogTest, MergeDefCopiesOnlyInItsTwoModes) {
  MergeDefinition a;
  a.SAVEFFORUMNO = 7;
  a.FORUMFROM = "Seven";
  MergeDef(MergeDefStore, sizeof a, a);
  MergeDefinition b;
  b.SAVEFFORUMNO = 9;
  // Modes 1 and 4 must neither load nor store: b keeps its 9, and the later load still brings the
  // 7 of a.
  MergeDef(1, sizeof b, b);
  MergeDef(4, sizeof b, b);
  EXPECT_EQ(b.SAVEFFORUMNO, 9u);
  MergeDef(MergeDefLoad, sizeof b, b);
  EXPECT_EQ(b.SAVEFFORUMNO, 7u);
  EXPECT_EQ(b.FORUMFROM.clip(), "Seven");
  MergeDefinition c;
  // Four bytes cover just the first field, so c gets the number 7 while its name stays blank. This
  // relies on SAVEFFORUMNO being the first member of the definition.
  MergeDef(MergeDefLoad, 4, c);  // the length given: the source ID alone
  EXPECT_EQ(c.SAVEFFORUMNO, 7u);
  EXPECT_TRUE(c.FORUMFROM.blank());
}

}  // namespace

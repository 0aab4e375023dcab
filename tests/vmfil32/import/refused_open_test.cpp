// Another program's indexing run holds the message texts of a database and
// the user goes on without them (Cancel): an import into it, a merge from
// it and a merge into it end as failed at that open, with nothing stored.
// Counts left to be counted again wait while the headers are held.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/ui/event.h"
#include "tests/peer/peer_process.h"
#include "tests/vmfil32/import/merge_fixture.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/userevents.h"

namespace {

class RefusedOpen : public importtest::MergeTest {
 protected:
  // Three forum messages for the database `target`, numbered from `first`.
  static std::vector<importtest::Msg> messages(const char* target, uint32_t first) {
    std::vector<importtest::Msg> script;
    for (uint32_t i = first; i < first + 3; ++i) {
      importtest::Msg m = importtest::forum(i, "S" + std::to_string(i), "Ann");
      m.target = target;
      script.push_back(m);
    }
    return script;
  }
};

TEST_F(RefusedOpen, AJobIntoOrFromADatabaseHeldElsewhereEndsFailedWithNothingStored) {
  import(messages("Alpha", 1));
  import(messages("Beta", 10));
  const uint32_t alphaDir = database("Alpha");
  const struct Case {
    const char* what;
    bool merge;
    std::function<void()> job;
  } cases[] = {
      {"an import into it", false, [&] { import(messages("Alpha", 20)); }},
      {"a merge from it", true, [&] { merge("Alpha", "Beta"); }},
      {"a merge into it", true, [&] { merge("Beta", "Alpha"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::ui::noteUserAction();  // each job is an action of its own
    const auto alpha = snapshot("Alpha"), beta = snapshot("Beta");
    boxes.shown.clear();
    result = 0;
    {
      testpeer::PeerProcess other(VM_IDS_PEER, {"exclusive", root, std::to_string(FnMsgText), Mem.FileDir.clip(),
                                                MasIdxPath.clip(), "F" + std::to_string(alphaDir)});
      ASSERT_EQ(other.line(), "open");
      c.job();
    }
    EXPECT_EQ(snapshot("Alpha"), alpha);
    EXPECT_EQ(snapshot("Beta"), beta);
    std::vector<std::string> captions;
    for (const rt::ui::MessageBox& b : boxes.shown) captions.push_back(b.caption);
    EXPECT_EQ(captions, std::vector<std::string>{"Database Busy"}) << "one box: the question";
    if (c.merge) {
      EXPECT_EQ(mergeHost.toDialog, std::vector<int>{EvWorkerDone}) << mergeHost.status;
      EXPECT_TRUE(mergeHost.closed);
    } else {
      EXPECT_EQ(result, 2);
    }
  }
}

// A database whose counts an interrupted import left to be counted again is
// made active while another program holds its headers (the user goes on
// without them) and a window of this program reads its persons: nothing is
// counted from headers that cannot be read, and the counts wait, marked,
// for the next time the database is made active.
TEST_F(RefusedOpen, CountsLeftPendingWaitWhileTheHeadersAreHeldElsewhere) {
  import(messages("Alpha", 1));
  const uint32_t dir = database("Alpha");
  const uint32_t id = FOR.ID;
  ASSERT_TRUE(vm::setDatabaseMark(id, MarkCountsPending, true));
  const auto before = snapshot("Alpha");
  auto makeActive = [&] {
    FOR.ID = id;
    ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
    Mem.ForumNumber = id;
    Mem.Dirnamn = "F" + std::to_string(dir);
    vm::import::finishPendingCounts();
  };
  rt::ui::noteUserAction();
  boxes.shown.clear();
  {
    testpeer::PeerProcess other(VM_IDS_PEER, {"exclusive", root, std::to_string(FnMsgNmbr), Mem.FileDir.clip(),
                                              MasIdxPath.clip(), "F" + std::to_string(dir)});
    ASSERT_EQ(other.line(), "open");
    Mem.Dirnamn = "F" + std::to_string(dir);
    OP_CLOSE(OpOpenShared, FnPerson);  // a window of this program
    makeActive();
    OP_CLOSE(OpCloseCounted, FnPerson);
  }
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Database Busy");
  EXPECT_EQ(vm::databaseMarks(id) & MarkCountsPending, MarkCountsPending);
  EXPECT_EQ(snapshot("Alpha"), before);
  makeActive();
  EXPECT_EQ(vm::databaseMarks(id) & MarkCountsPending, 0);
  EXPECT_EQ(snapshot("Alpha"), before);
  EXPECT_EQ(problems(), std::vector<std::string>{});
}

}  // namespace

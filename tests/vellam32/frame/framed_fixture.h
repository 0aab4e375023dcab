// The program tests that run the real main frame over the real windows of
// both programs: the frame opened and closed again, the windows found by
// their registered names, a free-space source that never runs short and
// the mail database of an owner.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "tests/vellam32/frame/frame_fixture.h"
#include "vellam32/browse/browsemail.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/mainframe.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/tasks/nexttask.h"

namespace frametest {

// The window registered under `name`, as its class; nullptr when none is.
template <class W>
W* runningWindow(const char* name) {
  int id = rt::ui::TmGetId("", "", name);
  return id ? dynamic_cast<W*>(rt::ui::Procedure::find(id)) : nullptr;
}

class FramedTest : public FrameTest {
 protected:
  void TearDown() override {
    if (frame) {
      frame->closeFrame();
      delete frame.data();
    }
    pump();
    vm::import::setFreeSpaceSource(nullptr);
    v32::restoreNormalCursor();
    FrameTest::TearDown();
  }
  void openFrame(uint8_t startResult) {
    frame = new v32::MainFrameWindow(startResult);
    frame->openFrame();
    pump();
  }
  // Every drive has 16 GB free of 32.
  static void plentyOfSpace() {
    vm::import::setFreeSpaceSource([](const std::string&) {
      return std::optional<vm::import::RawSpace>(
          vm::import::RawSpace{uint64_t{1} << 34, uint64_t{1} << 35});
    });
  }
  // A mail database, by default "Owner Mail" of owner@example.com; its ID.
  static uint32_t addOwnerMailDatabase(const char* name = "Owner Mail",
                                       const char* address = "owner@example.com") {
    OP_CLOSE(OpOpenShared, FnForums, FnControl);
    Forums.clear();
    FOR.DESCRIPTION = name;
    FOR.MAILADDRESS = address;
    uint32_t next = 1;
    EXPECT_EQ(vm::addMailDatabase(next), 1);
    const uint32_t id = FOR.ID;
    OP_CLOSE(OpCloseCounted, FnForums, FnControl);
    return id;
  }

  // The frame over the owner's mail database in its browse; then the menu
  // item that starts the tool registered as `name`: the database windows
  // close first, the toolbar waits (Exit aside) and no scheduled run starts
  // while the tool is open. The tool, or nullptr.
  template <class W>
  W* openToolOverTheBrowse(v32::FrameItem item, const char* name) {
    v32::registerProgramWindow("BrowseMail", [] { return new v32::BrowseMailWindow; });
    EXPECT_NE(InitProgram(), InitAbort);
    addOwnerMailDatabase();
    openFrame(InitNormal);
    EXPECT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "BrowseMail") != 0; }));
    frame->itemAction(item)->trigger();
    EXPECT_TRUE(waitFor([name] { return rt::ui::TmGetId("", "", name) != 0; }));
    EXPECT_EQ(rt::ui::TmGetId("", "", "BrowseMail"), 0) << "the database windows closed first";
    EXPECT_FALSE(frame->logic().enabled(v32::ButtonImport)) << "the toolbar waits";
    EXPECT_TRUE(frame->logic().enabled(v32::ButtonExit));
    EXPECT_EQ(NextTask(TaskOpIsBusy), 1);
    return runningWindow<W>(name);
  }
  // The tool `name` has closed: the browse is back and the toolbar usable.
  void expectBrowseBack(const char* name) {
    ASSERT_TRUE(waitFor([name] { return rt::ui::TmGetId("", "", name) == 0; }));
    ASSERT_TRUE(waitFor([] { return rt::ui::TmGetId("", "", "BrowseMail") != 0; }));
    EXPECT_TRUE(frame->logic().enabled(v32::ButtonImport));
    EXPECT_EQ(NextTask(TaskOpIsBusy), 0);
  }

  // The mails the frame's record buttons walk the mail browse through,
  // from the first page on (at most `steps` of them).
  static std::set<uint32_t> mailsWalked(v32::BrowseMailWindow* browse, int steps = 10) {
    std::set<uint32_t> seen;
    rt::ui::postToFrame(rt::ui::EvAccepted, v32::ButtonFirstPage);
    for (int i = 0; i < steps; ++i) {
      pump();
      if (const v32::MailRowData* row = browse->logic().current()) seen.insert(row->MAILID);
      rt::ui::postToFrame(rt::ui::EvAccepted, v32::ButtonNextRecord);
    }
    return seen;
  }

  QPointer<v32::MainFrameWindow> frame;
};

}  // namespace frametest

// The program on a disk that is full: a new, still empty mail database
// whose files cannot be made is refused with a box that says why, and the
// program goes on without its browse.
#include <gtest/gtest.h>

#include "tests/runtime/records/full_disk.h"
#include "tests/vellam32/frame/framed_fixture.h"

namespace {

using frametest::pump;
using frametest::waitFor;

class FullDiskFrame : public frametest::FramedTest {};

TEST_F(FullDiskFrame, ANewMailDatabaseWhoseFilesCannotBeMadeIsRefusedAndTheProgramGoesOn) {
  v32::registerProgramWindow("BrowseMail", [] { return new v32::BrowseMailWindow; });
  ASSERT_NE(InitProgram(), InitAbort);
  plentyOfSpace();
  addOwnerMailDatabase();  // its directory holds its owner and its identity alone
  fulldisk::FullDisk disk(Mem.FileDir.clip());
  disk.leaveRoom(0);
  openFrame(InitNormal);
  ASSERT_TRUE(waitFor([this] { return !boxes.shown.empty(); }));
  pump();
  ASSERT_EQ(boxes.shown.size(), 1u) << boxes.shown.back().caption << " " << boxes.shown.back().text;
  EXPECT_EQ(boxes.shown[0].caption, "Disk Full");
  EXPECT_NE(boxes.shown[0].text.find("cannot be created:\r\nthere is no room left on its disk."),
            std::string::npos)
      << boxes.shown[0].text;
  EXPECT_EQ(rt::ui::TmGetId("", "", "BrowseMail"), 0) << "the program goes on without the browse";
  ASSERT_FALSE(frame.isNull()) << "the program goes on";
  EXPECT_TRUE(frame->isVisible());
  disk.unlimited();
}

}  // namespace

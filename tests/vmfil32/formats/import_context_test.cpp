/*
 * Checks what a HeaderContext does when none of its service callbacks is set.
 */
#include "vmfil32/formats/import_context.h"

#include <gtest/gtest.h>

#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/import_files.h"

namespace {

using ImportContextTest = storetest::StoreTest;

TEST_F(ImportContextTest, MessageIdsGoToTheTempIdFileByDefault) {
  // The file has to be open before messageId writes its rows; set() restarts the reading, so
  // next() gives them in the order written.
  OP_CLOSE(OpOpenShared, FnTempID);
  HeaderContext ctx;
  ctx.messageId("<a@b>", 7);
  ctx.messageId("<c@d>", 8);
  ASSERT_EQ(TempID.records(), 2);
  TempID.set();
  ASSERT_EQ(TempID.next(), 0);
  EXPECT_EQ(TID.IDSTRING, "<a@b>");
  EXPECT_EQ(TID.MSGNUMBER, 7u);
  ASSERT_EQ(TempID.next(), 0);
  EXPECT_EQ(TID.IDSTRING, "<c@d>");
  OP_CLOSE(OpCloseCounted, FnTempID);
}

TEST(HeaderContext, WithoutServicesAMailIsReceivedAndNoTargetIsKnown) {
  HeaderContext ctx;
  ctx.ownerAddress = "  Owner@Example.COM ";
  std::string sender = "Ann@X.com", receiver = "bob@y";
  // classify rewrites both addresses in place: the receiver becomes the owner's address, trimmed
  // and in lower case.
  EXPECT_EQ(ctx.classify(sender, receiver), 1);
  EXPECT_EQ(sender, "ann@x.com");
  EXPECT_EQ(receiver, "owner@example.com");
  EXPECT_FALSE(ctx.isTargetKnown("comp.a"));
}

}  // namespace

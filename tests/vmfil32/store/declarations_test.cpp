// What the declared keys promise, through the operations that use them.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/records/error.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/recordops.h"

namespace {

class Declarations : public storetest::StoreTest {};

// Both unique keys ignore letter case: the second person differs from the first only in case and
// is refused, with UppDat returning 0.
TEST_F(Declarations, UniqueKeysRefuseWhatDiffersOnlyInCase) {
  OP_CLOSE(OpOpenShared, FnPerson, FnForums);
  Person.clear();
  PER.PERSONID = 1;
  PER.PERSONSTRING = "JOHN SMITH js@example.org";
  ASSERT_EQ(UppDat(Person, UpdAdd, UpdRelease), 1);
  PER.PERSONID = 2;
  PER.PERSONSTRING = "John Smith JS@example.org";
  EXPECT_EQ(UppDat(Person, UpdAdd, UpdRelease), 0);
  // PERSONID is still 2 from the refused add, so the different ending alone makes this one
  // acceptable.
  PER.PERSONSTRING = "John Smith js@example.net";
  EXPECT_EQ(UppDat(Person, UpdAdd, UpdRelease), 1);

  // Row 2 has a free directory number and fails on its name alone; row 3 has a free name and fails
  // on directory 1. Row 4 then reuses directory 2 and "Travel", so a refused add must leave no key
  // behind.
  struct Forum {
    uint32_t id, dir;
    const char* name;
    uint8_t added;
  } forums[] = {{1, 1, "Photography", 1}, {2, 2, "PHOTOGRAPHY", 0}, {3, 1, "Travel", 0},
                {4, 2, "Travel", 1}};
  for (const Forum& f : forums) {
    Forums.clear();
    FOR.ID = f.id;
    FOR.DIRNUMBER = f.dir;
    FOR.DESCRIPTION = f.name;
    EXPECT_EQ(UppDat(Forums, UpdAdd, UpdRelease), f.added) << f.id;
  }
  EXPECT_EQ(Forums.records(), 2);
}

TEST_F(Declarations, MessageHeadersRunFromTheNewestAndThreadHeadingsKeepFifty) {
  OP_CLOSE(OpOpenShared, FnMsgNmbr);
  // Added in neither rising nor falling order, so 9, 7, 5 can come only from the key.
  for (uint32_t id : {5u, 9u, 7u}) {
    MsgNmbr.clear();
    MSG.MSGNUMBER = id;
    ASSERT_EQ(UppDat(MsgNmbr, UpdAdd, UpdRelease), 1);
  }
  std::vector<uint32_t> order;
  MsgNmbr.set(&MSG_IdKey);
  while (MsgNmbr.next() == 0) order.push_back(MSG.MSGNUMBER);
  EXPECT_EQ(order, (std::vector<uint32_t>{9, 7, 5}));

  // Ten digits, 26 small letters and A to N make 50 characters, so the cut falls just before the
  // hyphen.
  std::string heading = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN-cut-off";
  THR.setHEADING(heading);
  EXPECT_EQ(THR.HEADING(), heading.substr(0, 50));
  EXPECT_EQ(THR.ALPHA.clip(), "0123456789");
  THR.setHEADING("Short");
  EXPECT_EQ(THR.HEADING(), "Short" + std::string(45, ' '));
  EXPECT_TRUE(THR.BETA.blank());
}

}  // namespace

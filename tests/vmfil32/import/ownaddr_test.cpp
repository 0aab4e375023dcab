/*
 * Checks OwnAddr, which loads the owner of a mail database, sorts a mail into sent or received,
 * and tells whether a recipient is the owner. The fixture stores one mail database and loads it
 * before each test, because the other two calls pass id 0 and compare with what the last load left
 * behind. Teardown loads id 0, which blanks that shared state again. The last test needs no
 * fixture: it holds lower-casing to the changeable upper-case table.
 */
#include "vmfil32/import/ownaddr.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/text/upper.h"
#include "tests/vmfil32/import/import_fixture.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/record_kinds.h"

namespace {

class OwnAddresses : public importtest::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    Forums.clear();
    FOR.ID = 300010;
    FOR.TYPE = KindMail;
    FOR.DESCRIPTION = "Anna Berg, the owner of this mail database with a long name";
    FOR.MAILADDRESS = "Anna.Berg@Example.COM";
    FOR.ALTADDRESS[0] = "ANNA@old.example.org";
    // Slots 1 and 2 stay unset, so a search that stopped at the first blank slot would miss this
    // address.
    FOR.ALTADDRESS[3] = "berg@Work.Example";
    FOR.PERSONID = 250077;
    ASSERT_EQ(Forums.add(), 0);
    load(300010);
  }
  void TearDown() override {
    load(0);
    ImportTest::TearDown();
  }
  void load(uint32_t id) {
    std::string a, b;
    uint8_t r = 0;
    OwnAddr(OwnAddrLoad, id, a, r, b);
  }
};

TEST_F(OwnAddresses, TheOwnerOfTheMailDatabaseIsLoaded) {
  // The name keeps the first 40 characters of the description, so it ends inside "database".
  EXPECT_EQ(OwnerName.clip(), "Anna Berg, the owner of this mail databa");
  EXPECT_EQ(OwnerAddress.clip(), "Anna.Berg@Example.COM");
  EXPECT_TRUE(OwnerShortName.blank());
  EXPECT_EQ(Mem.PersonID, 250077);
  for (uint32_t id : {0u, 300011u}) {
    SCOPED_TRACE(id);
    // A leftover value, so the 0 expected below can only come from the load.
    Mem.PersonID = 5;
    load(id);
    EXPECT_TRUE(OwnerName.blank());
    EXPECT_TRUE(OwnerAddress.blank());
    EXPECT_EQ(Mem.PersonID, 0);
    // Nothing is the owner's now but a blank address.
    std::string a = "Anna.Berg@Example.COM", b = "Friend@X.org";
    uint8_t type = 0;
    OwnAddr(OwnAddrClassify, 0, a, type, b);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(a, "anna.berg@example.com");
    // With type 1 the receiver gives way to the owner's address, which is blank after this load.
    EXPECT_EQ(b, "");
  }
}

TEST_F(OwnAddresses, MailIsSentWhenTheSenderIsOneOfTheOwnersAddressesInAnyCase) {
  struct Case {
    std::string sender, receiver;
    uint8_t type;
    std::string senderAfter, receiverAfter;
  } cases[] = {
      {"anna.berg@example.com", "Friend@X.org", 2, "anna.berg@example.com", "friend@x.org"},
      {"ANNA.BERG@EXAMPLE.COM", "Friend@X.org", 2, "anna.berg@example.com", "friend@x.org"},
      {"Anna@Old.Example.ORG", "Friend@X.org", 2, "anna.berg@example.com", "friend@x.org"},
      {"BERG@WORK.EXAMPLE", "", 2, "anna.berg@example.com", ""},
      {"Friend@X.org", "ANNA@old.example.org", 1, "friend@x.org", "anna.berg@example.com"},
      {"Friend@X.org", "somebody@else", 1, "friend@x.org", "anna.berg@example.com"},
      {"", "Friend@X.org", 1, "", "anna.berg@example.com"},  // an unset slot is nobody's address
  };
  // The sender alone decides. A match with the main or an alternative address gives 2 and puts the
  // main address, in lower case, in its place. Otherwise the type is 1 and the receiver is
  // replaced even if it is no address of the owner, as "somebody@else" shows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sender);
    std::string a = c.sender, b = c.receiver;
    uint8_t type = 0;
    OwnAddr(OwnAddrClassify, 0, a, type, b);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(a, c.senderAfter);
    EXPECT_EQ(b, c.receiverAfter);
  }
  // The readers pass the fields of the temporary record.
  NewHR.clear();
  NHR.S_CISADRESS = "Anna@Old.Example.ORG";
  NHR.R_CISADRESS = "Friend@X.ORG";
  OwnAddr(OwnAddrClassify, 0, NHR.S_CISADRESS, NHR.MAILTYPE, NHR.R_CISADRESS);
  EXPECT_EQ(NHR.MAILTYPE, 2);
  EXPECT_EQ(NHR.S_CISADRESS.clip(), "anna.berg@example.com");
  EXPECT_EQ(NHR.R_CISADRESS.clip(), "friend@x.org");
}

TEST_F(OwnAddresses, CarbonCopiesToTheOwnerAreTold) {
  struct Case {
    std::string address;
    uint8_t result;  // 0: the owner's
  } cases[] = {{"ANNA.BERG@example.com", 0}, {"anna@old.example.org", 0},
               {"berg@work.example", 0},     {"friend@x.org", 1},
               {"anna.berg@example.co", 1},  {"", 0}};  // a blank recipient is never stored
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    std::string first, second = c.address;
    uint8_t result = 9;
    OwnAddr(OwnAddrIsOwner, 0, first, result, second);
    EXPECT_EQ(result, c.result);
    // Unlike classifying, this question leaves the address as it was, its case included.
    EXPECT_EQ(second, c.address);
  }
}

TEST(LowerCase, FollowsTheUpperCaseTable) {
  using vm::fmt::lowerText;
  EXPECT_EQ(lowerText("ABC xyz 123 @."), "abc xyz 123 @.");
  EXPECT_EQ(lowerText("\xC0\xC9\xD6\xDE"), "\xE0\xE9\xF6\xFE");  // À É Ö Þ
  EXPECT_EQ(lowerText("\x8A\x8C\x8E\x9F"), "\x9A\x9C\x9E\xFF");  // Š Œ Ž Ÿ
  // Adding 0x20 would turn × into ÷ and ß into ÿ; neither is an upper-case letter, so both stay.
  EXPECT_EQ(lowerText("\xD7\xDF"), "\xD7\xDF");                  // × ß
  // A changed table is followed at once, and so is the table set back.
  rt::UpperCaseMap[static_cast<unsigned char>('q')] = 'Z';
  EXPECT_EQ(lowerText("ZQ"), "qQ");  // "Q" is no longer the upper case of "q"
  // The table is shared, so it must be set back before other tests run.
  rt::resetUpperCaseMap();
  EXPECT_EQ(lowerText("ZQ"), "zq");
}

}  // namespace

/*
 * Checks how the text of a sender or receiver header is split into an address and a name. Two
 * tables drive splitAddress and splitForumAddress, which return their parts. The tests after them
 * call SplitForumAddress and SplitAddress, which write into the global record NHR, and read the
 * result there. NHR keeps what earlier calls left, so each of those tests first assigns a fresh
 * record. The mail tests pass the sender, then the receiver, and look at the record after both
 * calls, since the owner's part in the mail affects both sides.
 */
#include "vmfil32/formats/addresses.h"

#include <gtest/gtest.h>

#include <string>

#include "vmfil32/formats/textbits.h"
#include "vmfil32/store/import_files.h"

namespace {

// One row: the header value given, then the address and name expected. Addresses are expected in
// lower case, names as written.
struct Case {
  std::string value, address, name;
};

TEST(SplitAddress, SplitsEveryInternetForm) {
  // The last row's value has 76 characters; its address comes back as the first 60, so the
  // "@x.com" is cut off with the rest.
  const Case cases[] = {
      {"Ann Berg <Ann.Berg@Example.COM>", "ann.berg@example.com", "Ann Berg"},
      {"\"Berg, Ann\" <ann@x.com>", "ann@x.com", "Berg, Ann"},
      {"<ann@x.com>", "ann@x.com", ""},
      {"ann@x.com (Ann Berg)", "ann@x.com", "Ann Berg"},
      {"ann@x.com Ann Berg", "ann@x.com", "Ann Berg"},
      {"Ann Berg ann@x.com", "ann@x.com", "Ann Berg"},
      {"  ann@x.com  ", "ann@x.com", ""},
      {"ann@x.com ()", "ann@x.com", "()"},         // too short to lose its parentheses
      {"ann@x.com>", "ann@x.com>", ""},             // no "<"
      {"A <a@b> <c@d>", "c@d", "A <a@b>"},          // the last "<" decides
      {"Ann Berg", "ann berg", ""},                 // no "@": all address
      {"", "", ""},
      {std::string(70, 'a') + "@x.com", std::string(60, 'a'), ""},
  };
  for (const Case& c : cases) {
    const AddressParts p = splitAddress(c.value);
    EXPECT_EQ(p.address, c.address) << c.value;
    EXPECT_EQ(p.name, c.name) << c.value;
  }
}

// The role matters where a text holds neither an id nor an "@": "Ann Berg" is all name for role 1,
// but gives the address "berg" and the name "Ann" for role 2.
TEST(SplitForumAddress, SplitsUserIdsAndInternetForms) {
  struct RoleCase {
    uint8_t role;
    std::string value, address, name;
  } cases[] = {
      {2, "Ann Berg 12345,678", "12345,678", "Ann Berg"},
      {2, "Ann Berg 12345.678", "12345,678", "Ann Berg"},
      {2, "Ann Berg 12345, 678", "12345,678", "Ann Berg"},
      {2, "Ann Berg 12345. 678", "12345,678", "Ann Berg"},
      {2, "Ann Berg [12345,678]", "12345,678", "Ann Berg"},
      {1, "Ann Berg [12345.678]", "12345,678", "Ann Berg"},
      {2, "[12345,678]", "12345,678", ""},
      {2, "12345,678", "12345,678", ""},
      {1, "Ann Berg", "", "Ann Berg"},                  // the receiver: all name
      {2, "Ann Berg", "berg", "Ann"},                   // the sender: the last word
      {2, "Gate GW:Ann", "ann", "Gate"},                // a gateway prefix goes
      {2, "Ann>  Berg", "berg", "Ann"},
      {2, "Single", "single", ""},
      {1, "Dr. Ann Berg", "", "Dr. Ann Berg"},          // a dot that makes no id stays a dot
      {1, "Smith, John", "", "Smith, John"},
      {1, "Ann x12345,678", "", "Ann x12345,678"},
      {2, "Ann Berg <Ann@X.com>", "ann@x.com", "Ann Berg"},
      {2, "<ann@x.com>", "ann@x.com", "ann"},
      {2, "Ann Berg INTERNET:ann@x.com", "ann@x.com", "Ann Berg"},
      {2, "INTERNET:ann@x.com", "ann@x.com", ""},
      {2, "Ann Berg> INTERNET ann@x.com", "ann@x.com", "Ann Berg"},
      {2, "Ann ann@x.com", "ann@x.com", "Ann"},
      {2, "\"Ann Berg\" ann@x.com", "ann@x.com", "Ann Berg"},
      {2, "ann@x.com", "ann@x.com", "ann"},
      {1, "", "", ""},
  };
  for (const RoleCase& c : cases) {
    const AddressParts p = splitForumAddress(c.role, c.value);
    EXPECT_EQ(p.address, c.address) << c.value;
    EXPECT_EQ(p.name, c.name) << c.value;
  }
}

// A stand-in for the owner classification: the owner's one address.
HeaderContext ownerContext() {
  HeaderContext ctx;
  ctx.ownerName = "Owner Name";
  ctx.ownerAddress = "Owner@Example.com";
  // Both arguments are references, so the callback can replace the addresses. Its result is what
  // the tests expect in MAILTYPE: 2 for a mail from the owner, 1 for any other.
  ctx.classifyMail = [](std::string& sender, std::string& receiver) -> uint8_t {
    if (sender == "owner@example.com") {
      receiver = vm::fmt::lowerText(receiver);
      return 2;
    }
    receiver = "owner@example.com";
    return 1;
  };
  return ctx;
}

TEST(SplitForumAddress, AReceivedMailIsAddressedToTheOwner) {
  const HeaderContext ctx = ownerContext();
  NHR = NewHRRecord{};
  SplitForumAddress(RoleSender, KindMail, "Ann Berg <Ann@X.com>", ctx);
  SplitForumAddress(RoleReceiver, KindMail, "Someone Else <else@x.com>", ctx);
  EXPECT_EQ(NHR.MAILTYPE, 1);
  EXPECT_EQ(NHR.S_CISADRESS, "ann@x.com");
  EXPECT_EQ(NHR.S_NAME, "Ann Berg");
  EXPECT_EQ(NHR.R_CISADRESS, "owner@example.com");
  EXPECT_EQ(NHR.R_NAME, "Owner Name");
}

TEST(SplitForumAddress, ASentMailKeepsItsReceiver) {
  const HeaderContext ctx = ownerContext();
  NHR = NewHRRecord{};
  // The name "Me" gives way to the context's ownerName, because the address is the owner's.
  SplitForumAddress(RoleSender, KindMail, "Me <owner@example.com>", ctx);
  SplitForumAddress(RoleReceiver, KindMail, "Ann Berg 12345.678", ctx);
  EXPECT_EQ(NHR.MAILTYPE, 2);
  EXPECT_EQ(NHR.S_CISADRESS, "owner@example.com");
  EXPECT_EQ(NHR.S_NAME, "Owner Name");
  EXPECT_EQ(NHR.R_CISADRESS, "12345,678");
  EXPECT_EQ(NHR.R_NAME, "Ann Berg");
}

TEST(SplitForumAddress, ForumMessagesAndArticlesFillTheRoleOnly) {
  const HeaderContext ctx = ownerContext();
  NHR = NewHRRecord{};
  SplitForumAddress(RoleSender, KindForum, "Ann Berg 12345,678", ctx);
  SplitForumAddress(RoleReceiver, KindNews, "Bob <Bob@Y.org>", ctx);
  // MAILTYPE keeps the fresh record's 0. The callback would have given 1 or 2, and would have put
  // the owner in Bob's place.
  EXPECT_EQ(NHR.MAILTYPE, 0);
  EXPECT_EQ(NHR.S_CISADRESS, "12345,678");
  EXPECT_EQ(NHR.S_NAME, "Ann Berg");
  EXPECT_EQ(NHR.R_CISADRESS, "bob@y.org");
  EXPECT_EQ(NHR.R_NAME, "Bob");
}

TEST(SplitAddress, FillsTheFieldsOfTheRole) {
  NHR = NewHRRecord{};
  SplitAddress(RoleReceiver, "Bob <Bob@Y.org>");
  EXPECT_EQ(NHR.R_CISADRESS, "bob@y.org");
  EXPECT_EQ(NHR.R_NAME, "Bob");
  EXPECT_TRUE(NHR.S_CISADRESS.blank());
}

// The mark goes with or without a blank before it, and the blanks around the value go too; a
// lower-case "(x)" is ordinary text and stays.
TEST(ReceiverValue, DropsTheReceivedMark) {
  EXPECT_EQ(receiverValue("  Bob 12345,678(X)  "), "Bob 12345,678");
  EXPECT_EQ(receiverValue("Bob 12345,678 (X)"), "Bob 12345,678");
  EXPECT_EQ(receiverValue("Bob (x)"), "Bob (x)");
}

}  // namespace

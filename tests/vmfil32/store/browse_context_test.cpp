#include "vmfil32/store/browse_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string bytes(const void* p, std::size_t n) { return std::string(static_cast<const char*>(p), n); }

TEST(BrowseContext, StoresAndFetchesTheWholeGroupAndNeverMoreThanEitherSide) {
  // Before any browse has stored: cleared.
  MailContextGroup mail;
  std::memset(static_cast<void*>(&mail), 0x55, sizeof mail);
  MailContext(ContextFetch, mail);
  const MailContextGroup cleared;
  EXPECT_EQ(bytes(&mail, sizeof mail), bytes(&cleared, sizeof mail));
  EXPECT_EQ(mail.XPAIRALPHA, "");
  ContextGroup forum;
  std::memset(static_cast<void*>(&forum), 0x55, sizeof forum);
  Context(ContextFetch, forum);
  EXPECT_EQ(forum.SORTORDER, 0);
  EXPECT_EQ(uint32_t{forum.XTHREADNUMBER}, 0u);
  EXPECT_EQ(forum.XRECEIVERALPHA, "");

  // A round trip.
  ContextGroup stored;
  stored.SORTORDER = 4;
  stored.XMSGID = 250321;
  stored.XSENDERALPHA = "Lindqvist";
  Context(ContextStore, stored);
  ContextGroup fetched;
  Context(ContextFetch, fetched);
  EXPECT_EQ(bytes(&fetched, sizeof fetched), bytes(&stored, sizeof stored));

  // A longer caller's group gives its first 74 bytes and gets only 74 back.
  unsigned char longer[100];
  std::memset(longer, 'L', sizeof longer);
  MailContext(ContextStore, sizeof longer, longer);
  unsigned char back[100];
  std::memset(back, 'b', sizeof back);
  MailContext(ContextFetch, sizeof back, back);
  EXPECT_EQ(bytes(back, 74), std::string(74, 'L'));
  EXPECT_EQ(bytes(back + 74, 26), std::string(26, 'b'));

  // A shorter one: only its own bytes are read or written.
  unsigned char shorter[10];
  std::memset(shorter, 'S', sizeof shorter);
  MailContext(ContextStore, sizeof shorter, shorter);
  unsigned char out[12];
  std::memset(out, 'o', sizeof out);
  MailContext(ContextFetch, 10, out);
  EXPECT_EQ(bytes(out, 12), std::string(10, 'S') + "oo");
  MailContext(ContextFetch, mail);
  EXPECT_EQ(bytes(&mail, sizeof mail), std::string(10, 'S') + std::string(64, 'L'));

  // Other ops, a null group and a length of 0 or less do nothing.
  MailContext(1, sizeof longer, longer);
  MailContext(ContextStore, 0, longer);
  MailContext(ContextStore, -5, longer);
  MailContext(ContextStore, 74, nullptr);
  MailContext(ContextFetch, mail);
  EXPECT_EQ(bytes(&mail, sizeof mail), std::string(10, 'S') + std::string(64, 'L'));
}

}  // namespace

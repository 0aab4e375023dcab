// Threads found or created by heading, newsgroup Message-IDs matched and
// reserved, and persons' message counts counted again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vmfil32/import/import_fixture.h"
#include "vmfil32/import/msgstring.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/threads.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"

namespace {

class StoreHelpers : public importtest::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    loadSettings();
    OP_CLOSE(OpOpenShared, FnMsgNmbr, FnMsgText, FnPerson, FnSections, FnThreads, FnMail, FnPLINK,
             FnMsgString, FnTempID);
  }
  uint32_t thread(uint32_t section, const std::string& subject, std::string* alpha = nullptr) {
    uint32_t n = 0;
    std::string a;
    EXPECT_EQ(ThreadNr(section, n, 10, a, subject), 0) << subject;
    if (alpha) *alpha = a;
    return n;
  }
  void tempId(const std::string& id, uint32_t number) {
    TempID.clear();
    TID.IDSTRING = id;
    TID.MSGNUMBER = number;
    ASSERT_EQ(TempID.add(), 0);
  }
  void header(uint32_t number, uint32_t thread, uint32_t from, const std::string& fromAlpha,
              uint32_t to = 1, const std::string& toAlpha = "All") {
    MsgNmbr.clear();
    MSG.MSGNUMBER = number;
    MSG.THREADNUMBER = thread;
    MSG.THREADALPHA = "Start";
    MSG.FROMID = from;
    MSG.FROMALPHA = fromAlpha;
    MSG.TOID = to;
    MSG.TOALPHA = toAlpha;
    ASSERT_EQ(MsgNmbr.add(), 0);
  }
  void mail(uint32_t id, uint32_t from, const std::string& fromAlpha, uint32_t to,
            const std::string& toAlpha) {
    Mail.clear();
    MAI.MAILID = id;
    MAI.FROMID = from;
    MAI.FROMALPHA = fromAlpha;
    MAI.TOID = to;
    MAI.TOALPHA = toAlpha;
    MAI.DATE = static_cast<int32_t>(80000 + id);
    ASSERT_EQ(Mail.add(), 0);
  }
  void person(uint32_t id, const std::string& last, uint32_t from, uint32_t to) {
    Person.clear();
    PER.PERSONID = id;
    PER.LASTNAME = last;
    PER.FROMCOUNT = from;
    PER.TOCOUNT = to;
  }
};

TEST_F(StoreHelpers, ThreadsAreFoundByTheirFirst50CharactersExactly) {
  const std::string seventy(70, 'x');
  const uint32_t hello = thread(1, "Hello World");
  EXPECT_EQ(thread(1, "Hello World"), hello);
  EXPECT_NE(thread(2, "Hello World"), hello);
  std::string alpha;
  const uint32_t longOne = thread(1, seventy, &alpha);
  EXPECT_EQ(alpha, std::string(10, 'x'));
  EXPECT_EQ(thread(1, std::string(50, 'x') + "different tail"), longOne);
  Threads.clear();
  THR.THREADNUMBER = longOne;
  ASSERT_EQ(Threads.get(THR_ThreadKey), 0);
  EXPECT_EQ(std::string(THR.HEADING()), std::string(50, 'x'));
  EXPECT_EQ(uint32_t{THR.MSGCOUNT}, 0u);
  const uint32_t blank = thread(1, "");
  EXPECT_EQ(thread(1, "   "), blank);
  // A heading that differs only in case is another thread, and the older
  // one, which sorts first, hides neither.
  const uint32_t upper = thread(3, "NEWS OF THE DAY");
  const uint32_t lower = thread(3, "News of the day");
  EXPECT_NE(upper, lower);
  EXPECT_EQ(thread(3, "News of the day"), lower);
  EXPECT_EQ(thread(3, "NEWS OF THE DAY"), upper);
  EXPECT_EQ(Threads.records(), 6);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(StoreHelpers, MessageIdsAreMatchedReservedAndTheirFailedAddIsToldApart) {
  tempId("<a@x>", 500);  // an article
  tempId("<A@X>", 501);  // a reply's reference to it, in other letter case
  tempId("<z@x>", 502);
  uint32_t n = 500;
  uint8_t isNew = 0;
  EXPECT_EQ(FindIdStr(FindIdOwn, n, isNew), FindIdFound);
  EXPECT_EQ(isNew, 1);
  EXPECT_EQ(n, 500u);

  // The reference finds it, not yet stored.
  uint32_t thread = 9;
  rt::Str<60> address, name;
  rt::Str<10> alpha;
  n = 501;
  EXPECT_EQ(FindIdStr(FindIdReply, n, isNew, thread, address, name, alpha), FindIdFound);
  EXPECT_EQ(isNew, 1);
  EXPECT_EQ(n, 500u);
  EXPECT_EQ(thread, 0u);
  EXPECT_EQ(alpha.clip(), "0");

  // Stored, with its sender known: the reply takes its thread and author.
  header(500, 77, 42, "Berg");
  Person.clear();
  PER.PERSONID = 42;
  PER.FIRSTNAME = "";
  PER.LASTNAME = "Berg";
  PER.ADDRESS = "berg@x.org";
  PER.PERSONSTRING = "BERG BERG@X.ORG";
  ASSERT_EQ(Person.add(), 0);
  n = 501;
  EXPECT_EQ(FindIdStr(FindIdReply, n, isNew, thread, address, name, alpha), FindIdFound);
  EXPECT_EQ(isNew, 0);
  EXPECT_EQ(n, 500u);
  EXPECT_EQ(thread, 77u);
  EXPECT_EQ(alpha.clip(), "Start");
  EXPECT_EQ(name.clip(), "Berg");  // no blank before a last name alone
  EXPECT_EQ(address.clip(), "berg@x.org");

  // The article again: a duplicate, unless reimport is on.
  n = 500;
  EXPECT_EQ(FindIdStr(FindIdOwn, n, isNew), FindIdSkip);
  ImportReimport = 1;
  n = 500;
  EXPECT_EQ(FindIdStr(FindIdOwn, n, isNew), FindIdFound);
  EXPECT_EQ(isNew, 0);
  ImportReimport = 0;

  // No TempID row.
  n = 999;
  EXPECT_EQ(FindIdStr(FindIdOwn, n, isNew), FindIdSkip);
  n = 999;
  EXPECT_EQ(FindIdStr(FindIdReply, n, isNew, thread, address, name, alpha), FindIdSkip);
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(boxes.shown.empty());

  // A number another Message-ID holds already: the add fails, which is no duplicate.
  MsgString.clear();
  MST.IDSTRING = "<other@x>";
  MST.MSGNUMBER = 502;
  ASSERT_EQ(MsgString.add(), 0);
  n = 502;
  EXPECT_EQ(FindIdStr(FindIdOwn, n, isNew), FindIdFailed);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("The last transaction is rolled back."), std::string::npos);
}

TEST_F(StoreHelpers, PersonCountsAreCountedAgainByExactShortNameAndId) {
  // A header of another letter case with the same ID sorts first (the
  // newest) and is not counted; it hides none of the others.
  mail(9, 7, "BERG", 1, "Owner");
  mail(2, 7, "Berg", 1, "Owner");
  mail(3, 7, "Berg", 1, "Owner");
  mail(4, 7, "Berg", 1, "Owner");
  mail(5, 1, "Owner", 7, "Berg");
  mail(6, 1, "Owner", 7, "Berg");
  mail(7, 8, "Berg", 1, "Owner");  // another person of the same name
  struct Case {
    uint32_t id, from, to;
    uint8_t keepEmpty, result;
    uint32_t newFrom, newTo;
  } cases[] = {
      {7, 3, 2, 0, RecountSame, 3, 2},     {7, 0, 0, 0, RecountChanged, 3, 2},
      {9, 4, 4, 0, RecountNoMessages, 4, 4}, {9, 4, 4, 1, RecountChanged, 0, 0},
      {9, 0, 0, 1, RecountChanged, 0, 0},  {9, 4, 4, 5, RecountSame, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << "/" << c.from << "/" << int(c.keepEmpty));
    person(c.id, "Berg", c.from, c.to);
    EXPECT_EQ(CFromToMail(c.keepEmpty), c.result);
    EXPECT_EQ(uint32_t{PER.FROMCOUNT}, c.newFrom);
    EXPECT_EQ(uint32_t{PER.TOCOUNT}, c.newTo);
  }

  // A forum person, through its entry point; without messages the stored counts stay.
  header(11, 1, 7, "Berg");
  header(13, 1, 7, "BERG");
  header(12, 1, 3, "Cy", 7, "Berg");
  person(7, "Berg", 0, 0);
  EXPECT_EQ(SemaFore(SemaFFromToMsg), RecountChanged);
  EXPECT_EQ(uint32_t{PER.FROMCOUNT}, 1u);
  EXPECT_EQ(uint32_t{PER.TOCOUNT}, 1u);
  person(9, "Berg", 5, 0);
  EXPECT_EQ(FFromToMsg(), RecountNoMessages);
  EXPECT_EQ(uint32_t{PER.FROMCOUNT}, 5u);
}

}  // namespace

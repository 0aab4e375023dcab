// The recode worker over a small forum and a small mail database: topics
// attached to a thread and removed again, a section marked delete and back
// to normal (one record without a date filter, each message with one), the
// database mark, a record it cannot change, a mail partner and a sender, the
// flushes of a long run; the store's invariants hold after each run.
#include "vmfil32/export/recodeset.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/vmfil32/import/store_invariants.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "tests/vmfil32/store/topic_fixture.h"
#include "vmfil32/export/copymsg.h"
#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/topic_files.h"

namespace {

constexpr uint32_t kForumDb = 300001;
constexpr uint32_t kMailDb = 300002;
constexpr FileNumber kFiles[] = {FnMsgNmbr, FnMsgText, FnPerson, FnSections, FnThreads,
                                 FnSIndex,  FnMail,    FnCodes,  FnMasIdx,   FnSearch};

class RecodeTest : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    OP_CLOSE(OpOpenShared, FnForums);
    storetest::addForumsRow(kForumDb, "Bakers Forum", 1, KindForum);
    Mem.ForumNumber = kForumDb;
    Mem.ForumType = KindForum;
    Mem.Description = "Bakers Forum";
    for (int f : kFiles) OP_CLOSE(OpOpenShared, f);
    addPerson(1, "Archer", "alice@example.org");
    addPerson(2, "Baker", "76543,210");
    addSection(10, 1, "General");
    addSection(20, 2, "Recipes");
    addThread(100, 10, "Bread");
    addThread(200, 20, "Cakes");
    // Thread 100: messages 1-3 (days 10, 20, 30); thread 200: messages 4-5.
    addMessage(1, 100, 1, 2, 10);
    addMessage(2, 100, 2, 1, 20);
    addMessage(3, 100, 1, 2, 30);
    addMessage(4, 200, 2, 1, 15);
    addMessage(5, 200, 1, 2, 25);
    topictest::addTopic(7, "Sourdough");
  }
  void TearDown() override {
    RecodeMessageSet(ActionNormal, PhaseClose, ScopeMessage, 0);
    StoreTest::TearDown();
  }

  static void addPerson(uint32_t id, const char* last, const char* address) {
    Person.clear();
    PER.PERSONID = id;
    PER.LASTNAME = last;
    PER.ADDRESS = address;
    PER.PERSONSTRING = std::string(last) + " " + address;
    ASSERT_EQ(Person.add(), 0);
  }
  static void addSection(uint32_t id, uint8_t number, const char* name) {
    Sections.clear();
    SEC.SECSYSID = id;
    SEC.SECTIONNUMBER = number;
    SEC.DESCRIPTION = name;
    ASSERT_EQ(Sections.add(), 0);
  }
  static void addThread(uint32_t id, uint32_t section, const char* heading) {
    Threads.clear();
    THR.THREADNUMBER = id;
    THR.SECSYSID = section;
    THR.setHEADING(heading);
    ASSERT_EQ(Threads.add(), 0);
  }
  static void addMessage(uint32_t id, uint32_t thread, uint32_t from, uint32_t to, int32_t date) {
    MsgNmbr.clear();
    MSG.MSGNUMBER = id;
    MSG.THREADNUMBER = thread;
    MSG.SECSYSID = thread == 100 ? 10 : 20;
    MSG.THREADALPHA = thread == 100 ? "BREAD" : "CAKES";
    MSG.FROMID = from;
    MSG.FROMALPHA = from == 1 ? "ARCHER" : "BAKER";
    MSG.TOID = to;
    MSG.TOALPHA = to == 1 ? "ARCHER" : "BAKER";
    MSG.DATE = date;
    ASSERT_EQ(MsgNmbr.add(), 0);
    MsgText.clear();
    TXT.MSGNUMBER = id;
    TXT_MsgText = "text " + std::to_string(id);
    ASSERT_EQ(MsgText.add(), 0);
  }
  // Runs the worker to its end; the calls it took.
  static int run(uint8_t action, uint8_t scope, uint32_t current, int32_t topic = 0, int32_t from = 0,
                 int32_t to = 0) {
    const std::optional<uint8_t> filter = from ? std::optional<uint8_t>(1) : std::nullopt;
    int calls = 1;
    uint8_t done = RecodeMessageSet(action, PhaseOpen, scope, current, to, from, filter, topic);
    while (!done) {
      done = RecodeMessageSet(action, PhaseNext, scope, current, to, from, filter, topic);
      ++calls;
    }
    return calls;
  }
  static std::set<uint32_t> linked(uint32_t topic) {
    std::set<uint32_t> out;
    for (const SIndexRecord& r : storecheck::rows<SIndexRecord>(SIndex))
      if (r.ID == topic) out.insert(r.MSGNUMBER);
    return out;
  }
  static std::vector<int> messageMarks() {
    std::vector<int> out;
    for (uint32_t id = 1; id <= 5; ++id) {
      MSG.MSGNUMBER = id;
      out.push_back(MsgNmbr.get(MSG_IdKey) == 0 ? MSG.DUMMY : -1);
    }
    return out;
  }
  static int markOf(rt::RecordFile& file, const rt::Key& key, const uint8_t& field) {
    return file.get(key) == 0 ? field : -1;
  }
  static int sectionMark(uint32_t id) {
    SEC.SECSYSID = id;
    return markOf(Sections, SEC_SysIdKey, SEC.DUMMY);
  }
  static int threadMark(uint32_t id) {
    THR.THREADNUMBER = id;
    return markOf(Threads, THR_ThreadKey, THR.DUMMY);
  }
  static void expectSound() {
    FOR.ID = Mem.ForumNumber;
    ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
    EXPECT_EQ(storecheck::problems(FOR, storecheck::Check::Links), std::vector<std::string>{});
  }
};

TEST_F(RecodeTest, ClassifyThenRemoveATopicOverAThread) {
  topictest::attachTopic(7, 2);  // already linked: not added twice
  run(ActionAttachTopic, ScopeThread, 1, 7);
  EXPECT_EQ(linked(7), (std::set<uint32_t>{1, 2, 3}));
  EXPECT_EQ(RecodeMessageSetCounts().changed, 2);
  run(ActionAttachTopic, ScopeThread, 3, 7);
  EXPECT_EQ(linked(7), (std::set<uint32_t>{1, 2, 3}));
  EXPECT_EQ(RecodeMessageSetCounts().changed, 0);
  expectSound();
  // Removing: the thread's links go, a message without one is left alone.
  run(ActionRemoveTopic, ScopeSection, 4, 7);
  EXPECT_EQ(RecodeMessageSetCounts().changed, 0);
  run(ActionRemoveTopic, ScopeThread, 2, 7);
  EXPECT_TRUE(linked(7).empty());
  EXPECT_EQ(RecodeMessageSetCounts().changed, 3);
  EXPECT_EQ(RecodeMessageSetCounts().failed, 0);
  expectSound();
  // The topic count is the count's business, not this worker's.
  COD.TYPE = CodeTopic;
  COD.INDEX = "Sourdough";
  ASSERT_EQ(Codes.get(COD_ClassKey), 0);
  EXPECT_EQ(uint32_t{COD.COUNT}, 0u);
}

TEST_F(RecodeTest, ASectionMarkedDeleteAndBack) {
  // Without a date filter the section's own record carries the mark.
  EXPECT_EQ(run(ActionDelete, ScopeSection, 4), 1);
  EXPECT_EQ(sectionMark(20), 2);
  EXPECT_EQ(sectionMark(10), 0);
  EXPECT_EQ(messageMarks(), (std::vector<int>{0, 0, 0, 0, 0}));
  expectSound();
  run(ActionNormal, ScopeSection, 5);
  EXPECT_EQ(sectionMark(20), 0);
  // With a date filter each message of the range is marked instead.
  run(ActionKeep, ScopeThread, 1, 0, 15, 30);
  EXPECT_EQ(threadMark(100), 0);
  EXPECT_EQ(messageMarks(), (std::vector<int>{0, 1, 1, 0, 0}));
  run(ActionDelete, ScopeSection, 4, 0, 16, 30);
  EXPECT_EQ(messageMarks(), (std::vector<int>{0, 1, 1, 0, 2}));
  run(ActionNormal, ScopeDatabase, 1, 0, 1, 100);
  EXPECT_EQ(messageMarks(), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(RecodeMessageSetCounts().changed, 5);
  expectSound();
}

TEST_F(RecodeTest, TheDatabaseMarkAndTheMessageScope) {
  Mem.ForumCheck = 2;
  run(ActionKeep, ScopeDatabase, 1);
  FOR.ID = kForumDb;
  ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
  EXPECT_EQ(FOR.DUMMY, 1);
  EXPECT_EQ(Mem.ForumCheck, 1);
  run(ActionNormal, ScopeDatabase, 1);
  EXPECT_EQ(Mem.ForumCheck, 0);
  // One message, inside and outside the date range.
  run(ActionDelete, ScopeMessage, 3, 0, 1, 29);
  EXPECT_EQ(messageMarks()[2], 0);
  run(ActionDelete, ScopeMessage, 3);
  EXPECT_EQ(messageMarks()[2], 2);
  // A thread whose record is gone cannot take the mark: counted as failed.
  addMessage(6, 300, 1, 2, 40);
  run(ActionKeep, ScopeThread, 6);
  EXPECT_EQ(RecodeMessageSetCounts().changed, 0);
  EXPECT_EQ(RecodeMessageSetCounts().failed, 1);
  // A current message that cannot be read changes nothing.
  EXPECT_EQ(run(ActionKeep, ScopeDatabase, 99), 1);
  EXPECT_EQ(RecodeMessageSetCounts().changed, 0);
}

// A mail database: the partner's person record carries the mark of the
// partner's mails; marking by sender goes message by message.
TEST_F(RecodeTest, MailPartnerAndSender) {
  storetest::addForumsRow(kMailDb, "Office Mail", 2, KindMail);
  FOR.ID = kMailDb;
  ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
  FOR.PERSONID = 1;  // the owner
  ASSERT_EQ(Forums.put(), 0);
  for (int f : kFiles) OP_CLOSE(OpCloseCounted, f);
  Mem.Dirnamn = "F2";
  Mem.ForumNumber = kMailDb;
  Mem.ForumType = KindMail;
  std::filesystem::create_directories(root + "/data/F2");
  for (int f : kFiles) OP_CLOSE(OpOpenShared, f);
  addPerson(1, "Owner", "owner@example.com");
  addPerson(2, "Archer", "alice@example.org");
  for (uint32_t id = 1; id <= 3; ++id) {
    Mail.clear();
    MAI.MAILID = id;
    MAI.DATE = int32_t(id) * 10;
    MAI.FROMID = id == 2 ? 1 : 2;
    MAI.FROMALPHA = id == 2 ? "OWNER" : "ARCHER";
    MAI.TOID = id == 2 ? 2 : 1;
    MAI.TOALPHA = id == 2 ? "ARCHER" : "OWNER";
    MAI.PAIRID = 2;
    MAI.PAIRALPHA = "ARCHER";
    ASSERT_EQ(Mail.add(), 0);
    MsgText.clear();
    TXT.MSGNUMBER = id;
    TXT_MsgText = "mail";
    ASSERT_EQ(MsgText.add(), 0);
  }
  run(ActionKeep, ScopeThread, 1);
  PER.PERSONID = 2;
  ASSERT_EQ(Person.get(PER_PersonKey), 0);
  EXPECT_EQ(PER.DUMMY, 1);
  run(ActionDelete, ScopeSender, 1);
  std::vector<int> marks;
  for (uint32_t id = 1; id <= 3; ++id) {
    MAI.MAILID = id;
    marks.push_back(Mail.get(MAI_IdKey) == 0 ? MAI.DUMMY : -1);
  }
  EXPECT_EQ(marks, (std::vector<int>{2, 0, 2}));
  expectSound();
}

// 1000 messages: the buffered writes go out after the 401st and 802nd
// calls and at the end.
TEST_F(RecodeTest, ALongRunFlushesThreeTimes) {
  for (uint32_t id = 6; id <= 1000; ++id) addMessage(id, 200, 1, 2, 40);
  run(ActionDelete, ScopeDatabase, 1, 0, 1, 100);
  EXPECT_EQ(RecodeMessageSetCounts().changed, 1000);
  EXPECT_EQ(RecodeMessageSetCounts().flushes, 3);
  run(ActionAttachTopic, ScopeSender, 1, 7);
  EXPECT_EQ(RecodeMessageSetCounts().flushes, 3);
  EXPECT_EQ(linked(7).size(), 998u);
  expectSound();
}

}  // namespace

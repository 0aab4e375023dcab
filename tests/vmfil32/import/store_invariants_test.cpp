/*
 * Shows that the store checker notices each kind of damage in a table of cases. The fixture
 * imports a small sound store, a case then damages one of its databases by writing straight to the
 * record files, and the checker must answer with a line that begins as the case expects. A further
 * test makes sure the undamaged store gives no findings. The cases work through the global record
 * buffers, so they need the files of the right database open and its row in FOR, which the
 * parameterised test arranges.
 */
#include "tests/vmfil32/import/store_invariants.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/vmfil32/import/storing_fixture.h"
#include "vmfil32/store/wordindex_files.h"

namespace {

using importtest::Msg;

// One way a store can be broken and the line the checker must give for it.
struct Broken {
  // Becomes part of the test's name, so it must be unique and consist of letters, digits and
  // underscores, as GoogleTest demands.
  const char* name;
  const char* database;  // "forum" or "mail"
  // Runs with the database's files open and its row in FOR.
  std::function<void()> breakIt;
  std::string expected;  // the start of one line
};

// Reads a record by its key from the buffer's values; the test fails when absent.
void read(rt::RecordFile& file, const rt::Key& key) { ASSERT_EQ(file.get(key), 0) << file.name(); }

// Erasing applies to the record read last, so the text is first fetched by its key.
void eraseText(uint32_t id) {
  MsgText.clear();
  TXT.MSGNUMBER = id;
  read(MsgText, TXT_IdKey);
  ASSERT_EQ(MsgText.erase(), 0);
}

// The text stays behind. The stored counts go wrong as well, so the checker gives more lines than
// the expected one.
void eraseHeader(uint32_t id) {
  MsgNmbr.clear();
  MSG.MSGNUMBER = id;
  read(MsgNmbr, MSG_IdKey);
  ASSERT_EQ(MsgNmbr.erase(), 0);
}

// The buffer is cleared before fill runs, so fields that fill leaves out are blank; fill must
// write to the buffer of this same file.
void addRow(rt::RecordFile& file, const std::function<void()>& fill) {
  file.clear();
  fill();
  ASSERT_EQ(file.add(), 0);
}

// A word of `count` messages that occurs in message `message` alone.
void word(int32_t count, uint32_t message) {
  // The word files are not among those Open handles, so they are opened here, in the directory
  // that is active at the time. With (1, 88) the count is right but the message does not exist;
  // with (2, 1) the message exists but the count claims one too many.
  OP_CLOSE(OpOpenShared, FnWordList, FnMasIdx);
  addRow(WordList, [count] { WOR.WORDID = 1; WOR.THEWORD = "HELLO"; WOR.WORDCOUNT = count; });
  addRow(MasIdx, [message] { MAS.SYSID = message; MAS.WORDID = 1; });
  OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
}

const std::vector<Broken>& cases() {
  static const std::vector<Broken> all = {
      {"TextGone", "forum", [] { eraseText(1); }, "Test Forum: no text of 1"},
      {"HeaderGone", "forum", [] { eraseHeader(2); }, "Test Forum: no header of text 2"},
      {"AliasOfNoPerson", "forum",
       [] { addRow(PLINK, [] { PLI.PERSONSTRING = "X X@Y"; PLI.PERSONID = 999; }); },
       "Test Forum: alias of person 999"},
      {"TopicLinkOfNoMessage", "forum",
       [] { addRow(SIndex, [] { SIN.ID = 5; SIN.MSGNUMBER = 77; }); },
       "Test Forum: topic link of message 77"},
      {"TopicLinkOfNoTopic", "forum",
       [] { addRow(SIndex, [] { SIN.ID = 555; SIN.MSGNUMBER = 1; }); },
       "Test Forum: topic link of topic 555"},
      {"TopicCount", "forum",
       [] {
         // Nothing links to topic 5, so the recount gives 0 against the stored 3.
         addRow(Codes, [] { COD.TYPE = CodeTopic; COD.ID = 5; COD.INDEX = "T"; COD.COUNT = 3; });
       },
       "Test Forum: topic count of T"},
      {"ThreadCount", "forum",
       [] {
         // Takes the first thread in file order and raises its stored count by one, leaving its
         // messages alone.
         Threads.set();
         ASSERT_EQ(Threads.next(), 0);
         THR.MSGCOUNT = THR.MSGCOUNT + 1;
         ASSERT_EQ(Threads.put(), 0);
       },
       "Test Forum: thread count of"},
      {"EmptyThreadLeft", "forum",
       [] {
         // Reading an existing thread first gives the new one a valid section and heading. Its
         // count of 0 is correct too, so only the rule against empty threads can catch it.
         Threads.set();
         ASSERT_EQ(Threads.next(), 0);
         THR.THREADNUMBER = 4242;
         THR.MSGCOUNT = 0;
         ASSERT_EQ(Threads.add(), 0);
       },
       "Test Forum: thread count of"},
      {"SenderGone", "forum",
       [] {
         // Which person comes first in the file is not fixed here, so the expected text stops
         // before the ID.
         Person.set();
         ASSERT_EQ(Person.next(), 0);
         ASSERT_EQ(Person.erase(), 0);
       },
       "Test Forum: person "},
      {"CarbonCopyOfNoMail", "mail",
       [] { addRow(CCRFile, [] { CCR.MAILID = 4242; CCR.R_NAME = "Cy"; }); },
       "Owen Owner: carbon copy of mail 4242"},
      {"OwnerGone", "mail",
       [] {
         // The owner's ID comes from FOR, which is why the test loads that row before the damage
         // is done.
         Person.clear();
         PER.PERSONID = FOR.PERSONID;
         read(Person, PER_PersonKey);
         ASSERT_EQ(Person.erase(), 0);
       },
       "Owen Owner: no owner person"},
      {"WordOfNoMessage", "forum", [] { word(1, 88); },
       "Test Forum: word occurrence in message 88"},
      {"WordCount", "forum", [] { word(2, 1); }, "Test Forum: word count of HELLO"},
  };
  return all;
}

class StoreInvariants : public importtest::StoringTest,
                        public ::testing::WithParamInterface<Broken> {
 protected:
  // A forum of two messages (a reply) and a mail database of one mail with
  // a carbon copy, both sound.
  void SetUp() override {
    StoringTest::SetUp();
    addMailDatabase("Owen Owner", "owen@home.org");
    Msg mail;
    mail.target = "Owen Owner";
    mail.subject = "Plans";
    mail.from = "Ann";
    mail.fromAddr = "ann@x.org";
    mail.to = "Owen Owner";
    mail.toAddr = "owen@home.org";
    mail.text = "Hello\r\n";
    mail.cc = {{"Bob", "bob@x.org"}};
    import({mail, importtest::forum(1, "Welcome", "Ann"), importtest::forum(2, "Re", "Bob", 1)});
    // A failed import would leave nothing to damage, so the set-up stops here.
    ASSERT_EQ(result, 1);
  }
  // Returns a copy, because FOR is a shared buffer that later reads overwrite.
  ForumsRecord row(const std::string& name) {
    database(name);
    return FOR;
  }
};

TEST_F(StoreInvariants, ASoundStoreHasNoProblems) {
  // Asks for Counts, which leaves out topic and word counts and the rule against empty records.
  EXPECT_EQ(storecheck::problems(storecheck::Check::Counts), std::vector<std::string>{});
}

TEST_P(StoreInvariants, EachBrokenInvariantIsReported) {
  const Broken& b = GetParam();
  const ForumsRecord db = row(b.database == std::string("mail") ? "Owen Owner" : "Test Forum");
  {
    // The block closes the files before the checker opens them again for itself.
    Open files(db.DIRNUMBER);  // the database's directory is the active one meanwhile
    FOR = db;
    b.breakIt();
  }
  // Uses the default level Recounted, without which the topic, word and empty thread cases would
  // go unnoticed.
  const std::vector<std::string> got = storecheck::problems(db);
  bool found = false;
  // rfind from position 0 tests whether the line starts with the expected text. One such line is
  // enough, since a single kind of damage often breaks several rules.
  for (const std::string& line : got) found = found || line.rfind(b.expected, 0) == 0;
  EXPECT_TRUE(found) << ::testing::PrintToString(got);
}

INSTANTIATE_TEST_SUITE_P(Table, StoreInvariants, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Broken>& i) { return i.param.name; });

}  // namespace

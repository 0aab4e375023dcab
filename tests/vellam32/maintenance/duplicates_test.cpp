/*
 * Tests the merging of duplicate persons at three depths: the choice of a keeper from lists in
 * memory, the recount of one person's messages, and whole runs of the job over an imported mail or
 * forum database. For a whole run the import comes first, as it creates the database and gives out
 * the ids; persons or mails are then altered by hand to make the duplicates. After the job the
 * host's numbers are compared, then the stored persons, aliases and messages are read again, and a
 * check of the store's consistency ends the test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/vellam32/maintenance/duplicates_fixture.h"
#include "vellam32/maintenance/duplicatesjob.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/purge_mark.h"

namespace {

using importtest::Msg;
using vm::maintenance::MergeEntry;
using vm::maintenance::SuspectEntry;

// Short names keep the marks readable as cells of the tables below.
constexpr uint8_t N = PurgeMarkNormal, K = PurgeMarkKeep, D = PurgeMarkDelete;

// A plain form of SuspectEntry that a table can fill with braces; `last` goes into ALPHA, and the
// mark may be left out where it plays no part.
struct Suspect {
  uint32_t id;
  std::string address;
  uint32_t sent;
  int32_t lastDate;
  std::string last;
  uint8_t mark = N;
};

// An owner of 0 matches no suspect, as the ids start at 1. An empty keeperMarks means that no
// entry may ask for a mark to be written, not that the marks go unchecked.
struct KeeperCase {
  const char* what;
  std::vector<Suspect> suspects;
  uint32_t owner;
  std::map<uint32_t, uint32_t> mergedInto;       // duplicate -> keeper
  std::map<uint32_t, uint8_t> keeperMarks;      // keepers whose mark is written
};

// In the first case person 2 takes over from 1, which sent nothing; person 3 has the later date
// (1002 against 1000) but a blank last name, so 2 stays and both others lead to it. For the marks
// D, N, D the group's result is N while keeper 1 holds D, so N is written; with D, D the keeper
// already has the result and nothing is written.
TEST(ChooseKeepers, KeepsTheLatestSenderTheOwnerOrTheLast) {
  const KeeperCase cases[] = {
      {"a blank last name never replaces a keeper that has one",
       {{1, "A", 0, 0, "One"}, {2, "A", 3, 1000, "Two"}, {3, "A", 2, 1002, ""}}, 0, {{1, 2}, {3, 2}}, {}},
      {"the later message wins", {{1, "A", 1, 10, "One"}, {2, "A", 1, 20, "Two"}}, 0, {{1, 2}}, {}},
      {"an equal date keeps the first", {{1, "A", 1, 20, "One"}, {2, "A", 1, 20, "Two"}}, 0, {{2, 1}}, {}},
      {"a keeper without a last name gives way", {{1, "A", 1, 20, ""}, {2, "A", 1, 10, "Two"}}, 0, {{1, 2}}, {}},
      {"none sent a message: the last stays", {{1, "A", 0, 0, "One"}, {2, "A", 0, 0, "Two"}}, 0, {{1, 2}}, {}},
      {"the owner stays though it sent nothing", {{1, "A", 0, 0, "Own"}, {2, "A", 5, 90, "Two"}}, 1, {{2, 1}}, {}},
      {"the owner stays against a later sender", {{1, "A", 1, 10, "Own"}, {2, "A", 1, 90, "Two"}}, 1, {{2, 1}}, {}},
      {"addresses are apart",
       {{1, "A", 1, 10, "One"}, {2, "A", 0, 0, "Two"}, {3, "B", 0, 0, "Three"}, {4, "B", 1, 5, "Four"}}, 0,
       {{2, 1}, {3, 4}}, {}},
      {"a group's marks: normal over delete",
       {{1, "A", 1, 10, "One", D}, {2, "A", 0, 0, "Two", N}, {3, "A", 0, 0, "Three", D}}, 0,
       {{2, 1}, {3, 1}}, {{1, N}}},
      {"a group's marks: keep over all", {{1, "A", 1, 10, "One", N}, {2, "A", 0, 0, "Two", K}}, 0, {{2, 1}},
       {{1, K}}},
      {"a group's marks: delete only when all are", {{1, "A", 1, 10, "One", D}, {2, "A", 0, 0, "Two", D}}, 0,
       {{2, 1}}, {}},
  };
  for (const KeeperCase& c : cases) {
    std::vector<SuspectEntry> suspects;
    for (const Suspect& s : c.suspects) {
      SuspectEntry e;
      e.ADDRESS = s.address;
      e.PERSONID = s.id;
      e.FROMCOUNT = s.sent;
      e.LASTDATE = s.lastDate;
      e.ALPHA = s.last;
      e.MARK = s.mark;
      suspects.push_back(e);
    }
    std::map<uint32_t, uint32_t> mergedInto;
    std::map<uint32_t, uint8_t> marks;
    for (const MergeEntry& e : vm::maintenance::chooseKeepers(suspects, c.owner)) {
      mergedInto[e.PERSONID] = e.NEWID;
      if (e.WRITEMARK) {
        // A keeper with several duplicates appears in several entries, but only one of them may
        // carry its mark: emplace fails on a second one for the same NEWID.
        EXPECT_TRUE(marks.emplace(e.NEWID, e.KEEPERMARK).second) << c.what;
      }
      for (const Suspect& s : c.suspects) {
        if (s.id == e.NEWID) {
          // Each entry also carries the keeper's last name, which must belong to NEWID and not to
          // the duplicate.
          EXPECT_EQ(e.NEWALPHA.clip(), s.last) << c.what;
        }
      }
    }
    EXPECT_EQ(mergedInto, c.mergedInto) << c.what;
    EXPECT_EQ(marks, c.keeperMarks) << c.what;
  }
}

class Duplicates : public duptest::DuplicatesTest {
 protected:
  // Its assertions end only the helper, so a caller goes on after a failure in it.
  void onePostAndOneAddress();
};

// The person string of a name and address as stored.
std::string key(const std::string& name, const std::string& address) {
  // Clipped like the keys of persons() and aliases(), so that the result can be looked up in both
  // maps.
  return rt::clip(PersonString(name, address));
}

// The scripts pass type 1 for a mail to the owner and 2 for one from the owner. The date also goes
// into the text, and the tests use it to find a mail again after the import.
Msg mail(const std::string& from, const std::string& fromAddr, const std::string& to, const std::string& toAddr,
         uint8_t type, int32_t date) {
  Msg m;
  m.target = "Owen Owner";
  m.subject = "About " + from;
  m.from = from;
  m.fromAddr = fromAddr;
  m.to = to;
  m.toAddr = toAddr;
  m.mailType = type;
  m.date = date;
  m.text = "mail of " + std::to_string(date) + "\r\n";
  return m;
}

// Three spellings of the owner's address (one the owner's own), two of
// another partner's, and a mail from one spelling of the owner to another.
TEST_F(Duplicates, MailPartnersMergeIntoTheOwnerAndTheLatestSender) {
  addMailDatabase("Owen Owner", "owen@home.org");
  import({mail("Ann Berg", "ann@x.org", "Owen Owner", "owen@home.org", 1, 80000),
          mail("Owen O.", "OWEN@home.org", "Owen Owner", "owen@home.org", 1, 80010),
          mail("Owen Owner", "owen@home.org", "O. Owner", "owen@HOME.org", 2, 80020),
          mail("Owen Owner", "owen@home.org", "Annie Berg", "ann@X.org", 2, 80030)});
  ASSERT_EQ(result, 1);
  const ForumsRecord db = activate("Owen Owner");
  const uint32_t owner = db.PERSONID;
  uint32_t ann = 0;
  {
    Open files(db.DIRNUMBER);
    const auto all = persons();
    // The four mails name five spellings: Ann Berg, Annie Berg, Owen Owner, Owen O. and O. Owner.
    ASSERT_EQ(all.size(), 5u);
    ann = all.at(key("Ann Berg", "ann@x.org")).PERSONID;
    // The mail of Owen O. received by O. Owner: both sides are duplicates.
    const PersonRecord other = all.at(key("O. Owner", "owen@HOME.org"));
    Mail.clear();
    for (const MailRecord& m : storecheck::rows<MailRecord>(Mail)) {
      if (m.DATE != 80010) continue;
      MAI.MAILID = m.MAILID;
      // Reading the mail by its id makes it the current record that put() rewrites. The receiver's
      // id and last name change together, as the mail holds both.
      ASSERT_EQ(Mail.get(MAI_IdKey), 0);
      MAI.TOID = other.PERSONID;
      MAI.TOALPHA = other.LASTNAME.view();
      ASSERT_EQ(Mail.put(), 0);
    }
  }
  run();
  EXPECT_EQ(result, 1);
  // Five persons less three merged leave two: Owen O. and O. Owner go into the owner, Annie Berg
  // into Ann Berg, who is the one of the two that sent a mail.
  EXPECT_EQ(host.numbers.existing, 5);
  EXPECT_EQ(host.numbers.merged, 3);
  EXPECT_EQ(host.numbers.removed, 0);
  EXPECT_EQ(host.numbers.remaining, 2);
  EXPECT_EQ(host.status.back(), "The Duplicate Removal Process has finished!");
  {
    Open files(db.DIRNUMBER);
    const auto left = persons();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(uint32_t{left.at(key("Owen Owner", "owen@home.org")).PERSONID}, owner);
    // The mail to Annie Berg (80030) now counts as received by Ann.
    EXPECT_EQ(uint32_t{left.at(key("Ann Berg", "ann@x.org")).TOCOUNT}, 1u);
    // Each person merged away leaves its person string as an alias that leads to the keeper.
    const std::map<std::string, uint32_t> expected = {{key("Owen O.", "OWEN@home.org"), owner},
                                                      {key("O. Owner", "owen@HOME.org"), owner},
                                                      {key("Annie Berg", "ann@X.org"), ann}};
    EXPECT_EQ(aliases(), expected);
    for (const MailRecord& m : storecheck::rows<MailRecord>(Mail)) {
      for (uint32_t id : {uint32_t{m.FROMID}, uint32_t{m.TOID}, uint32_t{m.PAIRID}})
        EXPECT_TRUE(id == owner || id == ann) << m.SUBJECT.clip();
      if (m.DATE == 80010) {
        EXPECT_EQ(uint32_t{m.FROMID}, owner) << "both sides of a mail between two duplicates";
        EXPECT_EQ(uint32_t{m.TOID}, owner) << "both sides of a mail between two duplicates";
      }
    }
  }
  EXPECT_EQ(storecheck::problems(), std::vector<std::string>{});

  // The next import finds the keepers through the aliases.
  import({mail("Annie Berg", "ann@X.org", "Owen Owner", "owen@home.org", 1, 80040),
          mail("Owen Owner", "owen@home.org", "O. Owner", "owen@HOME.org", 2, 80050)});
  ASSERT_EQ(result, 1);
  {
    Open files(db.DIRNUMBER);
    // Both new mails use a spelling that was merged away; without the aliases the import would
    // have added persons for them.
    EXPECT_EQ(persons().size(), 2u);
    int found = 0;
    for (const MailRecord& m : storecheck::rows<MailRecord>(Mail)) {
      if (m.DATE == 80040) {
        ++found;
        EXPECT_EQ(uint32_t{m.FROMID}, ann);
      }
      if (m.DATE == 80050) {
        ++found;
        EXPECT_EQ(uint32_t{m.TOID}, owner);
      }
    }
    // Without this count the test would also pass if neither mail had been stored, as the checks
    // in the loop would not run.
    EXPECT_EQ(found, 2);
  }
  EXPECT_EQ(storecheck::problems(), std::vector<std::string>{});
}

// A recount in slices of three headers gives what one recount at once does.
TEST_F(Duplicates, ARecountInSlicesCountsAsOneAtOnce) {
  addMailDatabase("Owen Owner", "owen@home.org");
  std::vector<Msg> script;
  // For i = 0, 4, 8 and 12 the owner writes, for the other ten Ann does, so one person has 4 sent
  // and 10 received and the other the reverse: 14 in all for each.
  for (int i = 0; i < 14; ++i)
    script.push_back(i % 4 ? mail("Ann Berg", "ann@x.org", "Owen Owner", "owen@home.org", 1, 80000 + i)
                           : mail("Owen Owner", "owen@home.org", "Ann Berg", "ann@x.org", 2, 80000 + i));
  import(script);
  ASSERT_EQ(result, 1);
  const ForumsRecord db = activate("Owen Owner");
  Open files(db.DIRNUMBER);
  for (const auto& [string, p] : persons()) {
    // The recount takes its person from the record buffer, so PER is set before each of the two
    // counts.
    PER = p;
    vm::import::PersonRecount sliced(true);
    int slices = 1;
    while (!sliced.step(3)) ++slices;
    PER = p;
    // Wrong counts put in beforehand show that CFromToMail() really sets both.
    PER.FROMCOUNT = PER.TOCOUNT = 99;
    CFromToMail(1);
    EXPECT_EQ(sliced.sent(), uint32_t{PER.FROMCOUNT}) << string;
    EXPECT_EQ(sliced.received(), uint32_t{PER.TOCOUNT}) << string;
    EXPECT_EQ(sliced.sent() + sliced.received(), 14u) << string;
    // `slices` counts the calls of step(), the finishing one included. Fourteen headers do not fit
    // in one slice of three, so the count must have been resumed several times.
    EXPECT_GE(slices, 4) << string;
  }
}

// The sender's address is left empty, so the persons are found by key(name, "").
Msg post(uint32_t number, const std::string& from, int32_t date, const std::string& to = "All") {
  Msg m = importtest::forum(number, "Topic " + std::to_string(number), from);
  m.fromAddr = "";
  m.to = to;
  m.date = date;
  return m;
}

// Forum members written with user ids in several forms, an address in two
// cases, marks to combine, and members that keep no message.
TEST_F(Duplicates, ForumMembersWithOneUserIdInAnyFormMerge) {
  import({post(1, "Ann Berg", 80000), post(2, "Ann B", 80020), post(3, "Ann Berg", 80010, "Annie"),
          post(4, "Bob", 80000), post(5, "Bobby", 80001), post(6, "Jo Smith", 80000), post(7, "J Smith", 80000)});
  ASSERT_EQ(result, 1);
  const ForumsRecord db = activate("Test Forum");
  {
    Open files(db.DIRNUMBER);
    // Only the address and the mark change; the person string stays, so the lookups by name with
    // an empty address still work after this.
    const auto setAddress = [](const char* name, const char* address, uint8_t mark) {
      changePerson(name, "", [&](PersonRecord& p) {
        p.ADDRESS = address;
        p.DUMMY = mark;
      });
    };
    setAddress("Ann Berg", "12345,678", N);
    setAddress("Ann B", "12345.678", D);
    setAddress("Annie", "[12345, 678]", D);
    setAddress("Bob", "bob@x.org", N);
    setAddress("Bobby", "BOB@X.ORG", N);
    setAddress("Jo Smith", "j.smith", N);     // a named address, not a user id
    setAddress("J Smith", "j,smith", N);
    Person.clear();
    PER.PERSONID = 990001;
    PER.PERSONSTRING = "ZED 99,1";
    PER.LASTNAME = "Zed";
    PER.ADDRESS = "99.1";
    // Nobody shares this address, so the person is removed for want of messages and not merged.
    ASSERT_EQ(Person.add(), 0);  // a member without messages
  }
  run();
  EXPECT_EQ(result, 1);
  // Ann Berg and Annie go into Ann B, whose message of 80020 is later than Ann Berg's last of
  // 80010; Bob (80000) goes into Bobby (80001).
  EXPECT_EQ(host.numbers.merged, 3);
  EXPECT_EQ(host.numbers.removed, 1);
  {
    Open files(db.DIRNUMBER);
    const auto left = persons();
    EXPECT_EQ(left.count("ZED 99,1"), 0u);
    EXPECT_EQ(left.count(key("Ann B", "")), 1u) << "the latest sender is kept";
    const PersonRecord& ann = left.at(key("Ann B", ""));
    // Ann B was given the form with a point and the delete mark; the keeper ends up with the comma
    // form and, since Ann Berg's mark was normal, with the normal mark.
    EXPECT_EQ(ann.ADDRESS.clip(), "12345,678");
    EXPECT_EQ(ann.DUMMY, N);
    // Messages 1 and 3 came from Ann Berg and 2 from Ann B; the one received is message 3, written
    // to Annie.
    EXPECT_EQ(uint32_t{ann.FROMCOUNT}, 3u);
    EXPECT_EQ(uint32_t{ann.TOCOUNT}, 1u);
    EXPECT_EQ(left.count(key("Annie", "")), 0u);
    // A point and a comma are the same only within a user id, so these two stay apart.
    EXPECT_EQ(left.count(key("Jo Smith", "")) + left.count(key("J Smith", "")), 2u);
    EXPECT_EQ(left.count(key("Bobby", "")), 1u);
    EXPECT_EQ(left.count(key("Bob", "")), 0u);
    for (const MsgNmbrRecord& m : storecheck::rows<MsgNmbrRecord>(MsgNmbr)) {
      if (m.MSGNUMBER <= 3) {
        EXPECT_EQ(uint32_t{m.FROMID}, uint32_t{ann.PERSONID}) << m.MSGNUMBER;
      }
    }
  }
  EXPECT_EQ(storecheck::problems(), std::vector<std::string>{});
}

// A run of 120 persons of one address over many batches: each is a
// suspect once, and all but one are merged.
// A forum of one message and 120 persons of one address.
void Duplicates::onePostAndOneAddress() {
  import({post(1, "Ann Berg", 80000)});
  ASSERT_EQ(result, 1);
  const ForumsRecord db = activate("Test Forum");
  Open files(db.DIRNUMBER);
  // The person strings differ while the address is the same, and no message refers to any of these
  // persons.
  for (uint32_t i = 0; i < 120; ++i) {
    Person.clear();
    PER.PERSONID = 900000 + i;
    PER.PERSONSTRING = "P" + std::to_string(i) + " 555,1";
    PER.LASTNAME = "P" + std::to_string(i);
    PER.ADDRESS = "555,1";
    ASSERT_EQ(Person.add(), 0);
  }
}

TEST_F(Duplicates, ARunOfEqualAddressesAcrossBatchesYieldsEachPersonOnce) {
  onePostAndOneAddress();
  // The batches must be smaller than the run of 120 equal addresses, or no batch would end inside
  // it.
  slowestSpeed();
  std::set<uint32_t> suspects;
  size_t listed = 0;
  int ticks = 0;
  run(
      [&](const vm::maintenance::DuplicatesJob& job) {
        ++ticks;
        // The list is taken once, at the first tick that finds the job in this step, when the
        // search for suspects is over.
        if (job.step() == vm::maintenance::CountSuspectMessages && listed == 0) {
          listed = job.suspects().size();
          for (const SuspectEntry& s : job.suspects()) suspects.insert(s.PERSONID);
        }
      },
      0);
  EXPECT_GT(ticks, 6);
  EXPECT_EQ(listed, 120u);
  // A person taken twice at the border of two batches would make the list 121 long while the set
  // stayed at 120, so both sizes are checked.
  EXPECT_EQ(suspects.size(), 120u);
  EXPECT_EQ(host.numbers.merged, 119);
  EXPECT_EQ(host.numbers.removed, 1);  // the keeper has no message either
  EXPECT_EQ(storecheck::problems(), std::vector<std::string>{});
}

// A commit runs on the transaction's thread while the ticks go on; a stop
// meanwhile waits for it: what it wrote stays (the messages re-pointed, no
// person deleted yet) and nothing points at a person that is gone.
TEST_F(Duplicates, AStopWhileACommitRunsKeepsWhatItWrote) {
  onePostAndOneAddress();
  slowestSpeed();
  Open files(database("Test Forum"));
  const int64_t persons = Person.records();
  host = duptest::RecordingHost{};
  vm::maintenance::DuplicatesJob job(host);
  ASSERT_TRUE(job.open());
  ASSERT_TRUE(job.begin());
  // The job is driven by hand, as run() would take it to its end. The loop stops when the step has
  // moved on to the deleting while the commit of the re-pointing is still running.
  while (job.running() && !(job.committing() && job.step() == vm::maintenance::DeleteDuplicatePersons))
    job.tick(vm::TickBudget(0));
  ASSERT_TRUE(job.committing()) << "the commit at the end of the re-pointing";
  job.stop();
  // When stop() returns, the commit is over and the job no longer runs, so the files can be
  // closed.
  EXPECT_FALSE(job.committing());
  EXPECT_FALSE(job.running());
  job.closeFiles();
  EXPECT_EQ(Person.records(), persons);
  // The run was cut short, so only the links are checked here, not everything that is checked
  // after a finished run.
  EXPECT_EQ(storecheck::problems(storecheck::Check::Links), std::vector<std::string>{});
}

}  // namespace

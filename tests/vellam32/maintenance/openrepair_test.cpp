// The repairs that the opening of a database runs after a purge or an
// import that ended early, ticked one budget at a time and stopped part of
// the way: what they committed stays consistent (each word counts the
// occurrences the master index holds; the counts written are right), the
// mark stays, and the next run finishes the work. The box that shows them
// at the opening: its caption, status line and bar while it runs, and its
// Abort.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/vellam32/maintenance/purge_fixture.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/wordindex/purged_words.h"

namespace {

using importtest::Msg;
using Pairs = std::set<std::pair<uint32_t, int32_t>>;

// Records what a job shows, as its window would.
struct Host : vm::JobHost {
  void postToSelf(int) override {}
  void runTimer(bool on) override { timer = on; }
  void showStatus(const std::string& t) override { status.push_back(t); }
  void showProgress(double v, double r) override {
    EXPECT_LE(v, r);
    value = v;
    range = r;
  }
  void jobEnded() override { ++ends; }
  std::vector<std::string> status;
  double value = 0, range = 0;
  bool timer = false;
  int ends = 0;
};

// The words of message n: one shared by all, one by a tenth, one its own.
std::vector<int32_t> wordsOf(uint32_t n) {
  return {1, static_cast<int32_t>(2 + n % 10), static_cast<int32_t>(1000 + n)};
}

class OpenRepair : public purgetest::PurgeTest {
 protected:
  void SetUp() override {
    PurgeTest::SetUp();
    vm::setTickBudgetMilliseconds(0);  // one slice or one message a tick
  }
  void TearDown() override {
    vm::setTickBudgetMilliseconds(vm::kDefaultTickBudgetMs);
    PurgeTest::TearDown();
  }

  // A forum of 120 messages with a word index, whose odd messages are gone
  // as after a purge killed before its word steps; the database is active.
  ForumsRecord purgedForum() {
    std::vector<Msg> script;
    for (uint32_t n = 1; n <= 120; ++n) {
      Msg m = importtest::forum(n, "T" + std::to_string(n), "P" + std::to_string(n % 7));
      m.target = "Repaired";
      script.push_back(m);
    }
    import(script);
    EXPECT_EQ(result, 1);
    ForumsRecord db = row("Repaired");
    const std::set<uint32_t> ids = storecheck::headers(db);
    Open files(db.DIRNUMBER);
    OP_CLOSE(OpOpenShared, FnWordList, FnMasIdx);
    std::map<int32_t, int32_t> counts;
    rt::Transaction t({&WordList, &MasIdx, &MsgNmbr, &MsgText}, 5);
    for (uint32_t id : ids)
      for (int32_t w : wordsOf(id)) {
        MasIdx.clear();
        MAS.SYSID = id;
        MAS.WORDID = static_cast<uint32_t>(w);
        EXPECT_EQ(MasIdx.add(), 0);
        ++counts[w];
      }
    for (const auto& [w, count] : counts) {
      WordList.clear();
      WOR.WORDID = w;
      WOR.THEWORD = "W" + std::to_string(w);
      WOR.WORDCOUNT = count;
      EXPECT_EQ(WordList.add(), 0);
    }
    for (uint32_t id : ids)
      if (id % 2 == 1) {
        MsgNmbr.clear();
        MSG.MSGNUMBER = id;
        EXPECT_EQ(MsgNmbr.eraseByKey(MSG_IdKey, 1), 1);
      }
    EXPECT_EQ(t.commit(), 0);
    OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
    EXPECT_TRUE(vm::setDatabaseMark(db.ID, MarkPurgedWordsPending, true));
    return activate("Repaired");
  }

  // The pairs stored, and whether each word counts the pairs it has.
  static Pairs pairs(const ForumsRecord& db, bool& countsMatch) {
    Open files(db.DIRNUMBER);
    OP_CLOSE(OpOpenShared, FnWordList, FnMasIdx);
    Pairs stored;
    std::map<int32_t, int32_t> perWord;
    for (const MasIdxRecord& m : storecheck::rows<MasIdxRecord>(MasIdx)) {
      stored.insert({uint32_t{m.SYSID}, static_cast<int32_t>(m.WORDID)});
      ++perWord[static_cast<int32_t>(m.WORDID)];
    }
    std::map<int32_t, int32_t> counted;
    for (const WordListRecord& w : storecheck::rows<WordListRecord>(WordList))
      counted[int32_t{w.WORDID}] = w.WORDCOUNT;
    OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
    countsMatch = counted == perWord;
    return stored;
  }

  static Pairs pairsOf(const std::set<uint32_t>& ids) {
    Pairs p;
    for (uint32_t id : ids)
      for (int32_t w : wordsOf(id)) p.insert({id, w});
    return p;
  }
};

TEST_F(OpenRepair, PurgedWordsStoppedPartWayKeepTheMarkAndAConsistentIndexThenFinish) {
  const ForumsRecord db = purgedForum();
  const std::set<uint32_t> left = storecheck::headers(db);
  const Pairs before = [&] {
    bool ok = false;
    return pairs(db, ok);
  }();
  {
    Host host;
    vm::words::PurgedWordsRepair repair(host);
    ASSERT_TRUE(repair.begin());
    EXPECT_TRUE(host.timer);
    EXPECT_EQ(host.status, std::vector<std::string>{"Purging orphaned word indexes"});
    int ticks = 0;
    while (!repair.over() && host.range != 60) {  // the bar over the 60 messages gone
      repair.tick();
      ++ticks;
    }
    for (int i = 0; i < 10; ++i) repair.tick();  // ten of them out, in the open stretch
    EXPECT_EQ(host.value, 10);
    EXPECT_GT(ticks, 0);
    repair.stop();
    EXPECT_TRUE(repair.over());
    EXPECT_FALSE(repair.repaired());
    EXPECT_EQ(host.ends, 1);
    EXPECT_FALSE(host.timer);
  }
  EXPECT_EQ(vm::databaseMarks(db.ID), MarkPurgedWordsPending);
  bool countsMatch = false;
  EXPECT_EQ(pairs(db, countsMatch), before);  // the stretch not committed is rolled back
  EXPECT_TRUE(countsMatch);
  EXPECT_EQ(storecheck::headers(db), left);

  Host host;
  vm::words::PurgedWordsRepair repair(host);
  ASSERT_TRUE(repair.begin());
  while (!repair.over()) repair.tick();
  EXPECT_TRUE(repair.repaired());
  EXPECT_EQ(repair.removedMessages(), 60u);
  EXPECT_EQ(host.ends, 1);
  EXPECT_EQ(vm::databaseMarks(db.ID), 0);
  EXPECT_EQ(pairs(db, countsMatch), pairsOf(left));
  EXPECT_TRUE(countsMatch);
  // Without the mark there is nothing to repair.
  vm::words::PurgedWordsRepair again(host);
  EXPECT_FALSE(again.begin());
}

TEST_F(OpenRepair, CountsStoppedPartWayKeepTheMarkAndTheNextRunCountsThemAll) {
  std::vector<Msg> script;
  for (uint32_t n = 1; n <= 40; ++n) {
    Msg m = importtest::forum(n, "T" + std::to_string(n % 5), "P" + std::to_string(n % 9));
    m.target = "Counted";
    script.push_back(m);
  }
  import(script);
  ASSERT_EQ(result, 1);
  ForumsRecord db = row("Counted");
  {
    Open files(db.DIRNUMBER);
    rt::Transaction t({&Person}, 5);
    for (const PersonRecord& p : storecheck::rows<PersonRecord>(Person)) {
      Person.clear();
      PER.PERSONID = p.PERSONID;
      ASSERT_EQ(Person.get(PER_PersonKey), 0);
      PER.FROMCOUNT = 99;
      ASSERT_EQ(Person.put(), 0);
    }
    ASSERT_EQ(t.commit(), 0);
  }
  ASSERT_TRUE(vm::setDatabaseMark(db.ID, MarkCountsPending, true));
  db = activate("Counted");
  ASSERT_NE(storecheck::problems(db), std::vector<std::string>{});
  {
    Host host;
    vm::import::PendingCountsRepair repair(host);
    FOR = db;
    ASSERT_TRUE(repair.begin());
    EXPECT_EQ(host.status.back(), "Updating message counts per person");
    repair.stop();
    EXPECT_TRUE(repair.over());
    EXPECT_FALSE(repair.repaired());
    EXPECT_EQ(host.ends, 1);
  }
  EXPECT_EQ(vm::databaseMarks(db.ID), MarkCountsPending);
  Host host;
  vm::import::PendingCountsRepair repair(host);
  FOR = row("Counted");
  ASSERT_TRUE(repair.begin());
  while (!repair.over()) repair.tick();
  const std::set<std::string> shown(host.status.begin(), host.status.end());
  EXPECT_TRUE(repair.repaired());
  EXPECT_EQ(shown, (std::set<std::string>{"Updating message counts per person",
                                          "Updating message counts per thread",
                                          "Updating message counts per section"}));
  EXPECT_EQ(vm::databaseMarks(db.ID), 0);
  EXPECT_EQ(storecheck::problems(row("Counted")), std::vector<std::string>{});
}

// A mail database whose owner receives thousands of mails from one partner
// that comes after a full batch of persons (the counts of all spoilt): the
// recount ticks through each of the two within its budget, a stop inside
// the partner keeps the batch before it written and the partner's batch as
// it was, and the next run ends with the counts of a recount in one go.
TEST_F(OpenRepair, PersonsOfThousandsOfMailsAreCountedAcrossTicksAndAStopWithinOneKeepsItsBatch) {
  constexpr uint32_t kHeavy = 900000, kMails = 2500, kFirstBatch = 200;
  ForumsRecord db = ownerWithThreePartners();
  ASSERT_EQ(result, 1);
  std::vector<uint32_t> later;  // the persons after the first batch
  {
    Open files(db.DIRNUMBER);
    rt::Transaction t({&Person, &Mail, &MsgText}, 5);
    std::vector<PersonRecord> persons = storecheck::rows<PersonRecord>(Person);
    ASSERT_LT(persons.size(), kFirstBatch);
    const PersonRecord owner = *std::find_if(persons.begin(), persons.end(), [&](const PersonRecord& p) {
      return p.PERSONID == db.PERSONID;
    });
    std::vector<PersonRecord> added;
    for (uint32_t id = kHeavy - kFirstBatch; id <= kHeavy + 2; ++id) {
      if (persons.size() + added.size() == kFirstBatch && id < kHeavy) id = kHeavy;
      PersonRecord p{};
      p.PERSONID = id;
      p.LASTNAME = "Heavy" + std::to_string(id);
      p.PERSONSTRING = "HEAVY" + std::to_string(id) + " H@X.ORG";
      added.push_back(p);
      if (persons.size() + added.size() > kFirstBatch) later.push_back(id);
    }
    ASSERT_EQ(later.front(), kHeavy);
    ASSERT_EQ(Person.insertRows(reinterpret_cast<const char*>(added.data()), added.size()), 0);
    addMailsFrom(kHeavy, "Heavy" + std::to_string(kHeavy), owner, kMails);
    spoilPersonCounts();
    ASSERT_EQ(t.commit(), 0);
  }
  ASSERT_TRUE(vm::setDatabaseMark(db.ID, MarkCountsPending, true));
  db = activate("Owner Mail");
  const auto countsOf = [&db] {
    Open files(db.DIRNUMBER);
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> counts;
    for (const PersonRecord& p : storecheck::rows<PersonRecord>(Person))
      counts[uint32_t{p.PERSONID}] = {uint32_t{p.FROMCOUNT}, uint32_t{p.TOCOUNT}};
    return counts;
  };
  {
    Host host;
    vm::import::PendingCountsRepair repair(host);
    FOR = db;
    ASSERT_TRUE(repair.begin());
    int ticks = 0;
    while (!repair.over() && host.value <= kFirstBatch) {  // until the partner's batch is read
      repair.tick();
      ++ticks;
    }
    EXPECT_GT(ticks, static_cast<int>(kFirstBatch) + 1);  // the owner's mails took ticks of their own
    repair.tick();  // within the partner still
    EXPECT_FALSE(repair.over());
    repair.stop();
    EXPECT_FALSE(repair.repaired());
  }
  EXPECT_EQ(vm::databaseMarks(db.ID), MarkCountsPending);
  const auto stopped = countsOf();
  EXPECT_EQ(stopped.at(uint32_t{db.PERSONID}), std::make_pair(0u, kMails + 3));
  for (uint32_t id : later) EXPECT_EQ(stopped.at(id), std::make_pair(99u, 99u)) << id;
  std::vector<std::string> wrong = storecheck::problems(db, storecheck::Check::Counts);
  EXPECT_EQ(wrong.size(), later.size() + 1);  // those persons, and the database's own count
  for (const std::string& w : wrong) EXPECT_TRUE(w.find("HEAVY900") != std::string::npos ||
                                                 w.find("message count") != std::string::npos) << w;

  Host host;
  vm::import::PendingCountsRepair repair(host);
  FOR = row("Owner Mail");
  ASSERT_TRUE(repair.begin());
  while (!repair.over()) repair.tick();
  EXPECT_TRUE(repair.repaired());
  EXPECT_EQ(vm::databaseMarks(db.ID), 0);
  EXPECT_EQ(countsOf().at(kHeavy), std::make_pair(kMails, 0u));
  EXPECT_EQ(storecheck::problems(row("Owner Mail"), storecheck::Check::Counts), std::vector<std::string>{});
}

// The box at the opening: Abort stops the repair, whose mark stays; left
// alone, the box runs it to its end and closes.
TEST_F(OpenRepair, TheBoxOfTheOpeningShowsTheRepairAndItsAbortStopsIt) {
  const ForumsRecord db = purgedForum();
  std::string caption, status;
  int range = 0;
  QTimer::singleShot(0, [&] {
    // The box is up: a few of its ticks later, Abort.
    QTimer::singleShot(50, [&] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      caption = box->windowTitle().toStdString();
      status = box->findChild<QLabel*>()->text().toStdString();
      range = box->findChild<QProgressBar*>()->maximum();
      QPushButton* abort = box->findChild<QPushButton*>();
      EXPECT_EQ(abort->text().toStdString(), "Abort");
      EXPECT_EQ(abort->toolTip().toStdString(), "End this session");
      abort->click();
    });
  });
  vm::words::finishPurgedWords();
  EXPECT_EQ(caption, " Message Purging ");
  EXPECT_EQ(status, "Purging orphaned word indexes");
  EXPECT_GT(range, 0);
  EXPECT_EQ(vm::databaseMarks(db.ID), MarkPurgedWordsPending);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  vm::setTickBudgetMilliseconds(vm::kDefaultTickBudgetMs);
  vm::words::finishPurgedWords();
  EXPECT_EQ(vm::databaseMarks(db.ID), 0);
  bool countsMatch = false;
  EXPECT_EQ(pairs(db, countsMatch), pairsOf(storecheck::headers(db)));
  EXPECT_TRUE(countsMatch);
}

}  // namespace

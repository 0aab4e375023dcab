// Purges ended as a crash would (SIGKILL of a process that runs the purge,
// once a commit of the step named has ended, found by the purge's own
// progress): the database keeps its mark, and the next open, the next
// purge or the indexing state check takes the occurrences of what was
// deleted out of the word index, with their words' counts, so that the
// index equals, pair by pair and count by count, the one the surviving
// messages make. Nothing marked keep goes, and the purge that completes
// leaves every count right.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/vellam32/maintenance/purge_fixture.h"
#include "vellam32/frame/activedb.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/persons.h"
#include "vmfil32/wordindex/fixup.h"

namespace {

using importtest::Msg;
using Problems = std::vector<std::string>;
using Pairs = std::set<std::pair<uint32_t, int32_t>>;
using vm::maintenance::PurgeStep;
namespace ms = vm::maintenance;

// The words of message n: two shared with other messages, one its own.
std::vector<int32_t> wordsOf(uint32_t n) {
  return {static_cast<int32_t>(1 + n % 50), static_cast<int32_t>(51 + n % 37),
          static_cast<int32_t>(1000 + n)};
}

enum class Repair { Open, Purge, Check };

struct Case {
  uint8_t step;
  Repair repair;
};

// Each deleting step deletes about 240 messages (more than one commit at
// 400 changes), each message with three word occurrences.
constexpr int kThreads = 80;

class PurgeCrash : public purgetest::PurgeTest {
 protected:
  // A forum whose threads marked delete (step 16), messages marked delete
  // (17) and section marked delete (25) each take about 240 messages; every
  // tenth thread of them keeps a message marked keep, and the section
  // marked delete has threads marked keep.
  ForumsRecord forumDatabase(const std::string& name) {
    std::vector<Msg> script;
    uint32_t n = 0;
    auto add = [&](int section, int thread, int count) {
      const uint32_t first = n + 1;
      for (int m = 0; m < count; ++m) {
        ++n;
        Msg msg = importtest::forum(n, "T" + std::to_string(section) + "." + std::to_string(thread),
                                    "P" + std::to_string(n % 40), m ? first : 0,
                                    static_cast<uint8_t>(section), "S" + std::to_string(section));
        msg.target = name;
        script.push_back(msg);
      }
    };
    for (int t = 0; t < 3 * kThreads; ++t) add(1, t, t < kThreads ? 3 : t < 2 * kThreads ? 4 : 1);
    for (int t = 0; t < kThreads + 5; ++t) add(2, t, 3);
    import(script);
    EXPECT_EQ(result, 1);
    const ForumsRecord db = row(name);
    Open files(db.DIRNUMBER);
    rt::Transaction marks({&MsgNmbr, &Threads, &Sections}, 5);
    std::map<std::string, std::vector<uint32_t>> threads;
    for (const MsgNmbrRecord& m : storecheck::rows<MsgNmbrRecord>(MsgNmbr)) {
      Threads.clear();
      THR.THREADNUMBER = m.THREADNUMBER;
      EXPECT_EQ(Threads.get(THR_ThreadKey), 0);
      threads[std::string(THR.HEADING())].push_back(m.MSGNUMBER);
    }
    for (auto& [heading, ids] : threads) {
      std::sort(ids.begin(), ids.end());
      const int section = heading[1] - '0';
      const int t = std::stoi(heading.substr(3));
      if (section == 2) {
        if (t == 0) markSectionOf(ids[0], PurgeMarkDelete);
        if (t >= kThreads) markThreadOf(ids[0], PurgeMarkKeep);
      } else if (t < kThreads) {
        markThreadOf(ids[0], PurgeMarkDelete);
        if (t % 10 == 0) markMessage(ids[2], PurgeMarkKeep);
      } else if (t < 2 * kThreads) {
        for (size_t m = 1; m < ids.size(); ++m) markMessage(ids[m], PurgeMarkDelete);
      }
    }
    EXPECT_EQ(marks.commit(), 0);
    return db;
  }

  // A mail database whose partners marked delete (step 4) and mails marked
  // delete (5) each take about 240 mails; each partner marked delete keeps
  // one mail marked keep.
  ForumsRecord mailDatabase(const std::string& name) {
    addMailDatabase(name, "owner@home.org");
    std::vector<Msg> script;
    for (int p = 0; p < 60; ++p)
      for (int m = 0; m < (p < 30 ? 9 : 10); ++m) {
        Msg a;
        a.target = name;
        a.subject = "Mail " + std::to_string(p) + "." + std::to_string(m);
        a.from = "P" + std::to_string(p);
        a.fromAddr = "p" + std::to_string(p) + "@x.org";
        a.to = name;
        a.toAddr = "owner@home.org";
        a.text = "Text of " + a.subject + "\r\n";
        a.time = 3600000 + 6000 * m;
        script.push_back(a);
      }
    import(script);
    EXPECT_EQ(result, 1);
    const ForumsRecord db = row(name);
    Open files(db.DIRNUMBER);
    rt::Transaction marks({&Mail, &Person}, 5);
    for (const MailRecord& m : storecheck::rows<MailRecord>(Mail)) {
      const std::string subject = m.SUBJECT.clip();
      const int p = std::stoi(subject.substr(5)), k = std::stoi(subject.substr(subject.find('.') + 1));
      const uint8_t value = p < 30 ? (k == 0 ? PurgeMarkKeep : PurgeMarkNormal)
                                   : (k < 8 ? PurgeMarkDelete : PurgeMarkNormal);
      Mail.clear();
      MAI.MAILID = m.MAILID;
      mark(Mail, MAI_IdKey, MAI.DUMMY, value);
    }
    for (int p = 0; p < 30; ++p) {
      Person.clear();
      PER.PERSONSTRING = PersonString("P" + std::to_string(p), "p" + std::to_string(p) + "@x.org");
      mark(Person, PER_StringKey, PER.DUMMY, PurgeMarkDelete);
    }
    EXPECT_EQ(marks.commit(), 0);
    return db;
  }

  // The word index of the messages: the words of each (wordsOf).
  static void index(const ForumsRecord& db) {
    const std::set<uint32_t> ids = storecheck::headers(db);
    Open files(db.DIRNUMBER);
    OP_CLOSE(OpOpenShared, FnWordList, FnMasIdx);
    std::vector<MasIdxRecord> pairs;
    std::map<int32_t, int32_t> counts;
    for (uint32_t id : ids)
      for (int32_t w : wordsOf(id)) {
        MasIdxRecord m{};
        m.SYSID = id;
        m.WORDID = static_cast<uint32_t>(w);
        pairs.push_back(m);
        ++counts[w];
      }
    std::vector<WordListRecord> words;
    for (const auto& [w, count] : counts) {
      WordListRecord r{};
      r.WORDID = w;
      r.THEWORD = "W" + std::to_string(w);
      r.WORDCOUNT = count;
      words.push_back(r);
    }
    rt::Transaction t({&WordList, &MasIdx}, 5);
    EXPECT_EQ(MasIdx.insertRows(reinterpret_cast<const char*>(pairs.data()), pairs.size()), 0);
    EXPECT_EQ(WordList.insertRows(reinterpret_cast<const char*>(words.data()), words.size()), 0);
    EXPECT_EQ(t.commit(), 0);
    OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
  }

  // The stored index equals the one the surviving messages make.
  static void expectIndexOfSurvivors(const ForumsRecord& db) {
    Pairs expected;
    std::map<int32_t, int32_t> counts;
    for (uint32_t id : storecheck::headers(db))
      for (int32_t w : wordsOf(id)) {
        expected.insert({id, w});
        ++counts[w];
      }
    Open files(db.DIRNUMBER);
    OP_CLOSE(OpOpenShared, FnWordList, FnMasIdx);
    Pairs stored;
    for (const MasIdxRecord& m : storecheck::rows<MasIdxRecord>(MasIdx))
      stored.insert({uint32_t{m.SYSID}, static_cast<int32_t>(m.WORDID)});
    std::map<int32_t, int32_t> storedCounts;
    for (const WordListRecord& w : storecheck::rows<WordListRecord>(WordList))
      storedCounts[int32_t{w.WORDID}] = w.WORDCOUNT;
    OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
    EXPECT_EQ(stored.size(), expected.size());
    EXPECT_TRUE(stored == expected) << "the pairs differ";
    EXPECT_EQ(storedCounts, counts);
  }

  void repair(const std::string& name, Repair how) {
    ForumsRecord db = activate(name);
    uint8_t state = 0;
    uint32_t position = db.LASTMSGID, count = db.RECSLASTTIME;
    switch (how) {
      case Repair::Open:
        FOR = db;
        v32::makeActive();
        break;
      case Repair::Check:
        FOR = db;
        LPIndexFixup(state, position, count, 1, 0);
        break;
      case Repair::Purge:
        run(RequestPurge);
        EXPECT_EQ(result, 1);
        break;
    }
  }

  void killAndRepair(char kind, const Case& c) {
    const std::string name = std::string(kind == 'F' ? "Forum " : "Mail ") + std::to_string(c.step);
    SCOPED_TRACE(name);
    const ForumsRecord db = kind == 'F' ? forumDatabase(name) : mailDatabase(name);
    index(db);
    const std::set<uint32_t> before = storecheck::headers(db), kept = storecheck::keptByMarks(db, false);
    crashAt(db, "purge", c.step);
    const std::set<uint32_t> left = storecheck::headers(db);
    EXPECT_LT(left.size(), before.size());
    EXPECT_TRUE(std::includes(left.begin(), left.end(), kept.begin(), kept.end()));
    EXPECT_EQ(vm::databaseMarks(db.ID), MarkPurgedWordsPending);
    repair(name, c.repair);
    EXPECT_EQ(vm::databaseMarks(db.ID), 0);
    expectIndexOfSurvivors(db);
    EXPECT_EQ(storecheck::problems(row(name), storecheck::Check::Links), Problems{});
    // The purge completes: only what its marks keep is left, every count
    // is right.
    activate(name);
    run(RequestPurge);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(storecheck::headers(db), kept);
    expectIndexOfSurvivors(db);
    EXPECT_EQ(storecheck::problems(row(name)), Problems{});
  }
};

TEST_F(PurgeCrash, AForumPurgeKilledInAnyDeletingOrWordStepIsRepaired) {
  for (const Case& c : {Case{ms::StepDeleteObsoleteThreads, Repair::Open},
                        Case{ms::StepDeleteObsoleteMessages, Repair::Purge},
                        Case{ms::StepDeleteSectionMessages, Repair::Check},
                        Case{ms::StepPurgeOrphanWordIndexes, Repair::Purge},
                        Case{ms::StepUpdateWordCounts, Repair::Open}})
    killAndRepair('F', c);
}

TEST_F(PurgeCrash, AMailPurgeKilledInAnyDeletingOrWordStepIsRepaired) {
  for (const Case& c : {Case{ms::StepDeleteObsoletePersonMail, Repair::Check},
                        Case{ms::StepDeleteObsoleteMail, Repair::Open},
                        Case{ms::StepPurgeOrphanWordIndexes, Repair::Check}})
    killAndRepair('M', c);
}

}  // namespace

// Databases of every kind for the purge and count tests: imported through
// the storing pass, then marked, given topics, aliases and a word index by
// hand; and the job run to its end with a recording host.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "runtime/records/transaction.h"
#include "tests/vmfil32/import/store_invariants.h"
#include "tests/vellam32/maintenance/job_fixture.h"
#include "tests/vmfil32/import/storing_fixture.h"
#include "vellam32/maintenance/purgejob.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/purge_mark.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/wordindex_files.h"

namespace purgetest {

using importtest::Msg;

struct RecordingHost : jobtest::Recording<vm::maintenance::PurgeHost> {
  void showNumbers(int64_t a, int64_t b, int64_t c) override { numbers = {a, b, c}; }
  void enableAbort(bool on) override { abortEnabled = on; }
  std::vector<int64_t> numbers;
  bool abortEnabled = true;
};

class PurgeTest : public jobtest::JobTest {
 protected:
  // One job over the active database from Start to its end; the messages
  // it deleted.
  int64_t run(int32_t request, int weeks = 0) {
    host = RecordingHost{};
    vm::maintenance::PurgeJob job(host, request);
    EXPECT_TRUE(job.open());
    job.start(weeks);
    while (job.running()) job.tick();  // a tick that finds its commit still running does nothing
    EXPECT_FALSE(job.running());
    EXPECT_FALSE(job.transactionOpen());
    result = job.result();
    job.closeFiles();
    return job.deleted();
  }

  // Sets the mark of the record of `file` found by `key` from the buffer.
  static void mark(rt::RecordFile& file, const rt::Key& key, uint8_t& field, uint8_t value) {
    ASSERT_EQ(file.get(key), 0) << file.name();
    field = value;
    ASSERT_EQ(file.put(), 0);
  }
  // "Test Forum" with messages 1 to n, each in a thread of its own and
  // marked delete, with topic links and a word index; its row.
  ForumsRecord allMarkedDelete(uint32_t n) {
    std::vector<Msg> script;
    std::set<uint32_t> all;
    for (uint32_t id = 1; id <= n; ++id) {
      script.push_back(importtest::forum(id, "S" + std::to_string(id), "Ann"));
      all.insert(id);
    }
    import(script);
    EXPECT_EQ(result, 1);
    const ForumsRecord db = row("Test Forum");
    {
      Open files(db.DIRNUMBER);
      rt::Transaction t({&MsgNmbr}, 5);
      for (uint32_t id = 1; id <= n; ++id) markMessage(id, PurgeMarkDelete);
      EXPECT_EQ(t.commit(), 0);
    }
    linksAndWords(db.DIRNUMBER, all);
    return db;
  }
  // "Owner Mail" of owner@home.org with one mail to its owner from each of
  // three partners; its row.
  ForumsRecord ownerWithThreePartners() {
    addMailDatabase("Owner Mail", "owner@home.org");
    std::vector<Msg> script;
    for (int n = 0; n < 3; ++n) {
      Msg a;
      a.target = "Owner Mail";
      a.subject = "Mail " + std::to_string(n);
      a.from = "Partner" + std::to_string(n);
      a.fromAddr = "p" + std::to_string(n) + "@x.org";
      a.to = "Owner Mail";
      a.toAddr = "owner@home.org";
      a.text = "Text\r\n";
      script.push_back(a);
    }
    import(script);
    return row("Owner Mail");
  }
  // `count` mails from person `from`, shown as `fromAlpha`, to `to`, with
  // empty texts and numbers from 800001 on (Mail and MsgText open, in a
  // transaction).
  static void addMailsFrom(uint32_t from, const std::string& fromAlpha, const PersonRecord& to,
                           uint32_t count) {
    std::vector<MailRecord> mails;
    std::vector<MsgTextRecord> texts;
    for (uint32_t n = 1; n <= count; ++n) {
      MailRecord m{};
      m.MAILID = 800000 + n;
      m.DATE = 80000 + static_cast<int32_t>(n % 500);
      m.FROMID = from;
      m.FROMALPHA = fromAlpha;
      m.TOID = to.PERSONID;
      m.TOALPHA = to.LASTNAME.view().substr(0, 10);
      m.PAIRID = from;
      m.PAIRALPHA = m.FROMALPHA.view();
      mails.push_back(m);
      texts.push_back(MsgTextRecord{m.MAILID, m.DATE, 0});
    }
    ASSERT_EQ(Mail.insertRows(reinterpret_cast<const char*>(mails.data()), mails.size()), 0);
    ASSERT_EQ(MsgText.insertRows(reinterpret_cast<const char*>(texts.data()), texts.size()), 0);
  }
  // Every person's sent and received counts set to 99 (Person open, in a
  // transaction).
  static void spoilPersonCounts() {
    for (const PersonRecord& p : storecheck::rows<PersonRecord>(Person)) {
      Person.clear();
      PER.PERSONID = p.PERSONID;
      ASSERT_EQ(Person.get(PER_PersonKey), 0);
      PER.FROMCOUNT = PER.TOCOUNT = 99;
      ASSERT_EQ(Person.put(), 0);
    }
  }
  static void markMessage(uint32_t id, uint8_t value) {
    MsgNmbr.clear();
    MSG.MSGNUMBER = id;
    mark(MsgNmbr, MSG_IdKey, MSG.DUMMY, value);
  }
  static void markThreadOf(uint32_t id, uint8_t value) {
    MsgNmbr.clear();
    MSG.MSGNUMBER = id;
    ASSERT_EQ(MsgNmbr.get(MSG_IdKey), 0);
    Threads.clear();
    THR.THREADNUMBER = MSG.THREADNUMBER;
    mark(Threads, THR_ThreadKey, THR.DUMMY, value);
  }
  static void markSectionOf(uint32_t id, uint8_t value) {
    MsgNmbr.clear();
    MSG.MSGNUMBER = id;
    ASSERT_EQ(MsgNmbr.get(MSG_IdKey), 0);
    Sections.clear();
    SEC.SECSYSID = MSG.SECSYSID;
    mark(Sections, SEC_SysIdKey, SEC.DUMMY, value);
  }

  // Topic 5 ("Kept") on every message, a link to topic 9 that is not in
  // Codes on the last, and a word index: word 1 in every message, word
  // 1000 + n in message n alone.
  void linksAndWords(uint32_t dirNumber, const std::set<uint32_t>& ids) {
    importtest::StoringTest::Open files(dirNumber);
    OP_CLOSE(OpOpenShared, FnWordList, FnMasIdx);
    rt::Transaction all({&Codes, &SIndex, &WordList, &MasIdx}, 5);
    ASSERT_EQ(all.error(), 0);
    Codes.clear();
    COD.TYPE = CodeTopic;
    COD.ID = 5;
    COD.INDEX = "Kept";
    COD.COUNT = static_cast<uint32_t>(ids.size());
    ASSERT_EQ(Codes.add(), 0);
    auto word = [](int32_t id, const std::string& text, int32_t count) {
      WordList.clear();
      WOR.WORDID = id;
      WOR.THEWORD = text;
      WOR.WORDCOUNT = count;
      ASSERT_EQ(WordList.add(), 0);
    };
    word(1, "COMMON", static_cast<int32_t>(ids.size()));
    for (uint32_t id : ids) {
      SIndex.clear();
      SIN.ID = 5;
      SIN.MSGNUMBER = id;
      ASSERT_EQ(SIndex.add(), 0);
      word(static_cast<int32_t>(1000 + id), "W" + std::to_string(id), 1);
      for (uint32_t w : {1u, 1000 + id}) {
        MasIdx.clear();
        MAS.SYSID = id;
        MAS.WORDID = w;
        ASSERT_EQ(MasIdx.add(), 0);
      }
    }
    SIndex.clear();
    SIN.ID = 9;
    SIN.MSGNUMBER = *ids.rbegin();
    ASSERT_EQ(SIndex.add(), 0);
    ASSERT_EQ(all.commit(), 0);
    OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
  }

  // An alias of the person of this person string.
  static void aliasOf(const std::string& personString, const std::string& alias) {
    Person.clear();
    PER.PERSONSTRING = personString;
    ASSERT_EQ(Person.get(PER_StringKey), 0) << personString;
    PLINK.clear();
    PLI.PERSONSTRING = alias;
    PLI.PERSONID = PER.PERSONID;
    ASSERT_EQ(PLINK.add(), 0);
  }

  // A purge that must leave exactly the survivors: sound, and a second
  // purge deletes nothing.
  void purgeAndCheck(const std::string& name, const std::set<uint32_t>& expected) {
    const ForumsRecord db = activate(name);
    const std::set<uint32_t> before = storecheck::headers(db);
    EXPECT_EQ(run(RequestPurge), static_cast<int64_t>(before.size() - expected.size()));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(storecheck::headers(db), expected);
    EXPECT_EQ(storecheck::problems(row(name)), std::vector<std::string>{});
    activate(name);
    EXPECT_EQ(run(RequestPurge), 0) << "a second purge";
    EXPECT_EQ(storecheck::headers(db), expected);
    EXPECT_EQ(storecheck::problems(row(name)), std::vector<std::string>{});
  }

  RecordingHost host;
};

}  // namespace purgetest

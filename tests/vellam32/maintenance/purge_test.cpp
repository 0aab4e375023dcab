#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/records/keybuild.h"
#include "runtime/records/threadreads.h"
#include "runtime/text/datetime.h"
#include "tests/vellam32/maintenance/purge_fixture.h"
#include "vellam32/maintenance/purgejob.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/persons.h"
#include "vmfil32/store/tickbudget.h"

namespace {

using importtest::Msg;
using Problems = std::vector<std::string>;

// The marks of the matrix: section s (1 normal, 2 keep, 3 delete), thread t
// and message m (0 normal, 1 keep, 2 delete) of message s*100 + t*10 + m + 1.
constexpr uint8_t sectionMark(int s) { return static_cast<uint8_t>(s - 1); }

uint32_t numberOf(int s, int t, int m) { return static_cast<uint32_t>(s * 100 + t * 10 + m + 1); }

// The forum or newsgroup messages of the matrix; the first message of a
// thread is the one the others reply to. Zed sends one message that goes.
std::vector<Msg> matrix(char kind) {
  std::vector<Msg> script;
  for (int s = 1; s <= 3; ++s)
    for (int t = 0; t < 3; ++t)
      for (int m = 0; m < 3; ++m) {
        const uint32_t n = numberOf(s, t, m);
        const std::string subject = "T" + std::to_string(s) + std::to_string(t);
        const std::string from =
            n == numberOf(3, 2, 0) ? "Zed" : std::string(1, char('A' + m)) + "nn";
        Msg msg = kind == 'F' ? importtest::forum(n, subject, from, m ? numberOf(s, t, 0) : 0)
                              : importtest::article(
                                    "<" + std::to_string(n) + "@x>",
                                    m ? "<" + std::to_string(numberOf(s, t, 0)) + "@x>" : "",
                                    subject, from);
        msg.section = static_cast<uint8_t>(s);
        msg.sectionName = "S" + std::to_string(s);
        script.push_back(msg);
      }
  return script;
}

class Purge : public purgetest::PurgeTest {
 protected:
  // The matrix imported, marked, linked and indexed; the message IDs by
  // their matrix number.
  std::map<uint32_t, uint32_t> forumMatrix(char kind) {
    import(matrix(kind));
    EXPECT_EQ(result, 1);
    const std::string name = kind == 'F' ? "Test Forum" : "comp.test";
    const ForumsRecord db = row(name);
    std::map<uint32_t, uint32_t> ids;
    Open files(db.DIRNUMBER);
    // Forum messages keep their numbers; articles are numbered in order.
    std::vector<MsgNmbrRecord> all = storecheck::rows<MsgNmbrRecord>(MsgNmbr);
    std::sort(all.begin(), all.end(), [](const MsgNmbrRecord& a, const MsgNmbrRecord& b) {
      return a.MSGNUMBER < b.MSGNUMBER;
    });
    std::vector<uint32_t> numbers;
    for (int s = 1; s <= 3; ++s)
      for (int t = 0; t < 3; ++t)
        for (int m = 0; m < 3; ++m) numbers.push_back(numberOf(s, t, m));
    EXPECT_EQ(all.size(), numbers.size());
    for (size_t i = 0; i < all.size() && i < numbers.size(); ++i)
      ids[numbers[i]] = all[i].MSGNUMBER;
    for (int s = 1; s <= 3; ++s) {
      markSectionOf(ids[numberOf(s, 0, 0)], sectionMark(s));
      for (int t = 0; t < 3; ++t) {
        markThreadOf(ids[numberOf(s, t, 0)], static_cast<uint8_t>(t));
        for (int m = 0; m < 3; ++m) markMessage(ids[numberOf(s, t, m)], static_cast<uint8_t>(m));
      }
    }
    aliasOf(PersonString("Zed", kind == 'F' ? "Zed@forum" : "Zed@news"), "ZED ZED@OLD");
    std::set<uint32_t> idSet;
    for (const auto& [n, id] : ids) idSet.insert(id);
    linksAndWords(db.DIRNUMBER, idSet);
    return ids;
  }
};

// Every combination of message, thread and section marks on a forum and a
// newsgroup: exactly the messages whose first mark going up is not delete
// survive, and nothing refers to what went.
TEST_F(Purge, TheMarkMatrixOfForumsAndNewsgroups) {
  for (char kind : {'F', 'N'}) {
    SCOPED_TRACE(kind);
    const std::string name = kind == 'F' ? "Test Forum" : "comp.test";
    std::map<uint32_t, uint32_t> ids = forumMatrix(kind);
    const std::set<uint32_t> kept = storecheck::keptByMarks(row(name), false);
    if (kind == 'F') {
      // Spot checks of the rule itself: a keep thread in a delete section
      // keeps its normal message; a normal message of a delete thread in a
      // keep section goes; a keep message of a delete thread stays.
      EXPECT_TRUE(kept.count(ids[numberOf(3, 1, 0)]));
      EXPECT_FALSE(kept.count(ids[numberOf(2, 2, 0)]));
      EXPECT_TRUE(kept.count(ids[numberOf(3, 2, 1)]));
      EXPECT_FALSE(kept.count(ids[numberOf(1, 0, 2)]));
      EXPECT_EQ(kept.size(), 14u);
    }
    purgeAndCheck(name, kept);
    EXPECT_EQ(host.status.back(), "Updating message counts per section");
  }
}

// A header whose text is missing stays and keeps its thread, section and
// persons, even in a thread marked delete.
TEST_F(Purge, AHeaderWithoutItsTextKeepsItsThread) {
  std::map<uint32_t, uint32_t> ids = forumMatrix('F');
  const ForumsRecord db = row("Test Forum");
  const uint32_t lost = ids[numberOf(1, 2, 0)];  // normal, in a thread marked delete
  std::set<uint32_t> kept = storecheck::keptByMarks(db, false);
  {
    Open files(db.DIRNUMBER);
    MsgText.clear();
    TXT.MSGNUMBER = lost;
    ASSERT_EQ(MsgText.get(TXT_IdKey), 0);
    ASSERT_EQ(MsgText.erase(), 0);
  }
  kept.insert(lost);
  activate("Test Forum");
  run(RequestPurge);
  EXPECT_EQ(storecheck::headers(db), kept);
  Problems p = storecheck::problems(row("Test Forum"));
  EXPECT_EQ(p, Problems{"Test Forum: no text of " + std::to_string(lost)});
}

TEST_F(Purge, TheMailMarksDuplicatesAndCarbonCopies) {
  const uint32_t dbId = addMailDatabase("Owen Owner", "owen@home.org");
  (void)dbId;
  std::vector<Msg> script;
  // Partners P0 normal, P1 keep, P2 delete, P3 delete with normal mails only.
  for (int p = 0; p < 4; ++p)
    for (int m = 0; m < 3; ++m) {
      Msg a;
      a.target = "Owen Owner";
      a.subject = "Mail " + std::to_string(p) + std::to_string(m);
      a.from = "P" + std::to_string(p);
      a.fromAddr = "p" + std::to_string(p) + "@x.org";
      a.to = "Owen Owner";
      a.toAddr = "owen@home.org";
      a.text = "Text " + std::to_string(p) + std::to_string(m) +
               " of a mail longer than thirty characters\r\n";
      a.time = 3600000 + 6000 * (p * 3 + m);
      if (p == 0 && m == 2) a.cc = {{"Cy", "cy@x.org"}};  // marked delete below
      script.push_back(a);
    }
  import(script);
  ASSERT_EQ(result, 1);
  const ForumsRecord db = row("Owen Owner");
  {
    Open files(db.DIRNUMBER);
    std::vector<MailRecord> mails = storecheck::rows<MailRecord>(Mail);
    for (const MailRecord& m : mails) {
      const std::string subject = m.SUBJECT.clip();
      if (subject.rfind("Mail ", 0) != 0) continue;
      Mail.clear();
      MAI.MAILID = m.MAILID;
      mark(Mail, MAI_IdKey, MAI.DUMMY, static_cast<uint8_t>(subject[6] - '0'));
    }
    for (int p = 1; p < 4; ++p) {
      Person.clear();
      PER.PERSONSTRING = PersonString("P" + std::to_string(p), "p" + std::to_string(p) + "@x.org");
      mark(Person, PER_StringKey, PER.DUMMY, p == 1 ? PurgeMarkKeep : PurgeMarkDelete);
    }
    // P3's mails are all normal: P3 goes with them, and its alias.
    for (const MailRecord& m : mails)
      if (m.SUBJECT.clip().rfind("Mail 3", 0) == 0) {
        Mail.clear();
        MAI.MAILID = m.MAILID;
        mark(Mail, MAI_IdKey, MAI.DUMMY, PurgeMarkNormal);
      }
    aliasOf(PersonString("P3", "p3@x.org"), "P3 P3@OLD.ORG");
    // A second copy of "Mail 00" that the import would have refused: its
    // subject in capitals, 37 seconds later, its text longer by a line.
    MailRecord copy{};
    uint32_t top = 0;
    for (const MailRecord& m : mails) {
      top = std::max(top, uint32_t{m.MAILID});
      if (m.SUBJECT.clip() == "Mail 00") copy = m;
    }
    MsgText.clear();
    TXT.MSGNUMBER = copy.MAILID;
    ASSERT_EQ(MsgText.get(TXT_IdKey), 0);
    copy.MAILID = top + 1;
    copy.SUBJECT = "MAIL 00";
    copy.TIME = copy.TIME + 3700;
    MAI = copy;
    ASSERT_EQ(Mail.add(), 0);
    TXT.MSGNUMBER = copy.MAILID;
    TXT_MsgText = TXT_MsgText + "PS\r\n";
    ASSERT_EQ(MsgText.add(), 0);
  }
  std::set<uint32_t> all = storecheck::headers(db), ids;
  for (uint32_t id : all) ids.insert(id);
  linksAndWords(db.DIRNUMBER, ids);
  std::set<uint32_t> kept = storecheck::keptByMarks(db, false);
  EXPECT_EQ(kept.size(), 2u + 2u + 1u + 1u);  // P0 and P1: normal, keep; P2: keep; the copy
  // One of the two copies goes as a duplicate.
  std::set<uint32_t> copies;
  {
    Open files(db.DIRNUMBER);
    for (const MailRecord& m : storecheck::rows<MailRecord>(Mail))
      if (m.SUBJECT.clip() == "MAIL 00" || m.SUBJECT.clip() == "Mail 00")
        copies.insert(uint32_t{m.MAILID});
  }
  ASSERT_EQ(copies.size(), 2u);
  const ForumsRecord active = activate("Owen Owner");
  run(RequestPurge);
  std::set<uint32_t> left = storecheck::headers(db);
  int copiesLeft = 0;
  for (uint32_t id : copies) copiesLeft += static_cast<int>(left.count(id));
  EXPECT_EQ(copiesLeft, 1);
  for (uint32_t id : copies) kept.erase(id);
  for (uint32_t id : copies) left.erase(id);
  EXPECT_EQ(left, kept);
  EXPECT_EQ(storecheck::problems(row("Owen Owner")), Problems{});
  {
    Open files(db.DIRNUMBER);
    EXPECT_EQ(CCRFile.records(), 0);  // its mail was marked delete
    Person.clear();
    PER.PERSONID = active.PERSONID;
    EXPECT_EQ(Person.get(PER_PersonKey), 0) << "the owner stays";
  }
  activate("Owen Owner");
  EXPECT_EQ(run(RequestPurge), 0);
}

// What a job shows, in order: its status lines, bars and numbers. The
// bar's value is not checked against its range: a failed count gives -1.
struct LoggingHost : purgetest::RecordingHost {
  void showStatus(const std::string& t) override { log.push_back(t); }
  void showProgress(double v, double r) override {
    log.push_back("bar " + std::to_string(static_cast<int64_t>(v)) + "/" +
                  std::to_string(static_cast<int64_t>(r)));
  }
  void showNumbers(int64_t a, int64_t b, int64_t c) override {
    log.push_back("numbers " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  }
  std::vector<std::string> log;
};

struct Logged {
  std::vector<std::string> log;
  std::vector<int64_t> numbers;  // at opening
  uint8_t result = 0;
  int counts = 0;     // counts of a file on their threads
  int heldTicks = 0;  // looks at the numbers and ticks that passed while one was held
};

// The job over the active database at a tick budget of 0. Held: every file
// is counted on a thread (the limit is 0), each count held at its start
// for two looks at the numbers at opening or two ticks, which must show
// nothing; the count numbered `failing` finds its store gone and fails.
Logged runLogged(int32_t request, bool onThreads, int failing = 0, const std::string& store = "") {
  static std::atomic<int> started{0}, letGo{0};
  static std::atomic<int> failAt{0};
  static std::string storeFile;
  started = letGo = 0;
  failAt = failing;
  storeFile = store;
  vm::setTickBudgetMilliseconds(0);
  rt::setCountInPlaceLimit(onThreads ? 0 : 20000);
  void (*hook)() = [] {
    const int n = ++started;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (letGo < n && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (n == failAt) std::filesystem::rename(storeFile, storeFile + ".away");
  };
  rt::setStoreWorkStartHook(onThreads ? hook : nullptr);
  struct Restore {
    ~Restore() {
      letGo = 1 << 20;
      rt::setStoreWorkStartHook(nullptr);
      rt::setCountInPlaceLimit(20000);
      vm::setTickBudgetMilliseconds(vm::kDefaultTickBudgetMs);
      if (!storeFile.empty() && std::filesystem::exists(storeFile + ".away"))
        std::filesystem::rename(storeFile + ".away", storeFile);
    }
  } restore;
  LoggingHost host;
  Logged out;
  vm::maintenance::PurgeJob job(host, request);
  int heldFor = 0;
  size_t shown = 0;
  const auto held = [&] {
    EXPECT_EQ(host.log.size(), shown) << "shown while a count was held";
    ++out.heldTicks;
    if (++heldFor == 2) {
      heldFor = 0;
      letGo = started.load();
    }
  };
  EXPECT_TRUE(job.open());
  while (!job.numbersCounted([] { return false; })) {
    if (started > letGo) held();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  out.numbers = {job.firstNumber(), job.secondNumber(), job.thirdNumber()};
  job.start();
  while (job.running()) {
    const bool wasHeld = started > letGo;
    job.tick();
    if (failing && std::filesystem::exists(store + ".away") &&
        std::any_of(host.log.begin(), host.log.end(),
                    [](const std::string& l) { return l.find("/-1") != std::string::npos; }))
      std::filesystem::rename(store + ".away", store);  // the failed count has ended
    if (wasHeld) held();
    shown = host.log.size();
  }
  EXPECT_FALSE(job.transactionOpen());
  out.counts = started;
  out.result = job.result();
  out.log = host.log;
  job.closeFiles();
  return out;
}

// The counts of a file that give the numbers at opening and size the bars
// of the purge's and the count's steps run on threads of their own for a
// large file; the job's start waits for the first, the steps' ticks for
// the others. Held so, a purge deletes what a purge deletes, and a purge
// and a count have the numbers and show what they show with the counts
// made at once, in the same order, and end the same. A count that fails
// gives the bar of a failed count made at once (range -1), and the job
// goes on.
TEST_F(Purge, TheCountsThatSizeTheBarsWaitOnTheirThreadsAcrossTicks) {
  forumMatrix('F');
  forumMatrix('N');
  const ForumsRecord mail = ownerWithThreePartners();
  {
    Open files(mail.DIRNUMBER);
    const std::vector<MailRecord> mails = storecheck::rows<MailRecord>(Mail);
    ASSERT_FALSE(mails.empty());
    Mail.clear();
    MAI.MAILID = mails.front().MAILID;
    mark(Mail, MAI_IdKey, MAI.DUMMY, PurgeMarkDelete);
  }
  for (const char* name : {"Test Forum", "comp.test", "Owner Mail"}) {
    SCOPED_TRACE(name);
    const ForumsRecord db = row(name);
    const std::set<uint32_t> kept = storecheck::keptByMarks(db, false);
    ASSERT_LT(kept.size(), storecheck::headers(db).size());
    activate(name);
    const Logged deleting = runLogged(RequestPurge, true);
    EXPECT_EQ(deleting.result, 1);
    EXPECT_GT(deleting.counts, 3);
    EXPECT_GE(deleting.heldTicks, deleting.counts);
    EXPECT_EQ(storecheck::headers(db), kept);
    EXPECT_EQ(storecheck::problems(row(name)), Problems{});
    for (int32_t request : {RequestPurge, RequestCount}) {
      SCOPED_TRACE(request);
      activate(name);
      const Logged inTick = runLogged(request, false);
      activate(name);
      const Logged held = runLogged(request, true);
      EXPECT_EQ(inTick.counts, 0);
      EXPECT_GT(held.counts, 1);
      EXPECT_GE(held.heldTicks, held.counts);
      EXPECT_EQ(held.numbers, inTick.numbers);
      EXPECT_EQ(held.log, inTick.log);
      EXPECT_EQ(held.result, inTick.result);
      EXPECT_EQ(held.result, 1);
    }
  }
  // The count's first bar (the persons of the mail database), after the
  // counts of its mails and persons at opening, fails.
  std::string store;
  {
    Open files(mail.DIRNUMBER);
    store = std::filesystem::path(Mail.name()).parent_path() / "vellamor.db";
  }
  activate("Owner Mail");
  const Logged inTick = runLogged(RequestCount, false);
  activate("Owner Mail");
  const Logged failed = runLogged(RequestCount, true, 3, store);
  EXPECT_EQ(failed.result, 1);
  EXPECT_EQ(failed.numbers, inTick.numbers);
  const auto statusLines = [](const std::vector<std::string>& log) {
    std::vector<std::string> lines;
    for (const std::string& l : log)
      if (l.rfind("bar ", 0) != 0) lines.push_back(l);
    return lines;
  };
  EXPECT_EQ(statusLines(failed.log), statusLines(inTick.log));
  ASSERT_FALSE(failed.log.empty());
  EXPECT_EQ(failed.log.front(), "bar 0/-1");
  EXPECT_NE(inTick.log.front(), "bar 0/-1");
  EXPECT_TRUE(std::filesystem::exists(store));
  EXPECT_EQ(storecheck::problems(row("Owner Mail")), Problems{});
}

// With two weeks, a normal thread whose last message is exactly two weeks
// old goes; one with a newer last message stays; a thread in a section
// marked keep is never marked.
TEST_F(Purge, AgedThreads) {
  const int32_t today = rt::today();
  std::vector<Msg> script = {
      importtest::forum(1, "Old", "Ann"), importtest::forum(2, "Old", "Bob", 1),
      importtest::forum(3, "Mixed", "Ann"), importtest::forum(4, "Mixed", "Bob", 3),
      importtest::forum(5, "Kept section", "Ann", 0, 2, "Keep")};
  const int32_t dates[] = {today - 30, today - 14, today - 30, today - 13, today - 30};
  for (size_t i = 0; i < script.size(); ++i) script[i].date = dates[i];
  import(script);
  ASSERT_EQ(result, 1);
  const ForumsRecord db = row("Test Forum");
  {
    Open files(db.DIRNUMBER);
    markSectionOf(5, PurgeMarkKeep);
  }
  activate("Test Forum");
  EXPECT_EQ(run(RequestPurge, 2), 2);
  EXPECT_EQ(storecheck::headers(db), (std::set<uint32_t>{3, 4, 5}));
  EXPECT_EQ(storecheck::problems(row("Test Forum")), Problems{});
}

// A delete that fails in the middle rolls back to the last commit; the
// word occurrences of what was committed go before the job ends, and the
// next purge completes.
TEST_F(Purge, AFailedDeleteRollsBackAndTheNextRunCompletes) {
  const ForumsRecord db = allMarkedDelete(450);
  Open files(db.DIRNUMBER);
  const std::string store =
      MsgNmbr.name().substr(0, MsgNmbr.name().find_last_of('/')) + "/vellamor.db";
  sqlite3* sql = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &sql), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(sql,
                   "CREATE TRIGGER no_delete BEFORE DELETE ON IDX003 WHEN OLD.MSGNUMBER = 400 "
                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END;",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  activate("Test Forum");
  const int64_t first = run(RequestPurge);
  EXPECT_EQ(result, 2);
  EXPECT_LT(first, 399);
  EXPECT_EQ(static_cast<int64_t>(storecheck::headers(db).size()), 450 - first)
      << "what was committed before the failure is gone, nothing after it";
  EXPECT_NE(lastBox().second.find("The last transaction is rolled back."), std::string::npos);
  // The link to a topic that is not in Codes waits for the step that ends
  // the purge; nothing refers to a deleted message.
  EXPECT_EQ(storecheck::problems(row("Test Forum"), storecheck::Check::Links),
            Problems{"Test Forum: topic link of topic 9"});
  ASSERT_EQ(sqlite3_exec(sql, "DROP TRIGGER no_delete;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(sql);
  activate("Test Forum");
  EXPECT_EQ(run(RequestPurge), 450 - first);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(storecheck::headers(db), std::set<uint32_t>{});
  EXPECT_EQ(storecheck::problems(row("Test Forum")), Problems{});
}

// The identification of duplicate mail walks the mails by subject over
// ticks, a batch at a time, and reads a text only where two mails share a
// subject and a minute; the duplicates it found are then marked a batch a
// tick: one of two copies goes, as when it all ran in one tick.
TEST_F(Purge, DuplicateMailIsIdentifiedAndMarkedOverTicks) {
  addMailDatabase("Owen Owner", "owen@home.org");
  std::vector<Msg> script;
  for (int m = 0; m < 8; ++m) {
    Msg a;
    a.target = "Owen Owner";
    a.subject = "Mail " + std::to_string(m);
    a.from = "Pat";
    a.fromAddr = "pat@x.org";
    a.to = "Owen Owner";
    a.toAddr = "owen@home.org";
    a.text = "Text " + std::to_string(m) + " of a mail longer than thirty characters\r\n";
    a.time = 3600000 + 6000 * m;
    script.push_back(a);
  }
  import(script);
  ASSERT_EQ(result, 1);
  const ForumsRecord db = row("Owen Owner");
  std::map<std::string, std::set<uint32_t>> copies;  // of three mails, by subject
  {
    Open files(db.DIRNUMBER);
    uint32_t top = 0;
    std::vector<MailRecord> copied;
    for (const MailRecord& m : storecheck::rows<MailRecord>(Mail)) {
      top = std::max(top, uint32_t{m.MAILID});
      if (m.SUBJECT.clip() == "Mail 1" || m.SUBJECT.clip() == "Mail 3" || m.SUBJECT.clip() == "Mail 6")
        copied.push_back(m);
    }
    ASSERT_EQ(copied.size(), 3u);
    for (MailRecord copy : copied) {
      std::set<uint32_t>& ids = copies[copy.SUBJECT.clip()];
      ids.insert(uint32_t{copy.MAILID});
      MsgText.clear();
      TXT.MSGNUMBER = copy.MAILID;
      ASSERT_EQ(MsgText.get(TXT_IdKey), 0);
      copy.MAILID = ++top;
      copy.TIME = copy.TIME + 3700;  // the same minute
      MAI = copy;
      ASSERT_EQ(Mail.add(), 0);
      TXT.MSGNUMBER = copy.MAILID;
      ASSERT_EQ(MsgText.add(), 0);
      ids.insert(uint32_t{copy.MAILID});
    }
  }
  activate("Owen Owner");
  // Each look at the clock takes a millisecond: a batch of one mail a tick.
  vm::setTickBudgetMilliseconds(1);
  useSteppingTickClock();
  host = purgetest::RecordingHost{};
  vm::maintenance::PurgeJob job(host, RequestPurge);
  ASSERT_TRUE(job.open());
  job.start();
  int identifying = 0, marking = 0;
  while (job.running()) {
    job.tick();
    const std::string last = host.status.empty() ? "" : host.status.back();
    identifying += last == "Identifying duplicate mail messages";
    marking += last == "Set delete status on duplicates";
  }
  job.closeFiles();
  EXPECT_EQ(job.result(), 1);
  EXPECT_GE(identifying, 11) << "a tick for each of the eleven mails";
  EXPECT_GE(marking, 3) << "a tick for each of the three duplicates";
  const std::set<uint32_t> left = storecheck::headers(db);
  for (const auto& [subject, ids] : copies) {
    int copiesLeft = 0;
    for (uint32_t id : ids) copiesLeft += static_cast<int>(left.count(id));
    EXPECT_EQ(copiesLeft, 1) << subject;
  }
  EXPECT_EQ(left.size(), 8u);
}

// Abort after committed deletions: the occurrences of the deleted messages
// leave the word index before the job ends.
TEST_F(Purge, AnAbortAfterCommittedDeletionsClearsTheirWords) {
  const ForumsRecord db = allMarkedDelete(600);
  activate("Test Forum");
  struct OneBatchATick {
    OneBatchATick() { vm::setTickBudgetMilliseconds(1); }
    ~OneBatchATick() { vm::setTickBudgetMilliseconds(vm::kDefaultTickBudgetMs); }
  } budget;
  host = purgetest::RecordingHost{};
  vm::maintenance::PurgeJob job(host, RequestPurge);
  ASSERT_TRUE(job.open());
  job.start();
  while (job.running() && job.deleted() < 300) job.tick();
  job.stop();
  while (job.running()) job.tick();
  EXPECT_EQ(host.ends, 1);
  EXPECT_EQ(job.result(), 2);
  const int64_t deleted = job.deleted();
  job.closeFiles();
  EXPECT_LT(deleted, 600);
  EXPECT_EQ(static_cast<int64_t>(storecheck::headers(db).size()), 600 - deleted);
  // The counts are left to a later count; nothing refers to a deleted
  // message. The link to a topic that is not in Codes goes with its
  // message or waits for the step that ends a purge.
  const bool lastStays = storecheck::headers(db).count(600) == 1;
  EXPECT_EQ(storecheck::problems(row("Test Forum"), storecheck::Check::Links),
            lastStays ? Problems{"Test Forum: topic link of topic 9"} : Problems{});
  EXPECT_EQ(vm::databaseMarks(db.ID), 0) << "no occurrence is left for a later purge to remove";
}

TEST_F(Purge, LowFreeSpace) {
  allMarkedDelete(500);
  struct Case {
    uint64_t free;
    int64_t deleted;
    uint8_t result;
  };
  Mem.DoTask = TaskRunning;  // no box: the checks answer at once
  // With 7,000,000 bytes each bulk step reopens its files after its commits
  // and goes on; with 3,000,000 the job ends at its first commit.
  for (const Case& c : {Case{7000000, 500, 1}, Case{3000000, 0, 2}}) {
    SCOPED_TRACE(c.free);
    vm::import::setFreeSpaceSource([&c](const std::string&) {
      return std::optional<vm::import::RawSpace>(vm::import::RawSpace{c.free, uint64_t{1} << 35});
    });
    activate("Test Forum");
    const int64_t deleted = run(RequestPurge);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(deleted, c.deleted);
    EXPECT_EQ(storecheck::problems(row("Test Forum"), storecheck::Check::Links), Problems{});
  }
  Mem.DoTask = TaskIdle;
}

// The count of a newsgroup: a reply's receiver becomes the sender of the
// message it replies to; a second count changes nothing.
TEST_F(Purge, CountingANewsgroupSetsReplyReceivers) {
  import({importtest::article("<a@x>", "", "Start", "Ann"),
          importtest::article("<b@x>", "<a@x>", "Re", "Bob"),
          importtest::article("<c@x>", "<gone@x>", "Re: gone", "Cy")});
  const ForumsRecord db = row("comp.test");
  uint32_t bob = 0, ann = 0;
  {
    Open files(db.DIRNUMBER);
    for (const MsgNmbrRecord& m : storecheck::rows<MsgNmbrRecord>(MsgNmbr)) {
      if (m.REFNUMBER == 0) ann = m.FROMID;
      if (m.FROMALPHA.clip() == "Bob") bob = m.MSGNUMBER;
    }
    MsgNmbr.clear();
    MSG.MSGNUMBER = bob;
    ASSERT_EQ(MsgNmbr.get(MSG_IdKey), 0);
    MSG.TOID = 0;  // someone else
    MSG.TOALPHA = "All";
    ASSERT_EQ(MsgNmbr.put(), 0);
  }
  activate("comp.test");
  EXPECT_EQ(run(RequestCount), 0);
  EXPECT_EQ(result, 1);
  {
    Open files(db.DIRNUMBER);
    MsgNmbr.clear();
    MSG.MSGNUMBER = bob;
    ASSERT_EQ(MsgNmbr.get(MSG_IdKey), 0);
    EXPECT_EQ(uint32_t{MSG.TOID}, ann);
  }
  EXPECT_EQ(storecheck::problems(row("comp.test")), Problems{});
  activate("comp.test");
  run(RequestCount);
  EXPECT_EQ(storecheck::problems(row("comp.test")), Problems{});
}

// The owner of a mail database without mails stays, with both counts 0:
// of one that never had any, and of one whose every mail a purge deletes.
TEST_F(Purge, TheOwnerOfAnEmptyMailDatabaseStays) {
  addMailDatabase("Owen Owner", "owen@home.org");
  const ForumsRecord db = activate("Owen Owner");
  for (int32_t request : {RequestCount, RequestPurge}) {
    run(request);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(storecheck::problems(row("Owen Owner")), Problems{});
  }
  Msg in, out;
  in.target = out.target = "Owen Owner";
  in.subject = "Question";
  in.from = out.to = "Pat";
  in.fromAddr = out.toAddr = "pat@x.org";
  in.to = out.from = "Owen Owner";
  in.toAddr = out.fromAddr = "owen@home.org";
  out.subject = "Answer";
  out.mailType = 2;
  in.text = out.text = "a mail\r\n";
  out.time = in.time + 6000;
  import({in, out});
  ASSERT_EQ(result, 1);
  {
    Open files(db.DIRNUMBER);
    for (const MailRecord& m : storecheck::rows<MailRecord>(Mail)) {
      Mail.clear();
      MAI.MAILID = m.MAILID;
      mark(Mail, MAI_IdKey, MAI.DUMMY, PurgeMarkDelete);
    }
    Person.clear();
    PER.PERSONID = db.PERSONID;
    ASSERT_EQ(Person.get(PER_PersonKey), 0);
    ASSERT_EQ(PER.FROMCOUNT + PER.TOCOUNT, 2u);
  }
  activate("Owen Owner");
  EXPECT_EQ(run(RequestPurge), 2);
  EXPECT_EQ(storecheck::problems(row("Owen Owner")), Problems{});
  Open files(db.DIRNUMBER);
  EXPECT_EQ(Person.records(), 1);
}

// A mail database whose owner received kMails mails from one heavy partner
// and one each from three others: the count at a tick budget of 0 counts
// the owner and the partner a slice of their headers a tick, and ends with
// the counts of a count in one tick. Stopped within the partner, it keeps
// what it counted before him and leaves him as he was, as a stop between
// two persons does.
TEST_F(Purge, APersonOfThousandsOfMailsIsCountedAcrossTicksAndAStopWithinHimKeepsTheOthers) {
  constexpr uint32_t kHeavy = 900000, kMails = 4500;
  const ForumsRecord db = ownerWithThreePartners();
  ASSERT_EQ(result, 1);
  using Counts = std::map<uint32_t, std::pair<uint32_t, uint32_t>>;
  const auto countsOf = [&db] {
    Open files(db.DIRNUMBER);
    Counts counts;
    for (const PersonRecord& p : storecheck::rows<PersonRecord>(Person))
      counts[uint32_t{p.PERSONID}] = {uint32_t{p.FROMCOUNT}, uint32_t{p.TOCOUNT}};
    return counts;
  };
  const auto spoilCounts = [&db] {
    Open files(db.DIRNUMBER);
    rt::Transaction t({&Person}, 5);
    spoilPersonCounts();
    ASSERT_EQ(t.commit(), 0);
  };
  {
    Open files(db.DIRNUMBER);
    rt::Transaction t({&Person, &Mail, &MsgText}, 5);
    PersonRecord heavy{};
    heavy.PERSONID = kHeavy;
    heavy.LASTNAME = "Heavy";
    heavy.PERSONSTRING = "HEAVY H@X.ORG";
    ASSERT_EQ(Person.insertRows(reinterpret_cast<const char*>(&heavy), 1), 0);
    Person.clear();
    PER.PERSONID = db.PERSONID;
    ASSERT_EQ(Person.get(PER_PersonKey), 0);
    addMailsFrom(kHeavy, "Heavy", PER, kMails);
    ASSERT_EQ(t.commit(), 0);
  }
  struct Budget {
    explicit Budget(int ms) { vm::setTickBudgetMilliseconds(ms); }
    ~Budget() { vm::setTickBudgetMilliseconds(vm::kDefaultTickBudgetMs); }
  };
  // A count from Start to its end, or to the stop `stopWhen` asks for; its ticks.
  const auto count = [&](int budgetMs, const std::function<bool(const vm::maintenance::PurgeJob&)>& stopWhen) {
    const Budget budget(budgetMs);
    activate("Owner Mail");
    host = purgetest::RecordingHost{};
    vm::maintenance::PurgeJob job(host, RequestCount);
    EXPECT_TRUE(job.open());
    job.start();
    int ticks = 0;
    while (job.running()) {
      if (stopWhen && stopWhen(job)) job.stop();
      job.tick();
      ++ticks;
    }
    EXPECT_FALSE(job.transactionOpen());
    result = job.result();
    job.closeFiles();
    return ticks;
  };

  spoilCounts();
  count(60000, nullptr);
  ASSERT_EQ(result, 1);
  const Counts inOneGo = countsOf();
  EXPECT_EQ(inOneGo.at(uint32_t{db.PERSONID}), std::make_pair(0u, kMails + 3));
  EXPECT_EQ(inOneGo.at(kHeavy), std::make_pair(kMails, 0u));
  EXPECT_EQ(storecheck::problems(row("Owner Mail")), Problems{});

  spoilCounts();
  const int ticks = count(0, nullptr);
  EXPECT_EQ(result, 1);
  const auto persons = static_cast<int>(inOneGo.size());
  const int slices = 2 * static_cast<int>(kMails / vm::import::kPersonRecountSlice);
  EXPECT_GT(ticks, persons + slices) << "the owner's and the partner's slices take ticks of their own";
  EXPECT_EQ(countsOf(), inOneGo);

  // Stopped a tick after the four before the partner were counted: within him.
  spoilCounts();
  int within = 0;
  count(0, [&](const vm::maintenance::PurgeJob& job) {
    if (host.value < persons - 1) return false;
    EXPECT_EQ(job.step(), vm::maintenance::StepUpdateMailPartnerCounts);
    return ++within == 2;
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(host.ends, 1);
  Counts stopped = inOneGo;
  stopped[kHeavy] = {99, 99};
  EXPECT_EQ(countsOf(), stopped);
}

}  // namespace

// Duplicate merging ended as a crash would (SIGKILL of a process that runs
// it, once a commit of the step named has ended, or in the recount after
// them): the database keeps its counts mark, every mail still names a
// person of its own address, and the next open or import of the database
// counts it again, so that no count stays wrong; merging once more
// completes the job.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/text/upper.h"
#include "tests/vellam32/maintenance/duplicates_fixture.h"
#include "vellam32/frame/activedb.h"
#include "vmfil32/store/database_marks.h"

namespace {

using importtest::Msg;
using Problems = std::vector<std::string>;
namespace ms = vm::maintenance;

constexpr int kSenders = 250;

enum class Repair { Open, Import };

class DuplicatesCrash : public duptest::DuplicatesTest {
 protected:
  // Mail `i` to the owner from one of two spellings of sender i / 4 (its
  // address in lower or upper case, a name of its own each).
  static Msg mailFrom(const std::string& owner, int i) {
    const int s = i / 4;
    const bool upper = i % 4 >= 2;
    Msg m;
    m.target = owner;
    m.subject = "Mail " + std::to_string(i);
    m.from = (upper ? "S. Sender" : "Sender") + std::to_string(s);
    m.fromAddr = (upper ? "S" : "s") + std::to_string(s) + (upper ? "@X.ORG" : "@x.org");
    m.to = owner;
    m.toAddr = "owner@home.org";
    m.text = "Text of mail " + std::to_string(i) + "\r\n";
    m.time = 100 * i + 1;
    return m;
  }

  // Every mail names as its sender a person of the address it came from.
  static void expectEveryMailWithItsSender(const ForumsRecord& db) {
    Open files(db.DIRNUMBER);
    std::map<uint32_t, std::string> addresses;
    for (const PersonRecord& p : storecheck::rows<PersonRecord>(Person))
      addresses[uint32_t{p.PERSONID}] = rt::toUpper(p.ADDRESS.clipped());
    int mails = 0;
    for (const MailRecord& m : storecheck::rows<MailRecord>(Mail)) {
      const std::string subject = m.SUBJECT.clip();
      if (subject.rfind("Mail ", 0) != 0) continue;
      ++mails;
      const int s = std::stoi(subject.substr(5)) / 4;
      EXPECT_EQ(addresses[uint32_t{m.FROMID}], "S" + std::to_string(s) + "@X.ORG") << subject;
      EXPECT_EQ(uint32_t{m.TOID}, uint32_t{db.PERSONID}) << subject;
    }
    EXPECT_EQ(mails, 4 * kSenders);
  }
};

TEST_F(DuplicatesCrash, AMergeKilledAfterACommitIsCountedAgainByTheNextOpenOrImport) {
  struct Case {
    uint8_t step;
    Repair repair;
  };
  for (const Case& c : {Case{ms::RecodeMessagePersons, Repair::Open},
                        Case{ms::DeleteDuplicatePersons, Repair::Import},
                        Case{ms::UpdatePersonMessageCounts, Repair::Open}}) {
    const std::string name = "Owner " + std::to_string(c.step);
    SCOPED_TRACE(name);
    addMailDatabase(name, "owner@home.org");
    std::vector<Msg> script;
    for (int i = 0; i < 4 * kSenders; ++i) script.push_back(mailFrom(name, i));
    import(script);
    ASSERT_EQ(result, 1);
    const ForumsRecord db = row(name);
    crashAt(db, "duplicates", c.step);
    EXPECT_EQ(vm::databaseMarks(db.ID), MarkCountsPending);
    expectEveryMailWithItsSender(db);
    if (c.repair == Repair::Open) {
      FOR = row(name);
      v32::makeActive();
    } else {
      Msg extra = mailFrom(name, 0);
      extra.subject = "One more";
      import({extra});
      EXPECT_EQ(result, 1);
    }
    EXPECT_EQ(vm::databaseMarks(db.ID), 0);
    EXPECT_EQ(storecheck::problems(row(name), storecheck::Check::Counts), Problems{});
    expectEveryMailWithItsSender(db);
    activate(name);
    run();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(storecheck::problems(row(name)), Problems{});
    expectEveryMailWithItsSender(db);
  }
}

}  // namespace

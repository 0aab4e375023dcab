// Imports killed while their storing pass works (SIGKILL of a process that
// runs the import, at a moment found by the pass's own progress): the
// database keeps its mark, and its next import or its next open counts it
// again, so that no count stays wrong.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/peer/peer_process.h"
#include "tests/vmfil32/import/stored_import.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/store/database_marks.h"

namespace {

constexpr int kMails = 600;
constexpr int kSenders = 300;

class StoringCrash : public importtest::StoredImport {
 protected:
  // A mailbox of kMails mails to the owner from kSenders senders.
  void writeMailbox() {
    ImportFileNames = "a.mbx";
    std::ofstream out(root + "/src/a.mbx", std::ios::binary);
    for (int i = 0; i < kMails; ++i) {
      const std::string who = "s" + std::to_string(i % kSenders) + "@example.org";
      out << "From " << who << " Mon Feb  1 10:00:00 1999\n"
          << "From: Sender" << i % kSenders << " <" << who << ">\n"
          << "To: owner@example.com\nSubject: mail " << i << "\n"
          << "Date: 1 Feb 1999 10:" << (i / 60) % 60 << ":" << i % 60 << " +0000\n\n"
          << "text " << i << "\n";
    }
  }
  void crashAt(uint32_t database, const std::string& point) {
    for (int number = 1; number <= FnLast; ++number)
      if (vm::fileEntry(number)) OP_CLOSE(OpCloseForced, number);
    testpeer::PeerProcess child(VM_STORING_PEER, {root, std::to_string(database), point});
    const std::string said = child.line();
    const int status = child.end();
    OP_CLOSE(OpOpenShared, FnForums, FnControl);
    ASSERT_EQ(said, "at " + point);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }
  int64_t mails(uint32_t database) {
    FOR.ID = database;
    EXPECT_EQ(Forums.get(FOR_ForumKey), 0);
    Open files(FOR.DIRNUMBER);
    return Mail.records();
  }
};

// Killed once messages are stored and again while their counts are being
// written; then finished by the next import or by the next open of the
// database, and imported once more: every count is right and stays right.
TEST_F(StoringCrash, TheMarkOfAKilledPassMakesTheNextImportOrOpenCountAgain) {
  writeMailbox();
  for (const char* point : {"stored", "counting"})
    for (bool byImport : {true, false}) {
      SCOPED_TRACE(std::string(point) + (byImport ? ", import" : ", open"));
      const uint32_t id = addMailDatabase(std::string("Owner ") + point + (byImport ? " i" : " o"),
                                          "owner@example.com");
      crashAt(id, point);
      EXPECT_EQ(vm::databaseMarks(id) & MarkCountsPending, MarkCountsPending);
      EXPECT_LT(mails(id), kMails + 1);
      if (byImport) {
        ImportFileNames = "a.mbx";
        run("Unix Mail");
      } else {
        FOR.ID = id;
        ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
        Mem.ForumNumber = id;
        Mem.Dirnamn = "F" + std::to_string(FOR.DIRNUMBER);
        vm::import::finishPendingCounts();
        EXPECT_EQ(vm::databaseMarks(id), 0);
        EXPECT_EQ(problems(), std::vector<std::string>{});
        ImportFileNames = "a.mbx";
        run("Unix Mail");
      }
      EXPECT_EQ(vm::databaseMarks(id), 0);
      EXPECT_EQ(mails(id), kMails);
      EXPECT_EQ(problems(), std::vector<std::string>{});
    }
}

}  // namespace

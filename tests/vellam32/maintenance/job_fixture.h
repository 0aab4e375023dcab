// What the tests of the maintenance jobs share: a host that records what
// every job shows (status lines, the bar's range and value, its ends) and
// fails the test when a bar's value passes its range; and the storing
// fixture with a database made the active one, and a job run in a process
// of its own that ends as a crash would.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/peer/peer_process.h"
#include "tests/vmfil32/import/storing_fixture.h"
#include "vmfil32/store/catalogue.h"

namespace jobtest {

template <class Host>
struct Recording : Host {
  void showStatus(const std::string& t) override { status.push_back(t); }
  void postToSelf(int) override {}
  void runTimer(bool) override {}
  void showProgress(double v, double r) override {
    EXPECT_LE(v, r) << (status.empty() ? "" : status.back());
    range = static_cast<int64_t>(r);
    value = static_cast<int64_t>(v);
  }
  void endProgress() override {}
  void jobEnded() override { ++ends; }
  std::vector<std::string> status;
  int64_t range = 0, value = 0;
  int ends = 0;
};

class JobTest : public importtest::StoringTest {
 protected:
  // The job ("purge", "duplicates") over a database in a process of its
  // own that ends itself as a crash would in `step`
  // (tests/peer/maintenance_peer.cpp); this program holds no file meanwhile.
  void crashAt(const ForumsRecord& db, const char* job, uint8_t step) {
    for (int number = 1; number <= FnLast; ++number)
      if (vm::fileEntry(number)) OP_CLOSE(OpCloseForced, number);
    testpeer::PeerProcess child(VM_MAINTENANCE_PEER,
                                {root, std::to_string(db.ID), job, std::to_string(step)});
    const std::string said = child.line();
    const int status = child.end();
    OP_CLOSE(OpOpenShared, FnForums, FnControl);
    ASSERT_EQ(said, "at " + std::to_string(step));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }

  // The database of this name made the active one; its row.
  ForumsRecord activate(const std::string& name) {
    database(name);
    vm::setActiveDatabase(FOR);
    return FOR;
  }
  ForumsRecord row(const std::string& name) {
    database(name);
    return FOR;
  }
};

}  // namespace jobtest

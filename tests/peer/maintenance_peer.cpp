// A purge or a duplicate merging in a process of its own, for the tests
// that end it at a chosen moment as a crash would. The program directory
// HOME is laid out as the store tests lay it out (databases under
// HOME/data, word indexes under HOME/words); the job runs over database
// DATABASE, one batch a tick at the slowest speed.
// Command line: HOME DATABASE JOB STEP
//   JOB     purge or duplicates
//   STEP    the number of the job's step in which it ends itself with SIGKILL,
//           after printing "at STEP", once a commit of that step has ended:
//           purge     a deleting step (16, 17, 25, 4, 5) once fewer headers are
//                     stored than when it began; 13 once fewer word occurrences
//                     are; 10 (whose changes commit at its end) after a tick of it
//           duplicates  once a commit that the step started has ended; 1 (the
//                     recount, whose changes commit at its end) after a tick of it
// The point is found by the job's own progress between its ticks, so the
// kill lands there however fast or slow the machine is. Each tick is a
// second later than the one before on the clock of the tick budgets, so
// that a commit is never put off for a later tick.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/peer/crash_peer.h"
#include "vellam32/maintenance/duplicatesjob.h"
#include "vellam32/maintenance/purgejob.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/tuning.h"
#include "vmfil32/store/wordindex_files.h"

namespace {

using testpeer::killedAt;

int gTicks = 0;
vm::TickClock::time_point tickTime() { return vm::TickClock::time_point(std::chrono::seconds(gTicks)); }

template <class Host>
struct Quiet : Host {
  void showStatus(const std::string&) override {}
  void postToSelf(int) override {}
  void runTimer(bool) override {}
  void showProgress(double, double) override {}
  void endProgress() override {}
  void jobEnded() override {}
};

struct PurgeHost : Quiet<vm::maintenance::PurgeHost> {
  void showNumbers(int64_t, int64_t, int64_t) override {}
  void enableAbort(bool) override {}
};

struct DuplicatesHost : Quiet<vm::maintenance::DuplicatesHost> {
  void showNumbers(const vm::maintenance::DuplicateNumbers&) override {}
};

void purge(uint8_t step) {
  PurgeHost host;
  vm::maintenance::PurgeJob job(host, RequestPurge);
  if (!job.open()) return;
  job.start();
  rt::RecordFile& counted = step == vm::maintenance::StepPurgeOrphanWordIndexes ? MasIdx
                            : Mem.ForumType == KindMail                        ? Mail
                                                                               : MsgNmbr;
  int64_t atStart = -1;
  int ticksIn = 0;
  while (job.running()) {
    job.tick();
    ++gTicks;
    if (job.step() != step) continue;
    if (step == vm::maintenance::StepUpdateWordCounts && ++ticksIn > 1) killedAt(std::to_string(step));
    // Read outside the job's transaction: what is committed.
    const int64_t now = counted.records();
    if (atStart < 0) atStart = now;
    if (now < atStart) killedAt(std::to_string(step));
  }
}

void duplicates(uint8_t step) {
  DuplicatesHost host;
  vm::maintenance::DuplicatesJob job(host);
  if (!job.open() || !job.begin()) return;
  bool committing = false;
  int ticksIn = 0;
  while (job.running()) {
    job.tick();
    ++gTicks;
    if (job.step() != step) continue;
    if (step == vm::maintenance::UpdatePersonMessageCounts && ++ticksIn > 1)
      killedAt(std::to_string(step));
    if (committing && !job.committing()) killedAt(std::to_string(step));
    committing = job.committing();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string home = argv[1], job = argv[3];
  const uint32_t database = static_cast<uint32_t>(std::atoi(argv[2]));
  const uint8_t step = static_cast<uint8_t>(std::atoi(argv[4]));
  testpeer::YesToEveryBox boxes;
  rt::ui::setMessageSink(&boxes);
  testpeer::useProgramDirectory(home);
  int32_t v = 0;
  std::string t;
  if (Konfig(KonfigLoad1, 0, v, t) != 1 || Konfig(KonfigLoad2, 0, v, t) != 1) return 3;
  int32_t slowest = 1;
  Konfig(KonfigSet2, CfgSpeedCountPurge, slowest, t);
  Konfig(KonfigSet2, CfgSpeedDupElim, slowest, t);
  SpeedVal(SpeedDerive);
  vm::setTickBudgetMilliseconds(0);
  vm::setTickClock(tickTime);
  vm::import::setFreeSpaceSource([](const std::string&) {
    return std::optional<vm::import::RawSpace>(vm::import::RawSpace{uint64_t{1} << 34, uint64_t{1} << 35});
  });
  OP_CLOSE(OpOpenShared, FnForums, FnControl);
  ForumsRecord row;
  if (!vm::rowById(database, row)) return 3;
  vm::setActiveDatabase(row);
  if (job == "purge") purge(step);
  if (job == "duplicates") duplicates(step);
  testpeer::say("missed " + std::to_string(step));
  return 4;
}

// An import in a process of its own, for the tests that end its storing
// pass at a chosen moment as a crash would. The program directory HOME is
// laid out as the import tests lay it out (databases under HOME/data, the
// temporary files under HOME/TEMP); the source is the mailbox HOME/src/a.mbx
// and its messages go to mail database DATABASE.
// Command line: HOME DATABASE POINT
//   POINT   where the import ends itself with SIGKILL, after printing "at POINT":
//           stored    storing, once a transaction of stored messages has committed
//           counting  adding the new messages to the person counts, after a tick
//                     of them has committed
// The point is found by the pass's own progress between ticks, so the kill
// lands there however fast or slow the machine is.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "tests/peer/crash_peer.h"
#include "vmfil32/import/engine.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/readers.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/storing.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/tickbudget.h"

namespace {

struct QuietHost : vm::import::ImportEngine::Host {
  void postToWizard(int) override {}
  void postToSelf(int) override {}
  void runTimer(bool) override {}
  void showStatus(const std::string&) override {}
  void showProgress(double, double) override {}
  void showCounters() override {}
  void jobEnded() override {}
};

using testpeer::killedAt;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string home = argv[1], point = argv[3];
  const uint32_t database = static_cast<uint32_t>(std::atoi(argv[2]));
  testpeer::YesToEveryBox boxes;
  rt::ui::setMessageSink(&boxes);
  testpeer::useProgramDirectory(home);
  int32_t v = 0;
  std::string t;
  if (Konfig(KonfigLoad1, 0, v, t) != 1) return 3;
  vm::setTickBudgetMilliseconds(0);  // one batch a tick: the points lie between ticks
  vm::import::setFreeSpaceSource([](const std::string&) {
    return std::optional<vm::import::RawSpace>(vm::import::RawSpace{uint64_t{1} << 34, uint64_t{1} << 35});
  });
  vm::import::clearImportRequest();
  vm::import::resetImportProgress();
  ImportTypeName = "Unix Mail";
  ImportMethod = SelectFiles;
  ImportDirectory = home + "/src";
  ImportFileNames = "a.mbx";
  ImportMailMsg = ImportForumMsg = ImportNewsgroupMsg = 1;
  OP_CLOSE(OpOpenShared, FnForums, FnControl);
  std::string none;
  uint8_t r = 0;
  OwnAddr(OwnAddrLoad, database, none, r, none);

  QuietHost host;
  vm::import::ImportEngine engine(host, vm::import::sourceReaders());
  auto storing = std::make_unique<vm::import::StoringPass>();
  const vm::import::StoringPass* pass = storing.get();
  engine.setStoring(std::move(storing));
  engine.open();
  engine.start();
  int countTicks = 0;
  for (int i = 0; i < 100000 && engine.state() != vm::import::StateIdle; ++i) {
    engine.tick();
    if (engine.state() != vm::import::StateStoring) continue;
    if (point == "stored" && pass->phase() == vm::import::PhaseStore && ProgressNew > 410)
      killedAt(point);
    if (pass->phase() == vm::import::PhaseCountPersons && ++countTicks >= 2 && point == "counting")
      killedAt(point);
  }
  engine.close();
  testpeer::say("missed " + point);
  return 4;
}

// A word-indexing run in a process of its own, for the tests that end a run
// at a chosen moment as a crash would. The database is database 500 in
// directory F1 of the program directory HOME (data under HOME/data, the
// word index under HOME/words), as the word-index tests lay it out.
// Command line: HOME MODE POINT FLUSHPAIRS COMMONAFTER
//   MODE    0 partial, 1 full
//   POINT   where the run ends itself with SIGKILL, after printing "at POINT":
//           removal   a full run, while the old master index is being removed
//           indexing  between two flushes, after two have committed
//           flush     inside the second flush (its transaction not committed)
//           keys      while the keys left to the end are being built
//           none      the run goes to its end, stores its bookkeeping and
//                     prints "done"
// The point is found by the run's own progress between its ticks, so the
// kill lands there however fast or slow the machine is.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/peer/crash_peer.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/wordindex/fixup.h"
#include "vmfil32/wordindex/indexer.h"

namespace {

constexpr uint32_t kDatabase = 500;

struct QuietHost : vm::words::IndexerHost {
  bool done = false;
  void showStatus(const std::string&) override {}
  void showCounters(int64_t, int64_t) override {}
  void showCleanup(bool) override {}
  void enableBreak(bool) override {}
  void postToSelf(int) override {}
  void runTimer(bool) override {}
  void jobEnded() override { done = true; }
};

using testpeer::killedAt;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) return 2;
  const std::string home = argv[1], point = argv[3];
  const uint8_t mode = static_cast<uint8_t>(std::atoi(argv[2]));
  testpeer::YesToEveryBox boxes;  // Yes: the full run's question
  rt::ui::setMessageSink(&boxes);
  testpeer::useProgramDirectory(home);
  Mem.Dirnamn = "F1";
  Mem.ForumNumber = kDatabase;
  std::string text;
  uint8_t b = 0;
  int32_t l = 0;
  LPVars(DirLoad, 0, text, b, l);

  OP_CLOSE(OpOpenShared, FnForums);
  FOR.ID = kDatabase;
  if (Forums.get(FOR_ForumKey)) return 3;
  Mem.ForumType = FOR.TYPE;
  vm::words::IndexBook book{FOR.LASTMSGID, FOR.RECSLASTTIME, FOR.WORDLISTINDEXNEEDSUPDATE};
  vm::words::IndexerLimits limits;
  limits.tickMilliseconds = 5;
  limits.messagesPerTick = 10;
  limits.flushPairs = static_cast<size_t>(std::atoi(argv[4]));
  limits.commonAfter = static_cast<uint32_t>(std::atoi(argv[5]));
  QuietHost host;
  vm::words::WordIndexer ix(host, mode, book, Mem.ForumType, limits);
  ix.start();
  ix.open();
  if (point == "removal") killedAt(point);
  int flushes = 0;
  bool flushing = false;
  while (!ix.ended()) {
    ix.tick();
    // A removal or a key build runs on a thread of its own: no spin meanwhile.
    if (ix.state() == vm::words::StatePrepare || ix.state() == vm::words::StateBuildKeys)
      ::usleep(1000);
    if (ix.flushing() && !flushing) ++flushes;
    flushing = ix.flushing();
    if (point == "indexing" && flushes >= 2 && !flushing && ix.state() == vm::words::StateIndex)
      killedAt(point);
    if (point == "flush" && flushes >= 2 && flushing) killedAt(point);
    if (point == "keys" && ix.state() == vm::words::StateBuildKeys) killedAt(point);
  }
  vm::words::storeIndexBook(kDatabase, ix.book());
  OP_CLOSE(OpCloseCounted, FnForums);
  testpeer::say(point == "none" ? "done" : "missed " + point);
  return ix.result() == 1 ? 0 : 4;
}

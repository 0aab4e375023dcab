// A second user of the control file, for the tests of the settings stores
// and the ID counter that need two processes.
// Commands (one per run; the program directory comes first):
//   ids HOME N [S] takes N IDs from NextNr (waiting up to S seconds for
//                  another user's hold), printing each, then "done"
//   hold HOME REC  holds control record REC, prints "held" and waits for stdin to close
//   busy HOME      opens a transaction over Control, prints "busy" and waits for stdin to close
//   exclusive HOME N [DATA WORDS [DIR]]  opens file N of the table exclusively (database
//                  directory DIR, by default F1, of the top directories DATA and WORDS, by
//                  default HOME/data and HOME/words, the store tests'), prints "open" and
//                  waits for stdin to close
//   lock HOME JOB [DATA DIR]  takes the job lock that JOB (import, merge, purge or
//                  count) takes: of HOME/TEMP, or of database directory DIR under the
//                  data top directory DATA; prints "locked" and waits for stdin to close
// A box the library shows is printed as "box CAPTION|TEXT".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/records/joblock.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/control_file.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/joblocks.h"

namespace {

void say(const std::string& s) {
  std::printf("%s\n", s.c_str());
  std::fflush(stdout);
}

void waitForClose() {
  char c;
  while (::read(0, &c, 1) > 0) {
  }
}

class PrintedBoxes : public rt::ui::MessageSink {
 public:
  int show(const rt::ui::MessageBox& box) override {
    say("box " + box.caption + "|" + box.text);
    return rt::ui::ButtonOk;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  PrintedBoxes boxes;
  rt::ui::setMessageSink(&boxes);
  std::string cmd = argv[1];
  Mem.Net = argv[2];
  OP_CLOSE(OpOpenShared, FnControl);
  if (cmd == "ids" && argc > 3) {
    if (argc > 4) vm::setIdCounterWait(std::atoi(argv[4]));
    for (int i = std::atoi(argv[3]); i > 0; --i) say(std::to_string(NextNr()));
    say("done");
  } else if (cmd == "hold" && argc > 3) {
    Control.clear();
    CTL.ID = static_cast<uint8_t>(std::atoi(argv[3]));
    Control.holdNext(1);
    say(Control.get(CTL_IdKey) == 0 ? "held" : "not held");
    waitForClose();
  } else if (cmd == "exclusive" && argc > 3) {
    const std::string home = argv[2];
    Mem.FileDir = argc > 5 ? std::string(argv[4]) : home + "/data";
    MasIdxPath = argc > 5 ? std::string(argv[5]) : home + "/words";
    Mem.Dirnamn = argc > 6 ? std::string(argv[6]) : std::string("F1");
    const int number = std::atoi(argv[3]);
    OP_CLOSE(OpOpenExclusive, number);
    say("open");
    waitForClose();
    OP_CLOSE(OpCloseForced, number);
  } else if (cmd == "lock" && argc > 3) {
    const std::string job = argv[3];
    Mem.TempDir = std::string(argv[2]) + "/TEMP";
    if (argc > 5) {
      Mem.FileDir = std::string(argv[4]);
      Mem.Dirnamn = std::string(argv[5]);
    }
    const vm::LockedJob kind = job == "merge"   ? vm::LockedJob::Merge
                               : job == "purge" ? vm::LockedJob::Purge
                               : job == "count" ? vm::LockedJob::Count
                                                : vm::LockedJob::Import;
    rt::JobLock lock;
    say(vm::takeJobLock(lock, kind) && lock.held() ? "locked" : "not locked");
    waitForClose();
  } else if (cmd == "busy") {
    say(rt::beginTransaction({&Control}, 5) == 0 ? "busy" : "not busy");
    waitForClose();
    rt::rollbackTransaction();
  } else {
    return 2;
  }
  OP_CLOSE(OpCloseForced, FnControl);
  return 0;
}

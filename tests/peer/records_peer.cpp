// A second user of the record files, for the tests that need two processes.
// Commands (one per run; it prints one line when ready and then waits for stdin to close):
//   hold DIR ID         holds the sample record with this id
//   exclusive DIR       opens the sample file exclusively
//   shared DIR          opens the sample file shared and prints the open's error code
//   written DIR1 DIR2   adds id 1 to both files in a transaction and waits before committing
//   loop DIR1 DIR2      commits id 1, 2, 3 ... to both files, one transaction each, printing each id
//   exit-open DIR1 DIR2 leaves files of static storage open (one holding a record) and returns
//                       from main at once: their destructors run after the layer's own
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "tests/runtime/records/sample_file.h"

namespace {

void waitForClose() {
  char c;
  while (::read(0, &c, 1) > 0) {
  }
}

// Files of static storage, as the program's declared files are.
sample::Record gRecord1, gRecord2;
rt::RecordFile gFile1(sample::decl(), &gRecord1), gFile2(sample::decl(), &gRecord2);

void say(const std::string& s) {
  std::printf("%s\n", s.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string cmd = argv[1];
  sample::Record a, b;
  rt::RecordFile f1(sample::decl(), &a), f2(sample::decl(), &b);
  f1.setName(std::string(argv[2]) + "/IDX077.TPS");
  if (argc > 3) f2.setName(std::string(argv[3]) + "/IDX077.TPS");
  if (cmd == "exit-open") {
    gFile1.setName(f1.name());
    gFile2.setName(f2.name());
    if (gFile1.create() || gFile1.open() || gFile2.create() || gFile2.open()) return 3;
    gFile1.clear();
    gRecord1.ID = 1;
    if (gFile1.add()) return 4;
    gFile1.holdNext(1);
    if (gFile1.get(gFile1.key(0))) return 5;
    say("open");
    return 0;
  }
  if (cmd == "hold") {
    if (f1.open()) return 3;
    f1.clear();
    a.ID = static_cast<uint32_t>(std::atoi(argv[3]));
    f1.holdNext(1);
    say(std::to_string(f1.get(f1.key(0))));
    waitForClose();
  } else if (cmd == "exclusive" || cmd == "shared") {
    say(std::to_string(f1.open(cmd == "exclusive" ? rt::OpenMode::Exclusive : rt::OpenMode::Shared)));
    waitForClose();
  } else if (cmd == "written" || cmd == "loop") {
    if (f1.open() || f2.open()) return 3;
    for (uint32_t id = 1;; ++id) {
      if (rt::beginTransaction({&f1, &f2}, 5)) return 4;
      f1.clear();
      f2.clear();
      a.ID = b.ID = id;
      if (f1.add() || f2.add()) return 5;
      if (cmd == "written") {
        say("written");
        waitForClose();
        return 0;
      }
      if (rt::commitTransaction()) return 6;
      say(std::to_string(id));
    }
  }
  return 0;
}

// Times the thread tree on a forum database of 200,000 messages in 2,000
// threads, one of which holds 5,000 (each reply to a random earlier one, a
// tenth stored before their parents): moving to the big thread, within it,
// and to a thread of 100 messages.
//
//   threadtree_bench [program directory]
//
// With a directory the database is kept there and used again by the next
// run; without one it is made in a temporary directory and removed
// afterwards.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "bench/bench_home.h"
#include "runtime/records/error.h"
#include "vellam32/browse/threadtree.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"

namespace {

constexpr uint32_t kMessages = 200000;
constexpr uint32_t kThreads = 2000;
constexpr uint32_t kBig = 5000;  // messages of thread 1
constexpr uint32_t kPersons = 3000;
constexpr uint32_t kFirst = 300000;  // number of the first message
constexpr int kRepeats = 5;

double millis(const std::function<void()>& f, int repeats = 1) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) f();
  std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
  return d.count() / repeats;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s: %s\n", what, rt::errorText().c_str());
  std::exit(2);
}

uint32_t threadOf(uint32_t i) {
  return i < kBig ? 1 : 2 + (i - kBig) % (kThreads - 1);
}

void build() {
  OP_CLOSE(OpOpenShared, FnMsgNmbr, FnPerson, FnThreads);
  for (uint32_t id = 1; id <= kPersons; ++id) {
    Person.clear();
    PER.PERSONID = id;
    PER.LASTNAME = "Baker" + std::to_string(id);
    PER.FIRSTNAME = "Pat";
    PER.PERSONSTRING = std::to_string(id);
    if (Person.add() != 0) fail("person");
  }
  for (uint32_t t = 1; t <= kThreads; ++t) {
    Threads.clear();
    THR.THREADNUMBER = t;
    THR.SECSYSID = 10;
    THR.setHEADING("Thread " + std::to_string(t));
    if (Threads.add() != 0) fail("thread");
  }
  if (MsgNmbr.stream() != 0) fail("stream");
  for (uint32_t i = 0; i < kMessages; ++i) {
    const uint32_t t = threadOf(i);
    MsgNmbr.clear();
    MSG.MSGNUMBER = kFirst + i;
    MSG.THREADNUMBER = t;
    MSG.SECSYSID = 10;
    MSG.THREADALPHA = ("Thread " + std::to_string(t)).substr(0, 10);
    MSG.FROMID = 1 + (i * 7919u) % kPersons;
    MSG.DATE = 80000 + static_cast<int32_t>(i / 50);
    if (t == 1 && i > 0) {
      const uint32_t parent = (i * 104729u) % i;
      // Every tenth replies to a later message (stored before its parent).
      MSG.REFNUMBER = kFirst + (i % 10 == 0 && i + 7 < kBig ? i + 7 : parent);
    } else if (i >= kBig && i >= kBig + kThreads) {
      MSG.REFNUMBER = kFirst + i - (kThreads - 1);  // the previous message of its thread
    }
    if (MsgNmbr.append() != 0) fail("message");
  }
  if (MsgNmbr.endStream() != 0 || MsgNmbr.buildKeys() != 0) fail("keys");
  OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnPerson, FnThreads);
}

void show(uint32_t msg) {
  ContextGroup ctx;
  ctx.SORTORDER = 1;
  ctx.XMSGID = msg;
  Context(ContextStore, ctx);
}

}  // namespace

int main(int argc, char** argv) {
  bool temporary = false;
  const std::string home = bench::programHome(argc, argv, temporary);
  if (home.empty()) return 2;
  QApplication app(argc, argv);
  if (!bench::activeDatabase(250003, "Big Threads", 3, KindForum)) return 2;

  OP_CLOSE(OpOpenShared, FnMsgNmbr);
  const bool built = MsgNmbr.records() == kMessages;
  OP_CLOSE(OpCloseCounted, FnMsgNmbr);
  if (!built) std::printf("built %u messages in %.0f ms\n", kMessages, millis(build));

  std::printf("thread tree over %u messages, a thread of %u\n", kMessages, kBig);
  bool rebuilt = false;
  size_t rows = 0;
  auto report = [](const char* name, double t) { std::printf("  %-34s %8.2f ms\n", name, t); };
  report("open and show the big thread", millis([&] {
           show(kFirst + 17);
           v32::ThreadTreeLogic tree;
           tree.synchronise(rebuilt);
           rows = tree.rows().size();
         }, kRepeats));
  if (rows != kBig + 1) {
    std::fprintf(stderr, "  the big thread shows %zu rows\n", rows);
    return 1;
  }
  v32::ThreadTreeLogic tree;
  uint32_t step = 0;
  report("a move within the big thread", millis([&] {
           show(kFirst + 1 + step++ % (kBig - 1));
           tree.synchronise(rebuilt);
         }, 100));
  report("to a thread of 100 and back", millis([&] {
           show(kFirst + kBig + 5);
           tree.synchronise(rebuilt);
           show(kFirst + 3);
           tree.synchronise(rebuilt);
         }, kRepeats) / 2);
  std::printf("  rows of the thread of 100: ");
  show(kFirst + kBig + 5);
  tree.synchronise(rebuilt);
  std::printf("%zu\n", tree.rows().size());
  if (temporary) std::filesystem::remove_all(home);
  return 0;
}

// Times duplicate merging through the real Duplicates window and its
// timer: a mail database of M mails (by default 1,000,000) among P persons
// (50,000) of which G groups (5,000) share an address in pairs, one of each
// pair in other letter case, written straight into the record files; then
// the window runs from Start to its end while the event loop runs as in the
// program. Prints the seconds the merge took, the persons merged and left,
// and the longest time one event (a timer tick) kept the event loop from
// other work.
//
//   duplicates_bench [--mails M] [--persons P] [--groups G] [DIR]
//
// DIR (a program directory) defaults to a fresh temporary directory,
// removed at the end.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/event_timing.h"
#include "bench/bench_home.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/window.h"
#include "vellam32/maintenance/duplicates_window.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/tuning.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench::TimingApp;

constexpr uint32_t kOwner = 1;
constexpr uint32_t kFirstPerson = 10;

// Person p: the two of a group share "dupK@example.org" (the second in
// capitals); every other person has an address of its own.
PersonRecord person(uint32_t p, uint32_t groups) {
  const bool dup = p < 2 * groups;
  std::string address = dup ? "dup" + std::to_string(p / 2) + "@example.org" : "p" + std::to_string(p) + "@example.org";
  if (dup && p % 2) std::transform(address.begin(), address.end(), address.begin(), ::toupper);
  return bench::person(kFirstPerson + p, "First", "Last" + std::to_string(p), address);
}

bool fill(uint32_t mails, uint32_t persons, uint32_t groups) {
  OP_CLOSE(OpOpenShared, FnPerson, FnMail, FnForums);
  std::vector<PersonRecord> people;
  const PersonRecord owner = bench::person(kOwner, "Bench", "Owner", "owner@home.org");
  people.push_back(owner);
  for (uint32_t p = 0; p < persons; ++p) people.push_back(person(p, groups));
  std::vector<MailRecord> rows(mails);
  for (uint32_t i = 0; i < mails; ++i) {
    const PersonRecord& other = people[1 + (uint64_t{i} * 7919) % persons];
    const bool sent = i % 3 == 0;
    MailRecord& m = rows[i];
    m.DATE = 70000 + static_cast<int32_t>(i % 3000);
    m.TIME = static_cast<int32_t>((i * 37) % 8640000) + 1;
    m.SUBJECT = "Subject " + std::to_string(i % 977);
    m.MAILID = 100000 + i;
    m.FROMID = sent ? kOwner : uint32_t{other.PERSONID};
    m.FROMALPHA = sent ? owner.LASTNAME.view().substr(0, 10) : other.LASTNAME.view().substr(0, 10);
    m.TOID = sent ? uint32_t{other.PERSONID} : kOwner;
    m.TOALPHA = sent ? other.LASTNAME.view().substr(0, 10) : owner.LASTNAME.view().substr(0, 10);
    m.PAIRID = other.PERSONID;
    m.PAIRALPHA = other.LASTNAME;
    m.RECIPTYPE = "TO";
  }
  const bool ok = bench::writeMailDatabase(people, rows, kOwner, "owner@home.org");
  OP_CLOSE(OpCloseCounted, FnPerson, FnMail, FnForums);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t mails = 1000000, persons = 50000, groups = 5000;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--mails" && i + 1 < argc) mails = static_cast<uint32_t>(std::atol(argv[++i]));
    else if (a == "--persons" && i + 1 < argc) persons = static_cast<uint32_t>(std::atol(argv[++i]));
    else if (a == "--groups" && i + 1 < argc) groups = static_cast<uint32_t>(std::atol(argv[++i]));
    else rest.push_back(argv[i]);
  }
  groups = std::min(groups, persons / 2);
  bool temporary = false;
  int restCount = static_cast<int>(rest.size());
  const std::string home = bench::programHome(restCount, rest.data(), temporary);
  if (home.empty()) return 1;
  TimingApp app(argc, argv);
  if (!bench::activeDatabase(900001, "Bench Owner", 1, KindMail)) return 1;
  const auto f0 = Clock::now();
  if (!fill(mails, persons, groups)) {
    std::fprintf(stderr, "the database could not be filled: %s\n", rt::errorText().c_str());
    return 1;
  }
  std::printf("filled %u mails among %u persons (%u groups) in %.1f s\n", mails, persons + 1, groups,
              std::chrono::duration<double>(Clock::now() - f0).count());

  rt::ui::MessageRecorder boxes;  // answered with their default buttons
  rt::ui::startWindow([] { return new v32::DuplicatesWindow; }, 50000);
  for (int i = 0; i < 100 && rt::ui::TmGetId("", "", "Duplicates") == 0; ++i) QApplication::processEvents();
  const int id = rt::ui::TmGetId("", "", "Duplicates");
  auto* w = id ? dynamic_cast<v32::DuplicatesWindow*>(rt::ui::Procedure::find(id)) : nullptr;
  if (!w) {
    std::fprintf(stderr, "the window did not open\n");
    return 1;
  }
  vm::maintenance::DuplicateNumbers numbers;
  const auto t0 = Clock::now();
  app.longest = 0;
  QPointer<v32::DuplicatesWindow> open(w);
  app.stateOf = [&open] { return open ? int{open->session().job().step()} : TimingApp::kNoState; };
  w->session().start();
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const int open = rt::ui::TmGetId("", "", "Duplicates");
    if (open) numbers = w->session().job().numbers();
    else app.quit();
  });
  watch.start(50);
  app.exec();
  const double total = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("merged %lld duplicates, removed %lld, %lld persons left: %.1f s; longest tick %.0f ms\n",
              static_cast<long long>(numbers.merged), static_cast<long long>(numbers.removed),
              static_cast<long long>(numbers.remaining), total, app.longest * 1000);
  app.stateOf = nullptr;
  for (const auto& [step, seconds] : app.secondsIn)
    if (step != vm::maintenance::DuplicatesIdle) std::printf("  step %d: %.1f s\n", step, seconds);
  for (const auto& b : boxes.shown) std::printf("box: %s: %s\n", b.caption.c_str(), b.text.c_str());
  if (temporary) std::filesystem::remove_all(home);
  return 0;
}

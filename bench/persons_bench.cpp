// Times the persons windows of a mail database written straight into the
// record files: P persons (by default 100,000), one of whom has M mails
// (100,000) with the owner, half sent and half received.
//  - The persons browse: the milliseconds from its start to its first
//    page, and of each of 50 pages down and of a change of order, through
//    the real window.
//  - The name form: a new last name for the person of M mails, saved
//    through the real form and its timer as the event loop runs in the
//    program; the seconds it took and the longest time one event (a timer
//    tick) kept the event loop from other work.
//  - The merge window: that person merged into another, likewise.
//
//   persons_bench [--persons P] [--mails M] [DIR]
//
// DIR (a program directory) defaults to a fresh temporary directory,
// removed at the end.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_home.h"
#include "bench/event_timing.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/window.h"
#include "vellam32/maintenance/personmerge_window.h"
#include "vellam32/maintenance/personname_window.h"
#include "vellam32/maintenance/personsbrowse_window.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kOwner = 1, kBusy = 2, kFirstPerson = 10;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

PersonRecord person(uint32_t id, const std::string& last, const std::string& address) {
  return bench::person(id, "First", last, address);
}

bool fill(uint32_t persons, uint32_t mails) {
  OP_CLOSE(OpOpenShared, FnPerson, FnMail, FnForums);
  std::vector<PersonRecord> people = {person(kOwner, "Owner", "owner@home.org"),
                                      person(kBusy, "Correspondent", "busy@example.org")};
  people[1].FROMCOUNT = mails / 2;
  people[1].TOCOUNT = mails - mails / 2;
  for (uint32_t p = 0; p + 2 < persons; ++p)
    people.push_back(person(kFirstPerson + p, "Last" + std::to_string((p * 7919) % persons),
                            "p" + std::to_string(p) + "@example.org"));
  std::vector<MailRecord> rows(mails);
  for (uint32_t i = 0; i < mails; ++i) {
    const bool sent = i % 2 == 0;
    MailRecord& m = rows[i];
    m.DATE = 70000 + static_cast<int32_t>(i % 3000);
    m.TIME = static_cast<int32_t>((i * 37) % 8640000) + 1;
    m.SUBJECT = "Subject " + std::to_string(i % 977);
    m.MAILID = 100000 + i;
    m.FROMID = sent ? kOwner : kBusy;
    m.FROMALPHA = sent ? "Owner" : "Correspond";
    m.TOID = sent ? kBusy : kOwner;
    m.TOALPHA = sent ? "Correspond" : "Owner";
    m.PAIRID = kBusy;
    m.PAIRALPHA = "Correspondent";
    m.RECIPTYPE = "TO";
  }
  const bool ok = bench::writeMailDatabase(people, rows, kOwner, "owner@home.org");
  Mem.PersonID = kOwner;
  OP_CLOSE(OpCloseCounted, FnPerson, FnMail, FnForums);
  return ok;
}

template <class W>
W* running(const char* name) {
  const int id = rt::ui::TmGetId("", "", name);
  return id ? dynamic_cast<W*>(rt::ui::Procedure::find(id)) : nullptr;
}

void timeBrowse() {
  const auto t0 = Clock::now();
  rt::ui::startWindow([] { return new v32::BrowsePersonWindow; }, 50000);
  auto* w = running<v32::BrowsePersonWindow>("BrowsePerson");
  for (int i = 0; i < 100 && !(w = running<v32::BrowsePersonWindow>("BrowsePerson")); ++i) QApplication::processEvents();
  if (!w) return (void)std::fprintf(stderr, "the persons browse did not open\n");
  const double open = msSince(t0);
  w->outerWidget()->resize(900, 700);  // a page of the rows a desktop shows
  QApplication::processEvents();
  std::vector<double> pages;
  for (int i = 0; i < 50; ++i) {
    const auto p0 = Clock::now();
    w->logic().list().pageDown();
    pages.push_back(msSince(p0));
  }
  const auto o0 = Clock::now();
  w->orderButton(v32::SortByAddress)->click();
  const double order = msSince(o0);
  std::sort(pages.begin(), pages.end());
  std::printf("persons browse: opened on its first page in %.1f ms; page down median %.2f ms, max %.2f ms; "
              "order by address %.1f ms; %d rows a page\n",
              open, pages[pages.size() / 2], pages.back(), order, w->logic().list().rows());
  w->closeWindow();
  QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t persons = 100000, mails = 100000;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--persons" && i + 1 < argc) persons = std::max<uint32_t>(3, static_cast<uint32_t>(std::atol(argv[++i])));
    else if (a == "--mails" && i + 1 < argc) mails = static_cast<uint32_t>(std::atol(argv[++i]));
    else rest.push_back(argv[i]);
  }
  bool temporary = false;
  int restCount = static_cast<int>(rest.size());
  const std::string home = bench::programHome(restCount, rest.data(), temporary);
  if (home.empty()) return 1;
  bench::TimingApp app(argc, argv);
  if (!bench::activeDatabase(900001, "Bench Owner", 1, KindMail)) return 1;
  const auto f0 = Clock::now();
  if (!fill(persons, mails)) {
    std::fprintf(stderr, "the database could not be filled: %s\n", rt::errorText().c_str());
    return 1;
  }
  std::printf("filled %u persons and %u mails in %.1f s\n", persons, mails, msSince(f0) / 1000);
  rt::ui::MessageRecorder boxes;
  timeBrowse();

  // The name form over the person of many mails, as the browse opens it.
  OP_CLOSE(OpOpenShared, FnPerson, FnMail, FnForums, FnIdentity, FnPLINK);
  Person.clear();
  PER.PERSONID = kBusy;
  if (Person.get(PER_PersonKey) != 0) return 1;
  GlobalRequest = RequestChange;
  Clock::time_point t0;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    d->findChild<QLineEdit*>("lastname")->setText("Renamed");
    app.longest = 0;
    t0 = Clock::now();
    d->findChild<QPushButton*>("ok")->click();
  });
  UpdatePersonName();
  const double seconds = msSince(t0) / 1000;
  std::printf("renamed a person of %u mails: %.1f s (response %d); longest event %.0f ms\n", mails, seconds,
              GlobalResponse, app.longest * 1000);

  // The person of many mails merged into another through the merge window.
  rt::ui::startWindow([] { return new v32::MergePersonsWindow; }, 30000);
  auto* merge = running<v32::MergePersonsWindow>("MergePersons");
  for (int i = 0; i < 100 && !(merge = running<v32::MergePersonsWindow>("MergePersons")); ++i)
    QApplication::processEvents();
  if (!merge) return 1;
  merge->dropped(kFirstPerson);
  merge->dropped(kBusy);
  app.longest = 0;
  const auto m0 = Clock::now();
  merge->button(7)->click();
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (rt::ui::TmGetId("", "", "MergePersons") == 0) app.quit();
  });
  watch.start(20);
  app.exec();
  Person.clear();
  PER.PERSONID = kFirstPerson;
  const bool kept = Person.get(PER_PersonKey) == 0;
  std::printf("merged the person of %u mails into another: %.1f s (keeper counts %u sent, %u received); "
              "longest event %.0f ms\n",
              mails, msSince(m0) / 1000, kept ? uint32_t{PER.FROMCOUNT} : 0, kept ? uint32_t{PER.TOCOUNT} : 0,
              app.longest * 1000);
  OP_CLOSE(OpCloseCounted, FnPerson, FnMail, FnForums, FnIdentity, FnPLINK);
  for (const auto& b : boxes.shown) std::printf("box: %s: %s\n", b.caption.c_str(), b.text.c_str());
  if (temporary) std::filesystem::remove_all(home);
  return 0;
}

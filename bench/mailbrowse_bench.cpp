// Times the mail browse on a mail database of a million mails: opening it
// to its first page, End, a seek by partner (the Partner tab with the
// selected mail's partner as its filter, and the type-ahead on the partner
// key), previous and next partner, a page of text, and a professional
// search result of 100,000 mails taken into the Search tab. The count of
// all mails that the open waits for runs on a thread of its own: the open's
// own event and the one that fills the page are told as well.
//
//   mailbrowse_bench [program directory]
//
// With a directory the database is kept there and used again by the next
// run; without one it is made in a temporary directory and removed
// afterwards. Each operation should take well under 100 ms.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

#include "bench/bench_home.h"
#include "runtime/records/error.h"
#include "runtime/ui/listengine.h"
#include "vellam32/browse/mailbrowse.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/wordindex_files.h"

namespace {

constexpr uint32_t kMails = 1000000;
constexpr uint32_t kPersons = 5000;
constexpr uint32_t kOwner = 1;
constexpr int kPage = 25;
constexpr int kRepeats = 10;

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

std::string lastName(uint32_t id) {
  static const char* const names[] = {"Adams", "Baker", "Clark", "Davis", "Evans", "Fisher",
                                      "Green", "Hill",  "Irwin", "Jones", "King",  "Lewis"};
  return id == kOwner ? "Owner" : std::string(names[id % 12]) + std::to_string(id);
}

void build() {
  OP_CLOSE(OpOpenShared, FnPerson, FnMail, FnMsgText);
  Person.clear();
  for (uint32_t id = 1; id <= kPersons; ++id) {
    Person.clear();
    PER.PERSONID = id;
    PER.LASTNAME = lastName(id);
    PER.FIRSTNAME = "Pat";
    PER.ADDRESS = "p" + std::to_string(id) + "@example.com";
    PER.PERSONSTRING = std::to_string(id);
    PER.FROMCOUNT = kMails / kPersons / 2;
    PER.TOCOUNT = kMails / kPersons / 2;
    if (Person.add() != 0) fail("person");
  }
  if (Mail.stream() != 0) fail("stream");
  for (uint32_t id = 1; id <= kMails; ++id) {
    Mail.clear();
    const uint32_t partner = 2 + (id * 7919u) % (kPersons - 1);
    const bool sent = id % 2 == 0;
    MAI.MAILID = id + 250000;
    MAI.DATE = 70000 + static_cast<int32_t>(id / 100);
    MAI.TIME = static_cast<int32_t>((id * 104729u) % 8640000u);
    MAI.SUBJECT = "Subject " + std::to_string((id * 31u) % 100000u);
    MAI.FROMID = sent ? kOwner : partner;
    MAI.TOID = sent ? partner : kOwner;
    MAI.FROMALPHA = lastName(MAI.FROMID).substr(0, 10);
    MAI.TOALPHA = lastName(MAI.TOID).substr(0, 10);
    MAI.PAIRID = partner;
    MAI.PAIRALPHA = lastName(partner);
    MAI.DUMMY = static_cast<uint8_t>(id % 50 == 0 ? 1 : 0);
    if (Mail.append() != 0) fail("mail");
  }
  if (Mail.endStream() != 0 || Mail.buildKeys() != 0) fail("keys");
  MsgText.clear();
  TXT.MSGNUMBER = kMails + 250000;
  TXT_MsgText = std::string(40000, 'x');
  if (MsgText.add() != 0) fail("text");
  OP_CLOSE(OpCloseCounted, FnPerson, FnMail, FnMsgText);
}

}  // namespace

int main(int argc, char** argv) {
  bool temporary = false;
  const std::string home = bench::programHome(argc, argv, temporary);
  if (home.empty()) return 2;
  QApplication app(argc, argv);
  if (!bench::activeDatabase(250001, "Million Mails", 1, KindMail)) return 2;

  OP_CLOSE(OpOpenShared, FnMail);
  const bool built = Mail.records() == kMails;
  OP_CLOSE(OpCloseCounted, FnMail);
  if (!built) std::printf("built %u mails in %.0f ms\n", kMails, millis(build));

  bool slow = false;
  auto report = [&](const char* name, double t) {
    slow = slow || t >= 100;
    std::printf("  %-34s %8.2f ms%s\n", name, t, t >= 100 ? "  (slow)" : "");
  };
  rt::ui::ListEngine engine;
  engine.setPageSize(kPage);
  std::unique_ptr<v32::MailBrowse> browse;
  std::printf("mail browse of %u mails, %d rows a page\n", kMails, kPage);
  // The open's own event, and the timer's event that fills the first page
  // once the count of all mails has come on its thread.
  double ownEvent = 0, pageEvent = 0;
  report("open to the first page", millis([&] {
           browse.reset();
           browse = std::make_unique<v32::MailBrowse>(&engine);
           ownEvent += millis([&] { browse->open(); });
           while (browse->counting()) {
             bool came = false;
             const double t = millis([&] { came = browse->countCame(false); });
             if (came) pageEvent += t;
             else std::this_thread::sleep_for(std::chrono::milliseconds(1));
           }
         }, kRepeats));
  report("  the open's own event", ownEvent / kRepeats);
  report("  the event that fills the page", pageEvent / kRepeats);
  report("End", millis([&] { engine.fillLast(); }, kRepeats));
  report("Home", millis([&] { engine.fillFirst(); }, kRepeats));
  report("Page Down", millis([&] { engine.pageDown(); }, kRepeats));
  engine.fillFirst();
  report("Partner tab (the mail's partner)", millis([&] {
           browse->selectTab(v32::TabDate);
           browse->selectTab(v32::TabPartner);
         }, kRepeats) / 2);
  report("next partner", millis([&] { browse->filterStep(true); }, kRepeats));
  report("previous partner", millis([&] { browse->filterStep(false); }, kRepeats));
  report("partner End", millis([&] { engine.fillLast(); }, kRepeats));
  int64_t clock = 0;
  vm::setLocatorClock([&] { return clock += 10000; });
  report("type-ahead on the partner key", millis([&] { browse->typeAhead('K' + 256); }, kRepeats));
  vm::setLocatorClock(nullptr);
  browse->selectTab(v32::TabDate);
  report("a 40000-character text, page 2", millis([&] {
           engine.fillFirst();
           browse->nextPage();
         }, kRepeats));
  // The search window replaced by one that finds every tenth mail; the
  // word index needs a row to be searched at all.
  OP_CLOSE(OpOpenShared, FnMasIdx);
  if (MasIdx.records() == 0) {
    MasIdx.clear();
    MAS.WORDID = 1;
    MAS.SYSID = 250001;
    if (MasIdx.add() != 0) fail("word index");
  }
  v32::setProSearchRunner([](ProSearchQueues& q, int32_t) {
    q.results.clear();
    for (uint32_t id = 10; id <= kMails; id += 10) q.results.push_back({id + 250000, {}});
    q.hitWords = {{rt::Str<40>("SUBJECT")}};
    GlobalResponse = 1;
  });
  const double search = millis([&] {
    browse->selectTab(v32::TabDate);
    browse->professionalSearch();
  });
  std::printf("  %-34s %8.2f ms\n", "100,000 mails found, to Search", search);
  v32::setProSearchRunner(nullptr);
  OP_CLOSE(OpCloseCounted, FnMasIdx);
  if (browse->tab() != v32::TabSearch || Search.records() != kMails / 10) {
    std::fprintf(stderr, "  the Search tab holds %lld mails\n", static_cast<long long>(Search.records()));
    slow = true;
  }
  browse->selectTab(v32::TabDate);
  if (engine.rows() != kPage) {
    std::fprintf(stderr, "  the page holds %d rows\n", engine.rows());
    slow = true;
  }
  browse.reset();
  if (temporary) std::filesystem::remove_all(home);
  return slow ? 1 : 0;
}

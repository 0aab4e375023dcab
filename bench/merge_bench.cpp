// Times the merge of two mail databases through the real merge window and
// its timer: two mail databases of N made-up mails each (by default
// 100,000; different mails, persons from one pool) are filled through the
// import's storing pass, then the window MergeIt merges the first into the
// second while the event loop runs as in the program. Prints the seconds of
// the conversion and of the storing, the merged messages per second, the
// longest time one event (a timer tick) kept the event loop from other
// work with the merge's state when it began, and the peak resident size.
//
//   merge_bench [--mails N] [DIR]
//
// DIR (a program directory) defaults to a fresh temporary directory,
// removed at the end.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/event_timing.h"
#include "bench/import_bench.h"
#include "bench/synthetic_reader.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/window.h"
#include "vmfil32/import/merge.h"
#include "vmfil32/import/mergedef.h"
#include "vmfil32/import/mergeit.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench::TimingApp;

// Fills mail database `name` (owner `owner`, `address`) with `count` mails
// numbered from `first` on.
uint32_t fill(const std::string& name, const std::string& address, uint32_t count, uint32_t first) {
  OP_CLOSE(OpOpenShared, FnForums);
  Forums.clear();
  FOR.DESCRIPTION = name;
  FOR.MAILADDRESS = address;
  uint32_t next = NextDirNumber;
  if (vm::addMailDatabase(next) != 1) bench::fail("mail database");
  NextDirNumber = next;
  const uint32_t id = FOR.ID;
  OP_CLOSE(OpCloseCounted, FnForums);
  std::string none;
  uint8_t r = 0;
  OwnAddr(OwnAddrLoad, id, none, r, none);
  bench::QuietHost host;
  vm::import::ImportEngine engine(host, [&](std::string_view) {
    return std::make_unique<bench::SyntheticReader>('M', count, name, first, name, address);
  });
  engine.setStoring(std::make_unique<vm::import::StoringPass>());
  engine.open();
  engine.start();
  while (engine.state() != vm::import::StateIdle) engine.tick();
  engine.close();
  std::printf("filled %-10s %8u mails\n", name.c_str(), ProgressNew);
  return id;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t mails = 100000;
  std::string home;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--mails" && i + 1 < argc) mails = static_cast<uint32_t>(std::atol(argv[++i]));
    else home = std::filesystem::absolute(a).string();
  }
  bool temporary = false;
  home = bench::programHome(home, temporary);
  TimingApp app(argc, argv);
  bench::syntheticImport(home);
  int32_t v = 0;
  std::string t;
  Konfig(KonfigLoad2, 0, v, t);
  WindowPos2(LayoutLoad);
  const uint32_t source = fill("Ann Owner", "ann@home.org", mails, 0);
  const uint32_t target = fill("Bea Owner", "bea@home.org", mails, mails);

  MergeDefinition d;
  d.SAVEFFORUMNO = source;
  d.FORUMFROM = "Ann Owner";
  d.TYPEFROM = 2;
  d.SAVETFORUMNO = target;
  d.FORUMTO = "Bea Owner";
  d.ADDRESSTO = "bea@home.org";
  d.TYPETO = 2;
  MergeDef(MergeDefStore, sizeof d, d);

  rt::ui::MessageRecorder boxes;  // answered with their default buttons, printed at the end
  const long peakBefore = bench::peakKb();
  const auto t0 = Clock::now();
  double converted = 0;
  app.longest = 0;
  QPointer<vm::import::MergeIt> watched;
  app.stateOf = [&watched] { return watched ? int(watched->engine().state()) : TimingApp::kNoState; };
  app.idleState = vm::import::MergeIdle;
  rt::ui::startWindow([] { return new vm::import::MergeIt; }, 50000);
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const int id = rt::ui::TmGetId("", "", "MergeIt");
    auto* w = id ? dynamic_cast<vm::import::MergeIt*>(rt::ui::Procedure::find(id)) : nullptr;
    watched = w;
    if (w && converted == 0 && w->engine().state() == vm::import::MergeStore)
      converted = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!w) app.quit();
  });
  watch.start(50);
  app.exec();
  const double total = std::chrono::duration<double>(Clock::now() - t0).count();
  const double storing = total - converted;
  std::printf("merged %u mails into %u (stored %u, skipped %u): conversion %.1f s, storing %.1f s\n",
              ProgressConverted, mails, ProgressNew, ProgressSkipped, converted, storing);
  std::printf("%.0f merged msg/s in all, %.0f msg/s storing; longest tick %.0f ms while merging, %.0f ms in all (state %d); peak %.1f MB (%.1f MB before)\n",
              ProgressNew / total, storing > 0 ? ProgressNew / storing : 0.0, app.longestRunning * 1000, app.longest * 1000, app.longestState,
              bench::peakKb() / 1024.0, peakBefore / 1024.0);
  for (const rt::ui::MessageBox& box : boxes.shown)
    std::fprintf(stderr, "box \"%s\": %s\n", box.caption.c_str(), box.text.c_str());
  OP_CLOSE(OpCloseCounted, FnForums, FnControl);
  if (temporary) std::filesystem::remove_all(home);
  return 0;
}

// What the import benchmarks share: a program directory (a fresh temporary
// one unless named), the mail database "Owner Mail" (of owner@example.com
// unless another address is named), a deterministic generator of words and
// lines for the sources they write, and one import run, timed in wall clock
// and CPU seconds up to the end of the conversion and to the end: either
// through the import engine with the storing pass, one timer tick after the
// other, or through the real import window ImportIt offscreen, ticked by its
// own timer in the event loop, with the longest tick measured. Its boxes are
// printed instead of shown.
#pragma once

#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "bench/event_timing.h"
#include "runtime/records/error.h"
#include "runtime/ui/message.h"
#include "vellam32/frame/startup.h"
#include "runtime/ui/window.h"
#include "vmfil32/import/engine.h"
#include "vmfil32/import/importit.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/readers.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/storing.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/file_numbers.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"

namespace bench {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "%s: %s\n", what, rt::errorText().c_str());
  std::exit(2);
}

// CPU seconds of the process so far (user and system): steadier than the
// wall clock on a busy machine.
inline double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline long peakKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// A small deterministic generator, so that every run imports the same source.
struct Rng {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 11);
  }
  uint32_t below(uint32_t n) { return next() % n; }
};

inline const char* const kFirst[] = {"Anna", "Bert", "Clara", "Dieter", "Eva", "Frank", "Greta", "Hans", "Ines", "Jonas",
                                     "Karin", "Lukas", "Maria", "Nils", "Olga", "Paul", "Quentin", "Rita", "Stefan", "Tina"};
inline const char* const kLast[] = {"Adler", "Becker", "Conrad", "Dorn", "Engel", "Fuchs", "Graf", "Hahn", "Imhof",
                                    "Jung", "Keller", "Lang", "Mayer", "Neumann", "Otto", "Peters", "Richter", "Schulz"};
inline const char* const kWords[] = {"the", "meeting", "project", "tomorrow", "report", "budget", "please", "review",
                                     "attached", "draft", "schedule", "thanks", "question", "about", "server", "update",
                                     "release", "customer", "invoice", "next", "week", "call", "agenda", "notes", "and",
                                     "we", "should", "discuss", "before", "Friday", "results", "numbers", "team", "plan"};
inline const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

inline std::string sentence(Rng& r, std::size_t words) {
  std::string s;
  for (std::size_t i = 0; i < words; ++i) {
    if (i) s += ' ';
    s += kWords[r.below(std::size(kWords))];
  }
  return s;
}

// Lines of about 70 characters, as mail programs wrap them.
inline void paragraph(Rng& r, std::string& out, int lines, const char* prefix = "") {
  for (int i = 0; i < lines; ++i) {
    out += prefix;
    out += sentence(r, 9 + r.below(4));
    out += i + 1 == lines ? ".\n" : "\n";
  }
}

// The program directory: `home`, or a new temporary one when it is empty
// (`temporary` then); its "src" directory holds the sources.
inline std::string programHome(std::string home, bool& temporary) {
  temporary = home.empty();
  if (temporary) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vmbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::exit(2);
    home = tmpl;
  }
  std::filesystem::create_directories(home + "/src");
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("VELLAMOR_HOME", home.c_str(), 1);
  return home;
}

// After InitProgram: the mail database "Owner Mail" of the owner's address,
// its owner's addresses loaded; its ID.
inline uint32_t ownerMailDatabase(const char* address = "owner@example.com") {
  OP_CLOSE(OpOpenShared, FnForums);
  Forums.clear();
  FOR.DESCRIPTION = "Owner Mail";
  FOR.MAILADDRESS = address;
  uint32_t next = NextDirNumber;
  if (vm::addMailDatabase(next) != 1) fail("mail database");
  NextDirNumber = next;
  const uint32_t id = FOR.ID;
  OP_CLOSE(OpCloseCounted, FnForums);
  std::string none;
  uint8_t unused = 0;
  OwnAddr(OwnAddrLoad, id, none, unused, none);
  return id;
}

struct QuietHost : vm::import::ImportEngine::Host {
  void postToWizard(int) override {}
  void postToSelf(int) override {}
  void runTimer(bool) override {}
  void showStatus(const std::string&) override {}
  void showProgress(double, double) override {}
  void showCounters() override {}
  void jobEnded() override {}
};

struct ImportRun {
  double converted = 0, cpuConverted = 0;  // seconds to the end of the conversion
  double total = 0, cpuTotal = 0;          // seconds to the end of the import
  uint64_t ticks = 0;
  long peakBefore = 0;
  double longestTick = 0;  // seconds; measured in the window only
  double inTicks = 0;      // seconds spent inside the ticks; the window only
};

inline void printBoxes(const rt::ui::MessageRecorder& boxes) {
  for (const rt::ui::MessageBox& box : boxes.shown)
    std::fprintf(stderr, "box \"%s\": %s\n", box.caption.c_str(), box.text.c_str());
}

// The import window, its ticks timed and counted; the moment the storing
// pass begins is noted.
class TimedImportIt : public vm::import::ImportIt {
 public:
  explicit TimedImportIt(ImportRun& run) : run_(run) {}
  std::chrono::steady_clock::time_point t0;
  double cpu0 = 0;

 protected:
  void onTimer() override {
    if (run_.converted == 0 && engine().state() == vm::import::StateStoring) {
      run_.converted = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      run_.cpuConverted = cpuSeconds() - cpu0;
    }
    const auto start = std::chrono::steady_clock::now();
    ImportIt::onTimer();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run_.longestTick = std::max(run_.longestTick, took);
    run_.inTicks += took;
    ++run_.ticks;
    if (took > longSeconds())
      std::fprintf(stderr, "tick %llu: %.0f ms, state %d, \"%s\", %u stored\n",
                   static_cast<unsigned long long>(run_.ticks), took * 1e3, engine().state(),
                   statusText().toStdString().c_str(), ProgressNew);
  }

 private:
  ImportRun& run_;
};

// The import the request describes, through the real window and its timer
// in the event loop, from the window's opening to its close.
inline ImportRun runImportWindow() {
  rt::ui::MessageRecorder boxes;
  ImportRun run;
  run.peakBefore = peakKb();
  QPointer<TimedImportIt> window;
  const auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = cpuSeconds();
  rt::ui::startWindow(
      [&] {
        window = new TimedImportIt(run);
        window->t0 = t0;
        window->cpu0 = cpu0;
        return window.data();
      },
      50000);
  while (window) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  run.total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  run.cpuTotal = cpuSeconds() - cpu0;
  printBoxes(boxes);
  return run;
}

// The import the request describes, from the window's opening to its end.
inline ImportRun runImport() {
  rt::ui::MessageRecorder boxes;  // answered with their default buttons, printed at the end
  QuietHost host;
  vm::import::ImportEngine engine(host, vm::import::sourceReaders());
  engine.setStoring(std::make_unique<vm::import::StoringPass>());
  ImportRun run;
  run.peakBefore = peakKb();
  const auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = cpuSeconds();
  engine.open();
  engine.start();
  while (engine.state() != vm::import::StateIdle) {
    if (run.converted == 0 && engine.state() == vm::import::StateStoring) {
      run.converted = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      run.cpuConverted = cpuSeconds() - cpu0;
    }
    engine.tick();
    ++run.ticks;
  }
  run.total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  run.cpuTotal = cpuSeconds() - cpu0;
  engine.close();
  printBoxes(boxes);
  return run;
}

// The rates of the conversion and of the whole import, and the peak size.
inline void report(const ImportRun& run, uint64_t bytes) {
  std::printf("converted %u messages in %.1f s (%.1f s CPU): %.0f msg/s (%.1f MB/s)\n", ProgressConverted,
              run.converted, run.cpuConverted, ProgressConverted / run.converted, bytes / 1e6 / run.converted);
  std::printf("stored %u (skipped %u) in %.1f s in all (%.1f s CPU), %llu ticks: %.0f msg/s\n", ProgressNew,
              ProgressSkipped, run.total, run.cpuTotal, static_cast<unsigned long long>(run.ticks),
              ProgressNew / run.total);
  if (run.longestTick > 0)
    std::printf("longest tick %.1f ms; %.1f s of the %.1f s inside ticks\n", run.longestTick * 1e3,
                run.inTicks, run.total);
  std::printf("peak resident size %.1f MB (%.1f MB before the import)\n", peakKb() / 1024.0, run.peakBefore / 1024.0);
}

}  // namespace bench

// Times the import's storing pass: converted mails into a mail database and
// converted forum messages into a new forum database, each from the
// temporary import file to the stored records with their persons, threads,
// sections, carbon copies and counts. Prints, per kind: messages, the
// seconds of the conversion and of the storing pass, stored messages per
// second and the peak resident size (VmHWM) of that import.
//
//   storing_bench [--mails N] [--forum N] [DIR]
//
// DIR (a program directory) defaults to a fresh temporary directory,
// removed at the end.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/import_bench.h"
#include "bench/synthetic_reader.h"
#include "vmfil32/formats/import_context.h"
#include "vmfil32/import/engine.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/reader.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/storing.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/source_files.h"

namespace {

using Clock = std::chrono::steady_clock;

long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return -1;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

using bench::SyntheticReader;

using Host = bench::QuietHost;

void run(char kind, uint32_t count, const std::string& target) {
  resetPeak();
  Host host;
  vm::import::ImportEngine engine(host, [&](std::string_view) {
    return std::make_unique<SyntheticReader>(kind, count, target);
  });
  engine.setStoring(std::make_unique<vm::import::StoringPass>());
  engine.open();
  engine.start();
  double converting = 0, storing = 0;
  while (engine.state() != vm::import::StateIdle) {
    const bool store = engine.state() == vm::import::StateStoring;
    auto t0 = Clock::now();
    engine.tick();
    std::chrono::duration<double> d = Clock::now() - t0;
    (store ? storing : converting) += d.count();
  }
  engine.close();
  std::printf("%-6s %8u messages  stored %8u  skipped %u  result %u  conversion %7.2f s  storing %7.2f s  %8.0f msg/s  peak %ld MB\n",
              kind == 'M' ? "mail" : "forum", count, ProgressNew, ProgressSkipped,
              engine.result(), converting, storing, storing > 0 ? ProgressNew / storing : 0.0,
              statusKb("VmHWM:") / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  uint32_t mails = 100000, forum = 100000;
  std::string home;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--mails" && i + 1 < argc) mails = static_cast<uint32_t>(std::atol(argv[++i]));
    else if (a == "--forum" && i + 1 < argc) forum = static_cast<uint32_t>(std::atol(argv[++i]));
    else home = std::filesystem::absolute(a).string();
  }
  const bool temporary = home.empty();
  if (temporary) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vmstore-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 2;
    home = tmpl;
  }
  QApplication app(argc, argv);
  bench::syntheticImport(home);

  Forums.clear();
  FOR.DESCRIPTION = "Owen Owner";
  FOR.MAILADDRESS = "owen@home.org";
  uint32_t next = NextDirNumber;
  if (vm::addMailDatabase(next) != 1) return 2;
  NextDirNumber = next;
  std::string none;
  uint8_t r = 0;
  OwnAddr(OwnAddrLoad, FOR.ID, none, r, none);

  if (mails) run('M', mails, "Owen Owner");
  if (forum) run('F', forum, "Bench Forum");
  OP_CLOSE(OpCloseCounted, FnForums, FnControl);
  if (temporary) std::filesystem::remove_all(home);
  return 0;
}

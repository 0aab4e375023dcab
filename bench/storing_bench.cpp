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

std::string body(uint32_t i) {
  std::string t = "Message " + std::to_string(i) + "\r\n";
  while (t.size() < 700) t += "The quick brown fox jumps over the lazy dog " + std::to_string(i % 97) + ".\r\n";
  return t;
}

// Writes `count` made-up messages of one kind, 500 a call.
class SyntheticReader : public vm::import::SourceReader {
 public:
  SyntheticReader(char kind, uint32_t count, std::string target)
      : kind_(kind), count_(count), target_(std::move(target)) {}
  vm::import::SourceShape shape() const override { return vm::import::SourceShape::Stream; }
  vm::SourceFile& file() override { return RawFile; }
  uint8_t read(uint8_t& mode, vm::import::Targets& targets, uint32_t& counter, uint8_t,
               double& progress) override {
    using namespace vm::import;
    if (mode == ModeFirstCall) return ReaderMore;
    for (int n = 0; n < 500 && next_ < count_; ++n) write(++next_, targets, counter);
    mode = ModeContinue;
    progress = static_cast<double>(ImportFileSize) * next_ / count_;
    return next_ >= count_ ? ReaderDone : ReaderMore;
  }

 private:
  void write(uint32_t i, vm::import::Targets& targets, uint32_t& counter) {
    using namespace vm::import;
    NewHR.clear();
    const uint32_t who = (i * 7919u) % 2000u;
    const std::string name = "Pat Person" + std::to_string(who);
    const std::string address = "p" + std::to_string(who) + "@example.com";
    if (kind_ == 'M') {
      if (!admitMessage(targets, KindMail, target_)) return;
      numberMail(counter);
      const bool sent = i % 2 == 0;
      NHR.MAILTYPE = sent ? 2 : 1;
      NHR.S_NAME = sent ? "Owen Owner" : name;
      NHR.S_CISADRESS = sent ? "owen@home.org" : address;
      NHR.R_NAME = sent ? name : "Owen Owner";
      NHR.R_CISADRESS = sent ? address : "owen@home.org";
      NHR.RECIPTYPE = "TO";
      NHR.HEADING = "Subject " + std::to_string(i % 20000);
      if (i % 10 == 0) {
        appendRecipient(NHR.REFNUMBER, "Cy Copy", "cy@example.com", "CC");
        appendRecipient(NHR.REFNUMBER, "Di Copy", "di@example.com", "CC");
      }
    } else {
      if (!admitMessage(targets, KindForum, target_, i)) return;
      NHR.MSGNUMBER = i;
      NHR.REFNUMBER = i % 3 == 0 && i > 10 ? i - 7 : 0;
      NHR.SECTIONNUMBER = static_cast<uint8_t>(1 + i % 20);
      NHR.SEC_DESCRIPTION = "Section " + std::to_string(1 + i % 20);
      NHR.HEADING = std::to_string((i * 31u) % 10000u) + " thread heading";
      NHR.S_NAME = name;
      NHR.S_CISADRESS = address;
      NHR.R_NAME = "All";
    }
    NHR.FOR_DESCRIPTION = target_;
    NHR.DATE = 80000 + static_cast<int32_t>(i / 50);
    NHR.TIME = static_cast<int32_t>((i * 104729u) % 8640000u);
    NHR_MSGTEXT = body(i);
    appendMessage();
  }

  char kind_;
  uint32_t count_, next_ = 0;
  std::string target_;
};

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
  for (const char* d : {"CFG", "data", "TEMP", "src"}) std::filesystem::create_directories(home + "/" + d);
  Mem.Net = home;
  Mem.FileDir = home + "/data";
  Mem.TempDir = home + "/TEMP";
  std::ofstream(home + "/src/source.txt") << std::string(1000, 'x');
  OP_CLOSE(OpOpenShared, FnForums, FnControl);
  int32_t v = 0;
  std::string t;
  Konfig(KonfigLoad1, 0, v, t);

  ImportTypeName = "Unix Mail";
  ImportMethod = SelectFiles;
  ImportDirectory = home + "/src";
  ImportFileNames = "source.txt";
  ImportMailMsg = ImportForumMsg = ImportNewsgroupMsg = 1;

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

// Until searchable: a mailbox (such as the one of gen_mbox.py, "gen_mbox.py
// 100000 FILE 7") imported into a new mail database through the real
// import window ImportIt and then word-indexed by a full run through the
// real indexing windows (AutoIndex and its progress window), each driven by
// its own timer in the event loop as a user waits for them; then every
// mailbox named with --add imported into that archive and indexed by a
// partial run the same way (new messages into an indexed archive).
//
//   searchable_bench [--mbox FILE] [--add FILE ...] [--dir DIR] [--reindex]
//
// Prints for each step the seconds, the longest event of the event loop
// (with the job's state it began in) and for the indexing runs the seconds
// spent in the events of each of the indexer's states. With --reindex a
// second full run follows the first (the old index removed first). DIR (a
// fresh temporary directory by default, then removed) is the program
// directory; kept, it holds the indexed archive for prosearch_bench. Without
// --mbox the archive that DIR holds is used: --reindex then times a full run
// over its index, --add the new messages.
#include <QPointer>
#include <QPushButton>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/event_timing.h"
#include "bench/import_bench.h"
#include "bench/indexer_states.h"
#include "runtime/ui/procedure.h"
#include "runtime/ui/registry.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/wordindex/autoindex.h"
#include "vmfil32/wordindex/indexwindow.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}


// The progress window of the indexing run that is open, or nullptr.
vm::words::IndexProgress* openProgress() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<vm::words::IndexProgress*>(w)) return p;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* p = qobject_cast<vm::words::IndexProgress*>(w)) return p;
  return nullptr;
}

vm::words::WordIndexer* openIndexer() {
  vm::words::IndexProgress* p = openProgress();
  return p ? &p->indexer() : nullptr;
}

// A run that ends while its progress window watches leaves the window open
// with its Close button, as the user sees it: true (the button pressed)
// when it does.
bool closeEndedRun() {
  vm::words::IndexProgress* p = openProgress();
  if (!p || p->breakButton()->text() != QStringLiteral("&Close")) return false;
  p->breakButton()->click();
  return true;
}

vm::words::AutoIndex* autoIndexWindow() {
  const int id = rt::ui::TmGetId("NotToolsGroup", "", "AutoIndex");
  rt::ui::Procedure* p = id ? rt::ui::Procedure::find(id) : nullptr;
  return p ? qobject_cast<vm::words::AutoIndex*>(p->object()) : nullptr;
}

void reportEvents(const bench::TimingApp& app, const char* what, double seconds) {
  std::printf("%s in %.2f s; longest event %.1f ms (%s)\n", what, seconds, app.longest * 1e3,
              bench::indexerStateName(app.longestState));
  for (const auto& [state, s] : app.wallIn) {
    if (state == bench::TimingApp::kNoState || s < 0.005) continue;
    auto in = app.secondsIn.find(state);
    std::printf("  %-36s %7.2f s, %7.2f s of it in events, entered %d times\n", bench::indexerStateName(state), s,
                in == app.secondsIn.end() ? 0.0 : in->second, app.entered.at(state));
  }
}

void resetTiming(bench::TimingApp& app) {
  app.closeState();
  app.longest = 0;
  app.longestState = bench::TimingApp::kNoState;
  app.longestRunning = 0;
  app.secondsIn.clear();
  app.wallIn.clear();
  app.entered.clear();
}

// One import of the mailbox through the import window.
double importMailbox(bench::TimingApp& app, const std::string& path) {
  vm::import::clearImportRequest();
  ImportTypeName = "Unix Mail";
  ImportMethod = SelectFiles;
  const std::filesystem::path file = std::filesystem::absolute(path);
  ImportDirectory = file.parent_path().string();
  ImportFileNames = file.filename().string();
  ImportMailMsg = 1;
  resetTiming(app);
  app.stateOf = nullptr;
  const auto t0 = Clock::now();
  const bench::ImportRun run = bench::runImportWindow();
  const double seconds = secondsSince(t0);
  std::printf("import of %s: %u new (%u skipped) in %.2f s (%.1f s CPU); longest tick %.1f ms\n",
              file.filename().c_str(), ProgressNew, ProgressSkipped, seconds, run.cpuTotal,
              run.longestTick * 1e3);
  return seconds;
}

// One indexing run through the indexing window: the seconds from the
// button to the window's close.
double indexRun(bench::TimingApp& app, bool full) {
  SemaFore(SemaAutoIndex);
  vm::words::AutoIndex* w = nullptr;
  while (!(w = autoIndexWindow())) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QPointer<vm::words::AutoIndex> window(w);
  QCoreApplication::processEvents();
  // The advice comes once the window's count of the texts has come.
  while (window && window->statusText().isEmpty())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  rt::ui::MessageRecorder boxes;
  boxes.answers = {rt::ui::ButtonYes};  // a full run over an index asks first
  const std::string advice = w->statusText().toStdString();
  resetTiming(app);
  app.stateOf = [] {
    vm::words::WordIndexer* ix = openIndexer();
    if (!ix) return bench::TimingApp::kNoState;
    return ix->flushing() ? -ix->state() : ix->state();
  };
  app.idleState = vm::words::StateEnded;
  if (!(full ? window->fullButton() : window->partialButton())->isEnabled()) {
    std::printf("%s indexing run: not offered (\"%s\")\n", full ? "full" : "partial", advice.c_str());
    window->cancel();
    while (window) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return 0;
  }
  const auto t0 = Clock::now();
  if (full)
    window->full();
  else
    window->partial();
  double seconds = -1;
  while (window) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (seconds < 0 && closeEndedRun()) seconds = secondsSince(t0);
  }
  if (seconds < 0) seconds = secondsSince(t0);
  app.closeState();
  app.stateOf = nullptr;
  bench::printBoxes(boxes);
  reportEvents(app, (std::string(full ? "full" : "partial") + " indexing run (\"" + advice + "\")").c_str(),
               seconds);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mailbox, home;
  std::vector<std::string> added;
  bool reindex = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mbox") == 0 && i + 1 < argc) mailbox = argv[++i];
    else if (std::strcmp(argv[i], "--add") == 0 && i + 1 < argc) added.push_back(argv[++i]);
    else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) home = std::filesystem::absolute(argv[++i]).string();
    else if (std::strcmp(argv[i], "--reindex") == 0) reindex = true;
  }
  if (mailbox.empty() && home.empty()) {
    std::fprintf(stderr, "usage: searchable_bench [--mbox FILE] [--add FILE ...] [--dir DIR] [--reindex]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bool temporary = false;
  home = bench::programHome(home, temporary);
  // The pages of a directory copied just before (cp -a of an indexed
  // archive) are still to be written to disk: the first sync of the store
  // would write them all, and the first import into the copy took 1.2-1.7 s
  // instead of 0.17 s. An archive a user has worked on is on disk already.
  if (const int dir = ::open(home.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::syncfs(dir);
    ::close(dir);
  }
  bench::TimingApp app(argc, argv);
  app.longEvent = [](QObject* receiver, QEvent* event, int state, double seconds) {
    std::fprintf(stderr, "long event: %.0f ms, %s, event %d, %s\n", seconds * 1e3,
                 receiver->metaObject()->className(), static_cast<int>(event->type()), bench::indexerStateName(state));
  };
  if (InitProgram() == InitAbort) bench::fail("program directory");
  // The data, word-index and temporary directories are this one's, also in
  // a copy of the directory made by an earlier run (whose settings name the
  // original).
  Mem.FileDir = home;
  MasIdxPath = home;
  Mem.TempDir = home + "/TEMP";
  ForumsRecord row{};
  OP_CLOSE(OpOpenShared, FnForums);
  const bool found = vm::databaseNamed("Owner Mail", KindMail, row);
  OP_CLOSE(OpCloseCounted, FnForums);
  if (!mailbox.empty()) {
    const uint32_t database = found ? uint32_t{row.ID} : bench::ownerMailDatabase("owner@example.net");
    const double imported = importMailbox(app, mailbox);
    OP_CLOSE(OpOpenShared, FnForums);
    if (!vm::rowById(database, row)) bench::fail("the mail database");
    OP_CLOSE(OpCloseCounted, FnForums);
    vm::setActiveDatabase(row);
    const double indexed = indexRun(app, true);
    std::printf("until searchable: %.2f s (import %.2f s, full run %.2f s)\n", imported + indexed, imported,
                indexed);
  } else if (!found) {
    bench::fail("no archive in the directory");
  } else {
    std::string none;
    uint8_t unused = 0;
    OwnAddr(OwnAddrLoad, row.ID, none, unused, none);  // where its mail goes
  }
  vm::setActiveDatabase(row);
  if (reindex) indexRun(app, true);
  for (const std::string& more : added) {
    const double in = importMailbox(app, more);
    vm::setActiveDatabase(row);
    const double run = indexRun(app, false);
    std::printf("new messages searchable: %.3f s (import %.3f s, partial run %.3f s)\n", in + run, in, run);
  }
  if (temporary) std::filesystem::remove_all(home);
  return 0;
}

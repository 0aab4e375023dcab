// The word index setup wizard over large word indexes, through its real
// window and timer: D databases whose master indexes hold P pairs each (a
// database of 100,000 messages holds about 10 million). Reports how long
// the wizard takes to open (it looks at every database's index), how long
// Save && Reindex keeps the window busy before the removals start, how
// long until every index is gone and the rules are saved, and the longest
// the event loop waited meanwhile.
//
//   setupwizard_bench [databases [pairs]]      default: 2 5000000
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_home.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"
#include "runtime/ui/procedure.h"
#include "runtime/ui/registry.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/wordindex/setupwizard_window.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Every question answered with Yes.
struct YesSink : rt::ui::MessageSink {
  // Answering here keeps the run unattended: a box raised inside a click returns at once with Yes,
  // and its caption is printed as a trace of what was asked.
  int show(const rt::ui::MessageBox& box) override {
    std::printf("  box: %s\n", box.caption.c_str());
    return rt::ui::ButtonYes;
  }
};

// Writes the catalogue rows first, then for each database a directory F1, F2 and so on with a
// master index of the given number of pairs. The index is filled in slices from one reused buffer,
// so memory does not grow with the number of pairs.
void setUp(const std::string& root, int databases, int64_t pairs) {
  bench::programDirectories(root);
  OP_CLOSE(OpOpenShared, FnForums);
  for (int d = 1; d <= databases; ++d) {
    Forums.clear();
    FOR.ID = static_cast<uint32_t>(d);
    FOR.DESCRIPTION = "Base " + std::to_string(d);
    FOR.DIRNUMBER = static_cast<uint32_t>(d);
    FOR.TYPE = 1;
    Forums.add();
  }
  OP_CLOSE(OpCloseCounted, FnForums);
  constexpr size_t kSlice = 100000;
  std::vector<MasIdxRecord> slice(kSlice);
  for (int d = 1; d <= databases; ++d) {
    auto t = Clock::now();
    // The directory must be named and created before the two index files are opened for this
    // database.
    Mem.Dirnamn = "F" + std::to_string(d);
    std::filesystem::create_directories(Mem.FileDir.clip() + "/" + Mem.Dirnamn.clip());
    OP_CLOSE(OpOpenExclusive, FnWordList, FnMasIdx);
    // One transaction spans all slices of a database, and it is committed before the files are
    // closed.
    rt::Transaction txn({&MasIdx}, 5);
    for (int64_t done = 0; done < pairs; done += kSlice) {
      // The last slice may be shorter: 250,000 pairs go in as 100,000, 100,000 and 50,000.
      const size_t n = static_cast<size_t>(std::min<int64_t>(kSlice, pairs - done));
      // Each first number gets the second numbers 1 to 100, so the pairs are distinct and
      // ascending: position 0 gives (1, 1), 99 gives (1, 100) and 100 gives (2, 1).
      for (size_t i = 0; i < n; ++i)
        slice[i] = MasIdxRecord{static_cast<uint32_t>((done + i) / 100 + 1),
                                static_cast<uint32_t>((done + i) % 100 + 1)};
      MasIdx.insertRows(reinterpret_cast<const char*>(slice.data()), n);
    }
    txn.commit();
    OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
    std::printf("database %d: %lld pairs written in %.1f s\n", d, static_cast<long long>(pairs),
                msSince(t) / 1000);
  }
  // The loop left the directory name at the last database; the current one is set back to the
  // first.
  Mem.ForumNumber = 1;
  Mem.ForumType = 1;
  Mem.Dirnamn = "F1";
}

// Returns nullptr until the window is registered, which lets main poll it while it runs events.
vm::words::SetupWizardWindow* wizard() {
  const int id = rt::ui::TmGetId("NotToolsGroup", "", "SearchWz");
  rt::ui::Procedure* p = id ? rt::ui::Procedure::find(id) : nullptr;
  return p ? qobject_cast<vm::words::SetupWizardWindow*>(p->object()) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int databases = argc > 1 ? std::atoi(argv[1]) : 2;
  const int64_t pairs = argc > 2 ? std::atoll(argv[2]) : 5000000;
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "vellamor-setupwizard-bench";
  // The name is fixed, so what an interrupted run left behind is cleared first.
  std::filesystem::remove_all(root);
  setenv("VELLAMOR_HOME", root.c_str(), 1);
  QApplication app(argc, argv);
  YesSink sink;
  rt::ui::setMessageSink(&sink);
  setUp(root.string(), databases, pairs);

  auto t = Clock::now();
  SemaFore(SemaSearchWz);
  while (!wizard()) QCoreApplication::processEvents();
  std::printf("open: %.0f ms (%d databases looked at)\n", msSince(t), databases);
  vm::words::SetupWizardWindow* w = wizard();
  w->tabs()->setCurrentIndex(vm::words::SetupWordRules);
  w->clickRule('-', vm::words::RuleInside);

  t = Clock::now();
  // The click runs its handler before it returns, so the time printed next is how long the window
  // was blocked.
  w->findChild<QPushButton*>("saveReindex")->click();
  std::printf("Save && Reindex until the removals start: %.0f ms\n", msSince(t));
  // Starts after the click, whose own time is therefore not counted. The 5 ms limit cannot
  // interrupt a running handler, so a slow one shows in full: turns of 3, 40 and 5 ms give 40.
  double longest = 0;
  auto last = Clock::now();
  while (w->logic().deletingIndexes()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    longest = std::max(longest, msSince(last));
    last = Clock::now();
  }
  // The clock still counts from the click, so this total includes the time printed before.
  std::printf("every index removed and the rules saved: %.0f ms, longest wait of the event loop "
              "%.0f ms\n",
              msSince(t), longest);
  std::printf("indexed databases left: %d\n", w->logic().indexedDatabases());
  w->logic().cancel();
  QCoreApplication::processEvents();
  rt::ui::setMessageSink(nullptr);
  // The record layer is shut down before the directory with its files is deleted.
  rt::shutdownRecords();
  std::filesystem::remove_all(root);
  return 0;
}

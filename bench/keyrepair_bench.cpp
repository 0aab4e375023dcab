// The open of a master index whose word key a killed word-indexing run left
// to its end: the word key (MAS:by_WordId) of the indexed archive in DIR
// is dropped and the file marked, as the run does, and the file is then
// opened through the file table, which rebuilds its keys after the notice.
// DIR is changed: give it a copy of an indexed archive (one that
// searchable_bench kept).
//
//   keyrepair_bench DIR [gui]
//
// Prints the seconds of the open and the event loop's longest stop: the
// longest time between two ticks of a 10 ms timer (from the call to the
// first tick and from the last to the return included). With "gui" the
// keys are instead rebuilt as a whole on the GUI thread (buildKeys(true)),
// for comparison.
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/archive_home.h"
#include "runtime/records/error.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/wordindex_files.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

// What a full indexing run does with the word key before its end.
void leaveWordKeyToTheEnd() {
  OP_CLOSE(OpOpenExclusive, FnMasIdx);
  if (MasIdx.dropKey(MAS_by_WordId.index()) != rt::NoError) fail("dropKey: " + rt::errorText());
  std::printf("%lld pairs, word key dropped\n", static_cast<long long>(MasIdx.records()));
  OP_CLOSE(OpCloseCounted, FnMasIdx);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: keyrepair_bench DIR [gui]\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string home = std::filesystem::absolute(argv[1]).string();
  setenv("VELLAMOR_HOME", home.c_str(), 1);
  const bool onGuiThread = argc > 2 && std::strcmp(argv[2], "gui") == 0;
  QApplication app(argc, argv);
  rt::ui::MessageRecorder boxes;
  if (!bench::activeArchive(home)) return 2;
  leaveWordKeyToTheEnd();

  std::vector<Clock::time_point> ticks;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ticks.push_back(Clock::now()); });
  timer.start(10);
  const auto t0 = Clock::now();
  if (onGuiThread) {
    if (MasIdx.buildKeys(true) != rt::NoError) fail("buildKeys: " + rt::errorText());
  } else {
    OP_CLOSE(OpOpenShared, FnMasIdx);
  }
  const auto t1 = Clock::now();
  timer.stop();
  ticks.insert(ticks.begin(), t0);
  ticks.push_back(t1);
  double longest = 0;
  for (size_t i = 1; i < ticks.size(); ++i)
    longest = std::max(longest, std::chrono::duration<double>(ticks[i] - ticks[i - 1]).count());
  std::printf("%s: %.2f s, longest stop of the event loop %.0f ms, %zu boxes\n",
              onGuiThread ? "every key rebuilt on the GUI thread" : "open with its keys repaired",
              std::chrono::duration<double>(t1 - t0).count(), longest * 1000, boxes.shown.size());
  for (const auto& b : boxes.shown) std::printf("  box \"%s\"\n", b.caption.c_str());
  if (!onGuiThread) {
    MAS.WORDID = 1;
    std::printf("word key works: %s\n", MasIdx.getPrefix(MAS_by_WordId, 1) == 0 ? "yes" : "no");
    OP_CLOSE(OpCloseCounted, FnMasIdx);
  }
  return 0;
}

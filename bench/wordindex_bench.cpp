// Word indexing on generated databases: a full run over N messages (about
// 2 KB of text and 100 distinct words each), then a partial run of 100 new
// messages on the same index. Reports messages per second, the time of each
// flush (it should stay flat as the index grows), the longest tick (the
// longest the event loop would wait), peak memory, two partial runs and the
// start of a full run over the index built.
//
//   wordindex_bench [messages ...]      default: 10000 100000
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/indexer_states.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/wordindex/indexer.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Stands in for the window the indexer reports to and ignores every call. postToSelf and runTimer
// start nothing here, so a run moves on only through the tick() calls of the loops below.
struct Host : vm::words::IndexerHost {
  void showStatus(const std::string&) override {}
  void showCounters(int64_t, int64_t) override {}
  void showCleanup(bool) override {}
  void enableBreak(bool) override {}
  void postToSelf(int) override {}
  void runTimer(bool) override {}
  void jobEnded() override {}
};

// A vocabulary of made-up words drawn with a Zipf-like law.
class Corpus {
 public:
  // The fixed seed gives each run of the same build the same vocabulary and texts, so timings can
  // be compared. Words are not checked for duplicates: a short one may stand at two ranks and is
  // then drawn with both weights.
  Corpus() : rng_(12345) {
    std::uniform_int_distribution<int> len(3, 10), letter('a', 'z');
    for (int i = 0; i < 60000; ++i) {
      std::string w;
      int n = len(rng_);
      for (int k = 0; k < n; ++k) w += static_cast<char>(letter(rng_));
      words_.push_back(w);
    }
    double sum = 0;
    // Stores the running sum of the weights 1 / rank^0.8, about 1, 1.57 and 1.99 for the first
    // three words. A number drawn between 1 and 1.57 thus picks the second word, and low ranks
    // come up most often.
    for (size_t i = 0; i < words_.size(); ++i) cumulative_.push_back(sum += 1.0 / std::pow(i + 1.0, 0.8));
  }
  // About 2 KB of text made of about 100 distinct words.
  std::string text() {
    // The upper bound is the total weight, so the search below finds an entry for every number
    // drawn and the index stays within words_.
    std::uniform_real_distribution<double> u(0, cumulative_.back());
    std::vector<size_t> chosen;
    for (int k = 0; k < 100; ++k)
      chosen.push_back(std::lower_bound(cumulative_.begin(), cumulative_.end(), u(rng_)) - cumulative_.begin());
    std::uniform_int_distribution<size_t> pick(0, chosen.size() - 1);
    std::string t;
    size_t next = 0;
    // The chosen words are first used once each in turn, then repeated at random. With at most 10
    // letters and a two-character line end, 100 of them fill no more than 1200 characters, so each
    // gets in before the text reaches 2000.
    while (t.size() < 2000) {
      t += words_[chosen[next < chosen.size() ? next++ : pick(rng_)]];
      // Breaks the line when the length has just passed a multiple of 70: at 143 characters the
      // remainder is 3 and a line end follows, at 150 it is 10 and a space follows.
      t += (t.size() % 70 < 8) ? "\r\n" : " ";
    }
    return t;
  }

 private:
  std::mt19937 rng_;
  std::vector<std::string> words_;
  std::vector<double> cumulative_;
};

// Appends messages from to from + count - 1 with their texts in one transaction over both files,
// which must be open. The keys are built once for the whole batch, after the commit.
void addMessages(Corpus& corpus, uint32_t from, uint32_t count) {
  rt::Transaction t({&MsgNmbr, &MsgText}, 5);
  for (uint32_t id = from; id < from + count; ++id) {
    MsgNmbr.clear();
    MSG.MSGNUMBER = id;
    // Spreads the messages over threads 1 to 500, the ones benchOne() adds: message 1000 goes to
    // thread 1, message 1499 to thread 500.
    MSG.THREADNUMBER = 1 + id % 500;
    MsgNmbr.append();
    MsgText.clear();
    TXT.MSGNUMBER = id;
    TXT_MsgText = corpus.text();
    MsgText.append();
  }
  t.commit();
  MsgNmbr.buildKeys();
  MsgText.buildKeys();
}

// What runIndexer() measures in one run. The last tick is kept out of longestTickMs, flushMs has
// one entry for each finished flush, and book is what the next run over the same index starts
// from.
struct RunFigures {
  double seconds = 0, longestTickMs = 0, endTickMs = 0, flushTotalMs = 0, indexTotalMs = 0;
  int longestTickState = 0;  // the indexer's state in that tick, negative while flushing
  std::vector<double> flushMs;
  vm::words::IndexBook book;
};


// Points at the recorder in main(), which must be set before benchOne() queues an answer in it.
rt::ui::MessageRecorder* gBoxes = nullptr;

// Linux gives ru_maxrss in kilobytes. It is the peak of the whole process so far, so a later round
// never reports less than an earlier one.
long peakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

// Runs one indexing job to its end by calling tick() in a loop, without an event loop, and sorts
// the time of each tick by the phase it began in.
RunFigures runIndexer(uint8_t mode, const vm::words::IndexBook& book) {
  Host host;
  vm::words::WordIndexer ix(host, mode, book, 1);
  RunFigures f;
  auto start = Clock::now();
  ix.start();
  ix.open();
  double flush = 0;
  bool flushing = false;
  while (!ix.ended()) {
    auto t = Clock::now();
    // Phase and state are read before the tick, since the tick may change both and its time
    // belongs to the phase it started in.
    bool wasFlushing = ix.flushing();
    int state = ix.state();
    ix.tick();
    (wasFlushing ? f.flushTotalMs : f.indexTotalMs) += msSince(t);
    double ms = msSince(t);
    if (ix.ended()) {
      f.endTickMs = ms;
    } else if (ms > f.longestTickMs) {
      f.longestTickMs = ms;
      f.longestTickState = wasFlushing ? -state : state;
    }
    if (wasFlushing) flush += ms;
    // A flush can take several ticks. Their times add up in flush until the indexer leaves the
    // flushing phase: ticks of 5, 7 and 4 ms become one entry of 16 ms.
    if (flushing && !ix.flushing()) {
      f.flushMs.push_back(flush);
      flush = 0;
    }
    flushing = ix.flushing();
  }
  f.seconds = msSince(start) / 1000;
  f.book = ix.book();
  return f;
}

void benchOne(uint32_t messages, int round) {
  std::string root = std::string(std::getenv("VELLAMOR_HOME")) + "/run" + std::to_string(round);
  for (const char* d : {"CFG", "data/F1", "TEMP", "words"}) std::filesystem::create_directories(root + "/" + d);
  // Clears what the round before left in the globals before the paths of this round's own
  // directory are set.
  Mem = MemGlobals{};
  Mem.Net = root;
  Mem.FileDir = root + "/data";
  Mem.TempDir = root + "/TEMP";
  Mem.Dirnamn = "F1";
  Mem.ForumNumber = 1;
  Mem.ForumType = 1;
  MasIdxPath = root + "/words";
  std::string text;
  uint8_t b = 0;
  int32_t l = 0;
  LPVars(DirLoad, 0, text, b, l);

  Corpus corpus;
  OP_CLOSE(OpOpenShared, FnMsgNmbr, FnMsgText, FnThreads);
  for (uint32_t t = 1; t <= 500; ++t) {
    Threads.clear();
    THR.THREADNUMBER = t;
    THR.setHEADING("Thread about topic " + std::to_string(t));
    Threads.add();
  }
  auto gen = Clock::now();
  // Generates in batches of 10,000, each its own transaction: 25,000 messages become batches
  // starting at 1000, 11000 and 21000, the last of 5,000.
  for (uint32_t done = 0; done < messages; done += 10000)
    addMessages(corpus, 1000 + done, std::min<uint32_t>(10000, messages - done));
  std::printf("\n%u messages generated in %.1f s, peak memory %ld MB\n", messages, msSince(gen) / 1000,
              peakMb());
  OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnMsgText, FnThreads);

  RunFigures full = runIndexer(vm::words::IndexFull, {});
  OP_CLOSE(OpOpenShared, FnWordList, FnMasIdx);
  int64_t pairs = MasIdx.records(), words = WordList.records();
  OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
  std::printf("full run: %.1f s, %.0f messages/s, %lld pairs (%.1f a message), %lld words\n",
              full.seconds, messages / full.seconds, static_cast<long long>(pairs),
              double(pairs) / messages, static_cast<long long>(words));
  std::printf("  flushes: %zu", full.flushMs.size());
  // A small run may finish no flush, and the vector then has no first or last element to print.
  // The middle one is the middle in time, not the median.
  if (!full.flushMs.empty()) {
    size_t n = full.flushMs.size();
    std::printf(", first %.0f ms, middle %.0f ms, last %.0f ms, longest %.0f ms", full.flushMs[0],
                full.flushMs[n / 2], full.flushMs[n - 1],
                *std::max_element(full.flushMs.begin(), full.flushMs.end()));
  }
  std::printf("\n  ticks indexing %.1f s, ticks flushing %.1f s", full.indexTotalMs / 1000,
              full.flushTotalMs / 1000);
  std::printf("\n  longest tick %.0f ms (%s), last tick (key builds) %.0f ms, peak memory %ld MB\n",
              full.longestTickMs, bench::indexerStateName(full.longestTickState), full.endTickMs, peakMb());

  // The first partial run after the full one also moves the words found in
  // more than a quarter of the messages to the stop list; the second shows
  // the usual case.
  vm::words::IndexBook book = full.book;
  // The new messages continue the numbering: after 10,000 messages the first pass adds 11000 to
  // 11099 and the second 11100 to 11199. Each run gets the book the run before it returned.
  for (int k = 1; k <= 2; ++k) {
    OP_CLOSE(OpOpenShared, FnMsgNmbr, FnMsgText, FnThreads);
    addMessages(corpus, 1000 + messages + 100 * (k - 1), 100);
    OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnMsgText, FnThreads);
    RunFigures part = runIndexer(vm::words::IndexPartial, book);
    book = part.book;
    std::printf("partial run %d of 100 new messages: %.3f s, longest tick %.0f ms (%s), last tick %.0f ms\n",
                k, part.seconds, part.longestTickMs, bench::indexerStateName(part.longestTickState), part.endTickMs);
  }

  // A full run over this index removes it first: the open and the ticks
  // until indexing starts, then Break.
  {
    Host host;
    // The answer is queued before the run starts, so that a question box gets its Yes without a
    // user.
    gBoxes->answers.push_back(rt::ui::ButtonYes);
    vm::words::WordIndexer ix(host, vm::words::IndexFull, book, 1);
    ix.start();
    auto t = Clock::now();
    ix.open();
    double openMs = msSince(t), longest = 0;
    auto start = Clock::now();
    while (!ix.ended() && ix.state() != vm::words::StateIndex) {
      t = Clock::now();
      ix.tick();
      longest = std::max(longest, msSince(t));
    }
    // Taken before the break, so the ticks that stop the run are not counted. The break is asked
    // for again after each tick until it is accepted, then the run is ticked to its end.
    double preparedMs = msSince(start);
    while (!ix.ended() && !ix.requestBreak()) ix.tick();
    while (!ix.ended()) ix.tick();
    std::printf("full run over this index: open %.0f ms, the old index removed and the run prepared "
                "in %.0f ms, longest tick meanwhile %.0f ms\n",
                openMs, preparedMs, longest);
  }
  // Ends the round's use of the record files before the next round moves to another directory or
  // main() deletes them all.
  rt::shutdownRecords();
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / "vellamor-wordindex-bench";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  // Must come before the first benchOne(), which builds its paths from this variable.
  setenv("VELLAMOR_HOME", home.c_str(), 1);
  rt::ui::MessageRecorder boxes;
  gBoxes = &boxes;
  std::vector<uint32_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(static_cast<uint32_t>(std::atol(argv[i])));
  if (sizes.empty()) sizes = {10000, 100000};
  int round = 0;
  for (uint32_t n : sizes) benchOne(n, ++round);
  for (const auto& box : boxes.shown) std::printf("box: %s: %s\n", box.caption.c_str(), box.text.c_str());
  std::filesystem::remove_all(home);
  return 0;
}

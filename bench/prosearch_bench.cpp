// Times the professional search on a word-indexed forum database: the first
// block of a 1, 3 and 10-word AND search, a 3 and 10-word OR search, a
// NOT-only first block and a 2-word phrase.
//
//   prosearch_bench [--messages N] [--words W] [--export DIR] [program directory]
//
// N defaults to 100000. With a directory the database is kept there and used
// again by the next run of the same size (and W); without one it is made in a
// temporary directory and removed afterwards.
//
// Each message holds W distinct words (default 12) of a skewed vocabulary of
// 20000 words and some of the ten query words Q1..Q10; Qk stands in about one message in 10 * k
// (Q1 10%, Q2 5%, ... Q10 1%), so a 3-word AND search drives with Q3.
//
// With --export the same messages are written as mail instead, for other
// search programs (bench/search_compare.sh): DIR/mbox-1, mbox-2, ...,
// mailboxes of at most 50000 messages each (mairix reads no more from one
// mailbox), and DIR/maildir/cur, one file a message; nothing is searched then.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/store/wordrules.h"
#include "vmfil32/wordindex/prosearch.h"

namespace {

constexpr int kVocabulary = 20000;
int gWordsPerMessage = 12;  // --words
constexpr int kQueryWords = 10;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s: %s\n", what, rt::errorText().c_str());
  std::exit(2);
}

bool holdsQuery(uint32_t id, int k) {  // k = 1..10
  uint32_t h = id ^ (static_cast<uint32_t>(k) * 0x9E3779B9u);
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h % (10u * static_cast<uint32_t>(k)) == 0;
}

// Every message in turn: its ID, its text and the word IDs it holds.
void eachMessage(uint32_t messages, const std::function<void(uint32_t, const std::string&,
                                                             const std::vector<uint32_t>&)>& take) {
  std::mt19937 rng(7);
  // A skewed vocabulary: word w is drawn with weight 1 / (w + 10).
  std::vector<double> weights(kVocabulary);
  for (int w = 0; w < kVocabulary; ++w) weights[w] = 1.0 / (w + 10);
  std::discrete_distribution<int> pick(weights.begin(), weights.end());
  for (uint32_t id = 1; id <= messages; ++id) {
    std::vector<int> words;
    while (static_cast<int>(words.size()) < gWordsPerMessage) {
      int w = pick(rng);
      if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    }
    std::string text;
    std::vector<uint32_t> ids;
    for (int k = 1; k <= kQueryWords; ++k)
      if (holdsQuery(id, k)) {
        text += "q" + std::to_string(k) + " ";
        ids.push_back(static_cast<uint32_t>(kVocabulary + k));
      }
    for (int w : words) {
      text += "w" + std::to_string(w) + " ";
      ids.push_back(static_cast<uint32_t>(w + 1));
    }
    take(id, text, ids);
  }
}

constexpr uint32_t kMessagesPerMailbox = 50000;

// The messages as mail: mailboxes and one maildir.
void exportMail(uint32_t messages, const std::string& dir) {
  std::filesystem::create_directories(dir + "/maildir/cur");
  std::filesystem::create_directories(dir + "/maildir/new");
  std::filesystem::create_directories(dir + "/maildir/tmp");
  std::ofstream mbox;
  eachMessage(messages, [&](uint32_t id, const std::string& text, const std::vector<uint32_t>&) {
    if ((id - 1) % kMessagesPerMailbox == 0) {
      mbox.close();
      mbox.open(dir + "/mbox-" + std::to_string((id - 1) / kMessagesPerMailbox + 1), std::ios::binary);
    }
    const std::string n = std::to_string(id);
    const std::string mail = "From: Sender " + n + " <s" + n + "@example.com>\nTo: owner@example.com\n" +
                             "Subject: message " + n + "\nDate: Mon, 1 Jan 2001 10:00:00 +0000\n" +
                             "Message-ID: <" + n + "@example.com>\n\n" + text + "\n";
    mbox << "From s" << n << "@example.com Mon Jan  1 10:00:00 2001\n" << mail << "\n";
    std::ofstream(dir + "/maildir/cur/" + n + ":2,", std::ios::binary) << mail;
  });
}

void build(uint32_t messages) {
  std::vector<int32_t> counts(kVocabulary + kQueryWords + 1, 0);
  if (MasIdx.stream() || MsgText.stream()) fail("stream");
  eachMessage(messages, [&](uint32_t id, const std::string& text, const std::vector<uint32_t>& ids) {
    for (uint32_t word : ids) {
      MAS.SYSID = id;
      MAS.WORDID = word;
      ++counts[word];
      if (MasIdx.append()) fail("posting");
    }
    MsgText.clear();
    TXT.MSGNUMBER = id;
    TXT_MsgText = text;
    if (MsgText.append()) fail("text");
  });
  if (MasIdx.endStream() || MsgText.endStream()) fail("write");
  if (MasIdx.buildKeys() || MsgText.buildKeys()) fail("keys");
  if (WordList.stream()) fail("stream");
  for (int id = 1; id <= kVocabulary + kQueryWords; ++id) {
    WordList.clear();
    WOR.WORDID = id;
    WOR.THEWORD = id > kVocabulary ? "Q" + std::to_string(id - kVocabulary)
                                   : "W" + std::to_string(id - 1);
    WOR.WORDCOUNT = counts[id];
    if (WordList.append()) fail("word");
  }
  if (WordList.endStream() || WordList.buildKeys()) fail("keys");
}

SearchListEntry entry(const std::string& word, bool isNot = false) {
  WOR.THEWORD = word;
  if (WordList.get(WOR_by_theWord)) fail(word.c_str());
  SearchListEntry e;
  e.CONDITION = isNot ? "NOT" : "";
  e.THEWORD = WOR.THEWORD;
  e.WORDCOUNT = WOR.WORDCOUNT;
  e.WORDID = WOR.WORDID;
  return e;
}

SearchListQ queryList(int n) {
  SearchListQ q;
  for (int k = 1; k <= n; ++k) q.push_back(entry("Q" + std::to_string(k)));
  return q;
}

// One first block of a new search, in milliseconds (median of five runs).
void timeSearch(const char* what, SearchListQ andQ, SearchListQ orQ, PhraseWordQ phrase = {}) {
  std::vector<double> ms;
  size_t found = 0;
  for (int run = 0; run < 5; ++run) {
    rt::ui::MessageRecorder boxes;  // "Search More?" and the like: the default button
    boxes.answers = {rt::ui::ButtonCancel, rt::ui::ButtonCancel};
    SearchResultQ results;
    HitWordQ hits;
    ProSearchState state;
    state.PHRASEMODE = phrase.empty() ? 0 : 1;
    if (andQ.empty() && orQ.size() == 1 && orQ[0].CONDITION == std::string_view("NOT"))
      boxes.answers = {rt::ui::ButtonOk};
    vm::ProfessionalSearch search(results, hits, phrase, 1, state, andQ, orQ,
                                  vm::ProfessionalSearch::kDefaultBlock);
    auto t0 = std::chrono::steady_clock::now();
    search.run();
    std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
    ms.push_back(d.count());
    found = results.size();
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-28s %9zu found  %8.1f ms\n", what, found, ms[2]);
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t messages = 100000;
  std::string home, exportDir;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--messages" && i + 1 < argc)
      messages = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--words" && i + 1 < argc)
      gWordsPerMessage = std::max(1, std::atoi(argv[++i]));
    else if (a == "--export" && i + 1 < argc)
      exportDir = argv[++i];
    else
      home = std::filesystem::absolute(a).string();
  }
  if (!exportDir.empty()) {
    exportMail(messages, exportDir);
    return 0;
  }
  const bool temporary = home.empty();
  if (temporary) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vmsearch-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 2;
    home = tmpl;
  }
  for (const char* d : {"CFG", "data/F1", "TEMP", "words"})
    std::filesystem::create_directories(std::filesystem::path(home) / d);
  Mem.Net = home;
  Mem.FileDir = home + "/data";
  Mem.TempDir = home + "/TEMP";
  Mem.Dirnamn = "F1";
  MasIdxPath = home + "/words";
  DefaultWordRules();

  OP_CLOSE(OpOpenShared, FnMsgNmbr, FnMsgText, FnThreads, FnWordList, FnMasIdx);
  if (MsgText.records() != messages) {
    for (rt::RecordFile* f : {&MsgText, &MasIdx, &WordList})
      if (f->empty()) fail("empty");
    auto t0 = std::chrono::steady_clock::now();
    build(messages);
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    std::printf("built %u messages, %lld postings in %.0f s\n", messages,
                static_cast<long long>(MasIdx.records()), d.count());
  }
  std::printf("%u messages, block %d\n", messages, vm::ProfessionalSearch::kDefaultBlock);
  timeSearch("AND, 1 word (Q10)", {entry("Q10")}, {});
  timeSearch("AND, 3 words (Q1-Q3)", queryList(3), {});
  timeSearch("AND, 10 words (Q1-Q10)", queryList(10), {});
  SearchListQ or3{entry("Q8"), entry("Q9"), entry("Q10")};
  timeSearch("OR, 3 words (Q8-Q10)", {}, or3);
  timeSearch("OR, 10 words (Q1-Q10)", {}, queryList(10));
  timeSearch("NOT only (NOT Q1)", {}, {entry("Q1", true)});
  PhraseWordQ phrase{{rt::Str<40>("Q1"), 0}, {rt::Str<40>("Q2"), 0}};
  timeSearch("phrase \"Q1 Q2\"", {entry("Q1"), entry("Q2")}, {}, phrase);
  OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnMsgText, FnThreads, FnWordList, FnMasIdx);
  if (temporary) std::filesystem::remove_all(home);
  return 0;
}

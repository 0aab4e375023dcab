// Times the professional search on the word-indexed mail archive that
// searchable_bench leaves in a program directory (a mailbox of
// gen_mbox.py, "gen_mbox.py 100000 FILE 7", imported and indexed):
//
//   prosearch_bench DIR                 the searches below in this process:
//                                       milliseconds, median of five after one
//   prosearch_bench DIR --words         the words each search takes, a line each
//   prosearch_bench DIR --count KIND WORD...
//                                       one search as a whole command: prints
//                                       the number of messages found
//
// KIND is and, or, phrase (the words one after the other) or prefix (the
// words beginning with WORD, any of them). Every search runs all its blocks
// ("Search More?" answered Yes). The words are picked from the word list by
// their counts of messages, so that the same mailbox gives the same words:
// one word in about 1 % of the messages, three AND words in about 20, 15
// and 10 %, three OR words in about 1, 0.5 and 0.2 %, a prefix of the
// first four letters of the one word, and a phrase of the two most common
// words (about a quarter of the messages each, so some thousands of
// candidates for a few dozen hits), also searched as a plain AND.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/archive_home.h"
#include "runtime/records/error.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/store/wordrules.h"
#include "vmfil32/wordindex/phrase_filter.h"
#include "vmfil32/wordindex/prosearch.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", what.c_str(), rt::errorText().c_str());
  std::exit(2);
}

// Every further block is searched; any other box takes its default.
struct AllBlocks : rt::ui::MessageSink {
  AllBlocks() { previous = rt::ui::setMessageSink(this); }
  ~AllBlocks() override { rt::ui::setMessageSink(previous); }
  int show(const rt::ui::MessageBox& box) override {
    if (box.caption == "Search More?") return rt::ui::ButtonYes;
    if (box.caption == "Too Many Matches") return rt::ui::ButtonOk;
    return box.defaultButton ? box.defaultButton : rt::ui::ButtonOk;
  }
  rt::ui::MessageSink* previous = nullptr;
};

// The archive of the program directory: its directories and its mail
// database "Owner Mail" made the active one, its index files open.
void openArchive(const std::string& home) {
  if (!bench::activeArchive(home)) std::exit(2);
  DefaultWordRules();
  OP_CLOSE(OpOpenShared, FnMail, FnMsgText, FnWordList, FnMasIdx);
}

struct Word {
  std::string word;
  int32_t count = 0, id = 0;
};

std::vector<Word> allWords() {
  std::vector<Word> words;
  WordList.set(&WOR_by_WordId);
  while (WordList.next() == 0) words.push_back({WOR.THEWORD.clip(), WOR.WORDCOUNT, WOR.WORDID});
  std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
    return a.count != b.count ? a.count > b.count : a.word < b.word;
  });
  return words;
}

// The word whose count is nearest to the share of the messages, not taken yet.
std::string nearest(const std::vector<Word>& words, double share, std::vector<std::string>& taken) {
  const double want = share * static_cast<double>(MsgText.records());
  const Word* best = nullptr;
  for (const Word& w : words)
    if (std::find(taken.begin(), taken.end(), w.word) == taken.end() &&
        (!best || std::fabs(w.count - want) < std::fabs(best->count - want)))
      best = &w;
  taken.push_back(best ? best->word : "");
  return taken.back();
}

struct Query {
  const char* name;
  std::string kind;
  std::vector<std::string> words;
};

std::vector<Query> pickQueries() {
  const std::vector<Word> words = allWords();
  if (words.size() < 10) fail("too few words in the index");
  std::vector<std::string> taken;
  std::vector<Query> q;
  q.push_back({"one word", "and", {nearest(words, 0.01, taken)}});
  q.push_back({"AND, 3 words", "and",
               {nearest(words, 0.20, taken), nearest(words, 0.15, taken), nearest(words, 0.10, taken)}});
  q.push_back({"OR, 3 words", "or",
               {nearest(words, 0.01, taken), nearest(words, 0.005, taken), nearest(words, 0.002, taken)}});
  q.push_back({"prefix", "prefix", {q[0].words[0].substr(0, 4)}});
  q.push_back({"AND, phrase words", "and", {words[0].word, words[1].word}});
  q.push_back({"phrase, 2 words", "phrase", {words[0].word, words[1].word}});
  return q;
}

SearchListEntry entry(const std::string& word) {
  WOR.THEWORD = word;
  if (WordList.get(WOR_by_theWord)) fail("the word " + word);
  SearchListEntry e;
  e.THEWORD = WOR.THEWORD;
  e.WORDCOUNT = WOR.WORDCOUNT;
  e.WORDID = WOR.WORDID;
  return e;
}

// The words of the word list that begin with the prefix.
SearchListQ startingWith(const std::string& prefix) {
  SearchListQ q;
  WOR.THEWORD = prefix;
  WordList.setFrom(WOR_by_theWord);
  while (WordList.next() == 0 && WOR.THEWORD.clip().rfind(prefix, 0) == 0) {
    SearchListEntry e;
    e.THEWORD = WOR.THEWORD;
    e.WORDCOUNT = WOR.WORDCOUNT;
    e.WORDID = WOR.WORDID;
    q.push_back(e);
  }
  return q;
}

// One search of all blocks: the messages found (their IDs to `found`).
size_t search(const Query& query, SearchResultQ* found = nullptr) {
  SearchListQ andQ, orQ;
  PhraseWordQ phrase;
  if (query.kind == "prefix") {
    orQ = startingWith(query.words.at(0));
  } else {
    for (const std::string& w : query.words) (query.kind == "or" ? orQ : andQ).push_back(entry(w));
    if (query.kind == "phrase")
      for (const std::string& w : query.words) phrase.push_back({rt::Str<40>(w), 0});
  }
  SearchResultQ results;
  HitWordQ hits;
  ProSearchState state;
  state.PHRASEMODE = phrase.empty() ? 0 : 1;
  vm::ProfessionalSearch s(results, hits, phrase, 2, state, andQ, orQ, vm::ProfessionalSearch::kDefaultBlock);
  s.run();
  if (found) *found = results;
  return results.size();
}

double msOf(const Query& query, size_t& found) {
  const auto t0 = std::chrono::steady_clock::now();
  found = search(query);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: prosearch_bench DIR [--words | --count and|or|phrase|prefix WORD...]\n");
    return 2;
  }
  const std::string home = std::filesystem::absolute(argv[1]).string();
  setenv("VELLAMOR_HOME", home.c_str(), 1);
  AllBlocks boxes;
  openArchive(home);
  if (argc > 3 && std::strcmp(argv[2], "--count") == 0) {
    Query q{"", argv[3], {}};
    for (int i = 4; i < argc; ++i) {
      std::string w = argv[i];
      std::transform(w.begin(), w.end(), w.begin(), ::toupper);
      q.words.push_back(w);
    }
    std::printf("%zu\n", search(q));
    return 0;
  }
  const std::vector<Query> queries = pickQueries();
  if (argc > 2 && std::strcmp(argv[2], "--words") == 0) {
    for (const Query& q : queries) {
      std::printf("%s", q.kind.c_str());
      for (const std::string& w : q.words) std::printf(" %s", w.c_str());
      std::printf("\n");
    }
    return 0;
  }
  std::printf("%lld messages, %lld postings; in this process, median of 5 after one:\n",
              static_cast<long long>(MsgText.records()), static_cast<long long>(MasIdx.records()));
  for (const Query& q : queries) {
    size_t found = 0;
    msOf(q, found);
    std::vector<double> ms;
    for (int run = 0; run < 5; ++run) ms.push_back(msOf(q, found));
    std::sort(ms.begin(), ms.end());
    std::string words;
    for (const std::string& w : q.words) words += " " + w;
    std::printf("%-16s %-38s %8zu found %9.2f ms (%.2f-%.2f)\n", q.name, words.c_str(), found, ms[2], ms[0],
                ms[4]);
  }
  // The phrase filter alone, over the candidates of the phrase's AND, on
  // one thread and on as many as it takes.
  SearchResultQ candidates;
  const Query& phrase = queries.back();
  search(Query{"", "and", phrase.words}, &candidates);
  PhraseWordQ words;
  for (const std::string& w : phrase.words) words.push_back({rt::Str<40>(w), 0});
  for (unsigned threads : {1u, 2u, 4u, 8u, 0u}) {
    std::vector<double> ms;
    size_t kept = 0;
    for (int run = 0; run < 6; ++run) {
      SearchResultQ r = candidates;
      const auto t0 = std::chrono::steady_clock::now();
      PhraseFilter(words, r, 2, threads);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      kept = r.size();
    }
    std::sort(ms.begin() + 1, ms.end());
    std::printf("phrase filter of %zu candidates, %s: %zu kept in %.2f ms (%.2f-%.2f)\n", candidates.size(),
                (std::to_string(threads) + " threads").c_str(), kept, ms[3], ms[1], ms[5]);
  }
  OP_CLOSE(OpCloseCounted, FnMail, FnMsgText, FnWordList, FnMasIdx);
  return 0;
}

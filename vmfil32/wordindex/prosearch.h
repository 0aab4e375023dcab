// The search proper of the professional search: the messages that hold the
// words of the AND list and at least one word of the OR list (a "NOT" entry
// turns a word into a word the message must lack), fetched from the word
// index in blocks of N candidates, with a question before each further
// block. A stopped search keeps its position in ProSearchState, so a later
// call continues it.
//
// The cheaper side drives: the rarest positive AND word or the OR words,
// whichever has fewer postings; every other condition is tested against the
// index. With no positive word at all the message texts are walked from
// the newest, 1000 results a block.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vmfil32/wordindex/search_queues.h"

namespace vm {

// What the progress window " Building Message List" shows while a search runs.
class SearchProgress {
 public:
  virtual ~SearchProgress() = default;
  virtual void open() {}
  virtual void count(int32_t /*found*/) {}  // refreshed every 50 and after each step
  virtual void phraseMatching() {}          // "Phrase Matching..." instead of the count
  virtual void close() {}
};

class ProfessionalSearch {
 public:
  static constexpr int32_t kDefaultBlock = 10000;
  static constexpr int32_t kNotOnlyBlock = 1000;
  // A word to test whose postings are at most this many times the candidates
  // of a block is read whole once and kept for the later blocks; a rarer test
  // is one keyed lookup per candidate. A lookup in the message key of a big
  // index costs about 20 times a posting read in a row (5 us against 0.25 us,
  // sorted, at a million messages), and one read serves every block.
  static constexpr int64_t kReadWholeFactor = 32;

  ProfessionalSearch(SearchResultQ& results, HitWordQ& hits, PhraseWordQ& phrase,
                     int32_t databaseType, ProSearchState& state, SearchListQ& andList,
                     SearchListQ& orList, int32_t blockSize, SearchProgress* progress = nullptr);

  // Runs one search call (RunSearch): false after an internal error (its box
  // shown), after which the caller closes with result 2.
  bool run();

 private:
  void initialiseLists();
  void notOnlyBlock();
  bool fetch();
  bool fetchAnd();
  bool fetchOr();
  // Reads the postings of a word after the saved position into the block
  // until the block holds N; `pos` is blank when the word is finished.
  void readPostings(int32_t wordId, rt::Str<256>& pos, bool skipKnown);
  void andFilter();
  void orFilter();
  void mergeBlock();
  bool holds(const SearchListEntry& e, uint32_t id, size_t candidates);
  bool hasWord(const SearchListEntry& e, uint32_t id, size_t candidates);
  bool inResults(uint32_t id) const;
  void addHit(const rt::Str<40>& word);
  void counted(int32_t delta);

  SearchResultQ& results_;
  HitWordQ& hits_;
  PhraseWordQ& phrase_;
  int32_t databaseType_;
  ProSearchState& s_;
  SearchListQ& andQ_;
  SearchListQ& orQ_;
  int32_t block_;
  SearchProgress none_;
  SearchProgress* progress_;
  int32_t count_ = 0;
  std::vector<uint32_t> blockIds_;          // candidates of the current fetch
  std::unordered_set<uint32_t> blockSet_;   // the same, for the OR words' duplicates
  std::unordered_map<int32_t, std::vector<uint32_t>> postings_;  // words read whole, sorted
};

// The saved positions: opaque texts of a key value (the word's ID, or the
// message's ID in MsgText), the record's position and, for a posting of the
// master index, the message it names (0: none).
rt::Str<256> positionText(int64_t value, int64_t position, int64_t message = 0);
bool parsePosition(const rt::Str<256>& text, int64_t& value, int64_t& position,
                   int64_t* message = nullptr);

// Whether the postings where a paused search stopped are still where it
// left them. An indexing run that rebuilt the master index since puts
// other postings at those positions: the search cannot go on from them.
bool savedPositionsHold(const ProSearchState& state);

}  // namespace vm

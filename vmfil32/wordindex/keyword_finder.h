// The keyword finder: the records of the word list whose word matches one
// request word, collected as record positions (which WordList.getPosition
// reads back). A whole word, or a start without wildcards, is found through
// the word key; every other match walks the word list in file order, one
// chunk per timer tick of the finder window " Finding a Keyword", testing
// each word with a matcher.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/text/str.h"
#include "vmfil32/wordindex/matchers.h"

// How a request word is matched.
enum MatchMode : uint8_t {
  MatchSoundex = 1,      // the pattern is a Soundex code
  MatchApproximate = 2,  // up to `degree` differences
  MatchContains = 3,     // anywhere in the word
  MatchStartsWith = 4,   // at the word's start
  MatchNothing = 5,
};

namespace vm {

// The record positions of the found words, sorted, each once.
using FoundWordQ = std::vector<int64_t>;

// What the finder needs to know of the word list before a scan.
struct WordListScanInfo {
  std::string file;     // the word list's physical name
  int64_t records = 0;  // records in it
};

// Takes the word list's current name and record count. False, after the box
// "No File to Search", when the word list does not exist.
bool prepareWordListScan(WordListScanInfo& info);

struct KeywordRequest {
  uint8_t mode = MatchStartsWith;
  int degree = 1;
  bool wholeWord = false;
  bool startsWith = false;
  std::string pattern;  // upper case; may hold "?" and "*"
};

class KeywordFinder {
 public:
  static constexpr int kMaxSegments = 50;
  static constexpr int kChunk = 13000;  // records tested per tick

  KeywordFinder(const KeywordRequest& request, const WordListScanInfo& info, FoundWordQ& found);

  // Begins the search: false (after its box) when there is nothing to scan.
  // Lookups through the word key finish here (done() is then true).
  bool start();
  // One chunk of the scan; true when the end of the word list is reached.
  bool step();
  bool done() const { return done_; }
  int percent() const;  // of the records scanned

  // Whether one word-list field (40 characters) matches the request.
  bool matches(const rt::Str<40>& word);

 private:
  void keyedLookup();
  bool segmentMatch(const char* word, int width);

  KeywordRequest request_;
  WordListScanInfo info_;
  FoundWordQ& found_;
  std::string pattern_;  // clipped
  uint8_t boundary_ = 0;
  std::vector<std::string> segments_;
  bool anchored_ = false;
  int prefixWidth_ = 0;  // S: the characters a start must lie in
  int64_t scanned_ = 0;
  int64_t lastPosition_ = 0;
  bool done_ = false;
  ApproxWork work_;
};

// Runs the finder to its end in the finder window: 1 when the whole word
// list was searched, 2 when it was cancelled. Tests may put another runner
// in place of the window (an empty one restores it).
using FinderRunner = std::function<int(KeywordFinder&)>;
void setFinderRunner(FinderRunner runner);
int runFinder(KeywordFinder& finder);

}  // namespace vm

// The keyword finder's whole run for one word: adds the positions of the
// matching records to `found`. 1 when its window closed normally, 0 after
// an error; GlobalResponse 1 when the whole word list was searched, else 2.
int32_t FindKeyword(vm::FoundWordQ& found, uint8_t mode, const vm::WordListScanInfo& info,
                    int degree, bool wholeWord, bool startsWith, const std::string& pattern);

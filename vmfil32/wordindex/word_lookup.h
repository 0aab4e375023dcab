// The word lookup of the professional search ("Find one or more Indexed
// Words"): the user types one or more words (or a phrase) and chooses how
// they are matched against the word list: whole word, starts with, Soundex,
// approximate, or phrase. Each word runs the keyword finder, which collects
// the matching word-list records; the search builds its STEP 1 list from them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vmfil32/wordindex/keyword_finder.h"
#include "vmfil32/wordindex/search_queues.h"

namespace vm {

// Cuts a request line into words as the word rules do, "?" and "*" always
// counting as word characters, each upper-cased and cut to 40 characters,
// into `words` (emptied first; FILTERED 0).
void SplitSearchWords(std::string_view line, PhraseWordQ& words);

class WordLookup {
 public:
  WordLookup(FoundWordQ& found, WordListScanInfo& info, ProSearchState& state,
             PhraseWordQ& phrase);

  // Opening: false, after "Search Failure", when the word list cannot be
  // prepared (the dialog closes with result 2). Takes the options from the
  // search state and applies the option rules.
  bool open();

  // The options and the request line.
  std::string line;
  bool wholeWord = false;
  bool soundex = false;
  bool startsWith = true;
  bool approximate = false;
  bool phraseSearch = false;
  int degree = 1;
  bool searchMemos = true;

  // The user changed an option or the line: the option rules follow.
  void setSoundex(bool on);
  void setApproximate(bool on);
  void setPhrase(bool on);
  void setLine(std::string text);

  // Which controls are enabled or shown now.
  struct Controls {
    bool wholeWord = true, soundex = true, startsWith = true, approximate = true, phrase = true;
    bool degree = false;  // the degree prompt and spin: enabled and shown
    bool next = false;    // "Next" shown
  };
  const Controls& controls() const { return c_; }
  // Whether "Next" gets the focus on opening (else the request line).
  bool nextFocused() const { return nextFocused_; }

  // OK: true when the dialog closes (a finder ran); result() says how.
  bool ok();
  // "Next": closes with result 1 without a new lookup.
  void next() { result_ = 1; }
  int result() const { return result_; }

 private:
  void applyApproximateRule();
  void applyStarRule();
  bool lookUp(const std::string& word, uint8_t mode, const std::string& pattern);
  bool nonIndexed(const std::string& word);

  FoundWordQ& found_;
  WordListScanInfo& info_;
  ProSearchState& state_;
  PhraseWordQ& phrase_;
  Controls c_;
  Controls saved_;  // the states the "*" rule put aside
  bool starRule_ = false;
  bool nextFocused_ = false;
  int result_ = 2;
};

}  // namespace vm

// The lookup dialog: 1 in GlobalResponse when words were looked up, else 2.
void FindIndexedWords(vm::FoundWordQ& found, vm::WordListScanInfo& info, ProSearchState& state,
                      PhraseWordQ& phrase);

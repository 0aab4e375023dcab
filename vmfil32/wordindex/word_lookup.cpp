/*
 * Turns a typed request line into searches of the word list and gathers the positions found in one
 * sorted queue. open() prepares the scan and settles the options, the setters then keep the
 * enabled controls in step with them, and ok() splits the line, screens each word and hands it to
 * lookUp(), which runs the finder and merges its result. Phrase mode and the line are written back
 * to the shared search state, from which a paused phrase search is taken up again. The stop word
 * file must be open before ok() runs.
 */
#include "vmfil32/wordindex/word_lookup.h"

#include <algorithm>

#include "runtime/ui/message.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/store/wordrules.h"
#include "vmfil32/wordindex/matchers.h"
#include "vmfil32/wordindex/wordscan.h"

namespace vm {
namespace {

using rt::ui::message;

constexpr size_t kWordWidth = 40;

// While it lives, "?" and "*" count as word characters in the word rules.
class WildcardsInWords {
 public:
  // A 0 in these tables marks a word character, so the old entries are saved and zeroed. The
  // tables are global: keep the object's scope down to the one scan that needs it.
  WildcardsInWords() {
    for (int t = 0; t < 3; ++t)
      for (int k = 0; k < 2; ++k) {
        saved_[t][k] = tables()[t][kChars[k]];
        tables()[t][kChars[k]] = 0;
      }
  }
  ~WildcardsInWords() {
    for (int t = 0; t < 3; ++t)
      for (int k = 0; k < 2; ++k) tables()[t][kChars[k]] = saved_[t][k];
  }
  // A copy would put the saved entries back when it died, ending the wildcard rule while the first
  // object still lives.
  WildcardsInWords(const WildcardsInWords&) = delete;
  WildcardsInWords& operator=(const WildcardsInWords&) = delete;

 private:
  static constexpr unsigned char kChars[2] = {'?', '*'};
  static uint8_t** tables() {
    static uint8_t* t[3] = {StartWordHash, InWordHash, EndWordHash};
    return t;
  }
  // Indexed by table, then by character, in the order of tables() and kChars.
  uint8_t saved_[3][2];
};

}  // namespace

void SplitSearchWords(std::string_view line, PhraseWordQ& words) {
  words.clear();
  WildcardsInWords wildcards;
  const auto* t = reinterpret_cast<const unsigned char*>(line.data());
  const int n = static_cast<int>(line.size());
  int i = 0, j = 0;
  // The span i to j is 0-based with both ends included: for "cat dog" the first is 0 to 2, three
  // characters, and the scan resumes at 3.
  while (vm::words::NextWordSpan(t, n, i, j)) {
    std::string word = vm::words::upperWord(line.substr(static_cast<size_t>(i),
                                                        static_cast<size_t>(j - i + 1)));
    words.push_back({rt::Str<40>(word.substr(0, kWordWidth)), 0});
    i = j + 1;
  }
}

WordLookup::WordLookup(FoundWordQ& found, WordListScanInfo& info, ProSearchState& state,
                       PhraseWordQ& phrase)
    : found_(found), info_(info), state_(state), phrase_(phrase) {}

bool WordLookup::open() {
  if (!prepareWordListScan(info_)) {
    message("Search Initialization Failed!", "Search Failure", rt::ui::Icon::Hand);
    result_ = 2;
    return false;
  }
  phraseSearch = state_.PHRASEMODE != 0;
  // Only a paused phrase search brings its line back; otherwise the request line starts as the
  // caller left it.
  if (state_.PHRASEMODE && state_.paused()) {
    line = state_.SEARCHSTRING.clip();
    nextFocused_ = true;
  }
  setPhrase(phraseSearch);
  // Runs after setPhrase(), so that the states it puts aside for a line with "*" are the settled
  // ones.
  applyStarRule();
  return true;
}

// Approximate matching and "starts with" exclude each other as controls, and the degree shows only
// with the former. The startsWith option itself keeps its value.
void WordLookup::applyApproximateRule() {
  c_.startsWith = !approximate;
  c_.degree = approximate;
}

// The approximate option is cleared before the shared rule runs, so the rule also hides the
// degree.
void WordLookup::setSoundex(bool on) {
  soundex = on;
  c_.wholeWord = c_.startsWith = c_.approximate = !on;
  if (on) approximate = false;
  applyApproximateRule();
}

void WordLookup::setApproximate(bool on) {
  approximate = on;
  applyApproximateRule();
}

// A phrase is matched by whole words from their start, so those options are forced on and the
// other two off. Leaving phrase mode enables the controls again but does not bring back the
// earlier option values.
void WordLookup::setPhrase(bool on) {
  phraseSearch = on;
  if (on) {
    wholeWord = startsWith = true;
    soundex = approximate = false;
    c_.wholeWord = c_.soundex = c_.startsWith = c_.approximate = c_.degree = false;
    c_.next = state_.paused();
  } else {
    c_.next = false;
    c_.wholeWord = c_.soundex = c_.startsWith = c_.approximate = true;
    applyApproximateRule();
  }
}

void WordLookup::setLine(std::string text) {
  line = std::move(text);
  applyStarRule();
}

// Acts only when "*" appears or disappears. Going from "ca" to "ca*" saves the controls and
// disables five of them; "ca*t" changes nothing, since saving again would overwrite the saved
// states with disabled ones; removing the "*" restores them.
void WordLookup::applyStarRule() {
  const bool star = line.find('*') != std::string::npos;
  if (star && !starRule_) {
    saved_ = c_;
    c_.soundex = c_.startsWith = c_.approximate = c_.phrase = c_.degree = false;
  } else if (!star && starRule_) {
    c_.soundex = saved_.soundex;
    c_.startsWith = saved_.startsWith;
    c_.approximate = saved_.approximate;
    c_.phrase = saved_.phrase;
    c_.degree = saved_.degree;
  }
  starRule_ = star;
}

// True for words too short or too long to be indexed and for those in the stop word file, where a
// result of 0 means found. Overwrites the key in the shared STO record.
bool WordLookup::nonIndexed(const std::string& word) {
  if (word.size() < 2 || word.size() > kWordWidth) return true;
  STO.THEWORD = word;
  return StopWords.get(STO_BY_THEWORD) == 0;
}

// Runs the finder for one word; its records join the found queue. False
// when the finder failed or was cancelled (the found queue is then emptied).
bool WordLookup::lookUp(const std::string& word, uint8_t mode, const std::string& pattern) {
  FoundWordQ own;
  const bool ran = FindKeyword(own, mode, info_, degree, wholeWord, startsWith, pattern) == 1;
  if (!ran || GlobalResponse != 1) {
    result_ = 2;
    found_.clear();
    return false;
  }
  result_ = 1;
  // Each position goes in at its sorted place unless already there: {3, 8} joined by 8 and 5
  // becomes {3, 5, 8}. The binary search relies on found_ being sorted throughout.
  for (int64_t pos : own) {
    auto it = std::lower_bound(found_.begin(), found_.end(), pos);
    if (it == found_.end() || *it != pos) found_.insert(it, pos);
  }
  // For a single-word or any-word search an empty result is still a success with result 1; a
  // phrase cannot match without this word, so phrase mode is dropped too.
  if (phraseSearch && own.empty()) {
    message("One of the words in the phrase was not found in any document.|Word: " + word,
            "No matches");
    state_.PHRASEMODE = 0;
    phraseSearch = false;
    result_ = 2;
    return false;
  }
  return true;
}

bool WordLookup::ok() {
  if ((phraseSearch || soundex || approximate) && line.find('?') != std::string::npos) {
    message("Wildcards can not be used in|phrases, soundex or approximate searches.",
            "Search Problem");
    return false;
  }
  state_.PHRASEMODE = phraseSearch ? 1 : 0;
  state_.SEARCHSTRING = line;
  state_.blankPositions();
  SplitSearchWords(line, phrase_);
  if (phrase_.empty()) {
    message("No searchwords!|Please type a what you want to find or press cancel.",
            "Blank Search");
    result_ = 2;
    return false;
  }
  bool ran = false;
  size_t kept = 0;
  // Copied because lookUp() clears phraseSearch when a word is missing, and the checks below still
  // need to know what was asked for.
  const bool phraseRequest = phraseSearch;
  // The stop word test applies only to plain whole-word searches; the others may match indexed
  // words that differ from the typed one.
  const bool indexTest = wholeWord && startsWith && !soundex && !approximate;
  for (PhraseWordEntry& entry : phrase_) {
    const std::string word = entry.LPWORD.clip();
    if (indexTest && nonIndexed(word)) {
      if (phraseRequest) {
        // The entry stays in the phrase, marked as not looked up, and is counted for the test
        // after the loop.
        entry.FILTERED = 1;
        ++kept;
      } else {
        message("The word: " + word + " is a Non-Indexed Word.|It has been removed from the search.",
                "Non-Indexed Word");
      }
      continue;
    }
    bool goOn = true;
    if (soundex) {
      if (word.size() < 2) {
        message("To use Soundex you must type at least 2 letters.", "Too Few Letters");
        continue;
      }
      if (!std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        message("Soundex Search Requests May Only Contain Letters and Must be a Single Word.",
                "Only Letters Please");
        continue;
      }
      // The finder gets the code as its pattern, while the word itself serves for the messages.
      const std::string code = SoundexCode(word);
      if (code.empty()) {
        message("There is no Soundex equivalent for that word.  Please choose a different search "
                "word.",
                "Soundex Error");
        continue;
      }
      ran = true;
      goOn = lookUp(word, MatchSoundex, code);
    } else if (approximate) {
      if (word.size() < 2) {
        message("To use Approximate Matching you must type at least 2 letters.", "Too Few Letters");
        continue;
      }
      ran = true;
      goOn = lookUp(word, MatchApproximate, word);
    } else {
      ran = true;
      goOn = lookUp(word, startsWith ? MatchStartsWith : MatchContains, word);
    }
    if (!goOn && phraseRequest) break;  // a phrase needs every one of its words
  }
  // With two words both on the stop list, kept is 2, equal to the phrase's size, and no finder has
  // run.
  if (!ran && phraseRequest && kept == phrase_.size()) {
    message("All of the words are on the stoplist (non-indexed).|Please type valid words or cancel!",
            "No valid searchwords");
    result_ = 2;
    return false;
  }
  // True means that a finder ran, not that it succeeded: after a failure result() is 2 all the
  // same.
  return ran;
}

}  // namespace vm

// What the " Professional Search " window does, without a screen: the STEP 1
// list of looked-up words, the OR and AND lists built from it, the button
// states, the word lookup, the search itself and what the caller gets back.
#pragma once

#include <cstdint>

#include "vmfil32/wordindex/keyword_finder.h"
#include "vmfil32/wordindex/prosearch.h"
#include "vmfil32/wordindex/search_queues.h"

namespace vm {

// Whether an indexing run holds the word index now (this program's or
// another user's). Says so in a box when it does.
bool wordIndexBusy();

class ProSearchSession {
 public:
  enum class List { None, Or, And };

  // Over the caller's queues, kept by its browse between calls; database
  // type 2 mail, 1 forum and newsgroup.
  ProSearchSession(ProSearchQueues& queues, int32_t databaseType,
                   SearchProgress* progress = nullptr);

  // Entry: the caller's lists move into the window's lists and their words
  // take their IDs and counts from the word list as it is now (an indexing
  // run since the last call may have numbered the words anew or rebuilt the
  // master index: a paused search then starts again); the block size is read
  // from the word index options.
  void begin();
  // Whether the word lookup comes up at once when the window opens.
  bool lookupFirst() const;

  SearchListQ orQ, andQ;  // the window's lists, sorted by word
  List current = List::None;  // the list "Delete" and "Not" work on

  // Button states.
  bool wordsPresent() const { return !q_.words.empty(); }  // SelectAll, Delete, OR, AND
  bool listsPresent() const { return !orQ.empty() || !andQ.empty(); }
  bool nextBlockEnabled() const { return q_.state.paused() && q_.state.DIRTYLIST == 0; }

  // STEP 1.
  void selectAll();
  bool deleteMarkedWords();  // false (a beep) when none is marked
  // "OR ---->", "AND ---->": the marked words (or the only one) go to the list.
  bool takeWords(List target);
  // A drop of the marked STEP 1 words on a list.
  void drop(List target);
  // Row marking by keys in one of the lists (List::None: the STEP 1 list).
  // A move from row `anchor` to row `to` (0-based, a navigation key or
  // Shift+click): with Shift the rows from the anchor, widened over the
  // marked rows next to it, to `to` are marked; without Ctrl the other marks
  // go first; without Shift and Ctrl `to` ends up the only marked row. A
  // move in the OR or AND list makes it the current list; one in the STEP 1
  // list leaves none current.
  void markMove(List list, int anchor, int to, bool shift, bool ctrl);
  // A letter or digit: the next row after `selected` (then from the top)
  // whose word begins with it becomes the only marked row. Its index, or -1
  // (after a beep) when there is none. No list is current afterwards.
  int markByLetter(List list, int selected, char c);

  // STEP 2.
  bool deleteMarked();  // on the current list
  void deleteAll();
  bool toggleNot();

  // After the word lookup ended with response 1: the STEP 1 list from the
  // found records; in phrase mode the search runs at once and the window
  // closes. 0: the window stays; else the result it closes with.
  int lookupDone(const FoundWordQ& found);

  // "Get Msgs" (a new search of the lists' words, never a phrase) and "Next
  // Block" (the paused one, a phrase search going on as one). Both close the
  // window; false after an internal error (close with result 2).
  bool getMessages();
  bool nextBlock();

  // Closing: 1 after a search, 2 otherwise. Sets GlobalResponse.
  void finish(int result);

 private:
  void listsChanged();
  void refreshWords();
  bool addTo(SearchListQ& list, const SearchWordEntry& w);
  bool runSearch();
  SearchListQ* currentList();

  ProSearchQueues& q_;
  int32_t databaseType_;
  SearchProgress* progress_;
  int32_t block_ = ProfessionalSearch::kDefaultBlock;
  // What the caller showed before this call, given back when it is cancelled.
  SearchResultQ keptResults_;
  HitWordQ keptHits_;
  PhraseWordQ keptPhrase_;
  int16_t keptPhraseMode_ = 0;
  rt::Str<256> keptSearchString_;
};

}  // namespace vm

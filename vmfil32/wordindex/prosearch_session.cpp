/*
 * Keeps the word lists of a search window and turns the user's actions on them into search runs
 * over queues that the caller owns. begin() must come first: it copies what the caller shows,
 * takes over the caller's lists and brings their word IDs up to date. Edits to the lists then end
 * in listsChanged(), which gives up the position of a paused search, while nextBlock() goes on
 * from that position. finish() comes last and either hands the lists back or restores the copies
 * made by begin().
 */
#include "vmfil32/wordindex/prosearch_session.h"

#include <algorithm>

#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/file_numbers.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/wordindex/indexuse.h"

namespace vm {
namespace {

using rt::ui::message;

bool byWord(const SearchListEntry& a, const SearchListEntry& b) {
  return a.THEWORD.view() < b.THEWORD.view();
}

template <class Rows>
void moveMarks(Rows& rows, int anchor, int to, bool shift, bool ctrl) {
  const int n = static_cast<int>(rows.size());
  // An empty list always leaves here, since no `to` is below 0 rows; the clamp below therefore
  // never gets an upper bound under its lower one.
  if (to < 0 || to >= n) return;
  anchor = std::clamp(anchor, 0, n - 1);
  auto marked = [&](int i) { return rows[static_cast<size_t>(i)].MARKFLAG == 1; };
  if (shift) {
    // The anchor walks away from `to`, to the far end of the marked run it touches. With rows 2 to
    // 4 marked, anchor 4 and `to` 6, it goes back to 2 and rows 2 to 6 end up marked. This has to
    // read the marks before they are cleared below.
    if (to >= anchor)
      while (anchor > 0 && marked(anchor - 1)) --anchor;
    else
      while (anchor + 1 < n && marked(anchor + 1)) ++anchor;
  }
  if (!ctrl)
    for (auto& r : rows) r.MARKFLAG = 0;
  if (shift) {
    for (int i = std::min(anchor, to); i <= std::max(anchor, to); ++i)
      rows[static_cast<size_t>(i)].MARKFLAG = 1;
  } else if (!ctrl) {
    // With Ctrl and no Shift neither branch runs, so a plain Ctrl move changes no marks.
    rows[static_cast<size_t>(to)].MARKFLAG = 1;
  }
}

template <class Rows>
int markLetter(Rows& rows, int selected, char c) {
  const int n = static_cast<int>(rows.size());
  const auto wanted = rt::upper(static_cast<unsigned char>(c));
  // Starting at 1 and going up to n tests the selected row last, so it is found again only when no
  // other row fits. With 3 rows and row 2 selected the order is 0, 1, 2; a selection of -1 starts
  // at row 0.
  for (int k = 1; k <= n; ++k) {
    const int i = (selected + k) % n;
    const auto first = static_cast<unsigned char>(rows[static_cast<size_t>(i)].THEWORD[0]);
    if (rt::upper(first) != wanted) continue;
    for (auto& r : rows) r.MARKFLAG = 0;
    rows[static_cast<size_t>(i)].MARKFLAG = 1;
    return i;
  }
  rt::ui::beep();
  return -1;
}

}  // namespace

bool wordIndexBusy() {
  // Either file held elsewhere is enough to count as busy, as is this program's own indexing flag.
  if (IndexingInProgress != 1 && !words::heldElsewhere(FnMasIdx) &&
      !words::heldElsewhere(FnWordList))
    return false;
  message("The word index is being built right now.|Please try the Professional Search again "
          "when indexing is done.",
          "Word Index Busy", rt::ui::Icon::Exclamation);
  return true;
}

ProSearchSession::ProSearchSession(ProSearchQueues& queues, int32_t databaseType,
                                   SearchProgress* progress)
    : q_(queues), databaseType_(databaseType), progress_(progress) {}

void ProSearchSession::begin() {
  // These are copies, not references, because a search changes the caller's queues in place and
  // finish() may have to undo that.
  keptResults_ = q_.results;
  keptHits_ = q_.hitWords;
  keptPhrase_ = q_.phrase;
  keptPhraseMode_ = q_.state.PHRASEMODE;
  keptSearchString_ = q_.state.SEARCHSTRING;
  andQ = std::move(q_.andList);
  orQ = std::move(q_.orList);
  // A moved-from list has no guaranteed content, so both are emptied explicitly; they stay empty
  // until finish(1) fills them.
  q_.andList.clear();
  q_.orList.clear();
  refreshWords();
  std::string text;
  uint8_t byteValue = 0;
  int32_t longValue = 0;
  // A missing option, or one of 0 or less, gives the default of 10000 candidates.
  block_ = LPVars(DirGet, WordSearchPause, text, byteValue, longValue) && longValue > 0
               ? longValue
               : ProfessionalSearch::kDefaultBlock;
}

namespace {

// The word's ID and count as the word list holds them now; 0 and 0 when it
// is no longer indexed. True when the ID changed.
template <class Row>
bool takeFromWordList(Row& row) {
  // The lookup goes through the shared record WOR, so its former content is lost. After a failed
  // lookup its ID and count are not used.
  WOR.THEWORD = row.THEWORD;
  const bool indexed = WordList.get(WOR_by_theWord) == rt::NoError;
  const int32_t id = indexed ? int32_t{WOR.WORDID} : 0;
  const bool changed = id != int32_t{row.WORDID};
  row.WORDID = id;
  row.WORDCOUNT = indexed ? int32_t{WOR.WORDCOUNT} : 0;
  return changed;
}

}  // namespace

void ProSearchSession::refreshWords() {
  bool renumbered = false;
  // The call stands before `|| renumbered` so that it runs for each entry; the other way round,
  // the first changed ID would keep the later entries from being refreshed.
  for (SearchListQ* list : {&andQ, &orQ})
    for (SearchListEntry& e : *list) renumbered = takeFromWordList(e) || renumbered;
  // A changed ID here does not restart a paused search, because the search reads only the OR and
  // AND lists.
  for (SearchWordEntry& w : q_.words) takeFromWordList(w);
  if (renumbered || !savedPositionsHold(q_.state)) listsChanged();
}

// The answer depends on the state that begin() may have reset, so it is meaningful only after
// begin().
bool ProSearchSession::lookupFirst() const {
  return q_.state.PHRASEMODE != 0 || !nextBlockEnabled();
}

void ProSearchSession::selectAll() {
  for (SearchWordEntry& w : q_.words) w.MARKFLAG = 1;
}

bool ProSearchSession::deleteMarkedWords() {
  const size_t before = q_.words.size();
  std::erase_if(q_.words, [](const SearchWordEntry& w) { return w.MARKFLAG == 1; });
  if (q_.words.size() != before) return true;
  rt::ui::beep();
  return false;
}

bool ProSearchSession::addTo(SearchListQ& list, const SearchWordEntry& w) {
  SearchListEntry e;
  e.THEWORD = w.THEWORD;
  e.WORDCOUNT = w.WORDCOUNT;
  e.WORDID = w.WORDID;
  // The binary search needs the list sorted by word, and inserting at its result keeps it so. A
  // word already present keeps its old entry, with its NOT and its mark, and the new one is
  // dropped.
  auto it = std::lower_bound(list.begin(), list.end(), e, byWord);
  if (it != list.end() && it->THEWORD == e.THEWORD) return false;
  list.insert(it, e);
  return true;
}

void ProSearchSession::drop(List target) {
  SearchListQ& list = target == List::Or ? orQ : andQ;
  // Unlike takeWords(), a drop leaves the STEP 1 marks set, so the same words can be dropped on
  // the other list too.
  for (const SearchWordEntry& w : q_.words)
    if (w.MARKFLAG == 1) addTo(list, w);
  listsChanged();
}

bool ProSearchSession::takeWords(List target) {
  SearchListQ& list = target == List::Or ? orQ : andQ;
  bool taken = false;
  for (SearchWordEntry& w : q_.words) {
    if (w.MARKFLAG != 1) continue;
    w.MARKFLAG = 0;
    addTo(list, w);
    // Set even when addTo() found the word already listed: the action then counts as done, and a
    // paused search is given up all the same.
    taken = true;
  }
  // A single word needs no mark, as there is nothing to choose between.
  if (!taken && q_.words.size() == 1) {
    addTo(list, q_.words[0]);
    taken = true;
  }
  if (taken) {
    listsChanged();
  } else if (q_.words.empty()) {
    message("Please use the Insert Button to Locate words of Interest!|Then Try Again.",
            "No Search Words");
  } else {
    message("Please Click on a Search Word to Select it then Try Again", "Nothing Selected");
  }
  return taken;
}

SearchListQ* ProSearchSession::currentList() {
  if (current == List::Or) return &orQ;
  if (current == List::And) return &andQ;
  return nullptr;
}

void ProSearchSession::markMove(List list, int anchor, int to, bool shift, bool ctrl) {
  if (list == List::None)
    moveMarks(q_.words, anchor, to, shift, ctrl);
  else
    moveMarks(list == List::Or ? orQ : andQ, anchor, to, shift, ctrl);
  // Set even when the move itself was out of range and marked nothing.
  current = list;
}

int ProSearchSession::markByLetter(List list, int selected, char c) {
  current = List::None;
  if (list == List::None) return markLetter(q_.words, selected, c);
  return markLetter(list == List::Or ? orQ : andQ, selected, c);
}

bool ProSearchSession::deleteMarked() {
  SearchListQ* list = currentList();
  if (!list) {
    message("Please Pick an Entry in one of the Lists Above to Delete and Try Again.",
            "Pick One First");
    return false;
  }
  const size_t before = list->size();
  std::erase_if(*list, [](const SearchListEntry& e) { return e.MARKFLAG == 1; });
  // The size is the only sign that something was erased; an unchanged list keeps its paused
  // search.
  if (list->size() == before) {
    message("Please Click on a Search Word in one of the Lists Above to Delete and Try Again.",
            "Nothing Selected");
    return false;
  }
  listsChanged();
  return true;
}

void ProSearchSession::deleteAll() {
  orQ.clear();
  andQ.clear();
  listsChanged();
}

bool ProSearchSession::toggleNot() {
  SearchListQ* list = currentList();
  if (!list) {
    message("Please Pick an Entry in one of the Lists Above to NOT and Try Again.",
            "Pick One First");
    return false;
  }
  bool any = false;
  for (SearchListEntry& e : *list) {
    if (e.MARKFLAG != 1) continue;
    e.CONDITION = e.CONDITION.blank() ? "NOT" : "";
    // The mark goes with the toggle, so a second toggle needs the row marked again.
    e.MARKFLAG = 0;
    any = true;
  }
  if (!any) {
    message("Please Click on a Search Word in one of the Lists Above to NOT and Try Again.",
            "Nothing Selected");
    return false;
  }
  listsChanged();
  return true;
}

// Each change to what is searched must pass through here. The flag disables "Next Block", and the
// blank positions make the next run start afresh instead of continuing with other words.
void ProSearchSession::listsChanged() {
  q_.state.DIRTYLIST = 1;
  q_.state.blankPositions();
}

int ProSearchSession::lookupDone(const FoundWordQ& found) {
  ProSearchState& s = q_.state;
  // While a search is paused, or when nothing was found, the STEP 1 words stay as they are.
  if (!s.paused() && !found.empty()) {
    q_.words.clear();
    for (int64_t pos : found) {
      // A position whose record can no longer be read is skipped; otherwise WOR would not hold
      // that word.
      if (WordList.getPosition(pos) != 0) continue;
      SearchWordEntry w;
      w.WORDCOUNT = WOR.WORDCOUNT;
      w.THEWORD = WOR.THEWORD;
      w.WORDID = WOR.WORDID;
      auto it = std::lower_bound(q_.words.begin(), q_.words.end(), w,
                                 [](const SearchWordEntry& a, const SearchWordEntry& b) {
                                   return a.THEWORD.view() < b.THEWORD.view();
                                 });
      if (it == q_.words.end() || !(it->THEWORD == w.THEWORD)) q_.words.insert(it, w);
    }
  }
  if (s.PHRASEMODE == 1) {
    q_.hitWords.clear();
    if (!q_.words.empty()) {
      // A new phrase search replaces both lists with its words, all under AND. A paused one keeps
      // its lists and positions, so the run below continues it.
      if (!s.paused()) {
        orQ.clear();
        andQ.clear();
        for (const SearchWordEntry& w : q_.words) addTo(andQ, w);
        listsChanged();
      }
      return runSearch() ? 1 : 2;
    }
    // A phrase lookup without words falls back to an ordinary search, and the window stays open.
    s.PHRASEMODE = 0;
  }
  q_.phrase.clear();
  return 0;
}

bool ProSearchSession::getMessages() {
  // The lists as they stand are searched for their words: the phrase of an
  // earlier lookup does not filter this search, nor is it highlighted.
  q_.state.PHRASEMODE = 0;
  q_.phrase.clear();
  listsChanged();
  return runSearch();
}

bool ProSearchSession::nextBlock() { return runSearch(); }

bool ProSearchSession::runSearch() {
  // The search object lives for one call only; what a later block needs is kept in q_.state and
  // the lists.
  ProfessionalSearch search(q_.results, q_.hitWords, q_.phrase, databaseType_, q_.state, andQ, orQ,
                            block_, progress_);
  const bool ok = search.run();
  if (q_.results.empty()) {
    // Nothing found (or the search was called off): the browse keeps its
    // view, so its highlighting stays as it was.
    q_.hitWords = keptHits_;
    q_.phrase = keptPhrase_;
    q_.state.PHRASEMODE = keptPhraseMode_;
  }
  return ok;
}

void ProSearchSession::finish(int result) {
  if (result == 1) {
    q_.andList = andQ;
    q_.orList = orQ;
  } else {
    // A cancelled search leaves what the caller shows as it was; the lists
    // and the saved positions are gone.
    q_.results = keptResults_;
    q_.hitWords = keptHits_;
    q_.phrase = keptPhrase_;
    // The reset wipes the whole state, so the kept phrase mode and search string must be put back
    // after it.
    q_.state = ProSearchState{};
    q_.state.PHRASEMODE = keptPhraseMode_;
    q_.state.SEARCHSTRING = keptSearchString_;
    q_.state.DIRTYLIST = 1;
    q_.andList.clear();
    q_.orList.clear();
  }
  GlobalResponse = result;
}

}  // namespace vm

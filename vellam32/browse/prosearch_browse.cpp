/*
 * Runs the professional search, cuts its result to the current view and replaces the content of
 * the Search file with it. The result travels in the queues: the search window fills them, the
 * caller's function trims the result, and storing it empties the result queue. The phrase and the
 * hit words are left in place for finding hits in texts later. A process-wide counter goes up
 * whenever the Search file is emptied here, which storing does first.
 */
#include "vellam32/browse/prosearch_browse.h"

#include <algorithm>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"
#include "vellam32/browse/textfinder.h"
#include "vmfil32/store/file_numbers.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/wordindex/buildsearch.h"

namespace v32 {
namespace {

constexpr int kTransactionSeconds = 5;
constexpr int kReadSeconds = 1;
constexpr int32_t kWholeText = 64000;

ProSearchRunner& runner() {
  static ProSearchRunner r;
  return r;
}

uint32_t& resultsStored() {
  static uint32_t n = 0;
  return n;
}

void runSearch(ProSearchQueues& q, int32_t databaseType) {
  if (runner()) return runner()(q, databaseType);
  BUILDSEARCH(q, databaseType);
}

}  // namespace

void setProSearchRunner(ProSearchRunner r) { runner() = std::move(r); }

uint32_t searchResultsStored() { return resultsStored(); }

ProSearchOutcome BrowseProSearch::search(int32_t databaseType, bool onSearchTab,
                                         const std::vector<rt::RecordFile*>& viewFiles,
                                         const std::function<void(SearchResultQ&)>& keepInView) {
  if (MasIdx.hasRecords() <= 0) {
    rt::ui::message(
        "You cannot use the Professional search if the database is not indexed. Please run "
        "Build Word Index from the Indexing menu.",
        " Database not indexed!");
    return ProSearchOutcome::NotRun;
  }
  // Cleared first, so that a 1 left from earlier is not taken for a search that ran.
  GlobalResponse = 0;
  runSearch(q_, databaseType);
  if (GlobalResponse != 1) return ProSearchOutcome::NotRun;

  OP_CLOSE(OpOpenShared, FnSearch);
  if (!q_.results.empty()) {
    const rt::ReadTransaction reads(viewFiles, kReadSeconds);
    keepInView(q_.results);
  }
  // Noted before storing, because store clears the result queue.
  const bool found = !q_.results.empty();
  if (found)
    store();
  else if (onSearchTab)
    emptySearchFile();
  OP_CLOSE(OpCloseCounted, FnSearch);
  return found ? ProSearchOutcome::Found : ProSearchOutcome::Empty;
}

// Empties the Search file for another result (which needs it to itself for
// a moment); every window that had it open has it open again afterwards.
void BrowseProSearch::emptySearchFile() {
  ++resultsStored();
  // Taken before the emptying, since it tells how many opens to restore. The search's own open is
  // among them, so with two windows holding the file the loop opens it three times.
  const int32_t holders = vm::fileOpenCount(FnSearch);
  OP_CLOSE(OpEmpty, FnSearch);
  for (int32_t i = 0; i < holders; ++i) OP_CLOSE(OpOpenShared, FnSearch);
}

// Appends the result to the emptied Search file in one transaction and
// builds its keys once. The rows go in the key's order (descending IDs), so
// that each lands at the end of the key's index.
void BrowseProSearch::store() {
  emptySearchFile();
  rt::beginTransaction({&Search}, kTransactionSeconds);
  if (CheckTransaction() == 0) {
    const size_t n = q_.results.size();
    std::vector<SearchRecord> rows(n);
    // Read from the back, so that an ascending result needs no sort: 3, 8, 12 becomes 12, 8, 3.
    for (size_t i = 0; i < n; ++i) rows[i].ID = q_.results[n - 1 - i].SYSID;
    const auto descending = [](const SearchRecord& a, const SearchRecord& b) { return a.ID > b.ID; };
    if (!std::is_sorted(rows.begin(), rows.end(), descending))
      std::sort(rows.begin(), rows.end(), descending);
    const int e = Search.insertRows(reinterpret_cast<const char*>(rows.data()), rows.size());
    if (BulkAppended(Search, e, UpdRollback) && rt::commitTransaction() != rt::NoError)
      CheckTransaction();
  }
  int e = Search.lock(kTransactionSeconds);
  if (e == rt::NoError) e = Search.buildKeys();
  // A duplicate key does not stop the program, unlike other errors from the lock or the key
  // building.
  if (e != rt::NoError && e != rt::ErrDuplicateKey) {
    const std::string text = rt::errorText();
    rt::ui::fatalMessage(text, "Key Build Error!");
    rt::ui::halt(text);
  }
  Search.unlock();
  q_.results.clear();
}

void BrowseProSearch::buildHits(WordPosQueue& hits, std::string_view text) const {
  if (q_.state.PHRASEMODE != 0)
    MatchPhrase(hits, kWholeText, text, q_.phrase);
  else
    BUILDWORDPOSQ1(hits, kWholeText, text, q_.hitWords);
}

}  // namespace v32

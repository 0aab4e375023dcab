// The professional search of a message browse: the queues and the state
// the browse keeps for its life (a repeated search starts from the previous
// lists), the search window, the result cut to the browse's current view
// and stored in the Search file, and the hits of the last search in a text.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "vmfil32/wordindex/search_queues.h"
#include "vmfil32/wordindex/wordscan.h"

namespace rt {
class RecordFile;
}

namespace v32 {

enum class ProSearchOutcome : uint8_t {
  NotRun,  // not indexed, or the search was cancelled: nothing changed
  Found,   // the Search file holds the messages found in the view
  Empty,   // nothing found in the view
};

// The search window the browses call: BUILDSEARCH, or what a test puts in
// its place (nullptr: BUILDSEARCH again). It sets GlobalResponse 1 after a
// search ran.
using ProSearchRunner = std::function<void(ProSearchQueues& queues, int32_t databaseType)>;
void setProSearchRunner(ProSearchRunner runner);

// How often a search has replaced (or emptied) the Search file in this
// process: a walk over the Search tab's view that began at another count
// walks a result that is gone.
uint32_t searchResultsStored();

class BrowseProSearch {
 public:
  // The search over the active database (databaseType 2 mail, 1 forum and
  // newsgroup). A database without a word index gets its box and nothing
  // runs; a cancelled search leaves the previous result as it was. The
  // messages found are cut to those `keepInView` leaves in the queue (the
  // browse's view); then the Search file (open) holds them. An empty result
  // empties the Search file only when `onSearchTab` (the search ran within
  // the previous result, which is then gone); otherwise the previous result
  // stays in it. `keepInView` runs in one read transaction over `viewFiles`.
  ProSearchOutcome search(int32_t databaseType, bool onSearchTab,
                          const std::vector<rt::RecordFile*>& viewFiles,
                          const std::function<void(SearchResultQ& found)>& keepInView);

  // The hits of the last search in a text: its phrase, or its hit words.
  void buildHits(WordPosQueue& hits, std::string_view text) const;

  ProSearchQueues& queues() { return q_; }

 private:
  void store();
  void emptySearchFile();

  ProSearchQueues q_;
};

}  // namespace v32

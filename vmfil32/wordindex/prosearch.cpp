/*
 * Searches the word index for messages that meet an AND list and an OR list of words, a block at a
 * time. For a block, fetch reads the postings of the list expected to give fewer messages,
 * andFilter and orFilter strike the candidates that fail the other words, and mergeBlock folds the
 * rest into the sorted results. When neither list offers a word to start from, notOnlyBlock walks
 * the messages themselves instead. The place where a block stopped is kept as text in
 * ProSearchState, so both the next block and a later run can go on from it. A phrase, if asked
 * for, is tested last, on the merged results.
 */
#include "vmfil32/wordindex/prosearch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/wordindex/phrase_filter.h"

namespace vm {
namespace {

using rt::ui::message;

bool isNot(const SearchListEntry& e) { return e.CONDITION == std::string_view("NOT"); }

// One block's reads of the index inside one transaction of a job of its
// own, so they share one lock and one page cache; when it cannot be opened
// the reads go on without it.
class IndexScan {
 public:
  // The job scope is declared before the transaction, so it is in force when the transaction opens
  // and outlasts its end; swapping the two members would break that.
  explicit IndexScan(const std::vector<rt::RecordFile*>& files)
      : job_(jobId()), transaction_(files, kScanTimeoutSeconds) {}
  ~IndexScan() {
    if (transaction_.error() == 0) transaction_.commit();
  }
  IndexScan(const IndexScan&) = delete;
  IndexScan& operator=(const IndexScan&) = delete;

 private:
  static constexpr int kScanTimeoutSeconds = 1;
  static rt::JobId jobId() {
    static const rt::JobId id = rt::newJobId();
    return id;
  }
  rt::JobScope job_;
  rt::Transaction transaction_;
};

}  // namespace

// Builds the saved form of a place in the index: word 12, record position 3400 and message 77
// become "12,3400,77". notOnlyBlock saves a message number as the first value instead of a word.
rt::Str<256> positionText(int64_t value, int64_t position, int64_t message) {
  return rt::Str<256>(std::to_string(value) + "," + std::to_string(position) + "," +
                      std::to_string(message));
}

// Needs at least the first two numbers; a missing third is handed back as 0. On failure the
// caller's variables stay untouched.
bool parsePosition(const rt::Str<256>& text, int64_t& value, int64_t& position,
                   int64_t* message) {
  std::string s = text.clip();
  long long v = 0, p = 0, m = 0;
  if (std::sscanf(s.c_str(), "%lld,%lld,%lld", &v, &p, &m) < 2) return false;
  value = v;
  position = p;
  if (message) *message = m;
  return true;
}

// Tells whether the saved places still point at the postings they were taken from, by reading the
// record at the position and comparing its word and message. A blank or unreadable place, or one
// with position 0 (the start of a word, as fetchOr saves it), has no record to compare and passes.
// The global MAS record is put back after the read, so the caller's copy survives.
bool savedPositionsHold(const ProSearchState& state) {
  for (const rt::Str<256>* saved : {&state.ANDMASPOSITION, &state.ORMASPOSITION}) {
    int64_t word = 0, at = 0, message = 0;
    if (saved->blank() || !parsePosition(*saved, word, at, &message) || at == 0) continue;
    const MasIdxRecord keep = MAS;
    const bool same = MasIdx.getPosition(at) == rt::NoError && int64_t{MAS.WORDID} == word &&
                      int64_t{MAS.SYSID} == message;
    MAS = keep;
    if (!same) return false;
  }
  return true;
}

// A block size of zero or less becomes the default, and a null progress is replaced by the
// object's own none_, so the other methods can call progress_ without testing it.
ProfessionalSearch::ProfessionalSearch(SearchResultQ& results, HitWordQ& hits,
                                       PhraseWordQ& phrase, int32_t databaseType,
                                       ProSearchState& state, SearchListQ& andList,
                                       SearchListQ& orList, int32_t blockSize,
                                       SearchProgress* progress)
    : results_(results),
      hits_(hits),
      phrase_(phrase),
      databaseType_(databaseType),
      s_(state),
      andQ_(andList),
      orQ_(orList),
      block_(blockSize > 0 ? blockSize : kDefaultBlock),
      progress_(progress ? progress : &none_) {}

bool ProfessionalSearch::run() {
  // A complete earlier result is kept as it stands unless the lists were changed or the search is
  // paused; then just the closing steps run.
  const bool previousStands = !results_.empty() && (!hits_.empty() || !phrase_.empty()) &&
                              s_.DIRTYLIST == 0 && !s_.paused();
  if (!previousStands) {
    if (s_.DIRTYLIST == 1) s_.blankPositions();
    results_.clear();
    count_ = 0;
    progress_->open();
    // Two blank places mean a fresh start. Otherwise the list pointers, counts and hit words of
    // the paused search are carried on, and initialising them here would lose the place.
    if (s_.ORMASPOSITION.blank() && s_.ANDMASPOSITION.blank()) {
      hits_.clear();
      initialiseLists();
    }
    if (s_.ORLISTDONE == 1 && s_.ANDLISTDONE == 1) {
      message("Nothing (More) to Search for!", "No Search");
      progress_->close();
      s_.DIRTYLIST = 1;
      s_.blankPositions();
      return true;
    }
    // Both counts are 0 when, for example, the AND words are all NOT and the OR list has a NOT. No
    // postings list can then supply candidates. A filled LEFTOFFAT means an earlier block ran, so
    // the question is not put again.
    if (s_.ORLISTCOUNT == 0 && s_.ANDLISTCOUNT == 0) {
      bool go = !s_.LEFTOFFAT.blank() ||
                message("The Search you have requested has too many matches.|The 1st " +
                            std::to_string(kNotOnlyBlock) +
                            " will be found or try a more restrictive Search.|Would you like to "
                            "Continue or Cancel the Search?",
                        "Too Many Matches", rt::ui::Icon::Exclamation,
                        rt::ui::ButtonOk | rt::ui::ButtonCancel) == rt::ui::ButtonOk;
      if (go) {
        IndexScan scan({&MasIdx, &MsgText});
        notOnlyBlock();
      }
      s_.DIRTYLIST = go ? 0 : 1;
      progress_->close();
      return true;
    }
    for (;;) {
      {
        // The scope ends before the question below, so the index transaction does not stay open
        // while the user decides.
        IndexScan scan({&MasIdx});
        if (!fetch()) {
          progress_->close();
          return false;
        }
        if (!blockIds_.empty() && s_.ANDLISTDONE == 0) andFilter();
        // A filled ORMASPOSITION means this block came from the OR list and already satisfies it;
        // fetchOr sets ORLISTDONE when it reads that list to its end.
        if (!blockIds_.empty() && s_.ORLISTDONE == 0 && s_.ORMASPOSITION.blank()) orFilter();
      }
      mergeBlock();
      progress_->count(count_);
      if (s_.ORMASPOSITION.blank() && s_.ANDMASPOSITION.blank()) break;
      std::string found = results_.empty() ? "No" : std::to_string(results_.size());
      if (message(found +
                      " search hits found!|But there are more records to search.|Would you "
                      "like to search more records now?",
                  "Search More?", rt::ui::Icon::Question,
                  rt::ui::ButtonYes | rt::ui::ButtonCancel) != rt::ui::ButtonYes)
        break;
      count_ = 0;
    }
    if (s_.PHRASEMODE == 1 && !results_.empty() && !phrase_.empty()) {
      progress_->phraseMatching();
      PhraseFilter(phrase_, results_, databaseType_);
    }
    progress_->close();
  }
  s_.DIRTYLIST = 0;
  if (results_.empty()) {
    message("No Messages Match your Search Criteria. Sorry!", "No Matches");
    s_.DIRTYLIST = 1;
    s_.LEFTOFFAT.clear();
  }
  return true;
}

// Picks the rarest wanted AND word as the one to read, and estimates the size of the OR list. With
// AND counts 500, 20 and a NOT of 5, ANDLISTPTR becomes 2 (1-based, 0 for none) and ANDLISTCOUNT
// 20; OR counts 30 and 40 give 70.
void ProfessionalSearch::initialiseLists() {
  s_.ANDLISTINITIALLOADDONE = 0;
  s_.ANDMASPOSITION.clear();
  s_.ANDLISTPTR = 0;
  s_.ANDLISTCOUNT = 0;
  for (size_t i = 0; i < andQ_.size(); ++i) {
    if (isNot(andQ_[i])) continue;
    const int32_t n = andQ_[i].WORDCOUNT;
    if (s_.ANDLISTPTR == 0 || n < s_.ANDLISTCOUNT) {
      s_.ANDLISTPTR = static_cast<int32_t>(i + 1);
      s_.ANDLISTCOUNT = n;
    }
  }
  s_.ANDLISTDONE = andQ_.empty() ? 1 : 0;
  s_.ORLISTPTR = 1;
  s_.ORMASPOSITION.clear();
  int64_t sum = 0;
  for (const SearchListEntry& e : orQ_) {
    // A message that merely lacks a word cannot be found from postings, so one NOT sets the sum to
    // 0, which keeps fetch from choosing the OR list.
    if (isNot(e)) {
      sum = 0;
      break;
    }
    sum += e.WORDCOUNT;
  }
  s_.ORLISTCOUNT = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  s_.ORLISTDONE = orQ_.empty() ? 1 : 0;
}

// Chooses the side with the smaller non-zero count: AND 20 against OR 70 reads the AND word, AND 0
// against OR 70 reads the OR words. The counts are set in initialiseLists and not by the fetches,
// so later blocks choose the same side.
bool ProfessionalSearch::fetch() {
  blockIds_.clear();
  blockSet_.clear();
  const bool andDrives = s_.ORLISTCOUNT == 0 ||
                         (s_.ANDLISTCOUNT != 0 && s_.ANDLISTCOUNT <= s_.ORLISTCOUNT);
  return andDrives ? fetchAnd() : fetchOr();
}

bool ProfessionalSearch::fetchAnd() {
  if (s_.ANDLISTDONE == 1 || s_.ANDLISTINITIALLOADDONE == 1) return true;
  if (s_.ANDLISTPTR < 1 || s_.ANDLISTPTR > static_cast<int32_t>(andQ_.size())) {
    message("Error Reading AndQ", "Internal Error", rt::ui::Icon::Hand);
    return false;
  }
  const SearchListEntry& e = andQ_[static_cast<size_t>(s_.ANDLISTPTR - 1)];
  addHit(e.THEWORD);
  readPostings(e.WORDID, s_.ANDMASPOSITION, false);
  if (s_.ANDMASPOSITION.blank()) {
    s_.ANDLISTINITIALLOADDONE = 1;
    // With a single AND word there is nothing left to filter by; the flag makes run skip andFilter
    // for this block.
    if (andQ_.size() == 1) s_.ANDLISTDONE = 1;
  }
  return true;
}

// Reads the OR words one after the other until the block is full. ORLISTPTR and ORMASPOSITION
// together hold the place: the word, and the posting inside it. A message already in the block or
// the results is skipped, since several words may lead to it.
bool ProfessionalSearch::fetchOr() {
  // No AND word supplied this block, so andFilter must leave none of them out.
  s_.ANDLISTPTR = 0;
  if (s_.ORLISTDONE == 1) return true;
  const auto rows = static_cast<int32_t>(orQ_.size());
  for (; s_.ORLISTPTR >= 1 && s_.ORLISTPTR <= rows; ++s_.ORLISTPTR) {
    const SearchListEntry& e = orQ_[static_cast<size_t>(s_.ORLISTPTR - 1)];
    if (isNot(e)) {
      message("Logic Error - should not have NOTS on OR list here!", "Internal Error",
              rt::ui::Icon::Hand);
      return false;
    }
    addHit(e.THEWORD);
    readPostings(e.WORDID, s_.ORMASPOSITION, true);
    if (!s_.ORMASPOSITION.blank()) return true;  // paused inside the word
    if (static_cast<int32_t>(blockIds_.size()) >= block_ && s_.ORLISTPTR < rows) {
      // The block filled up exactly at the end of this word: the next block
      // begins with the next word's first posting.
      ++s_.ORLISTPTR;
      // Position 0 makes readPostings begin at the word's start, while the text is not blank, so
      // run sees that there is more to search.
      s_.ORMASPOSITION =
          positionText(orQ_[static_cast<size_t>(s_.ORLISTPTR - 1)].WORDID, 0);
      return true;
    }
  }
  s_.ORMASPOSITION.clear();
  s_.ORLISTDONE = 1;
  return true;
}

// Adds postings to the block and leaves `pos` blank at the word's end, or set to the last posting
// read when the word goes on. With a block of 3 and 5 postings, the first call asks for 4, takes 3
// and pauses on the fourth; the next asks for 4, gets 2 and ends. A failed read also leaves `pos`
// blank, which the callers take as the word's end.
void ProfessionalSearch::readPostings(int32_t wordId, rt::Str<256>& pos, bool skipKnown) {
  int64_t value = 0, at = 0, message = 0;
  if (pos.blank() || !parsePosition(pos, value, at, &message)) at = 0;
  pos.clear();
  auto last = static_cast<uint32_t>(message);  // the message of the posting read last
  std::vector<rt::KeyedValue> run;
  for (;;) {
    // As many as the block takes and one more, which says whether the word goes on.
    const size_t room = static_cast<size_t>(std::max<int64_t>(block_ - static_cast<int64_t>(blockIds_.size()), 0));
    if (MasIdx.keyedValues(MAS_by_WordId, wordId, at, room + 1, "SYSID", run) != 0) return;
    for (const rt::KeyedValue& posting : run) {
      if (static_cast<int32_t>(blockIds_.size()) >= block_) {
        // The block is full and the word goes on: pause before this posting.
        pos = positionText(wordId, at, last);
        return;
      }
      // The place moves on even for a posting that is skipped as known, so a pause does not lead
      // back to it.
      at = posting.position;
      const auto id = static_cast<uint32_t>(posting.value);
      last = id;
      if (skipKnown && (blockSet_.count(id) || inResults(id))) continue;
      blockIds_.push_back(id);
      if (skipKnown) blockSet_.insert(id);
      counted(1);
    }
    if (run.size() <= room) return;  // the word's last posting is read
  }
}

void ProfessionalSearch::andFilter() {
  // The rarest words first, so the block shrinks soonest; the result is the
  // same in any order.
  std::vector<size_t> order;
  // The word that supplied the block is left out, as its candidates hold it by origin.
  for (size_t i = 0; i < andQ_.size(); ++i)
    if (static_cast<int32_t>(i + 1) != s_.ANDLISTPTR) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    return int32_t{andQ_[a].WORDCOUNT} < int32_t{andQ_[b].WORDCOUNT};
  });
  for (size_t i : order) {
    if (blockIds_.empty()) break;
    const SearchListEntry& e = andQ_[i];
    const size_t candidates = blockIds_.size();
    std::erase_if(blockIds_, [&](uint32_t id) {
      if (holds(e, id, candidates)) return false;
      counted(-1);
      return true;
    });
    // A word counts as a hit when at least one candidate survived its test.
    if (!isNot(e) && !blockIds_.empty()) addHit(e.THEWORD);
  }
}

// Keeps a candidate that holds one of the wanted words or lacks one of the NOT words. The loop
// does not stop at the first success, because the other words found must also reach the hit list.
void ProfessionalSearch::orFilter() {
  const size_t candidates = blockIds_.size();
  std::erase_if(blockIds_, [&](uint32_t id) {
    bool keep = false;
    for (const SearchListEntry& e : orQ_) {
      const bool has = hasWord(e, id, candidates);
      if (isNot(e)) {
        keep = keep || !has;
      } else if (has) {
        keep = true;
        addHit(e.THEWORD);
      }
    }
    if (!keep) counted(-1);
    return !keep;
  });
}

// Merges the block into results_, which stays sorted by SYSID without repeats; inResults relies on
// that order. Results 3, 7 and block 9, 7, 5 give 3, 5, 7, 9, the existing entry for 7 being the
// one kept. The block itself must not hold an id twice, as repeats inside it are not removed.
void ProfessionalSearch::mergeBlock() {
  std::sort(blockIds_.begin(), blockIds_.end());
  SearchResultQ merged;
  merged.reserve(results_.size() + blockIds_.size());
  auto r = results_.begin();
  for (uint32_t id : blockIds_) {
    while (r != results_.end() && r->SYSID < id) merged.push_back(*r++);
    if (r != results_.end() && r->SYSID == id) continue;
    merged.push_back({id, {}});
  }
  merged.insert(merged.end(), r, results_.end());
  results_.swap(merged);
  blockIds_.clear();
  blockSet_.clear();
}

// Walks the message texts backwards by key and tests both lists on each message, until results_
// holds kNotOnlyBlock entries. LEFTOFFAT is then set to the last message taken; it stays blank
// when the walk runs out first.
void ProfessionalSearch::notOnlyBlock() {
  rt::Cursor c(MsgText, &TXT_IdKey);
  c.setWithMemos(false);
  int64_t value = 0, at = 0;
  if (!s_.LEFTOFFAT.blank() && parsePosition(s_.LEFTOFFAT, value, at)) {
    MsgTextRecord key{};
    key.MSGNUMBER = static_cast<uint32_t>(value);
    c.seekAfter(reinterpret_cast<const char*>(&key), at);
  } else {
    c.toEnd();
  }
  s_.LEFTOFFAT.clear();
  rt::Row row;
  while (c.previous(row) == 0) {
    MsgTextRecord t;
    std::memcpy(&t, row.image.data(), sizeof t);
    const uint32_t id = t.MSGNUMBER;
    bool take = true;
    // The candidate count of 0 keeps hasWord from loading whole postings lists, as the number of
    // messages to test is unknown here.
    if (s_.ANDLISTDONE == 0)
      for (const SearchListEntry& e : andQ_) take = take && holds(e, id, 0);
    if (take && s_.ORLISTDONE == 0) {
      bool any = false;
      for (const SearchListEntry& e : orQ_) any = any || holds(e, id, 0);
      take = any;
    }
    if (!take) continue;
    // Done after the message is accepted, and for all words again, since the tests above stop
    // early and would miss some hits.
    for (const SearchListQ* list : {&andQ_, &orQ_})
      for (const SearchListEntry& e : *list)
        if (!isNot(e) && hasWord(e, id, 0)) addHit(e.THEWORD);
    auto it = std::lower_bound(results_.begin(), results_.end(), id,
                               [](const SearchResultEntry& a, uint32_t b) { return a.SYSID < b; });
    if (it == results_.end() || it->SYSID != id) {
      results_.insert(it, {id, {}});
      counted(1);
    }
    if (static_cast<int32_t>(results_.size()) >= kNotOnlyBlock) {
      s_.LEFTOFFAT = positionText(id, row.position);
      return;
    }
  }
}

bool ProfessionalSearch::holds(const SearchListEntry& e, uint32_t id, size_t candidates) {
  const bool has = hasWord(e, id, candidates);
  return isNot(e) ? !has : has;
}

// Answers from the word's full, sorted list of messages when one is kept, and by a single index
// lookup otherwise. The list is loaded when its length is at most kReadWholeFactor times the
// candidates, so many lookups are replaced by one read; it then serves later blocks too. The
// single lookup overwrites the global MAS record.
bool ProfessionalSearch::hasWord(const SearchListEntry& e, uint32_t id, size_t candidates) {
  const int32_t wordId = e.WORDID;
  auto it = postings_.find(wordId);
  if (it == postings_.end() && candidates > 0 &&
      int64_t{e.WORDCOUNT} <= kReadWholeFactor * static_cast<int64_t>(candidates)) {
    // A read that fails keeps no list: the candidates are then looked up one by one.
    std::vector<rt::KeyedValue> postings;
    if (MasIdx.keyedValues(MAS_by_WordId, wordId, 0, SIZE_MAX, "SYSID", postings) == 0) {
      std::vector<uint32_t> ids;
      ids.reserve(postings.size());
      for (const rt::KeyedValue& posting : postings) ids.push_back(static_cast<uint32_t>(posting.value));
      std::sort(ids.begin(), ids.end());
      it = postings_.emplace(wordId, std::move(ids)).first;
    }
  }
  if (it != postings_.end()) return std::binary_search(it->second.begin(), it->second.end(), id);
  MAS.SYSID = id;
  MAS.WORDID = static_cast<uint32_t>(wordId);
  return MasIdx.get(MAS_by_SysID) == 0;
}

bool ProfessionalSearch::inResults(uint32_t id) const {
  auto it = std::lower_bound(results_.begin(), results_.end(), id,
                             [](const SearchResultEntry& a, uint32_t b) { return a.SYSID < b; });
  return it != results_.end() && it->SYSID == id;
}

// Keeps hits_ sorted by word and free of repeats, so it can be called again for the same word in
// later blocks.
void ProfessionalSearch::addHit(const rt::Str<40>& word) {
  auto it = std::lower_bound(hits_.begin(), hits_.end(), word,
                             [](const HitWordEntry& a, const rt::Str<40>& b) {
                               return a.THEWORD.view() < b.view();
                             });
  if (it == hits_.end() || !(it->THEWORD == word)) hits_.insert(it, HitWordEntry{word});
}

// Reports when the running count lands on a multiple of 50, whether rising as postings are read or
// falling as the filters strike candidates.
void ProfessionalSearch::counted(int32_t delta) {
  count_ += delta;
  if (count_ % 50 == 0) progress_->count(count_);
}

}  // namespace vm

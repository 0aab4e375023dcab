/*
 * Collects the positions of word-list records whose word matches a pattern. FindKeyword builds a
 * KeywordFinder, whose start either answers at once through the word key or leaves a scan to the
 * runner, which calls step until it returns true. The caller fills the scan info with
 * prepareWordListScan beforehand. Hits go straight into the caller's vector, so what it already
 * holds stays and a cancelled scan leaves its hits so far.
 */
#include "vmfil32/wordindex/keyword_finder.h"

#include <algorithm>
#include <cstring>

#include "runtime/records/recordfile.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/wordindex_files.h"

namespace vm {
namespace {

constexpr int kWordWidth = 40;
constexpr int kSegmentWidth = 40;

}  // namespace

int finderWindow(KeywordFinder& finder);  // keyword_finder_window.cpp

namespace {

FinderRunner& runner() {
  static FinderRunner r;
  return r;
}

// The binary search keeps the list sorted and free of duplicates: with 3, 5, 9 present, 5 changes
// nothing and 7 goes in before 9.
void addFound(FoundWordQ& found, int64_t position) {
  auto it = std::lower_bound(found.begin(), found.end(), position);
  if (it == found.end() || *it != position) found.insert(it, position);
}

// Copies the raw row into a record, so the image must hold at least a full WordListRecord.
WordListRecord wordOf(const rt::Row& row) {
  WordListRecord r;
  std::memcpy(&r, row.image.data(), sizeof r);
  return r;
}

}  // namespace

bool prepareWordListScan(WordListScanInfo& info) {
  info.file = BuildFileName(FnWordList);
  if (!rt::tableExists(info.file)) {
    rt::ui::message("The File to be Searched Does Not Exist!", "No File to Search",
                    rt::ui::Icon::Exclamation);
    return false;
  }
  // A negative count becomes 0, which start later refuses as nothing to scan.
  info.records = std::max<int64_t>(0, rt::tableRecords(info.file));
  return true;
}

// Prepares the pattern once for all records. "AB*CD" becomes the segments AB and CD, anchored
// because no star comes first; "*CD" gives CD alone, unanchored.
KeywordFinder::KeywordFinder(const KeywordRequest& request, const WordListScanInfo& info,
                             FoundWordQ& found)
    : request_(request), info_(info), found_(found) {
  pattern_ = request.pattern;
  while (!pattern_.empty() && pattern_.back() == ' ') pattern_.pop_back();
  boundary_ = request.wholeWord ? ' ' : 0;
  const int length = static_cast<int>(pattern_.size());
  if (pattern_.find('*') != std::string::npos) {
    size_t from = 0;
    // A star at the end puts from exactly at the pattern's size, where substr still yields an
    // empty piece, which is dropped like the one between two adjacent stars.
    while (from <= pattern_.size() && static_cast<int>(segments_.size()) < kMaxSegments) {
      size_t star = pattern_.find('*', from);
      std::string piece = pattern_.substr(from, star == std::string::npos ? star : star - from);
      if (!piece.empty()) segments_.push_back(piece.substr(0, kSegmentWidth));
      if (star == std::string::npos) break;
      from = star + 1;
    }
    anchored_ = pattern_[0] != '*' && !segments_.empty();
  }
  // A window as wide as the pattern leaves a start search only the first position. A whole word
  // needs one character more, so the boundary test can see what follows: CAT gets width 4 and so
  // rejects CATS.
  prefixWidth_ = length + (request.wholeWord && length < kWordWidth ? 1 : 0);
  if (anchored_) prefixWidth_ = static_cast<int>(segments_[0].size());
  prefixWidth_ = std::min(prefixWidth_, kWordWidth);
}

bool KeywordFinder::start() {
  if (info_.records <= 0 || WordList.hasRecords() <= 0) {
    rt::ui::message("This database is not indexed.\r\nUnable to allocate memory for Search.",
                    "Abort", rt::ui::Icon::Hand);
    return false;
  }
  const bool plain = pattern_.find_first_of("?*") == std::string::npos && !pattern_.empty();
  // The key serves only patterns without wildcards that begin at the word's start; a whole word
  // qualifies in contains mode too, since it must fill the field. An empty pattern goes to the
  // scan.
  const bool keyed = plain && ((request_.mode == MatchStartsWith) ||
                               (request_.mode == MatchContains && request_.wholeWord));
  if (keyed) {
    keyedLookup();
    done_ = true;
  }
  return true;
}

void KeywordFinder::keyedLookup() {
  if (static_cast<int>(pattern_.size()) > kWordWidth) return;
  WordListRecord key{};
  key.THEWORD = pattern_;
  // The cursor walks in key order, so words sharing the prefix lie together and the first one
  // without it ends the loop.
  rt::Cursor c(WordList, &WOR_by_theWord);
  c.seek(reinterpret_cast<const char*>(&key));
  const std::string wanted = rt::toUpper(pattern_);
  rt::Row row;
  while (c.next(row) == 0) {
    const WordListRecord r = wordOf(row);
    const std::string word = rt::toUpper(r.THEWORD.clipped());
    if (word.compare(0, wanted.size(), wanted) != 0) break;
    // The exact word sorts ahead of its longer forms, so meeting CATS first when looking for CAT
    // means CAT is absent.
    if (request_.wholeWord && word.size() != wanted.size()) break;
    addFound(found_, row.position);
    if (request_.wholeWord) break;
  }
}

// Each call opens a new cursor and resumes behind lastPosition_, so no cursor is kept between
// ticks; 0 means the scan has not begun.
bool KeywordFinder::step() {
  if (done_) return true;
  rt::Cursor c(WordList, nullptr);
  c.setWithMemos(false);
  WordListRecord key{};
  if (lastPosition_ > 0)
    c.seekAfter(reinterpret_cast<const char*>(&key), lastPosition_);
  else
    c.toStart();
  rt::Row row;
  for (int n = 0; n < kChunk; ++n) {
    // Any nonzero result, an error included, ends the scan. A list of exactly 13000 records
    // therefore needs a second call to return true.
    if (c.next(row) != 0) {
      done_ = true;
      return true;
    }
    lastPosition_ = row.position;
    ++scanned_;
    const WordListRecord r = wordOf(row);
    if (matches(r.THEWORD)) addFound(found_, row.position);
  }
  return false;
}

int KeywordFinder::percent() const {
  if (done_) return 100;
  if (info_.records <= 0) return 0;
  // The cap covers a list that has grown since its records were counted.
  return static_cast<int>(std::min<int64_t>(100, scanned_ * 100 / info_.records));
}

// Contains looks through all 40 characters, starts-with only through the first prefixWidth_: AT is
// found in CATS by the former, not by the latter. An unknown mode matches nothing.
bool KeywordFinder::matches(const rt::Str<40>& word) {
  const char* w = word.data();
  const int length = static_cast<int>(pattern_.size());
  switch (request_.mode) {
    case MatchSoundex:
      return SoundexMatch(pattern_.data(), length, w, kWordWidth, rt::UpperCaseMap.data()) != 0;
    case MatchApproximate:
      return ApproxMatch(pattern_.data(), length, w, kWordWidth, boundary_, request_.startsWith,
                         request_.degree, work_, rt::UpperCaseMap.data()) != 0;
    case MatchContains:
      if (!segments_.empty()) return segmentMatch(w, kWordWidth);
      return PatternSearch(pattern_.data(), length, w, kWordWidth, boundary_) != 0;
    case MatchStartsWith:
      if (!segments_.empty()) return segmentMatch(w, kWordWidth);
      return PatternSearch(pattern_.data(), length, w, prefixWidth_, boundary_) != 0;
    default:
      return false;
  }
}

// Puts each segment at the leftmost place after the one before, which leaves the most room for the
// rest. For AB*CD on ABXCD, AB is found at 1, rest becomes 2, and CD is found at 4.
bool KeywordFinder::segmentMatch(const char* word, int width) {
  int rest = 0;  // where the rest of the word begins
  for (size_t i = 0; i < segments_.size(); ++i) {
    const std::string& seg = segments_[i];
    const int m = static_cast<int>(seg.size());
    const bool last = i + 1 == segments_.size();
    int at = 0;
    if (i == 0 && anchored_) {
      at = PatternSearch(seg.data(), m, word, prefixWidth_, 0);
    } else {
      // For a whole word the last segment must also reach the word's end: A*B on ABAB passes over
      // the first B and takes the last one.
      at = PatternSearch(seg.data(), m, word + rest, width - rest,
                         last && request_.wholeWord ? 1 : 0);
      if (at) at += rest;
    }
    if (at == 0) return false;
    rest = at - 1 + m;
    // A further segment needs characters left after this one.
    if (!last && rest >= width) return false;
  }
  return true;
}

void setFinderRunner(FinderRunner r) { runner() = std::move(r); }

int runFinder(KeywordFinder& finder) {
  return runner() ? runner()(finder) : finderWindow(finder);
}

}  // namespace vm

int32_t FindKeyword(vm::FoundWordQ& found, uint8_t mode, const vm::WordListScanInfo& info,
                    int degree, bool wholeWord, bool startsWith, const std::string& pattern) {
  // Set to 2 in advance, so a refused start does not read as a completed search.
  GlobalResponse = 2;
  vm::KeywordRequest request{mode, degree, wholeWord, startsWith, pattern};
  vm::KeywordFinder finder(request, info, found);
  if (!finder.start()) return 0;
  if (finder.done()) {
    GlobalResponse = 1;
    return 1;
  }
  GlobalResponse = vm::runFinder(finder);
  return 1;
}

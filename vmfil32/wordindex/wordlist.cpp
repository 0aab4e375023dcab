#include "vmfil32/wordindex/wordlist.h"

#include <algorithm>

#include "runtime/records/error.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/wordindex/indexuse.h"

namespace vm::words {
namespace {

constexpr size_t kLocatorLength = 10;
constexpr int kLockSeconds = 5;

void openFiles() {
  OP_CLOSE(OpOpenShared, FnWordList, FnStopWords, FnPurgeIdx, FnForums, FnMasIdx);
}

}  // namespace

WordListLogic::WordListLogic(rt::ui::ListEngine* engine)
    : own_(engine ? nullptr : std::make_unique<rt::ui::ListEngine>()),
      list_(engine ? engine : own_.get()) {
  const int32_t configured = configuredValue(CfgDeleteColor);
  if (configured != 0) deleteColor_ = configured;
  using rt::ui::ListColumn;
  using rt::ui::Picture;
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  list_->setColumns({ListColumn{QStringLiteral(" Indexed Word"), 160, Picture::text(40)},
                     ListColumn{QStringLiteral(" Count"), 40, Picture::number(8), right}});
}

WordListLogic::~WordListLogic() { close(); }

bool WordListLogic::open() {
  if (open_) return true;
  const bool here = IndexingInProgress == 1;
  if (here || wordIndexInUse()) {
    rt::ui::message(here ? "The word index is being built right now.|Please open the Word List "
                           "again when indexing is done."
                         : "The word index of this database is in use by another user.|The Word "
                           "List cannot be shown now.",
                    "Word Index Busy", rt::ui::Icon::Exclamation);
    return false;
  }
  openFiles();
  open_ = true;
  updateCountKey();
  sort_ = SortByCount;
  setSource();
  loadMarks();
  list_->fillFirst();
  return true;
}

// The record layer keeps every key current, so a count key is stale only
// when the indexer left it to be built and did not build it: building the
// keys that are missing brings it back (and costs nothing when none is).
void WordListLogic::updateCountKey() {
  if (Mem.WordListIndexNeedsUpdate != 1) return;
  if (WordList.lock(kLockSeconds) != rt::NoError) return;
  if (WordList.buildKeys() == rt::NoError) {
    Mem.WordListIndexNeedsUpdate = 0;
    FOR.ID = Mem.ForumNumber;
    if (HoldRec(Forums, &FOR_ForumKey, 1, 0, "") == 1) {
      FOR.WORDLISTINDEXNEEDSUPDATE = 0;
      UppDat(Forums, UpdPut, UpdRelease);
    }
  }
  WordList.unlock();
}

void WordListLogic::loadMarks() {
  marks_.clear();
  markedWords_.clear();
  PurgeIdx.set(nullptr);
  while (PurgeIdx.next() == rt::NoError) marks_.push_back(int32_t{PUR.WORDID});
  std::sort(marks_.begin(), marks_.end());
  marks_.erase(std::unique(marks_.begin(), marks_.end()), marks_.end());
  for (int32_t id : marks_) {
    WOR.WORDID = id;
    markedWords_[id] = WordList.get(WOR_by_WordId) == rt::NoError ? WOR.THEWORD.clip() : std::string();
  }
  changed_ = false;
}

bool WordListLogic::mayClose() {
  if (!open_ || !changed_ || IndexingInProgress != 1) return true;
  // The run uses the purge list as its scratch file: it must not be
  // rewritten under it.
  rt::ui::message("The word index is being built right now.|Please close the Word List when "
                  "indexing is done, so that the words marked for deletion are kept.",
                  "Word Index Busy", rt::ui::Icon::Exclamation);
  return false;
}

void WordListLogic::close() {
  if (!open_) return;
  list_->clear();
  // A run of this program works on the purge list: it is never rewritten
  // under it (mayClose() asks the user to wait; a close that cannot wait
  // leaves the list as it is).
  const bool removed = changed_ && IndexingInProgress != 1 && writePurgeList();
  OP_CLOSE(OpCloseCounted, FnWordList, FnStopWords, FnForums, FnMasIdx);
  if (!removed) OP_CLOSE(OpCloseCounted, FnPurgeIdx);
  open_ = false;
  changed_ = false;
}

// The purge list then holds exactly the words marked now. A marked number
// that no longer names the word it was given to (an indexing run took the
// word out, or numbered the words anew) is left out. The list is replaced in
// one transaction, so a failed write keeps the list before it. True when the
// file was removed (nothing marked).
bool WordListLogic::writePurgeList() {
  std::vector<PurgeIdxRecord> rows;
  for (int32_t id : marks_) {
    WOR.WORDID = id;
    if (WordList.get(WOR_by_WordId) != rt::NoError) continue;
    auto word = markedWords_.find(id);
    if (word == markedWords_.end() || word->second != WOR.THEWORD.clip()) continue;
    PurgeIdxRecord r{};
    r.WORDID = id;
    rows.push_back(r);
  }
  if (rows.empty()) {
    OP_CLOSE(OpDeleteFile, FnPurgeIdx);
    return true;
  }
  rt::Transaction t({&PurgeIdx}, kLockSeconds);
  int e = t.error();
  if (!e) e = PurgeIdx.empty();
  if (!e) e = PurgeIdx.insertRows(reinterpret_cast<const char*>(rows.data()), rows.size());
  if (!e) e = t.commit();
  if (e) {
    std::string why = rt::errorText();
    t.rollback();
    rt::ui::message("The words marked for deletion could not be stored.|" + why, "Word List",
                    rt::ui::Icon::Exclamation);
  }
  return false;
}

std::string WordListLogic::caption() const {
  const int64_t words = open_ ? std::max<int64_t>(WordList.records(), 0) : 0;
  return " " + Mem.Description.clip() + " Word List [" + std::to_string(words) + "]";
}

void WordListLogic::setSource() {
  rt::ui::ListSource source;
  source.file = &WordList;
  source.key = sort_ == SortByWord ? &WOR_by_theWord : &WOR_by_WordCount;
  source.fill = [this](rt::ui::ListRow& row) { return fillRow(row); };
  list_->setSource(std::move(source));
}

void WordListLogic::setSortOrder(uint8_t order) {
  if (!open_ || (order != SortByCount && order != SortByWord)) return;
  const rt::ui::ListRow* row = list_->selected();
  const int64_t at = row && WordList.getPosition(row->position) == rt::NoError ? row->position : 0;
  sort_ = order;
  setSource();
  if (at != 0)
    list_->fillAt(WordList.buffer(), at);
  else
    list_->fillFirst();
}

bool WordListLogic::typeAhead(int32_t keyCode) {
  if (!open_ || IncrementStep(keyCode, kLocatorLength, locator_) == 0) return false;
  WordList.clear();
  if (sort_ == SortByCount) {
    int64_t count = 0;
    for (char c : locator_) {
      if (c < '0' || c > '9') break;
      count = std::min<int64_t>(count * 10 + (c - '0'), INT32_MAX);
    }
    WOR.WORDCOUNT = static_cast<int32_t>(count);
  } else {
    WOR.THEWORD = locator_;
  }
  list_->fillFromBuffer();
  return true;
}

bool WordListLogic::marked(int32_t wordId) const {
  return std::binary_search(marks_.begin(), marks_.end(), wordId);
}

bool WordListLogic::toggleMark() {
  const int i = list_->selectedRow();
  if (!open_ || i < 0) return false;
  if (WordList.getPosition(list_->row(i).position) != rt::NoError || WOR.THEWORD.clip().empty())
    return false;
  const int32_t id = WOR.WORDID;
  auto at = std::lower_bound(marks_.begin(), marks_.end(), id);
  if (at != marks_.end() && *at == id) {
    marks_.erase(at);
    markedWords_.erase(id);
  } else {
    marks_.insert(at, id);
    markedWords_[id] = WOR.THEWORD.clip();
  }
  changed_ = true;
  list_->refresh();
  return true;
}

void WordListLogic::colour(rt::ui::ListRow& row, bool isMarked) const {
  row.colors.assign(list_->columns().size(), rt::ui::CellColors{});
  if (!isMarked) return;
  for (rt::ui::CellColors& cell : row.colors) {
    cell.normalFg = deleteColor_;
    cell.selectedBg = deleteColor_;
  }
}

rt::ui::Fill WordListLogic::fillRow(rt::ui::ListRow& row) {
  const int32_t id = WOR.WORDID;
  row.cells = {WOR.THEWORD.clip(), int64_t{WOR.WORDCOUNT}};
  row.data = id;
  colour(row, marked(id));
  return rt::ui::Fill::Take;
}

}  // namespace vm::words

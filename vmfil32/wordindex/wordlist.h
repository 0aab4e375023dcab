// The word list window's logic: every word of the active database's word
// index with the number of its messages, by count or by word, page-loaded
// over WordList. The user marks words for deletion; the marks are written
// to the purge list PurgeIdx when the window closes, and the next indexing
// run moves those words to the stop list and takes them out of the index.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/listengine.h"

namespace vm::words {

enum WordListSort : uint8_t { SortByCount = 1, SortByWord = 2 };

class WordListLogic {
 public:
  // The columns and the delete colour; nothing is opened yet.
  explicit WordListLogic(rt::ui::ListEngine* engine = nullptr);
  ~WordListLogic();
  WordListLogic(const WordListLogic&) = delete;
  WordListLogic& operator=(const WordListLogic&) = delete;

  // Opens the files, brings the count key up to date when the indexer left
  // it stale, loads the marks from the purge list and fills the list by
  // count. False, after the "Word Index Busy" box, while an indexing run
  // has the word index (nothing is then open).
  bool open();
  // Whether the window may close now: not while an indexing run works on
  // the purge list and the marks wait to be written (after the box).
  bool mayClose();
  // Writes the purge list when the marks were changed and closes the files.
  void close();

  rt::ui::ListEngine& list() { return *list_; }
  // " <database> Word List [<words>]".
  std::string caption() const;

  uint8_t sortOrder() const { return sort_; }
  // A tab: the new order, staying on the selected word.
  void setSortOrder(uint8_t order);
  // A key typed in the list (locator key code): true when the locator took it
  // and the list moved (by count to that count, by word to the first word at
  // or after the text).
  bool typeAhead(int32_t keyCode);

  // "&Delete": toggles the mark of the selected word; false when the page is
  // empty or the word is gone.
  bool toggleMark();
  bool marked(int32_t wordId) const;
  const std::vector<int32_t>& marks() const { return marks_; }
  bool marksChanged() const { return changed_; }
  // Whether Delete is offered: the list shows rows.
  bool deleteEnabled() const { return list_->rows() > 0; }

 private:
  rt::ui::Fill fillRow(rt::ui::ListRow& row);
  void colour(rt::ui::ListRow& row, bool isMarked) const;
  void setSource();
  void updateCountKey();
  void loadMarks();
  bool writePurgeList();

  std::unique_ptr<rt::ui::ListEngine> own_;
  rt::ui::ListEngine* list_;
  std::vector<int32_t> marks_;  // MarkedWordQ, sorted
  // The word each mark was given to: an indexing run may number the words
  // anew while the list is open, and a number then names another word.
  std::map<int32_t, std::string> markedWords_;
  int32_t deleteColor_ = 255;
  uint8_t sort_ = SortByCount;
  bool changed_ = false;
  bool open_ = false;
  std::string locator_;
};

}  // namespace vm::words

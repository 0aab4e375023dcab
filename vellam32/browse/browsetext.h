// The text of a browse's current message, page by page, with its hits: the
// hit positions lie in the whole text (the subject line included when it is
// shown), the text control shows one page, and stepping from hit to hit
// turns pages as needed. Shared by the message browses; the window shows
// page(), puts selection() into its text control and reports the user's
// caret back through setSelection().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vmfil32/wordindex/wordscan.h"

namespace v32 {

class BrowseText {
 public:
  // Loads the message's text (MsgText must be open). A subject that is not
  // blank is shown in a line above the text. The hits are emptied.
  void load(uint32_t messageId, std::string_view subject);
  void clear();
  bool loaded() const { return loaded_; }
  uint32_t loadedId() const { return loadedId_; }
  // The whole text as loaded: what the hit builders read.
  const std::string& whole() const { return whole_; }

  // The hits of the loaded text; with any, the first is selected (its page shown).
  void setHits(WordPosQueue hits);
  const WordPosQueue& hits() const { return hits_; }
  int currentHit() const { return current_; }  // 1-based; 0: before the first
  bool nextHit();      // false when there is none after the selection
  bool previousHit();  // false when there is none before it
  bool previousHitEnabled() const { return previousEnabled_; }
  bool nextHitEnabled() const { return nextEnabled_; }

  const std::string& page() const { return page_; }
  int pageCount() const { return pages_; }
  int currentPage() const { return pageNumber_; }
  int32_t pageFirst() const { return first_; }
  int32_t pageLast() const { return last_; }
  int32_t pageOffset() const { return offset_; }
  // The neighbouring page; with hits, the first hit on or after its start
  // is selected when it lies on that page.
  void nextPage();
  void previousPage();

  // The selection of the text control in positions on the page, 1-based
  // with the end included; a caret has end = start - 1.
  void setSelection(int32_t start, int32_t end);
  int32_t selectionStart() const { return selStart_ - offset_; }
  int32_t selectionEnd() const;

 private:
  void showPage(int number);
  void show(int hit);  // 0-based
  bool step(bool forward);
  void afterPageStep();

  std::string whole_, page_;
  uint32_t loadedId_ = 0;
  bool loaded_ = false;
  int pages_ = 1, pageNumber_ = 1;
  int32_t first_ = 0, last_ = 0, offset_ = 0;
  WordPosQueue hits_;
  int current_ = 0;
  bool previousEnabled_ = false, nextEnabled_ = false;
  int32_t selStart_ = 1, selEnd_ = 0;  // in the whole text
};

}  // namespace v32

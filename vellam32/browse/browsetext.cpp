/*
 * Holds one message as its whole text and as the page on display, and keeps page, selection and
 * current hit in step. Positions are kept in the whole text; offset_ is applied only where the
 * text control's page positions come in or go out. load() empties the hits, so setHits() has to
 * follow it. Hit steps turn pages through show(), and page steps choose a hit through
 * afterPageStep().
 */
#include "vellam32/browse/browsetext.h"

#include <algorithm>

#include "runtime/text/str.h"
#include "vellam32/browse/textpages.h"
#include "vmfil32/store/message_files.h"

namespace v32 {

void BrowseText::load(uint32_t messageId, std::string_view subject) {
  uint8_t pages = 1;
  // Only a result of 1 makes the page count count; any other result is treated as a single page.
  const bool paged = LoadMessageText(TextLoad, messageId, pages, kTextPageLength, last_, first_,
                                     offset_, page_, subject) == 1;
  whole_ = rt::clip(TXT_MsgText);
  pages_ = paged ? pages : 1;
  pageNumber_ = 1;
  loadedId_ = messageId;
  loaded_ = true;
  hits_.clear();
  current_ = 0;
  previousEnabled_ = nextEnabled_ = false;
  // An end one below the start is a caret: with first_ 1 the selection is 1 to 0.
  selStart_ = first_ > 0 ? first_ : 1;
  selEnd_ = selStart_ - 1;
}

void BrowseText::clear() {
  whole_.clear();
  page_.clear();
  pages_ = pageNumber_ = 1;
  first_ = last_ = offset_ = 0;
  loadedId_ = 0;
  loaded_ = false;
  hits_.clear();
  current_ = 0;
  previousEnabled_ = nextEnabled_ = false;
  selStart_ = 1;
  selEnd_ = 0;
}

void BrowseText::showPage(int number) {
  if (number < 1 || number > pages_ || pages_ == 1 || number == pageNumber_) return;
  uint8_t pages = static_cast<uint8_t>(pages_);
  // The third page's break is known once the second was built.
  if (number == 3 && pageNumber_ != 2)
    LoadMessageText(TextPage2, 0, pages, kTextPageLength, last_, first_, offset_, page_, "");
  // The request is computed from TextPage1, so the page codes must be consecutive. Going from page
  // 1 to 3 builds page 2 first and then page 3.
  LoadMessageText(static_cast<uint8_t>(TextPage1 + number - 1), 0, pages, kTextPageLength, last_,
                  first_, offset_, page_, "");
  pageNumber_ = number;
  selStart_ = first_;
  selEnd_ = first_ - 1;
}

void BrowseText::setHits(WordPosQueue hits) {
  hits_ = std::move(hits);
  current_ = 0;
  previousEnabled_ = nextEnabled_ = false;
  if (hits_.empty()) return;
  show(0);
  previousEnabled_ = false;
  nextEnabled_ = hits_.size() >= 2;
}

// Turns one page at a time until the hit's start is on the page. The page limits in both loops end
// them even for a position outside the text. Callers set the button states.
void BrowseText::show(int hit) {
  const WordPosEntry h = hits_[static_cast<size_t>(hit)];
  while (h.STARTPOS < first_ && pageNumber_ > 1) showPage(pageNumber_ - 1);
  while (h.STARTPOS > last_ && pageNumber_ < pages_) showPage(pageNumber_ + 1);
  current_ = hit + 1;
  selStart_ = h.STARTPOS;
  selEnd_ = h.ENDPOS;
}

bool BrowseText::nextHit() { return step(true); }
bool BrowseText::previousHit() { return step(false); }

// The first hit after the selection start (forward) or the last before it;
// a hit that starts there counts when it ends elsewhere.
bool BrowseText::step(bool forward) {
  // The nearest hit is found first only if the hits are in ascending order of start. With a caret
  // at 10 (end 9), a hit from 10 to 12 counts as next because its end differs.
  const int n = static_cast<int>(hits_.size());
  for (int k = 0; k < n; ++k) {
    const int i = forward ? k : n - 1 - k;
    const WordPosEntry h = hits_[static_cast<size_t>(i)];
    const bool beyond = forward ? h.STARTPOS > selStart_ : h.STARTPOS < selStart_;
    if (beyond || (h.STARTPOS == selStart_ && h.ENDPOS != selEnd_)) {
      show(i);
      previousEnabled_ = current_ >= 2;
      nextEnabled_ = current_ < n;
      return true;
    }
  }
  (forward ? nextEnabled_ : previousEnabled_) = false;
  return false;
}

void BrowseText::nextPage() {
  if (pageNumber_ >= pages_) return;
  showPage(pageNumber_ + 1);
  afterPageStep();
}

void BrowseText::previousPage() {
  if (pageNumber_ <= 1) return;
  showPage(pageNumber_ - 1);
  afterPageStep();
}

void BrowseText::afterPageStep() {
  if (hits_.empty()) return;
  const int n = static_cast<int>(hits_.size());
  // showPage() has already left a caret at first_. On a page from 101 to 200 with hits at 50, 150
  // and 250, the hit at 150 is found and becomes number 2.
  const auto it = std::find_if(hits_.begin(), hits_.end(),
                               [this](const WordPosEntry& h) { return h.STARTPOS >= first_; });
  if (it == hits_.end()) {
    current_ = n;
    previousEnabled_ = true;
    nextEnabled_ = false;
    return;
  }
  const int k = static_cast<int>(it - hits_.begin());
  if (it->STARTPOS <= last_) {
    current_ = k + 1;
    selStart_ = it->STARTPOS;
    selEnd_ = it->ENDPOS;
  } else {
    current_ = k;  // just before the hit on a later page; nothing selected
  }
  previousEnabled_ = current_ >= 2;
  nextEnabled_ = current_ < n;
}

void BrowseText::setSelection(int32_t start, int32_t end) {
  selStart_ = start + offset_;
  // An end before the caret is raised to start - 1, so start 5 with end 2 is kept as the caret 5
  // to 4, plus the offset.
  selEnd_ = std::max(end, start - 1) + offset_;
}

int32_t BrowseText::selectionEnd() const {
  // A hit that runs on past the page is selected to the page's end.
  return std::min(selEnd_, std::max(last_, selStart_ - 1)) - offset_;
}

}  // namespace v32

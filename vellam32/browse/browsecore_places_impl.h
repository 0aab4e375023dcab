// The members of BrowseCore<K> that find a place in the list and keep it:
// the date locator and the type-ahead, the mark keys, going to a message,
// the bookmark, the browse context restored and the messages found by
// other windows. Part of browsecore_impl.h.
#pragma once

#include <algorithm>

#include "runtime/ui/listkeys.h"
#include "runtime/ui/message.h"
#include "vellam32/browse/browsecore.h"
#include "vellam32/browse/browsereads.h"
#include "vellam32/browse/searchstate.h"
#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/locator.h"

namespace v32 {

namespace browsecore {
inline constexpr size_t kLocatorLength = 10;

inline IndexView indexViewOf(TabView view) {
  return view == TabView::KeyWord ? IndexView::KeyWord
         : view == TabView::Topic ? IndexView::Topic
                                  : IndexView::Search;
}
}  // namespace browsecore

// ---- locators -------------------------------------------------------------------

template <class K>
void BrowseCore<K>::acceptDate(int32_t day) {
  fields_.dateLocator() = 0;
  const uint8_t tab = ctx_.SORTORDER;
  if (!kind_.validTab(tab) || kind_.tab(tab).field != TabField::DateLocator) return;
  rt::RecordFile& file = (*kind_.headers);
  file.clear();
  K::header().DATE = day;
  std::string image = file.image();
  rt::ui::setKeyBound(kind_.tab(tab).key->decl(), file.decl(), image.data(), 1, true);
  list_->fillFromKey(image.data());
}

template <class K>
bool BrowseCore<K>::typeAhead(int32_t keyCode) {
  const uint8_t tab = ctx_.SORTORDER;
  if (!kind_.validTab(tab) || !kind_.tab(tab).typeAhead) return false;
  if (IncrementStep(keyCode, browsecore::kLocatorLength, locator_) != 1) return false;
  if (typeAheadInFilter(tab)) return true;
  rt::RecordFile& file = (*kind_.headers);
  file.clear();
  setLocatorKey(tab, locator_);
  std::string image = file.image();
  rt::ui::setKeyBound(kind_.tab(tab).key->decl(), file.decl(), image.data(), 1, true);
  // Typing ends every filter; the tab and the current message stay.
  const uint32_t msg = K::currentOf(ctx_);
  ctx_ = Context{};
  ctx_.SORTORDER = tab;
  K::setCurrent(ctx_, msg);
  for (FilterOf f : {FilterOf::Partner, FilterOf::Sender, FilterOf::Receiver}) clearPersonFilter(f);
  clearKindFilters();
  countView();
  setSourceForTab();
  list_->fillFromKey(image.data());
  storeContext();
  settled();
  return true;
}

// ---- marks ----------------------------------------------------------------------

template <class K>
bool BrowseCore<K>::mark(uint8_t mark) {
  const Row* row = current();
  if (!row || mark > 2) return false;
  uint8_t written = 0;
  if (!writeMark(*row, mark, written)) return false;
  const int i = list_->selectedRow();
  rt::ui::ListRow& r = list_->row(i);
  std::any_cast<Row>(&r.data)->ownMark() = written;
  colour(r);
  list_->rowChanged(i);
  return true;
}

// ---- bookmark, context and found messages -----------------------------------------

// Reads the message's row of the current view into its file's buffer and
// fills the page there; a message outside the view fills from the start.
template <class K>
void BrowseCore<K>::goToMessage(uint32_t msg) {
  const uint8_t tab = ctx_.SORTORDER;
  const TabView view = kind_.validTab(tab) ? kind_.tab(tab).view : TabView::Header;
  const bool found = view != TabView::Header
                         ? readIndexRow(browsecore::indexViewOf(view), msg, ctx_.XSINDEXID,
                                        ctx_.XTOPICSID)
                         : readHeader(msg);
  if (found)
    list_->fillAtBuffer();
  else
    list_->fillFirst();
}

template <class K>
void BrowseCore<K>::toggleBookmark() {
  if (!bookmarkSet_) {
    bookmark_ = {ctx_, fields_};
    bookmarkSet_ = true;
    return;
  }
  ctx_ = bookmark_.ctx;
  fields_ = bookmark_.fields;
  bookmarkSet_ = false;
  ctx_.SORTORDER = std::clamp<uint8_t>(ctx_.SORTORDER, 1, static_cast<uint8_t>(kind_.tabCount));
  text_.clear();  // loaded again with the hits of the bookmarked view
  countView();
  storeContext();
  setSourceForTab();
  goToMessage(K::currentOf(ctx_));
}

template <class K>
void BrowseCore<K>::restoreContext() {
  bookmark_ = {ctx_, fields_};
  bookmarkSet_ = true;
  kind_.context(ContextFetch, sizeof ctx_, &ctx_);
  if (!kind_.validTab(ctx_.SORTORDER) || !tabOffered(ctx_.SORTORDER)) ctx_.SORTORDER = 1;
  fieldsFromContext();
  countView();
  storeContext();
  setSourceForTab();
  goToMessage(SearchState.FoundMsgId);
}

// A context stored by another window brings only its filters' identifiers:
// the names and counts the fields and the title show are read from their
// records, and the context keeps its own key values.
template <class K>
void BrowseCore<K>::fieldsFromContext() {
  const Context stored = ctx_;
  for (FilterOf f : {FilterOf::Partner, FilterOf::Sender, FilterOf::Receiver}) {
    const uint32_t id = personId(stored, f);
    clearPersonFilter(f);
    if (readPerson(id)) setPersonFilter(f, id);
  }
  kindFieldsFromContext(stored);
  ctx_ = stored;
  const NamedCount word = indexedWordOf(stored.XSINDEXID);
  fields_.XKEYWORD = word.name;
  fields_.SAVEKW = word.name;
  fields_.XKEYWORDCOUNT = word.count;
  const NamedCount topic = topicOf(stored.XTOPICSID);
  fields_.XTOPIC = topic.name;
  fields_.SAVETOPIC = topic.name;
  fields_.XTOPICCOUNT = topic.count;
}

template <class K>
void BrowseCore<K>::showFound(bool standardHit) {
  standardHit_ = standardHit;
  if (standardHit) SearchState.NewSearch = 0;
  text_.clear();  // loaded again even when it is the current message
  setSourceForTab();
  goToMessage(SearchState.FoundMsgId);
}

}  // namespace v32

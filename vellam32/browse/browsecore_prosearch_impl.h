// The members of BrowseCore<K> over the professional search: which of the
// messages it found lie in the current view, and its result shown on the
// Search tab. Part of browsecore_impl.h.
#pragma once

#include "runtime/ui/message.h"
#include "vellam32/browse/browsecore.h"
#include "vellam32/browse/browsereads.h"
#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/wordindex_files.h"

namespace v32 {

// ---- professional search -----------------------------------------------------------

// A message that is gone is left out on every tab (the word index may
// still name it), so the Search tab's count is the number of its rows.
template <class K>
bool BrowseCore<K>::inView(uint8_t tab, uint32_t msg) {
  return headerInView(tab, msg) && restInView(tab, msg);
}

// Only a header view's filter looks at the header's fields; elsewhere its
// key in the index is enough.
template <class K>
bool BrowseCore<K>::readsHeader(uint8_t tab) const {
  const TabView view = kind_.validTab(tab) ? kind_.tab(tab).view : TabView::Header;
  return view == TabView::Header && filterOf(tab) != FilterOf::None;
}

template <class K>
bool BrowseCore<K>::headerInView(uint8_t tab, uint32_t msg) {
  return readsHeader(tab) ? readHeader(msg) : headerExists(msg);
}

template <class K>
bool BrowseCore<K>::restInView(uint8_t tab, uint32_t msg) {
  const TabView view = kind_.validTab(tab) ? kind_.tab(tab).view : TabView::Header;
  if (view == TabView::KeyWord) return readIndexRow(IndexView::KeyWord, msg, ctx_.XSINDEXID, 0);
  if (view == TabView::Topic) return readIndexRow(IndexView::Topic, msg, 0, ctx_.XTOPICSID);
  if (view == TabView::Search) return readIndexRow(IndexView::Search, msg, 0, 0);
  const FilterOf f = filterOf(tab);
  const auto& h = K::header();
  if (f == FilterOf::Sender) return ctx_.XSENDID == 0 || h.FROMID == ctx_.XSENDID;
  if (f == FilterOf::Receiver) return ctx_.XRECEIVEID == 0 || h.TOID == ctx_.XRECEIVEID;
  if constexpr (K::kPartner)
    if (f == FilterOf::Partner) return ctx_.XPAIRID == 0 || h.PAIRID == ctx_.XPAIRID;
  return kindInView(f);
}

template <class K>
void BrowseCore<K>::keepInView(uint8_t tab, SearchResultQ& found) {
  std::vector<char> exists;
  if (!readsHeader(tab)) {
    std::vector<int64_t> ids(found.size());
    for (size_t i = 0; i < found.size(); ++i) ids[i] = found[i].SYSID;
    // When the look-up fails, each header is looked up on its own below.
    if (kind_.headers->existingValues(*kind_.idKey, ids, exists) != 0) exists.clear();
  }
  size_t kept = 0;
  for (size_t i = 0; i < found.size(); ++i) {
    const uint32_t id = found[i].SYSID;
    const bool header = exists.empty() ? headerInView(tab, id) : id != 0 && exists[i] != 0;
    if (header && restInView(tab, id)) found[kept++] = found[i];
  }
  found.erase(found.begin() + static_cast<std::ptrdiff_t>(kept), found.end());
}

template <class K>
void BrowseCore<K>::professionalSearch() {
  const uint8_t tab = ctx_.SORTORDER;
  const ProSearchOutcome found =
      pro_.search(kind_.proSearchKind, tab == kind_.searchTab,
                  {&(*kind_.headers), &MasIdx, &SIndex, &Search},
                  [this, tab](SearchResultQ& found) { keepInView(tab, found); });
  if (found == ProSearchOutcome::NotRun) return;
  searchTab_ = found == ProSearchOutcome::Found;
  if (found == ProSearchOutcome::Empty && tab != kind_.searchTab) {
    // The Search tab goes out of sight; the view stays as it was.
    list_->refresh();
    settled();
    return;
  }
  if (found == ProSearchOutcome::Empty) rt::ui::message("No messages found!", " Search failed!");
  const uint32_t all = fields_.all();
  ctx_ = Context{};
  fields_ = Fields{};
  fields_.all() = all;
  text_.clear();  // the first message is loaded again, with its hits
  applyTab(searchTab_ ? kind_.searchTab : 1, false);
}

}  // namespace v32

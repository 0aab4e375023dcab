// The members of BrowseCore<K> that open the browse and fill its list:
// choosing a tab and filling and counting its view, reading a message's
// header, and filling and colouring a row. Part of browsecore_impl.h.
#pragma once

#include "runtime/ui/message.h"
#include "vellam32/browse/browsecore.h"
#include "vellam32/browse/browsereads.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/wordindex_files.h"

namespace v32 {

// ---- opening and tabs -------------------------------------------------------------

template <class K>
void BrowseCore<K>::open() {
  int32_t opening = 1;
  std::string unused;
  if (Konfig(KonfigGet2, kind_.openingItem, opening, unused) != 1 || opening < 1 ||
      opening > kind_.tabCount)
    opening = 1;
  const uint8_t first = openingTab(static_cast<uint8_t>(opening));
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  Mem.ForumCheck = Forums.get(FOR_ForumKey) == 0 ? FOR.DUMMY : 0;
  countAll([this, first](uint32_t all) {
    fields_.all() = all;
    fields_.XMSGCOUNT = all;
    applyTab(first, false);
  });
}

template <class K>
void BrowseCore<K>::selectTab(uint8_t tab) {
  if (!kind_.validTab(tab) || !tabOffered(tab)) return;
  tabChosen();
  applyTab(tab, true);
}

// On a filter tab chosen from the list, the selected row's value becomes
// the filter; a record that cannot be read leaves it as it was.
template <class K>
void BrowseCore<K>::applyTab(uint8_t tab, bool fromRow) {
  if (fromRow)
    if (const Row* row = current()) filterFromRow(filterOf(tab), *row);
  // Into or out of a view with hits: the text is loaded again with or
  // without them, also when the current message stays.
  if (kind_.highlights(tab) || kind_.highlights(ctx_.SORTORDER)) text_.clear();
  ctx_.SORTORDER = tab;
  locator_.clear();
  countView();
  storeContext();
  refill(keepsCurrentOnTab());
}

template <class K>
void BrowseCore<K>::filterFromRow(FilterOf f, const Row& row) {
  if (!isPerson(f)) return kindFilterFromRow(f, row);
  const uint32_t id = rowPerson(row, f);
  if (readPerson(id)) setPersonFilter(f, id);
}

// The list filled anew for the tab's view, at the current message when
// asked and it lies in the view, else from the view's start.
template <class K>
void BrowseCore<K>::refill(bool atCurrent) {
  setSourceForTab();
  const uint32_t msg = K::currentOf(ctx_);
  if (atCurrent && msg != 0 && inView(ctx_.SORTORDER, msg)) {
    goToMessage(msg);
    return;
  }
  list_->fillFirst();
}

template <class K>
void BrowseCore<K>::setSourceForTab() {
  rt::ui::ListSource source;
  source.fill = [this](rt::ui::ListRow& row) { return fillRow(row); };
  const uint8_t tab = kind_.validTab(ctx_.SORTORDER) ? ctx_.SORTORDER : 1;
  const BrowseTabDesc& tabDesc = kind_.tab(tab);
  std::string range;
  int parts = 0;
  switch (tabDesc.view) {
    case TabView::Header:
      source.file = &(*kind_.headers);
      source.key = tabDesc.key;
      kind_.headers->clear();
      if (!isPerson(tabDesc.filter)) {
        parts = kindRange(tabDesc.filter);
      } else if (const uint32_t id = personId(ctx_, tabDesc.filter)) {
        setPersonKey(tabDesc.filter, personAlpha(tabDesc.filter), id);
        parts = 2;
      }
      range = (*kind_.headers).image();
      break;
    case TabView::KeyWord:
      source.file = &MasIdx;
      source.key = &MAS_by_WordId;
      MasIdx.clear();
      MAS.WORDID = ctx_.XSINDEXID;
      parts = 1;
      range = MasIdx.image();
      break;
    case TabView::Topic:
      source.file = &SIndex;
      source.key = &SIN_IdKey;
      SIndex.clear();
      SIN.ID = ctx_.XTOPICSID;
      parts = 1;
      range = SIndex.image();
      break;
    case TabView::Search:
      source.file = &Search;
      source.key = &SEA_IdKey;
      break;
  }
  source.rangeParts = parts;
  if (parts > 0) source.range = range;
  list_->setSource(std::move(source));
}

template <class K>
void BrowseCore<K>::countView() {
  const uint32_t all = fields_.all();
  uint32_t n = all;
  const uint8_t tab = ctx_.SORTORDER;
  const TabView view = kind_.validTab(tab) ? kind_.tab(tab).view : TabView::Header;
  const FilterOf f = filterOf(tab);
  if (view == TabView::KeyWord) {
    n = ctx_.XSINDEXID ? fields_.XKEYWORDCOUNT : 0;
  } else if (view == TabView::Topic) {
    n = ctx_.XTOPICSID ? fields_.XTOPICCOUNT : 0;
  } else if (view == TabView::Search) {
    n = records(Search);
  } else if (f == FilterOf::Sender) {
    n = ctx_.XSENDID ? fields_.XSENDCOUNT : all;
  } else if (f == FilterOf::Receiver) {
    n = ctx_.XRECEIVEID ? fields_.XRECEIVECOUNT : all;
  } else if (f == FilterOf::Partner) {
    if constexpr (K::kPartner) n = ctx_.XPAIRID ? fields_.XPAIRCOUNT : all;
  } else {
    n = kindCount(f, all);
  }
  fields_.XMSGCOUNT = n;
  ctx_.MAXNUMBER = n;
}

template <class K>
void BrowseCore<K>::recount() {
  countCame(true);  // an open's or a recount's count first
  countAll([this](uint32_t all) {
    fields_.all() = all;
    countView();
    storeContext();
    settled();
  });
}

template <class K>
void BrowseCore<K>::viewChanged() {
  countView();
  storeContext();
  setSourceForTab();
  list_->fillFirst();
}

// ---- rows -----------------------------------------------------------------------

template <class K>
bool BrowseCore<K>::readHeader(uint32_t id) {
  kind_.headers->clear();
  K::setHeaderId(id);
  return id != 0 && kind_.headers->get(*kind_.idKey) == 0;
}

template <class K>
bool BrowseCore<K>::headerExists(uint32_t id) {
  kind_.headers->clear();
  K::setHeaderId(id);
  return id != 0 && kind_.headers->exists(*kind_.idKey) == 0;
}

template <class K>
rt::ui::Fill BrowseCore<K>::fillRow(rt::ui::ListRow& row) {
  const uint8_t tab = ctx_.SORTORDER;
  const TabView view = kind_.validTab(tab) ? kind_.tab(tab).view : TabView::Header;
  // A row of an index file leads to its message; a message that cannot be
  // read is left out, and the rows after it still belong to the view.
  if (view == TabView::KeyWord) {
    if (ctx_.XSINDEXID == 0 || MAS.WORDID != ctx_.XSINDEXID) return rt::ui::Fill::Outside;
    if (!readHeader(MAS.SYSID)) return rt::ui::Fill::Skip;
  } else if (view == TabView::Topic) {
    if (ctx_.XTOPICSID == 0 || SIN.ID != ctx_.XTOPICSID) return rt::ui::Fill::Outside;
    if (!readHeader(SIN.MSGNUMBER)) return rt::ui::Fill::Skip;
  } else if (view == TabView::Search) {
    if (!readHeader(SEA.ID)) return rt::ui::Fill::Skip;
  } else if (headerOutside(tab)) {
    return rt::ui::Fill::Outside;
  }
  fillHeaderRow(row);
  colour(row);
  return rt::ui::Fill::Take;
}

template <class K>
void BrowseCore<K>::takePersons(Row& d, const Record& h, size_t width, std::string& from,
                                std::string& to) {
  d.FROMID = h.FROMID;
  d.TOID = h.TOID;
  d.FROMALPHA = h.FROMALPHA.view();
  d.TOALPHA = h.TOALPHA.view();
  d.ownMark() = h.DUMMY;
  const auto shown = [width] {
    return shownPersonName(PER.LASTNAME.clip(), PER.FIRSTNAME.clip(), PER.ADDRESS.clip()).substr(0, width);
  };
  if (readPerson(h.FROMID)) from = shown();
  if (readPerson(h.TOID)) to = shown();
}

template <class K>
void BrowseCore<K>::colour(rt::ui::ListRow& row) const {
  const Row* d = std::any_cast<Row>(&row.data);
  colourRow(row, d ? rowMark(*d) : 0);
}

template <class K>
const typename K::Row* BrowseCore<K>::current() const {
  const rt::ui::ListRow* row = list_->selected();
  return row ? std::any_cast<Row>(&row->data) : nullptr;
}

}  // namespace v32

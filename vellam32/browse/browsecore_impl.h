// The members of BrowseCore<K>, included by the unit of each kind, which
// instantiates the core for its K. Nothing else includes this file.
#pragma once

#include <algorithm>
#include <cstring>

#include "runtime/ui/event.h"
#include "runtime/ui/listkeys.h"
#include "runtime/ui/message.h"
#include "vellam32/browse/browsecore.h"
#include "vellam32/browse/browsereads.h"
#include "vmfil32/store/browse_context.h"
#include "vellam32/browse/searchstate.h"
#include "vellam32/browse/textfinder.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/wordindex_files.h"

namespace v32 {

namespace browsecore {
inline constexpr size_t kLocatorLength = 10;
inline constexpr int32_t kWholeText = 64000;

inline IndexView indexViewOf(TabView view) {
  return view == TabView::KeyWord ? IndexView::KeyWord
         : view == TabView::Topic ? IndexView::Topic
                                  : IndexView::Search;
}
}  // namespace browsecore

// ---- opening and tabs -------------------------------------------------------------

template <class K>
void BrowseCore<K>::open() {
  int32_t opening = 1;
  std::string unused;
  if (Konfig(KonfigGet2, kind_.openingItem, opening, unused) != 1 || opening < 1 ||
      opening > kind_.tabCount)
    opening = 1;
  const uint8_t first = openingTab(static_cast<uint8_t>(opening));
  fields_.all() = records((*kind_.headers));
  fields_.XMSGCOUNT = fields_.all();
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  Mem.ForumCheck = Forums.get(FOR_ForumKey) == 0 ? FOR.DUMMY : 0;
  applyTab(first, false);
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
  fields_.all() = records((*kind_.headers));
  countView();
  storeContext();
  settled();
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

// ---- the settled page -------------------------------------------------------------

template <class K>
void BrowseCore<K>::settle() {
  if (settling_) return;
  settling_ = true;
  if (const Row* row = current()) {
    if (!text_.loaded() || row->id() != text_.loadedId()) makeCurrent(*row);
    present_ = true;
    rt::ui::postToFrame(EvMessagesPresent);
  } else {
    text_.clear();
    showCurrent(nullptr);
    present_ = false;
    rt::ui::postToFrame(EvMessagesAbsent);
  }
  settling_ = false;
  settled();
  if (!present_) lookupWhenEmpty();
}

template <class K>
void BrowseCore<K>::makeCurrent(const Row& row) {
  K::setCurrent(ctx_, row.id());
  showCurrent(&row);
  storeContext();
  loadText(row);
}

// In highlight mode the heading stands above the text and the hits of the
// standard search, the key word or the professional search are selected.
template <class K>
void BrowseCore<K>::loadText(const Row& row) {
  const uint8_t tab = ctx_.SORTORDER;
  const bool keyWord = tab == kind_.keyWordTab && !fields_.XKEYWORD.blank();
  const bool highlight = standardHit_ || keyWord || tab == kind_.searchTab;
  const uint32_t id = row.id();
  text_.load(id, highlight ? std::string_view(row.heading()) : std::string_view());
  if (!highlight) return;
  WordPosQueue hits;
  const std::string& whole = text_.whole();
  if (standardHit_)
    FindTextPositions(hits, static_cast<int32_t>(SearchState.SearchText.size()),
                      SearchState.SearchText.view(), whole);
  else if (keyWord)
    BUILDWORDPOSQ(hits, browsecore::kWholeText, whole, fields_.XKEYWORD.view());
  else
    pro_.buildHits(hits, whole);
  standardHit_ = false;
  text_.setHits(std::move(hits));
}

template <class K>
void BrowseCore<K>::storeContext() {
  kind_.context(ContextStore, sizeof ctx_, &ctx_);
  if (stored_) stored_();
}

// An empty KeyWord or Topic view without a choice asks for one at once.
template <class K>
void BrowseCore<K>::lookupWhenEmpty() {
  if (lookingUp_) return;
  if (ctx_.SORTORDER == kind_.keyWordTab && ctx_.XSINDEXID == 0)
    acceptKeyWord(fields_.XKEYWORD.clip(), true);
  else if (ctx_.SORTORDER == kind_.topicTab && ctx_.XTOPICSID == 0)
    acceptTopic(fields_.XTOPIC.clip(), true);
}

// ---- filter fields ----------------------------------------------------------------

template <class K>
std::string BrowseCore<K>::filterText(uint8_t tab) {
  switch (filterOf(tab)) {
    case FilterOf::Partner:
      if constexpr (K::kPartner) return fields_.XPAIRALPHA.clip();
      return {};
    case FilterOf::Sender: return fields_.XSENDERLN.clip();
    case FilterOf::Receiver: return fields_.XRECEIVERLN.clip();
    case FilterOf::KeyWord: return fields_.XKEYWORD.clip();
    case FilterOf::Topic: return fields_.XTOPIC.clip();
    default: return kindFilterText(filterOf(tab));
  }
}

template <class K>
void BrowseCore<K>::acceptFilter(uint8_t tab, const std::string& typed, bool forceList) {
  const FilterOf f = filterOf(tab);
  if (isPerson(f))
    acceptPerson(typed, forceList);
  else if (f == FilterOf::KeyWord)
    acceptKeyWord(typed, forceList);
  else if (f == FilterOf::Topic)
    acceptTopic(typed, forceList);
  else
    acceptKindFilter(f, typed, forceList);
}

template <class K>
void BrowseCore<K>::acceptKeyWord(const std::string& word, bool forceList) {
  acceptChoice(true, word, forceList);
}

template <class K>
void BrowseCore<K>::acceptTopic(const std::string& topic, bool forceList) {
  acceptChoice(false, topic, forceList);
}

// The key word (an indexed word) or the topic chosen by its name.
template <class K>
void BrowseCore<K>::acceptChoice(bool word, const std::string& typed, bool forceList) {
  auto& shown = word ? fields_.XKEYWORD : fields_.XTOPIC;
  auto& saved = word ? fields_.SAVEKW : fields_.SAVETOPIC;
  uint32_t& count = word ? fields_.XKEYWORDCOUNT : fields_.XTOPICCOUNT;
  std::string name = rt::clip(typed);
  uint32_t id = word ? ctx_.XSINDEXID : ctx_.XTOPICSID;
  if (name != saved.clip()) id = 0;
  uint32_t found = count;
  lookingUp_ = true;
  const auto& lookup = word ? commonLookups().word : commonLookups().topic;
  const uint8_t taken = lookup(id, name, found, forceList);
  lookingUp_ = false;
  if (taken == 0) id = 0;
  if (word)
    ctx_.XSINDEXID = id;
  else
    ctx_.XTOPICSID = id;
  if (id == 0) {
    shown.clear();
    return fallBack();
  }
  shown = name;
  saved = name;
  count = found;
  if (ctx_.SORTORDER != (word ? kind_.keyWordTab : kind_.topicTab)) return;
  if (word) text_.clear();  // the new word's hits
  viewChanged();
}

// A key word or topic view left without a choice gives way to the first tab.
template <class K>
void BrowseCore<K>::fallBack() {
  applyTab(1, false);
}

// ---- person filters -----------------------------------------------------------------

template <class K>
uint32_t BrowseCore<K>::personId(const Context& ctx, FilterOf f) {
  if (f == FilterOf::Sender) return ctx.XSENDID;
  if (f == FilterOf::Receiver) return ctx.XRECEIVEID;
  if constexpr (K::kPartner)
    if (f == FilterOf::Partner) return ctx.XPAIRID;
  return 0;
}

template <class K>
std::string BrowseCore<K>::personAlpha(FilterOf f) const {
  if (f == FilterOf::Sender) return std::string(ctx_.XSENDERALPHA.view());
  if (f == FilterOf::Receiver) return std::string(ctx_.XRECEIVERALPHA.view());
  if constexpr (K::kPartner)
    if (f == FilterOf::Partner) return std::string(ctx_.XPAIRALPHA.view());
  return {};
}

template <class K>
uint32_t BrowseCore<K>::rowPerson(const Row& row, FilterOf f) {
  if (f == FilterOf::Sender) return row.FROMID;
  if (f == FilterOf::Receiver) return row.TOID;
  if constexpr (K::kPartner)
    if (f == FilterOf::Partner) return row.PAIRID;
  return 0;
}

template <class K>
std::string BrowseCore<K>::rowAlpha(const Row& row, FilterOf f) {
  if (f == FilterOf::Sender) return row.FROMALPHA.clip();
  if (f == FilterOf::Receiver) return row.TOALPHA.clip();
  if constexpr (K::kPartner)
    if (f == FilterOf::Partner) return row.PAIRALPHA.clip();
  return {};
}

template <class K>
void BrowseCore<K>::setPersonKey(FilterOf f, const std::string& alpha, uint32_t id) {
  auto& h = K::header();
  if (f == FilterOf::Sender) {
    h.FROMALPHA = alpha;
    h.FROMID = id;
  } else if (f == FilterOf::Receiver) {
    h.TOALPHA = alpha;
    h.TOID = id;
  } else if constexpr (K::kPartner) {
    h.PAIRALPHA = alpha;
    h.PAIRID = id;
  }
}

template <class K>
uint32_t BrowseCore<K>::personOf(const Record& found, FilterOf f) {
  if (f == FilterOf::Sender) return found.FROMID;
  if (f == FilterOf::Receiver) return found.TOID;
  if constexpr (K::kPartner)
    if (f == FilterOf::Partner) return found.PAIRID;
  return 0;
}

// The range of a person's view takes the key values its messages carry.
template <class K>
void BrowseCore<K>::takeRangeOf(FilterOf f, const Record& found) {
  if (f == FilterOf::Sender) {
    ctx_.XSENDERALPHA = found.FROMALPHA.view();
  } else if (f == FilterOf::Receiver) {
    ctx_.XRECEIVERALPHA = found.TOALPHA.view();
  } else if constexpr (K::kPartner) {
    if (f == FilterOf::Partner) ctx_.XPAIRALPHA = found.PAIRALPHA.view();
  }
}

// PER holds the person.
template <class K>
void BrowseCore<K>::setPersonFilter(FilterOf f, uint32_t id) {
  const std::string last = PER.LASTNAME.clip(), first = PER.FIRSTNAME.clip();
  if (f == FilterOf::Sender) {
    ctx_.XSENDID = id;
    ctx_.XSENDERALPHA = last.substr(0, 10);
    fields_.XSENDERLN = last;
    fields_.SAVESLN = last;
    fields_.XSENDERFN = first;
    fields_.XSENDCOUNT = PER.FROMCOUNT;
  } else if (f == FilterOf::Receiver) {
    ctx_.XRECEIVEID = id;
    ctx_.XRECEIVERALPHA = last.substr(0, 10);
    fields_.XRECEIVERLN = last;
    fields_.SAVERLN = last;
    fields_.XRECEIVERFN = first;
    fields_.XRECEIVECOUNT = PER.TOCOUNT;
  } else if constexpr (K::kPartner) {
    if (f != FilterOf::Partner) return;
    ctx_.XPAIRID = id;
    ctx_.XPAIRALPHA = last;
    fields_.XPAIRALPHA = last;
    fields_.SAVEPAIRALPHA = last;
    fields_.XPAIRCOUNT = PER.FROMCOUNT + PER.TOCOUNT;
  }
}

template <class K>
void BrowseCore<K>::clearPersonFilter(FilterOf f) {
  if (f == FilterOf::Sender) {
    ctx_.XSENDID = 0;
    ctx_.XSENDERALPHA.clear();
    fields_.XSENDERLN.clear();
    fields_.SAVESLN.clear();
    fields_.XSENDERFN.clear();
    fields_.XSENDCOUNT = 0;
  } else if (f == FilterOf::Receiver) {
    ctx_.XRECEIVEID = 0;
    ctx_.XRECEIVERALPHA.clear();
    fields_.XRECEIVERLN.clear();
    fields_.SAVERLN.clear();
    fields_.XRECEIVERFN.clear();
    fields_.XRECEIVECOUNT = 0;
  } else if constexpr (K::kPartner) {
    if (f != FilterOf::Partner) return;
    ctx_.XPAIRID = 0;
    ctx_.XPAIRALPHA.clear();
    fields_.XPAIRALPHA.clear();
    fields_.SAVEPAIRALPHA.clear();
    fields_.XPAIRCOUNT = 0;
  }
}

template <class K>
void BrowseCore<K>::acceptPerson(const std::string& lastName, bool forceList) {
  const FilterOf f = filterOf(ctx_.SORTORDER);
  if (!isPerson(f)) return;
  std::string last = rt::clip(lastName);
  if constexpr (K::kPartner) {
    if (f == FilterOf::Partner && (last.empty() || last[0] == ' ')) {
      // A blank partner removes the filter at once; the list stays where it is.
      clearPersonFilter(f);
      countView();
      storeContext();
      const Row* row = current();
      const uint32_t msg = row ? row->id() : 0;
      setSourceForTab();
      if (readHeader(msg))
        list_->fillAtBuffer();
      else
        list_->fillFirst();
      return;
    }
  }
  uint32_t id = personId(ctx_, f);
  std::string saved, first;
  if (f == FilterOf::Sender) {
    saved = fields_.SAVESLN.clip();
    first = fields_.XSENDERFN.clip();
  } else if (f == FilterOf::Receiver) {
    saved = fields_.SAVERLN.clip();
    first = fields_.XRECEIVERFN.clip();
  } else if constexpr (K::kPartner) {
    saved = fields_.SAVEPAIRALPHA.clip();
  }
  if (last != saved || last.empty()) id = 0;
  uint32_t received = 0, sent = 0;
  lookingUp_ = true;
  const int32_t firstSize = f == FilterOf::Partner ? 1 : 25;  // the partner's first name is not kept
  const uint8_t taken = commonLookups().person(id, forceList, last, first, firstSize, received, sent);
  lookingUp_ = false;
  if (taken == 0 || id == 0) {
    clearPersonFilter(f);
  } else {
    Person.clear();
    PER.PERSONID = id;
    PER.LASTNAME = last;
    PER.FIRSTNAME = first;
    PER.FROMCOUNT = sent;
    PER.TOCOUNT = received;
    setPersonFilter(f, id);
  }
  viewChanged();
}

template <class K>
bool BrowseCore<K>::filterStep(bool next) {
  const uint8_t tab = ctx_.SORTORDER;
  if (!kind_.stepsFilter(tab)) return false;
  const FilterOf f = filterOf(tab);
  return isPerson(f) ? stepPerson(next) : kindFilterStep(f, next);
}

// The person before or after the filter's (or the selected row's) in the
// tab's key.
template <class K>
bool BrowseCore<K>::stepPerson(bool next) {
  const uint8_t tab = ctx_.SORTORDER;
  const FilterOf f = filterOf(tab);
  uint32_t id = personId(ctx_, f);
  std::string alpha = rt::clip(personAlpha(f));
  if (id == 0) {
    const Row* row = current();
    if (!row) {
      beep();
      return false;
    }
    id = rowPerson(*row, f);
    alpha = rowAlpha(*row, f);
  }
  rt::RecordFile& file = (*kind_.headers);
  const rt::Key& key = *kind_.tab(tab).key;
  file.clear();
  setPersonKey(f, alpha, id);
  std::string image = file.image();
  rt::ui::setKeyBound(key.decl(), file.decl(), image.data(), 2, !next);
  rt::Cursor c(file, &key);
  c.setWithMemos(false);
  c.seek(image.data());
  Record found;
  if (!readNeighbour(c, next, found)) {
    beep();
    return false;
  }
  const uint32_t neighbour = personOf(found, f);
  if (!readPerson(neighbour)) {
    beep();
    return false;
  }
  setPersonFilter(f, neighbour);
  takeRangeOf(f, found);
  viewChanged();
  return true;
}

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

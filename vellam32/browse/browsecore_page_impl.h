// The members of BrowseCore<K> that settle the page: the selected message
// becomes the current one, its text is loaded with its hits, the context is
// stored and the frame told whether the view holds messages. Part of
// browsecore_impl.h.
#pragma once

#include "runtime/ui/event.h"
#include "vellam32/browse/browsecore.h"
#include "vellam32/browse/browsereads.h"
#include "vellam32/browse/searchstate.h"
#include "vellam32/browse/textfinder.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/browse_context.h"

namespace v32 {

namespace browsecore {
// A whole message text: the hits are looked for in all of it.
inline constexpr int32_t kWholeText = 64000;
}  // namespace browsecore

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

}  // namespace v32

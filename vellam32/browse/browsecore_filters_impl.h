// The members of BrowseCore<K> over the filter fields: the key word, topic
// and person filters chosen by name or from a lookup, and the steps of the
// person filters to the previous and next person. Part of
// browsecore_impl.h.
#pragma once

#include "runtime/ui/listkeys.h"
#include "runtime/ui/message.h"
#include "vellam32/browse/browsecore.h"
#include "vellam32/browse/browsereads.h"
#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/person_files.h"

namespace v32 {

// ---- filter fields ----------------------------------------------------------------

template <class K>
std::string BrowseCore<K>::filterText(uint8_t tab) {
  switch (filterOf(tab)) {
    case FilterOf::Partner:
      // A kind without mail partners need not have an XPAIRALPHA member, so the access must vanish
      // at compile time; a plain `if` would not compile there.
      if constexpr (K::kPartner) return fields_.XPAIRALPHA.clip();
      return {};
    case FilterOf::Sender: return fields_.XSENDERLN.clip();
    case FilterOf::Receiver: return fields_.XRECEIVERLN.clip();
    case FilterOf::KeyWord: return fields_.XKEYWORD.clip();
    case FilterOf::Topic: return fields_.XTOPIC.clip();
    default: return kindFilterText(filterOf(tab));
  }
}

// For a person filter `tab` must be the current tab, since acceptPerson takes the filter from
// ctx_.SORTORDER. Key word and topic can be accepted from any tab.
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
  // The stored id counts only while the name is the one it was saved with. With "budget" saved
  // under id 12, accepting "budget" again passes 12 to the lookup, but "budgets" passes 0 and has
  // to be found by name.
  if (name != saved.clip()) id = 0;
  uint32_t found = count;
  lookingUp_ = true;
  const auto& lookup = word ? commonLookups().word : commonLookups().topic;
  const uint8_t taken = lookup(id, name, found, forceList);
  lookingUp_ = false;
  // A cancelled lookup removes the choice just as a blank one does; the earlier word or topic is
  // not restored.
  if (taken == 0) id = 0;
  if (word)
    ctx_.XSINDEXID = id;
  else
    ctx_.XTOPICSID = id;
  // Saved name and count stay as they were. Typing the old name again matches the saved one but
  // still passes 0, because the id comes from the context.
  if (id == 0) {
    shown.clear();
    return fallBack();
  }
  shown = name;
  saved = name;
  count = found;
  // On another tab the choice is only remembered: nothing is counted, stored or filled until that
  // view is used.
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
  // 0 stands for "no person chosen" and is also the answer for a filter that is not a person.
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

// Sets just the name and id parts of the key, so the caller clears the buffer first if old values
// must not remain. In a kind with partners, anything but Sender or Receiver is written as the
// partner; pass person filters only.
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
    // The context keeps the first 10 characters for the key range, while the fields keep the whole
    // name: "Christopherson" gives "Christophe" here.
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
    // Partner mail runs both ways, so 12 messages sent and 30 received show as 42.
    fields_.XPAIRCOUNT = PER.FROMCOUNT + PER.TOCOUNT;
  }
}

// Resets each member that setPersonFilter writes, the saved name included, so that no old name is
// left to vouch for an id.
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
    // A leading blank is enough to count as blank: " Smith" removes the filter too, without any
    // lookup.
    if (f == FilterOf::Partner && (last.empty() || last[0] == ' ')) {
      // A blank partner removes the filter at once; the list stays where it is.
      clearPersonFilter(f);
      countView();
      storeContext();
      // The selected message is noted first and its header then read into the buffer, from which
      // fillAtBuffer positions the list. If the header cannot be read, the list starts at its
      // first row.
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
  // Only an unchanged, non-blank name keeps its id; otherwise the lookup starts from 0.
  if (last != saved || last.empty()) id = 0;
  uint32_t received = 0, sent = 0;
  lookingUp_ = true;
  const int32_t firstSize = f == FilterOf::Partner ? 1 : 25;  // the partner's first name is not kept
  const uint8_t taken = commonLookups().person(id, forceList, last, first, firstSize, received, sent);
  lookingUp_ = false;
  // A blank name may be accepted with id 0, so both tests are needed; either way the filter goes
  // and the view is rebuilt below.
  if (taken == 0 || id == 0) {
    clearPersonFilter(f);
  } else {
    // setPersonFilter reads from PER, so the lookup's results are put there first. The buffer then
    // holds these five fields alone, not the full person record.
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

// A tab without filter steps returns false silently; the beep is left to steps that were tried and
// found nothing.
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
  // Without a filter the step starts from the selected row's person, so the first step already
  // leads to that person's neighbour.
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
  // Name and id stay fixed, and the rest of the key is set to the bound on the side of the step.
  // The seek thus passes over the person's own messages: with Adams, Baker and Clark in the key,
  // next from Baker reaches Clark and previous reaches Adams, however many messages Baker has.
  rt::ui::setKeyBound(key.decl(), file.decl(), image.data(), 2, !next);
  rt::Cursor c(file, &key);
  // Only the person fields of the found header are used, so its memos need not be read.
  c.setWithMemos(false);
  c.seek(image.data());
  Record found;
  if (!readNeighbour(c, next, found)) {
    beep();
    return false;
  }
  const uint32_t neighbour = personOf(found, f);
  // Fills PER for setPersonFilter. Every failing return comes before the first change to context
  // or fields, so a failed step leaves the filter as it was.
  if (!readPerson(neighbour)) {
    beep();
    return false;
  }
  setPersonFilter(f, neighbour);
  // Must follow setPersonFilter, which has just derived the range from the name in PER. The value
  // carried by the header itself replaces it, so that the range matches the message key.
  takeRangeOf(f, found);
  viewChanged();
  return true;
}

}  // namespace v32

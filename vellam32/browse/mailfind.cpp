/*
 * Runs the standard text search over the view a browse shows, mails or forum messages, in small
 * steps. The constructor opens the files, takes the date range and positions a cursor; next()
 * starts or resumes a scan, and the caller then repeats tick() until it reports a hit or the end
 * of the view. Each tick reads rows from the cursor, finds the header each one names, and tests
 * date, subject and text. Results reach the browse as posted events, while SearchState carries the
 * search text, its options and the found message. A changed tab, filter or search result makes
 * next() start the walk again.
 */
#include "vellam32/browse/mailfind.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "runtime/text/datetime.h"
#include "runtime/text/upper.h"
#include "runtime/ui/event.h"
#include "runtime/ui/registry.h"
#include "vellam32/browse/prosearch_browse.h"
#include "vellam32/browse/searchstate.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/barscale.h"
#include "vmfil32/store/file_numbers.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/stopwatch.h"
#include "vmfil32/store/text_utils.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/tuning.h"
#include "vmfil32/store/wordindex_files.h"

namespace v32 {
namespace {

constexpr uint8_t kFindSpeed = 29;

template <class Rec>
std::string imageOf(const Rec& r) {
  // Keys are sought with raw record bytes, so the fields must lie in the record type exactly at
  // the offsets the file declares.
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}
template <class Rec>
Rec recordOf(const std::string& image) {
  // Zeroed first, so an image shorter than the record leaves the remaining fields at zero.
  Rec r{};
  std::memcpy(static_cast<void*>(&r), image.data(), std::min(image.size(), sizeof r));
  return r;
}

// The first record whose first `parts` key parts equal those of `image`.
bool lookup(rt::RecordFile& file, const rt::Key& key, const std::string& image, int parts,
            rt::Row& row, bool memos = false) {
  if (!file.isOpen()) return false;
  rt::Cursor c(file, &key);
  c.setWithMemos(memos);
  c.seek(image.data());
  // Limits the cursor to records equal in the leading parts; without it next() would return the
  // nearest following record when there is no match.
  c.setEqualParts(parts);
  return c.next(row) == 0;
}

// The byte that sorts last among texts compared without regard to case.
char topTextByte(bool noCase) {
  // Without case, 0xFF need not sort last, because the comparison uses the upper-cased value; the
  // loop looks for a byte whose upper case is greater.
  if (!noCase) return '\xFF';
  int best = 0xFF;
  for (int c = 0; c < 256; ++c)
    if (rt::upper(static_cast<unsigned char>(c)) > rt::upper(static_cast<unsigned char>(best)))
      best = c;
  return static_cast<char>(best);
}

template <class T>
void putNumber(std::string& image, std::size_t offset, bool high) {
  // Uses lowest() and not min(), since for double min() is the smallest positive value and would
  // sort after zero and all negatives.
  const T v = high ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
  std::memcpy(image.data() + offset, &v, sizeof v);
}


// Whether two contexts of one kind show the same view: the same tab and
// the same value of its filter.
template <class Ctx>
bool sameFilter(const BrowseKindTable& table, const Ctx& a, const Ctx& b, bool sameResult) {
  // The tab is compared first, so a filter value left over from another tab does not count as a
  // change.
  if (a.SORTORDER != b.SORTORDER) return false;
  if (!table.validTab(a.SORTORDER)) return true;
  const BrowseTabDesc& tabDesc = table.tab(a.SORTORDER);
  // The Search tab has no filter value to compare; only the caller can tell whether its stored
  // result is still the same one.
  if (tabDesc.view == TabView::Search) return sameResult;
  switch (tabDesc.filter) {
    case FilterOf::Sender: return a.XSENDID == b.XSENDID && a.XSENDERALPHA == b.XSENDERALPHA;
    case FilterOf::Receiver: return a.XRECEIVEID == b.XRECEIVEID && a.XRECEIVERALPHA == b.XRECEIVERALPHA;
    case FilterOf::KeyWord: return a.XSINDEXID == b.XSINDEXID;
    case FilterOf::Topic: return a.XTOPICSID == b.XTOPICSID;
    default: break;
  }
  if constexpr (std::is_same_v<Ctx, MailContextGroup>) {
    if (tabDesc.filter == FilterOf::Partner) return a.XPAIRID == b.XPAIRID && a.XPAIRALPHA == b.XPAIRALPHA;
  } else {
    if (tabDesc.filter == FilterOf::Thread)
      return a.XTHREADNUMBER == b.XTHREADNUMBER && a.XTHREADALPHA == b.XTHREADALPHA;
    if (tabDesc.filter == FilterOf::Section) return a.XSECSYSID == b.XSECSYSID;
  }
  return true;
}

// The header image that starts a filtered view and the number of its key
// parts that the filter fixes (0: the view is not filtered).
template <class Rec, class Ctx>
std::string filterImage(FilterOf filter, const Ctx& ctx, int& parts) {
  // Fields not set here stay zero; position() overwrites the key parts after the fixed ones with
  // extremes before it seeks.
  Rec r{};
  parts = 0;
  if (filter == FilterOf::Sender) {
    r.FROMALPHA = ctx.XSENDERALPHA.view();
    r.FROMID = ctx.XSENDID;
    // An identifier of 0 means no filter is chosen: with 0 fixed parts the whole key is walked.
    // Otherwise name and identifier are both fixed, which keeps two persons of the same name
    // apart.
    parts = ctx.XSENDID != 0 ? 2 : 0;
  } else if (filter == FilterOf::Receiver) {
    r.TOALPHA = ctx.XRECEIVERALPHA.view();
    r.TOID = ctx.XRECEIVEID;
    parts = ctx.XRECEIVEID != 0 ? 2 : 0;
  } else if constexpr (std::is_same_v<Ctx, MailContextGroup>) {
    if (filter == FilterOf::Partner) {
      r.PAIRALPHA = ctx.XPAIRALPHA.view();
      r.PAIRID = ctx.XPAIRID;
      parts = ctx.XPAIRID != 0 ? 2 : 0;
    }
  } else if (filter == FilterOf::Thread) {
    r.THREADALPHA = ctx.XTHREADALPHA.view();
    r.THREADNUMBER = ctx.XTHREADNUMBER;
    parts = ctx.XTHREADNUMBER != 0 ? 2 : 0;
  } else if (filter == FilterOf::Section) {
    r.SECSYSID = ctx.XSECSYSID;
    parts = 1;  // always one section
  }
  return imageOf(r);
}

}  // namespace

// Fills the key parts from fromPart on with the values that sort first (or last), so a seek lands
// before (or after) all records sharing the earlier parts. Parts before fromPart and fields
// outside the key keep their contents.
void setKeyExtremes(const rt::RecordFile& file, const rt::Key& key, std::string& image,
                    int fromPart, bool first) {
  const rt::KeyDecl& k = key.decl();
  const rt::FileDecl& d = file.decl();
  for (std::size_t i = static_cast<std::size_t>(std::max(fromPart, 0)); i < k.parts.size(); ++i) {
    const rt::FieldDecl& f = d.fields[static_cast<std::size_t>(k.parts[i].field)];
    // A descending part turns the order round: the first record of a descending date key has the
    // highest date, so first = true with descending = true gives the maximum, and first = true
    // with an ascending part the minimum.
    const bool high = first == k.parts[i].descending;
    switch (f.type) {
      case rt::FieldType::Byte: putNumber<uint8_t>(image, f.offset, high); break;
      case rt::FieldType::Short: putNumber<int16_t>(image, f.offset, high); break;
      case rt::FieldType::UShort: putNumber<uint16_t>(image, f.offset, high); break;
      case rt::FieldType::Long: putNumber<int32_t>(image, f.offset, high); break;
      case rt::FieldType::ULong: putNumber<uint32_t>(image, f.offset, high); break;
      case rt::FieldType::Real: putNumber<double>(image, f.offset, high); break;
      case rt::FieldType::Text:
        std::memset(image.data() + f.offset, high ? topTextByte(k.noCase) : ' ', f.size);
        break;
      case rt::FieldType::Bytes: break;
    }
  }
}

StandardSearch::StandardSearch(SearchKind kind) : kind_(kind) {
  text_.reserve(kSearchTextMax);
  SearchState.MatchCase = 0;
  SearchState.WholeWords = 0;
  SearchState.SearchText.clear();
  if (kind_ == SearchKind::Mail)
    OP_CLOSE(OpOpenShared, FnMail, FnMsgText, FnSearch, FnSIndex, FnMasIdx);
  else
    OP_CLOSE(OpOpenShared, FnThreads, FnMsgNmbr, FnMsgText, FnSIndex, FnSearch, FnMasIdx);

  // The oldest message is the last of the descending date key.
  to_ = rt::today();
  // With no messages the range stays today to today.
  from_ = to_;
  rt::RecordFile& headers = kind_ == SearchKind::Mail ? Mail : MsgNmbr;
  rt::Cursor oldest(headers, kind_ == SearchKind::Mail ? &MAI_DateKey : &MSG_DateKey);
  oldest.setWithMemos(false);
  oldest.toEnd();
  rt::Row row;
  if (headers.isOpen() && oldest.previous(row) == 0)
    from_ = kind_ == SearchKind::Mail ? recordOf<MailRecord>(row.image).DATE
                                      : recordOf<MsgNmbrRecord>(row.image).DATE;
  from0_ = from_;
  to0_ = to_;
  datesUnchanged_ = true;

  // The context must be fetched before reset(), which reads tab, filter and view count from it.
  fetchContext(mail_, forum_);
  reset();
  // At least one, whatever the stored speed value is.
  batch_ = std::max<int32_t>(SpeedVal(SpeedValue, kFindSpeed), 1);
}

StandardSearch::~StandardSearch() {
  // The cursor refers to an open file and must go before the files are closed.
  cursor_.reset();
  if (kind_ == SearchKind::Mail)
    OP_CLOSE(OpCloseCounted, FnMail, FnMsgText, FnSearch, FnSIndex, FnMasIdx);
  else
    OP_CLOSE(OpCloseCounted, FnThreads, FnMsgNmbr, FnMsgText, FnSIndex, FnSearch, FnMasIdx);
}

void StandardSearch::fetchContext(MailContextGroup& mail, ContextGroup& forum) const {
  if (kind_ == SearchKind::Mail)
    MailContext(ContextFetch, mail);
  else
    Context(ContextFetch, forum);
}

uint8_t StandardSearch::tab() const {
  return kind_ == SearchKind::Mail ? mail_.SORTORDER : forum_.SORTORDER;
}
uint32_t StandardSearch::currentMessage() const {
  return kind_ == SearchKind::Mail ? mail_.XMAILID : forum_.XMSGID;
}
uint32_t StandardSearch::viewTotal() const {
  return kind_ == SearchKind::Mail ? mail_.MAXNUMBER : forum_.MAXNUMBER;
}
bool StandardSearch::dateTab() const {
  return kind_ == SearchKind::Forum && forum_.SORTORDER == ForumDate;
}

// The view a scan walks is given by the tab and by the filter of that tab;
// a filter changed on the same tab is another view as much as another tab,
// and so is another result of the professional search on the Search tab.
bool StandardSearch::sameView(const MailContextGroup& m, const ContextGroup& f) const {
  // Compares the result stored now with the one noted at the last reset, so a new professional
  // search restarts a scan on the Search tab.
  const bool sameResult = resultsAtReset_ == searchResultsStored();
  const BrowseKindTable& table = this->table();
  return kind_ == SearchKind::Mail ? sameFilter(table, m, mail_, sameResult)
                                   : sameFilter(table, f, forum_, sameResult);
}

void StandardSearch::setScope(uint8_t scope) {
  // An unknown scope is ignored and the old one kept.
  if (scope == ScopeSubjectAndText || scope == ScopeSubjectOnly) scope_ = scope;
}

void StandardSearch::setDirection(uint8_t direction) {
  if (direction != DirectionForward && direction != DirectionBackward) return;
  direction_ = direction;
  // The other direction starts at the other end of the view, so the cursor is placed anew.
  reset();
}

void StandardSearch::setDateFrom(int32_t day) {
  from_ = day;
  // Both ends are compared with the original range, so typing the first dates back in makes the
  // range count as unchanged again.
  datesUnchanged_ = from_ == from0_ && to_ == to0_;
}

void StandardSearch::setDateTo(int32_t day) {
  to_ = day;
  datesUnchanged_ = from_ == from0_ && to_ == to0_;
}

// ---- the walk ----------------------------------------------------------------------

void StandardSearch::reset() {
  // Noted before anything else, as the state that sameView() compares with later.
  resultsAtReset_ = searchResultsStored();
  position();
  SearchState.NewSearch = 1;
  rebuildProgress();
}

// Before the first record of the view (forward) or after its last (backward).
void StandardSearch::position() {
  const bool forward = direction_ == DirectionForward;
  const bool mail = kind_ == SearchKind::Mail;
  const uint8_t t = tab();
  const rt::Key* key = nullptr;
  std::string image;
  int parts = 0;        // the filter parts
  bool seek = false;    // a filter or a start value positions the cursor
  bool passOver = false;  // the start record is read only going forward
  rows_ = Rows::Header;
  emptyView_ = false;

  // A view that the cursor enters by seeking: the filter parts of `img`.
  const auto view = [&](rt::RecordFile& f, const rt::Key& k, std::string img, int p) {
    file_ = &f;
    key = &k;
    image = std::move(img);
    parts = p;
    seek = true;
  };
  const BrowseKindTable& table = this->table();
  // An unknown tab is walked like tab 1.
  const BrowseTabDesc& tabDesc = table.tab(table.validTab(t) ? t : 1);
  file_ = mail ? &Mail : &MsgNmbr;
  if (tabDesc.view == TabView::Header) key = tabDesc.key;
  if (dateTab()) {
    // Positioned at the date that begins the range in the direction.
    MsgNmbrRecord m{};
    // Dates descend in this key, so forward means from newest to oldest. For a range of day 10 to
    // day 20, forward starts before the first message of day 20 and backward after the last one of
    // day 10; tick() ends the scan at the first date outside.
    m.DATE = forward ? to_ : from_;
    image = imageOf(m);
    setKeyExtremes(MsgNmbr, *key, image, 1, forward);
    cursor_ = std::make_unique<rt::Cursor>(MsgNmbr, key);
    cursor_->setWithMemos(false);
    cursor_->seek(image.data());
    return;
  }
  if (tabDesc.view == TabView::Header && tabDesc.filter != FilterOf::None) {
    int p = 0;
    std::string img = mail ? filterImage<MailRecord>(tabDesc.filter, mail_, p)
                           : filterImage<MsgNmbrRecord>(tabDesc.filter, forum_, p);
    view(*file_, *key, std::move(img), p);
  }
  const uint32_t word = mail ? mail_.XSINDEXID : forum_.XSINDEXID;
  const uint32_t topic = mail ? mail_.XTOPICSID : forum_.XTOPICSID;
  if (tabDesc.view == TabView::KeyWord) {
    MasIdxRecord r{};
    r.WORDID = word;
    rows_ = Rows::Word;
    view(MasIdx, MAS_by_WordId, imageOf(r), 1);
    // With no word chosen there is nothing to walk; tick() then reports the end of the view
    // without reading the cursor.
    emptyView_ = word == 0;
  } else if (tabDesc.view == TabView::Topic) {
    SIndexRecord r{};
    r.ID = topic;
    rows_ = Rows::Topic;
    view(SIndex, SIN_IdKey, imageOf(r), 1);
    emptyView_ = topic == 0;
  } else if (tabDesc.view == TabView::Search) {
    // From the browse's current message on, without an end filter.
    SearchRecord r{};
    r.ID = currentMessage();
    rows_ = Rows::Search;
    view(Search, SEA_IdKey, imageOf(r), 0);
    passOver = !forward;
  }
  cursor_ = std::make_unique<rt::Cursor>(*file_, key);
  // The scan needs only headers and index rows; matches() reads the memo text separately, and only
  // for messages that get that far.
  cursor_->setWithMemos(false);
  if (!seek) {
    forward ? cursor_->toStart() : cursor_->toEnd();
    return;
  }
  if (passOver) {
    rt::Row at;
    if (lookup(*file_, *key, image, 1, at)) {
      cursor_->seekAfter(at.image.data(), at.position);
      return;
    }
  }
  // On the Search tab the image holds the message to start from and not a filter, so its key parts
  // must not be overwritten.
  if (rows_ != Rows::Search) setKeyExtremes(*file_, *key, image, parts, forward);
  cursor_->seek(image.data());
  // Ends the walk where the filter parts change; with 0 parts it runs to the end of the file.
  cursor_->setEqualParts(parts);
}

void StandardSearch::rebuildProgress() {
  // The bar is scaled by the view's message count. Mails show it only for the unchanged range;
  // forum messages lose it only on the Date tab with a changed range, where the scan covers just
  // part of the view.
  const bool keep = kind_ == SearchKind::Mail ? datesUnchanged_ : !(dateTab() && !datesUnchanged_);
  progress_ = {};
  accumulated_ = 0;
  sinceDrawn_ = 0;
  if (keep) {
    CalcMax(static_cast<double>(viewTotal()), divisor_, progress_.range);
    progress_.shown = true;
  }
  if (progressChanged_) progressChanged_();
}

void StandardSearch::advanceProgress() {
  if (!progress_.shown) return;
  // On the forum's Date tab a changed range makes the view's count wrong.
  if (dateTab() && !datesUnchanged_) return;
  // Each row adds a fraction of a bar unit: with a divisor of 4 the position moves by one after
  // four rows. The lower limit of 1 prevents a division by zero.
  accumulated_ += 1.0 / std::max(divisor_, int32_t{1});
  // Redraws about a hundred times per view: with 1000 messages the limit is 10 and the eleventh
  // row draws. Below 100 messages the limit is 0 and each row draws.
  if (++sinceDrawn_ <= viewTotal() / 100) return;
  sinceDrawn_ = 0;
  progress_.position = static_cast<int32_t>(std::trunc(accumulated_));
  if (progressChanged_) progressChanged_();
}

// Starts a scan, or resumes after a hit where the cursor stands. Returns false only for a blank
// search text; a scan already running is left alone and no second busy event is posted.
bool StandardSearch::next() {
  if (SearchState.SearchText.blank()) return false;
  if (run_ == RunScanning) return true;
  if (ended_) reset();
  MailContextGroup m;
  ContextGroup f;
  fetchContext(m, f);
  // Must be compared before mail_ and forum_ are replaced, as they still hold the view of the last
  // scan; reset() then works with the new ones.
  const bool same = sameView(m, f);
  mail_ = m;
  forum_ = f;
  if (!same) reset();
  currentAtNext_ = currentMessage();
  post(EvSearchBusy);
  run_ = RunScanning;
  StartStop(StopwatchStart, stopwatchSlot());
  return true;
}

// The header of the message a row names; a missing one is cleared (dated 0).
bool StandardSearch::readHeader(const rt::Row& row, Header& h) {
  uint32_t id = 0;
  switch (rows_) {
    // Each index file names the message in a field of its own; header rows are themselves the
    // record and need no second read.
    case Rows::Topic: id = recordOf<SIndexRecord>(row.image).MSGNUMBER; break;
    case Rows::Search: id = recordOf<SearchRecord>(row.image).ID; break;
    case Rows::Word: id = recordOf<MasIdxRecord>(row.image).SYSID; break;
    case Rows::Header: break;
  }
  rt::Row header;
  const bool direct = rows_ == Rows::Header;
  if (kind_ == SearchKind::Mail) {
    if (!direct) {
      MailRecord key{};
      key.MAILID = id;
      if (!lookup(Mail, MAI_IdKey, imageOf(key), 1, header)) return h.found = false;
    }
    const MailRecord m = recordOf<MailRecord>(direct ? row.image : header.image);
    h = {true, uint32_t{m.MAILID}, int32_t{m.DATE}, 0, m.SUBJECT.clip()};
  } else {
    if (!direct) {
      MsgNmbrRecord key{};
      key.MSGNUMBER = id;
      if (!lookup(MsgNmbr, MSG_IdKey, imageOf(key), 1, header)) return h.found = false;
    }
    const MsgNmbrRecord m = recordOf<MsgNmbrRecord>(direct ? row.image : header.image);
    // A forum header carries no subject, only the thread number; matches() reads the thread's
    // heading with it.
    h = {true, uint32_t{m.MSGNUMBER}, int32_t{m.DATE}, uint32_t{m.THREADNUMBER}, {}};
  }
  return true;
}

// The subject first, then (with the text in scope) the text; case is
// ignored by comparing upper-cased copies with the upper-cased search text.
bool StandardSearch::matches(const Header& h) {
  rt::Str<20>& pattern = SearchState.SearchText;
  const bool ignoreCase = SearchState.MatchCase == 0;
  if (ignoreCase)
    for (std::size_t i = 0; i < pattern.size(); ++i)
      pattern[i] = static_cast<char>(rt::upper(static_cast<unsigned char>(pattern[i])));
  // Set for each message tested, not only for hits; after a hit the loop stops, so it then names
  // the hit.
  SearchState.FoundMsgId = h.id;
  const auto prepare = [ignoreCase](std::string& s) {
    if (ignoreCase)
      for (char& c : s) c = static_cast<char>(rt::upper(static_cast<unsigned char>(c)));
  };
  std::string subject = h.subject;
  bool haveSubject = kind_ == SearchKind::Mail;
  if (!haveSubject) {
    ThreadsRecord key{};
    key.THREADNUMBER = h.thread;
    rt::Row thread;
    if (lookup(Threads, THR_ThreadKey, imageOf(key), 1, thread)) {
      haveSubject = true;
      subject = std::string(recordOf<ThreadsRecord>(thread.image).HEADING());
    }
  }
  if (haveSubject) {
    prepare(subject);
    if (AISINB(SearchState.WholeWords, pattern.clipped(), subject) != 0) {
      hit_ = HitSubject;
      return true;
    }
  }
  if (scope_ == ScopeSubjectOnly) return false;
  MsgTextRecord key{};
  key.MSGNUMBER = h.id;
  rt::Row text;
  text_.clear();
  // Only the first kSearchTextMax bytes of the text are searched. A message without a text leaves
  // text_ empty.
  if (lookup(MsgText, TXT_IdKey, imageOf(key), 1, text, true) && !text.memos.empty())
    text_.assign(text.memos[0], 0, kSearchTextMax);
  prepare(text_);
  if (AISINB(SearchState.WholeWords, pattern.clipped(), text_) == 0) return false;
  hit_ = HitText;
  return true;
}

StandardSearch::Step StandardSearch::tick() {
  if (run_ != RunScanning || closed_) return Step::Idle;
  const bool forward = direction_ == DirectionForward;
  int32_t count = 0;
  rt::Row row;
  for (;;) {
    // Any result other than 0 ends the view, an empty view at once.
    const int rc = emptyView_ ? 1 : forward ? cursor_->next(row) : cursor_->previous(row);
    ended_ = false;
    hit_ = HitNone;
    ++count;
    advanceProgress();
    if (rc != 0) {
      endOfView();
      return Step::EndOfView;
    }
    Header h;
    readHeader(row, h);
    // The Date tab is sorted by date, so nothing after the first date outside the range can match.
    // On other tabs such a message is merely passed over below.
    if (dateTab() && (h.date < from_ || h.date > to_)) {
      endOfView();
      return Step::EndOfView;
    }
    if (h.found && h.date >= from_ && h.date <= to_ && matches(h)) break;
    // Gives control back between batches so the caller stays responsive; the cursor keeps its
    // place for the next tick. The test follows the count, so a batch of 5 returns after the sixth
    // row.
    if (count > batch_) return Step::Working;
  }
  run_ = RunIdle;
  // NewSearch stays set when the hit is the message that was already current at next().
  if (SearchState.FoundMsgId != currentAtNext_) SearchState.NewSearch = 0;
  post(hit_ == HitSubject ? EvSearchHitSubject : EvSearchHitText);
  return Step::Hit;
}

void StandardSearch::endOfView() {
  run_ = RunIdle;
  post(EvSearchDone);
  reset();
  hit_ = HitNone;
  // Tells next() to reset again before scanning, so the walk starts with the dates and results of
  // that moment; the next tick clears it.
  ended_ = true;
}

int32_t StandardSearch::seconds() const { return StartStop(StopwatchStop, stopwatchSlot()); }

// Stops a running scan and tells the browse; a second call does nothing, and tick() stays idle
// from here on.
void StandardSearch::close() {
  if (closed_) return;
  closed_ = true;
  run_ = RunIdle;
  post(EvSearchDone);
  post(EvSearchClosed);
}

void StandardSearch::post(int event) const {
  // Posts only while the browse is found under its name; otherwise the event is dropped.
  if (rt::ui::TmGetId(rt::ui::NotToolsGroup, "", browseName()))
    rt::ui::postEvent(event, 0, std::string(browseName()));
}

}  // namespace v32

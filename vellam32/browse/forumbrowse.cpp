#include "vellam32/browse/browsereads.h"
#include "vellam32/browse/forumbrowse.h"

#include <algorithm>
#include <cstring>

#include "runtime/ui/event.h"
#include "runtime/ui/listkeys.h"
#include "runtime/ui/message.h"
#include "vellam32/browse/forummarks.h"
#include "vellam32/browse/lookups.h"
#include "vellam32/browse/mailmarks.h"
#include "vellam32/browse/searchstate.h"
#include "vellam32/browse/textfinder.h"
#include "vellam32/frame/dbselection.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/pictures.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/store/wordindex_files.h"

namespace v32 {
namespace {

constexpr int kColumns = 4;
constexpr int32_t kWholeText = 64000;

int32_t configured(uint8_t item, int32_t fallback) {
  int32_t value = vm::configuredValue(item);
  return value == 0 ? fallback : value;
}

bool readMessage(uint32_t id) {
  MsgNmbr.clear();
  MSG.MSGNUMBER = id;
  return id != 0 && MsgNmbr.get(MSG_IdKey) == 0;
}

const rt::Key* keyOfTab(uint8_t tab) {
  switch (tab) {
    case ForumThread: return &MSG_Threadkey;
    case ForumSection: return &MSG_SECkey;
    case ForumSender: return &MSG_FromKey;
    case ForumReceiver: return &MSG_ToKey;
    case ForumDate: return &MSG_DateKey;
    default: return &MSG_IdKey;
  }
}

uint32_t records(rt::RecordFile& file) {
  return static_cast<uint32_t>(std::max<int64_t>(file.records(), 0));
}

}  // namespace

bool forumMessageInView(const ContextGroup& ctx, uint8_t tab, uint32_t msg) {
  if (!readMessage(msg)) return false;
  switch (tab) {
    case ForumThread: return ctx.XTHREADNUMBER == 0 || MSG.THREADNUMBER == ctx.XTHREADNUMBER;
    case ForumSection: return MSG.SECSYSID == ctx.XSECSYSID;
    case ForumSender: return ctx.XSENDID == 0 || MSG.FROMID == ctx.XSENDID;
    case ForumReceiver: return ctx.XRECEIVEID == 0 || MSG.TOID == ctx.XRECEIVEID;
    case ForumKeyWord: return readIndexRow(IndexView::KeyWord, msg, ctx.XSINDEXID, 0);
    case ForumTopic: return readIndexRow(IndexView::Topic, msg, 0, ctx.XTOPICSID);
    case ForumSearch: return readIndexRow(IndexView::Search, msg, 0, 0);
    default: return true;
  }
}

ForumBrowse::ForumBrowse(rt::ui::ListEngine* engine)
    : own_(engine ? nullptr : std::make_unique<rt::ui::ListEngine>()),
      list_(engine ? engine : own_.get()),
      lookups_(defaultForumLookups()) {
  OP_CLOSE(OpOpenShared, FnMsgNmbr, FnMsgText, FnForums, FnPerson, FnThreads, FnSIndex, FnCodes,
           FnSections);
  OP_CLOSE(OpDeleteFile, FnSearch);
  OP_CLOSE(OpOpenShared, FnMasIdx, FnWordList, FnSearch);
  newsgroup_ = Mem.ForumType == KindNewsgroup;
  keepColor_ = configured(CfgKeepColor, 8388608);
  deleteColor_ = configured(CfgDeleteColor, 255);
  using rt::ui::ListColumn;
  using rt::ui::Picture;
  std::vector<ListColumn> columns = {
      ListColumn{QStringLiteral("Thread"), 120, Picture::text(50)},
      ListColumn{QStringLiteral("Sender"), 120, Picture::text(50)},
      ListColumn{QStringLiteral("Receiver"), 120, Picture::text(50)},
  };
  ListColumn section{QStringLiteral("Section"), 100, Picture::text(30)};
  section.resizable = false;
  if (!newsgroup_) columns.push_back(section);
  list_->setColumns(std::move(columns));
  QObject::connect(list_, &rt::ui::ListEngine::pageFilled, [this] { settle(); });
}

ForumBrowse::~ForumBrowse() {
  QObject::disconnect(list_, &rt::ui::ListEngine::pageFilled, nullptr, nullptr);
  list_->clear();
  OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnMsgText, FnForums, FnPerson, FnThreads, FnSIndex, FnCodes,
           FnSections);
  OP_CLOSE(OpCloseCounted, FnMasIdx, FnWordList, FnSearch);
}

void ForumBrowse::open() {
  int32_t opening = 1;
  std::string unused;
  if (Konfig(KonfigGet2, CfgForumTab, opening, unused) != 1 || opening < ForumMsgNo ||
      opening > ForumSearch)
    opening = ForumMsgNo;
  // A newsgroup has no sections: its browse opens on the first tab instead.
  if (newsgroup_ && opening == ForumSection) opening = ForumMsgNo;
  fields_.XALLCOUNT = records(MsgNmbr);
  fields_.XMSGCOUNT = fields_.XALLCOUNT;
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  Mem.ForumCheck = Forums.get(FOR_ForumKey) == 0 ? FOR.DUMMY : 0;
  MsgNmbr.clear();
  dateOpening_ = opening == ForumDate;
  applyTab(static_cast<uint8_t>(opening), false);
}

// ---- tabs ---------------------------------------------------------------------

void ForumBrowse::selectTab(uint8_t tab) {
  if (tab < ForumMsgNo || tab > ForumSearch) return;
  if (newsgroup_ && tab == ForumSection) return;
  dateOpening_ = false;
  applyTab(tab, true);
}

void ForumBrowse::filterFromRow(uint8_t tab) {
  const ForumRowData* row = current();
  if (!row) return;
  // A record that cannot be read leaves the filter as it was.
  switch (tab) {
    case ForumThread:
      if (readThread(row->THREADNUMBER)) setThreadFilter();
      break;
    case ForumSection:
      if (readSection(row->SECSYSID)) setSectionFilter();
      break;
    case ForumSender:
      if (readPerson(row->FROMID)) setPersonFilter(tab, row->FROMID);
      break;
    case ForumReceiver:
      if (readPerson(row->TOID)) setPersonFilter(tab, row->TOID);
      break;
    default: break;
  }
}

void ForumBrowse::applyTab(uint8_t tab, bool fromRow) {
  if (fromRow) filterFromRow(tab);
  const auto highlights = [](uint8_t t) { return t == ForumKeyWord || t == ForumSearch; };
  if (highlights(tab) || highlights(ctx_.SORTORDER)) text_.clear();
  ctx_.SORTORDER = tab;
  locator_.clear();
  countView();
  storeContext();
  refill(true);
}

// The list filled anew for the tab's view, at the current message when it
// lies in the view, else from the view's start.
void ForumBrowse::refill(bool atCurrent) {
  setSourceForTab();
  const uint32_t msg = ctx_.XMSGID;
  if (atCurrent && msg != 0 && forumMessageInView(ctx_, ctx_.SORTORDER, msg)) {
    goToMessage(msg);
    return;
  }
  list_->fillFirst();
}

void ForumBrowse::setSourceForTab() {
  rt::ui::ListSource source;
  source.fill = [this](rt::ui::ListRow& row) { return fillRow(row); };
  const uint8_t tab = ctx_.SORTORDER;
  std::string range;
  int parts = 0;
  if (tab <= ForumDate) {
    source.file = &MsgNmbr;
    source.key = keyOfTab(tab);
    MsgNmbr.clear();
    if (tab == ForumThread && ctx_.XTHREADNUMBER != 0) {
      MSG.THREADALPHA = ctx_.XTHREADALPHA.view();
      MSG.THREADNUMBER = ctx_.XTHREADNUMBER;
      parts = 2;
    } else if (tab == ForumSection) {
      // Always one section; without a section chosen the view is empty.
      MSG.SECSYSID = ctx_.XSECSYSID;
      parts = 1;
    } else if (tab == ForumSender && ctx_.XSENDID != 0) {
      MSG.FROMALPHA = ctx_.XSENDERALPHA.view();
      MSG.FROMID = ctx_.XSENDID;
      parts = 2;
    } else if (tab == ForumReceiver && ctx_.XRECEIVEID != 0) {
      MSG.TOALPHA = ctx_.XRECEIVERALPHA.view();
      MSG.TOID = ctx_.XRECEIVEID;
      parts = 2;
    }
    range = MsgNmbr.image();
  } else if (tab == ForumKeyWord) {
    source.file = &MasIdx;
    source.key = &MAS_by_WordId;
    MasIdx.clear();
    MAS.WORDID = ctx_.XSINDEXID;
    parts = 1;
    range = MasIdx.image();
  } else if (tab == ForumTopic) {
    source.file = &SIndex;
    source.key = &SIN_IdKey;
    SIndex.clear();
    SIN.ID = ctx_.XTOPICSID;
    parts = 1;
    range = SIndex.image();
  } else {
    source.file = &Search;
    source.key = &SEA_IdKey;
  }
  source.rangeParts = parts;
  if (parts > 0) source.range = range;
  list_->setSource(std::move(source));
}

std::string ForumBrowse::prompt() const {
  switch (ctx_.SORTORDER) {
    case ForumMsgNo: return " Find MsgNo ";
    case ForumThread: return " Filter Thread ";
    case ForumSection: return " Filter Section ";
    case ForumSender: return " Filter Sender ";
    case ForumReceiver: return " Filter Receiver ";
    case ForumDate: return dateOpening_ ? " Search Date " : " Find Date ";
    case ForumKeyWord: return " Filter Key Word ";
    case ForumTopic: return " Filter Topic ";
    case ForumSearch: return " ";
    default: return " Search MsgNo ";
  }
}

std::string ForumBrowse::title() const {
  return std::string(newsgroup_ ? " Newsgroup database: " : " Forum database: ") +
         Mem.Description.clip() + " Messages [" + std::to_string(fields_.XMSGCOUNT) + "]";
}

void ForumBrowse::countView() {
  const uint32_t all = fields_.XALLCOUNT;
  uint32_t n = all;
  switch (ctx_.SORTORDER) {
    case ForumThread: n = ctx_.XTHREADNUMBER ? fields_.XTHREADCOUNT : all; break;
    case ForumSection: n = ctx_.XSECSYSID ? fields_.XSECTIONCOUNT : 0; break;
    case ForumSender: n = ctx_.XSENDID ? fields_.XSENDCOUNT : all; break;
    case ForumReceiver: n = ctx_.XRECEIVEID ? fields_.XRECEIVECOUNT : all; break;
    case ForumKeyWord: n = ctx_.XSINDEXID ? fields_.XKEYWORDCOUNT : 0; break;
    case ForumTopic: n = ctx_.XTOPICSID ? fields_.XTOPICCOUNT : 0; break;
    case ForumSearch: n = records(Search); break;
    default: break;
  }
  fields_.XMSGCOUNT = n;
  ctx_.MAXNUMBER = n;
}

void ForumBrowse::recount() {
  fields_.XALLCOUNT = records(MsgNmbr);
  countView();
  storeContext();
  if (settled_) settled_();
}

// ---- rows -----------------------------------------------------------------------

rt::ui::Fill ForumBrowse::fillRow(rt::ui::ListRow& row) {
  const uint8_t tab = ctx_.SORTORDER;
  // A row of an index file leads to its message; one that cannot be read is
  // left out, and the rows after it still belong to the view.
  if (tab == ForumKeyWord) {
    if (ctx_.XSINDEXID == 0 || MAS.WORDID != ctx_.XSINDEXID) return rt::ui::Fill::Outside;
    if (!readMessage(MAS.SYSID)) return rt::ui::Fill::Skip;
  } else if (tab == ForumTopic) {
    if (ctx_.XTOPICSID == 0 || SIN.ID != ctx_.XTOPICSID) return rt::ui::Fill::Outside;
    if (!readMessage(SIN.MSGNUMBER)) return rt::ui::Fill::Skip;
  } else if (tab == ForumSearch) {
    if (!readMessage(SEA.ID)) return rt::ui::Fill::Skip;
  } else if (tab == ForumSection && (ctx_.XSECSYSID == 0 || MSG.SECSYSID != ctx_.XSECSYSID)) {
    return rt::ui::Fill::Outside;
  }
  const MsgNmbrRecord msg = MSG;
  ForumRowData d;
  d.DATE = msg.DATE;
  d.FROMID = msg.FROMID;
  d.TOID = msg.TOID;
  d.SECSYSID = msg.SECSYSID;
  d.THREADNUMBER = msg.THREADNUMBER;
  d.MSGNUMBER = msg.MSGNUMBER;
  d.REFNUMBER = msg.REFNUMBER;
  d.THREADALPHA = msg.THREADALPHA.view();
  d.FROMALPHA = msg.FROMALPHA.view();
  d.TOALPHA = msg.TOALPHA.view();
  d.MSGCHECK = msg.DUMMY;
  // A thread, section or person that cannot be read shows blank, mark 0.
  readThread(msg.THREADNUMBER);
  d.HEADER = rt::clip(THR.HEADING());
  d.THREADCHECK = THR.DUMMY;
  std::string from, to, section;
  if (readPerson(msg.FROMID))
    from = shownPersonName(PER.LASTNAME.clip(), PER.FIRSTNAME.clip(), PER.ADDRESS.clip()).substr(0, 50);
  if (readPerson(msg.TOID))
    to = shownPersonName(PER.LASTNAME.clip(), PER.FIRSTNAME.clip(), PER.ADDRESS.clip()).substr(0, 50);
  if (readSection(msg.SECSYSID)) section = sectionName().substr(0, 30);
  d.SECTIONCHECK = SEC.DUMMY;
  row.cells = {d.HEADER, from, to};
  if (!newsgroup_) row.cells.push_back(section);
  row.data = std::move(d);
  colour(row);
  return rt::ui::Fill::Take;
}

void ForumBrowse::colour(rt::ui::ListRow& row) const {
  const auto* d = std::any_cast<ForumRowData>(&row.data);
  const uint8_t mark =
      d ? effectiveMark({d->MSGCHECK, d->THREADCHECK, d->SECTIONCHECK, Mem.ForumCheck}) : 0;
  row.colors.assign(newsgroup_ ? kColumns - 1 : kColumns, markColors(mark, keepColor_, deleteColor_));
}

const ForumRowData* ForumBrowse::current() const {
  const rt::ui::ListRow* row = list_->selected();
  return row ? std::any_cast<ForumRowData>(&row->data) : nullptr;
}

// ---- the settled page -------------------------------------------------------------

void ForumBrowse::settle() {
  if (settling_) return;
  settling_ = true;
  if (const ForumRowData* row = current()) {
    if (!text_.loaded() || row->MSGNUMBER != text_.loadedId()) makeCurrent(*row);
    present_ = true;
    rt::ui::postToFrame(EvMessagesPresent);
  } else {
    text_.clear();
    fields_.XMESSAGE.clear();
    fields_.XREFMSG.clear();
    fields_.XDATE = 0;
    present_ = false;
    rt::ui::postToFrame(EvMessagesAbsent);
  }
  settling_ = false;
  if (settled_) settled_();
  if (!present_) lookupWhenEmpty();
}

void ForumBrowse::makeCurrent(const ForumRowData& row) {
  ctx_.XMSGID = row.MSGNUMBER;
  fields_.XMESSAGE = std::to_string(row.MSGNUMBER);
  fields_.XREFMSG = std::to_string(row.REFNUMBER);
  fields_.XDATE = row.DATE;
  storeContext();
  loadText(row);
}

void ForumBrowse::loadText(const ForumRowData& row) {
  const uint8_t tab = ctx_.SORTORDER;
  const bool keyWord = tab == ForumKeyWord && !fields_.XKEYWORD.blank();
  const bool highlight = standardHit_ || keyWord || tab == ForumSearch;
  text_.load(row.MSGNUMBER, highlight ? std::string_view(row.HEADER) : std::string_view());
  if (!highlight) return;
  WordPosQueue hits;
  const std::string& whole = text_.whole();
  if (standardHit_)
    FindTextPositions(hits, static_cast<int32_t>(SearchState.SearchText.size()),
                      SearchState.SearchText.view(), whole);
  else if (keyWord)
    BUILDWORDPOSQ(hits, kWholeText, whole, fields_.XKEYWORD.view());
  else
    pro_.buildHits(hits, whole);
  standardHit_ = false;
  text_.setHits(std::move(hits));
}

void ForumBrowse::storeContext() {
  Context(ContextStore, ctx_);
  if (stored_) stored_();
}

void ForumBrowse::lookupWhenEmpty() {
  if (lookingUp_) return;
  if (ctx_.SORTORDER == ForumKeyWord && ctx_.XSINDEXID == 0)
    acceptKeyWord(fields_.XKEYWORD.clip(), true);
  else if (ctx_.SORTORDER == ForumTopic && ctx_.XTOPICSID == 0)
    acceptTopic(fields_.XTOPIC.clip(), true);
}

// ---- marks ----------------------------------------------------------------------

bool ForumBrowse::mark(uint8_t mark) {
  const ForumRowData* row = current();
  if (!row || mark > 2) return false;
  uint8_t written = 0;
  if (ForumMarkMenu(static_cast<uint8_t>(MarkMessageNormal + mark), row->MSGNUMBER,
                    row->THREADNUMBER, row->SECSYSID, written) == 0)
    return false;
  const int i = list_->selectedRow();
  rt::ui::ListRow& r = list_->row(i);
  std::any_cast<ForumRowData>(&r.data)->MSGCHECK = written;
  colour(r);
  list_->rowChanged(i);
  return true;
}

void ForumBrowse::refreshMarks() {
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  if (Forums.get(FOR_ForumKey) == 0) Mem.ForumCheck = FOR.DUMMY;
  list_->refresh();
}

// ---- bookmark, context and found messages -----------------------------------------

// Reads the message's row of the current view into its file's buffer and
// fills the page there; a message outside the view fills from the start.
void ForumBrowse::goToMessage(uint32_t msg) {
  const uint8_t tab = ctx_.SORTORDER;
  const bool found = tab >= ForumKeyWord
                         ? readIndexRow(tab == ForumKeyWord ? IndexView::KeyWord
                                        : tab == ForumTopic ? IndexView::Topic
                                                            : IndexView::Search,
                                        msg, ctx_.XSINDEXID, ctx_.XTOPICSID)
                         : readMessage(msg);
  if (found)
    list_->fillAtBuffer();
  else
    list_->fillFirst();
}

void ForumBrowse::toggleBookmark() {
  if (!bookmarkSet_) {
    bookmark_ = {ctx_, fields_};
    bookmarkSet_ = true;
    return;
  }
  ctx_ = bookmark_.ctx;
  fields_ = bookmark_.fields;
  bookmarkSet_ = false;
  ctx_.SORTORDER = std::clamp<uint8_t>(ctx_.SORTORDER, ForumMsgNo, ForumSearch);
  text_.clear();
  countView();
  storeContext();
  setSourceForTab();
  goToMessage(ctx_.XMSGID);
}

void ForumBrowse::restoreContext() {
  bookmark_ = {ctx_, fields_};
  bookmarkSet_ = true;
  Context(ContextFetch, ctx_);
  if (ctx_.SORTORDER < ForumMsgNo || ctx_.SORTORDER > ForumSearch ||
      (newsgroup_ && ctx_.SORTORDER == ForumSection))
    ctx_.SORTORDER = ForumMsgNo;
  fieldsFromContext();
  countView();
  storeContext();
  setSourceForTab();
  goToMessage(SearchState.FoundMsgId);
}

void ForumBrowse::showFound(bool standardHit) {
  standardHit_ = standardHit;
  if (standardHit) SearchState.NewSearch = 0;
  text_.clear();  // loaded again even when it is the current message
  setSourceForTab();
  goToMessage(SearchState.FoundMsgId);
}

// ---- professional search -----------------------------------------------------------

bool ForumBrowse::inView(uint8_t tab, uint32_t msg) { return forumMessageInView(ctx_, tab, msg); }

void ForumBrowse::professionalSearch() {
  const uint8_t tab = ctx_.SORTORDER;
  const ProSearchOutcome found =
      pro_.search(1, tab == ForumSearch, {&MsgNmbr, &MasIdx, &SIndex, &Search},
                  [this, tab](uint32_t id) { return inView(tab, id); });
  if (found == ProSearchOutcome::NotRun) return;
  searchTab_ = found == ProSearchOutcome::Found;
  if (found == ProSearchOutcome::Empty && tab != ForumSearch) {
    list_->refresh();
    if (settled_) settled_();
    return;
  }
  if (found == ProSearchOutcome::Empty) rt::ui::message("No messages found!", " Search failed!");
  const uint32_t all = fields_.XALLCOUNT;
  ctx_ = ContextGroup{};
  fields_ = ForumBrowseFields{};
  fields_.XALLCOUNT = all;
  text_.clear();
  applyTab(searchTab_ ? ForumSearch : ForumMsgNo, false);
}

void ForumBrowse::beep() const {
  if (beep_) beep_();
}

}  // namespace v32

#include "vellam32/browse/browsereads.h"
#include "vellam32/browse/mailbrowse.h"

#include <cstring>

#include "runtime/ui/event.h"
#include "runtime/ui/listkeys.h"
#include "runtime/ui/message.h"
#include "vellam32/browse/mailmarks.h"
#include "vellam32/browse/searchstate.h"
#include "vellam32/browse/textfinder.h"
#include "vellam32/frame/dbselection.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/pictures.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

constexpr int kColumns = 5;
constexpr size_t kLocatorLength = 10;
constexpr int32_t kWholeText = 64000;

int32_t configured(uint8_t item, int32_t fallback) {
  int32_t value = vm::configuredValue(item);
  return value == 0 ? fallback : value;
}

const rt::Key* keyOfTab(uint8_t tab) {
  switch (tab) {
    case TabSubject: return &MAI_SubjectKey;
    case TabPartner: return &MAI_PairKey;
    case TabSender: return &MAI_FromKey;
    case TabReceiver: return &MAI_ToKey;
    default: return &MAI_DateKey;
  }
}

}  // namespace

std::string shownPersonName(const std::string& last, const std::string& first,
                            const std::string& address) {
  std::string s;
  const std::string l = rt::clip(last), f = rt::clip(first), a = rt::clip(address);
  if (l.empty())
    s = a;
  else if (f.empty())
    s = l + " " + a;
  else
    s = l + "," + f + " " + a;
  if (s.size() > 95) s.resize(95);
  return s;
}

MailBrowse::MailBrowse(rt::ui::ListEngine* engine)
    : own_(engine ? nullptr : std::make_unique<rt::ui::ListEngine>()),
      list_(engine ? engine : own_.get()),
      lookups_(defaultMailLookups()) {
  OP_CLOSE(OpOpenShared, FnMail, FnMsgText, FnPerson, FnForums, FnCCR, FnCodes, FnSIndex);
  OP_CLOSE(OpDeleteFile, FnSearch);
  OP_CLOSE(OpOpenShared, FnSearch, FnMasIdx, FnWordList);
  keepColor_ = configured(CfgKeepColor, 8388608);
  deleteColor_ = configured(CfgDeleteColor, 255);
  std::string description, datePicture, timePicture;
  SetDate(description, datePicture);
  SetTime(description, timePicture);
  using rt::ui::ListColumn;
  using rt::ui::Picture;
  list_->setColumns({
      ListColumn{QStringLiteral("Date"), 40, Picture::date(datePicture)},
      ListColumn{QStringLiteral("Time"), 20, Picture::time(timePicture)},
      ListColumn{QStringLiteral("Subject"), 115, Picture::text(50)},
      ListColumn{QStringLiteral("Sender"), 180, Picture::text(95)},
      ListColumn{QStringLiteral("Receiver"), 180, Picture::text(95)},
  });
  QObject::connect(list_, &rt::ui::ListEngine::pageFilled, [this] { settle(); });
}

MailBrowse::~MailBrowse() {
  QObject::disconnect(list_, &rt::ui::ListEngine::pageFilled, nullptr, nullptr);
  list_->clear();
  OP_CLOSE(OpCloseCounted, FnMail, FnMsgText, FnPerson, FnForums, FnCCR, FnCodes, FnSIndex);
  OP_CLOSE(OpCloseCounted, FnSearch, FnMasIdx, FnWordList);
}

void MailBrowse::open() {
  int32_t opening = 1;
  std::string unused;
  if (Konfig(KonfigGet2, CfgMailTab, opening, unused) != 1 || opening < TabDate ||
      opening > TabSearch)
    opening = TabDate;
  fields_.XMAILBOXCOUNT = static_cast<uint32_t>(std::max<int64_t>(Mail.records(), 0));
  fields_.XMSGCOUNT = fields_.XMAILBOXCOUNT;
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  Mem.ForumCheck = Forums.get(FOR_ForumKey) == 0 ? FOR.DUMMY : 0;
  applyTab(static_cast<uint8_t>(opening), false);
}

// ---- tabs ---------------------------------------------------------------------

void MailBrowse::selectTab(uint8_t tab) {
  if (tab < TabDate || tab > TabSearch) return;
  // Over an index file the header buffer may hold another mail: read the current one again.
  if (ctx_.SORTORDER >= TabKeyWord && !readHeader(ctx_.XMAILID)) Mail.clear();
  applyTab(tab, true);
}

void MailBrowse::applyTab(uint8_t tab, bool filterFromRow) {
  if (filterFromRow && tab >= TabPartner && tab <= TabReceiver) {
    if (const MailRowData* row = current()) {
      const uint32_t id = tab == TabPartner ? row->PAIRID : tab == TabSender ? row->FROMID : row->TOID;
      if (readPerson(id)) setPersonFilter(tab, id);
    }
  }
  // Into or out of a view with hits: the text is loaded again with or
  // without them, also when the current mail stays.
  const auto highlights = [](uint8_t t) { return t == TabKeyWord || t == TabSearch; };
  if (highlights(tab) || highlights(ctx_.SORTORDER)) text_.clear();
  ctx_.SORTORDER = tab;
  locator_.clear();
  countView();
  storeContext();
  setSourceForTab();
  list_->fillFirst();
}

void MailBrowse::setSourceForTab() {
  rt::ui::ListSource source;
  source.fill = [this](rt::ui::ListRow& row) { return fillRow(row); };
  const uint8_t tab = ctx_.SORTORDER;
  std::string range;
  int parts = 0;
  if (tab <= TabReceiver) {
    source.file = &Mail;
    source.key = keyOfTab(tab);
    Mail.clear();
    if (tab == TabPartner && ctx_.XPAIRID != 0) {
      MAI.PAIRALPHA = ctx_.XPAIRALPHA.view();
      MAI.PAIRID = ctx_.XPAIRID;
      parts = 2;
    } else if (tab == TabSender && ctx_.XSENDID != 0) {
      MAI.FROMALPHA = ctx_.XSENDERALPHA.view();
      MAI.FROMID = ctx_.XSENDID;
      parts = 2;
    } else if (tab == TabReceiver && ctx_.XRECEIVEID != 0) {
      MAI.TOALPHA = ctx_.XRECEIVERALPHA.view();
      MAI.TOID = ctx_.XRECEIVEID;
      parts = 2;
    }
    range = Mail.image();
  } else if (tab == TabKeyWord) {
    source.file = &MasIdx;
    source.key = &MAS_by_WordId;
    MasIdx.clear();
    MAS.WORDID = ctx_.XSINDEXID;
    parts = 1;
    range = MasIdx.image();
  } else if (tab == TabTopic) {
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

std::string MailBrowse::prompt() const {
  switch (ctx_.SORTORDER) {
    case TabDate: return "Find Date";
    case TabPartner: return "Filter Partner";
    case TabSender: return "Filter Sender";
    case TabReceiver: return "Filter Receiver";
    case TabKeyWord: return "Filter KeyWord";
    case TabTopic: return "Filter Topic";
    case TabSearch: return " ";
    default: return "";
  }
}

std::string MailBrowse::title() const {
  return " Mail database: " + Mem.Description.clip() + " [" + std::to_string(fields_.XMSGCOUNT) + "]";
}

void MailBrowse::countView() {
  const uint32_t all = fields_.XMAILBOXCOUNT;
  uint32_t n = all;
  switch (ctx_.SORTORDER) {
    case TabPartner: n = ctx_.XPAIRID ? fields_.XPAIRCOUNT : all; break;
    case TabSender: n = ctx_.XSENDID ? fields_.XSENDCOUNT : all; break;
    case TabReceiver: n = ctx_.XRECEIVEID ? fields_.XRECEIVECOUNT : all; break;
    case TabKeyWord: n = ctx_.XSINDEXID ? fields_.XKEYWORDCOUNT : 0; break;
    case TabTopic: n = ctx_.XTOPICSID ? fields_.XTOPICCOUNT : 0; break;
    case TabSearch: n = static_cast<uint32_t>(std::max<int64_t>(Search.records(), 0)); break;
    default: break;
  }
  fields_.XMSGCOUNT = n;
  ctx_.MAXNUMBER = n;
}

void MailBrowse::recount() {
  fields_.XMAILBOXCOUNT = static_cast<uint32_t>(std::max<int64_t>(Mail.records(), 0));
  countView();
  storeContext();
  if (settled_) settled_();
}

// ---- rows -----------------------------------------------------------------------

bool MailBrowse::readHeader(uint32_t mailId) {
  Mail.clear();
  MAI.MAILID = mailId;
  return mailId != 0 && Mail.get(MAI_IdKey) == 0;
}

rt::ui::Fill MailBrowse::fillRow(rt::ui::ListRow& row) {
  const uint8_t tab = ctx_.SORTORDER;
  // A row of an index file leads to its mail; a mail that cannot be read is
  // left out, and the rows after it still belong to the view.
  if (tab == TabKeyWord) {
    if (ctx_.XSINDEXID == 0 || MAS.WORDID != ctx_.XSINDEXID) return rt::ui::Fill::Outside;
    if (!readHeader(MAS.SYSID)) return rt::ui::Fill::Skip;
  } else if (tab == TabTopic) {
    if (ctx_.XTOPICSID == 0 || SIN.ID != ctx_.XTOPICSID) return rt::ui::Fill::Outside;
    if (!readHeader(SIN.MSGNUMBER)) return rt::ui::Fill::Skip;
  } else if (tab == TabSearch) {
    if (!readHeader(SEA.ID)) return rt::ui::Fill::Skip;
  }
  MailRowData d;
  d.RECIPTYPE = MAI.RECIPTYPE.clip();
  d.MAILID = MAI.MAILID;
  d.FROMID = MAI.FROMID;
  d.TOID = MAI.TOID;
  d.PAIRID = MAI.PAIRID;
  d.SUBJECT = MAI.SUBJECT.clip();
  d.PAIRALPHA = MAI.PAIRALPHA.view();
  d.FROMALPHA = MAI.FROMALPHA.view();
  d.TOALPHA = MAI.TOALPHA.view();
  d.MAILCHECK = MAI.DUMMY;
  d.CCRCHECK = MAI.CCR;
  const MailRecord mail = MAI;
  std::string from, to;
  if (readPerson(mail.FROMID))
    from = shownPersonName(PER.LASTNAME.clip(), PER.FIRSTNAME.clip(), PER.ADDRESS.clip());
  if (readPerson(mail.TOID))
    to = shownPersonName(PER.LASTNAME.clip(), PER.FIRSTNAME.clip(), PER.ADDRESS.clip());
  d.PAIRCHECK = readPerson(mail.PAIRID) ? PER.DUMMY : 0;
  row.cells = {int64_t{mail.DATE}, int64_t{mail.TIME}, mail.SUBJECT.clip(), from, to};
  row.data = std::move(d);
  colour(row);
  return rt::ui::Fill::Take;
}

void MailBrowse::colour(rt::ui::ListRow& row) const {
  const auto* d = std::any_cast<MailRowData>(&row.data);
  const uint8_t mark = d ? effectiveMark({d->MAILCHECK, d->PAIRCHECK, Mem.ForumCheck}) : 0;
  row.colors.assign(kColumns, markColors(mark, keepColor_, deleteColor_));
}

const MailRowData* MailBrowse::current() const {
  const rt::ui::ListRow* row = list_->selected();
  return row ? std::any_cast<MailRowData>(&row->data) : nullptr;
}

// ---- the settled page -------------------------------------------------------------

void MailBrowse::settle() {
  if (settling_) return;
  settling_ = true;
  if (const MailRowData* row = current()) {
    if (!text_.loaded() || row->MAILID != text_.loadedId()) makeCurrent(*row);
    present_ = true;
    rt::ui::postToFrame(EvMessagesPresent);
  } else {
    text_.clear();
    present_ = false;
    rt::ui::postToFrame(EvMessagesAbsent);
  }
  settling_ = false;
  if (settled_) settled_();
  if (!present_) lookupWhenEmpty();
}

void MailBrowse::makeCurrent(const MailRowData& row) {
  ctx_.XMAILID = row.MAILID;
  storeContext();
  loadText(row);
}

// In highlight mode the subject stands above the text and the hits of the
// standard search, the key word or the professional search are selected.
void MailBrowse::loadText(const MailRowData& row) {
  const uint8_t tab = ctx_.SORTORDER;
  const bool keyWord = tab == TabKeyWord && !fields_.XKEYWORD.blank();
  const bool highlight = standardHit_ || keyWord || tab == TabSearch;
  text_.load(row.MAILID, highlight ? std::string_view(row.SUBJECT) : std::string_view());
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

void MailBrowse::storeContext() {
  MailContext(ContextStore, ctx_);
  if (stored_) stored_();
}

// An empty KeyWord or Topic view without a choice asks for one at once.
void MailBrowse::lookupWhenEmpty() {
  if (lookingUp_) return;
  if (ctx_.SORTORDER == TabKeyWord && ctx_.XSINDEXID == 0)
    acceptKeyWord(fields_.XKEYWORD.clip(), true);
  else if (ctx_.SORTORDER == TabTopic && ctx_.XTOPICSID == 0)
    acceptTopic(fields_.XTOPIC.clip(), true);
}

// ---- person filters -----------------------------------------------------------------

void MailBrowse::setPersonFilter(uint8_t tab, uint32_t id) {
  // PER holds the person.
  const std::string last = PER.LASTNAME.clip(), first = PER.FIRSTNAME.clip();
  if (tab == TabPartner) {
    ctx_.XPAIRID = id;
    ctx_.XPAIRALPHA = last;
    fields_.XPAIRALPHA = last;
    fields_.SAVEPAIRALPHA = last;
    fields_.XPAIRCOUNT = PER.FROMCOUNT + PER.TOCOUNT;
  } else if (tab == TabSender) {
    ctx_.XSENDID = id;
    ctx_.XSENDERALPHA = last.substr(0, 10);
    fields_.XSENDERLN = last;
    fields_.SAVESLN = last;
    fields_.XSENDERFN = first;
    fields_.XSENDCOUNT = PER.FROMCOUNT;
  } else if (tab == TabReceiver) {
    ctx_.XRECEIVEID = id;
    ctx_.XRECEIVERALPHA = last.substr(0, 10);
    fields_.XRECEIVERLN = last;
    fields_.SAVERLN = last;
    fields_.XRECEIVERFN = first;
    fields_.XRECEIVECOUNT = PER.TOCOUNT;
  }
}

void MailBrowse::clearPersonFilter(uint8_t tab) {
  if (tab == TabPartner) {
    ctx_.XPAIRID = 0;
    ctx_.XPAIRALPHA.clear();
    fields_.XPAIRALPHA.clear();
    fields_.SAVEPAIRALPHA.clear();
    fields_.XPAIRCOUNT = 0;
  } else if (tab == TabSender) {
    ctx_.XSENDID = 0;
    ctx_.XSENDERALPHA.clear();
    fields_.XSENDERLN.clear();
    fields_.SAVESLN.clear();
    fields_.XSENDERFN.clear();
    fields_.XSENDCOUNT = 0;
  } else if (tab == TabReceiver) {
    ctx_.XRECEIVEID = 0;
    ctx_.XRECEIVERALPHA.clear();
    fields_.XRECEIVERLN.clear();
    fields_.SAVERLN.clear();
    fields_.XRECEIVERFN.clear();
    fields_.XRECEIVECOUNT = 0;
  }
}

void MailBrowse::acceptPerson(const std::string& lastName, bool forceList) {
  const uint8_t tab = ctx_.SORTORDER;
  if (!hasPersonFilter()) return;
  std::string last = rt::clip(lastName);
  if (tab == TabPartner && (last.empty() || last[0] == ' ')) {
    // A blank partner removes the filter at once; the list stays where it is.
    clearPersonFilter(tab);
    countView();
    storeContext();
    const MailRowData* row = current();
    const uint32_t mail = row ? row->MAILID : 0;
    setSourceForTab();
    if (readHeader(mail))
      list_->fillAtBuffer();
    else
      list_->fillFirst();
    return;
  }
  uint32_t id = tab == TabPartner ? ctx_.XPAIRID : tab == TabSender ? ctx_.XSENDID : ctx_.XRECEIVEID;
  const std::string saved = tab == TabPartner ? fields_.SAVEPAIRALPHA.clip()
                            : tab == TabSender ? fields_.SAVESLN.clip()
                                               : fields_.SAVERLN.clip();
  std::string first = tab == TabSender ? fields_.XSENDERFN.clip()
                      : tab == TabReceiver ? fields_.XRECEIVERFN.clip()
                                           : std::string();
  if (last != saved || last.empty()) id = 0;
  uint32_t received = 0, sent = 0;
  lookingUp_ = true;
  const int32_t firstSize = tab == TabPartner ? 1 : 25;  // the partner's first name is not kept
  const uint8_t taken = lookups_.person(id, forceList, last, first, firstSize, received, sent);
  lookingUp_ = false;
  if (taken == 0 || id == 0) {
    clearPersonFilter(tab);
  } else {
    Person.clear();
    PER.PERSONID = id;
    PER.LASTNAME = last;
    PER.FIRSTNAME = first;
    PER.FROMCOUNT = sent;
    PER.TOCOUNT = received;
    setPersonFilter(tab, id);
  }
  countView();
  storeContext();
  setSourceForTab();
  list_->fillFirst();
}

void MailBrowse::locate() {
  const MailRowData* row = current();
  if (!row || !hasPersonFilter()) return;
  const uint8_t tab = ctx_.SORTORDER;
  const uint32_t id = tab == TabPartner ? row->PAIRID : tab == TabSender ? row->FROMID : row->TOID;
  if (!readPerson(id)) return;
  const std::string last = PER.LASTNAME.clip();
  if (tab == TabPartner) {
    fields_.XPAIRALPHA = last;
    fields_.SAVEPAIRALPHA = last;
  } else if (tab == TabSender) {
    fields_.XSENDERLN = last;
    fields_.SAVESLN = last;
    fields_.XSENDERFN = PER.FIRSTNAME.view();
  } else {
    fields_.XRECEIVERLN = last;
    fields_.SAVERLN = last;
    fields_.XRECEIVERFN = PER.FIRSTNAME.view();
  }
  if (tab == TabPartner) ctx_.XPAIRID = id;
  if (tab == TabSender) ctx_.XSENDID = id;
  if (tab == TabReceiver) ctx_.XRECEIVEID = id;
  acceptPerson(last, false);
}

bool MailBrowse::filterStep(bool next) {
  if (!hasPersonFilter()) return true;
  const uint8_t tab = ctx_.SORTORDER;
  const MailRowData* row = current();
  uint32_t id = tab == TabPartner ? ctx_.XPAIRID : tab == TabSender ? ctx_.XSENDID : ctx_.XRECEIVEID;
  std::string alpha = tab == TabPartner ? ctx_.XPAIRALPHA.clip()
                      : tab == TabSender ? ctx_.XSENDERALPHA.clip()
                                         : ctx_.XRECEIVERALPHA.clip();
  if (id == 0) {
    if (!row) {
      beep();
      return false;
    }
    id = tab == TabPartner ? row->PAIRID : tab == TabSender ? row->FROMID : row->TOID;
    alpha = tab == TabPartner ? row->PAIRALPHA.clip() : tab == TabSender ? row->FROMALPHA.clip() : row->TOALPHA.clip();
  }
  const rt::Key& key = *keyOfTab(tab);
  Mail.clear();
  if (tab == TabPartner) {
    MAI.PAIRALPHA = alpha;
    MAI.PAIRID = id;
  } else if (tab == TabSender) {
    MAI.FROMALPHA = alpha;
    MAI.FROMID = id;
  } else {
    MAI.TOALPHA = alpha;
    MAI.TOID = id;
  }
  std::string image = Mail.image();
  rt::ui::setKeyBound(key.decl(), Mail.decl(), image.data(), 2, !next);
  rt::Cursor c(Mail, &key);
  c.setWithMemos(false);
  c.seek(image.data());
  rt::Row r;
  if ((next ? c.next(r) : c.previous(r)) != 0) {
    beep();
    return false;
  }
  MailRecord found;
  std::memcpy(&found, r.image.data(), sizeof found);
  const uint32_t neighbour = tab == TabPartner ? found.PAIRID : tab == TabSender ? found.FROMID : found.TOID;
  if (!readPerson(neighbour)) {
    beep();
    return false;
  }
  setPersonFilter(tab, neighbour);
  // The range takes the key values the mails carry.
  if (tab == TabPartner) ctx_.XPAIRALPHA = found.PAIRALPHA.view();
  if (tab == TabSender) ctx_.XSENDERALPHA = found.FROMALPHA.view();
  if (tab == TabReceiver) ctx_.XRECEIVERALPHA = found.TOALPHA.view();
  countView();
  storeContext();
  setSourceForTab();
  list_->fillFirst();
  return true;
}

// ---- key word and topic -----------------------------------------------------------

void MailBrowse::acceptKeyWord(const std::string& word, bool forceList) {
  std::string name = rt::clip(word);
  if (name != fields_.SAVEKW.clip()) ctx_.XSINDEXID = 0;
  uint32_t id = ctx_.XSINDEXID, count = fields_.XKEYWORDCOUNT;
  lookingUp_ = true;
  const uint8_t taken = lookups_.word(id, name, count, forceList);
  lookingUp_ = false;
  if (taken == 0 || id == 0) {
    fields_.XKEYWORD.clear();
    ctx_.XSINDEXID = 0;
    return fallBackToDate();
  }
  ctx_.XSINDEXID = id;
  fields_.XKEYWORD = name;
  fields_.SAVEKW = name;
  fields_.XKEYWORDCOUNT = count;
  if (ctx_.SORTORDER != TabKeyWord) return;
  text_.clear();  // the new word's hits
  countView();
  storeContext();
  setSourceForTab();
  list_->fillFirst();
}

void MailBrowse::acceptTopic(const std::string& topic, bool forceList) {
  std::string name = rt::clip(topic);
  if (name != fields_.SAVETOPIC.clip()) ctx_.XTOPICSID = 0;
  uint32_t id = ctx_.XTOPICSID, count = fields_.XTOPICCOUNT;
  lookingUp_ = true;
  const uint8_t taken = lookups_.topic(id, name, count, forceList);
  lookingUp_ = false;
  if (taken == 0 || id == 0) {
    fields_.XTOPIC.clear();
    ctx_.XTOPICSID = 0;
    return fallBackToDate();
  }
  ctx_.XTOPICSID = id;
  fields_.XTOPIC = name;
  fields_.SAVETOPIC = name;
  fields_.XTOPICCOUNT = count;
  if (ctx_.SORTORDER != TabTopic) return;
  countView();
  storeContext();
  setSourceForTab();
  list_->fillFirst();
}

void MailBrowse::fallBackToDate() {
  if (!readHeader(ctx_.XMAILID)) Mail.clear();
  applyTab(TabDate, false);
}

// ---- locators -------------------------------------------------------------------

void MailBrowse::acceptDate(int32_t day) {
  fields_.XMAILDATE = 0;
  if (ctx_.SORTORDER != TabDate) return;
  Mail.clear();
  MAI.DATE = day;
  std::string image = Mail.image();
  rt::ui::setKeyBound(MAI_DateKey.decl(), Mail.decl(), image.data(), 1, true);
  list_->fillFromKey(image.data());
}

bool MailBrowse::typeAhead(int32_t keyCode) {
  const uint8_t tab = ctx_.SORTORDER;
  if (tab < TabSubject || tab > TabReceiver) return false;
  if (IncrementStep(keyCode, kLocatorLength, locator_) != 1) return false;
  clearPersonFilter(tab);
  Mail.clear();
  if (tab == TabSubject) MAI.SUBJECT = locator_;
  if (tab == TabPartner) MAI.PAIRALPHA = locator_;
  if (tab == TabSender) MAI.FROMALPHA = locator_;
  if (tab == TabReceiver) MAI.TOALPHA = locator_;
  std::string image = Mail.image();
  rt::ui::setKeyBound(keyOfTab(tab)->decl(), Mail.decl(), image.data(), 1, true);
  setSourceForTab();
  list_->fillFromKey(image.data());
  // Typing removes every filter; the tab and the current mail stay.
  const uint32_t mail = ctx_.XMAILID;
  ctx_ = MailContextGroup{};
  ctx_.SORTORDER = tab;
  ctx_.XMAILID = mail;
  fields_.XPAIRALPHA.clear();
  fields_.SAVEPAIRALPHA.clear();
  fields_.XSENDERLN.clear();
  fields_.SAVESLN.clear();
  fields_.XRECEIVERLN.clear();
  fields_.SAVERLN.clear();
  countView();
  storeContext();
  if (settled_) settled_();
  return true;
}

// ---- marks ----------------------------------------------------------------------

bool MailBrowse::mark(uint8_t mark) {
  const MailRowData* row = current();
  if (!row || mark > 2) return false;
  uint8_t written = 0;
  if (MailMarkMenu(static_cast<uint8_t>(MarkMailNormal + mark), row->MAILID, row->PAIRID, written) == 0)
    return false;
  const int i = list_->selectedRow();
  rt::ui::ListRow& r = list_->row(i);
  std::any_cast<MailRowData>(&r.data)->MAILCHECK = written;
  colour(r);
  list_->rowChanged(i);
  return true;
}

void MailBrowse::refreshMarks() {
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  if (Forums.get(FOR_ForumKey) == 0) Mem.ForumCheck = FOR.DUMMY;
  list_->refresh();
}

// ---- bookmark and context ---------------------------------------------------------

void MailBrowse::goToMail(uint32_t mailId) {
  const uint8_t tab = ctx_.SORTORDER;
  const bool found = tab >= TabKeyWord
                         ? readIndexRow(tab == TabKeyWord ? IndexView::KeyWord
                                        : tab == TabTopic ? IndexView::Topic
                                                          : IndexView::Search,
                                        mailId, ctx_.XSINDEXID, ctx_.XTOPICSID)
                         : readHeader(mailId);
  if (found)
    list_->fillAtBuffer();
  else
    list_->fillFirst();
}

void MailBrowse::toggleBookmark() {
  if (!bookmarkSet_) {
    bookmark_ = {ctx_, fields_};
    bookmarkSet_ = true;
    return;
  }
  ctx_ = bookmark_.ctx;
  fields_ = bookmark_.fields;
  bookmarkSet_ = false;
  storeContext();
  const uint32_t mail = ctx_.XMAILID;
  ctx_.SORTORDER = std::clamp<uint8_t>(ctx_.SORTORDER, TabDate, TabSearch);
  countView();
  setSourceForTab();
  goToMail(mail);
}

void MailBrowse::restoreContext() {
  bookmark_ = {ctx_, fields_};
  bookmarkSet_ = true;
  MailContext(ContextFetch, ctx_);
  if (ctx_.SORTORDER < TabDate || ctx_.SORTORDER > TabSearch) ctx_.SORTORDER = TabDate;
  fieldsFromContext();
  countView();
  storeContext();
  setSourceForTab();
  goToMail(SearchState.FoundMsgId);
}

// A context stored by another window brings only its filters' identifiers:
// the names and counts the fields and the title show are read from their
// records, and the context keeps its own key values.
void MailBrowse::fieldsFromContext() {
  const MailContextGroup stored = ctx_;
  for (uint8_t tab : {TabPartner, TabSender, TabReceiver}) {
    const uint32_t id = tab == TabPartner ? stored.XPAIRID
                        : tab == TabSender ? stored.XSENDID
                                           : stored.XRECEIVEID;
    clearPersonFilter(tab);
    if (readPerson(id)) setPersonFilter(tab, id);
  }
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

NamedCount indexedWordOf(uint32_t wordId) {
  NamedCount n;
  WordList.clear();
  WOR.WORDID = static_cast<int32_t>(wordId);
  if (wordId != 0 && WordList.get(WOR_by_WordId) == 0) {
    n.name = WOR.THEWORD.clip();
    n.count = static_cast<uint32_t>(std::max(int32_t{WOR.WORDCOUNT}, int32_t{0}));
  }
  return n;
}

NamedCount topicOf(uint32_t topicId) {
  NamedCount n;
  if (topicId == 0) return n;
  Codes.clear();
  COD.TYPE = CodeTopic;
  rt::Cursor c(Codes, &COD_ClassKey);
  c.seek(Codes.buffer());
  rt::Row row;
  CodesRecord topic;
  while (c.next(row) == 0 && row.image.size() >= sizeof topic) {
    std::memcpy(static_cast<void*>(&topic), row.image.data(), sizeof topic);
    if (topic.TYPE != CodeTopic) break;
    if (topic.ID != topicId) continue;
    n.name = topic.INDEX.clip();
    n.count = topic.COUNT;
    break;
  }
  return n;
}

void MailBrowse::showFound() {
  standardHit_ = true;
  SearchState.NewSearch = 0;
  text_.clear();  // the found mail is loaded again even when it is the current one
  setSourceForTab();
  goToMail(SearchState.FoundMsgId);
}

// ---- professional search -----------------------------------------------------------

// A mail that is gone is left out on every tab (the word index may still
// name it), so the Search tab's count is the number of its rows.
bool MailBrowse::inView(uint8_t tab, uint32_t mailId) {
  if (!readHeader(mailId)) return false;
  switch (tab) {
    case TabPartner: return ctx_.XPAIRID == 0 || MAI.PAIRID == ctx_.XPAIRID;
    case TabSender: return ctx_.XSENDID == 0 || MAI.FROMID == ctx_.XSENDID;
    case TabReceiver: return ctx_.XRECEIVEID == 0 || MAI.TOID == ctx_.XRECEIVEID;
    case TabKeyWord: return readIndexRow(IndexView::KeyWord, mailId, ctx_.XSINDEXID, 0);
    case TabTopic: return readIndexRow(IndexView::Topic, mailId, 0, ctx_.XTOPICSID);
    case TabSearch: return readIndexRow(IndexView::Search, mailId, 0, 0);
    default: return true;
  }
}

void MailBrowse::professionalSearch() {
  const uint8_t tab = ctx_.SORTORDER;
  const ProSearchOutcome found =
      pro_.search(2, tab == TabSearch, {&Mail, &MasIdx, &SIndex, &Search},
                  [this, tab](uint32_t id) { return inView(tab, id); });
  if (found == ProSearchOutcome::NotRun) return;
  searchTab_ = found == ProSearchOutcome::Found;
  if (found == ProSearchOutcome::Empty && tab != TabSearch) {
    // The Search tab goes out of sight; the view stays as it was.
    list_->refresh();
    if (settled_) settled_();
    return;
  }
  if (found == ProSearchOutcome::Empty)
    rt::ui::message("No messages found!", " Search failed!");
  const uint32_t mails = fields_.XMAILBOXCOUNT;
  ctx_ = MailContextGroup{};
  fields_ = MailBrowseFields{};
  fields_.XMAILBOXCOUNT = mails;
  text_.clear();  // the first mail is loaded again, with its hits
  applyTab(searchTab_ ? TabSearch : TabDate, false);
}

void MailBrowse::beep() const {
  if (beep_) beep_();
}

}  // namespace v32

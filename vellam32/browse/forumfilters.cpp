// The forum browse's filters: the thread, section, person, key word and
// topic fields, Locate, previous and next, the locators and the type-ahead.
#include <cstring>

#include "runtime/ui/listkeys.h"
#include "vellam32/browse/browsereads.h"
#include "vellam32/browse/forumbrowse.h"
#include "vellam32/browse/lookups.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"

namespace v32 {
namespace {

constexpr size_t kLocatorLength = 10;

uint8_t sized(uint8_t (*validate)(uint32_t&, int32_t, std::string&, int32_t&, uint8_t),
              int32_t size, uint32_t& id, std::string& text, uint32_t& count, bool forceList) {
  int32_t n = static_cast<int32_t>(count);
  const uint8_t taken = validate(id, size, text, n, forceList ? 1 : 0);
  count = static_cast<uint32_t>(std::max(n, 0));
  return taken;
}

}  // namespace

ForumLookups defaultForumLookups() {
  ForumLookups l;
  l.thread = [](uint32_t& id, std::string& text, uint32_t& count, bool force) {
    return sized(ValidateThread, 50, id, text, count, force);
  };
  l.section = [](uint32_t& id, std::string& text, uint32_t& count, bool force) {
    return sized(ValidateSection, 35, id, text, count, force);
  };
  l.others = defaultMailLookups();
  return l;
}

// ---- filter values ------------------------------------------------------------------

void ForumBrowse::setThreadFilter() {
  const std::string heading = rt::clip(THR.HEADING());
  ctx_.XTHREADNUMBER = THR.THREADNUMBER;
  ctx_.XTHREADALPHA = THR.ALPHA.view();
  fields_.XTHRHEADER = heading;
  fields_.SAVETHRHEADER = heading;
  fields_.XTHREADCOUNT = THR.MSGCOUNT;
}

void ForumBrowse::clearThreadFilter() {
  ctx_.XTHREADNUMBER = 0;
  ctx_.XTHREADALPHA.clear();
  fields_.XTHRHEADER.clear();
  fields_.SAVETHRHEADER.clear();
  fields_.XTHREADCOUNT = 0;
}

void ForumBrowse::setSectionFilter() {
  const std::string text = sectionName();
  ctx_.XSECSYSID = SEC.SECSYSID;
  fields_.XSECTION = text;
  fields_.SAVESECTION = text;
  fields_.XSECTIONCOUNT = SEC.MSGCOUNT;
}

void ForumBrowse::setPersonFilter(uint8_t tab, uint32_t id) {
  const std::string last = PER.LASTNAME.clip(), first = PER.FIRSTNAME.clip();
  if (tab == ForumSender) {
    ctx_.XSENDID = id;
    ctx_.XSENDERALPHA = last.substr(0, 10);
    fields_.XSENDERLN = last;
    fields_.SAVESLN = last;
    fields_.XSENDERFN = first;
    fields_.XSENDCOUNT = PER.FROMCOUNT;
  } else if (tab == ForumReceiver) {
    ctx_.XRECEIVEID = id;
    ctx_.XRECEIVERALPHA = last.substr(0, 10);
    fields_.XRECEIVERLN = last;
    fields_.SAVERLN = last;
    fields_.XRECEIVERFN = first;
    fields_.XRECEIVECOUNT = PER.TOCOUNT;
  }
}

void ForumBrowse::clearPersonFilter(uint8_t tab) {
  if (tab == ForumSender) {
    ctx_.XSENDID = 0;
    ctx_.XSENDERALPHA.clear();
    fields_.XSENDERLN.clear();
    fields_.SAVESLN.clear();
    fields_.XSENDERFN.clear();
    fields_.XSENDCOUNT = 0;
  } else if (tab == ForumReceiver) {
    ctx_.XRECEIVEID = 0;
    ctx_.XRECEIVERALPHA.clear();
    fields_.XRECEIVERLN.clear();
    fields_.SAVERLN.clear();
    fields_.XRECEIVERFN.clear();
    fields_.XRECEIVECOUNT = 0;
  }
}

// A context stored by another window (the thread tree) brings identifiers:
// the names and counts are read from their records.
void ForumBrowse::fieldsFromContext() {
  const ContextGroup stored = ctx_;
  clearThreadFilter();
  if (readThread(stored.XTHREADNUMBER)) setThreadFilter();
  fields_.XSECTION.clear();
  fields_.SAVESECTION.clear();
  fields_.XSECTIONCOUNT = 0;
  if (readSection(stored.XSECSYSID)) setSectionFilter();
  for (uint8_t tab : {ForumSender, ForumReceiver}) {
    const uint32_t id = tab == ForumSender ? stored.XSENDID : stored.XRECEIVEID;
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

// ---- the filter fields ----------------------------------------------------------------

void ForumBrowse::acceptThread(const std::string& heading, bool forceList) {
  std::string text = rt::clip(heading);
  if (text.empty() && !forceList) {
    // A blank thread removes the filter at once; the list stays at the current message.
    clearThreadFilter();
    countView();
    storeContext();
    if (ctx_.SORTORDER == ForumThread) refill(true);
    return;
  }
  if (text != fields_.SAVETHRHEADER.clip()) ctx_.XTHREADNUMBER = 0;
  uint32_t id = ctx_.XTHREADNUMBER, count = 0;
  lookingUp_ = true;
  const uint8_t taken = lookups_.thread(id, text, count, forceList);
  lookingUp_ = false;
  if (taken == 0 || id == 0 || !readThread(id)) {
    clearThreadFilter();
  } else {
    setThreadFilter();
    fields_.XTHREADCOUNT = count;
  }
  countView();
  storeContext();
  if (ctx_.SORTORDER != ForumThread) return;
  setSourceForTab();
  list_->fillFirst();
}

void ForumBrowse::acceptSection(const std::string& section, bool forceList) {
  std::string text = rt::clip(section);
  if (text != fields_.SAVESECTION.clip()) ctx_.XSECSYSID = 0;
  uint32_t id = ctx_.XSECSYSID, count = 0;
  lookingUp_ = true;
  const uint8_t taken = lookups_.section(id, text, count, forceList);
  lookingUp_ = false;
  if (taken != 0 && id != 0 && readSection(id)) {
    setSectionFilter();
    fields_.XSECTIONCOUNT = count;
  } else {
    // The Section tab never stays without a section: the lowest-numbered one.
    Sections.clear();
    rt::Cursor c(Sections, &SEC_SectionKey);
    c.toStart();
    rt::Row r;
    if (c.next(r) == 0) {
      std::memcpy(Sections.buffer(), r.image.data(), Sections.recordSize());
      setSectionFilter();
    } else {
      ctx_.XSECSYSID = 0;
      fields_.XSECTION.clear();
      fields_.SAVESECTION.clear();
      fields_.XSECTIONCOUNT = 0;
    }
  }
  countView();
  storeContext();
  if (ctx_.SORTORDER != ForumSection) return;
  setSourceForTab();
  list_->fillFirst();
}

void ForumBrowse::acceptPerson(const std::string& lastName, bool forceList) {
  const uint8_t tab = ctx_.SORTORDER;
  if (tab != ForumSender && tab != ForumReceiver) return;
  std::string last = rt::clip(lastName);
  uint32_t id = tab == ForumSender ? ctx_.XSENDID : ctx_.XRECEIVEID;
  const std::string saved = tab == ForumSender ? fields_.SAVESLN.clip() : fields_.SAVERLN.clip();
  std::string first = tab == ForumSender ? fields_.XSENDERFN.clip() : fields_.XRECEIVERFN.clip();
  if (last != saved || last.empty()) id = 0;
  uint32_t received = 0, sent = 0;
  lookingUp_ = true;
  const uint8_t taken = lookups_.others.person(id, forceList, last, first, 25, received, sent);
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

void ForumBrowse::acceptKeyWord(const std::string& word, bool forceList) {
  std::string name = rt::clip(word);
  if (name != fields_.SAVEKW.clip()) ctx_.XSINDEXID = 0;
  uint32_t id = ctx_.XSINDEXID, count = fields_.XKEYWORDCOUNT;
  lookingUp_ = true;
  const uint8_t taken = lookups_.others.word(id, name, count, forceList);
  lookingUp_ = false;
  if (taken == 0 || id == 0) {
    fields_.XKEYWORD.clear();
    ctx_.XSINDEXID = 0;
    return fallBackToFirstTab();
  }
  ctx_.XSINDEXID = id;
  fields_.XKEYWORD = name;
  fields_.SAVEKW = name;
  fields_.XKEYWORDCOUNT = count;
  if (ctx_.SORTORDER != ForumKeyWord) return;
  text_.clear();
  countView();
  storeContext();
  setSourceForTab();
  list_->fillFirst();
}

void ForumBrowse::acceptTopic(const std::string& topic, bool forceList) {
  std::string name = rt::clip(topic);
  if (name != fields_.SAVETOPIC.clip()) ctx_.XTOPICSID = 0;
  uint32_t id = ctx_.XTOPICSID, count = fields_.XTOPICCOUNT;
  lookingUp_ = true;
  const uint8_t taken = lookups_.others.topic(id, name, count, forceList);
  lookingUp_ = false;
  if (taken == 0 || id == 0) {
    fields_.XTOPIC.clear();
    ctx_.XTOPICSID = 0;
    return fallBackToFirstTab();
  }
  ctx_.XTOPICSID = id;
  fields_.XTOPIC = name;
  fields_.SAVETOPIC = name;
  fields_.XTOPICCOUNT = count;
  if (ctx_.SORTORDER != ForumTopic) return;
  countView();
  storeContext();
  setSourceForTab();
  list_->fillFirst();
}

void ForumBrowse::fallBackToFirstTab() { applyTab(ForumMsgNo, false); }

bool ForumBrowse::locate() {
  const uint8_t tab = ctx_.SORTORDER;
  if (tab != ForumThread && tab != ForumSender && tab != ForumReceiver) return false;
  if (!current()) return false;
  filterFromRow(tab);
  countView();
  storeContext();
  refill(true);
  return true;
}

// ---- previous and next ------------------------------------------------------------------

bool ForumBrowse::filterStep(bool next) {
  switch (ctx_.SORTORDER) {
    case ForumThread: return stepThread(next, false);
    case ForumSection: return stepThread(next, true);
    case ForumSender:
    case ForumReceiver: return stepPerson(next);
    default: return false;
  }
}

// The thread before or after the selected row's: in heading order over all
// sections, or within the section of the view.
bool ForumBrowse::stepThread(bool next, bool inSection) {
  const ForumRowData* row = current();
  if (!row || !readThread(row->THREADNUMBER)) {
    beep();
    return false;
  }
  rt::Cursor c(Threads, inSection ? &THR_SecKey : &THR_AlphaKey);
  c.seekAfter(Threads.buffer(), Threads.position());
  rt::Row r;
  ThreadsRecord found;
  if ((next ? c.next(r) : c.previous(r)) != 0 || r.image.size() < sizeof found) {
    beep();
    return false;
  }
  std::memcpy(static_cast<void*>(&found), r.image.data(), sizeof found);
  if (inSection && found.SECSYSID != ctx_.XSECSYSID) {
    beep();
    return false;
  }
  THR = found;
  if (!inSection) {
    setThreadFilter();
    countView();
    storeContext();
    setSourceForTab();
    list_->fillFirst();
    return true;
  }
  ctx_.XTHREADNUMBER = found.THREADNUMBER;
  fields_.XTHRHEADER = rt::clip(found.HEADING());
  storeContext();
  setSourceForTab();
  MsgNmbr.clear();
  MSG.SECSYSID = ctx_.XSECSYSID;
  MSG.THREADALPHA = found.ALPHA.view();
  MSG.THREADNUMBER = found.THREADNUMBER;
  std::string image = MsgNmbr.image();
  rt::ui::setKeyBound(MSG_SECkey.decl(), MsgNmbr.decl(), image.data(), 3, true);
  list_->fillFromKey(image.data());
  return true;
}

bool ForumBrowse::stepPerson(bool next) {
  const uint8_t tab = ctx_.SORTORDER;
  const ForumRowData* row = current();
  if (!row) {
    beep();
    return false;
  }
  const rt::Key& key = tab == ForumSender ? MSG_FromKey : MSG_ToKey;
  MsgNmbr.clear();
  if (tab == ForumSender) {
    MSG.FROMALPHA = row->FROMALPHA.view();
    MSG.FROMID = row->FROMID;
  } else {
    MSG.TOALPHA = row->TOALPHA.view();
    MSG.TOID = row->TOID;
  }
  std::string image = MsgNmbr.image();
  rt::ui::setKeyBound(key.decl(), MsgNmbr.decl(), image.data(), 2, !next);
  rt::Cursor c(MsgNmbr, &key);
  c.seek(image.data());
  rt::Row r;
  MsgNmbrRecord found;
  if ((next ? c.next(r) : c.previous(r)) != 0 || r.image.size() < sizeof found) {
    beep();
    return false;
  }
  std::memcpy(static_cast<void*>(&found), r.image.data(), sizeof found);
  const uint32_t neighbour = tab == ForumSender ? found.FROMID : found.TOID;
  if (!readPerson(neighbour)) {
    beep();
    return false;
  }
  setPersonFilter(tab, neighbour);
  // The range takes the key values the messages carry.
  if (tab == ForumSender) ctx_.XSENDERALPHA = found.FROMALPHA.view();
  if (tab == ForumReceiver) ctx_.XRECEIVERALPHA = found.TOALPHA.view();
  countView();
  storeContext();
  setSourceForTab();
  list_->fillFirst();
  return true;
}

// ---- locators -----------------------------------------------------------------------

void ForumBrowse::acceptMessageNumber(uint32_t number) {
  fields_.XMSGNUMBER.clear();
  if (ctx_.SORTORDER != ForumMsgNo) return;
  MsgNmbr.clear();
  MSG.MSGNUMBER = number;
  std::string image = MsgNmbr.image();
  list_->fillFromKey(image.data());
}

void ForumBrowse::acceptDate(int32_t day) {
  fields_.XMSGDATE = 0;
  if (ctx_.SORTORDER != ForumDate) return;
  MsgNmbr.clear();
  MSG.DATE = day;
  std::string image = MsgNmbr.image();
  rt::ui::setKeyBound(MSG_DateKey.decl(), MsgNmbr.decl(), image.data(), 1, true);
  list_->fillFromKey(image.data());
}

bool ForumBrowse::typeAhead(int32_t keyCode) {
  const uint8_t tab = ctx_.SORTORDER;
  if (tab < ForumThread || tab > ForumReceiver) return false;
  if (IncrementStep(keyCode, kLocatorLength, locator_) != 1) return false;
  MsgNmbr.clear();
  if (tab == ForumSection) {
    // Within the section: the filter stays.
    MSG.SECSYSID = ctx_.XSECSYSID;
    MSG.THREADALPHA = locator_;
    std::string image = MsgNmbr.image();
    rt::ui::setKeyBound(MSG_SECkey.decl(), MsgNmbr.decl(), image.data(), 2, true);
    list_->fillFromKey(image.data());
    return true;
  }
  const rt::Key* key = tab == ForumThread ? &MSG_Threadkey : tab == ForumSender ? &MSG_FromKey : &MSG_ToKey;
  if (tab == ForumThread) MSG.THREADALPHA = locator_;
  if (tab == ForumSender) MSG.FROMALPHA = locator_;
  if (tab == ForumReceiver) MSG.TOALPHA = locator_;
  std::string image = MsgNmbr.image();
  rt::ui::setKeyBound(key->decl(), MsgNmbr.decl(), image.data(), 1, true);
  // Typing ends every filter; the tab and the current message stay.
  const uint32_t msg = ctx_.XMSGID;
  ctx_ = ContextGroup{};
  ctx_.SORTORDER = tab;
  ctx_.XMSGID = msg;
  clearThreadFilter();
  clearPersonFilter(ForumSender);
  clearPersonFilter(ForumReceiver);
  fields_.XSECTION.clear();
  fields_.SAVESECTION.clear();
  fields_.XSECTIONCOUNT = 0;
  countView();
  setSourceForTab();
  list_->fillFromKey(image.data());
  storeContext();
  if (settled_) settled_();
  return true;
}

}  // namespace v32

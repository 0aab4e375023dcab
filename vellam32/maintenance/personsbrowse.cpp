#include "vellam32/maintenance/personsbrowse.h"

#include <cstring>
#include <limits>

#include "runtime/records/error.h"
#include "runtime/ui/event.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "vellam32/browse/browsekind.h"
#include "vellam32/browse/searchstate.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/userevents.h"
#include "vellam32/maintenance/duplicatessession.h"
#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"

namespace v32 {
namespace {

void kindFiles(uint8_t action, uint8_t kind) {
  if (kind == KindMail)
    OP_CLOSE(action, FnPerson, FnMail, FnForums, FnIdentity, FnPLINK);
  else
    OP_CLOSE(action, FnPerson, FnMsgNmbr, FnPLINK);
}

// The first header at or after `start` on `key` into `buffer`, when it is
// one the person sent (same short name without regard to case, same ID).
template <class Record>
bool firstSent(const rt::Key& key, const Record& start, Record& found) {
  rt::Cursor cursor(key.file(), &key);
  cursor.setWithMemos(false);
  cursor.seek(reinterpret_cast<const char*>(&start));
  cursor.setEqualParts(2);
  rt::Row row;
  if (cursor.next(row) != rt::NoError) return false;
  std::memcpy(&found, row.image.data(), sizeof found);
  return true;
}


}  // namespace

PersonsBrowse::Files::Files(uint8_t k) : kind(k) { kindFiles(OpOpenShared, kind); }
PersonsBrowse::Files::~Files() { kindFiles(OpCloseCounted, kind); }

PersonsBrowse::PersonsBrowse(rt::ui::ListEngine* engine)
    : files_(Mem.ForumType), list_(LookupKind::Person, engine) {
  list_.setSortOrder(SortByName, true);
}

PersonsBrowse::~PersonsBrowse() = default;

const char* PersonsBrowse::helpTopic() const {
  return vm::maintenance::duplicateTexts(kind()).helpTopic;
}

bool PersonsBrowse::readSelected() {
  const rt::ui::ListRow* row = list().selected();
  return row && Person.getPosition(row->position) == rt::NoError;
}

uint32_t PersonsBrowse::selectedPerson() {
  const rt::ui::ListRow* row = list().selected();
  const auto* data = row ? std::any_cast<LookupRowData>(&row->data) : nullptr;
  return data ? data->id : 0;
}

bool PersonsBrowse::edit(const std::function<void()>& form) {
  if (!readSelected()) return false;
  const int64_t at = list().selected()->position;
  GlobalRequest = RequestChange;
  form();
  if (GlobalResponse != 1) return false;
  if (Person.getPosition(at) == rt::NoError)
    list().fillAt(Person.buffer(), at);
  else
    list().refresh();
  return true;
}

PersonsBrowse::Shown PersonsBrowse::showMessages() {
  if (!readSelected()) return Shown::Gone;
  const bool sent = kind() == KindMail ? newestSentMail() : newestSentForum();
  if (!sent) {
    rt::ui::message("No messages from address " + PER.ADDRESS.clip(), "Warning!");
    return Shown::NotSent;
  }
  const int browse = rt::ui::TmGetId(std::string(rt::ui::NotToolsGroup), "", messagesBrowseName());
  if (browse) rt::ui::postEvent(EvRestoreContext, 0, browse);
  return Shown::Moved;
}

// The newest message the person in PER sent, as the forum browse's context
// on its sender tab.
bool PersonsBrowse::newestSentForum() {
  MsgNmbrRecord start{}, m{};
  start.FROMALPHA = PER.LASTNAME.view().substr(0, 10);
  start.FROMID = PER.PERSONID;
  start.MSGNUMBER = std::numeric_limits<uint32_t>::max();
  if (!firstSent(MSG_FromKey, start, m)) return false;
  ContextGroup ctx;
  ctx.SORTORDER = ForumSender;
  ctx.MAXNUMBER = 1;
  ctx.XMSGID = m.MSGNUMBER;
  ctx.XTHREADALPHA = m.THREADALPHA;
  ctx.XTHREADNUMBER = m.THREADNUMBER;
  ctx.XSECSYSID = m.SECSYSID;
  ctx.XSENDID = m.FROMID;
  ctx.XSENDERALPHA = m.FROMALPHA;
  ctx.XRECEIVEID = m.TOID;
  ctx.XRECEIVERALPHA = m.TOALPHA;
  Context(ContextStore, ctx);
  SearchState.FoundMsgId = m.MSGNUMBER;
  return true;
}

// The same over the mail headers, as the mail browse's context.
bool PersonsBrowse::newestSentMail() {
  MailRecord start{}, m{};
  start.FROMALPHA = PER.LASTNAME.view().substr(0, 10);
  start.FROMID = PER.PERSONID;
  start.DATE = start.TIME = std::numeric_limits<int32_t>::max();
  start.MAILID = std::numeric_limits<uint32_t>::max();
  if (!firstSent(MAI_FromKey, start, m)) return false;
  MailContextGroup ctx;
  ctx.SORTORDER = TabSender;
  ctx.MAXNUMBER = 1;
  ctx.XMAILID = m.MAILID;
  ctx.XPAIRALPHA = m.PAIRALPHA;
  ctx.XPAIRID = m.PAIRID;
  ctx.XSENDID = m.FROMID;
  ctx.XSENDERALPHA = m.FROMALPHA;
  ctx.XRECEIVEID = m.TOID;
  ctx.XRECEIVERALPHA = m.TOALPHA;
  MailContext(ContextStore, ctx);
  SearchState.FoundMsgId = m.MAILID;
  return true;
}

}  // namespace v32

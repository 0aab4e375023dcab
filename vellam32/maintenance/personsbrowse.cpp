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

// The first header at or after `start` on `key` into `found`, when it is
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

// What the look-up of the newest message a person sent differs in between
// the kinds: the header record and its sender key, the highest value of the
// key's components after the sender, the context of the browse it moves and
// that browse's sender tab, and the header's fields that the context takes
// besides its sender and receiver.
struct ForumSent {
  using Record = MsgNmbrRecord;
  using Group = ContextGroup;
  static constexpr uint8_t kTab = ForumSender;
  static const rt::Key& key() { return MSG_FromKey; }
  static void setNewest(Record& r) { r.MSGNUMBER = std::numeric_limits<uint32_t>::max(); }
  static uint32_t id(const Record& r) { return r.MSGNUMBER; }
  static void take(const Record& m, Group& ctx) {
    ctx.XMSGID = m.MSGNUMBER;
    ctx.XTHREADALPHA = m.THREADALPHA;
    ctx.XTHREADNUMBER = m.THREADNUMBER;
    ctx.XSECSYSID = m.SECSYSID;
  }
  static void store(Group& ctx) { Context(ContextStore, ctx); }
};

struct MailSent {
  using Record = MailRecord;
  using Group = MailContextGroup;
  static constexpr uint8_t kTab = TabSender;
  static const rt::Key& key() { return MAI_FromKey; }
  static void setNewest(Record& r) {
    r.DATE = r.TIME = std::numeric_limits<int32_t>::max();
    r.MAILID = std::numeric_limits<uint32_t>::max();
  }
  static uint32_t id(const Record& r) { return r.MAILID; }
  static void take(const Record& m, Group& ctx) {
    ctx.XMAILID = m.MAILID;
    ctx.XPAIRALPHA = m.PAIRALPHA;
    ctx.XPAIRID = m.PAIRID;
  }
  static void store(Group& ctx) { MailContext(ContextStore, ctx); }
};

// The newest header the person in PER sent, as the context of the kind's
// browse on its sender tab; false when the person sent none. The message
// the messages browse is to show is noted for it.
template <class K>
bool newestSent() {
  typename K::Record start{}, m{};
  start.FROMALPHA = PER.LASTNAME.view().substr(0, 10);
  start.FROMID = PER.PERSONID;
  K::setNewest(start);
  if (!firstSent(K::key(), start, m)) return false;
  typename K::Group ctx;
  ctx.SORTORDER = K::kTab;
  ctx.MAXNUMBER = 1;
  K::take(m, ctx);
  ctx.XSENDID = m.FROMID;
  ctx.XSENDERALPHA = m.FROMALPHA;
  ctx.XRECEIVEID = m.TOID;
  ctx.XRECEIVERALPHA = m.TOALPHA;
  K::store(ctx);
  SearchState.FoundMsgId = K::id(m);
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
  const bool sent = kind() == KindMail ? newestSent<MailSent>() : newestSent<ForumSent>();
  if (!sent) {
    rt::ui::message("No messages from address " + PER.ADDRESS.clip(), "Warning!");
    return Shown::NotSent;
  }
  const int browse = rt::ui::TmGetId(std::string(rt::ui::NotToolsGroup), "", messagesBrowseName());
  if (browse) rt::ui::postEvent(EvRestoreContext, 0, browse);
  return Shown::Moved;
}

}  // namespace v32

#include "vmfil32/import/recount.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "runtime/records/error.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"

namespace {

[[maybe_unused]] const bool registered =
    vm::registerSemaProcedure(SemaFFromToMsg, [] { return FFromToMsg(); });

constexpr std::size_t kShort = 10;

// Counts the headers of `key` from the image `start` on while `alpha` and
// `id` of a row (read from the image by the accessors) are the person's.
template <class Record, class Alpha, class Id>
uint32_t countFrom(const rt::Key& key, const Record& start, Alpha alphaOf, Id idOf) {
  const rt::Str<kShort> alpha(PER.LASTNAME.view().substr(0, kShort));
  const uint32_t id = PER.PERSONID;
  rt::Cursor cursor(key.file(), &key);
  cursor.setWithMemos(false);
  cursor.seek(reinterpret_cast<const char*>(&start));
  rt::Row row;
  uint32_t n = 0;
  Record r;
  while (cursor.next(row) == rt::NoError) {
    std::memcpy(&r, row.image.data(), sizeof r);
    const rt::Str<kShort> a = alphaOf(r);
    if (idOf(r) != id || rt::compareNoCase(a.view(), alpha.view()) != 0) break;
    if (a == alpha) ++n;
  }
  return n;
}

uint32_t mailCount(bool sent) {
  MailRecord r{};
  r.FROMALPHA = PER.LASTNAME.view().substr(0, kShort);
  r.TOALPHA = r.FROMALPHA;
  r.FROMID = r.TOID = PER.PERSONID;
  r.DATE = r.TIME = std::numeric_limits<int32_t>::max();
  r.MAILID = std::numeric_limits<uint32_t>::max();
  if (sent)
    return countFrom(MAI_FromKey, r, [](const MailRecord& m) { return m.FROMALPHA; },
                     [](const MailRecord& m) { return uint32_t{m.FROMID}; });
  return countFrom(MAI_ToKey, r, [](const MailRecord& m) { return m.TOALPHA; },
                   [](const MailRecord& m) { return uint32_t{m.TOID}; });
}

uint32_t messageCount(bool sent) {
  MsgNmbrRecord r{};
  r.FROMALPHA = PER.LASTNAME.view().substr(0, kShort);
  r.TOALPHA = r.FROMALPHA;
  r.FROMID = r.TOID = PER.PERSONID;
  r.MSGNUMBER = std::numeric_limits<uint32_t>::max();
  if (sent)
    return countFrom(MSG_FromKey, r, [](const MsgNmbrRecord& m) { return m.FROMALPHA; },
                     [](const MsgNmbrRecord& m) { return uint32_t{m.FROMID}; });
  return countFrom(MSG_ToKey, r, [](const MsgNmbrRecord& m) { return m.TOALPHA; },
                   [](const MsgNmbrRecord& m) { return uint32_t{m.TOID}; });
}

uint8_t compare(uint32_t sent, uint32_t received) {
  if (sent == uint32_t{PER.FROMCOUNT} && received == uint32_t{PER.TOCOUNT}) return RecountSame;
  PER.FROMCOUNT = sent;
  PER.TOCOUNT = received;
  return RecountChanged;
}

}  // namespace

uint8_t CFromToMail(uint8_t keepEmpty) {
  uint32_t sent = mailCount(true), received = mailCount(false);
  if (sent == 0 && received == 0) {
    if (keepEmpty == 0) return RecountNoMessages;
    if (keepEmpty != 1) return RecountSame;
    PER.FROMCOUNT = 0;
    PER.TOCOUNT = 0;
    return RecountChanged;
  }
  return compare(sent, received);
}

uint8_t FFromToMsg() {
  uint32_t sent = messageCount(true), received = messageCount(false);
  if (sent == 0 && received == 0) return RecountNoMessages;
  return compare(sent, received);
}

#include "vellam32/maintenance/personsides.h"

#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/recordops.h"

namespace vm::maintenance {

namespace {

// One side of a message that names a person: the key over its short name
// and ID, the two columns, how a header is given another person, and
// whether the key holds the message's date. The short name is cut to the
// field (10 characters, a mail's partner 25).
template <class Record>
struct Side {
  const rt::Key* key;
  std::vector<std::string> fields;
  void (*set)(Record&, uint32_t id, std::string_view name);
  bool dated;
};

const std::vector<Side<MsgNmbrRecord>>& forumSides() {
  static const std::vector<Side<MsgNmbrRecord>> sides = {
      {&MSG_FromKey, {"FROMALPHA", "FROMID"},
       [](MsgNmbrRecord& r, uint32_t id, std::string_view n) { r.FROMID = id, r.FROMALPHA = n; }, false},
      {&MSG_ToKey, {"TOALPHA", "TOID"},
       [](MsgNmbrRecord& r, uint32_t id, std::string_view n) { r.TOID = id, r.TOALPHA = n; }, false},
  };
  return sides;
}

const std::vector<Side<MailRecord>>& mailSides() {
  static const std::vector<Side<MailRecord>> sides = {
      {&MAI_FromKey, {"FROMALPHA", "FROMID"},
       [](MailRecord& r, uint32_t id, std::string_view n) { r.FROMID = id, r.FROMALPHA = n; }, true},
      {&MAI_ToKey, {"TOALPHA", "TOID"},
       [](MailRecord& r, uint32_t id, std::string_view n) { r.TOID = id, r.TOALPHA = n; }, true},
      {&MAI_PairKey, {"PAIRALPHA", "PAIRID"},
       [](MailRecord& r, uint32_t id, std::string_view n) { r.PAIRID = id, r.PAIRALPHA = n; }, true},
  };
  return sides;
}

// The key values from which a walk finds a person's headers first: the
// descending parts (number, date, time) at their highest.
void highest(MsgNmbrRecord& r) { r.MSGNUMBER = std::numeric_limits<uint32_t>::max(); }
void highest(MailRecord& r) {
  r.DATE = r.TIME = std::numeric_limits<int32_t>::max();
  r.MAILID = std::numeric_limits<uint32_t>::max();
}

// A cursor over the headers of one side of the person (ID, short name
// without regard to case). With `keyOnly` the headers are read from the
// side's key alone: only the key's fields are filled in.
template <class Record>
std::unique_ptr<rt::Cursor> sideCursor(const Side<Record>& side, uint32_t id, std::string_view name,
                                       bool keyOnly) {
  Record start{};
  highest(start);
  side.set(start, id, name);
  auto cursor = std::make_unique<rt::Cursor>(side.key->file(), side.key);
  cursor->setWithMemos(false);
  cursor->setKeyFieldsOnly(keyOnly);
  cursor->seek(reinterpret_cast<const char*>(&start));
  cursor->setEqualParts(2);
  return cursor;
}

}  // namespace

struct HeaderRepoint::Walk {
  std::unique_ptr<rt::Cursor> cursor;
};

namespace {

// Up to `rows` headers of the walk's side (0: all), each given the new
// person; the changed ones written. Returns the rows read, -1 after a
// failure; `end` when the side has no more.
template <class Record>
int64_t sliceOf(const Side<Record>& side, rt::Cursor& cursor, uint32_t to, std::string_view toName,
                uint32_t rows, bool& end, int32_t& written) {
  std::vector<Record> changed;
  std::vector<int64_t> at;
  rt::Row row;
  int rc = rt::NoError;
  int64_t read = 0;
  while ((rows == 0 || read < rows) && (rc = cursor.next(row)) == rt::NoError) {
    ++read;
    Record r;
    std::memcpy(&r, row.image.data(), sizeof r);
    side.set(r, to, toName);
    if (std::memcmp(&r, row.image.data(), sizeof r) == 0) continue;
    changed.push_back(r);
    at.push_back(row.position);
  }
  end = rc != rt::NoError;
  rt::RecordFile& file = side.key->file();
  if ((end && rc != rt::ErrRecordNotAvailable) ||
      (!changed.empty() && file.putRows(reinterpret_cast<const char*>(changed.data()), at.data(),
                                        changed.size(), &side.fields) != rt::NoError)) {
    BulkErased(file, -1, UpdRollback);
    return -1;
  }
  written += static_cast<int32_t>(changed.size());
  return read;
}

template <class Record>
HeaderRepoint::Result stepSides(const std::vector<Side<Record>>& sides, std::size_t& side,
                                std::unique_ptr<rt::Cursor>& cursor, uint32_t from,
                                const std::string& fromName, uint32_t to, const std::string& toName,
                                uint32_t rows, int64_t& read, int32_t& written) {
  using Result = HeaderRepoint::Result;
  int64_t left = rows;
  while (side < sides.size()) {
    // Only the side's two columns are written, and both are parts of its key.
    if (!cursor) cursor = sideCursor(sides[side], from, fromName, true);
    bool end = false;
    const int64_t n = sliceOf(sides[side], *cursor, to, toName, rows == 0 ? 0 : static_cast<uint32_t>(left),
                              end, written);
    if (n < 0) return Result::Failed;
    read += n;
    if (end) {
      cursor.reset();
      ++side;
    }
    if (rows != 0 && (left -= n) <= 0) break;
  }
  return side < sides.size() ? Result::More : Result::Done;
}

}  // namespace

HeaderRepoint::HeaderRepoint(bool mail, uint32_t from, std::string fromName, uint32_t to, std::string toName)
    : mail_(mail), from_(from), to_(to), fromName_(std::move(fromName)), toName_(std::move(toName)),
      walk_(std::make_unique<Walk>()) {}

HeaderRepoint::~HeaderRepoint() = default;

HeaderRepoint::Result HeaderRepoint::step(uint32_t rows) {
  return mail_ ? stepSides(mailSides(), side_, walk_->cursor, from_, fromName_, to_, toName_, rows, read_, written_)
               : stepSides(forumSides(), side_, walk_->cursor, from_, fromName_, to_, toName_, rows, read_,
                           written_);
}

bool repointHeaders(bool mail, uint32_t from, const std::string& fromName, uint32_t to,
                    const std::string& toName, int32_t& written) {
  HeaderRepoint walk(mail, from, fromName, to, toName);
  const bool ok = walk.step() == HeaderRepoint::Result::Done;
  written += walk.written();
  return ok;
}

namespace {

template <class Record>
SentCount countOf(const Side<Record>& from, uint32_t id, const std::string& name) {
  SentCount s;
  auto cursor = sideCursor(from, id, name, from.dated);
  rt::Row row;
  while (cursor->next(row) == rt::NoError) {
    Record r;
    std::memcpy(&r, row.image.data(), sizeof r);
    ++s.count;
    if (s.count == 1 || r.DATE > s.lastDate) s.lastDate = r.DATE;
  }
  return s;
}

}  // namespace

SentCount countSent(bool mail, uint32_t id, const std::string& name) {
  return mail ? countOf(mailSides().front(), id, name) : countOf(forumSides().front(), id, name);
}

std::vector<AliasRow> aliasesOf(uint32_t personId) {
  std::vector<AliasRow> out;
  rt::Cursor cursor(PLINK, &PLI_PersonKey);
  cursor.setWithMemos(false);
  PlinkRecord start{};
  start.PERSONID = personId;
  cursor.seek(reinterpret_cast<const char*>(&start));
  cursor.setEqualParts(1);
  rt::Row row;
  while (cursor.next(row) == rt::NoError) {
    AliasRow a{};
    std::memcpy(&a.record, row.image.data(), sizeof a.record);
    a.position = row.position;
    out.push_back(a);
  }
  return out;
}

bool moveAliases(uint32_t from, uint32_t to, const std::string& spelling, int32_t& changes) {
  std::vector<PlinkRecord> rows;
  std::vector<int64_t> at;
  for (AliasRow& a : aliasesOf(from)) {
    a.record.PERSONID = to;
    rows.push_back(a.record);
    at.push_back(a.position);
  }
  static const std::vector<std::string> personId = {"PERSONID"};
  if (!rows.empty() && PLINK.putRows(reinterpret_cast<const char*>(rows.data()), at.data(), rows.size(),
                                     &personId) != rt::NoError) {
    BulkErased(PLINK, -1, UpdRollback);
    return false;
  }
  changes += static_cast<int32_t>(rows.size());
  PLINK.clear();
  PLI.PERSONSTRING = spelling;
  if (PLINK.get(PLI_StringKey) == rt::NoError) {
    if (uint32_t{PLI.PERSONID} == to) return true;
    PLI.PERSONID = to;
    return UppDat(PLINK, UpdPut, UpdRollback) == 1;
  }
  PLINK.clear();
  PLI.PERSONSTRING = spelling;
  PLI.PERSONID = to;
  return UppDat(PLINK, UpdAdd, UpdRollback) == 1;
}

}  // namespace vm::maintenance

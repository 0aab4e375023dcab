/*
 * Turns the headers of the source database, batch by batch, into import records in the NewHR
 * buffer and appends them with their texts, recipients and Message-IDs. begin() must run first: it
 * loads the sections, topics and topic links into memory, where the conversion looks them up. Each
 * next() then takes up after the last header converted, and every header passes through convert(),
 * which branches on mail or message. The lookups go through the global record buffers of the open
 * source files, so these must stay open until next() returns false. The topics and links gathered
 * on the way are held in memory and can still be read after the files are closed.
 */
#include "vmfil32/import/merge_source.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "vmfil32/formats/import_context.h"
#include "vmfil32/import/reader.h"
#include "vmfil32/store/file_numbers.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"

namespace vm::import {

namespace {

constexpr uint8_t kReceived = 1;
constexpr uint8_t kSent = 2;

// A person as a message names it: first and last name, and the address.
struct Who {
  std::string name, address;
};

struct SectionName {
  uint8_t number = 0;
  std::string name;
};

// Copies the fixed part of a row, so the result stays valid when the cursor moves on. The image
// must hold at least sizeof(Record) bytes.
template <class Record>
Record recordOf(const rt::Row& row) {
  Record r;
  std::memcpy(static_cast<void*>(&r), row.image.data(), sizeof r);
  return r;
}

// Every row of a file, in file order.
template <class Record, class Take>
void eachRow(rt::RecordFile& file, Take take) {
  rt::Cursor c(file, nullptr);
  c.setWithMemos(false);
  rt::Row row;
  while (c.next(row) == rt::NoError) take(recordOf<Record>(row));
}

}  // namespace

struct MergeSource::Impl {
  MergeDefinition def;
  uint32_t target = 0;
  uint8_t kind = 0;
  rt::RecordFile* headers = nullptr;
  // Kept with lastPos as the place to resume, since each next() opens a cursor of its own.
  std::string last;  // the image of the last header taken
  int64_t lastPos = 0;
  bool started = false;
  double done = 0;
  std::unordered_map<uint32_t, Who> persons;
  std::unordered_map<uint32_t, std::string> threads;
  std::unordered_map<uint32_t, SectionName> sections;
  // A multimap, because one message may hang on several topics.
  std::unordered_multimap<uint32_t, uint32_t> attached;  // message -> topic
  std::unordered_set<uint32_t> idRows;                    // numbers with a TempID row
  std::vector<CodesRecord> topics;
  std::vector<MergeLink> links;

  // Looks a person up once and keeps the answer, a missing person as an empty Who, so that
  // repeated senders cost one read. The reference stays good while the map grows.
  const Who& person(uint32_t id) {
    auto it = persons.find(id);
    if (it != persons.end()) return it->second;
    Who w;
    Person.clear();
    PER.PERSONID = id;
    if (Person.get(PER_PersonKey) == rt::NoError) {
      const std::string first = PER.FIRSTNAME.clip(), lastName = PER.LASTNAME.clip();
      // "Ann" and "Lee" give "Ann Lee"; with either part empty the other stands alone, without a
      // stray blank.
      w.name = first.empty() ? lastName : lastName.empty() ? first : first + " " + lastName;
      w.address = PER.ADDRESS.clip();
    }
    return persons.emplace(id, std::move(w)).first->second;
  }

  const std::string& heading(uint32_t thread) {
    auto it = threads.find(thread);
    if (it != threads.end()) return it->second;
    std::string h;
    Threads.clear();
    THR.THREADNUMBER = thread;
    if (Threads.get(THR_ThreadKey) == rt::NoError) h = rt::clipped(THR.HEADING());
    return threads.emplace(thread, std::move(h)).first->second;
  }

  // The text of message `id` with its import date and time; blank and 0 when missing.
  void text(uint32_t id) {
    MsgText.clear();
    TXT.MSGNUMBER = id;
    if (MsgText.get(TXT_IdKey) != rt::NoError) {
      // The memo is emptied explicitly, or the text of the message before could remain; the import
      // date and time keep what convert() cleared them to.
      NHR_MSGTEXT.clear();
      return;
    }
    NHR_MSGTEXT = TXT_MsgText;
    NHR.IMPDATE = TXT.DATE;
    NHR.IMPTIME = TXT.TIME;
  }

  void sender(const Who& w) {
    NHR.S_NAME = w.name;
    NHR.S_CISADRESS = w.address;
  }
  void receiver(const Who& w) {
    NHR.R_NAME = w.name;
    NHR.R_CISADRESS = w.address;
  }

  // A Message-ID of the source as a TempID row, once per number.
  void messageId(uint32_t number) {
    if (number == 0 || idRows.count(number)) return;
    MsgString.clear();
    MST.MSGNUMBER = number;
    if (MsgString.get(MST_IDKey) != rt::NoError) return;
    // Noted only once a row is found. If messages 5 and 6 both answer 3, the row for 3 is written
    // with message 5 and skipped with 6.
    idRows.insert(number);
    appendTempId(MST.IDSTRING.clip(), number);
  }

  // Forum and news messages keep their source numbers, so replies still point at the right
  // message. A section that is not found leaves its fields blank.
  void convertMessage(const MsgNmbrRecord& m) {
    NHR.MSGNUMBER = m.MSGNUMBER;
    NHR.REFNUMBER = m.REFNUMBER;
    if (auto it = sections.find(uint32_t{m.SECSYSID}); it != sections.end()) {
      NHR.SECTIONNUMBER = it->second.number;
      NHR.SEC_DESCRIPTION = it->second.name;
    }
    NHR.HEADING = heading(m.THREADNUMBER);
    sender(person(m.FROMID));
    receiver(person(m.TOID));
    NHR.DUMMY = m.DUMMY;
    NHR.DATE = m.DATE;
    text(m.MSGNUMBER);
    if (kind == KindNews) {
      messageId(m.MSGNUMBER);
      messageId(m.REFNUMBER);
    }
  }

  void convertMail(const MailRecord& m, uint32_t& counter) {
    // Must come before copies() and before the links in convert(), which read the new numbers from
    // NHR.
    numberMail(counter);
    const Who owner{def.FORUMTO.clip().substr(0, 60), def.ADDRESSTO.clip()};
    // A mail addressed to its own pair person was sent: TOID 7 with PAIRID 7 is sent, TOID 12 with
    // PAIRID 7 is received. The owner's side is filled from the definition's target, not from the
    // source's persons.
    NHR.MAILTYPE = uint32_t{m.TOID} != uint32_t{m.PAIRID} ? kReceived : kSent;
    if (NHR.MAILTYPE == kReceived) {
      sender(person(m.FROMID));
      receiver(owner);
    } else {
      sender(owner);
      receiver(person(m.TOID));
    }
    NHR.HEADING = m.SUBJECT.view();
    NHR.RECIPTYPE = m.RECIPTYPE.blank() ? rt::Str<2>("TO") : m.RECIPTYPE;
    NHR.DUMMY = m.DUMMY;
    NHR.DATE = m.DATE;
    NHR.TIME = m.TIME;
    text(m.MAILID);
    if (m.CCR == 1) copies(m.MAILID, NHR.REFNUMBER);
  }

  // The further recipients of a source mail, for the mail's new ID.
  void copies(uint32_t from, uint32_t to) {
    CCRFile.clear();
    CCR.MAILID = from;
    rt::Cursor c(CCRFile, &CCR_IdKey);
    c.seek(CCRFile.buffer());
    // Holds the cursor to the rows whose first key part, the mail's ID, equals the one sought.
    c.setEqualParts(1);
    rt::Row row;
    while (c.next(row) == rt::NoError) {
      const CcrRecord r = recordOf<CcrRecord>(row);
      appendRecipient(to, r.R_NAME.clip(), r.R_CISADRESS.clip(), r.RECIPTYPE.clip());
    }
  }

  void convert(const rt::Row& row, uint32_t& counter) {
    // Clears the fields of the previous message, as the conversions set only those they have a
    // value for.
    NewHR.clear();
    NHR.INTERNAL = target;
    NHR.FOR_DESCRIPTION = def.FORUMTO;
    uint32_t source = 0;
    if (kind == KindMail) {
      const MailRecord m = recordOf<MailRecord>(row);
      source = m.MAILID;
      convertMail(m, counter);
    } else {
      const MsgNmbrRecord m = recordOf<MsgNmbrRecord>(row);
      source = m.MSGNUMBER;
      convertMessage(m);
    }
    // Looked up by the source's number but stored with NHR.MSGNUMBER, which for mail is a new one;
    // hence after the conversion.
    auto [from, to] = attached.equal_range(source);
    for (auto it = from; it != to; ++it) links.push_back({uint32_t{NHR.MSGNUMBER}, it->second});
    appendMessage();
  }
};

MergeSource::MergeSource(const MergeDefinition& definition, uint32_t targetId)
    : d_(std::make_unique<Impl>()) {
  d_->def = definition;
  d_->target = targetId;
  d_->kind = definition.TYPEFROM;
  d_->headers = d_->kind == KindMail ? &Mail : &MsgNmbr;
}

MergeSource::~MergeSource() = default;

std::vector<int> MergeSource::files(uint8_t kind) {
  switch (kind) {
    case KindMail: return {FnMail, FnMsgText, FnPerson, FnCCR, FnPLINK, FnCodes, FnSIndex};
    case KindForum:
      return {FnMsgNmbr, FnMsgText, FnPerson, FnSections, FnThreads, FnPLINK, FnCodes, FnSIndex};
    case KindNews:
      return {FnMsgNmbr, FnMsgText, FnPerson, FnSections, FnThreads, FnPLINK, FnMsgString,
              FnCodes, FnSIndex};
    default: return {};
  }
}

void MergeSource::begin() {
  Impl& d = *d_;
  // Mail has no sections, and files() does not list Sections for it.
  if (d.kind != KindMail)
    eachRow<SectionsRecord>(Sections, [&](const SectionsRecord& s) {
      d.sections[uint32_t{s.SECSYSID}] = {s.SECTIONNUMBER, s.DESCRIPTION.clip()};
    });
  eachRow<CodesRecord>(Codes, [&](const CodesRecord& c) { d.topics.push_back(c); });
  eachRow<SIndexRecord>(SIndex, [&](const SIndexRecord& s) { d.attached.emplace(uint32_t{s.MSGNUMBER}, uint32_t{s.ID}); });
  MsgText.setMemosUnread(false);
}

// Converts up to n headers and returns whether more may follow. n must be at least 1: with 0 it
// would return true without moving on.
bool MergeSource::next(int32_t n, uint32_t& counter) {
  Impl& d = *d_;
  rt::Cursor c(*d.headers, nullptr);
  c.setWithMemos(false);
  if (d.started) c.seekAfter(d.last.data(), d.lastPos);
  else c.toStart();
  std::vector<rt::Row> rows;
  rt::Row row;
  while (static_cast<int32_t>(rows.size()) < n && c.next(row) == rt::NoError)
    rows.push_back(std::move(row));
  for (const rt::Row& r : rows) {
    d.convert(r, counter);
    // Moved on after each header, so the next call starts behind the last one converted.
    d.last = r.image;
    d.lastPos = r.position;
    d.started = true;
    d.done += 1;
  }
  // A full batch counts as more to come: 60 headers at 30 a call give true, true, then false from
  // an empty third call.
  return static_cast<int32_t>(rows.size()) == n;
}

double MergeSource::done() const { return d_->done; }
const std::vector<CodesRecord>& MergeSource::topics() const { return d_->topics; }
const std::vector<MergeLink>& MergeSource::links() const { return d_->links; }

}  // namespace vm::import

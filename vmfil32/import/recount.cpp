#include "vmfil32/import/recount.h"

#include <cstring>
#include <memory>
#include <string>
#include <limits>
#include <string_view>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/records/joblock.h"
#include "runtime/records/transaction.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/import/support.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/tickbudget.h"

namespace {

[[maybe_unused]] const bool registered =
    vm::registerSemaProcedure(SemaFFromToMsg, [] { return FFromToMsg(); });

constexpr std::size_t kShort = 10;

// The key of one side of a person's headers and the image it starts from.
struct SideStart {
  const rt::Key* key;
  std::string image;
};

SideStart sideStart(bool mail, bool sent, uint32_t id, const rt::Str<25>& last) {
  const std::string_view alpha = last.view().substr(0, kShort);
  if (mail) {
    MailRecord r{};
    r.FROMALPHA = alpha;
    r.TOALPHA = alpha;
    r.FROMID = r.TOID = id;
    r.DATE = r.TIME = std::numeric_limits<int32_t>::max();
    r.MAILID = std::numeric_limits<uint32_t>::max();
    return {sent ? &MAI_FromKey : &MAI_ToKey, std::string(reinterpret_cast<const char*>(&r), sizeof r)};
  }
  MsgNmbrRecord r{};
  r.FROMALPHA = alpha;
  r.TOALPHA = alpha;
  r.FROMID = r.TOID = id;
  r.MSGNUMBER = std::numeric_limits<uint32_t>::max();
  return {sent ? &MSG_FromKey : &MSG_ToKey, std::string(reinterpret_cast<const char*>(&r), sizeof r)};
}

// The short name and ID of a header on one side.
void sideOf(bool mail, bool sent, const std::string& image, rt::Str<kShort>& alpha, uint32_t& id) {
  if (mail) {
    MailRecord r;
    std::memcpy(&r, image.data(), sizeof r);
    alpha = sent ? r.FROMALPHA : r.TOALPHA;
    id = sent ? r.FROMID : r.TOID;
  } else {
    MsgNmbrRecord r;
    std::memcpy(&r, image.data(), sizeof r);
    alpha = sent ? r.FROMALPHA : r.TOALPHA;
    id = sent ? r.FROMID : r.TOID;
  }
}

uint8_t compare(uint32_t sent, uint32_t received) {
  if (sent == uint32_t{PER.FROMCOUNT} && received == uint32_t{PER.TOCOUNT}) return RecountSame;
  PER.FROMCOUNT = sent;
  PER.TOCOUNT = received;
  return RecountChanged;
}

}  // namespace

namespace vm::import {

PersonRecount::PersonRecount(bool mail)
    : mail_(mail), id_(PER.PERSONID), last_(PER.LASTNAME) {}

PersonRecount::~PersonRecount() = default;

bool PersonRecount::step(uint32_t rows) {
  while (side_ < 2) {
    const bool sent = side_ == 0;
    if (!cursor_) {
      const SideStart start = sideStart(mail_, sent, id_, last_);
      cursor_ = std::make_unique<rt::Cursor>(start.key->file(), start.key);
      cursor_->setKeyFieldsOnly(true);  // the short name and ID are parts of the key
      cursor_->seek(start.image.data());
    }
    const rt::Str<kShort> alpha(last_.view().substr(0, kShort));
    rt::Row row;
    bool more = false;
    while (cursor_->next(row) == rt::NoError) {
      rt::Str<kShort> a;
      uint32_t id = 0;
      sideOf(mail_, sent, row.image, a, id);
      if (id != id_ || rt::compareNoCase(a.view(), alpha.view()) != 0) break;
      if (a == alpha) ++counts_[side_];
      if (rows != 0 && --rows == 0) {
        more = true;
        break;
      }
    }
    if (more) return false;
    cursor_.reset();
    ++side_;
  }
  return true;
}

}  // namespace vm::import

namespace {

template <class Result>
uint8_t recountAtOnce(bool mail, Result result) {
  vm::import::PersonRecount r(mail);
  while (!r.step(0)) {
  }
  return result(r.sent(), r.received());
}

uint8_t mailResult(uint32_t sent, uint32_t received, uint8_t keepEmpty) {
  if (sent == 0 && received == 0) {
    if (keepEmpty == 0) return RecountNoMessages;
    if (keepEmpty != 1) return RecountSame;
    PER.FROMCOUNT = 0;
    PER.TOCOUNT = 0;
    return RecountChanged;
  }
  return compare(sent, received);
}

uint8_t messageResult(uint32_t sent, uint32_t received) {
  if (sent == 0 && received == 0) return RecountNoMessages;
  return compare(sent, received);
}

}  // namespace

uint8_t CFromToMail(uint8_t keepEmpty) {
  return recountAtOnce(true, [keepEmpty](uint32_t s, uint32_t r) { return mailResult(s, r, keepEmpty); });
}

uint8_t FFromToMsg() { return recountAtOnce(false, messageResult); }

namespace vm::import {

uint8_t PersonRecount::result(uint8_t keepEmpty) const {
  return mail_ ? mailResult(sent(), received(), keepEmpty) : messageResult(sent(), received());
}

namespace {

// Calls `each` with every record of `file` on `key` whose first
// `equalParts` key parts are those of `from` (with `keyOnly`, read from the
// key's index: only the key's fields are filled in).
template <class Record, class Each>
void forEachFrom(rt::RecordFile& file, const rt::Key& key, const Record& from, int equalParts, bool keyOnly,
                 Each each) {
  rt::Cursor c(file, &key);
  c.setWithMemos(false);
  c.setKeyFieldsOnly(keyOnly);
  c.seek(reinterpret_cast<const char*>(&from));
  c.setEqualParts(equalParts);
  rt::Row row;
  Record r;
  while (c.next(row) == rt::NoError) {
    std::memcpy(&r, row.image.data(), sizeof r);
    each(r);
  }
}

// The count of a thread or a section (packed records: the field by value).
template <class Record>
Counted setCount(Record& r, uint32_t n) {
  const Counted c{uint32_t{r.MSGCOUNT} != n, n == 0};
  r.MSGCOUNT = n;
  return c;
}

}  // namespace

Counted PersonRecount::setIn(PersonRecord& person) const {
  const Counted c{sent() != uint32_t{person.FROMCOUNT} || received() != uint32_t{person.TOCOUNT},
                  sent() == 0 && received() == 0};
  person.FROMCOUNT = sent();
  person.TOCOUNT = received();
  return c;
}

Counted countPerson(bool mail) {
  PersonRecount r(mail);
  while (!r.step(0)) {
  }
  return r.setIn(PER);
}

Counted countThread(ThreadsRecord& thread) {
  MsgNmbrRecord from{};
  from.THREADALPHA = thread.ALPHA;
  from.THREADNUMBER = thread.THREADNUMBER;
  uint32_t n = 0;
  forEachFrom(MsgNmbr, MSG_Threadkey, from, 2, true, [&n](const MsgNmbrRecord&) { ++n; });
  return setCount(thread, n);
}

Counted countSection(SectionsRecord& section) {
  ThreadsRecord from{};
  from.SECSYSID = section.SECSYSID;
  uint32_t n = 0;
  forEachFrom(Threads, THR_SecKey, from, 1, false, [&n](const ThreadsRecord& t) { n += t.MSGCOUNT; });
  return setCount(section, n);
}

namespace {

constexpr std::size_t kBatch = 200;
constexpr int kFrameSeconds = 5;

// The writes of one step: rows of one file and the fields they change.
struct Changes {
  std::string images;
  std::vector<int64_t> positions;
  void add(const void* image, std::size_t size, int64_t position) {
    images.append(static_cast<const char*>(image), size);
    positions.push_back(position);
  }
};

bool write(rt::RecordFile& file, const Changes& c, const std::vector<std::string>& fields) {
  if (c.positions.empty()) return true;
  if (rt::beginTransaction({&file}, kFrameSeconds) == rt::NoError &&
      file.putRows(c.images.data(), c.positions.data(), c.positions.size(), &fields) ==
          rt::NoError &&
      rt::commitTransaction() == rt::NoError)
    return true;
  const std::string why = rt::errorText();
  if (rt::inTransaction()) rt::rollbackTransaction();
  rt::ui::message("Transaction Frame Error!\r\n" + why + "\r\nThe last transaction is rolled back.",
                  "Warning!");
  return false;
}

}  // namespace

struct DatabaseRecount::Impl {
  enum Phase { CountPersons, CountThreads, CountSections, CountDatabase, Done };
  uint8_t kind;
  Phase phase = CountPersons;
  int64_t after = 0;  // the position of the row walked last in the current file
  int64_t walked = 0, total = -1;  // rows of the current file counted, of all (-1: not read yet)
  bool failed = false;

  rt::RecordFile* file() const {
    switch (phase) {
      case CountPersons: return &Person;
      case CountThreads: return &Threads;
      case CountSections: return &Sections;
      default: return nullptr;
    }
  }

  // The next batch of rows of a file in file order, after the last one.
  std::vector<rt::Row> batch(rt::RecordFile& file) {
    rt::Cursor c(file, nullptr);
    c.setWithMemos(false);
    std::string image(file.recordSize(), '\0');
    c.seekAfter(image.data(), after);
    std::vector<rt::Row> rows;
    rt::Row row;
    while (rows.size() < kBatch && c.next(row) == rt::NoError) rows.push_back(std::move(row));
    if (!rows.empty()) after = rows.back().position;
    if (total < 0) total = file.records();
    walked += static_cast<int64_t>(rows.size());
    return rows;
  }
  void next(Phase p) {
    phase = p;
    after = 0;
    walked = 0;
    total = -1;
  }

  // The batch of persons in hand: its rows, the one being counted (its
  // headers read a slice at a time) and the counts that changed so far,
  // written together once the last of them is counted.
  struct Persons {
    std::vector<rt::Row> rows;
    std::size_t at = 0;
    std::unique_ptr<PersonRecount> recount;
    Changes changes;
  };
  std::unique_ptr<Persons> persons;

  // Each person's counts from the headers that name it. A person of many
  // messages (a mail database's owner) is counted across steps: the step
  // ends when the budget is spent, within the person or between two, and
  // the next one goes on where it ended. Nothing is written before the
  // batch is counted whole, so a stop in between leaves the batch as it
  // was.
  bool countPersons(const TickBudget& budget) {
    if (!persons) {
      persons = std::make_unique<Persons>();
      persons->rows = batch(Person);
    }
    Persons& p = *persons;
    while (p.at < p.rows.size()) {
      const rt::Row& row = p.rows[p.at];
      PersonRecord person;
      std::memcpy(&person, row.image.data(), sizeof person);
      if (!p.recount) {
        PER = person;
        p.recount = std::make_unique<PersonRecount>(kind == KindMail);
      }
      while (!p.recount->step(kPersonRecountSlice))
        if (budget.spent()) return true;
      if (p.recount->setIn(person).changed) p.changes.add(&person, sizeof person, row.position);
      p.recount.reset();
      ++p.at;
      if (p.at < p.rows.size() && budget.spent()) return true;
    }
    static const std::vector<std::string> kFields{"FROMCOUNT", "TOCOUNT"};
    const std::unique_ptr<Persons> done = std::move(persons);
    if (done->rows.size() < kBatch) next(kind == KindMail ? CountDatabase : CountThreads);
    return write(Person, done->changes, kFields);
  }

  // The stored counts of a file's rows (a thread's or a section's) set to
  // the counted ones.
  template <class Record>
  bool counted(rt::RecordFile& file, Counted (*count)(Record&), Phase then) {
    std::vector<rt::Row> rows = batch(file);
    Changes c;
    Record r;
    for (const rt::Row& row : rows) {
      std::memcpy(&r, row.image.data(), sizeof r);
      if (count(r).changed) c.add(&r, sizeof r, row.position);
    }
    static const std::vector<std::string> kFields{"MSGCOUNT"};
    if (rows.size() < kBatch) next(then);
    return write(file, c, kFields);
  }

  bool database() {
    next(Done);
    return ImportOpenTemp(kind == KindMail ? OpenTempCountMail : OpenTempCountMsgNmbr) == 1;
  }

  bool step(const TickBudget& budget) {
    switch (phase) {
      case CountPersons: return countPersons(budget);
      case CountThreads: return counted<ThreadsRecord>(Threads, countThread, CountSections);
      case CountSections: return counted<SectionsRecord>(Sections, countSection, CountDatabase);
      case CountDatabase: return database();
      default: return true;
    }
  }
};

DatabaseRecount::DatabaseRecount(uint8_t kind) : d_(std::make_unique<Impl>()) { d_->kind = kind; }
DatabaseRecount::~DatabaseRecount() = default;

bool DatabaseRecount::failed() const { return d_->failed; }

const char* DatabaseRecount::status() const {
  switch (d_->phase) {
    case Impl::CountPersons: return "Updating message counts per person";
    case Impl::CountThreads: return "Updating message counts per thread";
    default: return "Updating message counts per section";
  }
}

int64_t DatabaseRecount::counted() const { return d_->walked; }

int64_t DatabaseRecount::total() const {
  if (d_->total < 0) {
    rt::RecordFile* f = d_->file();
    d_->total = f ? f->records() : 0;
  }
  return d_->total;
}

bool DatabaseRecount::step(const TickBudget& budget) {
  while (d_->phase != Impl::Done && !d_->failed) {
    if (!d_->step(budget)) d_->failed = true;
    if (budget.spent()) break;
  }
  return d_->phase == Impl::Done || d_->failed;
}

bool recountDatabase(uint8_t kind) {
  DatabaseRecount recount(kind);
  while (!recount.step(TickBudget())) {
  }
  return !recount.failed();
}

bool lockCountsOf(rt::JobLock& lock) {
  const std::string dir = vm::nativePath(Mem.FileDir.view()) + "/" + Mem.Dirnamn.clip();
  return lock.take(vm::resolveCase(dir), "STORING") || rt::errorCode() != rt::ErrFileLocked;
}

PendingCountsRepair::PendingCountsRepair(JobHost& host) : host_(host) {}

PendingCountsRepair::~PendingCountsRepair() { stop(); }

void PendingCountsRepair::files(uint8_t operation) const {
  if (kind_ == KindMail)
    OP_CLOSE(operation, FnPerson, FnMail, FnForums);
  else
    OP_CLOSE(operation, FnPerson, FnMsgNmbr, FnThreads, FnSections, FnForums);
}

bool PendingCountsRepair::begin() {
  if ((int32_t{FOR.LOWDATE} & MarkCountsPending) == 0) return false;
  if (!lockCountsOf(lock_) || !lock_.held()) return false;  // a pass of another program holds them
  kind_ = FOR.TYPE;
  database_ = FOR.ID;
  files(OpOpenShared);
  if (vm::openRefused()) {
    // Files another program holds (the open said so): the counts wait,
    // marked, for the next open; none of the files is open, so nothing is
    // counted from headers that cannot be read.
    lock_.release();
    return false;
  }
  recount_ = std::make_unique<DatabaseRecount>(kind_);
  show();
  host_.runTimer(true);
  return true;
}

void PendingCountsRepair::tick() {
  if (!recount_) return;
  const bool ended = recount_->step(TickBudget());
  show();
  if (!ended) return;
  repaired_ = !recount_->failed() && vm::setDatabaseMark(database_, MarkCountsPending, false);
  end();
}

void PendingCountsRepair::show() {
  host_.showStatus(recount_->status());
  host_.showProgress(static_cast<double>(recount_->counted()),
                     static_cast<double>(recount_->total()));
}

// Every batch counted is written: nothing is left to roll back.
void PendingCountsRepair::stop() {
  if (recount_) end();
}

void PendingCountsRepair::end() {
  recount_.reset();
  files(OpCloseCounted);
  lock_.release();
  host_.runTimer(false);
  host_.jobEnded();
}

void finishPendingCounts() {
  RepairBox box(" Message Counting ");
  PendingCountsRepair repair(box);
  if (repair.begin()) box.run(repair);
}

}  // namespace vm::import

#include "vmfil32/import/storing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/records/joblock.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/threadreads.h"
#include "runtime/records/transaction.h"
#include "runtime/text/str.h"
#include "runtime/ui/message.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/import/jobframe.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/storemsg.h"
#include "vmfil32/import/support.h"
#include "vmfil32/import/targets.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/tickbudget.h"

namespace vm::import {

namespace {

constexpr int kFrameSeconds = 5;
constexpr uint32_t kCounterEvery = 100;
constexpr std::size_t kRowsAhead = 400;  // about the messages of a frame

const char* kCountingPersons = "Counting messages per person";

// The files of a target, by number: Mail, MsgText, Person, CCR, PLINK and
// SIndex for mail; MsgNmbr, MsgText, Person, Sections, Threads and PLINK for
// a forum, and MsgString for a newsgroup.
std::vector<int> fileSet(uint8_t kind) {
  switch (kind) {
    case KindMail: return {13, 4, 5, 17, 23, 9};
    case KindForum: return {3, 4, 5, 6, 7, 23};
    case KindNews: return {3, 4, 5, 6, 7, 23, 25};
    default: return {};
  }
}

struct Section {
  uint8_t number = 0;
  rt::Str<30> name;
  uint32_t id = 0;
};

bool sectionBefore(const Section& a, uint8_t number, std::string_view name) {
  if (a.number != number) return a.number < number;
  return a.name.view() < name;
}

// One entry of a count list, as the counting phases apply it.
// The counts are changes: a message stored again with reimport that moved
// to another thread, section or person takes one from the old.
struct CountRow {
  uint32_t id = 0;
  int64_t first = 0;   // sent (persons) or messages (threads, sections)
  int64_t second = 0;  // received (persons)
};

struct PersonCount {
  int64_t from = 0, to = 0;
};

// A stored count changed by `delta`, within the range of the field.
uint32_t changedCount(uint32_t stored, int64_t delta) {
  return static_cast<uint32_t>(std::clamp<int64_t>(int64_t{stored} + delta, 0, UINT32_MAX));
}

// A walk of a file in key order across ticks: rows are read in short
// batches and held until they are taken, so that the writes between two
// rows never throw away rows read ahead. Rows may also be read ahead while
// a commit of other stores runs; the walk hands them out first.
class Walk {
 public:
  Walk(rt::RecordFile& file, const rt::Key& key, bool memos) : file_(file), key_(key), memos_(memos) {}
  // From the first row at or after the key values of `from`; nullptr: from the start.
  void restart(const char* from) {
    if (from) start_.assign(from, file_.recordSize());
    else start_.clear();
    started_ = false;
    ahead_.clear();
  }
  // The next row, read with up to `batch` - 1 more when none is held;
  // false at the end (or on a read error).
  bool next(rt::Row& row, std::size_t batch) {
    if (ahead_.empty()) readAhead(batch);
    if (ahead_.empty()) return false;
    row = std::move(ahead_.front());
    ahead_.pop_front();
    return true;
  }
  // Up to n rows read now, unless rows are held.
  void readAhead(std::size_t n) {
    if (!ahead_.empty()) return;
    rt::Cursor c(file_, &key_);
    c.setWithMemos(memos_);
    if (started_) c.seekAfter(last_.data(), lastPos_);
    else if (start_.empty()) c.toStart();
    else c.seek(start_.data());
    rt::Row row;
    for (std::size_t i = 0; i < n && c.next(row) == rt::NoError; ++i) {
      last_ = row.image;
      lastPos_ = row.position;
      started_ = true;
      ahead_.push_back(std::move(row));
    }
  }
  // Into the file's record buffer.
  void load(const rt::Row& row) {
    std::memcpy(file_.buffer(), row.image.data(), file_.recordSize());
    for (std::size_t i = 0; i < row.memos.size(); ++i) file_.memo(static_cast<int>(i)) = row.memos[i];
  }

 private:
  rt::RecordFile& file_;
  const rt::Key& key_;
  bool memos_;
  std::string start_, last_;  // where the walk begins; the last row read
  int64_t lastPos_ = 0;
  bool started_ = false;
  std::deque<rt::Row> ahead_;  // read and not taken yet
};

}  // namespace

struct StoringPass::Impl {
  rt::JobId job = rt::newJobId();
  uint8_t phase = PhaseNextTarget;
  uint32_t targetId = 0;
  uint8_t kind = 0;
  std::vector<int> files;
  bool countsLost = false;
  bool recountAll = false;  // the target was marked before this pass: counted whole
  std::unique_ptr<DatabaseRecount> recount;
  rt::JobLock countsLock;  // held while this pass owns the target's mark
  int32_t tickCount = 0;
  std::vector<Section> sections;
  std::map<uint32_t, PersonCount> persons;
  std::map<uint32_t, int64_t> threads, sectionCounts;
  std::vector<CountRow> work;
  std::size_t queueIndex = 0;
  Walk messages{NewHR, NHR_MSGKEY, true};
  Walk copies{TempCC, CCT_IDKEY, false};
  uint32_t lastMailId = 0;
  bool mailMissing = false;
  double done = 0, total = 0;            // the bar of the stored messages
  double copiesDone = 0, copiesTotal = 0;  // the bar of the carbon-copy phase
  // The count of the target's header file on its thread: the messages it
  // held before (at its selection) or its message count (at its end). The
  // ticks wait for it; the tick that finds it done goes on.
  std::unique_ptr<rt::RecordCount> headerCount;
  bool countAtEnd = false;
  bool countsRightAtEnd = false;

  // ---- frames ----

  JobFrame frame;
  // New persons, threads and sections take IDs from blocks reserved outside the frame.
  std::optional<vm::IdBlockScope> ids;
  bool openFrame(const std::vector<rt::RecordFile*>& files) { return frame.open(files); }
  bool commit() { return frame.commit(); }

  void closeFiles() {
    for (int n : files) OP_CLOSE(OpCloseCounted, n);
    files.clear();
    countsLock.release();
  }
  // False when an open is refused (its box said why).
  bool openFiles() {
    files = fileSet(kind);
    bool opened = true;
    for (int n : files) {
      OP_CLOSE(OpOpenShared, n);
      opened = opened && !vm::openRefused();
    }
    return opened;
  }
  void freeLists() {
    persons.clear();
    threads.clear();
    sectionCounts.clear();
    work.clear();
    work.shrink_to_fit();
  }

  // ---- 102: the next target ----

  uint8_t nextTarget(StoringJob& e) {
    Targets& queue = e.targets();
    if (queue.empty()) {
      closeFiles();
      ids.reset();
      phase = PhaseIndex;
      return StateStoring;
    }
    const Target t = queue.front();
    uint32_t id = 0;
    uint8_t k = 0, active = 0;
    if (TargetReg(TargetSelect, queue, t.DESCRIPTION.clip(), id, k, active) == 0)
      return StoringFailed;
    closeFiles();
    targetId = t.ID;
    kind = t.FORUMTYPE;
    if (!openFiles()) return StoringFailed;
    if (!ids) ids.emplace();
    queue.erase(queue.begin());
    sections.clear();
    countHeaders(false);
    return awaitHeaderCount(e);
  }

  rt::RecordFile& headerFile() const { return kind == KindMail ? Mail : MsgNmbr; }

  void countHeaders(bool atEnd) {
    headerCount = std::make_unique<rt::RecordCount>(headerFile());
    countAtEnd = atEnd;
  }

  // The header count, awaited while the tick's budget lasts (one batch a
  // tick: until it ends); once it is done the selected target is taken up,
  // or the ended one gets its message count.
  uint8_t awaitHeaderCount(StoringJob& e) {
    const bool untilEnded = vm::tickBudgetMilliseconds() == 0;
    if (!headerCount->await([&] { return untilEnded || !e.tickBudget().spent(); })) return StateStoring;
    const int64_t n = headerCount->finish();
    headerCount.reset();
    return countAtEnd ? endTarget(n) : takeTarget(e, n);
  }

  uint8_t takeTarget(StoringJob& e, int64_t headers) {
    ProgressExisting = static_cast<uint32_t>(std::max<int64_t>(headers, 0));
    if (kind != KindMail) loadSections();
    if (total == 0) total = static_cast<double>(std::max<int64_t>(NewHR.records(), 0));
    e.showCounters();
    phase = PhaseStore;
    freeLists();
    countsLost = false;
    lockCountsOf(countsLock);
    recountAll = (vm::databaseMarks(targetId) & MarkCountsPending) != 0;
    if (!vm::setDatabaseMark(targetId, MarkCountsPending, true)) return StoringFailed;
    tickCount = 0;
    NewHR.clear();
    NHR.INTERNAL = targetId;
    NHR.MSGNUMBER = 0;
    messages.restart(NewHR.buffer());
    return StateStoring;
  }

  void loadSections() {
    rt::Cursor c(Sections, nullptr);
    c.setWithMemos(false);
    rt::Row row;
    SectionsRecord r;
    while (c.next(row) == rt::NoError) {
      std::memcpy(&r, row.image.data(), sizeof r);
      Section s;
      s.number = r.SECTIONNUMBER;
      s.name = r.DESCRIPTION;
      s.id = r.SECSYSID;
      sections.push_back(s);
    }
    std::sort(sections.begin(), sections.end(), [](const Section& a, const Section& b) {
      return sectionBefore(a, b.number, b.name.view());
    });
  }

  // ---- 0: storing ----

  // Batch after batch while the tick's budget lasts.
  uint8_t storeBatch(StoringJob& e) {
    bool end = false;
    do {
      if (!openFrame(storingFrame(kind))) return StoringFailed;
      if (!storeRows(e, end)) return StoringFailed;
      if (end) break;
      if (!frame.startCommitWhenFull(e.tickBudget(), [this] { readRowsAhead(); })) return StoringFailed;
    } while (!frame.commitStarted() && !e.tickBudget().spent());
    e.showProgress(done, total);
    e.showCounters();
    if (end) return endOfTarget(e);
    if (!importSpaceOk(ImportSpace::Database)) return commit() ? uint8_t{StateFinish} : StoringFailed;
    return StateStoring;
  }

  // One batch of the target's rows; `end` once they are all stored.
  bool storeRows(StoringJob& e, bool& end) {
    const int32_t perTick = e.recordsPerTick();
    const std::size_t wanted = static_cast<std::size_t>(std::max(perTick + 1 - tickCount, 1));
    end = false;
    rt::Row row;
    for (std::size_t i = 0; i < wanted; ++i) {
      if (!messages.next(row, wanted - i)) {
        end = true;
        break;
      }
      messages.load(row);
      if (uint32_t{NHR.INTERNAL} != targetId) {
        end = true;
        break;
      }
      ++done;
      if (!storeOne(e)) return false;
      if (++tickCount > perTick) tickCount = 0;
    }
    return true;
  }

  // While a commit of the target's stores runs, the next frame's rows of
  // the temporary file (a store of its own) are read.
  void readRowsAhead() { messages.readAhead(kRowsAhead); }

  bool storeOne(StoringJob& e) {
    if (kind == KindForum && e.skipsStoredForumNumbers() && storedForumNumber(NHR.MSGNUMBER)) {
      ++ProgressSkipped;
      return true;
    }
    uint32_t sectionId = 0;
    if (kind != KindMail && !resolveSection(sectionId)) return false;
    uint8_t isNew = 0;
    uint32_t sender = 0, thread = 0, receiver = 0;
    switch (StoreImpMsg(kind, sectionId, isNew, sender, e.importTime(), e.importDate(), thread,
                        receiver)) {
      case StoreSkipped: ++ProgressSkipped; return true;
      case StoreStored: break;
      default: return false;
    }
    if (++ProgressNew % kCounterEvery == 0) e.showCounters();
    frame.changedOne();
    if (kind == KindMail || isNew == 1)
      addCounts(sender, receiver, thread, sectionId);
    else if (const MsgNmbrRecord* old = ReplacedHeader())
      moveCounts(*old, sender, receiver, thread, sectionId);
    return true;
  }

  static bool storedForumNumber(uint32_t number) {
    MsgNmbr.clear();
    MSG.MSGNUMBER = number;
    return MsgNmbr.get(MSG_IdKey) == rt::NoError;
  }

  // The section of the message in NHR: a forum's by number and name, a
  // newsgroup's first; a new one is added.
  bool resolveSection(uint32_t& id) {
    if (kind == KindNews && !sections.empty()) {
      id = sections.front().id;
      return true;
    }
    const uint8_t number = NHR.SECTIONNUMBER;
    const rt::Str<30> name = NHR.SEC_DESCRIPTION;
    auto it = std::lower_bound(sections.begin(), sections.end(), 0, [&](const Section& s, int) {
      return sectionBefore(s, number, name.view());
    });
    if (kind != KindNews && it != sections.end() && it->number == number && it->name == name) {
      id = it->id;
      return true;
    }
    uint32_t newId = 1;
    if (kind != KindNews && (newId = NextNr()) == 0) {
      rt::rollbackTransaction();
      return false;
    }
    Sections.clear();
    SEC.SECTIONNUMBER = number;
    SEC.SECSYSID = newId;
    SEC.DESCRIPTION = name;
    SEC.MSGCOUNT = 0;
    SEC.DUMMY = 0;
    if (!UppDat(Sections, UpdAdd, UpdRollback)) return false;
    Section s;
    s.number = number;
    s.name = name;
    s.id = newId;
    sections.insert(it, s);
    id = newId;
    return true;
  }

  // A list could not grow: no list grows for this target any more.
  void loseCounts() {
    freeLists();
    countsLost = true;
    rt::setError(rt::ErrOutOfMemory);
    QError(UpdRelease);
  }

  // Once a list could not grow, no list grows for this target any more.
  void addCounts(uint32_t sender, uint32_t receiver, uint32_t thread, uint32_t section) {
    if (countsLost) return;
    try {
      ++persons[sender].from;
      ++persons[receiver].to;
      if (kind != KindMail) {
        ++threads[thread];
        ++sectionCounts[section];
      }
    } catch (const std::bad_alloc&) {
      loseCounts();
    }
  }

  // A message stored again: what it left is counted off, what it joined on.
  void moveCounts(const MsgNmbrRecord& old, uint32_t sender, uint32_t receiver, uint32_t thread,
                  uint32_t section) {
    if (countsLost) return;
    try {
      if (const uint32_t was = old.FROMID; was != sender) {
        --persons[was].from;
        ++persons[sender].from;
      }
      if (const uint32_t was = old.TOID; was != receiver) {
        --persons[was].to;
        ++persons[receiver].to;
      }
      if (const uint32_t was = old.THREADNUMBER; was != thread) {
        --threads[was];
        ++threads[thread];
      }
      if (const uint32_t was = old.SECSYSID; was != section) {
        --sectionCounts[was];
        ++sectionCounts[section];
      }
    } catch (const std::bad_alloc&) {
      loseCounts();
    }
  }

  uint8_t endOfTarget(StoringJob& e) {
    phase = PhaseCountPersons;
    if (kind == KindMail && TempCC.hasRecords() > 0) {
      TempCC.flush();
      TempCC.endStream();
      int err = TempCC.lock(kFrameSeconds);
      if (err == rt::NoError) err = TempCC.buildKeys();
      TempCC.unlock();
      if (err == rt::NoError || err == rt::ErrDuplicateKey) {
        phase = PhaseCarbonCopies;
        copiesDone = 0;
        copiesTotal = static_cast<double>(std::max<int64_t>(TempCC.records(), 0));
        e.showProgress(0, copiesTotal);
        lastMailId = 0;
        mailMissing = false;
        copies.restart(nullptr);
        e.showStatus("Adding InBox CarbonCopies");
      }
    }
    if (phase == PhaseCountPersons) e.showStatus(kCountingPersons);
    e.showCounters();
    queueIndex = 0;
    return frame.startCommit() ? uint8_t{StateStoring} : StoringFailed;
  }

  // ---- 22: carbon copies ----

  uint8_t carbonCopies(StoringJob& e) {
    const int32_t perTick = e.recordsPerTick();
    bool end = false;
    do {
      if (!openFrame({&Mail, &CCRFile})) return StoringFailed;
      if (!copyBatch(perTick, end)) return StoringFailed;
      if (!end && !frame.startCommitWhenFull(e.tickBudget())) return StoringFailed;
    } while (!end && !frame.commitStarted() && !e.tickBudget().spent());
    e.showProgress(copiesDone, copiesTotal);
    if (end) {
      queueIndex = 0;
      phase = PhaseCountPersons;
      e.showStatus(kCountingPersons);
    }
    if (!end) return frame.startCommit() ? uint8_t{StateStoring} : StoringFailed;
    if (!commit()) return StoringFailed;
    if (CCRFile.lock(kFrameSeconds) == rt::NoError) {
      CCRFile.buildKeys();
      CCRFile.unlock();
    }
    return StateStoring;
  }

  // TempCC rows until `perTick` rows were appended, or `end` of them.
  bool copyBatch(int32_t perTick, bool& end) {
    bool tickDone = false;
    end = false;
    rt::Row row;
    while (!tickDone) {
      if (!copies.next(row, static_cast<std::size_t>(perTick + 1))) {
        end = true;
        break;
      }
      copies.load(row);
      if (!copyOne(perTick, tickDone)) return false;
    }
    return true;
  }

  // One TempCC row (in CCT); `tickDone` when an appended row ends the tick.
  bool copyOne(int32_t perTick, bool& tickDone) {
    ++copiesDone;
    ++tickCount;
    frame.changedOne();
    const uint32_t mailId = CCT.MAILID;
    if (mailId != lastMailId) {
      lastMailId = mailId;
      Mail.clear();
      MAI.MAILID = mailId;
      mailMissing = Mail.get(MAI_IdKey) != rt::NoError;
      if (!mailMissing) {
        MAI.CCR = 1;
        if (!UppDat(Mail, UpdPut, UpdRollback)) return false;
      }
    }
    if (mailMissing) return true;
    std::string none, address = CCT.R_CISADRESS.clip();
    uint8_t notOwner = 1;
    OwnAddr(OwnAddrIsOwner, 0, none, notOwner, address);
    if (notOwner == 0) return true;
    CCRFile.clear();
    CCR.MAILID = mailId;
    CCR.R_NAME = CCT.R_NAME;
    CCR.R_CISADRESS = CCT.R_CISADRESS;
    CCR.RECIPTYPE = CCT.RECIPTYPE;
    if (!UppDat(CCRFile, UpdAppend, UpdRollback)) return false;
    if (tickCount > perTick) {
      tickCount = 0;
      tickDone = true;
    }
    return true;
  }

  // ---- 1, 6, 12: counts ----

  void takeWork() {
    work.clear();
    if (phase == PhaseCountPersons)
      for (const auto& [id, c] : persons) work.push_back({id, c.from, c.to});
    else
      for (const auto& [id, n] : phase == PhaseCountThreads ? threads : sectionCounts)
        work.push_back({id, n, 0});
  }

  bool apply(const CountRow& r) {
    if (phase == PhaseCountPersons) {
      Person.clear();
      PER.PERSONID = r.id;
      if (Person.get(PER_PersonKey) != rt::NoError) return true;
      PER.FROMCOUNT = changedCount(PER.FROMCOUNT, r.first);
      PER.TOCOUNT = changedCount(PER.TOCOUNT, r.second);
      return UppDat(Person, UpdPut, UpdRollback);
    }
    if (phase == PhaseCountThreads) {
      Threads.clear();
      THR.THREADNUMBER = r.id;
      if (Threads.get(THR_ThreadKey) != rt::NoError) return true;
      THR.MSGCOUNT = changedCount(THR.MSGCOUNT, r.first);
      return UppDat(Threads, UpdPut, UpdRollback);
    }
    Sections.clear();
    SEC.SECSYSID = r.id;
    if (Sections.get(SEC_SysIdKey) != rt::NoError) return true;
    SEC.MSGCOUNT = changedCount(SEC.MSGCOUNT, r.first);
    return UppDat(Sections, UpdPut, UpdRollback);
  }

  // Rows of the count list until more than `perTick` were applied.
  bool countBatch(int32_t perTick) {
    while (queueIndex < work.size()) {
      const CountRow r = work[queueIndex++];
      ++tickCount;
      frame.changedOne();
      if (!apply(r)) return false;
      if (tickCount > perTick) {
        tickCount = 0;
        break;
      }
    }
    return true;
  }

  uint8_t count(StoringJob& e) {
    if (phase == PhaseCountPersons && (countsLost || recountAll)) {
      freeLists();
      phase = PhaseRecount;
      recount = std::make_unique<DatabaseRecount>(kind);
      e.showStatus(kCountingPersons);
      return StateStoring;
    }
    if (queueIndex == 0) takeWork();
    rt::RecordFile& file = phase == PhaseCountPersons  ? Person
                           : phase == PhaseCountThreads ? Threads
                                                        : Sections;
    const int32_t perTick = e.recordsPerTick();
    do {
      if (!openFrame({&file})) return StoringFailed;
      if (!countBatch(perTick)) return StoringFailed;
      if (queueIndex < work.size() && !frame.startCommitWhenFull(e.tickBudget()))
        return StoringFailed;
    } while (queueIndex < work.size() && !frame.commitStarted() && !e.tickBudget().spent());
    if (queueIndex < work.size()) return frame.startCommit() ? uint8_t{StateStoring} : StoringFailed;
    if (!commit()) return StoringFailed;
    queueIndex = 0;
    work.clear();
    if (phase == PhaseCountPersons && kind != KindMail) {
      phase = PhaseCountThreads;
      e.showStatus("Counting messages per thread");
      return StateStoring;
    }
    // A newsgroup's one section is counted as a forum's sections are.
    if (phase == PhaseCountThreads) {
      phase = PhaseCountSections;
      e.showStatus("Counting messages per section");
      return StateStoring;
    }
    return finishTarget(e, true);
  }

  // ---- 30: the whole database counted again ----

  uint8_t recountStep(StoringJob& e) {
    if (!recount->step(e.tickBudget())) return StateStoring;
    const bool failed = recount->failed();
    recount.reset();
    if (failed) return StoringFailed;
    return finishTarget(e, true);
  }

  // The topic the pass attached to every mail it stored counts its
  // messages again (a count left stale until the topics window recounts
  // would show in every topic lookup).
  void countImportTopic() {
    OP_CLOSE(OpOpenShared, FnCodes);
    if (vm::openRefused()) return;
    const auto id = static_cast<uint32_t>(ImportTopic);
    Codes.set(nullptr);
    while (Codes.next() == rt::NoError) {
      if (COD.TYPE != CodeTopic || uint32_t{COD.ID} != id) continue;
      const uint32_t attached = TopicLinks(id);
      if (attached != COD.COUNT) {
        COD.COUNT = attached;
        UppDat(Codes, UpdPut, UpdRelease);
      }
      break;
    }
    OP_CLOSE(OpCloseCounted, FnCodes);
  }

  // The database's message count; the mark goes once every count is
  // right again; then the next target.
  uint8_t finishTarget(StoringJob& e, bool countsRight) {
    if (kind == KindMail && ImportTopic != 0) countImportTopic();
    countsRightAtEnd = countsRight;
    e.showStatus("Importing messages");
    phase = PhaseNextTarget;
    countHeaders(true);
    return awaitHeaderCount(e);
  }

  uint8_t endTarget(int64_t headers) {
    if (writeMessageCount(headers) == 1 && countsRightAtEnd)
      vm::setDatabaseMark(targetId, MarkCountsPending, false);
    countsLock.release();
    return StateStoring;
  }

  // ---- 88: the already-imported index ----

  uint8_t buildIndex(StoringJob& e) {
    if (ImportReimport == 0) {
      e.showStatus("Building SaveFile Index!");
      int err = SaveFile.lock(kFrameSeconds);
      if (err == rt::NoError) err = SaveFile.buildKeys();
      if (err != rt::NoError && err != rt::ErrDuplicateKey) {
        rt::ui::message(rt::errorText() + "\r\n" + "Message SaveFile can not be built!",
                        "Key Build Error!");
        SaveFile.unlock();
        return StateFinish;
      }
      SaveFile.unlock();
    }
    e.setResult(1);
    return StateFinish;
  }
};

StoringPass::StoringPass() : d_(std::make_unique<Impl>()) {}
StoringPass::~StoringPass() = default;

uint8_t StoringPass::phase() const { return d_->phase; }
bool StoringPass::countsLost() const { return d_->countsLost; }

uint8_t StoringPass::step(ImportEngine& e) { return run(e); }

uint8_t StoringPass::run(StoringJob& e) {
  rt::JobScope scope(d_->job);
  // The commit an earlier tick started: the stores are left alone until it
  // has ended. One batch a tick (a budget of 0) waits for it.
  if (d_->phase == PhaseStore && d_->frame.commitStarted()) d_->readRowsAhead();
  switch (d_->frame.awaitCommit(e.tickBudget(), vm::tickBudgetMilliseconds() == 0)) {
    case JobFrame::Commit::Running: return StateStoring;
    case JobFrame::Commit::Failed: return StoringFailed;
    case JobFrame::Commit::Ended: break;
  }
  if (d_->headerCount) return d_->awaitHeaderCount(e);
  switch (d_->phase) {
    case PhaseNextTarget: return d_->nextTarget(e);
    case PhaseStore: return d_->storeBatch(e);
    case PhaseCarbonCopies: return d_->carbonCopies(e);
    case PhaseCountPersons:
    case PhaseCountThreads:
    case PhaseCountSections: return d_->count(e);
    case PhaseRecount: return d_->recountStep(e);
    case PhaseIndex: return d_->buildIndex(e);
    default: return StateFinish;
  }
}

void StoringPass::abort() {
  rt::JobScope scope(d_->job);
  d_->commit();
}

void StoringPass::close() {
  rt::JobScope scope(d_->job);
  d_->commit();
  d_->headerCount.reset();
  d_->closeFiles();
  d_->ids.reset();
  d_->freeLists();
  d_->sections.clear();
}

}  // namespace vm::import

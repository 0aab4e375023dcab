// The next-ID check: the ID counter set one above the highest ID in use.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/records/threadreads.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/control_areas.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/rebuild.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/store/topic_files.h"

namespace vm {
namespace {

template <class Record>
Record recordOf(const rt::Row& row) {
  Record r;
  std::memcpy(static_cast<void*>(&r), row.image.data(), sizeof r);
  return r;
}

// The ID of the last entry of an ascending ID key, or of the first of a
// descending one: the highest the file holds.
template <class Record, class Field>
uint32_t highestByKey(rt::RecordFile& file, const rt::Key& key, bool descending, Field field) {
  rt::Cursor c(file, &key);
  c.setWithMemos(false);
  rt::Row r;
  if (descending) {
    c.toStart();
    if (c.next(r) != rt::NoError) return 0;
  } else {
    c.toEnd();
    if (c.previous(r) != rt::NoError) return 0;
  }
  return field(recordOf<Record>(r));
}

// Topics have no ID key: the whole file is read.
uint32_t highestTopic() {
  rt::Cursor c(Codes, nullptr);
  rt::Row r;
  uint32_t highest = 0;
  while (c.next(r) == rt::NoError) highest = std::max(highest, uint32_t{recordOf<CodesRecord>(r).ID});
  return highest;
}

// The highest ID that the open file holds.
uint32_t highestOf(int number) {
  switch (number) {
    case FnMsgText:
      return highestByKey<MsgTextRecord>(MsgText, TXT_IdKey, false,
                                         [](const auto& r) { return r.MSGNUMBER; });
    case FnMsgNmbr:
      return highestByKey<MsgNmbrRecord>(MsgNmbr, MSG_IdKey, true,
                                         [](const auto& r) { return r.MSGNUMBER; });
    case FnMail:
      return highestByKey<MailRecord>(Mail, MAI_IdKey, true, [](const auto& r) { return r.MAILID; });
    case FnMsgString:
      return highestByKey<MsgStringRecord>(MsgString, MST_IDKey, false,
                                           [](const auto& r) { return r.MSGNUMBER; });
    case FnPerson:
      return highestByKey<PersonRecord>(Person, PER_PersonKey, false,
                                        [](const auto& r) { return r.PERSONID; });
    case FnThreads:
      return highestByKey<ThreadsRecord>(Threads, THR_ThreadKey, false,
                                         [](const auto& r) { return r.THREADNUMBER; });
    case FnSections:
      return highestByKey<SectionsRecord>(Sections, SEC_SysIdKey, false,
                                          [](const auto& r) { return r.SECSYSID; });
    case FnCodes: return highestTopic();
    case FnForums:
      return highestByKey<ForumsRecord>(Forums, FOR_ForumKey, false,
                                        [](const auto& r) { return r.ID; });
    case FnTasks:
      return highestByKey<TasksRecord>(Tasks, TAS_IDKEY, false, [](const auto& r) { return r.ID; });
    case FnBatches:
      return highestByKey<BatchesRecord>(Batches, BAT_IDKEY, false,
                                         [](const auto& r) { return r.ID; });
    default: return 0;
  }
}

// The files of each kind that hold IDs given out by the counter.
std::initializer_list<int> idFilesOf(uint8_t kind) {
  static const std::initializer_list<int> mail = {FnMsgText, FnMail, FnPerson, FnCodes};
  static const std::initializer_list<int> forum = {FnMsgNmbr, FnMsgText, FnPerson,
                                                   FnCodes,   FnThreads, FnSections};
  static const std::initializer_list<int> news = {FnMsgNmbr, FnMsgText, FnPerson, FnCodes,
                                                  FnThreads, FnSections, FnMsgString};
  switch (kind) {
    case KindMail: return mail;
    case KindForum: return forum;
    case KindNewsgroup: return news;
    default: return {};
  }
}

// The highest ID of a file that exists and has its declared layout; a file
// that does not is neither created nor opened.
uint32_t highestInFile(int number) {
  if (!usableFile(number)) return 0;
  OP_CLOSE(OpOpenShared, number);
  uint32_t highest = highestOf(number);
  OP_CLOSE(OpCloseCounted, number);
  return highest;
}

void storeMessageCount(uint32_t id, uint32_t count) {
  Forums.clear();
  FOR.ID = id;
  if (HoldRec(Forums, &FOR_ForumKey, 1, 0, "") != 1) return;
  if (FOR.MSGCOUNT == count) {
    Forums.release();
    return;
  }
  FOR.MSGCOUNT = count;
  UppDat(Forums, UpdPut, UpdRelease);
}

}  // namespace

// Step 2 between its calls: the list's rows, the highest ID met so far and
// the count of the database's messages that runs.
struct RebuildRun::NextIdCheck {
  bool locked = false;
  std::vector<ForumsRecord> rows;
  size_t next = 0;  // the row to read next
  uint32_t highest = 0;
  std::unique_ptr<rt::RecordCount> count;  // with the texts open
  uint32_t counted = 0;                    // the ID of its row

  ~NextIdCheck() {
    if (count) {
      count.reset();
      OP_CLOSE(OpCloseCounted, FnMsgText);
    }
    if (locked) Forums.unlock();
  }

  // The count's number stored in its row.
  void takeCount() {
    const int64_t n = count->finish();
    count.reset();
    OP_CLOSE(OpCloseCounted, FnMsgText);
    storeMessageCount(counted, n > 0 ? static_cast<uint32_t>(n) : 0);
  }
};

void RebuildRun::stop() { nextId_.reset(); }

bool RebuildRun::CheckNextId() {
  if (!nextId_) {
    status(4, "Checking for highest existing ID ...");
    // Every ID key of every database is read, also of databases without
    // messages: their persons, topics, threads and sections hold IDs too.
    nextId_ = std::make_shared<NextIdCheck>();
    nextId_->locked = Forums.lock(5) == rt::NoError;
    rt::Cursor c(Forums, nullptr);
    rt::Row r;
    while (c.next(r) == rt::NoError) nextId_->rows.push_back(forumsRecordOf(r));
  }
  NextIdCheck& check = *nextId_;
  if (check.count) {
    if (!check.count->done()) return false;
    check.takeCount();
  }
  while (check.next < check.rows.size()) {
    const ForumsRecord& row = check.rows[check.next++];
    Mem.Dirnamn = databaseDirName(row.DIRNUMBER);
    Mem.ForumNumber = row.ID;
    Mem.Description = row.DESCRIPTION.view();
    for (int number : idFilesOf(row.TYPE)) check.highest = std::max(check.highest, highestInFile(number));
    if (row.TYPE < KindForum || row.TYPE > KindNewsgroup) continue;
    // A database without a text file has no messages. Many messages are
    // counted on a thread of its own: a second with a cold cache.
    if (!usableFile(FnMsgText)) {
      storeMessageCount(row.ID, 0);
      continue;
    }
    OP_CLOSE(OpOpenShared, FnMsgText);
    check.count = std::make_unique<rt::RecordCount>(MsgText);
    check.counted = row.ID;
    if (!check.count->done()) return false;
    check.takeCount();
  }
  uint32_t highest = std::max(check.highest, highestOf(FnForums));
  nextId_.reset();
  for (int number : {FnTasks, FnBatches}) highest = std::max(highest, highestInFile(number));

  // An import of this program numbering from its own copy or from its
  // reserved block meanwhile keeps the counter above what it may give out.
  uint32_t next = highest + 1;
  if (const uint32_t* held = heldIdCounter()) next = std::max(next, *held);
  next = std::max(next, reservedIdsEnd());
  const uint8_t zeros[ctl::kAreaSize] = {};
  ctl::ensure(CtlConfig1, zeros, ctl::kFirstId);
  ctl::rewrite(CtlConfig1, [next](ControlRecord& rec) { rec.NEXTNUMBER = next; });
  status(4, "Checking for highest existing ID ...OK!");
  return true;
}

}  // namespace vm

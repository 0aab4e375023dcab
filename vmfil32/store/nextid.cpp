// The next-ID check: the ID counter set one above the highest ID in use.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "runtime/records/error.h"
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

// The messages of the database Mem.Dirnamn (0 without a text file).
uint32_t messageCount() {
  if (!usableFile(FnMsgText)) return 0;
  OP_CLOSE(OpOpenShared, FnMsgText);
  int64_t n = MsgText.records();
  OP_CLOSE(OpCloseCounted, FnMsgText);
  return n > 0 ? static_cast<uint32_t>(n) : 0;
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

void RebuildRun::CheckNextId() {
  status(4, "Checking for highest existing ID ...");
  // Every ID key of every database is read, also of databases without
  // messages: their persons, topics, threads and sections hold IDs too.
  const bool locked = Forums.lock(5) == rt::NoError;
  uint32_t highest = 0;
  rt::Cursor c(Forums, nullptr);
  rt::Row r;
  while (c.next(r) == rt::NoError) {
    const ForumsRecord row = forumsRecordOf(r);
    Mem.Dirnamn = databaseDirName(row.DIRNUMBER);
    Mem.ForumNumber = row.ID;
    Mem.Description = row.DESCRIPTION.view();
    for (int number : idFilesOf(row.TYPE)) highest = std::max(highest, highestInFile(number));
    if (row.TYPE >= KindForum && row.TYPE <= KindNewsgroup)
      storeMessageCount(row.ID, messageCount());
  }
  if (locked) Forums.unlock();
  highest = std::max(highest, highestOf(FnForums));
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
}

}  // namespace vm

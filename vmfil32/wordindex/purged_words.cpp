#include "vmfil32/wordindex/purged_words.h"

#include <cstring>
#include <limits>
#include <string>

#include "runtime/records/error.h"
#include "runtime/records/joblock.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/wordindex/fixup.h"

namespace vm::words {

namespace {

constexpr std::size_t kSlice = 8192;             // messages looked up at once
constexpr int64_t kOccurrencesPerCommit = 100000;  // removed in one transaction by the repair
constexpr int kTransactionSeconds = 5;

rt::RecordFile& headersOf(uint8_t kind) { return kind == KindMail ? Mail : MsgNmbr; }
const rt::Key& idKeyOf(uint8_t kind) { return kind == KindMail ? MAI_IdKey : MSG_IdKey; }
FileNumber headerNumber(uint8_t kind) { return kind == KindMail ? FnMail : FnMsgNmbr; }

}  // namespace

int64_t removeOccurrences(uint32_t id, RemovedWords& removed) {
  MasIdxRecord from{};
  from.SYSID = id;
  rt::Cursor c(MasIdx, &MAS_by_SysID);
  c.setWithMemos(false);
  c.seek(reinterpret_cast<const char*>(&from));
  c.setEqualParts(1);
  std::vector<int32_t> words;
  rt::Row row;
  MasIdxRecord m;
  while (c.next(row) == rt::NoError) {
    std::memcpy(&m, row.image.data(), sizeof m);
    words.push_back(static_cast<int32_t>(m.WORDID));
  }
  MasIdx.clear();
  MAS.SYSID = id;
  const int64_t n = MasIdx.eraseByKey(MAS_by_SysID, 1);
  if (!BulkErased(MasIdx, n, UpdRollback)) return -1;
  for (int32_t w : words) ++removed[w];
  return n;
}

int64_t lowerWordCounts(RemovedWords& removed, std::size_t limit) {
  int64_t changed = 0;
  while (!removed.empty() && (limit == 0 || static_cast<std::size_t>(changed) < limit)) {
    const auto [word, count] = *removed.begin();
    removed.erase(removed.begin());
    WordList.clear();
    WOR.WORDID = word;
    if (WordList.get(WOR_by_WordId) != rt::NoError) continue;  // gone with its last occurrence
    WOR.WORDCOUNT = WOR.WORDCOUNT - count;
    if (!UppDat(WordList, WOR.WORDCOUNT <= 0 ? UpdDelete : UpdPut, UpdRollback)) return -1;
    ++changed;
  }
  return changed;
}

OrphanedMessages::OrphanedMessages(uint8_t kind) : headers_(headersOf(kind)), idKey_(idKeyOf(kind)) {}

OrphanedMessages::~OrphanedMessages() = default;

bool OrphanedMessages::step(const TickBudget& budget) {
  while (!done_ && slice() && !budget.spent()) {
  }
  return done_;
}

// The next slice of message IDs of the master index, and which of them
// have no header.
bool OrphanedMessages::slice() {
  if (!started_) {
    started_ = true;
    rt::Cursor last(MasIdx, &MAS_by_SysID);
    last.setKeyFieldsOnly(true);
    last.toEnd();
    rt::Row row;
    if (last.previous(row) == rt::NoError) {
      MasIdxRecord m;
      std::memcpy(&m, row.image.data(), sizeof m);
      highest_ = m.SYSID;
    }
  }
  std::vector<int64_t> ids;
  std::vector<char> found;
  if (MasIdx.distinctValues(MAS_by_SysID, after_, kSlice, ids) != rt::NoError ||
      (!ids.empty() && headers_.existingValues(idKey_, ids, found) != rt::NoError)) {
    failed_ = done_ = true;
    return false;
  }
  if (ids.size() < kSlice) done_ = true;
  if (!ids.empty()) after_ = ids.back();
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (!found[i]) found_.push_back(static_cast<uint32_t>(ids[i]));
  return !done_;
}

double OrphanedMessages::share() const {
  if (done_ || highest_ == 0) return done_ ? 1.0 : 0.0;
  return after_ < 0 ? 0.0 : static_cast<double>(after_) / highest_;
}

bool lockPurgedWords(rt::JobLock& lock) {
  const std::string dir = nativePath(Mem.FileDir.view()) + "/" + Mem.Dirnamn.clip();
  return lock.take(resolveCase(dir), "PURGEWORDS") || rt::errorCode() != rt::ErrFileLocked;
}

namespace {

// The occurrences of the messages leave the index, a transaction at a time,
// each with its words' counts. False after a failure (reported).
bool removeAll(const std::vector<uint32_t>& messages) {
  std::size_t at = 0;
  while (at < messages.size()) {
    rt::beginTransaction({&MasIdx, &WordList}, kTransactionSeconds);
    if (CheckTransaction() != 0) return false;
    RemovedWords removed;
    for (int64_t n = 0; at < messages.size() && n < kOccurrencesPerCommit; ++at) {
      const int64_t r = removeOccurrences(messages[at], removed);
      if (r < 0) return false;
      n += r;
    }
    if (lowerWordCounts(removed) < 0) return false;
    if (rt::commitTransaction() != rt::NoError) {
      rt::ui::message("Transaction Frame Error!\r\n" + rt::errorText() +
                          "\r\nThe last transaction is rolled back.",
                      "Warning!");
      return false;
    }
  }
  return true;
}

}  // namespace

void finishPurgedWords() {
  const uint32_t id = Mem.ForumNumber;
  const uint8_t kind = Mem.ForumType;
  if (id == 0 || kind < KindForum || kind > KindNewsgroup) return;
  if ((databaseMarks(id) & MarkPurgedWordsPending) == 0) return;
  rt::JobLock lock;
  if (!lockPurgedWords(lock) || !lock.held()) return;  // a purge runs
  for (FileNumber n : {FnMasIdx, FnWordList, headerNumber(kind)})
    if (heldElsewhere(n)) return;  // an indexing run: the mark waits
  rt::JobScope scope(rt::newJobId());
  OP_CLOSE(OpOpenShared, FnMasIdx, FnWordList, headerNumber(kind));
  OrphanedMessages orphans(kind);
  while (!orphans.step(TickBudget())) {
  }
  if (!orphans.failed() && removeAll(orphans.found())) setDatabaseMark(id, MarkPurgedWordsPending, false);
  if (rt::inTransaction()) rt::rollbackTransaction();
  OP_CLOSE(OpCloseCounted, FnMasIdx, FnWordList, headerNumber(kind));
}

}  // namespace vm::words

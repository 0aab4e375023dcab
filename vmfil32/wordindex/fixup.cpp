/*
 * Works out whether a database's messages still need word indexing, and keeps the resume position
 * and count in its Forums record. LPIndexFixup() finishes an interrupted purge, counts the texts
 * and lets endIndexFixup() choose the state: from the file counts or the incomplete mark where
 * these decide, else through recount() or afterPosition(). The result is saved by
 * storeIndexBook(), which works in the shared FOR buffer, whereas putIndexBook() writes by row
 * without it.
 */
#include "vmfil32/wordindex/fixup.h"

#include <cstring>
#include <string>
#include <vector>

#include "runtime/records/error.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/wordindex/purged_words.h"

namespace vm::words {

bool storeIndexBook(uint32_t id, const IndexBook& book) {
  ForumsRecord kept;
  std::memcpy(&kept, &FOR, sizeof kept);
  auto setFields = [&book] {
    FOR.LASTMSGID = book.lastMsgId;
    FOR.RECSLASTTIME = book.recsLastTime;
    FOR.WORDLISTINDEXNEEDSUPDATE = book.needsUpdate;
  };
  OP_CLOSE(OpOpenShared, FnForums);
  FOR.ID = id;
  // The hold reads the stored record over the buffer, so the fields are set only after it; set
  // earlier, they would be lost.
  bool ok = HoldRec(Forums, &FOR_ForumKey, 1, 0, "") == 1;
  if (ok) {
    setFields();
    ok = UppDat(Forums, UpdPut, UpdRelease) == 1;
  } else {
    std::memcpy(&FOR, &kept, sizeof kept);
    setFields();
  }
  OP_CLOSE(OpCloseCounted, FnForums);
  return ok;
}

int64_t indexBookRow(uint32_t id) {
  ForumsRecord kept;
  std::memcpy(&kept, &FOR, sizeof kept);
  FOR.ID = id;
  int64_t row = Forums.get(FOR_ForumKey) == rt::NoError ? Forums.position() : 0;
  std::memcpy(&FOR, &kept, sizeof kept);
  return row;
}

bool putIndexBook(int64_t row, const IndexBook& book) {
  static const std::vector<std::string> kFields{"LASTMSGID", "RECSLASTTIME",
                                                "WORDLISTINDEXNEEDSUPDATE"};
  // The field list limits the write to these three, so the zeros in the rest of this record do not
  // reach the file.
  ForumsRecord r{};
  r.LASTMSGID = book.lastMsgId;
  r.RECSLASTTIME = book.recsLastTime;
  r.WORDLISTINDEXNEEDSUPDATE = book.needsUpdate;
  return Forums.putRows(reinterpret_cast<const char*>(&r), &row, 1, &kFields) == rt::NoError;
}

}  // namespace vm::words

namespace {

// One row read past the position is enough to tell that messages wait, so memos are left out. The
// cursor reads into its own row, not the MsgText record buffer.
uint8_t afterPosition(uint32_t position) {
  rt::Cursor c(MsgText, nullptr);
  c.setWithMemos(false);
  std::string image(MsgText.recordSize(), '\0');
  c.seekAfter(image.data(), position);
  rt::Row row;
  if (c.next(row) == rt::NoError) return FixupPartial;
  OP_CLOSE(OpOpenShared, FnPurgeIdx);
  bool purge = PurgeIdx.hasRecords() > 0;
  OP_CLOSE(OpCloseCounted, FnPurgeIdx);
  return purge ? FixupPurgeOnly : FixupNothing;
}

// The most recently indexed message that still exists gives the position.
uint8_t recount(uint32_t& position, uint32_t& count, int64_t texts) {
  position = 0;
  count = 0;
  MasIdx.lock(1);
  MsgText.lock(1);
  MsgText.setMemosUnread(true);
  MasIdx.set(nullptr);
  uint32_t previous = 0;
  bool first = true;
  // Walks back from the last pair. Neighbouring pairs of one message share its id and cost a
  // single lookup. When no id is found in MsgText, position stays 0 and the state is FixupFull.
  while (MasIdx.previous() == rt::NoError) {
    uint32_t id = MAS.SYSID;
    if (!first && id == previous) continue;
    first = false;
    previous = id;
    TXT.MSGNUMBER = id;
    if (MsgText.get(TXT_IdKey) == rt::NoError) {
      position = static_cast<uint32_t>(MsgText.position());
      break;
    }
  }
  uint8_t state = FixupFull;
  if (position) {
    int64_t after = MsgText.recordsAfter(position);
    // With 1000 texts and 30 after the position, 970 count as indexed. A negative result is taken
    // as 0 here, and afterPosition() then looks for a following message itself.
    count = static_cast<uint32_t>(texts - (after < 0 ? 0 : after));
    state = after > 0 ? uint8_t{FixupPartial} : afterPosition(position);
  }
  MsgText.setMemosUnread(false);
  MsgText.unlock();
  MasIdx.unlock();
  return state;
}

}  // namespace

void LPIndexFixup(uint8_t& state, uint32_t& position, uint32_t& count, uint8_t quick,
                  uint8_t recountFlag) {
  vm::words::beginIndexFixup();
  OP_CLOSE(OpOpenShared, FnMsgText);
  const int64_t texts = MsgText.records();
  vm::words::endIndexFixup(texts, state, position, count, quick, recountFlag);
  OP_CLOSE(OpCloseCounted, FnMsgText);
}

namespace vm::words {

// finishPurgedWords() is given no database, so it runs only while the buffered Forums record is
// that of the active one.
void beginIndexFixup() {
  // The occurrences of what an interrupted purge deleted go first.
  if (FOR.ID == Mem.ForumNumber) finishPurgedWords();
}

void endIndexFixup(int64_t texts, uint8_t& state, uint32_t& position, uint32_t& count,
                   uint8_t quick, uint8_t recountFlag) {
  uint32_t database = FOR.ID;
  OP_CLOSE(OpOpenShared, FnMsgText, FnMasIdx);
  if (texts <= 0) {
    position = 0;
    count = 0;
    state = FixupNothing;
  } else if (MasIdx.hasRecords() <= 0) {
    position = 0;
    count = 0;
    state = FixupFull;
  } else if (vm::databaseMarks(database) & MarkWordIndexIncomplete) {
    // A full run ended before its end: its flushes committed the position
    // with the pairs, so a partial run from there completes the index;
    // without a position the old index was being removed.
    state = position != 0 ? FixupPartial : FixupFull;
    if (position == 0) count = 0;
  } else {
    bool readable = false;
    if (position != 0) {
      MsgText.setMemosUnread(true);
      readable = MsgText.getPosition(position) == rt::NoError;
      MsgText.setMemosUnread(false);
    }
    bool forced = quick == 0 && recountFlag == 1;
    // For 1000 texts a count of 499 gives 998 and is recounted, while 500 is accepted; the 64-bit
    // product cannot overflow. A position that is 0 or unreadable is recounted too, whatever quick
    // says.
    if (!readable || int64_t{count} * 2 < texts || forced)
      state = recount(position, count, texts);
    else
      state = afterPosition(position);
  }
  OP_CLOSE(OpCloseCounted, FnMsgText, FnMasIdx);
  // The flag is carried over from the buffer unchanged, read before storeIndexBook() loads the
  // record anew.
  IndexBook book{position, count, FOR.WORDLISTINDEXNEEDSUPDATE};
  storeIndexBook(database, book);
}

}  // namespace vm::words

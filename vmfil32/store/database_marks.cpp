/*
 * Reads and changes the mark bits in a database's row through the shared buffer FOR. Each function
 * hands its work to onRow, which saves the buffer, sets the ID, runs the work and restores the
 * buffer; the marks therefore travel out through a separate variable.
 */
#include "vmfil32/store/database_marks.h"

#include <cstring>

#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/recordops.h"

namespace vm {

namespace {

// Runs `work` on the database's row in FOR and puts the buffer back as it was.
template <class Work>
bool onRow(uint32_t id, Work work) {
  ForumsRecord kept;
  std::memcpy(&kept, &FOR, sizeof kept);
  OP_CLOSE(OpOpenShared, FnForums);
  FOR.ID = id;
  int32_t marks = 0;
  bool ok = work(marks);
  std::memcpy(&FOR, &kept, sizeof kept);
  // If the caller's buffer holds this same row, it takes the new marks; otherwise a later put from
  // it would write the old ones back.
  if (ok && uint32_t{kept.ID} == id) FOR.LOWDATE = marks;
  OP_CLOSE(OpCloseCounted, FnForums);
  return ok;
}

}  // namespace

int32_t databaseMarks(uint32_t id) {
  int32_t found = 0;
  onRow(id, [&found](int32_t& marks) {
    if (Forums.get(FOR_ForumKey) != rt::NoError) return false;
    found = marks = FOR.LOWDATE;
    return true;
  });
  return found;
}

bool setDatabaseMark(uint32_t id, DatabaseMark mark, bool on) {
  return onRow(id, [mark, on](int32_t& marks) {
    if (Forums.get(FOR_ForumKey) != rt::NoError) return false;
    int32_t stored = FOR.LOWDATE;
    // With 5 stored, setting mark 2 gives 7 and clearing mark 4 gives 1.
    int32_t wanted = on ? stored | mark : stored & ~mark;
    marks = stored;
    if (wanted == stored) return true;
    if (HoldRec(Forums, &FOR_ForumKey, 1, 0, "") != 1) return false;
    // Taken again from the row read under the hold, since another user may have changed other bits
    // after the first get.
    stored = FOR.LOWDATE;
    FOR.LOWDATE = on ? stored | mark : stored & ~mark;
    if (UppDat(Forums, UpdPut, UpdRelease) != 1) return false;
    marks = FOR.LOWDATE;
    return true;
  });
}

bool setDatabaseMarkWith(uint32_t id, DatabaseMark mark) {
  return onRow(id, [mark](int32_t& marks) {
    if (Forums.get(FOR_ForumKey) != rt::NoError) return false;
    marks = FOR.LOWDATE | mark;
    if (marks == FOR.LOWDATE) return true;
    FOR.LOWDATE = marks;
    return UppDat(Forums, UpdPut, UpdRollback) == 1;
  });
}

}  // namespace vm

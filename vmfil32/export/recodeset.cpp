/*
 * Changes the messages of a set one call at a time, by adding or deleting a topic link or by
 * storing a status mark. The open call resets the shared run state and positions the set walk;
 * each next call takes one id from the walk and applies the action. endRun writes out and unlocks,
 * whether the walk is finished, cannot start or is closed early. Only the open call's arguments
 * are kept and used, so it has to come first. The counts outlast the run until the next open.
 */
#include "vmfil32/export/recodeset.h"

#include "runtime/records/recordfile.h"
#include "vmfil32/export/copymsg.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/topic_files.h"

using vm::exporting::SetWalk;

namespace {

constexpr int kLockSeconds = 5;
constexpr int kFlushAfterCalls = 400;

struct Run {
  uint8_t action = ActionNormal;
  bool mail = false;
  bool dateFilter = false;
  int32_t fromDate = 0, toDate = 0;
  uint32_t topic = 0;
  int calls = 0;
  rt::RecordFile* changed = nullptr;  // the file locked and written buffered
  RecodeCounts counts;
};
Run run;
SetWalk walk;

bool topicAction(uint8_t action) { return action == ActionAttachTopic || action == ActionRemoveTopic; }
// Maps the mark actions to the stored values: ActionNormal 6 gives 0, ActionKeep 7 gives 1 and
// ActionDelete 8 gives 2. A lower action would wrap round, so only these three may come here.
uint8_t markOf(uint8_t action) { return static_cast<uint8_t>(action - ActionNormal); }

// Locks the file for the run and writes it buffered (a lock it cannot have
// within the wait is gone without).
void takeFile(rt::RecordFile& file) {
  file.lock(kLockSeconds);
  file.stream();
  run.changed = &file;
}

void flushFile() {
  if (!run.changed) return;
  run.changed->flush();
  ++run.counts.flushes;
}

// Buffering ends before the unlock, so that the last writes go out ahead of it. Clearing
// run.changed lets this be called twice, and the constant 1 lets callers return the call as their
// own result.
uint8_t endRun() {
  if (run.changed) {
    run.changed->endStream();
    ++run.counts.flushes;
    run.changed->unlock();
    run.changed = nullptr;
  }
  walk.reset();
  return 1;
}

void counted(bool ok) { ++(ok ? run.counts.changed : run.counts.failed); }

// Holds the record the key's values in the buffer name, sets its mark and
// stores it; false when it cannot be read, held or stored.
bool mark(rt::RecordFile& file, const rt::Key& key, uint8_t& field) {
  file.holdNext(1);
  if (file.get(key) != 0) return false;
  field = markOf(run.action);
  const bool stored = file.put() == 0;
  if (!stored) file.release();
  return stored;
}

// Date of a message; false when it cannot be read.
bool messageDate(uint32_t id, int32_t& date) {
  if (run.mail) {
    MAI.MAILID = id;
    if (Mail.get(MAI_IdKey) != 0) return false;
    date = MAI.DATE;
  } else {
    MSG.MSGNUMBER = id;
    if (MsgNmbr.get(MSG_IdKey) != 0) return false;
    date = MSG.DATE;
  }
  return true;
}

// Looks the link up first: attaching one that exists or removing one that does not changes nothing
// and counts as neither changed nor failed.
void applyTopic(uint32_t id) {
  SIN.ID = run.topic;
  SIN.MSGNUMBER = id;
  const bool there = SIndex.get(SIN_IdKey) == 0;
  if (run.action == ActionAttachTopic && !there) {
    // Set again so that the new link does not depend on what the lookup left in the buffer.
    SIN.ID = run.topic;
    SIN.MSGNUMBER = id;
    counted(SIndex.add() == 0);
  } else if (run.action == ActionRemoveTopic && there) {
    counted(SIndex.erase() == 0);
  }
}

void applyMark(uint32_t id) {
  if (run.mail) {
    MAI.MAILID = id;
    counted(mark(Mail, MAI_IdKey, MAI.DUMMY));
  } else {
    MSG.MSGNUMBER = id;
    counted(mark(MsgNmbr, MSG_IdKey, MSG.DUMMY));
  }
}

// Applies the action to one message of the set (skipped outside the date range).
void apply(uint32_t id) {
  int32_t date = 0;
  if (!messageDate(id, date)) return;  // passed over
  if (run.dateFilter && (date < run.fromDate || date > run.toDate)) return;
  if (topicAction(run.action))
    applyTopic(id);
  else
    applyMark(id);
}

// The one record that carries the mark of a whole thread, section, partner
// or database; false for the scopes that are marked message by message.
bool markGroup(uint8_t scope) {
  const ContextGroup& ctx = walk.context();
  switch (scope) {
    case ScopeThread:
      if (run.mail) {
        PER.PERSONID = walk.partner();
        counted(mark(Person, PER_PersonKey, PER.DUMMY));
      } else {
        THR.THREADNUMBER = ctx.XTHREADNUMBER;
        counted(mark(Threads, THR_ThreadKey, THR.DUMMY));
      }
      return true;
    case ScopeSection:
      if (run.mail) return false;
      SEC.SECSYSID = ctx.XSECSYSID;
      counted(mark(Sections, SEC_SysIdKey, SEC.DUMMY));
      return true;
    case ScopeDatabase: {
      FOR.ID = Mem.ForumNumber;
      const bool stored = mark(Forums, FOR_ForumKey, FOR.DUMMY);
      // The copy in memory follows the stored mark, so it changes only after a successful write.
      if (stored) Mem.ForumCheck = markOf(run.action);
      counted(stored);
      return true;
    }
    default:
      return false;
  }
}

uint8_t openRun(uint8_t action, uint8_t scope, uint32_t messageId, std::optional<int32_t> toDate,
                std::optional<int32_t> fromDate, std::optional<uint8_t> dateFilter, int32_t topicId) {
  // Closes a run left open before its state is overwritten; otherwise the pointer to its locked
  // file would be lost.
  endRun();
  run = Run{};
  run.action = action;
  run.mail = Mem.ForumType == KindMail;
  run.dateFilter = dateFilter.value_or(0) == 1;
  run.fromDate = fromDate.value_or(0);
  run.toDate = toDate.value_or(0);
  run.topic = static_cast<uint32_t>(topicId);
  if (topicAction(action)) takeFile(SIndex);
  if (!walk.begin(run.mail, messageId)) return endRun();
  if (scope == ScopeMessage) {
    apply(messageId);
    return endRun();
  }
  // Topic links are kept per message, and a date range may cover only part of a group, so neither
  // can use the group's record. The message file is taken after this test, since a group mark is
  // written to another file.
  if (!topicAction(action) && !run.dateFilter && markGroup(scope)) return endRun();
  if (!topicAction(action)) takeFile(run.mail ? Mail : MsgNmbr);
  walk.startWalk(scope);
  return 0;
}

uint8_t step(uint8_t action, uint8_t phase, uint8_t scope, uint32_t messageId, std::optional<int32_t> toDate,
             std::optional<int32_t> fromDate, std::optional<uint8_t> dateFilter, int32_t topicId) {
  if (phase == PhaseOpen) return openRun(action, scope, messageId, toDate, fromDate, dateFilter, topicId);
  if (phase != PhaseNext) return endRun();
  uint32_t id = 0;
  // This also ends a call made without an open run, as there is no walk then.
  if (!walk.next(id)) return endRun();
  apply(id);
  return 0;
}

}  // namespace

uint8_t RecodeMessageSet(uint8_t action, uint8_t phase, uint8_t scope, uint32_t messageId,
                         std::optional<int32_t> toDate, std::optional<int32_t> fromDate,
                         std::optional<uint8_t> dateFilter, int32_t topicId) {
  const uint8_t done = step(action, phase, scope, messageId, toDate, fromDate, dateFilter, topicId);
  if (phase == PhaseOpen) run.calls = 0;
  // The open call counts too, so the first flush comes with the 400th message call, when calls
  // reaches 401. Messages passed over count as well.
  if (!done && ++run.calls > kFlushAfterCalls) {
    flushFile();
    run.calls = 0;
  }
  return done;
}

RecodeCounts RecodeMessageSetCounts() { return run.counts; }

// The recode worker of the message-set window: attaches a topic to every
// message of a set, removes it, or sets the messages' status mark (normal,
// keep, delete). A status change of a whole thread, section, mail partner
// or database without a date filter marks that one record, since a
// message's effective mark is the first one set going up from it.
//
// Like the export writer it runs in phases (open, next, close), one message
// a call, over the set walk the export writer takes, so the window drives it
// from its timer. The changed file is locked against other users for the
// run (waiting up to 5 seconds; a lock it cannot have is gone without) and
// written buffered, flushed after more than 400 calls and at the end. A
// record that cannot be changed is counted, not reported one by one: the
// caller says how many in its result. One run at a time in the process.
#pragma once

#include <cstdint>
#include <optional>

// MessageSetAction.
enum MessageSetAction : uint8_t {
  ActionCopy = 1,
  ActionAppend = 2,
  ActionPrint = 3,
  ActionAttachTopic = 4,
  ActionRemoveTopic = 5,
  ActionNormal = 6,
  ActionKeep = 7,
  ActionDelete = 8,
};

// Returns 1 when the run has ended (its locks released, its writes out), 0
// while more messages may follow.
uint8_t RecodeMessageSet(uint8_t action, uint8_t phase, uint8_t scope, uint32_t messageId,
                         std::optional<int32_t> toDate = std::nullopt,
                         std::optional<int32_t> fromDate = std::nullopt,
                         std::optional<uint8_t> dateFilter = std::nullopt, int32_t topicId = 0);

// What the current or last run did: records changed (links added or
// removed, marks stored) and records it could not change.
struct RecodeCounts {
  int32_t changed = 0;
  int32_t failed = 0;
  int32_t flushes = 0;  // buffered writes put out (before and at the end)
};
RecodeCounts RecodeMessageSetCounts();

// The ID counter: one counter in control record 1 (CTL.NEXTNUMBER) gives
// out every ID of an installation (databases, persons, topics, sections,
// threads, messages, tasks, import procedures), so IDs are unique across
// all databases. It always holds the next ID to give out; no ID below
// 250000 is ever given out.
#pragma once

#include <cstdint>

// Gives out the next ID: reads record 1, takes its counter (250000 when it
// stands lower), increments it and writes the record back, all in one
// write transaction over Control, so that two users never receive the same
// ID. Inside a job that has a transaction open the read and the write are
// part of that transaction (the job includes Control in it). A missing
// record 1 is added with the counter at 250000 and a zero settings area.
// The caller has Control (file 8) open; NextNr neither opens nor closes it.
// Returns the ID, or 0 when none could be given out, after the box "Control
// File Error" (not shown in an unattended run); the caller then fails its
// whole operation (and rolls back its own transaction).
//
// While a job of this process holds the counter (below), the ID comes from
// the job's copy, which then stands one above it; the stored counter is
// raised past it as well. While another process's job holds it (Control
// locked), no ID is given out here until that job has written it back.
uint32_t NextNr();

namespace vm {

// The counter held by a job: from the start of an import's or a merge's
// conversion to its write-back the job keeps Control locked and numbers
// its records from its own copy of the counter, and NextNr gives out IDs
// from that same copy, so that no ID is given twice. The copy must live
// until the hold ends (nullptr); the job locks Control before it holds
// the counter and unlocks it after the hold has ended.
void holdIdCounter(uint32_t* copy);
uint32_t* heldIdCounter();

// IDs from reserved blocks, for a job whose transactions leave Control out
// (the storing pass): while a scope lives and no hold is in force, NextNr
// gives out IDs from a block of consecutive IDs that it reserves in a short
// write transaction of its own over Control, outside every transaction of
// the caller, before the records that use them are written. The caller's
// transaction then never covers the configuration store; when it is rolled
// back or the process dies, the rest of the block is only skipped numbers.
// When the last scope ends, the unused rest is given back if no other user
// has taken an ID since the block was reserved. A caller whose transaction
// covers Control takes its IDs inside it, as without a scope.
class IdBlockScope {
 public:
  IdBlockScope();
  ~IdBlockScope();
  IdBlockScope(const IdBlockScope&) = delete;
  IdBlockScope& operator=(const IdBlockScope&) = delete;
};
// How many IDs a block reserves.
inline constexpr uint32_t kIdBlockSize = 1000;
// One above the last ID of this process's block (0 without one): no check of
// the counter sets it lower.
uint32_t reservedIdsEnd();

// How long NextNr waits for another process's hold before it gives up
// (1 second). Tests that make several processes race for IDs on a loaded
// machine set a longer wait.
void setIdCounterWait(int seconds);

}  // namespace vm

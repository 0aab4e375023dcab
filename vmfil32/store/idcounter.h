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
uint32_t NextNr();

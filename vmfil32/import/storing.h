// The storing pass of the import: after the conversion it takes the
// databases that received messages one after another, selects (and, when
// new, creates) each, stores its converted messages through StoreImpMsg in
// transactions, adds the carbon-copy recipients of mail, adds the new
// messages to the counts of persons, threads, sections and the database,
// and at the end builds the key of the already-imported table. One step
// per timer tick, in the engine's state 102: batch after batch while the
// tick's budget lasts.
#pragma once

#include <cstdint>
#include <memory>

#include "vmfil32/import/engine.h"

namespace vm::import {

// The steps of the pass, numbered as the import window's states.
enum StoringPhase : uint8_t {
  PhaseStore = 0,            // StoreBatch: a batch of the target's temporary records
  PhaseCountPersons = 1,     // the person counts
  PhaseCountThreads = 6,     // the thread counts (forum, newsgroup)
  PhaseCountSections = 12,   // the section counts (forum)
  PhaseCarbonCopies = 22,    // the carbon-copy recipients (mail)
  PhaseRecount = 30,         // the whole database counted again (DatabaseRecount)
  PhaseIndex = 88,           // the already-imported index
  PhaseNextTarget = 102,     // NextTarget: the next database, or the end of the pass
};

// A transaction is open only within one phase of one target; it is
// committed after more than 400 changed records, at the end of every phase,
// and in the carbon-copy and counting phases at the end of every tick.
// What was committed stays when the import ends early. From the first
// message stored into a database until its counts are written, the
// database carries MarkCountsPending: an import that ends early, or a
// crash, leaves the mark, and the next import of that database (or its
// next open) counts the whole database again instead of adding the new
// messages to counts that may be wrong; so does a pass whose count lists
// could not grow.
class StoringPass : public ImportEngine::Storing {
 public:
  StoringPass();
  ~StoringPass() override;

  uint8_t step(ImportEngine& engine) override;
  // One step for any job: the next state (StateStoring to go on,
  // StateFinish when done or stopped, StoringFailed).
  uint8_t run(StoringJob& job);
  void abort() override;
  void close() override;

  uint8_t phase() const;
  // A count list could not grow: the counts of this target are not written.
  bool countsLost() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace vm::import

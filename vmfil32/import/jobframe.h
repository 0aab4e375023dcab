// The transaction frame of a job that changes records across ticks (the
// storing pass, the merge): opened over the job's files with a 5-second
// timeout and tested at once, committed after more than 400 changed
// records and at the end of every phase. A failed write inside it has
// already rolled it back with its report.
//
// A full frame may be committed on the transaction's own thread (the
// commit's sync to disk then runs while the window goes on): the job waits
// for it within its tick's budget, and a tick that finds it still running
// leaves the stores alone and lets a later tick finish it. Opening the
// frame again or committing it finishes a running commit first; a frame
// that goes waits for it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/records/transaction.h"

namespace rt {
class RecordFile;
}

namespace vm {
class TickBudget;
}

namespace vm::import {

class JobFrame {
 public:
  // Opens the frame unless it is open; false when it could not be opened
  // (reported and rolled back by CheckTransaction) or when the commit that
  // ran before it failed.
  bool open(const std::vector<rt::RecordFile*>& files);
  // Commits an open frame, or finishes a running commit; false when the
  // commit failed (reported; rolled back).
  bool commit();
  // Commits once more than 400 records were changed in the frame.
  bool commitWhenFull() { return changed_ > kCommitAfter ? commit() : true; }
  // Once more than 400 records were changed, starts the commit on its own
  // thread and waits for it while `budget` lasts; false when it failed.
  // `meanwhile` runs once the commit has started, before the wait: work of
  // the job that leaves the frame's stores alone.
  bool startCommitWhenFull(const TickBudget& budget, const std::function<void()>& meanwhile = {});
  // Starts the commit of an open frame on its own thread; false when it
  // could not start (reported; rolled back).
  bool startCommit();
  enum class Commit { Ended, Running, Failed };
  // A started commit, waited for while `budget` lasts, or until it has
  // ended when `untilEnded`; finished here once it has ended (a failure
  // reported). Ended also when no commit was started.
  Commit awaitCommit(const TickBudget& budget, bool untilEnded = false);
  // A started commit has not been finished yet.
  bool commitStarted() const { return commit_.running(); }
  void changedOne() { ++changed_; }
  bool isOpen() const { return open_; }

 private:
  static constexpr int64_t kCommitAfter = 400;
  bool finish();
  bool open_ = false;
  rt::BackgroundCommit commit_;
  int64_t changed_ = 0;
};

}  // namespace vm::import

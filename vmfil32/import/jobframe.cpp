/*
 * Groups a job's record changes into transactions that may span several ticks. open() starts a
 * frame and the count of changes; a commit either runs here or on its own thread, and then
 * awaitCommit, commit or the next open must finish it before the stores are used again.
 */
#include "vmfil32/import/jobframe.h"

#include <string>

#include "runtime/records/error.h"
#include "runtime/records/transaction.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/tickbudget.h"

namespace vm::import {

namespace {
constexpr int kFrameSeconds = 5;
}  // namespace

bool JobFrame::open(const std::vector<rt::RecordFile*>& files) {
  if (open_) return true;
  if (commit_.running() && !finish()) return false;
  rt::beginTransaction(files, kFrameSeconds);
  if (CheckTransaction()) return false;
  open_ = true;
  // Counted anew for each frame; opening one that is already open returns earlier and keeps its
  // count.
  changed_ = 0;
  return true;
}

bool JobFrame::commit() {
  if (commit_.running()) return finish();
  if (!open_) return true;
  open_ = false;
  if (!rt::inTransaction()) return true;  // a failed write has rolled it back
  if (rt::commitTransaction() == rt::NoError) return true;
  return commitFailed();
}

bool JobFrame::startCommit() {
  if (!open_) return true;
  open_ = false;
  if (!rt::inTransaction()) return true;  // a failed write has rolled it back
  if (commit_.start() != rt::NoError) {
    rt::rollbackTransaction();
    return commitFailed();
  }
  return true;
}

bool JobFrame::startCommitWhenFull(const TickBudget& budget, const std::function<void()>& meanwhile) {
  // With 400 changes the frame stays open, with 401 its commit starts.
  if (changed_ <= kCommitAfter) return true;
  if (!startCommit()) return false;
  if (meanwhile && commit_.running()) meanwhile();
  // Waiting within the tick's time saves a timer interval a commit.
  return awaitCommit(budget) != Commit::Failed;
}

JobFrame::Commit JobFrame::awaitCommit(const TickBudget& budget, bool untilEnded) {
  if (!commit_.running()) return Commit::Ended;
  // The callback says whether to go on waiting; with untilEnded the budget is ignored.
  if (!commit_.await([&] { return untilEnded || !budget.spent(); })) return Commit::Running;
  return finish() ? Commit::Ended : Commit::Failed;
}

bool JobFrame::finish() {
  if (commit_.finish() == rt::NoError) return true;
  return commitFailed();
}

}  // namespace vm::import

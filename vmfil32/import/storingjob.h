// What the storing pass asks of the job that runs it: the import window's
// engine, or the merge of two databases. The job owns the queue of target
// databases, the date and time every stored text carries, the batch size
// and the window that shows the progress.
#pragma once

#include <cstdint>
#include <string>

#include "vmfil32/import/targets.h"
#include "vmfil32/store/tickbudget.h"

namespace vm::import {

class StoringJob {
 public:
  virtual Targets& targets() = 0;
  virtual int32_t recordsPerTick() const = 0;
  // The budget of the tick in hand: the pass does batch after batch while it lasts.
  virtual const TickBudget& tickBudget() const = 0;
  // Today's date and the time of day when the job's window opened.
  virtual int32_t importDate() const = 0;
  virtual int32_t importTime() const = 0;
  // 1 once every target is stored.
  virtual void setResult(uint8_t result) = 0;
  virtual void showStatus(const std::string& text) = 0;
  // The progress bar: position and range in records.
  virtual void showProgress(double value, double total) = 0;
  // The counters (ProgressSkipped, ProgressNew, ...) changed.
  virtual void showCounters() = 0;
  // Whether a forum message whose number the target holds already is
  // skipped. The import's readers leave out what SaveFile holds, and a
  // stored message that comes in again is written again; a merge copies
  // another database, whose messages the target may hold already.
  virtual bool skipsStoredForumNumbers() const { return false; }

 protected:
  ~StoringJob() = default;
};

}  // namespace vm::import

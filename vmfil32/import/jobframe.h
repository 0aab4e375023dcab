// The transaction frame of a job that changes records across ticks (the
// storing pass, the merge): opened over the job's files with a 5-second
// timeout and tested at once, committed after more than 400 changed
// records and at the end of every phase. A failed write inside it has
// already rolled it back with its report.
#pragma once

#include <cstdint>
#include <vector>

namespace rt {
class RecordFile;
}

namespace vm::import {

class JobFrame {
 public:
  // Opens the frame unless it is open; false when it could not be opened
  // (reported and rolled back by CheckTransaction).
  bool open(const std::vector<rt::RecordFile*>& files);
  // Commits an open frame; false when the commit failed (reported; rolled back).
  bool commit();
  // Commits once more than 400 records were changed in the frame.
  bool commitWhenFull() { return changed_ > kCommitAfter ? commit() : true; }
  void changedOne() { ++changed_; }
  bool isOpen() const { return open_; }

 private:
  static constexpr int64_t kCommitAfter = 400;
  bool open_ = false;
  int64_t changed_ = 0;
};

}  // namespace vm::import

// The progress bar of a record-by-record phase: each record is one step,
// and the bar is redrawn only when the steps since the last redraw exceed a
// hundredth of the total, so a phase is drawn about a hundred times however
// many records it holds.
#pragma once

namespace vm::import {

class RecordProgress {
 public:
  void reset(double total) {
    total_ = total;
    position_ = 0;
    steps_ = 0;
  }
  // One record more; true when the bar is to be redrawn now.
  bool step() {
    position_ += 1;
    if (++steps_ <= total_ / 100) return false;
    steps_ = 0;
    return true;
  }
  double position() const { return position_; }
  double total() const { return total_; }

 private:
  double total_ = 0;
  double position_ = 0;
  double steps_ = 0;
};

}  // namespace vm::import

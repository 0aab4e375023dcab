// The topics of a merge: after the storing pass the source's topics are
// found in the target by type and name (or by their ID, for a topic renamed
// since an earlier merge) or added with their ID, every link of a merged
// message is added where the message now stands in the target, each topic's
// count grows by the links added, and every topic of the target has its
// date and time cleared. Runs in transactions over Codes and SIndex of the
// target (the current database), a batch at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vmfil32/import/merge_source.h"
#include "vmfil32/store/tickbudget.h"

namespace vm::import {

enum TopicStep : uint8_t {
  TopicsMore = 0,
  TopicsDone = 1,
  TopicsFailed = 2,  // reported; the open transaction rolled back
};

class TopicCarry {
 public:
  TopicCarry(uint8_t kind, std::vector<CodesRecord> topics, std::vector<MergeLink> links);
  ~TopicCarry();

  // Opens the target's files on the first call; closes them when done.
  uint8_t step(const TickBudget& budget);
  // What is open is committed (Abort).
  void commit();
  // The files closed; an open transaction committed.
  void close();

  // Links added to the target.
  std::size_t added() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace vm::import

// The logic of the merge window (MergePersons) without a screen: persons
// the user knows to be one, dropped from the persons browse into a list,
// one of them the keeper. Merging gives every header of the others to the
// keeper, side by side (sender, receiver and a mail's partner each on its
// own, so a mail the merged person both sent and received names the keeper
// on both sides), makes their aliases and their own name-and-address
// strings aliases of the keeper, combines their marks into the keeper's
// (keep over normal over delete) and deletes them, one transaction per
// merged person; the owner of a mail database is never merged away. Then
// the keeper's message counts are counted again, also when the merge
// stopped early. The work runs in slices over the window's timer ticks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/records/transaction.h"
#include "runtime/text/str.h"

namespace vm {
class TickBudget;
}

namespace vm::import {
class PersonRecount;
}

namespace vm::maintenance {

class HeaderRepoint;

struct MergeRow {
  bool keep = false;  // "Keep", else "Merge"
  std::string name;   // "last,first", the last name alone, or the first name
  std::string address;
  uint32_t personId = 0;
  rt::Str<25> lastName;
  std::string personString;
};

class PersonMerge {
 public:
  // Opens Person, the headers of the active database's kind and PLINK.
  PersonMerge();
  ~PersonMerge();
  PersonMerge(const PersonMerge&) = delete;
  PersonMerge& operator=(const PersonMerge&) = delete;

  uint8_t kind() const { return kind_; }
  const char* helpTopic() const;
  const std::vector<MergeRow>& rows() const { return rows_; }

  // A person dropped on the list: false when it is listed already or
  // cannot be read. The first person listed is the keeper.
  bool add(uint32_t personId);
  // The row's person becomes the keeper.
  void keep(std::size_t row);
  // The row leaves the list; when it was the keeper the first row left is.
  void remove(std::size_t row);
  bool canKeep() const { return !rows_.empty() && !running(); }
  bool canMerge() const { return rows_.size() > 1 && !running(); }

  enum class State : uint8_t {
    Idle,      // not merging
    Running,   // step() on every tick
    Merged,    // every row merged (the owner's warned about and left): the window closes
    Stopped,   // ended early: the rows not merged stay listed
  };
  // Merge: false when there is nothing to merge or the keeper cannot be read.
  bool begin();
  // One tick within the budget.
  State step(const vm::TickBudget& budget);
  // Abort: the person in hand is rolled back; the keeper is recounted.
  void abort();
  bool running() const { return state_ == State::Running; }
  State state() const { return state_; }
  // Progress: headers re-pointed of those the merged persons have.
  int64_t done() const;
  int64_t total() const { return total_; }

 private:
  bool startPerson();
  bool finishPerson();
  bool committed(int error);
  bool writeKeeperMark();
  bool recountKeeper();
  void endMerge(bool stopped);
  bool readPerson(uint32_t id);

  uint8_t kind_;
  rt::JobId job_;
  std::vector<MergeRow> rows_;
  State state_ = State::Idle;
  uint32_t keeperId_ = 0;
  rt::Str<25> keeperLast_;
  uint8_t keeperMark_ = 0;
  uint32_t ownerId_ = 0;
  std::size_t at_ = 0;  // the row in hand
  bool stopped_ = false;
  rt::BackgroundCommit commit_;  // the commit of the person in hand, on its thread
  std::unique_ptr<HeaderRepoint> repoint_;
  std::unique_ptr<vm::import::PersonRecount> recount_;
  int64_t total_ = 0, finished_ = 0;
};

// The name a merge row shows.
std::string mergeRowName(const std::string& last, const std::string& first);

}  // namespace vm::maintenance

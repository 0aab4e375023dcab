// The logic of the person name form (UpdatePersonName) without a screen:
// the last and first name of the person in the Person record buffer
// changed, checked against another user's change since the form opened.
// A changed last name is carried into every message header of the person
// (sender, receiver and, in a mail database, partner), which are keyed by
// its first 10 characters (the partner by all 25); for the owner of a mail
// database the database takes the new name as its description. All of one
// save is one transaction: the re-keying of a person of many messages runs
// in slices over the form's timer ticks, with progress and Abort, and
// nothing of the save stays when it fails or is aborted. The active
// database's description and its identity record change once the save is
// committed. While the form is open no scheduled run starts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/records/transaction.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/recordops.h"

namespace vm {
class TickBudget;
}

namespace vm::maintenance {

class HeaderRepoint;

class PersonNameForm {
 public:
  // PER holds the person as read; `request` is GlobalRequest (2 change).
  explicit PersonNameForm(int32_t request);
  ~PersonNameForm();
  PersonNameForm(const PersonNameForm&) = delete;
  PersonNameForm& operator=(const PersonNameForm&) = delete;

  std::string title() const;  // " Update Mail Partner name", ...
  const char* helpTopic() const;
  // The record the form shows (the stored one after another user's change).
  const PersonRecord& shown() const { return edited_; }

  enum class Outcome : uint8_t {
    Stays,    // not saved (after its box): the form stays open on the last name
    Closes,   // the transaction could not be opened: the form closes unsaved
    Running,  // the headers are being re-keyed: step() on every tick
    Saved,    // saved and committed
  };
  // OK with the names typed.
  Outcome complete(const std::string& last, const std::string& first);
  // One tick of the re-keying within the budget: Running, Saved, or Stays
  // after a failure (everything of the save rolled back).
  Outcome step(const vm::TickBudget& budget);
  // Abort: the save rolled back; the form stays open.
  void abort();
  bool running() const { return repoint_ != nullptr || commit_.running(); }
  // The headers re-keyed so far and those the person has (sent and received).
  int64_t done() const;
  int64_t total() const { return total_; }

 private:
  Outcome save();
  bool writeOwnerDescription();
  Outcome finish();
  Outcome committed(int error);
  Outcome fail();

  int32_t request_;
  uint8_t kind_;
  rt::JobId job_;
  PersonRecord edited_{};
  PersonRecord image_{};
  ImageQueue queue_;
  std::string position_;
  std::string loadedBefore_;  // the image of the stored record while a save is uncommitted
  rt::Str<25> oldLast_;
  std::unique_ptr<HeaderRepoint> repoint_;
  rt::BackgroundCommit commit_;  // the commit of the save, on its thread
  std::string description_;  // the owner's new description, once written
  int64_t total_ = 0;
};

}  // namespace vm::maintenance

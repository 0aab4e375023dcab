// The merging of duplicate persons of the active database, as the step
// machine that the Duplicates window drives from its timer. Persons that
// share one address (without regard to case) are merged into one keeper:
// among those that sent messages the one with the latest message (a person
// with a last name wins over one without), else the one that comes last;
// the owner of a mail database is always the keeper of its address. The
// messages of the others are re-pointed to the keeper on every side (sender,
// receiver, partner), their name-and-address strings and aliases become
// aliases of the keeper, the keeper's mark combines the group's marks, and
// the others are deleted; then every person is recounted and a person left
// without messages is removed (never the owner). Before that, addresses
// missing or not in the forum service's user-id form are repaired.
//
// Each tick runs batches of the current step within the tick's time
// budget; changes go in transactions committed after more than 400 changed
// records and at the end of each step, each commit on the transaction's own
// thread (the next tick waits for it), with the free-space check after it.
// From the first message given to a keeper until every person is counted
// again, the database carries MarkCountsPending (as an import's storing
// pass marks it): a job that ends before (a crash, Abort, an error) leaves
// the mark, and the next open or import of the database counts it again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/records/joblock.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/text/str.h"
#include "vellam32/maintenance/stephost.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/store/person_files.h"

namespace vm {
class TickBudget;
}

namespace vm::maintenance {

// The step the next tick runs (the numbers are fixed values), in the order
// 50, 2, 11, 3, 4, 5, 1, 7.
enum DuplicateStep : uint8_t {
  DuplicatesIdle = 0,
  UpdatePersonMessageCounts = 1,
  IdentifyDuplicatePersons = 2,
  ChooseKeepers = 3,
  RecodeMessagePersons = 4,
  DeleteDuplicatePersons = 5,
  DuplicatesFinish = 7,
  CountSuspectMessages = 11,
  CorrectAddresses = 50,
};

// A person whose address another person shares (DUB), and the one kept
// for an address (MAS): the upper-cased address, the messages it sent and
// the date of its latest, its last name and mark.
struct SuspectEntry {
  rt::Str<60> ADDRESS;
  uint32_t PERSONID = 0;
  uint32_t FROMCOUNT = 0;
  int32_t LASTDATE = 0;
  rt::Str<25> ALPHA;
  uint8_t MARK = 0;
};

// A duplicate (the fields of a suspect) with its keeper (SLA). KEEPERMARK
// is the mark of the group, written to the keeper with the entry whose
// WRITEMARK is set.
struct MergeEntry : SuspectEntry {
  uint32_t NEWID = 0;
  rt::Str<25> NEWALPHA;
  uint8_t KEEPERMARK = 0;
  bool WRITEMARK = false;
};

// The four numbers of the window: persons before, removed without
// messages, merged as duplicates, remaining.
struct DuplicateNumbers {
  int64_t existing = 0, removed = 0, merged = 0, remaining = 0;
};

// The keeper of every address among the suspects (in address order) and
// the merge entries of the others, in address order, each with its
// keeper's ID, last name and the group's mark. Among the persons of an
// address that sent messages the one with the latest message is kept (a
// person with a last name wins over one without; on equal dates the first
// stays); when none sent a message, the one that comes last; the person
// `ownerId` (a mail database's owner; 0 for none) always.
std::vector<MergeEntry> chooseKeepers(const std::vector<SuspectEntry>& suspects, uint32_t ownerId);

// What the job shows and tells its window: besides status, bar and end,
// its four numbers.
class DuplicatesHost : public StepHost {
 public:
  virtual void showNumbers(const DuplicateNumbers& numbers) = 0;
};

class DuplicatesJob {
 public:
  explicit DuplicatesJob(DuplicatesHost& host);
  ~DuplicatesJob();
  DuplicatesJob(const DuplicatesJob&) = delete;
  DuplicatesJob& operator=(const DuplicatesJob&) = delete;

  // Opens the files of the active database's kind and counts its persons;
  // false for a database of no known kind (nothing is opened).
  bool open();
  // Commits an open transaction and closes the files (counted).
  void closeFiles();
  // Starts the job: false (the job ends) when the database's row is gone.
  bool begin();
  // One tick: batches of the current step while the budget lasts (a spent
  // budget runs exactly one batch).
  void tick();
  void tick(const vm::TickBudget& budget);
  // Stops the job where it stands; what was committed stays (every commit
  // leaves the records consistent: messages point at persons that exist).
  void stop();

  uint8_t step() const { return step_; }
  uint8_t kind() const { return kind_; }
  uint8_t result() const { return result_; }  // 1 finished, 2 unfinished
  bool running() const { return step_ != DuplicatesIdle; }
  bool committing() const { return commit_.running(); }  // a commit of the job runs on its thread
  // Whether stopping now leaves message counts to be repaired by a count
  // (the steps that change records ask before they stop).
  bool stopLeavesCounts() const;
  const DuplicateNumbers& numbers() const { return numbers_; }
  const std::vector<SuspectEntry>& suspects() const { return suspects_; }
  const std::vector<MergeEntry>& merges() const { return merges_; }

 private:
  bool batch();
  bool correctAddresses();
  bool identifyDuplicates();
  bool countSuspectMessages();
  bool chooseKeepers();
  bool markCounts();
  void countsRight();
  bool recodeMessages();
  bool deleteDuplicates();
  bool updateCounts();
  void finish();

  // Helpers of the steps (duplicatesjob_steps.cpp).
  bool correctForumPerson();
  bool correctMailPerson();
  bool rekeyPerson(const rt::Str<25>& oldLast);
  bool recodeEntry(const MergeEntry& e);
  bool deleteEntry(const MergeEntry& e);
  bool moveAliases(const MergeEntry& e);
  bool writeKeeperMark(const MergeEntry& e);
  void countSuspect(SuspectEntry& s);
  void addSuspect(const SuspectEntry& s);

  enum class Item { Done, None, Failed };
  bool changingBatch(const std::vector<rt::RecordFile*>& files, const std::function<Item()>& next,
                     const std::function<void()>& done);
  Item nextPerson(int64_t& position);
  Item nextEntry(bool (DuplicatesJob::*each)(const MergeEntry&));
  rt::RecordFile& headers() const;
  bool openTransaction(const std::vector<rt::RecordFile*>& files);
  bool commit();
  bool commitWhenFull();
  bool endCommit();
  bool spaceLeft() const;
  bool readPerson(int64_t position);
  bool writeBack(int64_t position, uint8_t action);
  void fail();
  void enterStep(uint8_t step, const std::string& status, int64_t total);
  void advance();
  void showNumbers();
  bool batchFull() const;

  DuplicatesHost& host_;
  rt::JobId job_;
  uint8_t kind_ = 0;
  uint8_t step_ = DuplicatesIdle;
  uint8_t result_ = 2;
  bool filesOpen_ = false;
  rt::BackgroundCommit commit_;  // a commit on the transaction's own thread
  int32_t batchSize_ = 500;
  int32_t batch_ = 0;
  int32_t changes_ = 0;
  uint32_t ownerId_ = 0;
  int64_t progress_ = 0, progressTotal_ = 0;  // the bar of the step
  DuplicateNumbers numbers_;

  std::unique_ptr<rt::Cursor> persons_;  // the walk over Person of steps 50, 2 and 1
  // The previous person of step 2 and whether it opened a run of equals.
  bool havePrevious_ = false, inRun_ = false;
  SuspectEntry previous_;
  std::vector<SuspectEntry> suspects_;
  std::vector<MergeEntry> merges_;
  std::size_t at_ = 0;  // entries of steps 11, 4 and 5 still to do (from the last down)
  // The job's mark of the database's counts, and the lock of its owner.
  bool countsMarked_ = false;       // this job set MarkCountsPending
  bool countsMarkedBefore_ = false;  // an import that ended early had set it
  bool countsOwner_ = false;        // no storing pass of another program holds the counts
  rt::JobLock countsLock_;
  // The recount of step 1 in hand: the person and its position.
  std::unique_ptr<vm::import::PersonRecount> recount_;
  PersonRecord recountPerson_{};
  int64_t recountAt_ = 0;
};

}  // namespace vm::maintenance

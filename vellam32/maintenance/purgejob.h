// The purge and the count of the active database, as the step machine that
// the PurgeMess window drives from its timer. The purge deletes what is
// effectively marked delete (messages, threads, sections, the partners of
// mails, duplicate mails, optionally aged threads), then removes what
// pointed at it (carbon copies, aliases, topic links, word occurrences) and
// recounts persons, threads, sections and the database; the count does
// only the recount. Each tick runs batches of the current step within the
// tick's time budget; changes go in transactions committed after more than
// 400 changed records, with the free-space checks after each commit. The
// counts of records that give the numbers at opening and the totals of the
// steps' bars run on threads of their own for large files
// (rt::RecordCount): a step begun waits for its count over ticks.
//
// Deletions that were committed are remembered until the word index has
// lost their occurrences: a job that ends early (Abort, an error, a close)
// runs the word-index steps before it ends, so no occurrence is left
// pointing at a deleted message. The first transaction that deletes a
// message also marks the database (MarkPurgedWordsPending), and the mark
// goes when the word-index steps have ended; each of their commits lowers
// the words' counts with the removal of their occurrences. A purge that
// ends before (a crash) leaves the mark, and the next purge takes out the
// occurrences of every message that is gone, found in the word index
// itself (vmfil32/wordindex/purged_words.h). A purge holds the job lock of
// that repair from its start to its end; its first tick waits while
// another holds it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/records/joblock.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/text/str.h"
#include "vellam32/maintenance/stephost.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/wordindex/purged_words.h"

struct ThreadsRecord;

namespace rt {
class RecordCount;
}

namespace vm::maintenance {

struct PurgeWalk;          // the sequence of a step (purgewalk.h)
struct DuplicateScan;      // what step 98 has met so far (purgejob_mail.cpp)
struct PurgePersonInHand;  // the person the count steps are counting (purgewalk.h)

// PurgeStep: the step the next tick runs (the numbers are fixed values).
enum PurgeStep : uint8_t {
  StepIdle = 0,
  StepPreparePersonPurge = 3,
  StepDeleteObsoletePersonMail = 4,
  StepDeleteObsoleteMail = 5,
  StepRemoveOrphanCarbonCopies = 6,
  StepUpdateMailPartnerCounts = 7,
  StepFinish = 8,
  StepRemoveOrphanPersonLinksMail = 9,
  StepUpdateWordCounts = 10,
  StepRemoveOrphanSearchIndexes = 11,
  StepUpdateTopicCounts = 12,
  StepPurgeOrphanWordIndexes = 13,
  StepRebuildWordCountKey = 14,
  StepPrepareThreadPurge = 15,
  StepDeleteObsoleteThreads = 16,
  StepDeleteObsoleteMessages = 17,
  StepUpdatePersonCounts = 18,
  StepUpdateThreadCounts = 19,
  StepUpdateSectionCounts = 20,
  StepRemoveOrphanPersonLinks = 21,
  StepUpdateReplyReceivers = 22,
  StepQueueObsoleteSections = 23,
  StepSelectNextObsoleteSection = 24,
  StepDeleteSectionMessages = 25,
  StepRoundMailTimes = 97,
  StepIdentifyDuplicateMail = 98,
  StepMarkAgedThreads = 99,
  StepSetAgedThreadsDeleted = 100,
};

// What the job shows and asks of its window: besides status, bar (over the
// bar's own range) and end (the window closes), its three numbers (their
// meaning depends on the job, see the window) and whether Abort is offered.
class PurgeHost : public StepHost {
 public:
  virtual void showNumbers(int64_t first, int64_t second, int64_t third) = 0;
  virtual void enableAbort(bool on) = 0;
};

class PurgeJob {
 public:
  // `request` RequestPurge or RequestCount; the active database (Mem) is
  // the one purged or counted.
  PurgeJob(PurgeHost& host, int32_t request);
  ~PurgeJob();
  PurgeJob(const PurgeJob&) = delete;
  PurgeJob& operator=(const PurgeJob&) = delete;

  // Opens the files of the database's kind and prepares the first step;
  // false for a database of no known kind (nothing is opened). The numbers
  // at opening come from counts of its files, which run on threads of
  // their own for large files (numbersCounted()).
  bool open();
  // Whether the numbers at opening have come, waiting while keepWaiting()
  // says so; start() waits for them.
  bool numbersCounted(const std::function<bool()>& keepWaiting);
  // Closes the files (counted); the work lists go.
  void closeFiles();
  // Starts the prepared job; `weeks` > 0 purges threads older than that.
  void start(int weeks = 0);
  // One tick of the current step.
  void tick();
  // Stops the job: committed deletions still leave the word index first
  // (the job then ends through jobEnded), else it ends at once.
  void stop();
  // Runs what must run before the window closes (the word-index steps of
  // an early end) without a timer, and commits an open transaction.
  void windUp();

  uint8_t step() const { return step_; }
  int32_t request() const { return request_; }
  uint8_t kind() const { return kind_; }
  uint8_t result() const { return result_; }  // 1 finished, 2 unfinished
  bool running() const { return step_ != StepIdle; }
  // Whether an open of the job was refused at its opening: it does not run.
  bool refused() const { return refused_; }
  bool transactionOpen() const;
  int64_t messages() const { return messages_; }
  int64_t deleted() const { return deleted_; }
  // The numbers shown at opening.
  int64_t firstNumber() const { return first_; }
  int64_t secondNumber() const { return second_; }
  int64_t thirdNumber() const { return third_; }

  using Walk = PurgeWalk;
  using PersonInHand = PurgePersonInHand;

 private:
  // The step machine (purgejob.cpp).
  void prepare();
  void takeNumbers();
  bool runStep();
  bool openTransaction(const std::vector<rt::RecordFile*>& files);
  bool openDeletion(std::vector<rt::RecordFile*> files);
  bool markDeletion();
  bool lowerCounts();
  bool commit();
  enum class Commit { Done, Later, Failed };
  Commit commitStep();
  bool commitWhenFull();
  void dropPending();
  bool endCommit();
  void committed();
  bool spaceOk();
  bool bulkSpaceOk();
  void fail();
  void endStep(uint8_t next);
  void dropWalk();
  // The next step walks `file` (see PurgeWalk::over) under its bar, sized
  // by the file's records, and its status line (none when empty).
  void beginWalk(uint8_t next, const std::string& status, rt::RecordFile& file,
                 const rt::Key* key = nullptr, const void* from = nullptr, int equalParts = 0);
  bool barShown(const vm::TickBudget& budget);
  void showBar();
  void startProgress(int64_t total);
  void advance(int64_t records = 1);
  void showDeleted();
  void finish();
  void end();
  bool earlyEnd();
  bool batchFull();
  std::vector<int> fileNumbers() const;

  // Deleting messages, the steps of forum and newsgroup databases (purgejob_forum.cpp).
  enum class Deleted { Done, TextMissing, Failed };
  Deleted deleteMessage(uint32_t id, rt::RecordFile& headers, const rt::Key& idKey);
  bool deleteThreadMessages(uint32_t thread, const rt::Str<10>& alpha, bool& keep);
  bool deleteThread(uint32_t thread);
  bool deleteThreadOf(const ThreadsRecord& thread);
  void walkMarked(uint8_t next, const std::string& status, rt::RecordFile& file,
                  const rt::Key& statusKey, const void* marked);
  bool markAgedThreads();
  bool setAgedThreadsDeleted();
  bool prepareThreadPurge();
  bool deleteObsoleteThreads();
  bool deleteObsoleteMessages();
  bool queueObsoleteSections();
  bool selectNextObsoleteSection();
  bool deleteSectionMessages();

  // Mail steps (purgejob_mail.cpp).
  bool roundMailTimes();
  bool identifyDuplicateMail();
  bool preparePersonPurge();
  bool deleteObsoletePersonMail();
  bool deleteObsoleteMail();
  bool removeOrphanCarbonCopies();

  // Index, link and count steps (purgejob_counts.cpp).
  bool removeOrphanPersonLinks();
  bool purgeOrphanWordIndexes();
  bool updateWordCounts();
  bool rebuildWordCountKey();
  bool removeOrphanSearchIndexes();
  bool updateTopicCounts();
  bool updateReplyReceivers();
  bool updatePersonCounts();
  bool personCounted();
  bool updateThreadCounts();
  bool updateSectionCounts();
  bool updateMailPartnerCounts();
  void storeDatabaseCount();
  void beginSearchIndexStep();
  void beginPersonLinkStep();
  void afterWordSteps();

  PurgeHost& host_;
  rt::JobId job_;
  int32_t request_;
  uint8_t kind_ = 0;
  uint8_t step_ = StepIdle;
  uint8_t result_ = 2;
  uint8_t firstStep_ = StepIdle;
  bool filesOpen_ = false;
  bool refused_ = false;  // an open of the job was refused
  bool ending_ = false;  // stopped early: the word-index steps, then the end
  bool ended_ = false;
  int32_t batchSize_ = 300;
  int32_t batch_ = 0;
  int32_t changes_ = 0;
  uint32_t ownerId_ = 0;
  int weeks_ = 0;
  int64_t messages_ = 0, deleted_ = 0;
  int64_t first_ = 0, second_ = 0, third_ = 0;
  // The counts the numbers at opening come from: the headers, and for a
  // count the persons and a forum's threads.
  std::vector<std::unique_ptr<rt::RecordCount>> openingCounts_;
  // Progress: the divisor of the bar's range, the running sum, the records
  // since the last redraw and a hundredth of the total.
  int32_t divisor_ = 1;
  int16_t barRange_ = 0;  // the bar of the step: its total scaled by divisor_
  double sum_ = 0;
  int64_t sinceRedraw_ = 0, hundredth_ = 1;

  vm::TickClock::time_point lastCommit_{};  // on the clock of the tick budgets
  const vm::TickBudget* budget_ = nullptr;  // of the tick that runs
  std::unique_ptr<Walk> walk_;
  // A person of many messages (a mail database's owner) is counted over
  // as many ticks as its headers take; it is held here in between.
  std::unique_ptr<PersonInHand> person_;
  // The count of a large file that sizes the bar of a step begun: the
  // step's ticks wait for it, then show the bar and the step's status
  // line, and the step runs.
  std::unique_ptr<rt::RecordCount> barCount_;
  std::string barStatus_;
  // Step 98's walk by subject, over ticks (shared_ptr: its type is the step's own).
  std::shared_ptr<DuplicateScan> duplicates_;
  // Messages deleted in the open transaction, and those committed.
  std::vector<uint32_t> pendingDeleted_, committedDeleted_;
  size_t wordAt_ = 0;                      // the next committed deletion to clear
  // Occurrences removed in the open transaction per word, whose counts go
  // down before it commits.
  vm::words::RemovedWords wordCounts_;
  size_t wordCommittedAt_ = 0;  // wordAt_ as of the last commit, for a rollback
  bool wordStepBegun_ = false;
  bool removedAny_ = false;  // step 13 removed occurrences
  // The messages gone whose occurrences an earlier purge left (it ended
  // before its word-index steps), looked for in step 13.
  bool scanWords_ = false;
  std::unique_ptr<vm::words::OrphanedMessages> orphans_;
  bool haveRow_ = false;       // the database's row in Forums was found
  bool wordsMarked_ = false;   // the database carries MarkPurgedWordsPending
  bool markPending_ = false;   // written in the open transaction
  bool scanFailed_ = false;    // the word index could not be read through
  rt::JobLock wordsLock_;      // lockPurgedWords
  bool lockWait_ = false;      // another holds it: the ticks wait
  rt::BackgroundCommit commit_;  // a commit on the transaction's own thread
  std::vector<uint32_t> agedThreads_;
  std::vector<uint32_t> obsoleteSections_;
  size_t sectionAt_ = 0;
  uint32_t sectionId_ = 0;
};

}  // namespace vm::maintenance
